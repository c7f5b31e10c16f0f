/*
 * Keeps message pointers in the order added and registers for each one's free notification, which
 * takes out a message destroyed elsewhere.
 */
#include "net/mail_message_list.h"

#include <algorithm>

#include "net/mail_message.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"

TMailMsgList::TMailMsgList(TComponent* AOwner) : TComponent(AOwner) { RegisterMailClasses(); }

TMailMsgList::~TMailMsgList() {
  // The messages outlive the list, so none may keep it as a notification target.
  for (TMailMsg* m : items_) m->RemoveFreeNotification(this);
}

TMailMsg* TMailMsgList::GetItem(int Index) const {
  if (Index < 0 || Index >= Count())
    throw EListError(Format("List index out of bounds (%d)", Index));
  return items_[static_cast<size_t>(Index)];
}

int TMailMsgList::Add(TMailMsg* Msg) {
  items_.push_back(Msg);
  Msg->FreeNotification(this);
  return Count() - 1;
}

void TMailMsgList::Delete(int Index) {
  TMailMsg* m = GetItem(Index);
  // GetItem has checked the range, so this position is valid.
  items_.erase(items_.begin() + Index);
  m->RemoveFreeNotification(this);
  delete m;
}

// Deleting from the end shifts no remaining entries.
void TMailMsgList::Clear() {
  while (!items_.empty()) Delete(Count() - 1);
}

void TMailMsgList::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // Only addresses are compared; an absent component changes nothing.
  if (Operation == opRemove)
    items_.erase(std::remove(items_.begin(), items_.end(), AComponent), items_.end());
}
