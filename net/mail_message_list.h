#pragma once
// TMailMsgList: the messages a POP3 retrieval fills. It refers to messages
// owned elsewhere (by the POP3 client, as components); Delete and Clear free
// them, destroying the list does not. A message destroyed by its owner
// leaves the list by itself.

#include <vector>

#include "platform/rtl/classes.h"

class TMailMsg;

class TMailMsgList : public TComponent {
 public:
  explicit TMailMsgList(TComponent* AOwner = nullptr);
  ~TMailMsgList() override;

  int Count() const { return static_cast<int>(items_.size()); }
  // The message at Index; EListError "List index out of bounds (%d)" outside.
  TMailMsg* GetItem(int Index) const;
  // Adds the message; returns its index.
  int Add(TMailMsg* Msg);
  // Frees the message at Index and removes it.
  void Delete(int Index);
  // Frees every message.
  void Clear();

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  std::vector<TMailMsg*> items_;
};
