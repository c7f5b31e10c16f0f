/*
 * Implements a list box on its own vector of items. Property setters and the TStrings adapter send
 * LB_ messages through Perform, and DefaultHandler carries them out, so calls and messages share
 * one implementation. Mouse and keyboard input goes through ChooseByUser, which reports a changed
 * selection by Click; selection set through LB_ messages only repaints. The geometry methods
 * measure from topIndex_, the first item drawn. After a change to the item count, a height or the
 * client size, UpdateScrollBar must run, as it pulls topIndex_ back into range.
 */
#include "platform/gui/list_box.h"

#include <algorithm>

#include "platform/gui/canvas.h"
#include "platform/gui/font_engine.h"
#include "platform/rtl/collation.h"
#include "platform/rtl/text.h"

namespace {

constexpr int kWheelLines = 3;
// Letters typed within this time make one prefix to look for.
constexpr std::uint32_t kTypeAheadMs = 1000;

// Compares just the first prefix.size() bytes, without regard to case; a shorter text is ruled out
// beforehand.
bool StartsWithText(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() &&
         AnsiStrLIComp(text, prefix, static_cast<int>(prefix.size())) == 0;
}

}  // namespace

// The items as strings: every change goes through the LB_ messages.
class TCustomListBox::TListBoxStrings : public TStrings {
 public:
  explicit TListBoxStrings(TCustomListBox* owner) : owner_(owner) {}
  int Count() const override { return owner_->Count(); }
  std::string Strings(int Index) const override {
    Check(Index);
    return owner_->list_[static_cast<std::size_t>(Index)].text;
  }
  void SetStrings(int Index, const std::string& S) override {
    Check(Index);
    // A copy, not a reference, because the deletion below erases the element.
    const Item old = owner_->list_[static_cast<std::size_t>(Index)];
    int chosen = owner_->itemIndex_;
    owner_->Perform(LB_DELETESTRING, static_cast<WPARAM>(Index));
    auto at = static_cast<int>(owner_->Perform(LB_INSERTSTRING, static_cast<WPARAM>(Index),
                                               reinterpret_cast<LPARAM>(S.c_str())));
    Item& now = owner_->list_[static_cast<std::size_t>(at)];
    now.data = old.data;
    now.selected = old.selected;
    // Deleting the current item cleared itemIndex_, so it is put back here. An index further down
    // needs no help: with Index 2, a current item 5 drops to 4 on the deletion and returns to 5 on
    // the insertion.
    if (chosen == Index) owner_->itemIndex_ = at;
    owner_->Invalidate();
  }
  TObject* Objects(int Index) const override {
    Check(Index);
    return owner_->list_[static_cast<std::size_t>(Index)].data;
  }
  void SetObjects(int Index, TObject* AObject) override {
    Check(Index);
    owner_->Perform(LB_SETITEMDATA, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(AObject));
  }
  int Add(const std::string& S) override {
    return static_cast<int>(owner_->Perform(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(S.c_str())));
  }
  int AddObject(const std::string& S, TObject* AObject) override {
    int at = Add(S);
    // Uses the index that Add returned, since a sorted list may place the string anywhere: adding
    // "b" to "a", "c" gives 1.
    SetObjects(at, AObject);
    return at;
  }
  void Insert(int Index, const std::string& S) override {
    // Index may equal Count(), which appends. A negative one has to be refused here, because
    // LB_INSERTSTRING would take it as a request to append.
    if (Index < 0 || Index > Count()) Error("List index out of bounds (%d)", Index);
    owner_->Perform(LB_INSERTSTRING, static_cast<WPARAM>(Index),
                    reinterpret_cast<LPARAM>(S.c_str()));
  }
  void Delete(int Index) override {
    Check(Index);
    owner_->Perform(LB_DELETESTRING, static_cast<WPARAM>(Index));
  }
  void Clear() override { owner_->Perform(LB_RESETCONTENT); }

 private:
  void Check(int Index) const {
    if (Index < 0 || Index >= Count()) Error("List index out of bounds (%d)", Index);
  }
  // A back pointer without ownership; the list box creates this adapter and holds it in items_.
  TCustomListBox* owner_;
};

TCustomListBox::TCustomListBox(TComponent* AOwner)
    : TCustomControl(AOwner), items_(std::make_unique<TListBoxStrings>(this)) {
  SetControlStyle(TControlStyle{csSetCaption, csDoubleClicks, csCaptureMouse, csOpaque});
  SetColor(clWindow);
  SetTabStop(true);
  SetBounds(Left(), Top(), 121, 97);
}

