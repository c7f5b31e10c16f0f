#pragma once
// TAsyncSocket: the socket component users create (see TCustomAsyncSocket
// for its behaviour). It publishes the properties and events, so that form
// descriptions and form storage can reach them by name.
// Thread rule: a socket belongs to the thread that created it.

#include "net/custom_async_socket.h"

class TAsyncSocket : public TCustomAsyncSocket {
 public:
  explicit TAsyncSocket(TComponent* AOwner = nullptr);
};

// Registers TAsyncSocket with its published properties (once; the
// constructor calls it).
void RegisterAsyncSocketClass();
