// The skinned combo box: its own button and arrow over the platform's
// painting (grey with a white shadow while disabled, none over the WinXP
// picture), the flat frame over the whole window, and the simple style
// left as the platform draws it.

#include "ui/skin/skin_combo_box.h"

#include <gtest/gtest.h>

#include "tests/ui/skin/skin_control_fixture.h"
#include "ui/skin/look_pictures.h"
#include "ui/skin/picture_helpers.h"
#include "ui/skin/user_library.h"

namespace {

// Puts one combo box per look on the shown form and reads single pixels back from copies of the
// headless screen. Positions come from the button rectangle the platform reports, so the checks
// follow the real layout. Shot supplies pixels counted from the client origin, while Window
// supplies the full window rectangle for checks of the frame.
class SkinCombo : public SkinControlTest {
 protected:
  TscComboBox* Make(TscUIStyle look) {
    auto* c = new TscComboBox(form_);
    c->SetParent(form_);
    c->SetBounds(20, 20, 180, 21);
    c->SetUIStyle(look);
    c->Items()->Add("Hrabětice");
    return c;
  }
  // The whole window as the screen shows it.
  TBitmap Window(TWinControl* c) {
    // Pending paint messages must run first, or the screen copy would show the state before the
    // last change.
    Pump();
    const TBitmap screen = Screen();
    const TRect w = GetWindowRect(c->Handle());
    TBitmap out(w.Width(), w.Height(), pf24bit);
    out.GetCanvas().CopyBitmapRect(Bounds(0, 0, w.Width(), w.Height()), screen, w, cmSrcCopy);
    return out;
  }
  // The rectangle is in client coordinates, so it indexes a Shot directly.
  static TRect ButtonOf(TscComboBox* c) {
    COMBOBOXINFO info;
    EXPECT_NE(CallGetComboBoxInfo(c->Handle(), &info), 0);
    return info.rcButton;
  }
};

TEST_F(SkinCombo, ArrowEnabledAndDisabledOnTheLooksButton) {
  for (TscUIStyle look : {MacOS, DeepBlue, Protein}) {
    SCOPED_TRACE(UIStyleNames()[look]);
    TscComboBox* c = Make(look);
    const TRect b = ButtonOf(c);
    // With Left 160 and width 17, x is 165 and the probe at x + 3 hits column 168, the button's
    // middle.
    const int x = b.Left + b.Width() / 2 - 3, y = b.Height() / 2;
    TBitmap shot = Shot(c);
    EXPECT_EQ(shot.GetPixel(x + 3, y + 1), ColorToRGB(clBlack));
    if (look != MacOS) {
      // Right is exclusive, so Right - 2 is one pixel inside the button's last column.
      EXPECT_EQ(shot.GetPixel(b.Right - 2, b.Top + 2), ColorToRGB(c->ButtonColor()));
      EXPECT_EQ(shot.GetPixel(b.Left, b.Top + 2), ColorToRGB(c->BorderColor()));
    }
    c->SetEnabled(false);
    shot = Shot(c);
    EXPECT_EQ(shot.GetPixel(x + 3, y + 1), ColorToRGB(0x808080)) << "grey when disabled";
    EXPECT_EQ(shot.GetPixel(x + 6, y + 1), ColorToRGB(clWhite)) << "its white shadow";
    const TBitmap frame = Window(c);
    EXPECT_EQ(frame.GetPixel(0, 0), ColorToRGB(c->BorderColor()));
    EXPECT_EQ(frame.GetPixel(1, 5), ColorToRGB(c->Color()));
    // Every look's combo gets the same bounds, so the old one must go before the next is made.
    delete c;
  }
}

TEST_F(SkinCombo, WinXPShowsItsPictureWithoutAnArrowOfOurs) {
  TscComboBox* c = Make(WinXP);
  const TRect b = ButtonOf(c);
  const TBitmap shot = Shot(c);
  // Client-sized, so the button rectangle fits both bitmaps without an offset.
  TBitmap picture, expected(c->ClientWidth(), c->ClientHeight(), pf24bit);
  LoadBitmapResource(picture, "WINXP_COMBOBOX_BUTTON");
  StretchDrawBitmap(picture, expected.GetCanvas(), b);
  int different = 0;
  for (int y = b.Top; y < b.Bottom; ++y)
    for (int x = b.Left; x < b.Right; ++x)
      different += shot.GetPixel(x, y) != expected.GetPixel(x, y);
  EXPECT_EQ(different, 0);
}

TEST_F(SkinCombo, SimpleStyleKeepsThePlatformsLook) {
  auto* plain = new TComboBox(form_);
  plain->SetParent(form_);
  plain->SetStyle(csSimple);
  plain->SetBounds(220, 20, 150, 90);
  plain->Items()->Add("Hrabětice");
  TscComboBox* c = Make(DeepBlue);
  c->SetStyle(csSimple);
  // Same size as the plain combo, because DifferentPixels compares only the area both bitmaps
  // share.
  c->SetBounds(20, 20, 150, 90);
  // Red would show up in the comparison if the flat frame were drawn here.
  c->SetBorderColor(clRed);
  EXPECT_EQ(DifferentPixels(Window(c), Window(plain)), 0);
}

}  // namespace
