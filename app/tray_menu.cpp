// The main form's notification-area icon and its menu: closing the window
// only minimises the program to the notification area, the icon's menu
// restores it or ends it ("Ukončit mixolvar", the only way the program ends
// by itself in normal use), and the help button opens the program's
// document with the desktop's opener (or says where it is missing).

#include "app/main_form.h"
#include "platform/gui/application.h"
#include "platform/gui/colors.h"
#include "platform/gui/menus.h"
#include "platform/rtl/paths.h"
#include "ui/skin/skin_menu.h"
#include "util/helpers.h"
#include "util/sys_tray_icon.h"

void TForm1::CreateTrayMenu() {
  scPopupMenu1 = new TscPopupMenu(this);
  scPopupMenu1->SetName("scPopupMenu1");
  auto add = [this](const char* name, const char* caption) {
    auto* item = new TMenuItem(this);
    item->SetName(name);
    item->SetCaption(caption);
    scPopupMenu1->Items()->Add(item);
    return item;
  };
  add("Aktivovatmixolvar1", "Aktivovat mixolvar")->OnClick = [this](TObject* s) {
    Aktivovatmixolvar1Click(s);
  };
  add("N1", "-");
  add("Ukonitmixolvar1", "Ukončit mixolvar")->OnClick = [this](TObject* s) {
    Ukonitmixolvar1Click(s);
  };

  SysTrayIcon1 = new TSysTrayIcon(this);
  SysTrayIcon1->SetName("SysTrayIcon1");
  SysTrayIcon1->Action().Popup = paRightDown;
  SysTrayIcon1->Action().Restore = paLeftDblClick;
  SysTrayIcon1->SetHint("Mixolvar");
  TFont font;
  font.SetName("Arial");
  font.SetHeight(-13);
  font.SetStyle(fsBold);
  font.SetColor(clBlack);
  SysTrayIcon1->IconText().SetFont(font);
  SysTrayIcon1->IconText().SetText("MixolVar");
  SysTrayIcon1->SetPopupMenu(scPopupMenu1);
  SysTrayIcon1->SetShowIcon(tyOnMinimized);
  SysTrayIcon1->SetShowTaskEntry(tyOnRestore);
}

void TForm1::FormClose(TObject*, TCloseAction& Action) {
  // The program stays in the notification area; only the icon's menu (or
  // "konec") ends it.
  Application->Minimize();
  Action = caNone;
}

void TForm1::Aktivovatmixolvar1Click(TObject*) { Application->Restore(); }

bool TForm1::scImageButton1Click(TObject*) {
  // Without the document the button would do nothing at all: the user is
  // told that it is missing and where the program looks for it.
  const std::string document = GetAppDir() + "mixolvar.pdf";
  if (!FileExists(document)) {
    ShowMainMessage("Soubor nápovědy nenalezen!\r\nProgram jej hledá zde: " + document);
    return false;
  }
  return ShellOpen(document);
}
