#pragma once
// `TToolBar` and `TToolButton`: a bar of buttons laid out in a row, left to
// right in the order they were added, wrapping to further rows when the
// bar is Wrapable and a button does not fit (a separator ends a row first).
// Buttons are ButtonWidth x ButtonHeight, wider when their caption shown
// (ShowCaptions) needs it; with List the caption stands right of the
// image instead of below it. Images come from the bar's Images (HotImages
// under the mouse). AutoSize makes the bar as tall as its rows.
//
// Button styles: tbsButton (a click), tbsCheck (stays down; Grouped check
// buttons next to each other are one group with one button down),
// tbsDropDown (DropdownMenu pops up under the button), tbsSeparator and
// tbsDivider (a gap). A button given a MenuItem takes the item's caption
// and enabled state, and a click drops the item's submenu down under the
// button (an item without one is clicked).
//
// OnCustomDraw runs before the bar's background is drawn and
// OnCustomDrawButton before each button; either can take the drawing over
// by clearing DefaultDraw.
//
// Thread rule: user-interface thread only.

#include <functional>

#include "platform/gui/custom_control.h"
#include "platform/gui/speed_button.h"

class TImageList;
class TMenuItem;
class TPopupMenu;
class TToolBar;

enum TToolButtonStyle { tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider };

class TToolButton : public TSpeedButton {
 public:
  explicit TToolButton(TComponent* AOwner);

  TToolButtonStyle Style() const { return style_; }
  void SetStyle(TToolButtonStyle Value);
  bool Grouped() const { return grouped_; }
  void SetGrouped(bool Value);
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int Value);
  TMenuItem* MenuItem() const { return menuItem_; }
  void SetMenuItem(TMenuItem* Value);
  TPopupMenu* DropdownMenu() const { return dropdownMenu_; }
  void SetDropdownMenu(TPopupMenu* Value) { dropdownMenu_ = Value; }
  // The bar the button is on, or null.
  TToolBar* ToolBar() const;
  // Its place among the bar's buttons (-1 off a bar).
  int Index() const;

  // Drops down the button's menu (its MenuItem's submenu or its
  // DropdownMenu) under it; false when it has none.
  bool CheckMenuDropdown();
  void Click() override;

 protected:
  void WndProc(TMessage& Message) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Paint() override;
  void DrawContent(TCanvas& Canvas, bool Pushed) override;

 private:
  friend class TToolBar;
  TToolButtonStyle style_ = tbsButton;
  bool grouped_ = false;
  int imageIndex_ = -1;
  TMenuItem* menuItem_ = nullptr;
  TPopupMenu* dropdownMenu_ = nullptr;
};

// What OnCustomDrawButton is told of the button being drawn.
enum TCustomDrawStateItem { cdsSelected, cdsChecked, cdsDisabled, cdsHot };
using TCustomDrawState = TSet<TCustomDrawStateItem>;
using TToolBarCustomDrawEvent =
    std::function<void(TToolBar* Sender, const TRect& ARect, bool& DefaultDraw)>;
using TToolBarCustomDrawButtonEvent = std::function<void(
    TToolBar* Sender, TToolButton* Button, TCustomDrawState State, bool& DefaultDraw)>;

class TToolBar : public TCustomControl {
 public:
  explicit TToolBar(TComponent* AOwner);

  int ButtonCount() const;
  // The buttons in their order on the bar.
  TToolButton* Buttons(int Index) const;
  int ButtonWidth() const { return buttonWidth_; }
  void SetButtonWidth(int Value);
  int ButtonHeight() const { return buttonHeight_; }
  void SetButtonHeight(int Value);
  bool Flat() const { return flat_; }
  void SetFlat(bool Value);
  bool Wrapable() const { return wrapable_; }
  void SetWrapable(bool Value);
  bool ShowCaptions() const { return showCaptions_; }
  void SetShowCaptions(bool Value);
  bool List() const { return list_; }
  void SetList(bool Value);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool Value);
  TImageList* Images() const { return images_; }
  void SetImages(TImageList* Value);
  TImageList* HotImages() const { return hotImages_; }
  void SetHotImages(TImageList* Value);

  TToolBarCustomDrawEvent OnCustomDraw;
  TToolBarCustomDrawButtonEvent OnCustomDrawButton;

 protected:
  void AlignControls(TControl* AControl, TRect& Rect) override;
  void Paint() override;

 private:
  friend class TToolButton;
  // The size a button takes on the bar.
  TSize ButtonSize(TToolButton& Button);
  void Relayout();

  int buttonWidth_ = 23;
  int buttonHeight_ = 22;
  bool flat_ = false;
  bool wrapable_ = true;
  bool showCaptions_ = false;
  bool list_ = false;
  bool autoSize_ = false;
  TImageList* images_ = nullptr;
  TImageList* hotImages_ = nullptr;
};
