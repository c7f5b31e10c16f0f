/*
 * A click, an accelerator or a released key ends in Toggle, which changes the state through
 * SetChecked; that stores the value, requests a repaint and then calls CheckedChanged, where the
 * radio button adds its mutual exclusion. Painting and automatic sizing both start from
 * GetMarkPicture, so the size follows the mark of the current look. Theme changes run through
 * SetUIStyle, which sizes the control again and repaints it. Paint composes everything in a bitmap
 * and copies it over in one step.
 */
#include "ui/skin/skin_check_box.h"

#include <algorithm>

#include "platform/gui/bitmap.h"
#include "ui/skin/control_helpers.h"
#include "ui/skin/file_theme.h"
#include "ui/skin/look_values.h"
#include "ui/skin/skin_control_classes.h"

TscCheckBox::TscCheckBox(TComponent* AOwner) : TCustomControl(AOwner) {
  RegisterSkinControlClasses();
  SetControlStyle(TControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csOpaque});
  SetTabStop(true);
  SetColor(clWindow);
  SetParentColor(true);
  uiStyle_ = GetFormUIStyle(AOwner);
  SetBounds(Left(), Top(), 93, 17);
}

TscCheckBox::~TscCheckBox() {
  // Withdraws the registration so that a theme outliving the control does not notify a destroyed
  // object.
  if (fileTheme_) fileTheme_->RemoveFreeNotification(this);
}

void TscCheckBox::SetChecked(bool Value) {
  // Besides saving a repaint, this keeps OnClick tied to real changes: unchecking a radio button
  // that is already unchecked ends here.
  if (checked_ == Value) return;
  checked_ = Value;
  Invalidate();
  CheckedChanged();
}

void TscCheckBox::SetUIStyle(TscUIStyle Value) {
  uiStyle_ = Value;
  ApplyAutoSize();
  Invalidate();
}

void TscCheckBox::SetFileTheme(TscFileTheme* Value) {
  if (fileTheme_) fileTheme_->RemoveFreeNotification(this);
  fileTheme_ = Value;
  if (fileTheme_) fileTheme_->FreeNotification(this);
  // The style is unchanged, but the mark may now come from another source, so size and picture are
  // worked out again.
  SetUIStyle(uiStyle_);
}

void TscCheckBox::SetAutoSize(bool Value) {
  autoSize_ = Value;
  ApplyAutoSize();
  Invalidate();
}

void TscCheckBox::SetTransparent(bool Value) {
  transparent_ = Value;
  Invalidate();
}

void TscCheckBox::SetEnabled(bool Value) {
  TCustomControl::SetEnabled(Value);
  Invalidate();
}

void TscCheckBox::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == fileTheme_) {
    // Cleared before SetUIStyle, whose automatic sizing would otherwise fetch the mark through the
    // dying theme.
    fileTheme_ = nullptr;
    SetUIStyle(DeepBlue);
  }
}

bool TscCheckBox::ShowsFocus() const { return TabStop() && Focused() && Enabled() && Visible(); }

void TscCheckBox::CheckedChanged() {
  if (!ComponentState().Contains(csLoading) && OnClick) OnClick(this);
}

void TscCheckBox::Toggle() {
  BeforeToggle();
  SetChecked(!checked_);
}

void TscCheckBox::Click() { Toggle(); }

void TscCheckBox::GetMarkPicture(TBitmap& Mark) const {
  TscUIStyle effective;
  const bool skin = TscFileTheme::UsesFileTheme(fileTheme_, uiStyle_, effective);
  // Only a file theme's check-box strip (item 16) has six pieces; the radio strip and the built-in
  // ones have four. A checked, disabled box is thus piece 4 of 6 from a file theme, but piece 3 of
  // 4 otherwise.
  const bool sixPieces = skin && SkinMarkItem() == 16;
  const bool enabled = Enabled();
  int piece;
  if (sixPieces)
    piece = checked_ ? (enabled ? 1 : 4) : (enabled ? 3 : 6);
  else
    piece = checked_ ? (enabled ? 1 : 3) : (enabled ? 2 : 4);
  LookBitmapPart(fileTheme_, uiStyle_, BuiltinMarkItem(), SkinMarkItem(), &Mark, piece,
                 sixPieces ? 6 : 4);
}

TSize TscCheckBox::AutoSizeExtent() const {
  TBitmap mark;
  GetMarkPicture(mark);
  TBitmap probe(1, 1, pf24bit);
  probe.GetCanvas().SetFont(GetFont());
  const int textHeight = probe.GetCanvas().TextHeight("W");
  const int captionWidth = probe.GetCanvas().TextWidth(StripHotkey(Caption()));
  // Paint starts the text 4 pixels after the mark, so 8 leaves 4 more on the right. A 13 by 13
  // mark with a caption 50 wide and 13 high gives 71 by 19.
  return {mark.GetWidth() + captionWidth + 8, std::max(textHeight + 2, mark.GetHeight()) + 4};
}

void TscCheckBox::ApplyAutoSize() {
  if (!autoSize_) return;
  const TSize size = AutoSizeExtent();
  // Paint calls this too, so the bounds are set only when they differ; otherwise each paint could
  // cause another.
  if (size.cx != Width() || size.cy != Height()) SetBounds(Left(), Top(), size.cx, size.cy);
}