TCustomListBox::~TCustomListBox() = default;

// --- Properties -----------------------------------------------------------------

int TCustomListBox::ItemHeight() const {
  // The standard style follows the font, so itemHeight_ has no effect on its rows.
  if (style_ == lbStandard) return GetSizedFont(GetFont()).Height;
  return itemHeight_;
}

void TCustomListBox::SetItemHeight(int Value) {
  // Zero and negative heights are ignored. In an lbOwnerDrawVariable list the existing items keep
  // their own stored heights, and the new value is only the starting height offered to MeasureItem
  // later.
  if (Value <= 0 || Value == itemHeight_) return;
  itemHeight_ = Value;
  UpdateScrollBar();
  Invalidate();
}

void TCustomListBox::SetStyle(TListBoxStyle Value) {
  if (style_ == Value) return;
  style_ = Value;
  // The stored heights belong to the old style, so each one is set again; in the variable style
  // MeasureItem may replace the default it is given.
  for (int i = 0; i < Count(); ++i) {
    int h = itemHeight_;
    if (style_ == lbOwnerDrawVariable) MeasureItem(i, h);
    list_[static_cast<std::size_t>(i)].height = h;
  }
  UpdateScrollBar();
  Invalidate();
}

void TCustomListBox::SetSorted(bool Value) {
  if (sorted_ == Value) return;
  sorted_ = Value;
  // Turning sorting off leaves the items in their present order.
  if (!Value) return;
  // The sort moves the items, so the current one is copied and then found again by text and data.
  // Among items equal in both, the first becomes current. The selected flags travel with their
  // items.
  Item chosen = itemIndex_ >= 0 ? list_[static_cast<std::size_t>(itemIndex_)] : Item{};
  std::stable_sort(list_.begin(), list_.end(), [](const Item& a, const Item& b) {
    return AnsiCompareText(a.text, b.text) < 0;
  });
  if (itemIndex_ >= 0)
    for (int i = 0; i < Count(); ++i)
      if (list_[static_cast<std::size_t>(i)].text == chosen.text &&
          list_[static_cast<std::size_t>(i)].data == chosen.data) {
        itemIndex_ = i;
        break;
      }
  Invalidate();
}

void TCustomListBox::SetMultiSelect(bool Value) {
  multiSelect_ = Value;
  // Flags are cleared in both directions while itemIndex_ stays, so a switch to multiple selection
  // starts with a current item but nothing selected.
  for (Item& i : list_) i.selected = false;
  if (itemIndex_ >= 0 && !Value) list_[static_cast<std::size_t>(itemIndex_)].selected = true;
  Invalidate();
}

void TCustomListBox::SetIntegralHeight(bool Value) {
  integralHeight_ = Value;
  // Sends the present bounds through SetBounds again, where the rounding to whole rows takes
  // place.
  SetBounds(Left(), Top(), Width(), Height());
}

void TCustomListBox::SetBorderStyle(TFormBorderStyle Value) {
  if (Value != bsNone) Value = bsSingle;
  if (borderStyle_ == Value) return;
  borderStyle_ = Value;
  // The edge is a window style that CreateParams sets, so the window has to be created anew for it
  // to change.
  RecreateWnd();
}

void TCustomListBox::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  if (integralHeight_ && style_ != lbOwnerDrawVariable) {
    int frame = Height() - ClientHeight();
    int h = ItemHeight();
    // Rounds the inner height down to whole rows, but to at least one: with a frame of 4, rows of
    // 13 and a requested 97, 93 / 13 gives 7 rows, so the height becomes 7 * 13 + 4 = 95.
    if (h > 0) AHeight = std::max(h, (AHeight - frame) / h * h) + frame;
  }
  TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

bool TCustomListBox::Selected(int Index) const {
  if (Index < 0 || Index >= Count()) return false;
  // The flags count only in multiple selection; otherwise the current item is the selected one.
  return multiSelect_ ? list_[static_cast<std::size_t>(Index)].selected : Index == itemIndex_;
}

void TCustomListBox::SetSelected(int Index, bool Value) {
  // LB_SETSEL takes the state in WParam and the index in LParam, the reverse of what the other
  // item messages suggest. With multiple selection, index -1 addresses all items.
  Perform(LB_SETSEL, Value ? 1 : 0, Index);
}

