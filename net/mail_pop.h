#pragma once
// TMailPOP: reads a mailbox over POP3. Each operation sends its command and
// waits for the reply, running the message loop and sleeping in its poll
// meanwhile (the socket's line mode reads the replies, WaitForFlag waits);
// a reply must come within Timeout seconds, and a whole message (all its
// lines) within Timeout seconds too, however its lines trickle in. Messages
// are read line by line into memory (no temporary file), at most
// MaxMessageSize bytes each, the terminator found however the lines
// arrive, dot-stuffed lines unstuffed, and parsed into a TMailMsg.
//
// Errors: 2001 USER or PASS refused, 2004 RETR or TOP refused or a message
// over MaxMessageSize, 2006 STAT, UIDL or DELE refused, 2008 no reply or
// no whole message within Timeout; each closes the
// connection and fires OnError(code, reply text). The password never
// reaches OnSendTextToSocket (it reads "PASS ********"). Messages are
// removed only by an explicit Delete of one message.
// Thread rule: a client belongs to the thread that created it.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "net/async_socket.h"
#include "platform/rtl/classes.h"

class TMailMsg;
class TMailMsgList;
class TStringList;

using TPopErrorEvent = std::function<void(TObject* Sender, int Error, const std::string& Msg)>;
using TPopProgressEvent = std::function<void(TObject* Sender, uint16_t Percent)>;
using TPopIndexEvent = std::function<void(TObject* Sender, uint16_t MsgIndex)>;
using TToFromSocketEvent = std::function<void(TObject* Sender, const std::string& S)>;
using TPopSocketEvent = std::function<void(TObject* Sender, TAsyncSocket* Socket)>;

class TMailPOP : public TComponent {
 public:
  explicit TMailPOP(TComponent* AOwner = nullptr);
  ~TMailPOP() override;

  std::string UserId, UserPasswd, Port = "110", Host;
  uint16_t RetrieveProgressStep = 10;
  bool GetUIDLsOnRetrieve = false;
  // Seconds a reply, and a whole message, may take; 0: no limit.
  int Timeout = 60;
  // The most bytes one message may have, its lines and line ends counted.
  int64_t MaxMessageSize = int64_t{64} << 20;
  // Text for a malformed message; kept for callers, no operation here uses
  // it.
  std::string StrErrorInFormatOfMsg = "Error en el formato del mensaje.";
  // Set by a handler to stop a retrieval.
  bool CancelRetrieve = false;

  bool IsConnected() const { return connected_; }
  bool LoggedIn() const { return loggedIn_; }
  bool LastSupported() const { return lastSupported_; }
  const std::string& ReplyStatus() const { return replyStatus_; }
  const std::string& ReplyText() const { return replyText_; }
  int MessageCount() const { return messageCount_; }
  int NewMessageCount() const { return newMessageCount_; }
  // The progress of the running (or last) retrieval, in percent of the
  // size LIST gave.
  uint16_t RetrievePercent() const { return retrievePercent_; }
  TAsyncSocket* Socket() const { return socket_.get(); }

  TNotifyEvent OnConnect, OnDisconnect, OnAfterRetrieve;
  TPopErrorEvent OnError;
  TPopIndexEvent OnBeforeRetrieve;
  TPopProgressEvent OnRetrieveProgress;
  TToFromSocketEvent OnSendTextToSocket, OnReceiveTextFromSocket;
  // Before the server's name is looked up (Host is not a dotted address),
  // and before the connection is asked for.
  TPopSocketEvent OnLookup, OnConnecting;
  // After the server accepted the DELE of a message.
  TPopIndexEvent OnDelete;

  // Connects and reads the greeting; IsConnected tells the outcome.
  void Connect();
  bool Login();
  // STAT, then LAST (a server without LAST gives NewMessageCount 0).
  bool GetStat();
  bool Retrieve(int Number, TMailMsg* Msg);
  bool RetrieveHeader(int Number, TMailMsg* Msg);
  // Messages 1 to MessageCount, as far as they arrive: a failed one is
  // added empty, and as it closed the connection the rest are not asked
  // for. The number added.
  int RetrieveAll(TMailMsgList* List);
  std::string GetUIDL(int Number);
  // DELE of one message, the caller's explicit choice.
  bool Delete(int Number);
  void Disconnect();

 private:
  void SendText(const std::string& Line);
  // Waits for one reply line; false (error 2008) when none came in time.
  bool ReadReply();
  bool ReadLine(std::string& Line);
  // The milliseconds left before the deadline (at least 1), 0 without a
  // limit, or -1 when it passed.
  int LeftMs(uint32_t Deadline) const;
  // Lets the socket read again after it paused with lines enough waiting.
  void ResumeReading();
  void ReportError(int Code);
  bool RetrieveMessage(int Number, bool HeaderOnly, TMailMsg* Msg);

  std::unique_ptr<TAsyncSocket> socket_;
  std::deque<std::string> lines_;  // complete lines received, unread
  size_t held_ = 0;                // their bytes
  bool paused_ = false;            // the socket reads no more until they are read
  bool lineArrived_ = false, closed_ = false, connectDone_ = false;
  uint16_t connectError_ = 0;
  bool connected_ = false, loggedIn_ = false, lastSupported_ = false;
  std::string replyStatus_, replyText_;
  int messageCount_ = 0, newMessageCount_ = 0;
  uint16_t retrievePercent_ = 0;
  // Bytes of lines longer than the socket's line limit, dropped unread.
  int64_t droppedBytes_ = 0;
};
