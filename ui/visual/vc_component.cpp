/*
 * Passes changes of a component or its child to OnChange unless updates are locked.
 */
#include "ui/visual/vc_component.h"

void TVcCustomComponent::EndUpdate(bool Notify) {
  notifyLock_ = false;
  if (Notify) NotifyChange();
}

void TVcCustomComponent::NotifyChange() {
  if (notifyLock_ || !OnChange) return;
  OnChange(this);
}

void TVcCustomComponent::ChildChanged(TObject*) { NotifyChange(); }
