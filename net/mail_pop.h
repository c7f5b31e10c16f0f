#pragma once
// TMailPOP: reads a mailbox over POP3. Each operation sends its command and
// waits for the reply, running the message loop and sleeping in its poll
// meanwhile (the socket's line mode reads the replies, WaitForFlag waits).
// Timeout counts time without progress: a reply line must come within
// Timeout seconds of its command, and while a message comes each line
// received restarts it. What has no end otherwise is bounded separately:
// a retrieval (Retrieve, RetrieveHeader, or RetrieveAll as a whole) by
// ReplyTimeLimit seconds and ReplySizeLimit bytes (what keeping it costs:
// every line received with kPopLineCost bytes beyond its own, and each
// message at least kPopMessageCost bytes, what keeping even an empty one
// costs), one message by MaxMessageSize bytes, a line by the socket's line
// limit of 64 KB (whether it came in pieces or whole). Messages are read
// line by line into memory (no temporary file), the terminator found
// however the lines arrive, dot-stuffed lines unstuffed, and parsed into a
// TMailMsg.
//
// Errors: 2001 USER or PASS refused, 2004 RETR or TOP refused, a message
// over MaxMessageSize or a retrieval over ReplySizeLimit, 2006 STAT, UIDL
// or DELE refused, 2008 no reply or no progress within Timeout, or a
// retrieval not over within ReplyTimeLimit, 2009 a line longer than the
// line limit (the command fails: nothing behind it is read as a reply),
// 2010 a reply whose status is neither "+OK" nor "-ERR" (case counts),
// 2013 data that came before its command was sent (a reply nobody asked
// for would pass for the next command's, and every reply after it would
// answer the command before); each closes the connection and fires
// OnError(code, reply text). 2011 a message that came whole but cannot be
// read (parts nested too deeply, say) fails that message alone: OnError
// fires and the session goes on. 2012 a command refused by the gate every
// command passes: a CR, LF or NUL in UserId or UserPasswd would send a
// command of the caller's text; nothing is sent, the operation answers
// false, OnError fires ("POP3 command contains a line break", or "... a
// NUL byte") and the session stays as it was.
// Nothing raises out of a retrieval but misuse (no connection). The
// password never reaches OnSendTextToSocket (it reads "PASS ********").
// Messages are removed only by an explicit Delete of one message. A LAST
// beyond the mailbox counts as no LAST.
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
  // Seconds without progress (see above); 0: no limit.
  int Timeout = 60;
  // The most bytes one message may have, its lines and line ends counted.
  int64_t MaxMessageSize = int64_t{64} << 20;
  // Seconds a retrieval may take as a whole; 0: no limit. An hour: a
  // mailbox of large messages at a slow line fits, a server that answers
  // for ever does not.
  int ReplyTimeLimit = 3600;
  // Bytes a retrieval may bring as a whole; 0: no limit. 256 MB: a large
  // mailbox fits, yet what RetrieveAll keeps in memory stays bounded
  // whatever number of messages STAT claims.
  int64_t ReplySizeLimit = int64_t{256} << 20;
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
  // Sends one command through the gate (error 2012) after checking that
  // nothing came unasked (error 2013; not checked when no reply will be
  // read). False when it was not sent.
  bool SendText(const std::string& Line, bool Answered = true);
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
  // A line went over the socket's line limit: the session is over.
  bool overlong_ = false;
  // The running retrieval: its ReplyTimeLimit deadline, the bytes it
  // brought, and whether RetrieveAll runs it (one budget for all).
  uint32_t retrievalDeadline_ = 0;
  int64_t retrievalBytes_ = 0;
  bool inRetrieveAll_ = false;
  void StartRetrieval();
  // Counts bytes against ReplySizeLimit; false (and the error reported)
  // when over it.
  bool CountRetrieved(int64_t Bytes);
  // false (and error 2008 reported) when ReplyTimeLimit passed.
  bool RetrievalInTime();
  // Reports error 2008 for a retrieval ReplyTimeLimit ended.
  void ReportReplyTimeLimit();
  // Reports error 2009 when a line went over the limit; true then.
  bool Overlong();
};

// What a retrieved message costs at least, against ReplySizeLimit, and what
// each of its lines costs beyond its bytes (the line's own string and its
// place in the lists that keep it).
constexpr int64_t kPopMessageCost = 4096;
constexpr int64_t kPopLineCost = 64;