int TCustomListBox::SelCount() const {
  if (!multiSelect_) return itemIndex_ >= 0 ? 1 : 0;
  return static_cast<int>(
      std::count_if(list_.begin(), list_.end(), [](const Item& i) { return i.selected; }));
}

void TCustomListBox::SetItemIndex(int Value) { Perform(LB_SETCURSEL, static_cast<WPARAM>(Value)); }

void TCustomListBox::SetTopIndex(int Value) { Perform(LB_SETTOPINDEX, static_cast<WPARAM>(Value)); }

// --- Geometry -------------------------------------------------------------------

int TCustomListBox::HeightOf(int Index) const {
  if (style_ == lbOwnerDrawVariable && Index >= 0 && Index < Count())
    return list_[static_cast<std::size_t>(Index)].height;
  return ItemHeight();
}

// Gives the rectangle relative to the first drawn item, so items scrolled off above get negative
// positions: with topIndex_ 5 and rows of 16, item 3 starts at -32.
TRect TCustomListBox::ItemRect(int Index) const {
  int y = 0;
  if (style_ == lbOwnerDrawVariable) {
    if (Index >= topIndex_)
      for (int i = topIndex_; i < Index; ++i) y += HeightOf(i);
    else
      for (int i = Index; i < topIndex_; ++i) y -= HeightOf(i);
  } else {
    y = (Index - topIndex_) * ItemHeight();
  }
  return Rect(0, y, ClientWidth(), y + HeightOf(Index));
}

// Counts whole rows only, and reports at least 1 so that page steps and scroll ranges keep working
// in a window lower than one row. The inner maximum prevents a division by zero.
int TCustomListBox::VisibleItemCount() const {
  int h = ClientHeight();
  if (style_ != lbOwnerDrawVariable) return std::max(1, h / std::max(1, ItemHeight()));
  int n = 0, y = 0;
  for (int i = topIndex_; i < Count(); ++i) {
    y += HeightOf(i);
    if (y > h) break;
    ++n;
  }
  return std::max(1, n);
}

// Finds the highest useful topIndex_, the one that leaves no avoidable gap below the last item.
// With 20 rows and 7 visible it is 13.
int TCustomListBox::LastTopIndex() const {
  if (style_ != lbOwnerDrawVariable) return std::max(0, Count() - VisibleItemCount());
  // The first of the items that fill the window from the end.
  int room = ClientHeight(), used = 0, top = Count();
  while (top > 0 && used + HeightOf(top - 1) <= room) used += HeightOf(--top);
  // A last item taller than the window would leave top at Count(), so it is held to the last
  // index, or 0 for an empty list.
  return std::min(top, std::max(0, Count() - 1));
}

// With Existing, a point outside the items gives -1. Without it the point is pulled to an item, as
// dragging needs: above the window it gives the item before topIndex_, which lets a drag scroll
// upwards, and below the last item it gives that item. The horizontal position then plays no part.
int TCustomListBox::ItemAtPos(TPoint Pos, bool Existing) const {
  if (Count() == 0) return -1;
  if (Existing && (Pos.X < 0 || Pos.X >= ClientWidth() || Pos.Y < 0)) return -1;
  int y = 0;
  for (int i = topIndex_; i < Count(); ++i) {
    int h = HeightOf(i);
    if (Pos.Y < y + h) return Pos.Y < 0 ? (Existing ? -1 : std::max(0, topIndex_ - 1)) : i;
    y += h;
  }
  return Existing ? -1 : Count() - 1;
}

// Scrolls no further than needed, and an index out of range, such as -1, does nothing. With
// topIndex_ 0 and 7 rows visible, item 9 moves the top to 3.
void TCustomListBox::MakeVisible(int Index) {
  if (Index < 0 || Index >= Count()) return;
  int top = topIndex_;
  if (Index < top) {
    top = Index;
  } else if (style_ == lbOwnerDrawVariable) {
    // The first item from which on the item still fits, not above TopIndex.
    int room = ClientHeight(), used = HeightOf(Index);
    top = Index;
    while (top > topIndex_ && used + HeightOf(top - 1) <= room) used += HeightOf(--top);
  } else if (Index >= top + VisibleItemCount()) {
    top = Index - VisibleItemCount() + 1;
  }
  if (top != topIndex_) Perform(LB_SETTOPINDEX, static_cast<WPARAM>(top));
}

