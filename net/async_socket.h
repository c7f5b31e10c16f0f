#pragma once
// TAsyncSocket: the socket component users create (see TCustomAsyncSocket
// TCustomSocksAsyncSocket and TCustomLineAsyncSocket for its behaviour). It publishes the properties and events, so that form
// descriptions and form storage can reach them by name.
// Thread rule: a socket belongs to the thread that created it.

#include "net/line_async_socket.h"

class TAsyncSocket : public TCustomSyncAsyncSocket {
 public:
  explicit TAsyncSocket(TComponent* AOwner = nullptr);
};

// Registers TAsyncSocket with its published properties (once; the
// constructor calls it).
void RegisterAsyncSocketClass();
