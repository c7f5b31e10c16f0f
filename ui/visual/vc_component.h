#pragma once
// `TVcCustomComponent`: the root of the control set's non-visual components
// (the application-level singletons, containers, the single-instance,
// system-information and hot-key components, the ini control, the
// window-procedure components). It carries the same change notification as
// TVcObject: OnChange(this) after a change, unless the notify lock is held
// or no handler is assigned; setters notify only when the value differs.
//
// User-interface thread only.

#include <string>

#include "platform/rtl/classes.h"

class TVcCustomComponent : public TComponent {
 public:
  explicit TVcCustomComponent(TComponent* AOwner) : TComponent(AOwner) {}

  // Published by each descendant; it has no effect at run time.
  const std::string& About() const { return about_; }
  void SetAbout(const std::string& Value) { about_ = Value; }

  TNotifyEvent OnChange;

  void BeginUpdate() { notifyLock_ = true; }
  // Releases the lock; with `Notify` fires one notification.
  void EndUpdate(bool Notify);
  bool NotifyLocked() const { return notifyLock_; }

  virtual void NotifyChange();
  virtual void ChildChanged(TObject* Sender);

 protected:
  // The setter convention: stores and notifies only on a change.
  template <typename T, typename V>
  bool SetField(T& Field, const V& Value) {
    if (Field == Value) return false;
    Field = Value;
    NotifyChange();
    return true;
  }

 private:
  std::string about_;
  bool notifyLock_ = false;
};
