/*
 * Takes forms through whole lives: a description is loaded, the form is shown, moved, closed and
 * deleted, and then the stored file is read directly or a second form is loaded from it. The
 * placement component has restored the form by the time Show returns, and it saves on close, or on
 * destruction if a shown form was never closed. Values lie in a section named after the form's
 * class, so sections written by hand can test the reading alone. Further tests cover the registry
 * in place of the file, single values, the locks and limits on sizing, and the default names.
 */
#include "util/form_placement.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include "platform/gui/application.h"
#include "platform/os/registry.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/ini_file.h"
#include "platform/rtl/paths.h"
#include "tests/util/test_components.h"
#include "tests/util/util_test_support.h"

namespace {

// Builds the description of a form at 10, 20, sized 200 x 100, which are the bounds a test sees
// when nothing is restored. The extra text goes in before the placement and may hold form
// properties or child objects. The placement text follows IniFileName, so a second IniFileName in
// it takes over from the first. Both texts must bring their own line ends.
std::string PlainForm(const std::string& ini, const std::string& extra = "",
                      const std::string& placement = "") {
  return "Plain : TPlain {\n"
         "  Left = 10\n  Top = 20\n  Width = 200\n  Height = 100\n" +
         extra +
         "  Placement1 : TFormPlacement {\n"
         "    IniFileName = " +
         Quoted(ini) + "\n" + placement +
         "  }\n"
         "}\n";
}

// Callers use the result unchecked, so the form must come from a description that has a
// TFormPlacement named Placement1; for a component of another type the cast gives null.
TFormPlacement* PlacementOf(TForm* form) {
  return dynamic_cast<TFormPlacement*>(form->FindComponent("Placement1"));
}

// gtest builds a new fixture object for each test, while the forms of one test share the file and
// so hand their placement on to each other.
class FormPlacementTest : public ::testing::Test {
 protected:
  TTempFolder dir_;
  // Must stay declared after dir_, because members are initialised in the order of their
  // declaration and this one calls dir_.File().
  std::string ini_ = dir_.File("placement.ini");
};

TEST_F(FormPlacementTest, ClosedMaximisedReopensMaximisedWithItsNormalBounds) {
  TPlain* form = LoadForm<TPlain>(PlainForm(ini_));
  form->Show();
  form->SetBounds(40, 60, 320, 240);
  form->SetWindowState(wsMaximized);
  ASSERT_TRUE(IsZoomed(form->Handle()));
  form->Close();
  delete form;
  TIniFile file(ini_);
  // The number is the platform's show command, where 3 is SW_SHOWMAXIMIZED. NormPos holds edges
  // and not sizes: 40 + 320 = 360 and 60 + 240 = 300, taken from before the form was maximised.
  EXPECT_EQ(file.ReadString("TPlain", "ShowCmd", ""), "3");
  EXPECT_EQ(file.ReadString("TPlain", "NormPos", ""), "40,60,360,300");

  form = LoadForm<TPlain>(PlainForm(ini_));
  form->Show();
  EXPECT_TRUE(IsZoomed(form->Handle()));
  EXPECT_EQ(form->WindowState(), wsMaximized);
  // Leaving the maximised state brings out the normal bounds, which shows that they were restored
  // beneath it.
  form->SetWindowState(wsNormal);
  EXPECT_EQ(form->BoundsRect(), Bounds(40, 60, 320, 240));
  form->Close();
  delete form;
  // Closed normal, it reopens normal where it was left.
  form = LoadForm<TPlain>(PlainForm(ini_));
  form->Show();
  EXPECT_FALSE(IsZoomed(form->Handle()));
  EXPECT_EQ(form->BoundsRect(), Bounds(40, 60, 320, 240));
  delete form;  // destroyed without closing: saved from the destruction
  EXPECT_EQ(TIniFile(ini_).ReadString("TPlain", "Visible", ""), "1") << ReadBytes(ini_);
}

// What a section written by hand (or on another machine) gives a form at
// 10, 20, 200 x 100.
TEST_F(FormPlacementTest, RestoresByScreenSizePixelsPerInchBorderAndVersion) {
  struct Case {
    const char* name;
    const char* section;
    const char* extra;      // form properties
    const char* placement;  // placement properties
    // The expected normal bounds, also for a form that opens maximised.
    TRect bounds;
    TWindowState state;
  };
  // NormPos is left, top, right, bottom, so 30,40,330,240 means Bounds(30, 40, 300, 200). In the
  // malformed case each unreadable or absent number falls back to the form's own edge: abc gives
  // top 20, and the absent bottom leaves the height at 100. A right edge that is not beyond the
  // left drops all four numbers, the top included. The place wholly off the screen keeps its 300 x
  // 200 and moves to left 1024 - 300 = 724, top 0. An older FormVersion drops the state together
  // with the bounds.
  const Case cases[] = {
      {"this screen's size first", "NormPos(1024x768)=100,100,400,300\nNormPos=1,1,50,50\n", "", "",
       Bounds(100, 100, 300, 200), wsNormal},
      {"another size: the plain key", "NormPos(800x600)=5,5,60,60\nNormPos=30,40,330,240\n", "", "",
       Bounds(30, 40, 300, 200), wsNormal},
      {"other pixels per inch: state only", "PixelsPerInch=120\nShowCmd=3\nNormPos=30,40,330,240\n",
       "", "", Bounds(10, 20, 200, 100), wsMaximized},
      {"fixed border: left and top only", "NormPos=30,40,330,240\n", "  BorderStyle = bsSingle\n",
       "", Bounds(30, 40, 200, 100), wsNormal},
      {"right not beyond left", "NormPos=300,40,300,240\n", "", "", Bounds(10, 20, 200, 100),
       wsNormal},
      {"malformed words", "NormPos=30,abc,330\n", "", "", Bounds(30, 20, 300, 100), wsNormal},
      {"older version", "FormVersion=1\nNormPos=30,40,330,240\nShowCmd=3\n", "",
       "    Version = 2\n", Bounds(10, 20, 200, 100), wsNormal},
      {"same version", "FormVersion=2\nNormPos=30,40,330,240\n", "", "    Version = 2\n",
       Bounds(30, 40, 300, 200), wsNormal},
      {"state only", "NormPos=30,40,330,240\nShowCmd=3\n", "", "    Options = [fpState]\n",
       Bounds(10, 20, 200, 100), wsMaximized},
      {"no larger than the screen", "NormPos=30,40,90030,80040\n", "", "",
       Bounds(30, 40, 1024 + 2 * GetSystemMetrics(SM_CXFRAME),
              768 + 2 * GetSystemMetrics(SM_CYFRAME)),
       wsNormal},
      {"wholly off the screen: moved on", "NormPos=3000,-900,3300,-700\n", "", "",
       Bounds(724, 0, 300, 200), wsNormal},
      {"coordinates of a damaged file", "NormPos=-2147483648,0,2147483647,5\n", "", "",
       Bounds(10, 20, 200, 100), wsNormal},
      {"centred form takes its stored place", "NormPos=30,40,330,240\n",
       "  Position = poScreenCenter\n", "", Bounds(30, 40, 300, 200), wsNormal},
  };
  for (const Case& c : cases) {
    // Written anew for each case, because closing the form of the case before has saved into the
    // same file.
    WriteBytes(ini_, std::string("[TPlain]\n") + c.section);
    TPlain* form = LoadForm<TPlain>(PlainForm(ini_, c.extra, c.placement));
    form->Show();
    // BoundsRect of a maximised form would give the maximised rectangle, so the normal one is
    // asked of the window.
    if (form->WindowState() == wsMaximized) {
      WINDOWPLACEMENT p;
      GetWindowPlacement(form->Handle(), p);
      EXPECT_EQ(p.rcNormalPosition, c.bounds) << c.name;
    } else {
      EXPECT_EQ(form->BoundsRect(), c.bounds) << c.name;
    }
    EXPECT_EQ(form->WindowState(), c.state) << c.name;
    form->Close();
    // Closing stores the component's Version, which is 0 unless the description sets it; the older
    // version case thus goes from 1 to 2.
    EXPECT_EQ(TIniFile(ini_).ReadString("TPlain", "FormVersion", ""),
              std::string(c.placement).find("Version = 2") != std::string::npos ? "2" : "0")
        << c.name;
    delete form;
  }
}

TEST_F(FormPlacementTest, TheActiveControlComesBackWhenItCanTakeTheFocus) {
  std::string boxes = "  Box1 : TTestBox { }\n  Box2 : TTestBox { }\n";
  // With this option alone the bounds are not saved either, which the missing NormPos shows below.
  std::string options = "    Options = [fpActiveControl]\n";
  TPlain* form = LoadForm<TPlain>(PlainForm(ini_, boxes, options));
  form->Show();
  form->SetActiveControl(static_cast<TWinControl*>(form->FindComponent("Box2")));
  form->Close();
  delete form;
  EXPECT_EQ(TIniFile(ini_).ReadString("TPlain", "ActiveControl", ""), "Box2");
  EXPECT_EQ(TIniFile(ini_).ReadString("TPlain", "NormPos", "none"), "none");
  form = LoadForm<TPlain>(PlainForm(ini_, boxes, options));
  form->Show();
  EXPECT_EQ(form->ActiveControl(), form->FindComponent("Box2"));
  form->Close();
  delete form;
  // A control that cannot take the focus is not made active.
  form = LoadForm<TPlain>(PlainForm(ini_, boxes + "  Box3 : TTestBox { }\n", options));
  // The file still names Box2 from the last close. It is disabled before Show, so that the restore
  // finds it unable to take the focus.
  static_cast<TControl*>(form->FindComponent("Box2"))->SetEnabled(false);
  form->Show();
  EXPECT_NE(form->ActiveControl(), form->FindComponent("Box2"));
  delete form;
}

TEST_F(FormPlacementTest, SavesNothingBeforeTheFormWasShown) {
  WriteBytes(ini_, "[TPlain]\nNormPos=30,40,330,240\n");
  // Loaded and deleted without a Show. A save would at least add a FormVersion line, so comparing
  // the whole file catches any write.
  delete LoadForm<TPlain>(PlainForm(ini_));
  EXPECT_EQ(ReadBytes(ini_), "[TPlain]\nNormPos=30,40,330,240\n");
  // Without options only the version is written, and read at every show.
  TPlain* form = LoadForm<TPlain>(PlainForm(ini_, "", "    Options = []\n"));
  form->Show();
  EXPECT_EQ(form->BoundsRect(), Bounds(10, 20, 200, 100));
  form->Close();
  delete form;
  // The old NormPos stays as it was, since saving adds to the section and does not replace it.
  EXPECT_EQ(ReadBytes(ini_), "[TPlain]\nNormPos=30,40,330,240\nFormVersion=0\n");
}

TEST_F(FormPlacementTest, AStoredMinimisedMainFormMinimisesTheApplication) {
  // The section is the main form's class, here plain TForm, and 2 is the platform's
  // SW_SHOWMINIMIZED.
  WriteBytes(ini_, "[TForm]\nShowCmd=2\n");
  TForm* main = Application->MainForm();
  TFormPlacement placement(main);
  placement.SetIniFileName(ini_);
  bool minimised = false;
  // The handler refers to a local variable, so it has to be taken off again before the test
  // returns.
  Application->OnMinimize = [&](TObject*) { minimised = true; };
  placement.RestoreFromStorage();
  EXPECT_FALSE(minimised);  // posted to the application's window
  PumpMessages();
  EXPECT_TRUE(minimised);
  // The application was minimised in place of the form, whose own state stays normal.
  EXPECT_EQ(main->WindowState(), wsNormal);
  Application->OnMinimize = nullptr;
  // The application object outlives this test, so it is not left minimised for the next one.
  Application->Restore();
}

TEST_F(FormPlacementTest, SingleValuesInAnyFileAndSection) {
  // There is no form here: single values need just a file and a section.
  TFormPlacement placement(nullptr);
  placement.SetIniFileName(ini_);
  placement.SetIniSection("Values");
  placement.WriteString("quoted", "\"a b c\"");
  placement.WriteString("single", "'x'");
  placement.WriteString("endQuote", "abc\"");
  placement.WriteInteger("count", -12);
  const std::string raw = ReadBytes(ini_);
  // Text quoted at both ends, in double or single quotes, gets one more pair of double quotes in
  // the file. A quote at the end only, as in abc", is stored as it is. Reading then gives each
  // text back unchanged.
  EXPECT_NE(raw.find("quoted=\"\"a b c\"\"\n"), std::string::npos) << raw;
  EXPECT_NE(raw.find("single=\"'x'\"\n"), std::string::npos) << raw;
  EXPECT_NE(raw.find("endQuote=abc\"\n"), std::string::npos) << raw;
  // Value names are found whatever their case: written as quoted, read as QUOTED.
  EXPECT_EQ(placement.ReadString("QUOTED", ""), "\"a b c\"");
  EXPECT_EQ(placement.ReadString("single", ""), "'x'");
  EXPECT_EQ(placement.ReadString("endquote", ""), "abc\"");
  EXPECT_EQ(placement.ReadInteger("count", 0), -12);
  EXPECT_EQ(placement.ReadInteger("missing", 5), 5);
  // A new section applies from the next call on; the value written under Values is not found here,
  // so the default comes back.
  placement.SetIniSection("Other");
  EXPECT_EQ(placement.ReadString("quoted", "def"), "def");
  // A missing file reads as defaults and is not made by reading.
  placement.SetIniFileName(dir_.File("none.ini"));
  EXPECT_EQ(placement.ReadString("x", "def"), "def");
  EXPECT_FALSE(FileExists(dir_.File("none.ini")));
}

TEST_F(FormPlacementTest, AFailedSaveLeavesTheFileAsItWas) {
  WriteBytes(ini_, "[TPlain]\nNormPos=30,40,330,240\nShowCmd=1\n");
  std::vector<std::string> reported;
  Application->OnException = [&](TObject*, const Exception& e) { reported.push_back(e.Message()); };
  TPlain* form = LoadForm<TPlain>(PlainForm(ini_));
  form->Show();
  form->SetBounds(1, 2, 300, 300);
  // Throws while the close is saving. The form has moved to 1, 2 by then, so a partial save would
  // show up in the comparison of the file below.
  PlacementOf(form)->OnSavePlacement = [](TObject*) { throw Exception("disk full"); };
  form->Close();  // reported; the form still closes
  EXPECT_FALSE(form->Visible());
  Application->OnException = nullptr;
  EXPECT_EQ(reported, std::vector<std::string>{"disk full"});
  EXPECT_EQ(ReadBytes(ini_), "[TPlain]\nNormPos=30,40,330,240\nShowCmd=1\n");
  delete form;
}

TEST_F(FormPlacementTest, RegistryModeKeepsTheSameValueNames) {
  std::string config = dir_.File("config");
  const char* before = getenv("XDG_CONFIG_HOME");
  // Copied because setenv may change what the pointer from getenv refers to. The pointer itself is
  // kept to tell an unset variable from an empty one at the end.
  std::string saved = before ? before : "";
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  // In registry mode IniFileName is a key path, and it replaces the "unused" that PlainForm writes
  // before it. The section becomes a key below that path.
  std::string placement =
      "    UseRegistry = True\n"
      "    IniFileName = \"Software\\Tervan\\Test\"\n";
  TPlain* form = LoadForm<TPlain>(PlainForm("unused", "", placement));
  form->Show();
  form->SetBounds(40, 60, 320, 240);
  PlacementOf(form)->WriteString("note", "\"quoted\"");
  form->Close();
  delete form;
  // The registry file, as another reader sees it.
  TIniFile registry(SystemPath(RegistryFileName()));
  EXPECT_EQ(registry.ReadString("HKEY_CURRENT_USER\\Software\\Tervan\\Test\\TPlain", "NormPos", ""),
            "40,60,360,300");
  EXPECT_EQ(registry.ReadString("HKEY_CURRENT_USER\\Software\\Tervan\\Test\\TPlain", "note", ""),
            "\"quoted\"");
  form = LoadForm<TPlain>(PlainForm("unused", "", placement));
  form->Show();
  EXPECT_EQ(form->BoundsRect(), Bounds(40, 60, 320, 240));
  EXPECT_EQ(PlacementOf(form)->ReadString("note", ""), "\"quoted\"");
  form->Close();
  delete form;
  // Another root: reading makes no key, saving writes under that root.
  form =
      LoadForm<TPlain>(PlainForm("unused", "", placement + "    RegistryRoot = prLocalMachine\n"));
  form->Show();
  // Opened for reading, so that looking for the key cannot create it.
  TRegistry machine(KEY_READ);
  machine.SetRootKey(HKEY_LOCAL_MACHINE);
  EXPECT_FALSE(machine.KeyExists("\\Software\\Tervan\\Test"));
  form->Close();
  EXPECT_TRUE(machine.KeyExists("\\Software\\Tervan\\Test\\TPlain"));
  delete form;
  // The environment belongs to the whole process, so later tests must find it as it was, unset
  // included.
  if (before)
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
}

TEST_F(FormPlacementTest, PreventResizeLocksTheSizeAcrossANewWindow) {
  TPlain* form = LoadForm<TPlain>(PlainForm(ini_, "", "    PreventResize = True\n"));
  // The maximise button is gone as soon as the form is loaded, before it has a window.
  EXPECT_FALSE(form->BorderIcons().Contains(biMaximize));
  form->Show();
  TRect before = form->BoundsRect();
  form->SetBounds(before.Left, before.Top, 500, 400);
  EXPECT_EQ(form->BoundsRect(), before);
  // Goes straight to the window, past the missing button, so the lock has to hold against the
  // platform's own maximise as well.
  ShowWindow(form->Handle(), SW_MAXIMIZE);
  EXPECT_EQ(GetWindowRect(form->Handle()).Width(), before.Width());
  ShowWindow(form->Handle(), SW_RESTORE);
  // The lock holds on the window made again.
  form->RecreateWnd();
  // Lets messages posted while the window was made again arrive before the size is tried once
  // more.
  PumpMessages();
  form->SetBounds(before.Left, before.Top, 450, 350);
  EXPECT_EQ(form->BoundsRect(), before);
  // Switched off: sizing and the maximise button come back.
  PlacementOf(form)->SetPreventResize(false);
  EXPECT_TRUE(form->BorderIcons().Contains(biMaximize));
  form->SetBounds(before.Left, before.Top, 450, 350);
  EXPECT_EQ(form->Width(), 450);
  form->Close();
  delete form;
  // A form without a maximise button does not get one.
  form = LoadForm<TPlain>(
      PlainForm(ini_, "  BorderIcons = [biSystemMenu]\n", "    PreventResize = True\n"));
  PlacementOf(form)->SetPreventResize(false);
  EXPECT_FALSE(form->BorderIcons().Contains(biMaximize));
  delete form;
}

// A form that draws its own frame (as the skinned forms do) and answers
// the sizing hit tests itself.
class TFramed : public TForm {
 public:
  using TForm::TForm;
  // The hit test never reaches the base class. LParam normally carries the mouse position, but
  // here it carries the code to answer, so a test can feed the placement any answer it likes.
  void WndProc(TMessage& Message) override {
    if (Message.Msg == WM_NCHITTEST) {
      Message.Result = static_cast<LRESULT>(Message.LParam);  // the test names the answer
      return;
    }
    TForm::WndProc(Message);
  }
};

TEST_F(FormPlacementTest, PreventResizeShowsNoSizingCursor) {
  TFramed* form = LoadForm<TFramed>(
      "Framed : TFramed {\n  Placement1 : TFormPlacement {\n    IniFileName = " + Quoted(ini_) +
      "\n    PreventResize = True\n  }\n}\n");
  form->Show();
  // The codes run from 0 to 18. The eight sizing ones, HTLEFT (10) to HTBOTTOMRIGHT (17), must
  // turn into HTNOWHERE, while the rest, HTBORDER (18) among them, pass unchanged.
  for (LRESULT code = HTNOWHERE; code <= HTBORDER; ++code) {
    LRESULT expected = code >= HTLEFT && code <= HTBOTTOMRIGHT ? HTNOWHERE : code;
    EXPECT_EQ(SendMessage(form->Handle(), WM_NCHITTEST, 0, code), expected) << code;
  }
  PlacementOf(form)->SetPreventResize(false);
  EXPECT_EQ(SendMessage(form->Handle(), WM_NCHITTEST, 0, HTRIGHT), HTRIGHT);
  form->Close();
  delete form;
}

TEST_F(FormPlacementTest, SizeLimitsThroughTheHook) {
  TPlain* form = LoadForm<TPlain>(PlainForm(
      ini_, "", "    MinMaxInfo.MinTrackWidth = 300\n    MinMaxInfo.MaxTrackHeight = 150\n"));
  form->Show();
  // The width of 100 is raised to the least 300, and the height of 400 is cut to the greatest 150.
  form->SetBounds(10, 20, 100, 400);
  EXPECT_EQ(form->Width(), 300);
  EXPECT_EQ(form->Height(), 150);
  // A limit of 0 means no limit, so the same SetBounds call now gets its full 100 x 400.
  PlacementOf(form)->MinMaxInfo()->SetMinTrackWidth(0);
  PlacementOf(form)->MinMaxInfo()->SetMaxTrackHeight(0);
  form->SetBounds(10, 20, 100, 400);
  EXPECT_EQ(form->Width(), 100);
  EXPECT_EQ(form->Height(), 400);
  form->Close();
  delete form;
}

TEST(FormPlacementNames, DefaultSectionsAndFiles) {
  RegisterTestComponents();
  TPlain form(nullptr);
  auto* box = new TTestBox(&form);
  box->SetName("Box1");
  box->SetParent(&form);
  auto* inner = new TTestBox(&form);
  inner->SetName("Inner");
  // The parent is Box1 but the owner is the form. The section name joins the form's class and the
  // control's name, TPlainInner, and leaves the box between them out.
  inner->SetParent(box);
  auto* dlg = new TTestDirDlg(&form);
  dlg->SetName("Dlg1");
  TTestBox loose(nullptr);
  loose.SetName("Loose");
  EXPECT_EQ(DefaultSectionName(nullptr), "");
  EXPECT_EQ(DefaultSectionName(&form), "TPlain");
  EXPECT_EQ(DefaultSectionName(inner), "TPlainInner");
  // The dialog component was given no parent, and its name is set off with a dot.
  EXPECT_EQ(DefaultSectionName(dlg), "TPlain.Dlg1");
  // With neither owner nor parent there is no form to name, so the component's own name is the
  // whole section.
  EXPECT_EQ(DefaultSectionName(&loose), "Loose");
  EXPECT_EQ(DefaultIniFileName(), "tests_util.INI");
  EXPECT_EQ(DefaultRegistryKey(), "Software\\tests_util");
}

}  // namespace
