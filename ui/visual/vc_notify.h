#pragma once
// The change notification both roots of the control set share (TVcObject
// over TPersistent, TVcCustomComponent over TComponent): OnChange fires
// with the object as sender after a change, unless the notify lock is held
// (BeginUpdate) or no handler is assigned; setters store a value and notify
// only when it differs from the stored one (SetField); an owner attaches
// ChildChanged to the OnChange of the option objects it owns.
//
// User-interface thread only; nothing here raises.

#include <utility>

#include "platform/rtl/classes.h"

template <class Base>
class TVcNotifier : public Base {
 public:
  template <class... Args>
  explicit TVcNotifier(Args&&... args) : Base(std::forward<Args>(args)...) {}

  TNotifyEvent OnChange;

  // Holds notifications back until EndUpdate.
  void BeginUpdate() { notifyLock_ = true; }
  // Releases the lock; with `Notify` fires one notification for everything
  // changed meanwhile.
  void EndUpdate(bool Notify) {
    notifyLock_ = false;
    if (Notify) NotifyChange();
  }
  bool NotifyLocked() const { return notifyLock_; }

  // Fires OnChange(this) unless locked or unassigned.
  virtual void NotifyChange() {
    if (notifyLock_ || !OnChange) return;
    OnChange(this);
  }
  // The handler an owner attaches to its option objects' OnChange.
  virtual void ChildChanged(TObject*) { NotifyChange(); }

 protected:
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
