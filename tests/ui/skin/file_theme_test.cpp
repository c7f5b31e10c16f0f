// File themes (a skin file standing in for the built-in looks) and the
// theme manager that pushes a look to the components of its form.

#include "ui/skin/file_theme.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/gui/bitmap.h"
#include "platform/gui/form_reader.h"
#include "platform/rtl/paths.h"
#include "tests/export/external_tools.h"
#include "tests/ui/skin/skin_builder.h"
#include "tests/ui/skin/skin_probe.h"
#include "ui/skin/look_values.h"
#include "ui/skin/theme_manager.h"

namespace {

// Group indexes of the skin items used below.
constexpr int kFormColor = 2;       // SKIN2_FORMCOLOR
constexpr int kMenuBarColor = 3;    // SKIN2_MENUBARSTARTCOLOR
constexpr int kButtonPicture = 15;  // SKIN2_BUTTON
constexpr int kTitleBar1 = 0;       // SKIN2_TITLEBAR1
constexpr int kButtonPosY = 4;      // SKIN2_TITLEBARBUTTONPOSY
constexpr int kButtonTrans = 5;     // SKIN2_BUTTONTRANS

TBitmap Strip() {
  TBitmap b(9, 4, pf24bit);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 9; ++x) b.SetPixel(x, y, RGB(x * 20, y * 40, 7));
  return b;
}

// Writes a skin file with the form colour `color` (zip, optionally with a
// password).
void WriteSkin(const ScratchDir& dir, const std::string& file, int color,
               const std::string& password = "") {
  SkinItems items;
  items.Int("SKIN2_FORMCOLOR", color)
      .Int("SKIN2_TITLEBARBUTTONPOSY", 7)
      .Byte("SKIN2_BUTTONTRANS", 1)
      .Picture("SKIN2_BUTTON", Strip().SaveToBytes());
  const std::string data = dir.Path() + "items.dat";
  WriteFileBytes(data, items.Build());
  std::filesystem::remove(file);
  ASSERT_EQ(ZipWithInfoZip(data, file, password.empty() ? "-9" : "-9 -P " + password), 0);
  MarkAsSkin(file);
}

}  // namespace

TEST(FileTheme, LoadsTheFileItNamesAndAnswersByGroupIndex) {
  ScratchDir dir;
  const std::string file = dir.Path() + "green.sk2";
  WriteSkin(dir, file, 0x00FF00);
  TscFileTheme theme(nullptr);
  // Nothing loaded: 0, 0, false, null.
  EXPECT_EQ(theme.GetColor(kFormColor), 0);
  EXPECT_EQ(theme.GetInteger(kButtonPosY), 0);
  EXPECT_FALSE(theme.GetBool(kButtonTrans));
  EXPECT_EQ(theme.GetBitmap(kButtonPicture), nullptr);
  // A file that exists nowhere changes nothing.
  theme.SetThemeFile(dir.Path() + "missing.sk2");
  EXPECT_EQ(theme.ThemeFile(), "");

  theme.SetThemeFile(file);
  ASSERT_TRUE(theme.GetReady());
  EXPECT_EQ(theme.ThemeFile(), file);
  EXPECT_EQ(theme.GetColor(kFormColor), 0x00FF00);
  EXPECT_EQ(theme.GetColor(kFormColor + 128), 0x00FF00);  // only the low 7 bits count
  EXPECT_EQ(theme.GetColor(kMenuBarColor), -1);           // the file lacks it
  EXPECT_EQ(theme.GetInteger(kButtonPosY), 7);
  EXPECT_EQ(theme.GetInteger(100), -1);  // beyond the table
  EXPECT_TRUE(theme.GetBool(kButtonTrans));
  ASSERT_NE(theme.GetBitmap(kButtonPicture), nullptr);
  TBitmap piece(20, 20);
  theme.GetBitmapPart(kButtonPicture, &piece, 2, 3);
  ASSERT_EQ(piece.GetWidth(), 3);
  EXPECT_EQ(piece.GetPixel(0, 1), Strip().GetPixel(3, 1));
  theme.GetBitmapPart(kButtonPicture, &piece, 0, 0);
  EXPECT_EQ(piece.GetWidth(), 9);
  theme.GetBitmapPart(kTitleBar1, &piece, 1, 3);
  EXPECT_TRUE(piece.Empty());
  // The look values of a control set to FromThemeFile now come from the
  // file; set to a built-in look, from the tables.
  EXPECT_EQ(LookColor(&theme, FromThemeFile, 15, kFormColor), 0x00FF00);
  EXPECT_EQ(LookColor(&theme, MacOS, 15, kFormColor), 0xE7E7E7);

  theme.SetThemeFile(dir.Path() + "gone.sk2");  // nothing changes
  EXPECT_EQ(theme.ThemeFile(), file);
  EXPECT_TRUE(theme.GetReady());

  // A damaged file: not ready, no items, the reason kept.
  const std::string bad = dir.Path() + "bad.sk2";
  WriteFileBytes(bad, {'S', 'K', 1, 2, 3});
  theme.SetThemeFile(bad);
  EXPECT_FALSE(theme.GetReady());
  EXPECT_EQ(theme.LoadError(), "Failed to read skin file!");
  EXPECT_EQ(theme.GetColor(kFormColor), 0);
  EXPECT_EQ(LookColor(&theme, FromThemeFile, 15, kFormColor), 0xE8E8E8);  // DeepBlue
}

