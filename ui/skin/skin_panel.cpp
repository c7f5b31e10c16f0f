/*
 * Implements two self-painting panels that compose each frame in an off-screen bitmap.
 * TscCustomPanel layers parent background, picture and caption, and follows its picture through
 * the OnChange event. TscPanel draws a frame and a caption bar whose picture comes from the style
 * or theme file; that picture's height sets the client area, the button's place and the collapsed
 * height. Push and Pop animate the height in steps, while the flags animating_ and opened_ keep
 * those heights from being stored as the expanded one.
 */
#include "ui/skin/skin_panel.h"

#include <algorithm>

#include "platform/gui/application.h"
#include "platform/rtl/text.h"
#include "ui/skin/control_helpers.h"
#include "ui/skin/file_theme.h"
#include "ui/skin/look_pictures.h"
#include "ui/skin/look_values.h"
#include "ui/skin/picture_helpers.h"
#include "ui/skin/skin_control_classes.h"

namespace {

constexpr int kSkinControlBorderColor = 22;  // "SKIN2_CONTROLBORDERCOLOR"
constexpr int kSkinControlFontColor = 23;    // "SKIN2_CONTROLFONTCOLOR"
constexpr int kSkinChannelTitle = 32;        // picture "SKIN2_SIDECHANNELTITLE"
// Pixels per animation step. Each step repaints and handles queued messages, so a smaller value
// means more steps and a slower animation.
constexpr int kAnimationStep = 15;

unsigned AlignmentFlags(TAlignment a) {
  return a == taLeftJustify ? DT_LEFT : a == taRightJustify ? DT_RIGHT : DT_CENTER;
}

}  // namespace

void ProcessPendingMessages() {
  if (Application) Application->ProcessMessages();
}

// --- TscCustomPanel --------------------------------------------------------------------

TscCustomPanel::TscCustomPanel(TComponent* AOwner)
    : TCustomPanel(AOwner), picture_(std::make_unique<TPicture>()) {
  RegisterSkinControlClasses();
  SetBevelOuter(bvNone);
  SetBevelInner(bvNone);
  // The handler captures this, so the destructor has to take it off again.
  picture_->OnChange = [this] { PictureChanged(); };
}

// picture_ is destroyed after this body has run; without the reset, a change notice raised then
// would call into a panel already being torn down.
TscCustomPanel::~TscCustomPanel() { picture_->OnChange = nullptr; }

void TscCustomPanel::SetPicture(const TBitmap& Value) {
  picture_->Assign(Value);
  RefreshBackground();
  Invalidate();
}

void TscCustomPanel::RefreshBackground() {
  // The panel paints its background itself; nothing is cached.
}

void TscCustomPanel::ApplyAutoSize() {
  // An empty picture leaves the size as it is instead of shrinking the panel to nothing.
  if (!autoSize_ || picture_->Empty()) return;
  const int w = picture_->Width(), h = picture_->Height();
  switch (Align()) {
    case alNone:
    case alCustom:
      SetBounds(Left(), Top(), w, h);
      break;
    case alTop:
    case alBottom:
      SetBounds(Left(), Top(), Width(), h);
      break;
    case alLeft:
    case alRight:
      SetBounds(Left(), Top(), w, Height());
      break;
    case alClient:
      break;
  }
}

void TscCustomPanel::PictureChanged() {
  if (TGraphic* g = picture_->Graphic()) {
    ApplyAutoSize();
    // Set only when it differs, so that a change notice raised by the call itself would find
    // nothing more to change.
    if (g->GetTransparent() != transparent_) g->SetTransparent(transparent_);
  }
  RefreshBackground();
  Invalidate();
}

// One flag governs both effects: the parent showing behind the panel and the transparency of the
// picture itself.
void TscCustomPanel::SetTransparent(bool Value) {
  transparent_ = Value;
  if (TGraphic* g = picture_->Graphic()) g->SetTransparent(Value);
  Invalidate();
}