void TCustomListBox::UpdateScrollBar() {
  // Without a window there is no bar to set; CreateWnd calls this again once there is one.
  if (!HandleAllocated()) return;
  HWND h = Handle();
  // The bar shows only when the items do not fit; the client width it
  // takes may change what fits, so the count is taken as it is now.
  int fitting = 0, y = 0;
  for (int i = 0; i < Count(); ++i) {
    y += HeightOf(i);
    if (y > ClientHeight()) break;
    ++fitting;
  }
  bool need = fitting < Count();
  bool has = (GetWindowLongPtr(h, GWL_STYLE) & WS_VSCROLL) != 0;
  if (need != has) ShowScrollBar(h, SB_VERT, need);
  int last = LastTopIndex();
  // Items may have gone or the window may have grown, so the old top can lie beyond the last
  // useful one.
  if (topIndex_ > last) topIndex_ = last;
  if (need) {
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    // Windows lets the thumb go up to nMax - nPage + 1: with 20 items and a page of 7 that is 19 -
    // 7 + 1 = 13, the same as LastTopIndex gives for equal rows.
    si.nMax = std::max(0, Count() - 1);
    si.nPage = static_cast<UINT>(VisibleItemCount());
    si.nPos = topIndex_;
    SetScrollInfo(h, SB_VERT, si, true);
  }
}

// --- Window ---------------------------------------------------------------------

void TCustomListBox::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  if (borderStyle_ == bsSingle) Params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomListBox::CreateWnd() {
  TCustomControl::CreateWnd();
  UpdateScrollBar();
}

// A binary search that relies on the list being in AnsiCompareText order. A text equal to existing
// ones goes after them: "b" into "a", "b", "b", "c" gets place 3.
int TCustomListBox::SortedPlace(const std::string& Text) const {
  auto it = std::upper_bound(
      list_.begin(), list_.end(), Text,
      [](const std::string& t, const Item& i) { return AnsiCompareText(t, i.text) < 0; });
  return static_cast<int>(it - list_.begin());
}

// Index must lie in 0..Count(); the callers limit it.
int TCustomListBox::InsertItem(int Index, const std::string& Text) {
  Item item;
  item.text = Text;
  list_.insert(list_.begin() + Index, item);
  int h = itemHeight_;
  // Measured after the insertion, so that a handler asking for the item at Index finds the new
  // one.
  if (style_ == lbOwnerDrawVariable) MeasureItem(Index, h);
  list_[static_cast<std::size_t>(Index)].height = h;
  // Indexes at or after the insertion point move along with their items: inserting at 3 turns a
  // current item 3 into 4. The value -1 stays, as Index is never negative.
  if (itemIndex_ >= Index) ++itemIndex_;
  if (anchor_ >= Index) ++anchor_;
  UpdateScrollBar();
  Invalidate();
  return Index;
}

void TCustomListBox::DeleteItem(int Index) {
  // Sent before the erasure, while the item's text and data can still be read.
  Perform(WM_DELETEITEM, static_cast<WPARAM>(Index));
  list_.erase(list_.begin() + Index);
  // Deleting the current item leaves none current, and deleting an earlier one shifts the index:
  // removing item 2 turns 5 into 4.
  if (itemIndex_ == Index)
    itemIndex_ = -1;
  else if (itemIndex_ > Index)
    --itemIndex_;
  if (anchor_ >= Index) anchor_ = std::max(-1, anchor_ - 1);
  UpdateScrollBar();
  Invalidate();
}