TEST(FileTheme, ABareNameIsFoundBesideTheProgram) {
  ScratchDir dir;
  const std::string name = "skin_test_" + std::to_string(::getpid()) + ".sk2";
  const std::string beside = ProgramDirectory() + name;
  WriteSkin(dir, beside, 0x0000FF);
  TscFileTheme theme(nullptr);
  theme.SetThemeFile(name);
  std::filesystem::remove(beside);
  EXPECT_EQ(theme.ThemeFile(), beside);
  EXPECT_TRUE(theme.GetReady());
  EXPECT_EQ(theme.GetColor(kFormColor), 0x0000FF);
}

TEST(FileTheme, ANewPasswordReloadsAnEmptyOneDoesNot) {
  ScratchDir dir;
  const std::string file = dir.Path() + "locked.sk2";
  WriteSkin(dir, file, 0x123456, "heslo");
  TscFileTheme theme(nullptr);
  theme.SetThemeFile(file);
  EXPECT_FALSE(theme.GetReady());
  EXPECT_EQ(theme.ThemeFile(), file);
  theme.SetPassword("spatne");
  EXPECT_FALSE(theme.GetReady());
  theme.SetPassword("heslo");
  ASSERT_TRUE(theme.GetReady());
  EXPECT_EQ(theme.GetColor(kFormColor), 0x123456);

  WriteSkin(dir, file, 0x654321, "heslo");
  theme.SetPassword("");
  EXPECT_EQ(theme.GetColor(kFormColor), 0x123456);
  theme.SetPassword("heslo");
  EXPECT_EQ(theme.GetColor(kFormColor), 0x654321);
}

TEST(FileTheme, LoadingRefreshesTheOwnerFormsControlsThatUseIt) {
  ScratchDir dir;
  const std::string file = dir.Path() + "a.sk2";
  WriteSkin(dir, file, 0x00FF00);
  TForm form(nullptr);
  auto* theme = new TscFileTheme(&form);
  theme->SetName("theme");
  auto* other = new TscFileTheme(&form);
  other->SetName("other");
  auto* skinnedForm = NewSkinnedFormPanel(&form, FromThemeFile);
  skinnedForm->SetName("skinnedForm");
  SetFileThemeProperty(skinnedForm, theme);
  auto* user = new TscProbeControl(&form);
  user->SetName("user");
  user->SetFileTheme(theme);
  auto* stranger = new TscProbeControl(&form);
  stranger->SetName("stranger");
  stranger->SetFileTheme(other);
  // The frame change reaches the form's window as a new frame calculation.
  int frameChanges = 0;
  form.HandleNeeded();
  TWndMethod old = form.WindowProc;
  form.WindowProc = [&](TMessage& m) {
    if (m.Msg == WM_NCCALCSIZE) ++frameChanges;
    old(m);
  };

  TscProbeControl::Log().clear();
  theme->SetThemeFile(file);
  ASSERT_TRUE(theme->GetReady());
  // The skinned form (the library's own, which logs nothing) is given the
  // theme again as well: it re-applies its look, which re-frames the form
  // once for taking the theme away and once for giving it back.
  EXPECT_EQ(TscProbeControl::Log(),
            (std::vector<std::string>{"user.FileTheme=nil", "user.FileTheme=theme"}));
  EXPECT_EQ(GetFileThemeProperty(skinnedForm), theme);
  EXPECT_EQ(frameChanges, 2);  // the first file: no frame of the theme's own to recompute
  frameChanges = 0;
  theme->SetThemeFile(file);
  EXPECT_EQ(frameChanges, 3);
  form.WindowProc = old;

  // A file that does not load refreshes nothing.
  TscProbeControl::Log().clear();
  const std::string bad = dir.Path() + "bad.sk2";
  WriteFileBytes(bad, {'S', 'K'});
  theme->SetThemeFile(bad);
  EXPECT_TRUE(TscProbeControl::Log().empty());
}