void TscCustomPanel::SetAutoSize(bool Value) {
  autoSize_ = Value;
  ApplyAutoSize();
}

void TscCustomPanel::SetDrawStyle(TscDrawStyle Value) {
  drawStyle_ = Value;
  RefreshBackground();
  Invalidate();
}

void TscCustomPanel::SetCaptionPosition(TPoint Value) {
  captionAt_ = Value;
  Invalidate();
}

void TscCustomPanel::Resize() {
  TCustomPanel::Resize();
  Invalidate();
}

void TscCustomPanel::Paint() {
  // At least one pixel each way, so a panel without area still gets a valid bitmap.
  TBitmap off(std::max(Width(), 1), std::max(Height(), 1), pf24bit);
  TCanvas& c = off.GetCanvas();
  const TRect client = Rect(0, 0, Width(), Height());
  // Comes first, since picture and caption are laid over it.
  if (transparent_) DrawParentBackground(c, this);
  if (const TGraphic* g = picture_->Graphic(); g && !g->Empty()) {
    if (drawStyle_ == scStretch)
      c.StretchDraw(client, *g);
    else if (drawStyle_ == scTile)
      TilePicture(c, g, client);
    else
      c.Draw(0, 0, *g);
  } else if (!transparent_) {
    c.GetBrush().SetColor(Color());
    c.FillRect(client);
  }
  if (!Trim(Caption()).empty()) {
    c.SetFont(GetFont());
    c.GetBrush().SetStyle(bsClear);
    // Only both coordinates at -1 mean placing by Alignment; a point such as (-1, 5) is used as a
    // real position.
    if (captionAt_.X == -1 && captionAt_.Y == -1) {
      TRect r = client;
      c.DrawText(Caption(), r, DT_SINGLELINE | DT_VCENTER | AlignmentFlags(Alignment()));
    } else {
      c.TextOut(captionAt_.X, captionAt_.Y, Caption());
    }
  }
  Canvas()->Draw(0, 0, off);
}

void TscCustomPanel::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_ERASEBKGND:
      // Reports the background as erased, because a separate erase before Paint would flicker.
      Message.Result = 1;
      return;
    case CM_TEXTCHANGED:
      // Gives a derived class its hook before the inherited handling of the new caption.
      CaptionChanged();
      Invalidate();
      break;
    default:
      break;
  }
  TCustomPanel::WndProc(Message);
}

// --- TscPanel ---------------------------------------------------------------------------

TscPanel::TscPanel(TComponent* AOwner) : TCustomPanel(AOwner) {
  RegisterSkinControlClasses();
  SetBevelOuter(bvNone);
  SetBevelInner(bvNone);
  SetBounds(Left(), Top(), 100, 100);
  // Has to be set before SetUIStyle, which moves the height away from this value and back.
  expandedHeight_ = 100;
  SetUIStyle(GetFormUIStyle(AOwner));
}

TscPanel::~TscPanel() {
  if (fileTheme_) fileTheme_->RemoveFreeNotification(this);
}

void TscPanel::SetBorderColor(TColor Value) {
  borderColor_ = Value;
  Invalidate();
}

void TscPanel::SetCaptionFontColor(TColor Value) {
  captionFontColor_ = Value;
  Invalidate();
}

void TscPanel::SetShowButton(bool Value) {
  showButton_ = Value;
  Invalidate();
}

void TscPanel::SetPanelHeight(int Value) {
  expandedHeight_ = Value;
  // At design time the height is applied even to a collapsed panel.
  if (opened_ || ComponentState().Contains(csDesigning)) SetHeight(Value);
}

void TscPanel::SetFileTheme(TscFileTheme* Value) {
  if (fileTheme_) fileTheme_->RemoveFreeNotification(this);
  fileTheme_ = Value;
  if (fileTheme_) fileTheme_->FreeNotification(this);
  // Makes SetUIStyle return early unless the style is FromThemeFile: with a built-in look
  // selected, a new theme is stored but changes nothing on screen.
  themeAssignment_ = true;
  SetUIStyle(uiStyle_);
  themeAssignment_ = false;
}

