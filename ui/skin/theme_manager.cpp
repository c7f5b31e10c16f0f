/*
 * Keeps a list of component names and writes the current style and skin file into the matching
 * components of the owner form. Both setters end in the same push, and names are resolved anew at
 * each push, so a listed component may be created later. Removal notices keep the list and the
 * theme pointer free of dead components.
 */
#include "ui/skin/theme_manager.h"

#include "platform/gui/form.h"
#include "ui/skin/file_theme.h"
#include "ui/skin/skin_classes.h"

TscThemeManager::TscThemeManager(TComponent* AOwner)
    : TComponent(AOwner), compList_(std::make_unique<TscThemeMgrCompList>()) {
  RegisterSkinClasses();
}

TscThemeManager::~TscThemeManager() {
  if (fileTheme_) fileTheme_->RemoveFreeNotification(this);
}

void TscThemeManager::SetUIStyle(TscUIStyle Value) {
  const TscUIStyle old = uiStyle_;
  uiStyle_ = Value;
  ApplyToComponents();
  if (Value != old && OnUIStyleChanged) OnUIStyleChanged(this);
}

void TscThemeManager::SetFileTheme(TscFileTheme* Value) {
  if (fileTheme_ && fileTheme_ != Value) fileTheme_->RemoveFreeNotification(this);
  fileTheme_ = Value;
  if (Value) Value->FreeNotification(this);
  // Passing the stored style pushes both properties while OnUIStyleChanged stays silent, as the
  // style has not changed.
  SetUIStyle(uiStyle_);
}

void TscThemeManager::SetCompList(const TStrings* Value) {
  compList_->Assign(const_cast<TStrings*>(Value));
}

void TscThemeManager::ApplyToComponents() {
  TComponent* owner = Owner();
  if (!dynamic_cast<TForm*>(owner)) return;
  for (int i = 0; i < compList_->Count(); ++i) {
    TComponent* c = owner->FindComponent(compList_->Strings(i));
    if (!c) continue;
    // A raised EPropertyError ends the loop, leaving later lines without the new look.
    SetUIStyleProperty(c, uiStyle_);
    SetFileThemeProperty(c, fileTheme_);
  }
}

void TscThemeManager::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove || AComponent == this) return;
  const int line = compList_->IndexOf(AComponent->Name());
  if (line >= 0) compList_->Delete(line);
  if (AComponent == fileTheme_) {
    fileTheme_ = nullptr;
    uiStyle_ = DeepBlue;
  }
}
