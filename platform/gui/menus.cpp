/*
 * Holds the tree of menu items and the menus around it, and turns short-cuts into text and back. A
 * TMenu owns a hidden root item; a change anywhere in the tree climbs to that root and on to
 * MenuChanged, which a main menu passes to its form. Items measure and draw themselves for the
 * menu windows and are clicked either from there or by IsShortCut. Popup menus and system menus
 * use the same items, shown through TrackMenu; system menus are kept here per window, and an HMENU
 * is simply a pointer to their root item.
 */
#include "platform/gui/menus.h"

#include <algorithm>
#include <map>

#include "platform/gui/application.h"
#include "platform/gui/canvas.h"
#include "platform/gui/control_text.h"
#include "platform/gui/font_engine.h"
#include "platform/gui/form.h"
#include "platform/gui/image_list.h"
#include "platform/gui/menu_window.h"
#include "platform/rtl/text.h"

// --- Short-cuts ----------------------------------------------------------------------

namespace {

struct KeyName {
  std::uint16_t key;
  const char* name;
};

// Names of the keys that are not letters or digits.
const std::vector<KeyName>& KeyNames() {
  // Read in both directions: TextToShortCut compares against these names too, so each should
  // differ from the others regardless of case.
  static const std::vector<KeyName> names = {
      {VK_BACK, "BkSp"},   {VK_TAB, "Tab"},        {VK_RETURN, "Enter"},  {VK_ESCAPE, "Esc"},
      {VK_SPACE, "Space"}, {VK_PRIOR, "PgUp"},     {VK_NEXT, "PgDn"},     {VK_END, "End"},
      {VK_HOME, "Home"},   {VK_LEFT, "Left"},      {VK_UP, "Up"},         {VK_RIGHT, "Right"},
      {VK_DOWN, "Down"},   {VK_INSERT, "Ins"},     {VK_DELETE, "Del"},    {VK_MULTIPLY, "Num *"},
      {VK_ADD, "Num +"},   {VK_SUBTRACT, "Num -"}, {VK_DECIMAL, "Num ."}, {VK_DIVIDE, "Num /"},
      {VK_OEM_PLUS, "="},  {VK_OEM_COMMA, ","},    {VK_OEM_MINUS, "-"},   {VK_OEM_PERIOD, "."},
      {VK_OEM_2, "/"},     {VK_OEM_1, ";"},        {VK_OEM_3, "`"},       {VK_OEM_4, "["},
      {VK_OEM_5, "\\"},    {VK_OEM_6, "]"},        {VK_OEM_7, "'"},
  };
  return names;
}

// Letters and digits have key codes equal to their ASCII characters. Function keys run from F1 to
// F24, so VK_F1 + 4 gives "F5". An empty result means the key has no name.
std::string KeyToText(std::uint16_t key) {
  if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
    return std::string(1, static_cast<char>(key));
  if (key >= VK_F1 && key <= VK_F1 + 23) return "F" + std::to_string(key - VK_F1 + 1);
  if (key >= VK_NUMPAD0 && key <= VK_NUMPAD0 + 9) return "Num " + std::to_string(key - VK_NUMPAD0);
  for (const KeyName& k : KeyNames())
    if (k.key == key) return k.name;
  return {};
}

}  // namespace

// The low byte is the key, the bits above it the modifiers: scShift and scCtrl with 'S' give
// "Shift+Ctrl+S". A key without a name gives an empty text, even with modifiers.
std::string ShortCutToText(TShortCut Value) {
  std::string key = KeyToText(Value & 0xFF);
  if (key.empty()) return {};
  std::string text;
  if (Value & scShift) text += "Shift+";
  if (Value & scCtrl) text += "Ctrl+";
  if (Value & scAlt) text += "Alt+";
  return text + key;
}

