// The standard controls on an X display: a form description with every
// control class shows exactly as the headless screen draws it, and Czech
// text typed into an edit goes to and comes from other programs through
// the X clipboard as UTF-8.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "platform/data/data_source.h"
#include "platform/gui/backend/x11_backend.h"
#include "platform/gui/canvas.h"
#include "platform/gui/custom_edit.h"
#include "platform/gui/form.h"
#include "platform/gui/form_reader.h"
#include "platform/gui/grid_classes.h"
#include "platform/gui/headless_backend.h"
#include "platform/gui/image.h"
#include "tests/platform/data/memory_data_set.h"
#include "tests/platform/gui/backend/x11_events.h"
#include "tests/platform/gui/backend/x11_pump.h"
#include "tests/platform/gui/pixels.h"

namespace {

// Every control class a form description can name, each showing something
// of its own (a checked box, a chosen item, a pressed speed button ...).
const char* kEveryControl = R"(
Showcase : TForm {
  Left = 40
  Top = 40
  Width = 560
  Height = 400
  BorderStyle = bsNone
  Font.Name = "Tahoma"
  Font.Height = -11
  Menu = Bar
  Bar : TMainMenu {
    FileMenu : TMenuItem {
      Caption = "&Soubor"
      Save : TMenuItem { Caption = "&Uložit" ShortCut = "Ctrl+S" }
    }
    EditMenu : TMenuItem { Caption = "Ú&pravy" }
  }
  Context : TPopupMenu {
    Add : TMenuItem { Caption = "&Vložit osivo" }
  }
  Ticker : TTimer { Enabled = False }
  OpenFile : TOpenDialog { Filter = "PDF (*.pdf)|*.pdf" }
  SaveFile : TSaveDialog { DefaultExt = "pdf" }
  Folder : TFolderDialog { }
  Printer : TPrintDialog { Copies = 2 }
  Source : TDataSource { }
  Caption1 : TLabel { Left = 8 Top = 8 Caption = "Název směsi:" Font.Style = [fsBold] }
  Name : TEdit { Left = 90 Top = 6 Width = 170 Text = "Jetel luční – směs č. 5" PopupMenu = Context }
  Notes : TMemo {
    Left = 8
    Top = 32
    Width = 252
    Height = 60
    ScrollBars = ssVertical
    Lines = ("Žluťoučký kůň", "úpěl ďábelské ódy.", "Třetí řádek")
  }
  Kind : TComboBox { Left = 8 Top = 100 Width = 150 Style = csDropDownList Items = ("jetel", "vojtěška", "jílek") ItemIndex = 1 }
  Typed : TComboBox { Left = 166 Top = 100 Width = 94 Text = "kostřava" }
  Seeds : TListBox { Left = 8 Top = 128 Width = 150 Height = 70 Items = ("bojínek", "kostřava luční", "lipnice", "srha", "psineček", "ovsík") }
  Bar2 : TScrollBar { Left = 166 Top = 128 Width = 94 Height = 17 Min = 0 Max = 100 Position = 30 }
  Progress : TProgressBar { Left = 166 Top = 152 Width = 94 Height = 16 Position = 60 }
  Pin : TSpeedButton { Left = 166 Top = 174 Width = 24 Height = 24 Caption = "P" GroupIndex = 1 AllowAllUp = True Down = True }
  Flat : TSpeedButton { Left = 194 Top = 174 Width = 24 Height = 24 Caption = "F" Flat = True }
  Choices : TGroupBox {
    Left = 272
    Top = 4
    Width = 280
    Height = 90
    Caption = "Volby"
    Rounded : TCheckBox { Left = 10 Top = 18 Width = 140 Caption = "&Zaokrouhlit" Checked = True }
    Maybe : TCheckBox { Left = 10 Top = 40 Width = 140 Caption = "Ne&určito" AllowGrayed = True State = cbGrayed }
    Wholesale : TRadioButton { Left = 150 Top = 18 Width = 120 Caption = "&Velkoobchod" Checked = True }
    Retail : TRadioButton { Left = 150 Top = 40 Width = 120 Caption = "&Maloobchod" }
  }
  Units : TRadioGroup { Left = 272 Top = 100 Width = 280 Height = 48 Caption = "Jednotky" Columns = 3 Items = ("kg", "q", "t") ItemIndex = 0 }
  Footer : TPanel {
    Left = 272
    Top = 154
    Width = 280
    Height = 44
    Caption = ""
    Ok : TButton { Left = 8 Top = 10 Width = 80 Height = 25 Caption = "&Uložit" Default = True }
    Cancel : TButton { Left = 96 Top = 10 Width = 80 Height = 25 Caption = "Zrušit" Cancel = True }
    Off : TButton { Left = 184 Top = 10 Width = 80 Height = 25 Caption = "Tisk" Enabled = False }
  }
  Picture : TImage { Left = 230 Top = 174 Width = 30 Height = 24 }
  Tools : TToolBar {
    Align = alNone
    Left = 140
    Top = 202
    Width = 412
    Height = 28
    Flat = True
    ShowCaptions = True
    ToolNew : TToolButton { Caption = "Nová směs" }
    ToolGap : TToolButton { Style = tbsDivider }
    ToolKg : TToolButton { Caption = "kg" Style = tbsCheck Grouped = True Down = True }
    ToolQ : TToolButton { Caption = "q" Style = tbsCheck Grouped = True }
    ToolFile : TToolButton { MenuItem = FileMenu }
  }
  Phone : TMaskEdit { Left = 8 Top = 204 Width = 120 EditMask = "000 000 000;0;_" Text = "603123" }
  Grid : TDBGrid {
    Left = 8
    Top = 232
    Width = 544
    Height = 124
    DataSource = Source
    TitleFont.Style = [fsBold]
    Columns = (
      { FieldName = "druh" Title.Caption = "druh" Width = 150 }
      { FieldName = "procent" Title.Caption = "proc." Title.Alignment = taRightJustify Width = 70 }
    )
  }
}
)";

