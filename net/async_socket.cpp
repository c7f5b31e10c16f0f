/*
 * Makes the socket class known to the class registry, so that form descriptions can reach its
 * properties by name. The constructor calls RegisterAsyncSocketClass, which does its work on the
 * first call and returns at once on later ones. Socket behaviour itself comes from the base class.
 */
#include "net/async_socket.h"

#include <mutex>
#include <optional>

TAsyncSocket::TAsyncSocket(TComponent* AOwner) : TCustomSyncAsyncSocket(AOwner) {
  // Code that has to find the class by name before a socket exists must call
  // RegisterAsyncSocketClass itself.
  RegisterAsyncSocketClass();
}

void RegisterAsyncSocketClass() {
  static std::once_flag once;
  // Threads arriving during the first run wait until it has finished; if it throws, the next call
  // tries again.
  std::call_once(once, [] {
    using S = TAsyncSocket;
    // The quoted names are what form descriptions refer to, so changing one cuts off the
    // descriptions that use it. The casts on the Enum getters pick the const overload without
    // arguments, which the bare member name would leave open if the name is overloaded.
    TClassRegistrar<S>("TAsyncSocket", "TComponent")
        .Prop("Addr", &S::Addr, &S::SetAddr, std::string())
        .Prop("Port", &S::Port, &S::SetPort, std::string())
        .Prop("Proto", &S::Proto, &S::SetProto, std::string("tcp"))
        .Prop("LocalAddr", &S::LocalAddr, &S::SetLocalAddr, std::string("0.0.0.0"))
        .Prop("LocalPort", &S::LocalPort, &S::SetLocalPort, std::string("0"))
        .Prop("MultiThreaded", &S::MultiThreaded, &S::SetMultiThreaded, false)
        .Prop("MultiCast", &S::MultiCast, &S::SetMultiCast, false)
        .Prop("MultiCastAddrStr", &S::MultiCastAddrStr, &S::SetMultiCastAddrStr, std::string())
        .Prop("MultiCastIpTTL", &S::MultiCastIpTTL, &S::SetMultiCastIpTTL, 1)
        .Prop("ReuseAddr", &S::ReuseAddr, &S::SetReuseAddr, false)
        .Prop("FlushTimeout", &S::FlushTimeout, &S::SetFlushTimeout, 60)
        .Enum("SendFlags", static_cast<TSocketSendFlags (S::*)() const>(&S::SendFlags),
              &S::SetSendFlags, {"wsSendNormal", "wsSendUrgent"}, std::optional{wsSendNormal},
              "TSocketSendFlags")
        .Enum("LingerOnOff", static_cast<TSocketLingerOnOff (S::*)() const>(&S::LingerOnOff),
              &S::SetLingerOnOff, {"wsLingerOff", "wsLingerOn", "wsLingerNoSet"},
              std::optional{wsLingerOn}, "TSocketLingerOnOff")
        .Prop("LingerTimeout", &S::LingerTimeout, &S::SetLingerTimeout, 0)
        .Prop("SocksServer", &S::SocksServer, &S::SetSocksServer, std::string())
        .Prop("SocksPort", &S::SocksPort, &S::SetSocksPort, std::string())
        .Prop("SocksLevel", &S::SocksLevel, &S::SetSocksLevel, std::string("5"))
        .Prop("SocksUsercode", &S::SocksUsercode, &S::SetSocksUsercode, std::string())
        .Prop("SocksPassword", &S::SocksPassword, &S::SetSocksPassword, std::string())
        .Enum("SocksAuthentication",
              static_cast<TSocksAuthentication (S::*)() const>(&S::SocksAuthentication),
              &S::SetSocksAuthentication, {"socksNoAuthentication", "socksAuthenticateUsercode"},
              std::optional{socksNoAuthentication}, "TSocksAuthentication")
        .Prop("LineMode", &S::LineMode, &S::SetLineMode, false)
        .Prop("LineEnd", &S::LineEnd, &S::SetLineEnd, std::string("\r\n"))
        .Prop("LineLimit", &S::LineLimit, &S::SetLineLimit, 65536)
        .Prop("LineEcho", &S::LineEcho, &S::SetLineEcho, false)
        .Prop("LineEdit", &S::LineEdit, &S::SetLineEdit, false)
        .Prop("WaitTimeout", &S::WaitTimeout, &S::SetWaitTimeout, 0);
  });
}