TShortCut TextToShortCut(const std::string& Text) {
  std::string rest = Text;
  TShortCut mods = 0;
  // Modifiers first, in any order and case.
  for (bool more = true; more;) {
    more = false;
    // Each pass strips what it finds and asks for another, so order does not matter:
    // "ctrl+shift+s" loses "ctrl+" in the first pass and "shift+" in the second, leaving "s".
    for (auto [name, bit] : {std::pair{"SHIFT+", scShift}, {"CTRL+", scCtrl}, {"ALT+", scAlt}}) {
      std::string n = name;
      // Strictly longer, so something is left to name the key; "Ctrl+" alone matches no key and
      // ends as scNone.
      if (rest.size() > n.size() && UpperCase(rest.substr(0, n.size())) == n) {
        mods |= bit;
        rest = rest.substr(n.size());
        more = true;
      }
    }
  }
  // Tries every key code through KeyToText, which keeps the two directions in step without a
  // second table.
  for (int key = 1; key < 256; ++key) {
    std::string name = KeyToText(static_cast<std::uint16_t>(key));
    if (!name.empty() && UpperCase(name) == UpperCase(rest))
      return static_cast<TShortCut>(key | mods);
  }
  return scNone;
}

// Used both for measuring and for painting, on the bar and in the windows; the two must agree or
// captions would not fit their rectangles. The negative height asks for a character height of 11
// pixels, as Windows fonts do.
TFont MenuFont() {
  TFont f;
  f.SetName("Tahoma");
  f.SetHeight(-11);
  f.SetColor(clMenuText);
  return f;
}

// --- Items ----------------------------------------------------------------------------

namespace {
// Counts up for the life of the program, so items get different numbers across all menus; system
// menu items replace theirs with an SC_ command.
unsigned NextCommand() {
  static unsigned next = 100;
  return next++;
}
}  // namespace

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner), command_(NextCommand()) {}

TMenuItem::~TMenuItem() {
  // Marks the item as going away, so Changed stays silent from here on.
  Destroying();
  if (parent_) parent_->Remove(this);
  // The items that nobody else frees go with their parent.
  while (!items_.empty()) {
    // Each child is taken off the list and loses its parent before it is deleted, so its
    // destructor does not call Remove on this half-destroyed item. One already being destroyed is
    // only unlinked, since deleting it again would free it twice.
    TMenuItem* child = items_.back();
    items_.pop_back();
    child->parent_ = nullptr;
    if (!child->ComponentState().Contains(csDestroying)) delete child;
  }
}

TMenuItem* TMenuItem::Items(int Index) const {
  if (Index < 0 || Index >= Count())
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return items_[static_cast<std::size_t>(Index)];
}

void TMenuItem::SetCaption(const std::string& Value) {
  if (caption_ == Value) return;
  caption_ = Value;
  Changed();
}

void TMenuItem::SetChecked(bool Value) {
  if (checked_ == Value) return;
  checked_ = Value;
  // Checking a radio item clears the others of its group under the same parent. Their fields are
  // set directly, so the whole switch sends one notification. Unchecking clears nothing else.
  if (Value && radioItem_ && parent_)
    for (TMenuItem* other : parent_->items_)
      if (other != this && other->radioItem_ && other->groupIndex_ == groupIndex_)
        other->checked_ = false;
  Changed();
}

void TMenuItem::SetRadioItem(bool Value) {
  radioItem_ = Value;
  Changed();
}

void TMenuItem::SetDefault(bool Value) {
  if (default_ == Value) return;
  default_ = Value;
  // One default item per menu.
  if (Value && parent_)
    for (TMenuItem* other : parent_->items_)
      if (other != this) other->default_ = false;
  Changed();
}

void TMenuItem::SetEnabled(bool Value) {
  if (enabled_ == Value) return;
  enabled_ = Value;
  Changed();
}

void TMenuItem::SetVisible(bool Value) {
  if (visible_ == Value) return;
  visible_ = Value;
  Changed();
}

void TMenuItem::SetShortCut(TShortCut Value) {
  shortCut_ = Value;
  Changed();
}

void TMenuItem::SetImageIndex(int Value) {
  imageIndex_ = Value;
  Changed();
}

void TMenuItem::Add(TMenuItem* Item) { Insert(Count(), Item); }

