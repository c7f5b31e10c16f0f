/*
 * Lays the buttons of a bar out in rows of one common height, and gives them their group numbers,
 * menus and drawing. A button finds its bar through its parent, and a change that can alter the
 * layout calls the bar's Relayout, which leads through Realign to AlignControls. That pass sets
 * positions, flat look and check groups afresh from the order of the buttons. A press on a button
 * with a submenu or a drop-down menu opens the menu; other presses go on to the speed button.
 */
#include "platform/gui/tool_bar.h"

#include <algorithm>

#include "platform/gui/control_text.h"
#include "platform/gui/custom_panel.h"
#include "platform/gui/form.h"
#include "platform/gui/image_list.h"
#include "platform/gui/menus.h"

namespace {

constexpr int kSeparatorWidth = 8;
constexpr int kCaptionPad = 8;
// Check buttons get group numbers of their own, above what code uses.
constexpr int kGroupBase = 0x10000;

}  // namespace

// --- TToolButton ---------------------------------------------------------------------

TToolButton::TToolButton(TComponent* AOwner) : TSpeedButton(AOwner) {
  SetBounds(Left(), Top(), 23, 22);
}

TToolBar* TToolButton::ToolBar() const { return dynamic_cast<TToolBar*>(Parent()); }

int TToolButton::Index() const {
  TToolBar* bar = ToolBar();
  if (!bar) return -1;
  // The index counts buttons alone, so it can differ from the place among the bar's child
  // controls.
  for (int i = 0; i < bar->ButtonCount(); ++i)
    if (bar->Buttons(i) == this) return i;
  return -1;
}

void TToolButton::SetStyle(TToolButtonStyle Value) {
  if (style_ == Value) return;
  style_ = Value;
  // A check button can be down before any bar has given it its group.
  static int provisional = 0;
  if (Value == tbsCheck && GroupIndex() == 0) {
    // The numbers lie from 0x20000 to 0x2FFFF, the first being 0x20001, so the button starts in a
    // group of its own. As they are not below kGroupBase, the next AlignControls replaces them, or
    // clears them if the style has changed again.
    SetGroupIndex(2 * kGroupBase + ++provisional % kGroupBase);
    SetAllowAllUp(true);
  }
  if (TToolBar* bar = ToolBar()) bar->Relayout();
  Invalidate();
}

void TToolButton::SetGrouped(bool Value) {
  if (grouped_ == Value) return;
  grouped_ = Value;
  if (TToolBar* bar = ToolBar()) bar->Relayout();
}

void TToolButton::SetImageIndex(int Value) {
  if (imageIndex_ == Value) return;
  imageIndex_ = Value;
  if (TToolBar* bar = ToolBar()) bar->Relayout();
  Invalidate();
}

void TToolButton::SetMenuItem(TMenuItem* Value) {
  if (menuItem_ == Value) return;
  if (menuItem_) menuItem_->RemoveFreeNotification(this);
  menuItem_ = Value;
  if (menuItem_) {
    // Asks the item to report its end, so that Notification can drop the pointer.
    menuItem_->FreeNotification(this);
    SetCaption(menuItem_->Caption());
    SetEnabled(menuItem_->Enabled());
    // An item without an image has a negative index and leaves the button's own image alone.
    if (menuItem_->ImageIndex() >= 0) SetImageIndex(menuItem_->ImageIndex());
  }
  if (TToolBar* bar = ToolBar()) bar->Relayout();
}

void TToolButton::Notification(TComponent* AComponent, TOperation Operation) {
  TSpeedButton::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == menuItem_) menuItem_ = nullptr;
  if (Operation == opRemove && AComponent == dropdownMenu_) dropdownMenu_ = nullptr;
}

// A submenu of the menu item goes before DropdownMenu, and OnPopup is raised for the latter alone,
// before the menu is shown. The result says that a menu was opened, not that something was chosen.
bool TToolButton::CheckMenuDropdown() {
  TMenuItem* items = nullptr;
  if (menuItem_ && menuItem_->Count() > 0)
    items = menuItem_;
  else if (dropdownMenu_)
    items = dropdownMenu_->Items();
  if (!items || !Parent() || !Parent()->HandleAllocated()) return false;
  // Left and Top count from the parent's client area, so it is the parent's window that converts
  // them to screen coordinates.
  TPoint below = ::ClientToScreen(Parent()->Handle(), {Left(), Top() + Height()});
  if (dropdownMenu_ && items == dropdownMenu_->Items() && dropdownMenu_->OnPopup)
    dropdownMenu_->OnPopup(dropdownMenu_);
  HWND owner = GetParentForm(this) ? GetParentForm(this)->Handle() : 0;
  if (TMenuItem* chosen = TrackMenu(items, below, owner)) chosen->Click();
  return true;
}

void TToolButton::Click() {
  if (style_ == tbsSeparator || style_ == tbsDivider) return;
  // The item's Click takes the place of the button's own, so TSpeedButton::Click is not reached.
  if (menuItem_ && menuItem_->Count() == 0) {
    menuItem_->Click();
    return;
  }
  TSpeedButton::Click();
}