void TCustomListBox::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // Takes the focus before the base class handles the press, so the box already has it when
      // the selection changes below.
      if (CanFocus() && !Focused() && HandleAllocated()) ::SetFocus(Handle());
      break;
    default:
      break;
  }
  TCustomControl::WndProc(Message);
  switch (Message.Msg) {
    case WM_LBUTTONDOWN: {
      TPoint p{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
      int i = ItemAtPos(p, true);
      if (i >= 0)
        ChooseByUser(i, (Message.WParam & MK_SHIFT) != 0, (Message.WParam & MK_CONTROL) != 0);
      // Dragging moves the choice in single selection only; with multiple selection a move would
      // replace the chosen set.
      dragging_ = !multiSelect_;
      break;
    }
    case WM_MOUSEMOVE:
      if (dragging_ && (Message.WParam & MK_LBUTTON)) {
        TPoint p{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
        int i = ItemAtPos(p, false);
        // Mouse moves within the current item are skipped, so the choice is made once per item
        // crossed.
        if (i >= 0 && i != itemIndex_) ChooseByUser(i, false, false);
      }
      break;
    case WM_LBUTTONUP:
    // Losing the capture ends the drag too, as the button's release may then go to another window.
    case WM_CAPTURECHANGED:
      dragging_ = false;
      break;
    default:
      break;
  }
}

// Carries out the list box messages. Cases that return are finished here, while those that break
// also go on to the base class. The count n is taken before any change.
void TCustomListBox::DefaultHandler(TMessage& m) {
  const int n = Count();
  // WParam is unsigned, so it passes through a signed type of the same width to bring back
  // negative values such as -1.
  auto index = [&]() { return static_cast<int>(static_cast<std::intptr_t>(m.WParam)); };
  switch (m.Msg) {
    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
      const char* s = reinterpret_cast<const char*>(m.LParam);
      std::string text = s ? s : "";
      // LB_ADDSTRING and a negative index append, and an index past the end is cut to n. Only
      // LB_ADDSTRING obeys the sorting; LB_INSERTSTRING keeps the place it was given.
      int at = m.Msg == LB_ADDSTRING || index() < 0 ? n : std::min(index(), n);
      if (sorted_ && m.Msg == LB_ADDSTRING) at = SortedPlace(text);
      m.Result = InsertItem(at, text);
      return;
    }
    case LB_DELETESTRING:
      if (index() < 0 || index() >= n) {
        m.Result = LB_ERR;
        return;
      }
      DeleteItem(index());
      m.Result = Count();
      return;
    case LB_RESETCONTENT:
      // Each item is announced, last to first, while the whole list still exists; the clearing
      // follows.
      for (int i = n - 1; i >= 0; --i) Perform(WM_DELETEITEM, static_cast<WPARAM>(i));
      list_.clear();
      itemIndex_ = anchor_ = -1;
      topIndex_ = 0;
      UpdateScrollBar();
      Invalidate();
      return;
    case LB_SETCOUNT:
      list_.resize(static_cast<std::size_t>(std::max(0, index())));
      // Items that have no height yet take the default one.
      for (Item& i : list_) i.height = i.height ? i.height : itemHeight_;
      if (itemIndex_ >= Count()) itemIndex_ = -1;
      UpdateScrollBar();
      Invalidate();
      return;
    case LB_GETCOUNT:
      m.Result = n;
      return;
    case LB_GETTEXT:
      if (index() < 0 || index() >= n) {
        m.Result = LB_ERR;
        return;
      }
      // LParam points to a std::string here, not to a character buffer as in the Windows message.
      // With null only the length is returned.
      if (auto* out = reinterpret_cast<std::string*>(m.LParam))
        *out = list_[static_cast<std::size_t>(index())].text;
      m.Result = static_cast<LRESULT>(list_[static_cast<std::size_t>(index())].text.size());
      return;
    case LB_GETTEXTLEN:
      m.Result = index() >= 0 && index() < n
                     ? static_cast<LRESULT>(list_[static_cast<std::size_t>(index())].text.size())
                     : LB_ERR;
      return;
    case LB_GETITEMDATA:
      m.Result = index() >= 0 && index() < n
                     ? reinterpret_cast<LRESULT>(list_[static_cast<std::size_t>(index())].data)
                     : LB_ERR;
      return;
    case LB_SETITEMDATA:
      if (index() >= 0 && index() < n)
        list_[static_cast<std::size_t>(index())].data = reinterpret_cast<TObject*>(m.LParam);
      return;
    case LB_SETCURSEL: {
      // An index outside the list means no current item, so it becomes -1; MakeVisible then does
      // nothing.
      int i = index() < n ? index() : -1;
      if (i < -1) i = -1;
      if (multiSelect_) {
        itemIndex_ = i;
      } else {
        itemIndex_ = i;
        anchor_ = i;
      }
      MakeVisible(i);
      Invalidate();
      m.Result = i;
      return;
    }
    case LB_GETCURSEL:
      m.Result = itemIndex_;
      return;
    case LB_SETSEL: {
      auto i = static_cast<int>(m.LParam);
      bool on = m.WParam != 0;
      // In single selection, switching an item off matters only if it is the current one;
      // switching off another leaves the choice alone.
      if (!multiSelect_) {
        if (on && i >= 0 && i < n) itemIndex_ = i;
        if (!on && i == itemIndex_) itemIndex_ = -1;
      } else if (i == -1) {
        for (Item& it : list_) it.selected = on;
      } else if (i >= 0 && i < n) {
        list_[static_cast<std::size_t>(i)].selected = on;
      }
      Invalidate();
      return;
    }
    case LB_GETSEL:
      m.Result = Selected(index()) ? 1 : 0;
      return;
    case LB_GETSELCOUNT:
      m.Result = SelCount();
      return;
    case LB_GETTOPINDEX:
      m.Result = topIndex_;
      return;
    case LB_SETTOPINDEX: {
      int last = LastTopIndex();
      // Callers may pass a top that is too large, such as the item count for SB_BOTTOM; it is
      // limited here.
      int top = std::clamp(index(), 0, last);
      if (top != topIndex_) {
        topIndex_ = top;
        UpdateScrollBar();
        Invalidate();
      }
      return;
    }
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT: {
      const char* s = reinterpret_cast<const char*>(m.LParam);
      std::string text = s ? s : "";
      m.Result = LB_ERR;
      int start = index();
      // Looks from the item after start, wraps round and tries start itself last: with 5 items and
      // start 3 the order is 4, 0, 1, 2, 3. Any negative start begins at item 0, and an empty list
      // gives LB_ERR.
      for (int k = 1; k <= n; ++k) {
        int i = ((start < 0 ? -1 : start) + k) % n;
        const std::string& t = list_[static_cast<std::size_t>(i)].text;
        bool hit = m.Msg == LB_FINDSTRING ? StartsWithText(t, text) : AnsiSameText(t, text);
        if (hit) {
          m.Result = i;
          return;
        }
      }
      return;
    }
    case LB_GETITEMRECT:
      if (auto* r = reinterpret_cast<TRect*>(m.LParam)) *r = ItemRect(index());
      m.Result = index() >= 0 && index() < n ? 1 : LB_ERR;
      return;
    case LB_SETITEMHEIGHT:
      // Only the variable style has heights per item; otherwise the value applies to the rows as a
      // whole and the index is ignored.
      if (style_ == lbOwnerDrawVariable && index() >= 0 && index() < n) {
        list_[static_cast<std::size_t>(index())].height = static_cast<int>(m.LParam);
        UpdateScrollBar();
        Invalidate();
      } else {
        SetItemHeight(static_cast<int>(m.LParam));
      }
      return;
    case LB_GETITEMHEIGHT:
      m.Result = HeightOf(index());
      return;
    case LB_ITEMFROMPOINT:
      m.Result = ItemAtPos({GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)}, false);
      return;
    case WM_GETDLGCODE:
      // Claims arrow keys and characters, which a dialog would otherwise use for moving between
      // controls and for accelerators.
      m.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
      return;
    case WM_KEYDOWN:
      KeyCommand(static_cast<std::uint16_t>(m.WParam));
      return;
    case WM_CHAR:
      TypeAhead(static_cast<char>(m.WParam));
      return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // The focus rectangle appears or disappears with the focus, so the items are drawn again.
      Invalidate();
      break;
    case WM_SIZE:
      UpdateScrollBar();
      Invalidate();
      break;
    case CM_FONTCHANGED:
    case CM_PARENTFONTCHANGED:
    case CM_ENABLEDCHANGED:
      UpdateScrollBar();
      Invalidate();
      break;
    case WM_VSCROLL: {
      int top = topIndex_, page = VisibleItemCount();
      switch (LOWORD(m.WParam)) {
        case SB_LINEUP:
          --top;
          break;
        case SB_LINEDOWN:
          ++top;
          break;
        case SB_PAGEUP:
          top -= page;
          break;
        case SB_PAGEDOWN:
          top += page;
          break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
          top = static_cast<std::int16_t>(HIWORD(m.WParam));
          break;
        case SB_TOP:
          top = 0;
          break;
        case SB_BOTTOM:
          top = n;
          break;
        default:
          return;
      }
      // Only the lower bound is applied here; LB_SETTOPINDEX applies the upper one.
      Perform(LB_SETTOPINDEX, static_cast<WPARAM>(std::max(0, top)));
      return;
    }
    case WM_MOUSEWHEEL: {
      // Counts whole notches, positive when the wheel turns away from the user: a delta of 240
      // gives 2 notches and moves the top up by 6 items, and -120 moves it down by 3.
      int notches = static_cast<std::int16_t>(HIWORD(m.WParam)) / WHEEL_DELTA;
      Perform(LB_SETTOPINDEX, static_cast<WPARAM>(std::max(0, topIndex_ - notches * kWheelLines)));
      m.Result = 1;
      return;
    }
    default:
      break;
  }
  TCustomControl::DefaultHandler(m);
}