void TMenuItem::Insert(int Index, TMenuItem* Item) {
  // These checks come before anything is moved, so a throw leaves both parents as they were.
  if (!Item || Item == this) throw EInvalidOperation("A menu item cannot hold itself");
  // Walks up from this item to the root. Putting an item under one of its own descendants would
  // close a ring, and GetParentMenu would never reach the top.
  for (TMenuItem* p = this; p; p = p->parent_)
    if (p == Item) throw EInvalidOperation("A menu item cannot hold its own parent");
  if (Index < 0 || Index > Count())
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  if (Item->parent_) Item->parent_->Remove(Item);
  items_.insert(items_.begin() + Index, Item);
  Item->parent_ = this;
  Changed();
}

// Unlinks without deleting; the caller then has an item without a parent. An item that is not a
// child here is ignored.
void TMenuItem::Remove(TMenuItem* Item) {
  auto it = std::find(items_.begin(), items_.end(), Item);
  if (it == items_.end()) return;
  items_.erase(it);
  Item->parent_ = nullptr;
  Changed();
}

// The destructor takes the item off this list itself, which is also what makes the loop in Clear
// come to an end.
void TMenuItem::Delete(int Index) { delete Items(Index); }

void TMenuItem::Clear() {
  while (!items_.empty()) delete items_.back();
}

