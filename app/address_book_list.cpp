/*
 * Shows the address book as a drop-down panel: a painted header above an owner-drawn list box
 * whose rows are the raw entry lines. Toggle fills the list from the file, shows the panel and
 * starts watching the application's mouse messages; CloseList undoes all of that, whether it is
 * reached by Esc, the menu, an outside press or a choice. Columns are cut out of a line only when
 * it is drawn, compared or chosen, so the list box is the one store of the entries while the panel
 * is open. Sorting changes just that store, while forgetting an entry also writes it to the book
 * file.
 */
#include "app/address_book_list.h"

#include <algorithm>
#include <vector>

#include "app/address_book.h"
#include "platform/gui/application.h"
#include "platform/gui/canvas.h"
#include "platform/gui/custom_control.h"
#include "platform/gui/list_box.h"
#include "platform/gui/menus.h"
#include "platform/gui/messages.h"
#include "platform/gui/window_system.h"
#include "platform/rtl/collation.h"
#include "platform/rtl/string_list.h"

namespace {
constexpr int kHeaderHeight = 14;
constexpr const char* kHeaders[3] = {"e-mail", "firma", "ičo/stř."};
}  // namespace

// The three header sections; a click on one sorts by its column.
class TAddressBookHeader : public TCustomControl {
 public:
  TAddressBookHeader(TAddressBookList* Owner) : TCustomControl(Owner), list_(Owner) {}

 protected:
  void Paint() override {
    TCanvas* c = Canvas();
    c->GetBrush().SetColor(clBtnFace);
    c->FillRect(TRect(0, 0, Width(), Height()));
    int x = 0;
    for (int i = 0; i < 3; ++i) {
      // The header and DrawEntry both step through kColumnWidths and indent text by 3 pixels,
      // which keeps titles and cells aligned. The dividers fall at x = 112, 322 and 387.
      const int w = TAddressBookList::kColumnWidths[i];
      c->GetBrush().SetColor(clBtnFace);
      c->TextRect(TRect(x, 0, x + w - 1, Height()), x + 3, 0, kHeaders[i]);
      c->GetPen().SetColor(clBtnShadow);
      c->MoveTo(x + w - 1, 0);
      c->LineTo(x + w - 1, Height());
      x += w;
    }
    c->MoveTo(0, Height() - 1);
    c->LineTo(Width(), Height() - 1);
  }
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    int x = 0;
    for (int i = 0; i < 3; ++i) {
      // x is the right edge of column i, so a click at X = 150 passes 113 and stops at 323, giving
      // column 1. A click at 388 or beyond sorts nothing.
      x += TAddressBookList::kColumnWidths[i];
      if (X < x) {
        list_->SortByColumn(i);
        return;
      }
    }
  }

 private:
  TAddressBookList* list_;
};

TAddressBookList::TAddressBookList(TComponent* AOwner) : TCustomPanel(AOwner) {
  SetVisible(false);
  SetBevelOuter(bvNone);
  SetBounds(0, 0, kColumnWidths[0] + kColumnWidths[1] + kColumnWidths[2] + 4, 160);

  header_ = new TAddressBookHeader(this);
  header_->SetParent(this);
  header_->SetAlign(alTop);
  header_->SetHeight(kHeaderHeight);

  list_ = new TListBox(this);
  list_->SetName("VcListBox1");
  list_->SetParent(this);
  list_->SetAlign(alClient);
  // The fixed owner-drawn style makes the list box call OnDrawItem for its rows, all with the
  // height set below.
  list_->SetStyle(lbOwnerDrawFixed);
  list_->SetItemHeight(15);
  list_->OnDrawItem = [this](TWinControl*, int Index, TRect Rect, TOwnerDrawState State) {
    DrawEntry(Index, Rect, State.Contains(odSelected));
  };
  list_->OnDblClick = [this](TObject*) { ChooseEntry(); };
  list_->OnKeyDown = [this](TObject*, std::uint16_t& Key, TShiftState Shift) {
    // Only a plain Esc closes the list; with Shift, Ctrl or Alt held the key passes through
    // untouched. Setting Key to 0 marks it as used up.
    if (Key != VK_ESCAPE || !Shift.Empty()) return;
    Key = 0;
    CloseList();
  };

  menu_ = new TPopupMenu(this);
  // Returns the new item so that the caller can attach OnClick; the "-" caption makes a separator
  // line.
  auto add = [this](const char* name, const char* caption) {
    auto* item = new TMenuItem(this);
    item->SetName(name);
    item->SetCaption(caption);
    menu_->Items()->Add(item);
    return item;
  };
  add("smazatzezsobnkupoznmek1", "smazat ze seznamu email adres")->OnClick = [this](TObject*) {
    ForgetChosen();
  };
  add("N1", "-");
  add("zavtseznam1", "zavřít seznam")->OnClick = [this](TObject*) { CloseList(); };
  list_->SetPopupMenu(menu_);
  // The right button chooses the entry under the pointer before the menu
  // opens, so that "smazat" forgets the entry pointed at.
  list_->OnMouseDown = [this](TObject*, TMouseButton Button, TShiftState, int X, int Y) {
    if (Button != mbRight) return;
    // Below the last entry ItemAtPos gives -1, and the present choice is kept.
    const int at = list_->ItemAtPos(TPoint{X, Y}, true);
    if (at >= 0 && at != list_->ItemIndex()) list_->SetItemIndex(at);
  };
}

// The message handler captures this object, so it must be unregistered before the object goes.
TAddressBookList::~TAddressBookList() { WatchPresses(false); }

