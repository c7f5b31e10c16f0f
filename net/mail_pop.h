#pragma once
// TMailPOP: reads a mailbox over POP3. Each operation sends its command and
// waits for the reply, running the message loop and sleeping in its poll
// meanwhile (the socket's line mode reads the replies, WaitForFlag waits);
// every wait ends after Timeout seconds without a reply line. Messages are
// read line by line into memory (no temporary file), the terminator found
// however the lines arrive, dot-stuffed lines unstuffed, and parsed into a
// TMailMsg.
//
// Errors: 2001 USER or PASS refused, 2004 RETR or TOP refused, 2006 STAT,
// UIDL or DELE refused, 2008 no reply within Timeout; each closes the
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

class TMailPOP : public TComponent {
 public:
  explicit TMailPOP(TComponent* AOwner = nullptr);
  ~TMailPOP() override;

  std::string UserId, UserPasswd, Port = "110", Host;
  uint16_t RetrieveProgressStep = 10;
  bool GetUIDLsOnRetrieve = false;
  // Seconds a reply line may take; 0: no limit.
  int Timeout = 60;
  // Set by a handler to stop a retrieval.
  bool CancelRetrieve = false;

  bool IsConnected() const { return connected_; }
  bool LoggedIn() const { return loggedIn_; }
  bool LastSupported() const { return lastSupported_; }
  const std::string& ReplyStatus() const { return replyStatus_; }
  const std::string& ReplyText() const { return replyText_; }
  int MessageCount() const { return messageCount_; }
  int NewMessageCount() const { return newMessageCount_; }
  TAsyncSocket* Socket() const { return socket_.get(); }

  TNotifyEvent OnConnect, OnDisconnect, OnAfterRetrieve;
  TPopErrorEvent OnError;
  TPopIndexEvent OnBeforeRetrieve;
  TPopProgressEvent OnRetrieveProgress;
  TToFromSocketEvent OnSendTextToSocket, OnReceiveTextFromSocket;

  // Connects and reads the greeting; IsConnected tells the outcome.
  void Connect();
  bool Login();
  // STAT, then LAST (a server without LAST gives NewMessageCount 0).
  bool GetStat();
  bool Retrieve(int Number, TMailMsg* Msg);
  bool RetrieveHeader(int Number, TMailMsg* Msg);
  // Messages 1 to MessageCount; the number added (a failed one is added
  // empty).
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
  void ReportError(int Code);
  bool RetrieveMessage(int Number, bool HeaderOnly, TMailMsg* Msg);

  std::unique_ptr<TAsyncSocket> socket_;
  std::deque<std::string> lines_;  // complete lines received, unread
  bool lineArrived_ = false, closed_ = false, connectDone_ = false;
  uint16_t connectError_ = 0;
  bool connected_ = false, loggedIn_ = false, lastSupported_ = false;
  std::string replyStatus_, replyText_;
  int messageCount_ = 0, newMessageCount_ = 0;
};