int TMenuItem::IndexOf(const TMenuItem* Item) const {
  auto it = std::find(items_.begin(), items_.end(), Item);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

// Looks at direct children only, ignoring case and the hotkey mark: "open" finds "&Open".
TMenuItem* TMenuItem::Find(const std::string& ACaption) const {
  for (TMenuItem* i : items_)
    if (AnsiSameText(StripHotkey(i->caption_), StripHotkey(ACaption))) return i;
  return nullptr;
}

// Only a root has menu_ set, so the climb must go all the way up. A tree without a TMenu, such as
// a system menu, gives null.
TMenu* TMenuItem::GetParentMenu() const {
  const TMenuItem* i = this;
  while (i->parent_) i = i->parent_;
  return i->menu_;
}

void TMenuItem::Changed() {
  if (ComponentState().Contains(csDestroying)) return;
  if (TMenu* m = GetParentMenu()) m->MenuChanged();
}

void TMenuItem::Click() {
  if (!enabled_) return;
  // Done before OnClick, so the handler sees the new state. A radio item is only ever switched on
  // by a click; other items toggle.
  if (autoCheck_) SetChecked(radioItem_ ? true : !checked_);
  if (OnClick) OnClick(this);
}

void TMenuItem::MeasureItem(TCanvas& Canvas, int& Width, int& Height) {
  if (IsLine()) {
    Width = 20;
    Height = 9;
  } else {
    TFont f = Canvas.GetFont();
    if (default_) f.SetStyle(f.GetStyle() | fsBold);
    Canvas.SetFont(f);
    TRect r;
    DrawControlText(Canvas, caption_, r, DT_SINGLELINE | DT_CALCRECT, true);
    // 22 pixels for the check or image column and 20 for the arrow, the same insets DrawItem uses.
    // A caption 50 wide needs 92; with a short-cut text of 40 it needs 152.
    int w = 22 + r.Width() + 20;
    std::string sc = ShortCutToText(shortCut_);
    if (!sc.empty()) w += 20 + Canvas.TextWidth(sc);
    Width = w;
    Height = std::max(GetSystemMetrics(SM_CYMENU), r.Height() + 6);
  }
  // The handler comes last, so it starts from the computed size and has the final word.
  if (OnMeasureItem) OnMeasureItem(this, &Canvas, Width, Height);
}

void TMenuItem::DrawItem(TCanvas& Canvas, TRect Rect, bool Selected) {
  // A handler replaces the whole drawing, background included.
  if (OnDrawItem) {
    OnDrawItem(this, &Canvas, Rect, Selected);
    return;
  }
  Canvas.GetBrush().SetStyle(bsSolid);
  if (IsLine()) {
    Canvas.GetBrush().SetColor(clMenu);
    Canvas.FillRect(Rect);
    // A groove of two rows, dark above light: for a top of 10 and a height of 9 they are rows 13
    // and 14.
    int y = Rect.Top + Rect.Height() / 2 - 1;
    Canvas.GetBrush().SetColor(clBtnShadow);
    Canvas.FillRect(TRect{Rect.Left + 1, y, Rect.Right - 1, y + 1});
    Canvas.GetBrush().SetColor(clBtnHighlight);
    Canvas.FillRect(TRect{Rect.Left + 1, y + 1, Rect.Right - 1, y + 2});
    return;
  }
  Canvas.GetBrush().SetColor(Selected ? clHighlight : clMenu);
  Canvas.FillRect(Rect);
  // Disabled wins over selected, so the text stays gray under the highlight.
  TColor ink = !enabled_ ? clGrayText : Selected ? clHighlightText : clMenuText;
  TImageList* images = GetParentMenu() ? GetParentMenu()->Images() : nullptr;
  bool hasImage = images && imageIndex_ >= 0 && imageIndex_ < images->GetCount();
  // The check mark (or radio dot), else the image, in the 16-pixel column.
  int cx = Rect.Left + 3, cy = Rect.Top + (Rect.Height() - 16) / 2;
  // An image takes the place of the check mark, so a checked item shows a frame around it instead.
  if (hasImage) {
    if (checked_) {
      Canvas.GetBrush().SetColor(clBtnShadow);
      Canvas.FrameRect(TRect{cx - 1, cy - 1, cx + 17, cy + 17});
    }
    images->Draw(Canvas, cx, cy, imageIndex_, enabled_);
  } else if (checked_) {
    if (radioItem_) {
      Canvas.GetBrush().SetColor(ink);
      Canvas.GetPen().SetColor(ink);
      Canvas.Ellipse(cx + 5, cy + 5, cx + 11, cy + 11);
    } else {
      static const int drop[7] = {2, 3, 4, 3, 2, 1, 0};
      // Draws the tick column by column, each three pixels tall and starting drop[i] rows below cy
      // + 4.
      for (int i = 0; i < 7; ++i)
        for (int k = 0; k < 3; ++k) Canvas.SetPixels(cx + 4 + i, cy + 4 + drop[i] + k, ink);
    }
  }
  TFont f = Canvas.GetFont();
  if (default_) f.SetStyle(f.GetStyle() | fsBold);
  f.SetColor(ink);
  Canvas.SetFont(f);
  Canvas.GetBrush().SetStyle(bsClear);
  TRect text{Rect.Left + 22, Rect.Top, Rect.Right - 20, Rect.Bottom};
  // Under the highlight a disabled item is drawn with the flag of an enabled one, in the gray ink
  // chosen above.
  bool emboss = !enabled_ && !Selected;
  DrawControlText(Canvas, caption_, text, DT_SINGLELINE | DT_VCENTER, !emboss);
  std::string sc = ShortCutToText(shortCut_);
  // Shares the rectangle of the caption but is set to the right; MeasureItem has left 20 pixels
  // between the two. DT_NOPREFIX keeps an ampersand from being read as a hotkey mark.
  if (!sc.empty())
    DrawControlText(Canvas, sc, text, DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX, !emboss);
  if (!items_.empty()) {
    // The arrow of a sub-menu.
    int ax = Rect.Right - 12, ay = Rect.Top + Rect.Height() / 2;
    // Columns of 7, 5, 3 and 1 pixels, which make a triangle pointing right.
    for (int col = 0; col < 4; ++col)
      for (int row = -3 + col; row <= 3 - col; ++row) Canvas.SetPixels(ax + col, ay + row, ink);
  }
}

// --- Menus ----------------------------------------------------------------------------

TMenu::TMenu(TComponent* AOwner)
    : TComponent(AOwner), items_(std::make_unique<TMenuItem>(nullptr)) {
  // The link that GetParentMenu looks for at the top of the tree.
  items_->menu_ = this;
}

TMenu::~TMenu() {
  Destroying();
  items_.reset();
}

namespace {
bool FindShortCut(TMenuItem* parent, TShortCut sc, TMenuItem*& found) {
  for (int i = 0; i < parent->Count(); ++i) {
    TMenuItem* item = parent->Items(i);
    // A hidden or disabled item shuts off everything below it, so short-cuts of its sub-items do
    // not work either.
    if (!item->Visible() || !item->Enabled()) continue;
    // An item with sub-items is not matched itself; the search goes on inside it, depth first.
    if (item->ShortCut() == sc && item->Count() == 0) {
      found = item;
      return true;
    }
    if (FindShortCut(item, sc, found)) return true;
  }
  return false;
}

// Unlike FindShortCut, also finds hidden and disabled items, which EnableMenuItem needs in order
// to switch one on again.
TMenuItem* FindCommand(TMenuItem* parent, unsigned command) {
  for (int i = 0; i < parent->Count(); ++i) {
    TMenuItem* item = parent->Items(i);
    if (item->Command() == command) return item;
    if (TMenuItem* deeper = FindCommand(item, command)) return deeper;
  }
  return nullptr;
}
}  // namespace

bool TMenu::IsShortCut(std::uint16_t Key, TShiftState Shift) {
  // Keeps just the three modifiers, so other flags in the set cannot spoil the comparison.
  TShiftState mods = Shift * TShiftState{ssShift, ssCtrl, ssAlt};
  TShortCut sc = ShortCut(Key, mods);
  // sc equals Key when no modifier is held. F5, Insert and Delete then still go on to the search,
  // while a plain letter is left for typing.
  if (sc == scNone || sc == Key) {
    // A plain key is a short-cut only when it is a function key.
    if (!(Key >= VK_F1 && Key <= VK_F1 + 23) && Key != VK_DELETE && Key != VK_INSERT) return false;
  }
  TMenuItem* found = nullptr;
  if (!FindShortCut(items_.get(), sc, found)) return false;
  // The click happens here; true tells the caller that the key has been used up.
  found->Click();
  return true;
}

TMenuItem* TMenu::FindItem(unsigned Command) const { return FindCommand(items_.get(), Command); }

// Calls OnClick directly and not Click, so opening a sub-menu neither toggles an AutoCheck item
// nor depends on Enabled.
bool TMenu::DispatchPopup(TMenuItem* Item) {
  if (!Item || Item->GetParentMenu() != this) return false;
  if (Item->OnClick) Item->OnClick(Item);
  return true;
}

// Nothing to refresh for a popup, which is measured anew each time it opens; TMainMenu overrides
// this.
void TMenu::MenuChanged() {}

TMainMenu::TMainMenu(TComponent* AOwner) : TMenu(AOwner) {}

TMainMenu::~TMainMenu() {
  // Detaches from the form first, before the base destructor frees the items.
  if (form_) form_->SetMenu(nullptr);
}

void TMainMenu::MenuChanged() {
  if (form_) form_->MenuChanged();
}

TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner) {}

