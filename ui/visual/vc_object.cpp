#include "ui/visual/vc_object.h"

void TVcObject::EndUpdate(bool Notify) {
  notifyLock_ = false;
  if (Notify) NotifyChange();
}

void TVcObject::NotifyChange() {
  if (notifyLock_ || !OnChange) return;
  OnChange(this);
}

void TVcObject::ChildChanged(TObject*) { NotifyChange(); }

std::string TVcObject::DescribeSettings() const { return std::string(); }

void TVcObject::Assign(TPersistent* Source) {
  if (Source == this) return;
  if (Source && CopyFrom(Source)) {
    NotifyChange();
    return;
  }
  TPersistent::Assign(Source);
}

bool TVcObject::CopyFrom(TPersistent*) { return false; }