void TToolButton::WndProc(TMessage& Message) {
  TSpeedButton::WndProc(Message);
  // A new caption or font may change the button's width on the bar.
  if (Message.Msg == CM_TEXTCHANGED || Message.Msg == CM_FONTCHANGED)
    if (TToolBar* bar = ToolBar(); bar && bar->ShowCaptions()) bar->Relayout();
}

void TToolButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // The menu opens on the press, and returning early keeps the speed button from starting a press
  // of its own. A submenu opens whatever the style is, while DropdownMenu needs tbsDropDown.
  if (Button == mbLeft && Enabled() &&
      ((menuItem_ && menuItem_->Count() > 0) || (style_ == tbsDropDown && dropdownMenu_))) {
    CheckMenuDropdown();
    return;
  }
  TSpeedButton::MouseDown(Button, Shift, X, Y);
}

void TToolButton::Paint() {
  if (style_ == tbsSeparator || style_ == tbsDivider) {
    if (style_ == tbsDivider) {
      TRect r = ClientRect();
      // Two pixels in the middle: a divider 8 wide gets its groove from 3 to 5.
      r.Left = r.Width() / 2 - 1;
      r.Right = r.Left + 2;
      Frame3D(*Canvas(), r, clBtnShadow, clBtnHighlight, 1);
    }
    return;
  }
  TToolBar* bar = ToolBar();
  if (bar && bar->OnCustomDrawButton) {
    TCustomDrawState state;
    if (Down()) state.Include(cdsChecked);
    if (!Enabled()) state.Include(cdsDisabled);
    if (MouseInControl()) state.Include(cdsHot);
    if (Pressed()) state.Include(cdsSelected);
    bool defaultDraw = true;
    bar->OnCustomDrawButton(bar, this, state, defaultDraw);
    if (!defaultDraw) return;
  }
  TSpeedButton::Paint();
}

void TToolButton::DrawContent(TCanvas& Canvas, bool Pushed) {
  TToolBar* bar = ToolBar();
  TImageList* images = bar ? bar->Images() : nullptr;
  if (bar && bar->HotImages() && MouseInControl()) images = bar->HotImages();
  const bool image = images && imageIndex_ >= 0 && imageIndex_ < images->GetCount();
  // Off a bar there is no image list, so the button falls back to its caption; the same happens
  // when the image index is outside the list.
  const bool caption = !bar || bar->ShowCaptions() || !image;
  if (!image) {
    if (caption) TSpeedButton::DrawContent(Canvas, Pushed);
    return;
  }
  // A pushed button shows its content one pixel further right and down.
  const int shift = Pushed ? 1 : 0;
  const int iw = images->GetWidth(), ih = images->GetHeight();
  if (!caption || Caption().empty()) {
    images->Draw(Canvas, (Width() - iw) / 2 + shift, (Height() - ih) / 2 + shift, imageIndex_,
                 Enabled());
    return;
  }
  Canvas.SetFont(GetFont());
  TRect text = ClientRect();
  if (bar->List()) {
    int y = (Height() - ih) / 2;
    images->Draw(Canvas, 4 + shift, y + shift, imageIndex_, Enabled());
    // The same sum as in ButtonSize: an image 16 wide is drawn at 4 and the text starts at 24.
    // Change both together, or captions get cut off.
    text.Left = 4 + iw + 4 + shift;
    text.Top += shift;
    text.Bottom += shift;
    DrawControlText(Canvas, Caption(), text, DT_SINGLELINE | DT_VCENTER | DT_LEFT, Enabled());
  } else {
    images->Draw(Canvas, (Width() - iw) / 2 + shift, 3 + shift, imageIndex_, Enabled());
    // Matches ButtonSize too: with an image 16 high the text starts at 20.
    text.Top = 3 + ih + 1 + shift;
    text.Left += shift;
    text.Right += shift;
    DrawControlText(Canvas, Caption(), text, DT_SINGLELINE | DT_CENTER | DT_TOP, Enabled());
  }
}

// --- TToolBar ------------------------------------------------------------------------

TToolBar::TToolBar(TComponent* AOwner) : TCustomControl(AOwner) {
  SetControlStyle(TControlStyle{csAcceptsControls, csOpaque, csDoubleClicks});
  SetBounds(Left(), Top(), 150, 29);
  SetAlign(alTop);
}

int TToolBar::ButtonCount() const {
  int n = 0;
  for (int i = 0; i < ControlCount(); ++i)
    if (dynamic_cast<TToolButton*>(Controls(i))) ++n;
  return n;
}

TToolButton* TToolBar::Buttons(int Index) const {
  int n = 0;
  for (int i = 0; i < ControlCount(); ++i)
    if (auto* b = dynamic_cast<TToolButton*>(Controls(i)))
      if (n++ == Index) return b;
  return nullptr;
}

void TToolBar::SetButtonWidth(int Value) {
  buttonWidth_ = std::max(1, Value);
  Relayout();
}

void TToolBar::SetButtonHeight(int Value) {
  buttonHeight_ = std::max(1, Value);
  Relayout();
}

