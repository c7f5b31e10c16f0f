#pragma once
// `TCustomListBox`: a list of text items, each with an object slot, drawn
// by the control (or, in the owner-draw styles, by DrawItem: OnDrawItem or
// the default drawing), with items of one height or, in the variable
// owner-draw style, of the heights MeasureItem gives. One item is chosen
// (ItemIndex), or with MultiSelect several; TopIndex is the first item
// shown. The vertical scroll bar of the window appears when the items do
// not fit, with the native scroll information.
//
// Keys: the arrows, Page Up and Down, Home and End move the choice (Shift
// extends it with ExtendedSelect), Space toggles an item with MultiSelect,
// typed letters find the next item that starts with them. The mouse
// chooses, drags the choice, and the wheel scrolls. A change of the choice
// by the user raises OnClick; a double click OnDblClick.
//
// Items are changed through the LB_ messages (Items does so too), so a
// control that replaces WindowProc sees every addition, insertion and
// deletion (LB_ADDSTRING, LB_INSERTSTRING, LB_DELETESTRING, LB_SETCOUNT,
// and WM_DELETEITEM for each item that goes).
//
// Thread rule: user-interface thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/custom_control.h"
#include "platform/gui/form.h"
#include "platform/rtl/string_list.h"

// List box messages (the classic numbers). Texts are const char*.
constexpr UINT LB_ADDSTRING = 0x0180;
constexpr UINT LB_INSERTSTRING = 0x0181;  // wParam: index (-1: the end)
constexpr UINT LB_DELETESTRING = 0x0182;
constexpr UINT LB_RESETCONTENT = 0x0184;
constexpr UINT LB_SETSEL = 0x0185;  // wParam: select, lParam: index (-1: all)
constexpr UINT LB_SETCURSEL = 0x0186;
constexpr UINT LB_GETSEL = 0x0187;
constexpr UINT LB_GETCURSEL = 0x0188;
constexpr UINT LB_GETTEXT = 0x0189;  // lParam: std::string* receiving the text
constexpr UINT LB_GETTEXTLEN = 0x018A;
constexpr UINT LB_GETCOUNT = 0x018B;
constexpr UINT LB_GETTOPINDEX = 0x018E;
constexpr UINT LB_FINDSTRING = 0x018F;  // wParam: start after (-1: from the first)
constexpr UINT LB_GETSELCOUNT = 0x0190;
constexpr UINT LB_SETTOPINDEX = 0x0197;
constexpr UINT LB_GETITEMRECT = 0x0198;  // lParam: TRect*
constexpr UINT LB_GETITEMDATA = 0x0199;
constexpr UINT LB_SETITEMDATA = 0x019A;
constexpr UINT LB_SETITEMHEIGHT = 0x01A0;
constexpr UINT LB_GETITEMHEIGHT = 0x01A1;
constexpr UINT LB_FINDSTRINGEXACT = 0x01A2;
constexpr UINT LB_SETCOUNT = 0x01A7;
constexpr UINT LB_ITEMFROMPOINT = 0x01A9;  // lParam: MAKELPARAM(x, y)
constexpr UINT WM_DELETEITEM = 0x002D;     // wParam: the index of the item that goes
constexpr LRESULT LB_ERR = -1;

enum TListBoxStyle { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable };

enum TOwnerDrawStateItem {
  odSelected,
  odGrayed,
  odDisabled,
  odChecked,
  odFocused,
  odDefault,
  odHotLight,
  odInactive,
  odNoAccel,
  odNoFocusRect,
  odComboBoxEdit,
};
using TOwnerDrawState = TSet<TOwnerDrawStateItem>;

class TWinControl;
using TDrawItemEvent =
    std::function<void(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State)>;
using TMeasureItemEvent = std::function<void(TWinControl* Control, int Index, int& Height)>;

class TCustomListBox : public TCustomControl {
 public:
  explicit TCustomListBox(TComponent* AOwner);
  ~TCustomListBox() override;

