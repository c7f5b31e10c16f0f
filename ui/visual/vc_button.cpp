// The set's push button: face, glyph and caption, hot state, repetition
// and the drop-down menu.
#include "ui/visual/vc_button.h"

#include <algorithm>

#include "platform/gui/canvas.h"
#include "platform/gui/menus.h"
#include "platform/gui/window_system.h"
#include "ui/visual/vc_application.h"
#include "ui/visual/vc_classes.h"
#include "ui/visual/vc_timer.h"

// The three look objects report to FontChanged and the image-list link to UpdateGlyph. The
// handlers capture `this`, so the destructor has to clear them. Registration runs only for the
// first button; later calls return at once.
TVcCustomButton::TVcCustomButton(TComponent* AOwner) : TButton(AOwner) {
  RegisterVcClasses();
  TControlStyle s = ControlStyle();
  s.Include(csReplicatable);
  SetControlStyle(s);
  auto changed = [this](TObject* sender) { FontChanged(sender); };
  layout_.OnChange = changed;
  fontFX_.OnChange = changed;
  glyph_.OnChange = changed;
  link_.OnChange = [this](TObject* sender) { UpdateGlyph(sender); };
  SetBounds(Left(), Top(), 75, 25);
}

// The timer stops first and the handlers are cleared before the members go, so that no late
// notification reaches a half-destroyed button. The list holds the address of link_, which must be
// detached while link_ still exists.
TVcCustomButton::~TVcCustomButton() {
  StopRepeat();
  layout_.OnChange = nullptr;
  fontFX_.OnChange = nullptr;
  glyph_.OnChange = nullptr;
  link_.OnChange = nullptr;
  if (imageList_) imageList_->DetachLink(&link_);
}

void TVcCustomButton::SetCtlXP(bool Value) {
  if (ctlXP_ == Value) return;
  ctlXP_ = Value;
  ThemeChanged();
}

bool TVcCustomButton::XPLook() {
  return XPCapable() && VcApplication()->XPThemesActive() && ctlXP_;
}

// These styles paint their own backdrop: WM_ERASEBKGND is swallowed for them and DrawButton fills
// the client area instead, so both places must ask the same question.
bool TVcCustomButton::IsTransparentStyle() {
  return buttonStyle_ == ubsExplorer || buttonStyle_ == ubsExplorerColored ||
         buttonStyle_ == ubsOfficeTransp || XPLook();
}

// `Offset` is a point in the button, mapped here to the matching point of the parent's picture.
// The result is true even when there is no bitmap and nothing was drawn.
bool TVcCustomButton::DrawBackground(TCanvas& Canvas, const TRect& Rect, TPoint Offset) {
  if (TBitmap* b = BackgroundBitmap()) CopyFromBackground(Canvas, Rect, *b, MapToBackground(Offset));
  return true;
}

void TVcCustomButton::SetButtonStyle(TVcUserButtonStyle Value) {
  if (buttonStyle_ == Value) return;
  glyph_.SetStyle(Value == ubsFlatUnColored || Value == ubsNavigator || Value == ubsExplorer ? 1 : 0);
  buttonStyle_ = Value;
  Invalidate();
}

// The list goes first because SetImageList(nullptr) ends in UpdateGlyph, which empties the glyph
// and would wipe a bitmap set earlier. During loading the list stays, and Loaded then takes the
// glyph from it again.
void TVcCustomButton::SetGlyph(const TBitmap& Value) {
  if (!ComponentState().Contains(csLoading) && imageList_) SetImageList(nullptr);
  glyph_.SetBitmap(Value);
  Invalidate();
}

void TVcCustomButton::SetNumGlyphs(int Value) {
  if (Value == glyph_.NumGlyphs()) return;
  glyph_.SetNumGlyphs(Value);
  Invalidate();
}

void TVcCustomButton::SetUseCaption(bool Value) {
  if (useCaption_ == Value) return;
  useCaption_ = Value;
  Repaint();
}

void TVcCustomButton::SetMultiLine(bool Value) {
  if (multiLine_ == Value) return;
  multiLine_ = Value;
  Repaint();
}

// The old list must release link_ before the pointer changes. With a null `Value` the final
// UpdateGlyph finds no item and empties the glyph.
void TVcCustomButton::SetImageList(TVcCustomContainer* Value) {
  if (imageList_) {
    imageList_->DetachLink(&link_);
    imageList_->RemoveFreeNotification(this);
  }
  imageList_ = Value;
  if (imageList_) {
    imageList_->AttachLink(&link_);
    imageList_->FreeNotification(this);
  }
  UpdateGlyph(nullptr);
}