void TscPanel::SetUIStyle(TscUIStyle Value) {
  uiStyle_ = Value;
  if (themeAssignment_ && Value != FromThemeFile) return;
  SetColor(0xFFFFFF);
  TscUIStyle effective;
  if (TscFileTheme::UsesFileTheme(fileTheme_, Value, effective)) {
    fileTheme_->GetBitmapPart(kSkinChannelTitle, &captionBar_, 0, 0);
    // BarHeight is the height of this picture, so a theme without a title picture borrows the
    // DeepBlue one to keep a bar.
    if (captionBar_.Empty()) GetBuiltinThemeBitmap(DeepBlue, 42, &captionBar_);
    borderColor_ = fileTheme_->GetColor(kSkinControlBorderColor);
    captionFontColor_ = fileTheme_->GetColor(kSkinControlFontColor);
  } else {
    GetBuiltinThemeBitmap(effective, 42, &captionBar_);
    borderColor_ = GetBuiltinThemeColor(effective, 25);
    captionFontColor_ = effective == MacOS ? 0 : GetBuiltinThemeColor(effective, 20);
  }
  // The two calls cancel out, for example 100 to 99 and back to 100. An open panel is really
  // resized twice on the way, while a collapsed one outside the designer only has the stored value
  // changed.
  SetPanelHeight(expandedHeight_ - 1);
  SetPanelHeight(expandedHeight_ + 1);
  // The new bar may have another height, which moves the area AdjustClientRect leaves for child
  // controls.
  Realign();
  Invalidate();
}

void TscPanel::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomPanel::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == fileTheme_) {
    // Cleared before the style is reset, so that SetUIStyle cannot read colours or pictures from
    // the theme being destroyed.
    fileTheme_ = nullptr;
    SpreadUIStyle(this, DeepBlue, nullptr);
    SetUIStyle(DeepBlue);
  }
}

// Keeps children below the bar and three pixels inside the frame. A 200 by 100 panel with a bar of
// 24 leaves 3 to 197 across and 27 to 97 down.
void TscPanel::AdjustClientRect(TRect& Rect) const {
  Rect.Left += 3;
  Rect.Right -= 3;
  Rect.Bottom -= 3;
  Rect.Top += BarHeight() + 3;
}

// Excludes the alignments for which Push raises an exception, so a click on the button cannot run
// into it.
bool TscPanel::ButtonShown() const {
  const TAlign a = Align();
  return showButton_ && (a == alNone || a == alTop || a == alBottom || a == alCustom);
}

TRect TscPanel::ButtonRect() const {
  TBitmap strip;
  LoadBitmapResource(strip, "PANEL_BUTTON");
  // The strip holds four states side by side. With a 64 by 16 strip, a panel 200 wide and a bar of
  // 24, the button covers 179 to 195 across and 4 to 20 down.
  const int pw = strip.GetWidth() / 4, ph = strip.GetHeight();
  const int right = Width() - 1 - 4;
  const int top = (BarHeight() - ph) / 2;
  return Rect(right - pw, top, right, top + ph);
}

