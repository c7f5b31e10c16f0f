#pragma once
// The skinned data navigator: a row of ten skinned buttons that move
// through and edit the dataset of a data source (first, prior, next, last,
// insert, delete, edit, post, cancel, refresh), enabled by what the
// dataset allows now. Prior and next repeat while held. The buttons share
// the navigator's width; the arrow keys move the focused button and Space
// clicks it. User-interface thread only.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/data/data_link.h"
#include "platform/gui/custom_panel.h"
#include "ui/skin/skin_button.h"
#include "ui/skin/theme.h"

class TDataSource;
class TTimer;
class TscDBNavigator;
class TscFileTheme;

enum TNavigateBtn {
  nbFirst,
  nbPrior,
  nbNext,
  nbLast,
  nbInsert,
  nbDelete,
  nbEdit,
  nbPost,
  nbCancel,
  nbRefresh
};
using TButtonSet = TSet<TNavigateBtn>;
using ENavClick = std::function<void(TObject* Sender, TNavigateBtn Button)>;

class TscNavButton : public TscButton {
 public:
  TscNavButton(TComponent* AOwner, TscDBNavigator* Navigator, TNavigateBtn Index);
  TNavigateBtn Index() const { return index_; }
  bool Repeats() const { return repeats_; }
  void SetRepeats(bool Value) { repeats_ = Value; }
  TTimer* NavRepeatTimer() const { return timer_.get(); }

 protected:
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void DrawFocus(TCanvas& Canvas) override;

 private:
  void Tick();
  TscDBNavigator* navigator_;
  TNavigateBtn index_;
  bool repeats_ = false;
  std::unique_ptr<TTimer> timer_;
};

class TscNavDataLink : public TDataLink {
 public:
  explicit TscNavDataLink(TscDBNavigator* Navigator) : navigator_(Navigator) {}

 protected:
  void ActiveChanged() override;
  void DataSetChanged() override;
  void EditingChanged() override;

 private:
  TscDBNavigator* navigator_;
};

class TscDBNavigator : public TCustomPanel {
 public:
  explicit TscDBNavigator(TComponent* AOwner);
  ~TscDBNavigator() override;

  TscUIStyle UIStyle() const { return uiStyle_; }
  void SetUIStyle(TscUIStyle Value);
  TscFileTheme* FileTheme() const { return fileTheme_; }
  void SetFileTheme(TscFileTheme* Value);
  TDataSource* DataSource() const { return link_->DataSource(); }
  void SetDataSource(TDataSource* Value);
  TButtonSet VisibleButtons() const { return visible_; }
  void SetVisibleButtons(TButtonSet Value);
  bool ConfirmDelete() const { return confirmDelete_; }
  void SetConfirmDelete(bool Value) { confirmDelete_ = Value; }
  // Non-empty lines replace the default hints of the buttons of the same
  // index (at most ten); the default list itself clears the custom one.
  const std::vector<std::string>& Hints() const { return hints_; }
  void SetHints(const std::vector<std::string>& Value);
  static const std::vector<std::string>& DefaultHints();

  TscNavButton* Button(TNavigateBtn Which) const { return buttons_[Which]; }
  int ButtonWidth() const { return buttonWidth_; }
  int FocusedButton() const { return focused_; }

  // Runs the button's action on the dataset (after BeforeAction) and
  // raises OnClick.
  virtual void BtnClick(TNavigateBtn Index);

  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

  ENavClick BeforeAction;
  ENavClick OnClick;

  // Called by the data link and the buttons.
  void ActiveChanged();
  void DataChanged();
  void EditingChanged();
  void ButtonPressed(TNavigateBtn Index);

 protected:
  void WndProc(TMessage& Message) override;
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Resize() override;

 private:
  int VisibleCount() const;
  void ApplyMinimumSize(int& Width, int& Height) const;
  void Layout();
  void ApplyHints();

  std::unique_ptr<TscNavDataLink> link_;
  std::array<TscNavButton*, 10> buttons_{};
  TButtonSet visible_;
  std::vector<std::string> hints_;
  TscUIStyle uiStyle_ = DeepBlue;
  TscFileTheme* fileTheme_ = nullptr;
  bool confirmDelete_ = true;
  int buttonWidth_ = 20;
  int focused_ = 0;
  bool laying_ = false;
};