// --- The user's choice ------------------------------------------------------------

void TCustomListBox::NoteSelection(bool ByUser) {
  Invalidate();
  // ChooseByUser passes whether the choice really changed, so choosing the same item again
  // repaints without a report.
  if (ByUser) SelectionChanged();
}

void TCustomListBox::SelectionChanged() { Click(); }

// Applies a user's choice in one of four ways: single selection, a range from the anchor, toggling
// one item, or replacing the whole selection. It then scrolls the item into view and reports a
// change.
void TCustomListBox::ChooseByUser(int Index, bool Shift, bool Ctrl) {
  if (Index < 0 || Index >= Count()) return;
  bool changed = false;
  if (!multiSelect_) {
    changed = Index != itemIndex_;
    itemIndex_ = anchor_ = Index;
  } else if (extendedSelect_ && Shift && anchor_ >= 0) {
    // The range runs from the anchor to Index in either direction, and Ctrl also keeps what was
    // selected outside it. The anchor stays put, so with anchor 2, choosing 5 selects 2 to 5 and
    // then choosing 1 selects 1 to 2.
    for (int i = 0; i < Count(); ++i) {
      bool on = (i >= std::min(anchor_, Index) && i <= std::max(anchor_, Index)) ||
                (Ctrl && list_[static_cast<std::size_t>(i)].selected);
      changed |= list_[static_cast<std::size_t>(i)].selected != on;
      list_[static_cast<std::size_t>(i)].selected = on;
    }
    itemIndex_ = Index;
  } else if (!extendedSelect_ || Ctrl) {
    // Without the extended mode each choice toggles its item and needs no Ctrl key.
    Item& it = list_[static_cast<std::size_t>(Index)];
    it.selected = !it.selected;
    changed = true;
    itemIndex_ = anchor_ = Index;
  } else {
    for (int i = 0; i < Count(); ++i) {
      bool on = i == Index;
      // Notes a change only when a flag really differs, so a click on the sole selected item
      // reports nothing.
      changed |= list_[static_cast<std::size_t>(i)].selected != on;
      list_[static_cast<std::size_t>(i)].selected = on;
    }
    itemIndex_ = anchor_ = Index;
  }
  MakeVisible(Index);
  NoteSelection(changed);
}