// The index is kept even without a list; UpdateGlyph reads both indexes once a list is set.
void TVcCustomButton::SetIndex(int Index, int Value) {
  int& field = Index == 0 ? imageIndex_ : listIndex_;
  if (Value < 0 || Value == field) return;
  field = Value;
  if (imageList_) UpdateGlyph(nullptr);
}

void TVcCustomButton::SetDropDownMenu(TPopupMenu* Value) {
  dropDownMenu_ = Value;
  if (Value) Value->FreeNotification(this);
}

// listIndex_ picks the item in the list and imageIndex_ the picture inside that item. A missing
// list, an item of another type or a failed GetImage leaves the glyph empty rather than stale.
void TVcCustomButton::UpdateGlyph(TObject*) {
  TVcImageListItem* item = imageList_ ? dynamic_cast<TVcImageListItem*>(imageList_->Item(listIndex_)) : nullptr;
  TBitmap image;
  if (item && item->GetImage(imageIndex_, image)) glyph_.SetBitmap(image);
  else glyph_.SetBitmap(TBitmap());
  Invalidate();
}

// Layout and glyph changes only repaint. A change of the caption effect also cuts the button loose
// from its parent's font, because the face may have to be replaced here.
void TVcCustomButton::FontChanged(TObject* Sender) {
  if (ComponentState().Contains(csLoading)) return;
  if (Sender == &fontFX_) {
    SetParentFont(false);
    // Only outline faces turn: a rotated caption takes a face that does.
    if (fontFX_.Angle() != 0) {
      const std::string& n = Font()->GetName();
      if (n == "MS Sans Serif" || n == "System" || n == "Courier") {
        Font()->SetName("Arial");
        TControl::FontChanged();
      }
    }
  }
  Invalidate();
}

void TVcCustomButton::Loaded() {
  TButton::Loaded();
  if (imageList_) UpdateGlyph(nullptr);
}

void TVcCustomButton::Notification(TComponent* AComponent, TOperation Operation) {
  TButton::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == dropDownMenu_) dropDownMenu_ = nullptr;
  if (AComponent == imageList_) {
    // The list being destroyed has let go of its links already.
    imageList_ = nullptr;
    UpdateGlyph(nullptr);
  }
}

// Clearing hot_ and the timer before hiding keeps a button hidden under a held mouse from clicking
// on.
void TVcCustomButton::SetVisible(bool Value) {
  if (!Value) {
    hot_ = false;
    StopRepeat();
  }
  TButton::SetVisible(Value);
}

void TVcCustomButton::DrawButton(TCanvas& Canvas) {
  const TRect r = ClientRect();
  // The first match wins: disabled, then pressed, then hot. An open menu counts as pressed, so the
  // face stays down until the menu closes.
  if (!Enabled()) faceState_ = vfsDisabled;
  else if (Pressed() || droppedDown_) faceState_ = vfsPressed;
  else if (hot_) faceState_ = vfsHot;
  else faceState_ = vfsNormal;
  unsigned flags = ActiveDefault() ? vffEnabled | vffDefault : vffEnabled;
  if (Focused()) flags |= vffFocused;
  if (hot_) flags |= vffHot;
  if (XPLook()) flags |= vffXP;
  if (IsTransparentStyle()) {
    if (HasBackground()) {
      DrawBackground(Canvas, r, {0, 0});
    } else {
      Canvas.GetBrush().SetStyle(bsSolid);
      Canvas.GetBrush().SetColor(Color());
      Canvas.FillRect(r);
    }
  }
  TRect face = r;
  DrawButtonFace(Canvas, hot_, Color(), flags, faceState_, buttonStyle_, face);
  if (buttonStyle_ != ubsCombo) {
    Canvas.SetFont(GetFont());
    DrawContent(Canvas, face, 0);
  } else if (!XPLook()) {
    // The combo style shows a drop-down arrow alone.
    TVcButtonLayout arrow;
    arrow.Arrow = true;
    arrow.ArrowSize = 4;
    // In DrawGlyphAndText this gives the arrow 2 * 4 - 1 - 1 = 6 pixels of room.
    arrow.ArrowIndent = -1;
    arrow.ArrowColor = faceState_ == vfsHot ? clHighlight : clBlack;
    TVcGlyphTextRects rects;
    DrawGlyphAndText(Canvas, std::string(), nullptr, rects, 0, Enabled() ? dcEnabled : 0, 0, false,
                     &arrow, clNone, nullptr, TRect{}, nullptr, face);
  }
}