namespace {

struct ManagerForm {
  TForm form{nullptr};
  TscThemeManager* manager = new TscThemeManager(&form);
  TscFileTheme* theme = new TscFileTheme(&form);
  int changes = 0;
  ManagerForm() {
    manager->SetName("scThemeManager1");
    theme->SetName("theme");
    for (const char* name : {"alpha", "Beta", "gamma"}) {
      auto* probe = new TscProbeControl(&form);
      probe->SetName(name);
      probe->SetParent(&form);
    }
    manager->OnUIStyleChanged = [this](TObject* sender) {
      EXPECT_EQ(sender, manager);
      ++changes;
    };
  }
};

}  // namespace

TEST(ThemeManager, PushesTheLookToTheListedComponents) {
  ManagerForm f;
  TStringList names;
  names.SetText("ALPHA\nbeta\nmissing\n");
  f.manager->SetCompList(&names);
  EXPECT_EQ(f.manager->CompList()->Count(), 3);
  EXPECT_EQ(f.manager->UIStyle(), DeepBlue);

  TscProbeControl::Log().clear();
  f.manager->SetUIStyle(WinXP);
  EXPECT_EQ(TscProbeControl::Log(),
            (std::vector<std::string>{"alpha.UIStyle=WinXP", "alpha.FileTheme=nil",
                                      "Beta.UIStyle=WinXP", "Beta.FileTheme=nil"}));
  EXPECT_EQ(f.changes, 1);
  // The same look again is pushed again, without the event.
  TscProbeControl::Log().clear();
  f.manager->SetUIStyle(WinXP);
  EXPECT_EQ(TscProbeControl::Log().size(), 4u);
  EXPECT_EQ(f.changes, 1);
  // A theme is pushed with the current look.
  TscProbeControl::Log().clear();
  f.manager->SetFileTheme(f.theme);
  EXPECT_EQ(TscProbeControl::Log(),
            (std::vector<std::string>{"alpha.UIStyle=WinXP", "alpha.FileTheme=theme",
                                      "Beta.UIStyle=WinXP", "Beta.FileTheme=theme"}));
  TscProbeControl::Log().clear();
  f.manager->UpdateAll();
  EXPECT_EQ(TscProbeControl::Log().size(), 4u);

  // A listed component that is no skinned control stops the push.
  auto* plain = new TCustomPanel(&f.form);
  plain->SetName("plain");
  names.Add("plain");
  f.manager->SetCompList(&names);
  EXPECT_THROW(f.manager->UpdateAll(), EPropertyError);

  // Outside a form the manager pushes nothing.
  TComponent owner(nullptr);
  auto* loose = new TscThemeManager(&owner);
  auto* probe = new TscProbeControl(&owner);
  probe->SetName("alpha");
  loose->CompList()->Add("alpha");
  TscProbeControl::Log().clear();
  loose->SetUIStyle(MacOS);
  EXPECT_TRUE(TscProbeControl::Log().empty());
}

TEST(ThemeManager, RemovedComponentsLeaveTheList) {
  ManagerForm f;
  f.manager->CompList()->SetText("alpha\nbeta\ngamma\n");
  f.manager->SetFileTheme(f.theme);
  f.manager->SetUIStyle(Protein);
  delete f.form.FindComponent("Beta");
  EXPECT_EQ(f.manager->CompList()->Text(), "alpha\r\ngamma\r\n");
  // Removing the theme clears it and returns to DeepBlue without pushing.
  TscProbeControl::Log().clear();
  const int changes = f.changes;
  delete f.theme;
  f.theme = nullptr;
  EXPECT_EQ(f.manager->FileTheme(), nullptr);
  EXPECT_EQ(f.manager->UIStyle(), DeepBlue);
  EXPECT_EQ(f.changes, changes);
  EXPECT_EQ(TscProbeControl::Log(),
            (std::vector<std::string>{}));  // the probes forget the theme on their own
}

// Read from a form description the look is set before the list is filled,
// so nothing is pushed by it; the theme reference, resolved after reading,
// pushes both.
TEST(ThemeManager, ReadFromAFormDescription) {
  TscProbeControl::Register();
  TForm form(nullptr);
  TscProbeControl::Log().clear();
  ReadFormDescription(&form, R"(
    Form1 : TForm {
      probe : TscProbeControl { }
      skin : TscFileTheme { Password = "x" }
      scThemeManager1 : TscThemeManager {
        UIStyle = MacOS
        CompList = ("probe")
        FileTheme = skin
      }
    })");
  auto* manager = static_cast<TscThemeManager*>(form.FindComponent("scThemeManager1"));
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->UIStyle(), MacOS);
  EXPECT_EQ(manager->FileTheme(), form.FindComponent("skin"));
  EXPECT_EQ(TscProbeControl::Log(),
            (std::vector<std::string>{"probe.UIStyle=MacOS", "probe.FileTheme=skin"}));
  EXPECT_EQ(GetPropText(manager, "UIStyle"), "MacOS");
  EXPECT_EQ(GetPropText(form.FindComponent("skin"), "Password"), "x");
}
