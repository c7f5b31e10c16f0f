/*
 * Turns the lines of a string list into radio buttons and keeps itemIndex_ in step with them. A
 * change of the list goes through UpdateButtons, a user's click comes back from the button through
 * ButtonChecked, and SetItemIndex drives the buttons from code. While updating_ is set,
 * ButtonChecked ignores reports. During loading the index is only stored, and Loaded applies it
 * once the buttons exist.
 */
#include "platform/gui/radio_group.h"

#include <algorithm>

#include "platform/gui/radio_button.h"

class TCustomRadioGroup::TGroupButton : public TRadioButton {
 public:
  TGroupButton(TCustomRadioGroup* Group, int Index)
      : TRadioButton(Group), group_(Group), index_(Index) {
    SetParentColor(true);
  }
  void SetIndex(int Index) { index_ = Index; }

 protected:
  // A click on the button already checked leaves `was` true and is not reported, so the group
  // raises no second Click.
  void Click() override {
    bool was = Checked();
    TRadioButton::Click();
    if (!was && Checked()) group_->ButtonChecked(index_);
  }
  void KeyPress(char& Key) override {
    TRadioButton::KeyPress(Key);
    group_->KeyPress(Key);
  }

 private:
  TCustomRadioGroup* group_;
  int index_;
};

TCustomRadioGroup::TCustomRadioGroup(TComponent* AOwner)
    : TCustomGroupBox(AOwner), items_(std::make_unique<TStringList>()) {
  items_->OnChange = [this](TObject*) {
    if (!ComponentState().Contains(csDestroying)) UpdateButtons();
  };
}

// The list is freed after this body runs, so it is unhooked first and cannot call into a
// half-destroyed group.
TCustomRadioGroup::~TCustomRadioGroup() { items_->OnChange = nullptr; }

TRadioButton* TCustomRadioGroup::Buttons(int Index) const {
  return Index >= 0 && Index < static_cast<int>(buttons_.size())
             ? buttons_[static_cast<std::size_t>(Index)]
             : nullptr;
}

void TCustomRadioGroup::SetItemIndex(int Value) {
  if (ComponentState().Contains(csLoading)) {
    itemIndex_ = Value;
    return;
  }
  // With three buttons, 7 becomes 2 and -5 becomes -1; with no buttons the result is -1.
  Value = std::clamp(Value, -1, static_cast<int>(buttons_.size()) - 1);
  if (Value == itemIndex_) return;
  updating_ = true;
  if (Value < 0) {
    // Checking another button unchecks the old one by itself; only -1 needs this step, and
    // itemIndex_ must still hold the old choice here.
    if (TRadioButton* b = Buttons(itemIndex_)) b->SetChecked(false);
  } else {
    buttons_[static_cast<std::size_t>(Value)]->SetChecked(true);
  }
  updating_ = false;
  itemIndex_ = Value;
  Click();
}

void TCustomRadioGroup::SetColumns(int Value) {
  Value = std::clamp(Value, 1, 16);
  if (columns_ == Value) return;
  columns_ = Value;
  ArrangeButtons();
}

void TCustomRadioGroup::ButtonChecked(int Index) {
  if (updating_) return;
  itemIndex_ = Index;
  Click();
}

// Buttons are reused and only added or deleted at the end, so the choice goes by position and not
// by text. A choice past the new end becomes -1 without a Click of the group.
void TCustomRadioGroup::UpdateButtons() {
  const int count = items_->Count();
  while (static_cast<int>(buttons_.size()) > count) {
    delete buttons_.back();
    buttons_.pop_back();
  }
  while (static_cast<int>(buttons_.size()) < count) {
    auto* b = new TGroupButton(this, static_cast<int>(buttons_.size()));
    b->SetParent(this);
    buttons_.push_back(b);
  }
  updating_ = true;
  for (int i = 0; i < count; ++i) {
    auto* b = buttons_[static_cast<std::size_t>(i)];
    b->SetIndex(i);
    b->SetCaption(items_->Strings(i));
  }
  if (itemIndex_ >= count) itemIndex_ = -1;
  for (int i = 0; i < count; ++i)
    buttons_[static_cast<std::size_t>(i)]->SetChecked(i == itemIndex_);
  updating_ = false;
  ArrangeButtons();
}

void TCustomRadioGroup::ArrangeButtons() {
  if (buttons_.empty()) return;
  TRect r = ClientRect();
  AdjustClientRect(r);
  const int count = static_cast<int>(buttons_.size());
  // Rounds up, and columns fill downwards: 5 items in 2 columns give 3 rows, so item 3 opens
  // column 1. The return on no buttons keeps rows from being zero.
  const int rows = (count + columns_ - 1) / columns_;
  const int width = std::max(0, (r.Width() - 8) / columns_);
  const int height = std::max(1, r.Height() / rows);
  for (int i = 0; i < count; ++i) {
    int col = i / rows, row = i % rows;
    buttons_[static_cast<std::size_t>(i)]->SetBounds(
        r.Left + 6 + col * width, r.Top + row * height + (height - 17) / 2, width, 17);
  }
}

void TCustomRadioGroup::Loaded() {
  TCustomGroupBox::Loaded();
  // A stored index outside the items ends as -1; it is not clamped as in SetItemIndex.
  int wanted = itemIndex_;
  itemIndex_ = -1;
  UpdateButtons();
  if (wanted >= 0 && wanted < static_cast<int>(buttons_.size())) {
    updating_ = true;
    buttons_[static_cast<std::size_t>(wanted)]->SetChecked(true);
    updating_ = false;
    itemIndex_ = wanted;
  }
}

void TCustomRadioGroup::WndProc(TMessage& Message) {
  TCustomGroupBox::WndProc(Message);
  if (Message.Msg == WM_SIZE || Message.Msg == CM_FONTCHANGED ||
      Message.Msg == CM_PARENTFONTCHANGED)
    ArrangeButtons();
}