void TCustomListBox::KeyCommand(std::uint16_t Key) {
  if (Count() == 0) return;
  // GetKeyState sets the high bit for a key held down, which makes the value negative.
  const bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
  int cur = itemIndex_;
  // One row less than a page, so that one row stays in view as a reference; at least 1, so that
  // the key still moves.
  int page = std::max(1, VisibleItemCount() - 1);
  int to;
  switch (Key) {
    case VK_UP:
    case VK_LEFT:
      // With no current item, Up starts at the first one. Down needs no such case, as -1 + 1 is
      // already 0.
      to = cur < 0 ? 0 : cur - 1;
      break;
    case VK_DOWN:
    case VK_RIGHT:
      to = cur + 1;
      break;
    case VK_PRIOR:
      to = cur - page;
      break;
    case VK_NEXT:
      to = cur < 0 ? page : cur + page;
      break;
    case VK_HOME:
      to = 0;
      break;
    case VK_END:
      to = Count() - 1;
      break;
    case VK_SPACE:
      // Passing Ctrl makes Space toggle the current item, in the extended mode as well.
      if (multiSelect_ && cur >= 0) ChooseByUser(cur, false, true);
      return;
    default:
      return;
  }
  // Keys may aim past either end; they stop at the first or last item.
  to = std::clamp(to, 0, Count() - 1);
  if (multiSelect_ && !shift) {
    // The focus moves; with the extended mode the choice moves with it.
    if (extendedSelect_) {
      ChooseByUser(to, false, false);
    } else {
      itemIndex_ = to;
      MakeVisible(to);
      Invalidate();
    }
    return;
  }
  // Reached in single selection, or with Shift held in multiple selection, where the extended mode
  // extends the range from the anchor.
  ChooseByUser(to, shift && multiSelect_, ctrl && multiSelect_);
}

