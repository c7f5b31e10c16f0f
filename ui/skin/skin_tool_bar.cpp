/*
 * Paints a tool bar and its buttons through the platform's two custom-draw callbacks, using
 * colours kept as members. ApplyLook fills those colours from a skin file or a built-in look and
 * runs again when the style or the theme is set; the drawing methods only read them. A callback
 * that has painted clears DefaultDraw, and one that leaves the flag alone hands the drawing back
 * to the platform. The theme is not owned, so free notifications keep the pointer from outliving
 * it.
 */
#include "ui/skin/skin_tool_bar.h"

#include <algorithm>
#include <string>

#include "platform/gui/image_list.h"
#include "ui/skin/color_helpers.h"
#include "ui/skin/control_helpers.h"
#include "ui/skin/file_theme.h"
#include "ui/skin/skin_control_classes.h"

namespace {

constexpr int kSkinGradientStart = 16;  // "SKIN2_TOOLBARSTARTCOLOR"
constexpr int kSkinGradientEnd = 17;    // "SKIN2_TOOLBARENDCOLOR"
constexpr int kSkinBorder = 19;         // "SKIN2_TOOLBARBORDERCOLOR"
constexpr int kSkinDown = 20;           // "SKIN2_TOOLBARDOWNCOLOR"
// The kSkin numbers index the file theme's colours and the kLook numbers those of the built-in
// looks, so the two sets are not interchangeable.
constexpr int kLookColor = 15;
constexpr int kLookBorder = 35;
constexpr int kLookButton = 36;
constexpr int kLookDown = 37;

// An ampersand marks the access key, and TextOut would draw it as a character; "&File" becomes
// "File".
std::string WithoutAmpersands(std::string s) {
  s.erase(std::remove(s.begin(), s.end(), '&'), s.end());
  return s;
}

}  // namespace

TscToolBar::TscToolBar(TComponent* AOwner) : TToolBar(AOwner) {
  RegisterSkinControlClasses();
  SetFlat(true);
  SetColor(clWindow);
  OnCustomDrawButton = [this](TToolBar*, TToolButton* b, TCustomDrawState s, bool& d) {
    DrawButton(b, s, d);
  };
  OnCustomDraw = [this](TToolBar*, const TRect& r, bool& d) { DrawBar(r, d); };
  SetUIStyle(GetFormUIStyle(AOwner));
}

TscToolBar::~TscToolBar() {
  if (fileTheme_) fileTheme_->RemoveFreeNotification(this);
}

void TscToolBar::SetUIStyle(TscUIStyle Value) {
  uiStyle_ = Value;
  ApplyLook();
}

void TscToolBar::SetFileTheme(TscFileTheme* Value) {
  if (fileTheme_) fileTheme_->RemoveFreeNotification(this);
  fileTheme_ = Value;
  if (fileTheme_) fileTheme_->FreeNotification(this);
  ApplyLook();
}

void TscToolBar::Notification(TComponent* AComponent, TOperation Operation) {
  TToolBar::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == fileTheme_) {
    // The pointer is cleared first because SetUIStyle runs ApplyLook, which would otherwise
    // consult the dying theme.
    fileTheme_ = nullptr;
    SetUIStyle(DeepBlue);
  }
}

// A colour set here lasts until the next ApplyLook, which overwrites all three button colours.
void TscToolBar::SetButtonColor(TColor Value) {
  buttonColor_ = Value;
  Invalidate();
}

void TscToolBar::SetButtonBorderColor(TColor Value) {
  buttonBorderColor_ = Value;
  Invalidate();
}

void TscToolBar::SetButtonDownColor(TColor Value) {
  buttonDownColor_ = Value;
  Invalidate();
}

void TscToolBar::SetTransparent(bool Value) {
  transparent_ = Value;
  Invalidate();
}

