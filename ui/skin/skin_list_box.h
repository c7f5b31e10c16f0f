#pragma once
// `TscListBox`: the platform's list box with the flat skinned border,
// items drawn in its own selection colours with a chosen alignment, an
// item height measured from the item's text, and an optional vertical
// skinned scroll bar (`TscScrollBar`, a sibling control) laid over its
// right edge and kept in step with the list's own bar. User-interface
// thread only.

#include <string>

#include "platform/gui/list_box.h"
#include "ui/skin/theme.h"

class TscFileTheme;
class TscScrollBar;

// The height of an item of text `Text` measured on `Canvas` (in the list's
// font) for a list of client width `ClientWidth`: the height the text
// takes as one line in a rectangle as wide as the client width less 2;
// the text's width when the client width is 0 or less. Never above 255,
// the most an item can be.
int MeasureListItemHeight(TCanvas& Canvas, const std::string& Text, int ClientWidth,
                          TAlignment Alignment);

class TscListBox : public TCustomListBox {
 public:
  explicit TscListBox(TComponent* AOwner);
  ~TscListBox() override;

  TscUIStyle UIStyle() const { return uiStyle_; }
  void SetUIStyle(TscUIStyle Value);
  TscFileTheme* FileTheme() const { return fileTheme_; }
  void SetFileTheme(TscFileTheme* Value);
  TColor BorderColor() const { return borderColor_; }
  void SetBorderColor(TColor Value);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment Value);
  TColor SelectedColor() const { return selectedColor_; }
  void SetSelectedColor(TColor Value);
  TColor SelectedTextColor() const { return selectedTextColor_; }
  void SetSelectedTextColor(TColor Value);
  // The text of grayed or disabled items, and of every item while the list
  // is disabled (it wins over the selected text colour).
  TColor DisabledTextColor() const { return disabledTextColor_; }
  void SetDisabledTextColor(TColor Value);
  bool ShowFocusRect() const { return showFocusRect_; }
  void SetShowFocusRect(bool Value);

  TscScrollBar* VScrollBar() const { return vBar_; }
  void SetVScrollBar(TscScrollBar* Value);
  // The attached bar takes the range, page, position and thumb length of
  // the list's own vertical bar, and is hidden when that has nothing to
  // scroll.
  void UpdateScrollBars();
  // Lays the attached bar over the list's right edge.
  void PlaceScrollBars();

 protected:
  // One item when no OnDrawItem handler is assigned.
  virtual void DefaultDrawItem(int Index, TRect Rect, TOwnerDrawState State);
  void DrawItem(int Index, TRect Rect, TOwnerDrawState State) override;
  void MeasureItem(int Index, int& Height) override;
  void WndProc(TMessage& Message) override;
  void CreateWnd() override;
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  void VScrollBarChanged();

  TscUIStyle uiStyle_ = DeepBlue;
  TscFileTheme* fileTheme_ = nullptr;
  TColor borderColor_ = clBlack;
  TAlignment alignment_ = taLeftJustify;
  TColor selectedColor_ = clHighlight;
  TColor selectedTextColor_ = clHighlightText;
  TColor disabledTextColor_ = clGrayText;
  bool showFocusRect_ = true;
  TscScrollBar* vBar_ = nullptr;
  bool synchronising_ = false;
  bool leftDown_ = false;
};