// Twelve rows pair four names with seven amounts by taking the row number modulo 4 and modulo 7,
// so no pair comes twice: row 5 is the second name with 12.5, row 7 the fourth name with 0.
std::unique_ptr<TMemoryDataSet> ControlsMixture() {
  auto ds = std::make_unique<TMemoryDataSet>();
  ds->SetColumns({{"druh", ftString, 30}, {"procent", ftFloat}});
  const char* kinds[] = {"jetel luční", "vojtěška setá", "jílek vytrvalý", "kostřava rákosovitá"};
  for (int i = 0; i < 12; ++i) ds->AddRow({Variant(kinds[i % 4]), Variant(2.5 * (i % 7))});
  ds->Open();
  return ds;
}

// Reads the form from the description and adds what the text does not carry, the rows and the
// picture. It is called once for each screen so that both draw the same form. The data set is only
// borrowed, so it has to outlive the form.
std::unique_ptr<TForm> ShowShowcase(TMemoryDataSet& data) {
  // The description names TDBGrid, so the grid classes are registered before the reader gets to
  // it.
  RegisterGridClasses();
  auto form = std::make_unique<TForm>(nullptr);
  ReadFormDescription(form.get(), kEveryControl);
  // Source and Picture are looked up by their names in the description; renaming them there means
  // changing them here.
  dynamic_cast<TDataSource*>(form->FindComponent("Source"))->SetDataSet(&data);
  // A picture of its own for the image: a small flag of two colours.
  auto* image = dynamic_cast<TImage*>(form->FindComponent("Picture"));
  TBitmap flag(30, 24, pf24bit);
  flag.GetCanvas().GetBrush().SetColor(clWhite);
  flag.GetCanvas().FillRect(Bounds(0, 0, 30, 12));
  flag.GetCanvas().GetBrush().SetColor(clRed);
  flag.GetCanvas().FillRect(Bounds(0, 12, 30, 12));
  image->Picture()->Assign(flag);
  form->Show();
  return form;
}

// The headless drawing is made first and kept as the reference, then the same form and data go to
// the X display. The headless screen has to be installed at the start, since the cast to
// THeadlessBackend below throws for another backend.
TEST(StdControlsOnX11, EveryControlShowsWhatTheHeadlessScreenDraws) {
  const char* display = TestDisplay();
  if (!display) GTEST_SKIP() << "MX_TEST_DISPLAY names no display";
  // The same bounds as the form in the description, which has no border; a change to one needs the
  // other.
  const TRect area = Bounds(40, 40, 560, 400);
  auto data = ControlsMixture();

  TBitmap expected(area.Width(), area.Height(), pf24bit);
  {
    std::unique_ptr<TForm> form = ShowShowcase(*data);
    // Handling messages can make windows need painting, and painting can bring new messages, so
    // the pair runs a few times before the capture.
    for (int i = 0; i < 3; ++i) {
      Drain();
      FlushWindows();
    }
    // The capture is the whole screen, so the form's part is moved to the origin: the pixel at
    // 40,40 lands at 0,0 and the one at 599,439 at 559,399.
    TBitmap screen = dynamic_cast<THeadlessBackend&>(GetScreenBackend()).Capture();
    expected.GetCanvas().CopyBitmapRect(Bounds(0, 0, area.Width(), area.Height()), screen, area,
                                        cmSrcCopy);
  }
  // The form is gone by now; what it left in the message queue is served while its own screen is
  // still installed.
  Drain();
  std::filesystem::create_directories("artifacts");
  expected.SaveToFile("artifacts/std_controls_headless.png");

  // The screen owns the backend from here, so the x11 reference is good only until the next
  // SetScreenBackend.
  SetScreenBackend(std::make_unique<TX11Backend>(display));
  auto& x11 = dynamic_cast<TX11Backend&>(GetScreenBackend());
  {
    std::unique_ptr<TForm> form = ShowShowcase(*data);
    Settle(x11);
    TBitmap shown = x11.CaptureScreen(area);
    shown.SaveToFile("artifacts/std_controls_on_x11.png");
    // Both sides draw with the same font engine and canvas: no tolerance.
    EXPECT_TRUE(SamePixels(shown, expected));
    EXPECT_EQ(x11.ErrorCount(), 0);
  }
  Drain();
  SetScreenBackend(std::make_unique<THeadlessBackend>());
}

