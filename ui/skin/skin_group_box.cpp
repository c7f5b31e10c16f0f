/*
 * Draws a captioned frame round its child controls and, in the check and radio groups, keeps one
 * button per line of a string list. A change to the list fires its OnChange, which runs
 * SyncButtons to add or delete buttons, renew captions and sizes, and lay them out in columns.
 * Look changes pass through SetUIStyle to the virtual ApplyUIStyle, which also restyles the
 * buttons. The file theme is not owned: a box registers for its removal notice and returns to
 * DeepBlue when it goes. The radio group differs in the button class it creates and in the item
 * that takes the focus.
 */
#include "ui/skin/skin_group_box.h"

#include <algorithm>
#include <cstdlib>

#include "ui/skin/control_helpers.h"
#include "ui/skin/file_theme.h"
#include "ui/skin/skin_control_classes.h"

namespace {

constexpr int kSkinControlBorderColor = 22;  // "SKIN2_CONTROLBORDERCOLOR"
constexpr int kSkinControlFontColor = 23;    // "SKIN2_CONTROLFONTCOLOR"

}  // namespace

// --- TscCustomGroupBox -------------------------------------------------------------------

TscCustomGroupBox::TscCustomGroupBox(TComponent* AOwner) : TscCustomPanel(AOwner) {
  SetCaption(" ");
  SetBounds(Left(), Top(), 185, 105);
  SetParentColor(true);
  SetTabStop(false);
  // Sets the field only; no colours are read until SetUIStyle runs, so a new box starts with the
  // black border.
  uiStyle_ = GetFormUIStyle(AOwner);
}

TscCustomGroupBox::~TscCustomGroupBox() {
  if (fileTheme_) fileTheme_->RemoveFreeNotification(this);
}

void TscCustomGroupBox::SetBorderColor(TColor Value) {
  borderColor_ = Value;
  Invalidate();
}

void TscCustomGroupBox::SetGroupCaption(const std::string& Value) {
  caption_ = Value;
  Invalidate();
}

void TscCustomGroupBox::SetFontColor(TColor Value) {
  Font()->SetColor(Value);
  FontChanged();
}

void TscCustomGroupBox::SetUIStyle(TscUIStyle Value) {
  uiStyle_ = Value;
  ApplyUIStyle(uiStyle_, fileTheme_);
}

// Null detaches the theme. Registering for the free notification is what lets Notification clear
// the pointer later, and SetUIStyle with the unchanged style makes the colours be read again from
// the new source.
void TscCustomGroupBox::SetFileTheme(TscFileTheme* Value) {
  if (fileTheme_) fileTheme_->RemoveFreeNotification(this);
  fileTheme_ = Value;
  if (fileTheme_) fileTheme_->FreeNotification(this);
  SetUIStyle(uiStyle_);
}

// Both branches overwrite the border and font colours, so colours set by hand last only until the
// next style or theme change. `effective` is filled in by UsesFileTheme and names the built-in
// look for the second branch.
void TscCustomGroupBox::ApplyUIStyle(TscUIStyle Style, TscFileTheme* Theme) {
  SpreadUIStyle(this, Style, Theme);
  TscUIStyle effective;
  if (TscFileTheme::UsesFileTheme(Theme, Style, effective)) {
    borderColor_ = Theme->GetColor(kSkinControlBorderColor);
    SetFontColor(Theme->GetColor(kSkinControlFontColor));
  } else {
    borderColor_ = GetBuiltinThemeColor(effective, 25);
    SetFontColor(GetBuiltinThemeColor(effective, 27));
  }
  Invalidate();
}

void TscCustomGroupBox::Notification(TComponent* AComponent, TOperation Operation) {
  TscCustomPanel::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == fileTheme_) {
    // Cleared before restyling, because SetUIStyle hands fileTheme_ on and would otherwise read
    // colours from a component that is being destroyed.
    fileTheme_ = nullptr;
    SpreadUIStyle(this, DeepBlue, nullptr);
    SetUIStyle(DeepBlue);
  }
}

// The pixel height of the font, whatever the sign it is stored with. When only a point size is set
// it is converted at 96 dots per inch: size 9 gives 9 * 96 / 72 = 12.
int TscCustomGroupBox::FontHeight() const {
  TFont f = GetFont();
  if (f.GetHeight() != 0) return std::abs(f.GetHeight());
  return std::abs(f.GetSize() * 96 / 72);
}

// Keeps aligned children clear of the frame and the caption. With a 12-pixel font the top moves
// down 17 pixels, below the frame line that Paint puts at y = 7.
void TscCustomGroupBox::AdjustClientRect(TRect& Rect) const {
  Rect.Left += 3;
  Rect.Right -= 3;
  Rect.Bottom -= 3;
  Rect.Top += FontHeight() + 5;
}

