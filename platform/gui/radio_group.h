#pragma once
// `TCustomRadioGroup`: a group box holding one radio button per line of
// Items, in Columns columns; ItemIndex is the checked one (-1: none).
// Checking a button (by the user or by setting ItemIndex) raises OnClick,
// except while the form is being read. `TRadioGroup` publishes it.

#include <memory>
#include <vector>

#include "platform/gui/group_box.h"
#include "platform/rtl/string_list.h"

class TRadioButton;

class TCustomRadioGroup : public TCustomGroupBox {
 public:
  explicit TCustomRadioGroup(TComponent* AOwner);
  ~TCustomRadioGroup() override;

  TStrings* Items() const { return items_.get(); }
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int Value);
  int Columns() const { return columns_; }
  void SetColumns(int Value);
  // The radio button of an item (the group owns them).
  TRadioButton* Buttons(int Index) const;

 protected:
  void Loaded() override;
  void WndProc(TMessage& Message) override;
  // Places the buttons in columns inside the frame.
  virtual void ArrangeButtons();

 private:
  class TGroupButton;
  void UpdateButtons();
  void ButtonChecked(int Index);

  std::unique_ptr<TStringList> items_;
  std::vector<TGroupButton*> buttons_;
  int itemIndex_ = -1;
  int columns_ = 1;
  bool updating_ = false;
};

class TRadioGroup : public TCustomRadioGroup {
 public:
  using TCustomRadioGroup::TCustomRadioGroup;
};