void TscToolBar::ApplyLook() {
  TscUIStyle effective;
  if (TscFileTheme::UsesFileTheme(fileTheme_, uiStyle_, effective)) {
    buttonBorderColor_ = fileTheme_->GetColor(kSkinBorder);
    buttonColor_ = fileTheme_->GetColor(kSkinGradientStart);
    buttonDownColor_ = fileTheme_->GetColor(kSkinDown);
    gradientStart_ = fileTheme_->GetColor(kSkinGradientStart);
    gradientEnd_ = fileTheme_->GetColor(kSkinGradientEnd);
    SetColor(gradientStart_);
  } else {
    buttonBorderColor_ = GetBuiltinThemeColor(effective, kLookBorder);
    buttonColor_ = GetBuiltinThemeColor(effective, kLookButton);
    buttonDownColor_ = GetBuiltinThemeColor(effective, kLookDown);
    SetColor(GetBuiltinThemeColor(effective, kLookColor));
    // Equal ends make DrawBar skip the gradient, which leaves the plain colour to the platform's
    // own drawing.
    gradientStart_ = gradientEnd_ = Color();
  }
  const TClassInfo* form = FindClassInfo("TscForm");
  const TClassInfo* parent = Parent() ? GetClassInfo(Parent()) : nullptr;
  const bool skinnedForm = form && parent && parent->InheritsFrom(form);
  // Without a parent, or with one not descended from TscForm, the bar is opaque. This also
  // replaces a value given to SetTransparent.
  transparent_ = (effective == MacOS || effective == Protein) && skinnedForm;
  Invalidate();
}

void TscToolBar::DrawBar(const TRect& Rect, bool& DefaultDraw) {
  if (transparent_) {
    DrawParentBackground(*Canvas(), this);
    DefaultDraw = false;
  } else if (gradientStart_ != gradientEnd_) {
    DrawVerticalGradient(*Canvas(), Rect, gradientStart_, gradientEnd_);
    DefaultDraw = false;
  }
}

void TscToolBar::DrawButton(TToolButton* Button, TCustomDrawState State, bool& DefaultDraw) {
  const bool hot = State.Contains(cdsHot), pressed = State.Contains(cdsSelected);
  // Hot is tested first, so buttonDownColor_ appears only on a button that is both hot and
  // pressed; pressed or checked without hot gets buttonColor_.
  if (hot) {
    PaintButton(Button, pressed);
    if (Button->Style() == tbsDropDown) {
      TCanvas& c = *Button->Canvas();
      const int r = Button->Width(), y = Button->Height() / 2;
      c.GetPen().SetColor(clBlack);
      c.GetBrush().SetColor(clBlack);
      c.Polygon({{r - 9, y}, {r - 5, y}, {r - 7, y + 2}});
      c.Polygon({{r - 8, y}, {r - 6, y}, {r - 7, y + 1}});
      c.MoveTo(r - 14, 0);
      c.LineTo(r - 14, Button->Height());
    }
    DefaultDraw = false;
  } else if (pressed || State.Contains(cdsChecked)) {
    PaintButton(Button, false);
    DefaultDraw = false;
  }
}

void TscToolBar::PaintButton(TToolButton* Button, bool Pressed) {
  TCanvas& c = *Button->Canvas();
  const int L = 0, T = 0, R = Button->Width(), B = Button->Height();
  c.GetBrush().SetStyle(bsSolid);
  c.GetBrush().SetColor(Pressed ? buttonDownColor_ : buttonColor_);
  c.GetPen().SetColor(buttonBorderColor_);
  c.Rectangle(L, T, R, B);
  const bool dropDown = Button->Style() == tbsDropDown;
  // The arrow part takes the last 14 pixels, up to the dividing line DrawButton adds. In a
  // drop-down button 40 wide, right is 26 and a 16-pixel image is centred at (26 - 16) / 2 = 5.
  const int right = dropDown ? R - 14 : R;
  TImageList* images = HotImages() ? HotImages() : Images();
  int imageW = 0, imageH = 0;
  if (images && Button->ImageIndex() >= 0) {
    imageW = images->GetWidth();
    imageH = images->GetHeight();
    const int x = List() ? L + 5 : L + (right - L - imageW) / 2;
    images->Draw(c, x, T + 3, Button->ImageIndex(), Button->Enabled());
  }
  if (ShowCaptions()) {
    c.SetFont(GetFont());
    c.GetBrush().SetStyle(bsClear);
    const std::string text = WithoutAmpersands(Button->Caption());
    if (List()) {
      // imageW stays 0 for a button with no image index, so its text starts at 7 when the bar has
      // an image list and at 8 when it has none.
      c.TextOut(images ? L + imageW + 7 : L + 8, T + 3, text);
    } else {
      const int x = L + (right - L - c.TextWidth(text)) / 2;
      const int y = images ? T + imageH + 4 : (Pressed ? T + 5 : T + 4);
      c.TextOut(x, y, text);
    }
  }
}
