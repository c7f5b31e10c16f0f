#pragma once
// `TCustomComboBox`: a field with a list of choices. Styles:
// - csDropDown: an edit field and a button that drops the list down;
// - csDropDownList: no typing, the chosen item is shown;
// - csSimple: an edit field above a list that is always there;
// - csOwnerDrawFixed / csOwnerDrawVariable: a drop-down list whose items
//   (and the chosen one in the field) DrawItem draws.
// The dropped list is a popup window owned by the form; while it is open
// the mouse and the keys go to it (a nested menu loop): the arrows move its
// highlight, Enter or a click takes the highlighted item, Esc, F4 or a press
// outside close it unchanged. Closed, the arrows step through the items,
// F4 or Alt+Down drops the list, and letters typed into a drop-down list
// find the next item that starts with them. In the edit styles AutoComplete
// completes typed text to the first item that starts with it.
//
// The control answers CB_GETCOMBOBOXINFO (GetComboBoxInfo) with its field,
// its button and the windows of its edit and list.
//
// ItemIndex is the chosen item (-1: none); item n is line n of Items as it
// was added (unless Sorted). OnChange follows every change of the text or
// the choice made by the user (not by code), OnSelect every item the user
// chose, OnDropDown and OnCloseUp the list opening and closing. Keys typed
// into the field raise the combo box's OnKeyDown, OnKeyPress and OnKeyUp.
//
// Thread rule: user-interface thread only.

#include <memory>

#include "platform/gui/custom_edit.h"
#include "platform/gui/list_box.h"
#include "platform/gui/user_library_exports.h"

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

// Combo box messages (the classic numbers) kept by the control.
constexpr UINT CB_GETCOUNT = 0x0146;
constexpr UINT CB_GETCURSEL = 0x0147;
constexpr UINT CB_SETCURSEL = 0x014E;
constexpr UINT CB_SHOWDROPDOWN = 0x014F;
constexpr UINT CB_GETDROPPEDSTATE = 0x0157;

class TCustomComboBox : public TCustomControl {
 public:
  explicit TCustomComboBox(TComponent* AOwner);
  ~TCustomComboBox() override;

  TComboBoxStyle Style() const { return style_; }
  void SetStyle(TComboBoxStyle Value);
  TStrings* Items() const;
  int ItemIndex() const;
  // Chooses an item by code (no OnChange); the field shows its text.
  void SetItemIndex(int Value);
  std::string GetText() const override;
  // The field's text; in a drop-down list the item of that text is chosen
  // (none when there is no such item).
  void SetText(const std::string& Value) override;
  bool Sorted() const;
  void SetSorted(bool Value);
  // The most items the dropped list shows without scrolling.
  int DropDownCount() const { return dropDownCount_; }
  void SetDropDownCount(int Value) { dropDownCount_ = Value < 1 ? 1 : Value; }
  bool AutoComplete() const { return autoComplete_; }
  void SetAutoComplete(bool Value) { autoComplete_ = Value; }
  // Drops the list down when a letter is typed.
  bool AutoDropDown() const { return autoDropDown_; }
  void SetAutoDropDown(bool Value) { autoDropDown_ = Value; }
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int Value);
  TEditCharCase CharCase() const { return charCase_; }
  void SetCharCase(TEditCharCase Value);
  int ItemHeight() const;
  void SetItemHeight(int Value);
  bool DroppedDown() const { return dropped_; }
  // Opening returns at once (the list's loop runs from the message queue);
  // closing by code takes nothing.
  void SetDroppedDown(bool Value);
  // The edit field's selection (nothing in a drop-down list).
  int SelStart() const;
  void SetSelStart(int Value);
  int SelLength() const;
  void SetSelLength(int Value);
  std::string SelText() const;
  void SelectAll();
  // Whether the combo box or its field has the focus.
  bool Focused() const;
  void SetFocus() override;
  // The field and the list (for the combo box information and descendants).
  TCustomEdit* EditControl() const;
  // While an item is drawn: the canvas it is drawn on (the list's or the
  // field's); otherwise the combo box's own.
  TCanvas* Canvas();
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  TCustomListBox* ListControl() const;

  TNotifyEvent OnChange;
  TNotifyEvent OnSelect;
  TNotifyEvent OnDropDown;
  TNotifyEvent OnCloseUp;
  TDrawItemEvent OnDrawItem;
  TMeasureItemEvent OnMeasureItem;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void WndProc(TMessage& Message) override;
  void Paint() override;
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  virtual void Change();
  virtual void Select();
  virtual void DropDown();
  virtual void CloseUp();
  // Owner-draw styles: draws an item of the list, or the chosen item in the
  // field (State has odComboBoxEdit); OnDrawItem, else the default look.
  virtual void DrawItem(int Index, TRect Rect, TOwnerDrawState State);
  virtual void MeasureItem(int Index, int& Height);
  // The drop-down button.
  virtual void DrawButton(TCanvas& Canvas, TRect Rect, bool Pressed);
  // The field of a drop-down list: the chosen item's text.
  virtual void DrawField(TCanvas& Canvas, TRect Rect);
  // Where the field and the button are (client coordinates).
  TRect FieldRect() const;
  TRect ButtonRect() const;

 private:
  class TComboEdit;
  class TComboList;
  friend class TComboEdit;
  friend class TComboList;

  bool HasEdit() const { return style_ == csDropDown || style_ == csSimple; }
  bool HasButton() const { return style_ != csSimple; }
  // Answers CB_GETCOMBOBOXINFO; false when the structure's size is wrong.
  bool FillComboBoxInfo(COMBOBOXINFO& Info);
  void UpdateParts();
  void LayoutParts();
  // The user took item `Index` (OnChange and OnSelect when it changed).
  void TakeItem(int Index);
  // Ends the dropped list, taking its highlighted item when `Take`.
  void CloseList(bool Take);
  void RunListLoop();
  // Handles the combo box's own keys (from itself, its field or its
  // dropped list); true when used.
  bool ComboKey(std::uint16_t Key, TShiftState Shift);
  void EditTyped();
  void ShowText(const std::string& Text);
  int FieldHeight() const;

  TComboBoxStyle style_ = csDropDown;
  TComboEdit* edit_ = nullptr;
  TComboList* list_ = nullptr;
  std::string text_;  // the text of a style without a field
  int dropDownCount_ = 8;
  bool autoComplete_ = true;
  bool autoDropDown_ = false;
  int maxLength_ = 0;
  TEditCharCase charCase_ = ecNormal;
  bool dropped_ = false;
  bool loopPending_ = false;
  int quietText_ = 0;  // text set by code: no OnChange
  TCanvas* itemCanvas_ = nullptr;
};

class TComboBox : public TCustomComboBox {
 public:
  using TCustomComboBox::TCustomComboBox;
};