void TPopupMenu::Notification(TComponent* AComponent, TOperation Operation) {
  TMenu::Notification(AComponent, Operation);
  // Drops the pointer when the component is destroyed; Popup asks for this notice.
  if (Operation == opRemove && AComponent == popupComponent_) popupComponent_ = nullptr;
}

void TPopupMenu::Popup(int X, int Y) {
  // Runs before anything is measured, so the handler may still change the items.
  if (OnPopup) OnPopup(this);
  // The form that owns the menu's windows: the popup component's, else
  // the active one.
  HWND owner = 0;
  if (auto* c = dynamic_cast<TControl*>(popupComponent_))
    if (TForm* f = GetParentForm(c); f && f->HandleAllocated()) owner = f->Handle();
  if (!owner) owner = GetActiveWindow();
  TPoint at{X, Y};
  if (alignment_ != paLeft) {
    // Measured as the menu window will be.
    TBitmap scratch(1, 1);
    TCanvas& c = scratch.GetCanvas();
    int width = 0;
    for (int i = 0; i < Items()->Count(); ++i) {
      TMenuItem* item = Items()->Items(i);
      if (!item->Visible()) continue;
      c.SetFont(MenuFont());
      int w = 0, h = 0;
      item->MeasureItem(c, w, h);
      width = std::max(width, w);
    }
    // Adds the 3-pixel margins on both sides. Items 100 wide make 106, so paRight moves the menu
    // 106 to the left and centring moves it 53.
    width += 6;
    at.X -= alignment_ == paRight ? width : width / 2;
  }
  // Registered before the menu loop starts, because the component may be destroyed while the menu
  // is open.
  if (popupComponent_) popupComponent_->FreeNotification(this);
  if (TMenuItem* chosen = TrackMenu(Items(), at, owner)) chosen->Click();
}