void TscCheckBox::Paint() {
  TBitmap mark;
  GetMarkPicture(mark);
  mark.SetTransparent(MarkTransparent());
  // Must come before the bitmap is created, since that takes the control's final width and height.
  ApplyAutoSize();

  TBitmap off(std::max(Width(), 1), std::max(Height(), 1), pf24bit);
  TCanvas& c = off.GetCanvas();
  c.SetFont(GetFont());
  if (!transparent_) {
    c.GetBrush().SetColor(Color());
    c.FillRect(Rect(0, 0, Width(), Height()));
  } else if (Parent() && Parent()->ClassName() == "TTabSheet") {
    // Shifts the origin so the sheet's background lines up: for a control at (20, 30) the sheet's
    // point (20, 30) lands on the bitmap's (0, 0). RestoreDC undoes this before the mark and text
    // are drawn.
    const TPoint origin = c.GetViewportOrg();
    const int saved = c.SaveDC();
    c.SetViewportOrg(origin.X - Left(), origin.Y - Top());
    DrawParentBackground(c, Parent());
    c.RestoreDC(saved);
  } else {
    DrawParentBackground(c, this);
  }

  // A clear brush keeps the text from painting a box over the background.
  c.GetBrush().SetStyle(bsClear);
  const int textHeight = c.TextHeight("W");
  const int t = (ClientHeight() - textHeight) / 2;
  const int markTop = (ClientHeight() - mark.GetHeight()) / 2;
  if (!mark.Empty()) c.Draw(1, markTop, mark);
  TRect text = Rect(mark.GetWidth() + 4, t, Width(), Height());
  if (!Enabled()) c.GetFont().SetColor(0x808080);
  c.DrawText(Caption(), text, DT_SINGLELINE | DT_LEFT | DT_TOP);
  if (ShowsFocus()) {
    c.GetBrush().SetStyle(bsSolid);
    c.DrawFocusRect(Rect(mark.GetWidth() + 3, t, Width(), t + textHeight + 2));
  }
  Canvas()->Draw(0, 0, off);
}

void TscCheckBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button == mbLeft && CanFocus() && !Focused()) {
    try {
      SetFocus();
    } catch (const Exception&) {
    }
  }
}

void TscCheckBox::KeyUp(std::uint16_t& Key, TShiftState Shift) {
  TCustomControl::KeyUp(Key, Shift);
  // Acting on release means a held key toggles once instead of at the repeat rate. Radio buttons
  // opt out through KeyClicks.
  if ((Key == VK_SPACE || Key == VK_RETURN) && Focused() && Enabled() && KeyClicks()) {
    Invalidate();
    Click();
  }
}

void TscCheckBox::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_ERASEBKGND:
      // Erasing is skipped because Paint covers the whole client area; doing both would flicker.
      Message.Result = 1;
      return;
    case CM_DIALOGCHAR:
      if (IsAccel(static_cast<char>(Message.WParam), Caption()) && Enabled() && Visible() &&
          Parent() && Parent()->Enabled()) {
        if (CanFocus() && !Focused()) SetFocus();
        Click();
        // Reporting the key as handled stops the search for another control with the same
        // accelerator.
        Message.Result = 1;
        return;
      }
      break;
    case CM_FONTCHANGED:
    case CM_PARENTFONTCHANGED:
    case CM_TEXTCHANGED:
      ApplyAutoSize();
      Invalidate();
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case CM_FOCUSCHANGED:
    case CM_ENABLEDCHANGED:
      Invalidate();
      break;
    default:
      break;
  }
  TCustomControl::WndProc(Message);
}

// --- TscRadioButton -----------------------------------------------------------------

TscRadioButton::TscRadioButton(TComponent* AOwner) : TscCheckBox(AOwner) {
  TControlStyle style = ControlStyle();
  style.Include(csDoubleClicks);
  SetControlStyle(style);
}

void TscRadioButton::CheckedChanged() {
  // Ends the chain: checking B unchecks A, whose own CheckedChanged returns here, and then B fires
  // OnClick. The handler therefore sees the group already settled.
  if (!Checked()) return;
  if (TWinControl* parent = Parent()) {
    for (int i = 0; i < parent->ControlCount(); ++i) {
      auto* other = dynamic_cast<TscRadioButton*>(parent->Controls(i));
      if (other && other != this && other->GroupIndex() == groupIndex_) other->SetChecked(false);
    }
  }
  TscCheckBox::CheckedChanged();
}

void TscRadioButton::Toggle() {
  // Clicking a checked radio button changes nothing and fires no OnClick; only another button of
  // the group or code unchecks it.
  if (!Checked()) SetChecked(true);
}

void TscRadioButton::WndProc(TMessage& Message) {
  TscCheckBox::WndProc(Message);
  // The focus moving here from another radio button of a group (the arrow
  // keys inside a radio group) selects this one.
  if (Message.Msg == WM_SETFOCUS) {
    // WParam holds the window losing the focus, and null is handled below.
    TWinControl* from = FindControl(static_cast<HWND>(Message.WParam));
    if (from && from->ClassName() == "TscRadioGroupButton") Click();
  }
}