void TscPanel::Paint() {
  const int h = std::max(std::max(expandedHeight_, Height()), 1);
  TBitmap off(std::max(Width(), 1), h, pf24bit);
  TCanvas& c = off.GetCanvas();
  c.GetBrush().SetStyle(bsSolid);
  c.GetBrush().SetColor(Color());
  c.GetPen().SetColor(borderColor_);
  c.Rectangle(0, 0, Width(), Height());
  const int bar = BarHeight();
  if (!captionBar_.Empty()) StretchDrawBitmap(captionBar_, c, Rect(1, 0, Width() - 1, bar));

  c.SetFont(GetFont());
  c.GetFont().SetColor(captionFontColor_);
  c.GetBrush().SetStyle(bsClear);
  TRect text = Rect(10, 0, Width(), bar);
  c.DrawText(Caption(), text, DT_SINGLELINE | DT_VCENTER | DT_LEFT);

  if (ButtonShown()) {
    TBitmap strip;
    LoadBitmapResource(strip, "PANEL_BUTTON");
    const TRect button = ButtonRect();
    const TPoint mouse = ScreenToClient(GetCursorPos());
    // Taken from the real pointer position at each paint, so the repaint on CM_MOUSELEAVE is
    // enough to end the hot state.
    buttonHot_ = IsInRect(mouse.X, mouse.Y, button);
    TBitmap piece;
    // Pieces 1 and 2 are the open panel's normal and hot button, 3 and 4 the collapsed panel's.
    GetSubBitmap(&strip, &piece, 4, (opened_ ? 1 : 3) + (buttonHot_ ? 1 : 0));
    piece.SetTransparentColor(0xFF00FF);
    piece.SetTransparent(true);
    c.Draw(Width() - piece.GetWidth() - 4, (button.Bottom - piece.GetHeight()) / 2 + 2, piece);
  }
  Canvas()->Draw(0, 0, off);
}

void TscPanel::WndProc(TMessage& Message) {
  if (Message.Msg == WM_ERASEBKGND) {
    Message.Result = 1;
    return;
  }
  if (Message.Msg == CM_MOUSELEAVE && buttonHot_) Invalidate();
  TCustomPanel::WndProc(Message);
}

void TscPanel::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomPanel::MouseMove(Shift, X, Y);
  // ButtonRect loads its picture on each call, so movement below the bar is turned away first.
  if (Y <= BarHeight() && ButtonShown()) {
    const bool hot = IsInRect(X, Y, ButtonRect());
    if (hot != buttonHot_) {
      buttonHot_ = hot;
      Invalidate();
    }
  }
}

void TscPanel::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomPanel::MouseUp(Button, Shift, X, Y);
  if (Button != mbLeft || !ButtonShown() || !IsInRect(X, Y, ButtonRect())) return;
  if (opened_)
    Push();
  else
    Pop();
  Invalidate();
}

// Queued messages are handled between steps, so other handlers can run while the panel is still
// partly open.
void TscPanel::StepTo(int Height) {
  SetHeight(Height);
  Refresh();
  ProcessPendingMessages();
}

void TscPanel::Push() {
  const TAlign a = Align();
  if (a == alLeft || a == alRight || a == alClient)
    throw Exception("Can't push when Align is alClient, alLeft or alRight.");
  // From 100 with a bar of 24 the loop gives 85, 70, 55, 40 and 25, and the last SetHeight lands
  // on 24. Without a bar picture the collapsed height is 20.
  const int target = BarHeight() > 0 ? BarHeight() : 20;
  animating_ = true;
  // The guard ends the loop even if the height refuses to change, for instance because of a size
  // limit.
  for (int guard = 0; target < Height() - kAnimationStep && guard < 10000; ++guard)
    StepTo(Height() - kAnimationStep);
  SetHeight(target);
  Refresh();
  animating_ = false;
  opened_ = false;
  Invalidate();
  if (OnPush) OnPush(this);
}

void TscPanel::Pop() {
  animating_ = true;
  // From 24 to an expanded height of 100 the steps are 39, 54, 69, 84 and 99, then exactly 100.
  for (int guard = 0; Height() + kAnimationStep < expandedHeight_ && guard < 10000; ++guard)
    StepTo(Height() + kAnimationStep);
  SetHeight(expandedHeight_);
  Refresh();
  animating_ = false;
  opened_ = true;
  Invalidate();
  if (OnPop) OnPop(this);
}

void TscPanel::Resize() {
  TCustomPanel::Resize();
  // A resize from outside becomes the new expanded height, but only while open; animation steps
  // and the collapsed height must not overwrite what Pop returns to.
  if (!animating_ && opened_) expandedHeight_ = Height();
  Invalidate();
}