// --- The system menu --------------------------------------------------------------------

namespace {

// Owns the system menus by window; GetSystemMenu hands out plain pointers into it.
struct SystemMenus {
  std::map<HWND, std::unique_ptr<TMenuItem>> menus;
};

SystemMenus& Systems() {
  static SystemMenus s;
  return s;
}

std::unique_ptr<TMenuItem> MakeSystemMenu() {
  auto root = std::make_unique<TMenuItem>(nullptr);
  const std::pair<const char*, WPARAM> items[] = {
      {"&Obnovit", SC_RESTORE},        {"&Přesunout", SC_MOVE},         {"&Velikost", SC_SIZE},
      {"&Minimalizovat", SC_MINIMIZE}, {"Ma&ximalizovat", SC_MAXIMIZE}, {"-", 0},
      {"&Zavřít", SC_CLOSE},
  };
  // The items have no owner, so the root frees them. The separator has no command of its own and
  // keeps its automatic number.
  for (auto [caption, command] : items) {
    auto* item = new TMenuItem(nullptr);
    item->SetCaption(caption);
    if (command) item->SetCommand(static_cast<unsigned>(command));
    if (command == SC_CLOSE) {
      // VK_F1 + 3 is F4, so the item shows Alt+F4.
      item->SetShortCut(ShortCut(VK_F1 + 3, TShiftState{ssAlt}));
      item->SetDefault(true);
    }
    root->Add(item);
  }
  return root;
}

// By position it reaches direct children only, by command the whole tree. Id is unsigned, so one
// comparison with the count is enough.
TMenuItem* ItemOf(HMENU Menu, UINT Id, UINT Flags) {
  if (!Menu) return nullptr;
  if (Flags & MF_BYPOSITION)
    return Id < static_cast<UINT>(Menu->Count()) ? Menu->Items(static_cast<int>(Id)) : nullptr;
  return FindCommand(Menu, Id);
}

}  // namespace

HMENU GetSystemMenu(HWND Wnd, bool Revert) {
  if (!IsWindow(Wnd) || (GetWindowLongPtr(Wnd, GWL_STYLE) & WS_CHILD)) return nullptr;
  auto& menus = Systems().menus;
  // Windows that went away leave their menus behind: drop them.
  for (auto it = menus.begin(); it != menus.end();)
    it = IsWindow(it->first) ? std::next(it) : menus.erase(it);
  auto& slot = menus[Wnd];
  // Built on first use and then kept, with the changes made to it. Revert puts a fresh menu in its
  // place and frees the old one, so pointers from earlier calls are no longer valid.
  if (!slot || Revert) slot = MakeSystemMenu();
  return slot.get();
}

// Returns the state before the change, or -1 when there is no such item. Items have a single
// enabled flag, so one switched off with MF_DISABLED is later reported as MF_GRAYED.
int EnableMenuItem(HMENU Menu, UINT IDEnableItem, UINT Enable) {
  TMenuItem* item = ItemOf(Menu, IDEnableItem, Enable);
  if (!item) return -1;
  int before = item->Enabled() ? MF_ENABLED : MF_GRAYED;
  item->SetEnabled(!(Enable & (MF_GRAYED | MF_DISABLED)));
  return before;
}
