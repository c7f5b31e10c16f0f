/*
 * Assign copies a source through the virtual CopyFrom and notifies once, leaving refused sources
 * to the inherited assignment.
 */
#include "ui/visual/vc_object.h"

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
