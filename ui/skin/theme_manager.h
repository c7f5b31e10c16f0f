#pragma once
// `TscThemeManager`: pushes one look (`UIStyle` and `FileTheme`) to a list
// of components of its owner form, named one per line in `CompList`,
// whenever either is assigned and on UpdateAll. The listed components must
// be skinned controls (they publish both properties). User-interface thread
// only.

#include <memory>

#include "platform/rtl/string_list.h"
#include "ui/skin/theme.h"

class TscFileTheme;

// The names of the components a theme manager looks after.
class TscThemeMgrCompList : public TStringList {};

class TscThemeManager : public TComponent {
 public:
  explicit TscThemeManager(TComponent* AOwner);
  ~TscThemeManager() override;

  // Stores the look and pushes it to the listed components; then
  // OnUIStyleChanged, when the look differs from the one before.
  TscUIStyle UIStyle() const { return uiStyle_; }
  void SetUIStyle(TscUIStyle Value);
  // Stores the theme and assigns UIStyle again (which pushes both).
  TscFileTheme* FileTheme() const { return fileTheme_; }
  void SetFileTheme(TscFileTheme* Value);
  // Assigning copies the lines.
  TscThemeMgrCompList* CompList() const { return compList_.get(); }
  void SetCompList(const TStrings* Value);

  // Pushes the look again.
  void UpdateAll() { ApplyToComponents(); }

  TNotifyEvent OnUIStyleChanged;

 protected:
  // When the owner is a form: for each line of CompList, the owner's
  // component of that name (letter case ignored) gets UIStyle and then
  // FileTheme through its published properties; names not found are
  // skipped, and a component that publishes neither raises EPropertyError.
  void ApplyToComponents();
  // A removed component's line is deleted (the first one with its name);
  // when the removed one is FileTheme, FileTheme becomes null and UIStyle
  // DeepBlue, without pushing.
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  TscUIStyle uiStyle_ = DeepBlue;
  TscFileTheme* fileTheme_ = nullptr;
  std::unique_ptr<TscThemeMgrCompList> compList_;
};
