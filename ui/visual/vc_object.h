#pragma once
// `TVcObject`: the root of the control set's option objects (captions,
// layouts, gradients, bevels, fills, the processor description) that
// controls and components own and store as nested properties. It carries
// the set's change notification (vc_notify.h).
//
// User-interface thread only; nothing here raises.

#include <string>

#include "ui/visual/vc_notify.h"

class TVcObject : public TVcNotifier<TPersistent> {
 public:
  TVcObject() = default;

  // A short readable summary of the settings; the base has none.
  virtual std::string DescribeSettings() const;

  // Assigning an object to itself does nothing; a source CopyFrom accepts
  // is copied and then notified once; any other source goes to the
  // inherited Assign (the class library's assignment error).
  void Assign(TPersistent* Source) override;

 protected:
  // Copies the published fields of `Source` when it is of the caller's
  // class (or derived from it) and returns true; otherwise passes it to the
  // base class's CopyFrom. The root accepts nothing.
  virtual bool CopyFrom(TPersistent* Source);
};
