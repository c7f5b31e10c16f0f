// Every skinned button, mark, panel, side channel and group box of a form,
// in every state, drawn by each look into a contact sheet kept in the test
// artifacts (artifacts/skin_controls_<look>.png) for people to look at; and
// a skin file loaded while the form is shown changing every control at once.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "tests/export/external_tools.h"
#include "tests/ui/skin/control_skin.h"
#include "tests/ui/skin/controls_showcase.h"
#include "tests/ui/skin/skin_control_fixture.h"
#include "ui/skin/file_theme.h"
#include "ui/skin/side_channel.h"
#include "ui/skin/skin_button.h"
#include "ui/skin/skin_panel.h"

namespace {

class SkinSheets : public SkinControlTest {
 protected:
  void SetUp() override {
    SkinControlTest::SetUp();
    form_->Hide();
  }
  TWinControl* Find(TForm* f, const char* name) {
    return dynamic_cast<TWinControl*>(f->FindComponent(name));
  }
  // The form with the mouse states that one pointer cannot show at once
  // put together: each control's picture in its state pasted where it is.
  TBitmap Sheet(TForm* f) {
    struct Pasted {
      TControl* control;
      TBitmap shot;
    };
    std::vector<Pasted> pasted;
    auto keep = [&](TControl* c) { pasted.push_back({c, Shot(c)}); };
    TWinControl* hover = Find(f, "Hover");
    MoveTo(hover, {40, 12});
    keep(hover);
    auto* mixture = dynamic_cast<TscPanel*>(Find(f, "Mixture"));
    const TRect button = mixture->ButtonRect();
    MoveTo(mixture, {(button.Left + button.Right) / 2, (button.Top + button.Bottom) / 2});
    keep(mixture);
    TWinControl* tool = Find(f, "Tool1");
    MoveTo(tool, {9, 9});
    keep(tool);
    for (const char* focused : {"Check5", "Radio5"}) {
      Find(f, focused)->SetFocus();
      keep(Find(f, focused));
    }
    Find(f, "Focus")->SetFocus();
    TWinControl* held = Find(f, "Held");
    MoveTo(held, {40, 12});
    Press(held, {40, 12});
    TBitmap sheet = Shot(f);
    Release(held, {40, 12});
    for (Pasted& p : pasted) {
      const TPoint at = f->ScreenToClient(p.control->ClientToScreen({0, 0}));
      sheet.GetCanvas().Draw(at.X, at.Y, p.shot);
    }
    MoveTo(f, {750, 5});
    return sheet;
  }
};

TEST_F(SkinSheets, EveryControlInEveryStateOfEachLook) {
  std::filesystem::create_directories("artifacts");
  std::vector<TBitmap> sheets;
  for (TscUIStyle look : {MacOS, WinXP, DeepBlue, Protein, BlueGlass}) {
    SCOPED_TRACE(UIStyleNames()[look]);
    TForm* f = ShowShowcase(app_, look);
    Pump();
    EXPECT_TRUE(dynamic_cast<TscSideChannel*>(Find(f, "Open"))->Popped());
    EXPECT_FALSE(dynamic_cast<TscPanel*>(Find(f, "Folded"))->Opened());
    const TBitmap sheet = Sheet(f);
    sheet.SaveToFile("artifacts/skin_controls_" + UIStyleNames()[look] + ".png");
    // Each control draws something of its own in each look: no two sheets
    // are alike over any control.
    for (const TBitmap& earlier : sheets)
      for (const char* const* name = ShowcaseControlNames(); *name; ++name) {
        TControl* c = Find(f, *name);
        const TPoint at = f->ScreenToClient(c->ClientToScreen({0, 0}));
        TBitmap a(c->Width(), c->Height(), pf24bit), b(c->Width(), c->Height(), pf24bit);
        a.GetCanvas().CopyBitmapRect(Bounds(0, 0, c->Width(), c->Height()), sheet,
                                     Bounds(at.X, at.Y, c->Width(), c->Height()), cmSrcCopy);
        b.GetCanvas().CopyBitmapRect(Bounds(0, 0, c->Width(), c->Height()), earlier,
                                     Bounds(at.X, at.Y, c->Width(), c->Height()), cmSrcCopy);
        if (std::string(*name) == "Empty" || std::string(*name) == "Options" ||
            std::string(*name) == "Output" || std::string(*name) == "Units")
          continue;  // DeepBlue, Protein and BlueGlass share the group colours
        EXPECT_GT(DifferentPixels(a, b), 0) << *name;
      }
    sheets.push_back(sheet);
    delete f;
    Pump();
  }
}

// A FromThemeFile form whose theme has no file yet looks DeepBlue; loading
// the file while the form is shown changes every control at once.
TEST_F(SkinSheets, ASkinFileLoadedAtRunTimeChangesEveryControl) {
  ScratchDir dir;
  const std::string file = dir.Path() + "controls.sk2";
  ASSERT_TRUE(control_skin::WriteControlSkin(dir, file));

  TForm* deepBlue = ShowShowcase(app_, DeepBlue);
  Pump();
  const TBitmap asDeepBlue = Shot(deepBlue);
  delete deepBlue;
  Pump();

  TForm* f = ShowShowcase(app_, FromThemeFile, "Skin");
  Pump();
  EXPECT_EQ(DifferentPixels(Shot(f), asDeepBlue), 0);
  std::map<std::string, TBitmap> before;
  for (const char* const* name = ShowcaseControlNames(); *name; ++name)
    before[*name] = Shot(Find(f, *name));

  auto* theme = dynamic_cast<TscFileTheme*>(f->FindComponent("Skin"));
  theme->SetThemeFile(file);
  ASSERT_TRUE(theme->GetReady()) << theme->LoadError();
  Pump();
  std::filesystem::create_directories("artifacts");
  Shot(f).SaveToFile("artifacts/skin_controls_skin_file.png");
  for (const char* const* name = ShowcaseControlNames(); *name; ++name)
    EXPECT_GT(DifferentPixels(Shot(Find(f, *name)), before[*name]), 0) << *name;

  // What the skin file says, where each control shows it.
  const TBitmap plain = Shot(Find(f, "Plain"));
  EXPECT_EQ(plain.GetPixel(3, 3), control_skin::ButtonPieceColor(1));
  bool buttonFont = false, groupFont = false;
  for (int y = 0; y < plain.GetHeight(); ++y)
    for (int x = 0; x < plain.GetWidth(); ++x)
      buttonFont |= plain.GetPixel(x, y) == control_skin::kButtonFont;
  EXPECT_TRUE(buttonFont);
  const TBitmap mixture = Shot(Find(f, "Mixture"));
  EXPECT_EQ(mixture.GetPixel(0, 60), control_skin::kBorder);
  EXPECT_EQ(mixture.GetPixel(100, 5), control_skin::kBarColor);
  EXPECT_EQ(dynamic_cast<TscPanel*>(Find(f, "Mixture"))->BarHeight(), control_skin::kBarHeight);
  const TBitmap closed = Shot(Find(f, "Closed"));
  EXPECT_EQ(closed.GetPixel(0, closed.GetHeight() / 3), control_skin::kChannelBorder);
  EXPECT_EQ(dynamic_cast<TscSideChannel*>(Find(f, "Closed"))->SideBarColor(),
            control_skin::kForm);
  const TBitmap options = Shot(Find(f, "Options"));
  EXPECT_EQ(options.GetPixel(0, 50), control_skin::kBorder);
  // The caption's letters are smoothed: their inked pixels are green.
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < 40; ++x) {
      const TColor p = options.GetPixel(x, y);
      const int r = p & 0xFF, g = (p >> 8) & 0xFF, b = (p >> 16) & 0xFF;
      groupFont |= g > r + 60 && g > b + 60;
    }
  EXPECT_TRUE(groupFont);
  const TBitmap check = Shot(Find(f, "Check1"));
  EXPECT_EQ(check.GetPixel(7, check.GetHeight() / 2), control_skin::CheckPieceColor(1));
  delete f;
  Pump();
}

}  // namespace
