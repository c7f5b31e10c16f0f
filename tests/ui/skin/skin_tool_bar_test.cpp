// The skinned tool bar: its colours per look, transparency on a skinned
// form only, and the buttons drawn in the look's colours by state.

#include <gtest/gtest.h>

#include "platform/gui/form_reader.h"
#include "tests/ui/skin/skin_control_fixture.h"
#include "tests/ui/skin/skin_probe.h"
#include "ui/skin/skin_panel.h"
#include "ui/skin/skin_tool_bar.h"

namespace {

using SkinToolBar = SkinControlTest;

TToolButton* AddButton(TToolBar* bar, TForm* owner, const char* caption, TToolButtonStyle style) {
  auto* b = new TToolButton(owner);
  b->SetCaption(caption);
  b->SetStyle(style);
  b->SetParent(bar);
  return b;
}

// A built-in look gives the bar one colour (no gradient) and the look's
// button colours; MacOS and Protein bars are transparent on a skinned form
// only.
TEST_F(SkinToolBar, LookColoursAndTransparency) {
  auto* panel = new TPanel(form_);
  panel->SetParent(form_);
  panel->SetBounds(0, 0, 300, 100);
  auto* bar = new TscToolBar(form_);
  bar->SetParent(panel);
  for (TscUIStyle look : {MacOS, WinXP, DeepBlue, Protein, BlueGlass}) {
    SCOPED_TRACE(UIStyleNames()[look]);
    bar->SetUIStyle(look);
    EXPECT_EQ(bar->ButtonBorderColor(), GetBuiltinThemeColor(look, 35));
    EXPECT_EQ(bar->ButtonColor(), GetBuiltinThemeColor(look, 36));
    EXPECT_EQ(bar->ButtonDownColor(), GetBuiltinThemeColor(look, 37));
    EXPECT_EQ(bar->Color(), GetBuiltinThemeColor(look, 15));
    EXPECT_EQ(bar->GradientStart(), bar->GradientEnd());
    EXPECT_FALSE(bar->Transparent());
  }
  TControl* skinned = NewSkinnedFormPanel(form_, DeepBlue);
  bar->SetParent(static_cast<TWinControl*>(skinned));
  for (TscUIStyle look : {MacOS, WinXP, DeepBlue, Protein, BlueGlass}) {
    bar->SetUIStyle(look);
    EXPECT_EQ(bar->Transparent(), look == MacOS || look == Protein) << UIStyleNames()[look];
  }
}

// A checked button away from the mouse is filled with ButtonColor; a hot
// one held down with ButtonDownColor; the outline is ButtonBorderColor;
// a plain button away from the mouse is the platform's.
TEST_F(SkinToolBar, ButtonsByState) {
  auto* bar = new TscToolBar(form_);
  bar->SetParent(form_);
  bar->SetUIStyle(WinXP);
  bar->SetBounds(0, 0, 300, 30);
  bar->SetButtonColor(0x00C0FF);
  bar->SetButtonDownColor(0x0040A0);
  bar->SetButtonBorderColor(0x800000);
  TToolButton* plain = AddButton(bar, form_, "A", tbsButton);
  TToolButton* checked = AddButton(bar, form_, "B", tbsCheck);
  checked->SetDown(true);
  TToolButton* held = AddButton(bar, form_, "C", tbsButton);
  MoveTo(form_, {350, 250});
  TBitmap shot = Shot(checked);
  EXPECT_EQ(shot.GetPixel(0, 0), static_cast<TColor>(0x800000));
  EXPECT_EQ(shot.GetPixel(3, 3), static_cast<TColor>(0x00C0FF));
  EXPECT_NE(Shot(plain).GetPixel(3, 3), static_cast<TColor>(0x00C0FF));
  const TPoint inHeld{held->Left() + 3, held->Top() + 3};
  MoveTo(bar, inHeld);
  EXPECT_EQ(Shot(held).GetPixel(3, 3), static_cast<TColor>(0x00C0FF));  // hot
  Press(bar, inHeld);
  EXPECT_EQ(Shot(held).GetPixel(3, 3), static_cast<TColor>(0x0040A0));  // hot and pressed
  Release(bar, inHeld);
}

}  // namespace