// Can be called repeatedly with the same value: pressWatch_ keeps a second handler from being
// added and is reset to 0 on removal.
void TAddressBookList::WatchPresses(bool On) {
  if (!Application) return;
  if (!On) {
    if (pressWatch_) Application->RemoveMessageHandler(pressWatch_);
    pressWatch_ = 0;
    return;
  }
  if (pressWatch_) return;
  // The press goes on to where it was made: a click elsewhere closes the
  // list and does what it does there too.
  pressWatch_ = Application->AddMessageHandler([this](MSG& Msg, bool&) {
    if (Visible() && Outside(Msg)) CloseList();
  });
}

// Tells whether a message is a mouse button press that should close the list. Messages of other
// kinds give false.
bool TAddressBookList::Outside(const MSG& Press) {
  TPoint at;
  switch (Press.message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      // Client-area presses carry coordinates relative to their window and are converted to the
      // screen; the non-client ones below are in screen coordinates already.
      at = ::ClientToScreen(Press.hwnd, {GET_X_LPARAM(Press.lParam), GET_Y_LPARAM(Press.lParam)});
      break;
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
      at = {GET_X_LPARAM(Press.lParam), GET_Y_LPARAM(Press.lParam)};
      break;
    default:
      return false;
  }
  // The list box and header are child windows of the panel, so presses on them count as inside.
  if (HandleAllocated() && (Press.hwnd == Handle() || ::IsChild(Handle(), Press.hwnd)))
    return false;
  // If a press on the opener closed the list, the click that follows would find it hidden and
  // Toggle would open it again.
  if (Opener && Opener->Visible()) {
    const TPoint origin = Opener->ClientToScreen({0, 0});
    if (::Bounds(origin.X, origin.Y, Opener->Width(), Opener->Height()).Contains(at.X, at.Y))
      return false;
  }
  return true;
}

void TAddressBookList::DrawEntry(int Index, TRect Rect, bool Chosen) {
  TCanvas* c = list_->Canvas();
  c->GetBrush().SetColor(Chosen ? clHighlight : clWindow);
  c->GetFont().SetColor(Chosen ? clHighlightText : clWindowText);
  c->FillRect(Rect);
  const std::string entry = list_->Items()->Strings(Index);
  int x = Rect.Left;
  for (int i = 0; i < 3; ++i) {
    const int w = kColumnWidths[i];
    // The cell ends 2 pixels before the next column and never passes the row's right edge, so long
    // text is cut instead of running into its neighbour.
    c->TextRect(TRect(x, Rect.Top, std::min(x + w - 2, Rect.Right), Rect.Bottom), x + 3,
                Rect.Top + 1, AddressBookColumn(entry, i));
    x += w;
  }
}

bool TAddressBookList::Toggle(const std::string& Customer) {
  if (Visible()) {
    CloseList();
    return false;
  }
  const std::vector<std::string> entries =
      LoadAddressBook(FileName.empty() ? AddressBookFileName() : FileName);
  if (entries.empty()) return false;
  list_->Items()->Clear();
  for (const std::string& e : entries) list_->Items()->Add(e);
  Show();
  BringToFront();
  WatchPresses(true);
  // The index fits because the rows were added in the order of entries; -1 leaves nothing chosen.
  list_->SetItemIndex(CustomerEntry(entries, Customer));
  // With the focus in the list box, Esc reaches its OnKeyDown.
  if (list_->CanFocus()) list_->SetFocus();
  return true;
}

void TAddressBookList::CloseList() {
  // Comes before the visibility test, so the watch ends even if the panel was hidden some other
  // way.
  WatchPresses(false);
  if (!Visible()) return;
  Hide();
  list_->Items()->Clear();
}

void TAddressBookList::SortByColumn(int First) {
  static constexpr int kOrders[3][3] = {{0, 1, 2}, {1, 2, 0}, {2, 1, 0}};
  if (First < 0 || First > 2) return;
  std::vector<std::string> entries;
  for (int i = 0; i < list_->Items()->Count(); ++i) entries.push_back(list_->Items()->Strings(i));
  // Later columns only break ties: with First = 1, equal firms are ordered by identification, then
  // by e-mail. Entries equal in all three keep their order.
  std::stable_sort(entries.begin(), entries.end(), [&](const std::string& a, const std::string& b) {
    for (int column : kOrders[First]) {
      const int c = AnsiCompareText(AddressBookColumn(a, column), AddressBookColumn(b, column));
      if (c != 0) return c < 0;
    }
    return false;
  });
  list_->Items()->Clear();
  for (const std::string& e : entries) list_->Items()->Add(e);
}

void TAddressBookList::ForgetChosen() {
  const int chosen = list_->ItemIndex();
  if (chosen < 0) return;
  // After SortByColumn a row number need not match the file's, so the remaining rows are saved
  // instead of passing the index to ForgetAddress. SaveAddressBook sorts them again for the file.
  list_->Items()->Delete(chosen);
  std::vector<std::string> entries;
  for (int i = 0; i < list_->Items()->Count(); ++i) entries.push_back(list_->Items()->Strings(i));
  SaveAddressBook(FileName.empty() ? AddressBookFileName() : FileName, entries);
}

void TAddressBookList::ChooseEntry() {
  const int chosen = list_->ItemIndex();
  if (chosen < 0) return;
  // Copied before CloseList, which empties the list; OnChoose runs last, with the panel already
  // hidden.
  const std::string address = AddressBookColumn(list_->Items()->Strings(chosen), 0);
  CloseList();
  if (OnChoose) OnChoose(address);
}
