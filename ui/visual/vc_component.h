#pragma once
// `TVcCustomComponent`: the root of the control set's non-visual components
// (the application-level singletons, containers, the single-instance,
// system-information and hot-key components, the ini control, the
// window-procedure components). It carries the set's change notification
// (vc_notify.h).
//
// User-interface thread only.

#include <string>

#include "ui/visual/vc_notify.h"

class TVcCustomComponent : public TVcNotifier<TComponent> {
 public:
  explicit TVcCustomComponent(TComponent* AOwner) : TVcNotifier<TComponent>(AOwner) {}

  // Published by each descendant; it has no effect at run time.
  const std::string& About() const { return about_; }
  void SetAbout(const std::string& Value) { about_ = Value; }

 private:
  std::string about_;
};