// Follows one edit through typing, copying out and pasting in. Text in the edit is compared in the
// program's own encoding, text outside it as UTF-8 bytes written as escapes.
TEST(StdControlsOnX11, CzechTextTypedCopiedAndPastedThroughTheClipboard) {
  const char* display = TestDisplay();
  if (!display) GTEST_SKIP() << "MX_TEST_DISPLAY names no display";
  if (std::system("command -v xclip >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xclip";
  TOtherClient other(display);
  ASSERT_TRUE(other.Open());
  // A Czech layout on the number row, as the user's keyboard has it.
  other.ChangeKeys({{"AE02", "ecaron", "2"},
                    {"AE03", "scaron", "3"},
                    {"AE04", "ccaron", "4"},
                    {"AE05", "rcaron", "5"},
                    {"AE06", "zcaron", "6"},
                    {"AE07", "yacute", "7"},
                    {"AE08", "aacute", "8"}});
  SetScreenBackend(std::make_unique<TX11Backend>(display));
  auto& x11 = dynamic_cast<TX11Backend&>(GetScreenBackend());
  {
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(40, 40, 300, 120);
    auto* edit = new TEdit(form.get());
    edit->SetParent(form.get());
    edit->SetBounds(10, 10, 260, 21);
    form->Show();
    edit->SetFocus();
    // Showing, focusing and the changed keys are all answered by the display in its own time; the
    // first key should not be sent before that.
    for (int i = 0; i < 3; ++i) Settle(x11);

    // Without Shift each key gives its first level, so AE02 types ě and not 2. Settling after each
    // key keeps the letters in order.
    for (const char* key : {"AE02", "AE03", "AE04", "AE05", "AE06", "AE07", "AE08"}) {
      SendNamedKey(x11, form->Handle(), key, false);
      Settle(x11);
    }
    EXPECT_EQ(edit->GetText(), "ěščřžýá") << "the typed letters arrive as the system's text";

    edit->SelectAll();
    edit->CopyToClipboard();
    const std::string xclip = std::string("xclip -display ") + display + " -selection clipboard";
    // xclip asks this very process for the text, so the backend has to answer while xclip runs; a
    // plain std::system here would leave both waiting.
    EXPECT_EQ(RunWhilePumping(xclip + " -o -t UTF8_STRING", x11),
              "\xc4\x9b\xc5\xa1\xc4\x8d\xc5\x99\xc5\xbe\xc3\xbd\xc3\xa1");

    // Another program owns the clipboard now: "Kůň úpěl ďábelské ódy" in UTF-8.
    const std::string utf8 =
        "K\xc5\xaf\xc5\x88 \xc3\xba\x70\xc4\x9bl \xc4\x8f\xc3\xa1\x62\x65lsk\xc3\xa9 \xc3\xb3\x64y";
    // With -quiet and -loops 1 xclip stays in the foreground until it has served one request,
    // which the loop below makes, hence a thread. In the string above b, e and d are escapes too,
    // because a hex escape swallows every hex digit after it.
    std::thread owner([&] {
      // The text goes through the shell's single quotes and serves as printf's format, so it must
      // hold no quote, percent sign or backslash.
      std::string cmd =
          "printf '" + utf8 + "' | " + xclip + " -i -quiet -loops 1 -t UTF8_STRING >/dev/null 2>&1";
      [[maybe_unused]] int rc = std::system(cmd.c_str());
    });
    // Until xclip owns the clipboard a paste brings back the copied letters, so it is tried up to
    // 100 times, at least 20 ms apart. Selecting everything first makes each paste replace the
    // text, not add to it.
    for (int i = 0; i < 100 && edit->GetText() != "Kůň úpěl ďábelské ódy"; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      edit->SelectAll();
      edit->PasteFromClipboard();
      Settle(x11);
    }
    // The thread uses locals by reference and has to be joined before they go.
    owner.join();
    EXPECT_EQ(edit->GetText(), "Kůň úpěl ďábelské ódy");
    EXPECT_EQ(x11.ErrorCount(), 0);
  }
  Drain();
  SetScreenBackend(std::make_unique<THeadlessBackend>());
}

}  // namespace