void TscCustomGroupBox::Paint() {
  const TRect r = Rect(0, 0, Width(), Height());
  TCanvas& c = *Canvas();
  if (Transparent()) {
    TscCustomPanel::Paint();
  } else {
    c.GetBrush().SetStyle(bsSolid);
    c.GetBrush().SetColor(Color());
    c.FillRect(r);
  }
  c.SetFont(GetFont());
  const int captionWidth = caption_.empty() ? 0 : c.TextWidth(caption_);
  // The top line runs through the middle of the caption. The pen starts just left of the text,
  // goes round by the left, bottom and right edges and comes back to the caption's end. A caption
  // 40 pixels wide fills x = 5 to 45 and the line stops at 46, which leaves the gap; without a
  // caption it runs on to the left edge and closes the frame.
  const int y = r.Top + FontHeight() / 2 + 1;
  c.GetPen().SetColor(borderColor_);
  c.MoveTo(r.Left + 2, y);
  c.LineTo(r.Left, y);
  c.LineTo(r.Left, r.Bottom - 1);
  c.LineTo(r.Right - 1, r.Bottom - 1);
  c.LineTo(r.Right - 1, y);
  c.LineTo(caption_.empty() ? r.Left : r.Left + 6 + captionWidth, y);
  if (!caption_.empty()) {
    if (!Enabled()) c.GetFont().SetColor(0x808080);
    c.GetBrush().SetStyle(bsClear);
    c.TextOut(5, 0, caption_);
  }
}

void TscCustomGroupBox::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case CM_FONTCHANGED:
      // AdjustClientRect depends on the font height, so children have to be aligned again when the
      // font changes.
      Realign();
      Invalidate();
      break;
    default:
      break;
  }
  TscCustomPanel::WndProc(Message);
}

// --- item buttons ------------------------------------------------------------------------

TscCheckGroupButton::TscCheckGroupButton(TComponent* AOwner, TscCheckGroup* Group)
    : TscCheckBox(AOwner), group_(Group ? Group : dynamic_cast<TscCheckGroup*>(AOwner)) {}

// The group stays null when none is given and the owner is no check group; ShowsFocus and Toggle
// test for that, and such a button toggles freely.
TscRadioGroupButton::TscRadioGroupButton(TComponent* AOwner, TscCheckGroup* Group)
    : TscRadioButton(AOwner), group_(Group ? Group : dynamic_cast<TscCheckGroup*>(AOwner)) {}

bool TscRadioGroupButton::ShowsFocus() const {
  return Checked() && (Focused() || (group_ && group_->Focused()));
}

void TscRadioGroupButton::Toggle() {
  if (!group_ || group_->CanSelectItem()) TscRadioButton::Toggle();
}

// --- TscCheckGroup -----------------------------------------------------------------------

TscCheckGroup::TscCheckGroup(TComponent* AOwner)
    : TscCustomGroupBox(AOwner), items_(std::make_unique<TStringList>()) {
  items_->OnChange = [this](TObject*) { SyncButtons(); };
  SetTransparent(false);
  SetParentColor(true);
  SetTabStop(true);
}

// buttons_ is declared after items_ and is therefore destroyed first. Without this line a change
// event raised while the list is freed would run SyncButtons on a dead vector.
TscCheckGroup::~TscCheckGroup() { items_->OnChange = nullptr; }

void TscCheckGroup::SetItems(const TStrings* Value) {
  if (Value) items_->Assign(const_cast<TStrings*>(Value));
}

void TscCheckGroup::SetColumns(int Value) {
  // LayoutButtons divides by columns_, so it must never fall below 1.
  if (Value < 1) return;
  columns_ = Value;
  LayoutButtons();
}

void TscCheckGroup::SetTopMargin(int Value) {
  if (Value < 0) return;
  topMargin_ = Value;
  LayoutButtons();
}

void TscCheckGroup::SetItemCursor(int Value) {
  itemCursor_ = Value;
  for (TscCheckBox* b : buttons_) b->SetCursor(Value);
}

void TscCheckGroup::SetTransparent(bool Value) {
  TscCustomGroupBox::SetTransparent(Value);
  for (TscCheckBox* b : buttons_) b->SetTransparent(Value);
}

// Buttons uses a checked lookup, so an index outside the list throws std::out_of_range.
void TscCheckGroup::SetItemEnabled(int Index, bool Enabled) { Buttons(Index)->SetEnabled(Enabled); }

TscCheckBox* TscCheckGroup::CreateItemButton() { return new TscCheckGroupButton(this, this); }

void TscCheckGroup::GroupClicked() {
  ItemClicked();
  if (!ComponentState().Contains(csLoading) && OnClick) OnClick(this);
}

