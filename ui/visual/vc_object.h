#pragma once
// `TVcObject`: the root of the control set's option objects (captions,
// layouts, gradients, bevels, fills, the processor description) that
// controls and components own and store as nested properties.
//
// Change notification: OnChange fires after a property changed, with the
// object as sender, unless the notify lock is held (BeginUpdate) or no
// handler is assigned. Setters store a value and notify only when it
// differs from the stored one (SetField). An owner attaches ChildChanged to
// the OnChange of the option objects it owns, so their changes become its
// own.
//
// User-interface thread only; nothing here raises.

#include <string>

#include "platform/rtl/classes.h"

class TVcObject : public TPersistent {
 public:
  TVcObject() = default;

  TNotifyEvent OnChange;

  // Holds notifications back until EndUpdate.
  void BeginUpdate() { notifyLock_ = true; }
  // Releases the lock; with `Notify` fires one notification for everything
  // changed meanwhile.
  void EndUpdate(bool Notify);
  bool NotifyLocked() const { return notifyLock_; }

  // Fires OnChange(this) unless locked or unassigned.
  virtual void NotifyChange();
  // The handler an owner attaches to its option objects' OnChange.
  virtual void ChildChanged(TObject* Sender);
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

  // The setter convention: stores `Value` and notifies only when it
  // differs from `Field`. Returns whether it changed.
  template <typename T, typename V>
  bool SetField(T& Field, const V& Value) {
    if (Field == Value) return false;
    Field = Value;
    NotifyChange();
    return true;
  }

 private:
  bool notifyLock_ = false;
};