void TCustomListBox::TypeAhead(char Ch) {
  // Control characters such as Tab, Enter and Esc are not part of a search. The cast keeps bytes
  // from 128 up from counting as negative.
  if (static_cast<unsigned char>(Ch) < 32 || Count() == 0) return;
  std::uint32_t now = GetTickCount();
  // The unsigned difference stays right when the tick count wraps: from 0xFFFFFF00 to 0x00000100
  // it is 512 ms.
  if (now - typedAt_ > kTypeAheadMs) typed_.clear();
  typedAt_ = now;
  typed_ += Ch;
  // A new prefix looks from the next item on, a longer one from this one;
  // the same letter again goes on to the next item that starts with it.
  bool repeated = std::all_of(typed_.begin(), typed_.end(),
                              [&](char c) { return AnsiUpperChar(c) == AnsiUpperChar(typed_[0]); });
  std::string prefix = repeated ? typed_.substr(0, 1) : typed_;
  // LB_FINDSTRING begins after the index it gets. With item 4 current, "a" or "aa" therefore
  // starts at 5, while "ab" passes 3 and tries item 4 first, so a growing prefix can stay where it
  // is.
  int start = prefix.size() == 1 ? itemIndex_ : itemIndex_ - 1;
  int found = static_cast<int>(
      Perform(LB_FINDSTRING, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(prefix.c_str())));
  if (found >= 0) ChooseByUser(found, false, false);
}

// --- Drawing ------------------------------------------------------------------------

void TCustomListBox::Paint() {
  TCanvas& c = *Canvas();
  TRect client = ClientRect();
  c.GetBrush().SetColor(Color());
  c.GetBrush().SetStyle(bsSolid);
  c.FillRect(client);
  int y = 0;
  // Goes on until a row would start below the window, so a last row that fits only in part is
  // still drawn.
  for (int i = topIndex_; i < Count() && y < client.Bottom; ++i) {
    TRect r = Rect(0, y, client.Right, y + HeightOf(i));
    y = r.Bottom;
    TOwnerDrawState state;
    if (Selected(i)) state.Include(odSelected);
    if (Focused() && i == itemIndex_) state.Include(odFocused);
    if (!Enabled()) state.Include(odDisabled);
    // Saved and restored around each item, so that the clipping and whatever a handler changes on
    // the canvas do not reach the next one.
    int level = c.SaveDC();
    c.IntersectClipRect(r);
    c.SetFont(GetFont());
    c.GetBrush().SetColor(Color());
    c.GetBrush().SetStyle(bsSolid);
    DrawItem(i, r, state);
    c.RestoreDC(level);
  }
  // An empty list with the focus shows where the focus is.
  if (Count() == 0 && Focused()) c.DrawFocusRect(Rect(0, 0, client.Right, ItemHeight()));
}

void TCustomListBox::DrawItem(int Index, TRect Rect, TOwnerDrawState State) {
  // The standard style does not call the handler, even when one is set.
  if (style_ != lbStandard && OnDrawItem) {
    OnDrawItem(this, Index, Rect, State);
    return;
  }
  DrawItemDefault(*Canvas(), Index, Rect, State);
}

void TCustomListBox::MeasureItem(int Index, int& Height) {
  // Height arrives holding the default, which stands when there is no handler.
  if (OnMeasureItem) OnMeasureItem(this, Index, Height);
}

void TCustomListBox::DrawItemDefault(TCanvas& Canvas, int Index, TRect Rect,
                                     TOwnerDrawState State) {
  bool chosen = State.Contains(odSelected);
  Canvas.GetBrush().SetStyle(bsSolid);
  Canvas.GetBrush().SetColor(chosen ? clHighlight : Color());
  Canvas.FillRect(Rect);
  // Being disabled outranks being selected for the text colour, though the highlight background
  // stays.
  TColor ink = !Enabled() ? clGrayText : chosen ? clHighlightText : GetFont().GetColor();
  Canvas.GetFont().SetColor(ink);
  // The row is already filled, so the text is drawn without a background of its own.
  Canvas.GetBrush().SetStyle(bsClear);
  TRect text = Rect;
  text.Left += 2;
  // DT_NOPREFIX shows an ampersand in an item as it is, instead of underlining the next letter.
  Canvas.DrawText(list_[static_cast<std::size_t>(Index)].text, text,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  if (State.Contains(odFocused)) {
    Canvas.GetBrush().SetStyle(bsSolid);
    Canvas.DrawFocusRect(Rect);
  }
}