void TToolBar::SetFlat(bool Value) {
  flat_ = Value;
  for (int i = 0; i < ButtonCount(); ++i) Buttons(i)->SetFlat(Value);
  Invalidate();
}

void TToolBar::SetWrapable(bool Value) {
  wrapable_ = Value;
  Relayout();
}

void TToolBar::SetShowCaptions(bool Value) {
  showCaptions_ = Value;
  Relayout();
}

void TToolBar::SetList(bool Value) {
  list_ = Value;
  Relayout();
}

void TToolBar::SetAutoSize(bool Value) {
  autoSize_ = Value;
  Relayout();
}

void TToolBar::SetImages(TImageList* Value) {
  images_ = Value;
  Relayout();
}

void TToolBar::SetHotImages(TImageList* Value) {
  hotImages_ = Value;
  Invalidate();
}

void TToolBar::Relayout() {
  Realign();
  Invalidate();
}

TSize TToolBar::ButtonSize(TToolButton& Button) {
  // A width of 23 is what the button's constructor sets, so it counts as not chosen: such a gap
  // becomes 8 wide, while one set to 12 stays 12.
  if (Button.style_ == tbsSeparator || Button.style_ == tbsDivider)
    return {Button.Width() > 0 && Button.Width() != 23 ? Button.Width() : kSeparatorWidth,
            buttonHeight_};
  TSize size{buttonWidth_, buttonHeight_};
  const bool image = images_ && Button.imageIndex_ >= 0;
  if (showCaptions_ && !Button.Caption().empty()) {
    TSize text = MeasureControlText(Button.GetFont(), Button.Caption(), DT_SINGLELINE);
    int iw = image ? images_->GetWidth() : 0, ih = image ? images_->GetHeight() : 0;
    if (list_) {
      // With an image 16 wide and a text of 40 this asks for 4 + 16 + 4 + 40 + 4 = 68; ButtonWidth
      // remains the least width.
      size.cx = std::max(size.cx, (image ? 4 + iw + 4 : 4) + text.cx + kCaptionPad / 2);
      size.cy = std::max(size.cy, std::max(ih, text.cy) + 6);
    } else {
      size.cx = std::max(size.cx, text.cx + kCaptionPad);
      size.cy = std::max(size.cy, (image ? 3 + ih + 1 : 3) + text.cy + 3);
    }
  }
  return size;
}

void TToolBar::AlignControls(TControl* AControl, TRect& Rect) {
  // Runs first, so that children aligned to an edge take their part of Rect and the buttons are
  // laid out in the rest.
  TCustomControl::AlignControls(AControl, Rect);
  const int count = ButtonCount();
  // One height for all buttons: the tallest.
  int height = buttonHeight_;
  std::vector<TSize> sizes;
  for (int i = 0; i < count; ++i) {
    sizes.push_back(ButtonSize(*Buttons(i)));
    height = std::max(height, sizes.back().cy);
  }
  int x = Rect.Left, y = Rect.Top + 2, group = 0;
  for (int i = 0; i < count; ++i) {
    TToolButton* b = Buttons(i);
    int w = sizes[static_cast<std::size_t>(i)].cx;
    // The test against Rect.Left keeps a button wider than the bar from leaving an empty row
    // before it. With 100 pixels and buttons of 40, the third would end at 120 and starts the
    // second row.
    if (wrapable_ && x > Rect.Left && x + w > Rect.Right) {
      x = Rect.Left;
      y += height;
    }
    b->SetFlat(flat_);
    b->SetBounds(x, y, w, height);
    x += w;
    // Check buttons stay down; a run of grouped ones shares one group.
    if (b->style_ == tbsCheck) {
      bool joins =
          b->grouped_ && i > 0 && Buttons(i - 1)->style_ == tbsCheck && Buttons(i - 1)->grouped_;
      // A run takes its number from its first button: grouped check buttons at 2, 3 and 4 all get
      // 0x10002. An ungrouped one gets a number of its own and may be released again.
      if (!joins) group = kGroupBase + i;
      b->SetAllowAllUp(!b->grouped_);
      b->SetGroupIndex(group);
    } else if (b->GroupIndex() >= kGroupBase) {
      // A button that is no longer a check button gives its number back; a group below kGroupBase,
      // set by other code, is kept.
      b->SetGroupIndex(0);
    }
  }
  if (autoSize_ && count > 0) {
    // With Rect.Top 0 and two rows of 22 the last row starts at 24, so the client area needs 24 +
    // 22 + 2 = 48, plus what the frame takes.
    int want = y + height + 2 - Rect.Top + (Height() - ClientHeight());
    if (want != Height()) SetBounds(Left(), Top(), Width(), want);
  }
}

void TToolBar::Paint() {
  bool defaultDraw = true;
  if (OnCustomDraw) OnCustomDraw(this, ClientRect(), defaultDraw);
  if (!defaultDraw) return;
  Canvas()->GetBrush().SetColor(Color());
  Canvas()->GetBrush().SetStyle(bsSolid);
  Canvas()->FillRect(ClientRect());
}
