#pragma once
// A controller (an image list, a container) tells any number of controls
// that it changed: each control hands it a `TVcChangeLink`, and every
// notification of the controller calls Change on its links in the order
// they were attached.
//
// Lifetimes: the controller does not own its links and a link does not own
// its controller; each clears the other's reference when it goes. A
// controller being destroyed detaches every link (their Sender becomes
// null); a link being destroyed detaches itself first, so a controller
// never calls a freed link.
//
// User-interface thread only.

#include <vector>

#include "ui/visual/vc_component.h"

class TVcBaseController;

class TVcChangeLink : public TObject {
 public:
  TVcChangeLink() = default;
  ~TVcChangeLink() override;

  // The controller this link is attached to, or null.
  TVcBaseController* Sender() const { return sender_; }
  void SetSender(TVcBaseController* Value) { sender_ = Value; }

  TNotifyEvent OnChange;
  // Fires OnChange with the controller as sender, when assigned.
  virtual void Change();

 private:
  TVcBaseController* sender_ = nullptr;
};

class TVcBaseController : public TVcCustomComponent {
 public:
  explicit TVcBaseController(TComponent* AOwner) : TVcCustomComponent(AOwner) {}
  ~TVcBaseController() override;

  // Appends the link (a link attached twice is called twice and needs two
  // detaches); null is ignored.
  void AttachLink(TVcChangeLink* Link);
  // Removes the first occurrence of the link; its Sender becomes null once
  // no occurrence is left. A link not attached is ignored.
  void DetachLink(TVcChangeLink* Link);
  int LinkCount() const { return static_cast<int>(links_.size()); }

  // Nothing while locked or while loading from a form description;
  // otherwise OnChange, then Change on every link, first to last.
  void NotifyChange() override;

 private:
  std::vector<TVcChangeLink*> links_;
};
