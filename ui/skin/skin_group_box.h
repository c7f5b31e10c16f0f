#pragma once
// Group boxes of the skinned controls, built on the skinned panel:
//   `TscCustomGroupBox` (published as `TscGroupBox`): a frame with the
//   caption in its top line;
//   `TscCheckGroup`: one check box per line of Items, laid out in columns
//   (filled top to bottom first);
//   `TscRadioGroup`: the same with radio buttons and ItemIndex.
// User-interface thread only.

#include <memory>
#include <vector>

#include "platform/rtl/string_list.h"
#include "ui/skin/skin_check_box.h"
#include "ui/skin/skin_panel.h"

class TscCheckGroup;

class TscCustomGroupBox : public TscCustomPanel {
 public:
  explicit TscCustomGroupBox(TComponent* AOwner);
  ~TscCustomGroupBox() override;

  TColor BorderColor() const { return borderColor_; }
  void SetBorderColor(TColor Value);
  // The caption drawn in the frame (kept apart from the control's text).
  const std::string& GroupCaption() const { return caption_; }
  void SetGroupCaption(const std::string& Value);
  TscUIStyle UIStyle() const { return uiStyle_; }
  void SetUIStyle(TscUIStyle Value);
  TscFileTheme* FileTheme() const { return fileTheme_; }
  void SetFileTheme(TscFileTheme* Value);
  TColor FontColor() const { return GetFont().GetColor(); }
  void SetFontColor(TColor Value);

 protected:
  // Hands the look to the children, then takes the frame and font colours.
  virtual void ApplyUIStyle(TscUIStyle Style, TscFileTheme* Theme);
  void AdjustClientRect(TRect& Rect) const override;
  void Paint() override;
  void WndProc(TMessage& Message) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  int FontHeight() const;

 private:
  TColor borderColor_ = clBlack;
  std::string caption_;
  TscUIStyle uiStyle_ = DeepBlue;
  TscFileTheme* fileTheme_ = nullptr;
};

class TscGroupBox : public TscCustomGroupBox {
 public:
  using TscCustomGroupBox::TscCustomGroupBox;
};

// An item button of a check group.
class TscCheckGroupButton : public TscCheckBox {
 public:
  // The group is the owner unless given.
  explicit TscCheckGroupButton(TComponent* AOwner, TscCheckGroup* Group = nullptr);
  TscCheckGroup* Group() const { return group_; }

 protected:
  // While it has the focus.
  bool ShowsFocus() const override { return Focused(); }

 private:
  TscCheckGroup* group_;
};

// An item button of a radio group.
class TscRadioGroupButton : public TscRadioButton {
 public:
  explicit TscRadioGroupButton(TComponent* AOwner, TscCheckGroup* Group = nullptr);
  TscCheckGroup* Group() const { return group_; }

 protected:
  // While checked and it or its group has the focus.
  bool ShowsFocus() const override;
  // Only when the group lets an item be selected.
  void Toggle() override;

 private:
  TscCheckGroup* group_;
};

class TscCheckGroup : public TscCustomGroupBox {
 public:
  explicit TscCheckGroup(TComponent* AOwner);
  ~TscCheckGroup() override;

  // One item button per line; assigning copies the lines.
  TStringList* Items() const { return items_.get(); }
  void SetItems(const TStrings* Value);
  // Values below 1 are ignored.
  int Columns() const { return columns_; }
  void SetColumns(int Value);
  // Values below 0 are ignored.
  int TopMargin() const { return topMargin_; }
  void SetTopMargin(int Value);
  int ItemCursor() const { return itemCursor_; }
  void SetItemCursor(int Value);
  void SetTransparent(bool Value) override;

  int ButtonCount() const { return static_cast<int>(buttons_.size()); }
  TscCheckBox* Buttons(int Index) const { return buttons_.at(static_cast<std::size_t>(Index)); }
  void SetItemEnabled(int Index, bool Enabled);
  bool ItemEnabled(int Index) const { return Buttons(Index)->Enabled(); }
  // Whether the item is checked.
  bool Checked(int Index) const { return Buttons(Index)->Checked(); }
  void SetChecked(int Index, bool Value) { Buttons(Index)->SetChecked(Value); }

  // An item changed or the group was clicked: ItemClicked, then OnClick
  // unless the form is being read.
  void GroupClicked();
  void Click() override { GroupClicked(); }

  virtual bool CanSelectItem() const { return true; }

 protected:
  virtual void ItemClicked() {}
  virtual TscCheckBox* CreateItemButton();
  // The focus arriving at the group goes on to an item.
  virtual void FocusItem();

  void ApplyUIStyle(TscUIStyle Style, TscFileTheme* Theme) override;
  void Resize() override;
  void WndProc(TMessage& Message) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void LayoutButtons();

 private:
  void SyncButtons();

  std::unique_ptr<TStringList> items_;
  std::vector<TscCheckBox*> buttons_;
  int columns_ = 1;
  int topMargin_ = 8;
  int itemCursor_ = 0;
};

class TscRadioGroup : public TscCheckGroup {
 public:
  explicit TscRadioGroup(TComponent* AOwner);

  // The first checked item in line order; -1 when none is.
  int ItemIndex() const;
  // -1 unchecks every item; values below -1 or past the last line are
  // ignored.
  void SetItemIndex(int Value);

 protected:
  TscCheckBox* CreateItemButton() override;
  void FocusItem() override;
};