// Buttons pair with lines by position, not by text. If the second of two lines is checked and a
// line is inserted at the front, a third button is added at the end, the captions shift, and the
// second button stays checked under its new caption.
void TscCheckGroup::SyncButtons() {
  bool created = false;
  while (static_cast<int>(buttons_.size()) < items_->Count()) {
    TscCheckBox* b = CreateItemButton();
    b->SetParent(this);
    b->SetFont(GetFont());
    b->SetAutoSize(true);
    b->SetFileTheme(FileTheme());
    b->SetUIStyle(UIStyle());
    b->SetTransparent(Transparent());
    b->SetParentColor(true);
    // Only the group is a tab stop; FocusItem passes the focus on to a button.
    b->SetTabStop(false);
    b->OnClick = [this](TObject*) { GroupClicked(); };
    b->SetCursor(itemCursor_);
    buttons_.push_back(b);
    created = true;
  }
  while (static_cast<int>(buttons_.size()) > items_->Count()) {
    TscCheckBox* b = buttons_.back();
    // Taken out of the vector before the delete, since the button's removal notice reaches
    // Notification, which would erase the entry itself and leave pop_back to drop another button.
    buttons_.pop_back();
    delete b;
  }
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    buttons_[i]->SetCaption(items_->Strings(static_cast<int>(i)));
    buttons_[i]->SetAutoSize(true);
    const TSize size = buttons_[i]->AutoSizeExtent();
    buttons_[i]->SetBounds(buttons_[i]->Left(), buttons_[i]->Top(), size.cx, size.cy);
  }
  LayoutButtons();
  if (created) {
    // Two flips end at the original value, but push a changed setting through the panel and every
    // button, the new ones included.
    SetTransparent(!Transparent());
    SetTransparent(!Transparent());
  }
}

void TscCheckGroup::LayoutButtons() {
  // With no buttons `rows` would be 0 and the divisions below would fail.
  if (buttons_.empty()) return;
  TRect content = ClientRect();
  content.Left += 3;
  content.Top += FontHeight();
  content.Right -= 2;
  content.Bottom -= 2;
  const int y0 = content.Top + topMargin_;
  const int count = static_cast<int>(buttons_.size());
  const int columnWidth = (Width() - 10) / columns_;
  // Rounded up, so 5 items in 2 columns take 3 rows: items 0 to 2 fill the first column, 3 and 4
  // the second.
  const int rows = (count + columns_ - 1) / columns_;
  const int rowHeight = (content.Bottom - y0) / rows;
  // Half of the pixels left over by the row division go above the first row. In a client area 105
  // high with a 12-pixel font and margin 8, y0 is 20 and 83 pixels remain; 3 rows of 27 leave 2,
  // so the rows start at 21, 48 and 75.
  const int firstTop = y0 + ((content.Bottom - y0) % rows) / 2;
  for (int i = 0; i < count; ++i) {
    TscCheckBox* b = buttons_[static_cast<std::size_t>(i)];
    const int column = i / rows, row = i % rows;
    b->SetBounds(column * columnWidth + 8, row * rowHeight + firstTop, b->Width(), b->Height());
  }
}

void TscCheckGroup::ApplyUIStyle(TscUIStyle Style, TscFileTheme* Theme) {
  TscCustomGroupBox::ApplyUIStyle(Style, Theme);
  for (TscCheckBox* b : buttons_) {
    b->SetFileTheme(Theme);
    b->SetUIStyle(Style);
    b->SetColor(Color());
  }
}

void TscCheckGroup::Resize() {
  TscCustomGroupBox::Resize();
  LayoutButtons();
}

void TscCheckGroup::FocusItem() {
  // Only the first button is tried; if it cannot take the focus, the focus stays on the group.
  if (items_->Count() > 0 && buttons_[0]->CanFocus()) buttons_[0]->SetFocus();
}

void TscCheckGroup::WndProc(TMessage& Message) {
  TscCustomGroupBox::WndProc(Message);
  switch (Message.Msg) {
    case WM_SETFOCUS:
      FocusItem();
      break;
    case CM_FONTCHANGED:
      for (TscCheckBox* b : buttons_) b->SetFont(GetFont());
      break;
    default:
      break;
  }
}

void TscCheckGroup::Notification(TComponent* AComponent, TOperation Operation) {
  TscCustomGroupBox::Notification(AComponent, Operation);
  // Drops a button that is freed outside SyncButtons, so no dangling pointer stays behind. The
  // line remains in the list, and the next list change creates a button again.
  if (Operation == opRemove)
    std::erase_if(buttons_, [AComponent](TscCheckBox* b) {
      return static_cast<TComponent*>(b) == AComponent;
    });
}

// --- TscRadioGroup -----------------------------------------------------------------------

TscRadioGroup::TscRadioGroup(TComponent* AOwner) : TscCheckGroup(AOwner) {}

TscCheckBox* TscRadioGroup::CreateItemButton() { return new TscRadioGroupButton(this, this); }

int TscRadioGroup::ItemIndex() const {
  for (int i = 0; i < ButtonCount(); ++i)
    if (Buttons(i)->Checked()) return i;
  return -1;
}

void TscRadioGroup::SetItemIndex(int Value) {
  if (Value < -1 || Value >= Items()->Count()) return;
  if (Value == -1) {
    for (int i = 0; i < ButtonCount(); ++i) Buttons(i)->SetChecked(false);
    return;
  }
  // Nothing here unchecks the previous item; that is left to the radio button.
  Buttons(Value)->SetChecked(true);
}

// With no item checked the focus stays on the group, so moving into the group does not select
// anything.
void TscRadioGroup::FocusItem() {
  const int index = ItemIndex();
  if (index >= 0 && index < Items()->Count() && Buttons(index)->CanFocus())
    Buttons(index)->SetFocus();
}