  TStrings* Items() const { return items_.get(); }
  int Count() const { return static_cast<int>(list_.size()); }
  // The chosen item (with MultiSelect: the item with the focus), -1: none.
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int Value);
  bool Selected(int Index) const;
  void SetSelected(int Index, bool Value);
  int SelCount() const;
  int TopIndex() const { return topIndex_; }
  void SetTopIndex(int Value);
  // The height of every item (of the standard style: the font's).
  int ItemHeight() const;
  void SetItemHeight(int Value);
  TListBoxStyle Style() const { return style_; }
  void SetStyle(TListBoxStyle Value);
  // Items kept in the system's order (case-insensitive).
  bool Sorted() const { return sorted_; }
  void SetSorted(bool Value);
  bool MultiSelect() const { return multiSelect_; }
  void SetMultiSelect(bool Value);
  bool ExtendedSelect() const { return extendedSelect_; }
  void SetExtendedSelect(bool Value) { extendedSelect_ = Value; }
  // The height is made a whole number of items.
  bool IntegralHeight() const { return integralHeight_; }
  void SetIntegralHeight(bool Value);
  TFormBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TFormBorderStyle Value);
  void Clear() { Perform(LB_RESETCONTENT); }
  // The item at a client point; -1 when `Existing` and no item is there,
  // else the nearest one.
  int ItemAtPos(TPoint Pos, bool Existing) const;
  // The client rectangle of an item (scrolled; may be outside the window).
  TRect ItemRect(int Index) const;
  // Items shown whole from TopIndex on.
  int VisibleItemCount() const;
  // With IntegralHeight the height is cut to whole items.
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

  TDrawItemEvent OnDrawItem;
  TMeasureItemEvent OnMeasureItem;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void WndProc(TMessage& Message) override;
  void DefaultHandler(TMessage& Message) override;
  void Paint() override;
  // Draws one item: in the owner-draw styles OnDrawItem when assigned,
  // else (and in the standard style) the default look.
  virtual void DrawItem(int Index, TRect Rect, TOwnerDrawState State);
  // The height of an item of the variable owner-draw style: OnMeasureItem
  // when assigned, else ItemHeight.
  virtual void MeasureItem(int Index, int& Height);
  // The default look of an item: the highlight behind a chosen one, its
  // text two pixels in, the focus rectangle on the focused one.
  void DrawItemDefault(TCanvas& Canvas, int Index, TRect Rect, TOwnerDrawState State);
  // The choice changed through the user: OnClick. (A combo box's list
  // takes it over.)
  virtual void SelectionChanged();
  // Moves the choice to `Index` as a click or key would (with the Shift
  // and Ctrl rules of the selection modes) and scrolls it into view.
  void ChooseByUser(int Index, bool Shift, bool Ctrl);

 private:
  struct Item {
    std::string text;
    TObject* data = nullptr;
    bool selected = false;
    int height = 0;  // variable owner-draw style
  };
  class TListBoxStrings;
  friend class TListBoxStrings;

  int InsertItem(int Index, const std::string& Text);
  void DeleteItem(int Index);
  int SortedPlace(const std::string& Text) const;
  int HeightOf(int Index) const;
  // The largest TopIndex: the last items fill the window.
  int LastTopIndex() const;
  void MakeVisible(int Index);
  void UpdateScrollBar();
  void KeyCommand(std::uint16_t Key);
  void TypeAhead(char Ch);
  void NoteSelection(bool ByUser);

  std::unique_ptr<TStrings> items_;
  std::vector<Item> list_;
  int itemIndex_ = -1;
  int anchor_ = -1;  // the start of a range chosen with Shift
  int topIndex_ = 0;
  int itemHeight_ = 16;
  TListBoxStyle style_ = lbStandard;
  bool sorted_ = false;
  bool multiSelect_ = false;
  bool extendedSelect_ = true;
  bool integralHeight_ = false;
  TFormBorderStyle borderStyle_ = bsSingle;
  bool dragging_ = false;
  std::string typed_;
  std::uint32_t typedAt_ = 0;
};

class TListBox : public TCustomListBox {
 public:
  using TCustomListBox::TCustomListBox;
};
