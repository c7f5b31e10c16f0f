#include "ui/visual/base_controller.h"

#include <algorithm>

TVcChangeLink::~TVcChangeLink() {
  if (sender_) sender_->DetachLink(this);
}

void TVcChangeLink::Change() {
  if (OnChange) OnChange(sender_);
}

TVcBaseController::~TVcBaseController() {
  while (!links_.empty()) DetachLink(links_.back());
}

void TVcBaseController::AttachLink(TVcChangeLink* Link) {
  if (!Link) return;
  Link->SetSender(this);
  links_.push_back(Link);
}

void TVcBaseController::DetachLink(TVcChangeLink* Link) {
  auto it = std::find(links_.begin(), links_.end(), Link);
  if (it == links_.end()) return;
  links_.erase(it);
  // A link attached twice stays attached once: it keeps its Sender, so its
  // destructor still detaches it and the controller never calls it freed.
  if (std::find(links_.begin(), links_.end(), Link) == links_.end()) Link->SetSender(nullptr);
}

void TVcBaseController::NotifyChange() {
  if (NotifyLocked() || ComponentState().Contains(csLoading)) return;
  TVcCustomComponent::NotifyChange();
  // A handler may detach links; walk a copy and skip links that went.
  std::vector<TVcChangeLink*> links = links_;
  for (std::size_t i = 0; i < links.size(); ++i) {
    if (std::find(links_.begin(), links_.end(), links[i]) == links_.end()) continue;
    links[i]->Change();
  }
}