void TVcCustomButton::DrawContent(TCanvas& Canvas, const TRect& Rect, unsigned TextFlags) {
  const std::string text = useCaption_ ? Caption() : std::string();
  const unsigned format = TextFlags | (multiLine_ ? 0u : static_cast<unsigned>(DT_SINGLELINE));
  glyph_.Draw(Canvas, text, faceState_, &layout_, &fontFX_,
              Enabled() ? dcEnabled : dcSunkenDisabled, Rect, format, multiLine_);
}

void TVcCustomButton::StopRepeat() {
  if (!repeatTimer_) return;
  repeatTimer_->OnTimer = nullptr;
  repeatTimer_->SetEnabled(false);
  repeatTimer_.reset();
}

// The timer keeps running while the mouse is off the button, so repetition resumes at the next
// tick after it returns.
void TVcCustomButton::RepeatTick(TObject*) {
  if (hot_) RepeatClick();
}

// The first tick comes after RepeatingDelay and switches the timer to the shorter pace, by default
// 500 ms and then 100 ms. The timer is touched before Click because a handler may hide the button,
// which destroys the timer.
void TVcCustomButton::RepeatClick() {
  if (repeatTimer_) repeatTimer_->SetInterval(RepeatingInterval);
  Click();
}

TPoint TVcCustomButton::DropDownPoint() {
  if (DropDownRight) {
    TPoint p = ClientToScreen({Width(), 0});
    return {p.X, p.Y + DropDownIndent};
  }
  TPoint p = ClientToScreen({0, Height()});
  return {p.X + DropDownIndent, p.Y};
}

// With a menu, OnClick is called directly and the menu opens after it. While the menu is open,
// clicks are dropped.
void TVcCustomButton::Click() {
  if (!dropDownMenu_ || droppedDown_) {
    if (!droppedDown_) TButton::Click();
    return;
  }
  if (OnClick) OnClick(this);
  DropDown();
}

// droppedDown_ stays set from before Popup until the leftover mouse messages are gone, which keeps
// the face pressed and makes Click ignore what arrives meanwhile.
void TVcCustomButton::DropDown() {
  if (!ActiveDefault() && CanFocus()) SetFocus();
  droppedDown_ = true;
  Repaint();
  if (OnDropDown) OnDropDown(this);
  const TPoint p = DropDownPoint();
  dropDownMenu_->Popup(p.X, p.Y);
  // The press that closed the menu on the button must not reach it again.
  if (HandleAllocated()) {
    MSG msg;
    // PM_REMOVE discards the queued mouse messages for this window only; the limit of 1000 keeps
    // the loop finite.
    for (int i = 0; i < 1000 && PeekMessage(msg, Handle(), WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE);
         ++i) {
    }
  }
  if (HWND capture = GetCapture()) SendMessage(capture, WM_CANCELMODE);
  droppedDown_ = false;
  faceState_ = vfsNormal;
  Repaint();
}

void TVcCustomButton::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_ERASEBKGND:
      if (IsTransparentStyle()) {
        // A non-zero result tells the system that the background is already erased.
        Message.Result = 1;
        return;
      }
      break;
    case CM_VCTHEMECHANGED:
      ThemeChanged();
      return;
    case CM_ENABLEDCHANGED:
      TButton::WndProc(Message);
      Invalidate();
      return;
    case CM_MOUSEENTER:
      TButton::WndProc(Message);
      if (faceState_ == vfsNormal && OnMouseEnter && Enabled()) OnMouseEnter(this);
      if (!hot_) {
        hot_ = true;
        Invalidate();
      }
      return;
    case CM_MOUSELEAVE:
      TButton::WndProc(Message);
      if (OnMouseExit && Enabled()) OnMouseExit(this);
      if (hot_) {
        hot_ = false;
        // Reset here as well as in DrawButton, because CM_MOUSEENTER tests faceState_ and may
        // arrive before the next paint.
        faceState_ = vfsNormal;
        Invalidate();
      }
      return;
    case WM_LBUTTONDOWN:
    // A quick second press arrives as a double click instead of a button-down, so both have to
    // start the repetition.
    case WM_LBUTTONDBLCLK:
      TButton::WndProc(Message);
      if (RepeatedClick && !repeatTimer_ && Enabled())
        repeatTimer_ = std::make_unique<TVcTimer>(
            RepeatingDelay, [this](TObject* s) { RepeatTick(s); }, true, UseGlobalTimer);
      return;
    case WM_LBUTTONUP:
      if (RepeatedClick) StopRepeat();
      break;
    default:
      break;
  }
  TButton::WndProc(Message);
}
