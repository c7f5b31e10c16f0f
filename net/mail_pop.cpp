#include "net/mail_pop.h"

#include <algorithm>

#include "net/mail_message.h"
#include "net/mail_message_list.h"
#include "net/message_pump.h"
#include "net/mime_headers.h"
#include "net/protocol_line.h"
#include "platform/gui/window_system.h"
#include "platform/rtl/string_list.h"
#include "platform/rtl/text.h"

namespace {

// Bytes of received lines waiting to be read before the socket pauses.
constexpr size_t kMaxHeldBytes = 1 << 20;

bool IsNumber(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Word `n` (1-based) of a reply text as a number, or the default.
int ReplyNumber(const std::string& text, int n, int fallback) {
  size_t i = 0;
  for (int w = 1;; ++w) {
    while (i < text.size() && text[i] == ' ') ++i;
    const size_t start = i;
    while (i < text.size() && text[i] != ' ') ++i;
    if (start == i) return fallback;
    if (w == n) {
      const std::string word = text.substr(start, i - start);
      return IsNumber(word) && word.size() < 10 ? std::stoi(word) : fallback;
    }
  }
}

}  // namespace

TMailPOP::TMailPOP(TComponent* AOwner) : TComponent(AOwner) {
  socket_ = std::make_unique<TAsyncSocket>();
  socket_->SetLineMode(true);
  socket_->SetLineEnd("\n");
  // One read a time: the waits look at their time and the message's size
  // between reads, also when a server sends without pause.
  socket_->SetComponentOptions(TAsyncSocketOptions{wsoNoReceiveLoop});
  socket_->OnDataAvailable = [this](TObject*, uint16_t) {
    const std::string line = socket_->ReceiveString();
    // Behind an over-long line nothing is a reply any more. The socket
    // bounds the bytes without a line end; a longer line that came whole
    // is over the limit all the same.
    if (line.empty() || overlong_) return;
    if (line.size() > static_cast<size_t>(socket_->LineLimit())) {
      overlong_ = true;
      lineArrived_ = true;
      return;
    }
    held_ += line.size();
    lines_.push_back(line);
    lineArrived_ = true;
    // Enough is waiting to be read: no more until it is (a server that
    // sends without pause would otherwise fill the memory, and keep the
    // message loop busy past every time limit).
    if (held_ > kMaxHeldBytes && !paused_) {
      paused_ = true;
      socket_->Pause();
    }
  };
  // A line longer than the limit ends the session: its tail must never be
  // read as the next reply or message line.
  socket_->OnLineLimitExceeded = [this](TObject*, int, bool& clear) {
    clear = true;
    overlong_ = true;
    lineArrived_ = true;
  };
  socket_->OnSessionConnected = [this](TObject*, uint16_t e) {
    connectDone_ = true;
    connectError_ = e;
  };
  socket_->OnSessionClosed = [this](TObject*, uint16_t) {
    closed_ = true;
    lineArrived_ = true;
    connectDone_ = true;
    if (connected_) {
      connected_ = false;
      if (OnDisconnect) OnDisconnect(this);
    }
  };
}

TMailPOP::~TMailPOP() {
  socket_->OnDataAvailable = nullptr;
  socket_->OnSessionConnected = nullptr;
  socket_->OnSessionClosed = nullptr;
  socket_->OnLineLimitExceeded = nullptr;
}

bool TMailPOP::SendText(const std::string& Line, bool Answered) {
  PumpMessages();
  // The gate of every command: a line break in a caller's text would send
  // a command of its own, and every reply after it would answer the
  // command before.
  const std::string bad = LineBreakOrNul(Line);
  if (!bad.empty()) {
    replyStatus_ = "-ERR";
    replyText_ = "POP3 command contains " + bad;
    if (OnError) OnError(this, 2012, replyText_);
    return false;
  }
  // Whatever came before the command was sent answers nothing the client
  // asked: read as this command's reply, it would pass for it.
  if (Answered && (!lines_.empty() || socket_->UnreadCount() > 0)) {
    std::string first = lines_.empty() ? std::string() : lines_.front();
    while (!first.empty() && (first.back() == '\n' || first.back() == '\r')) first.pop_back();
    replyStatus_ = "-ERR";
    replyText_ = "data before the command " + Line.substr(0, Line.find(' ')) +
                 " was sent: " + first.substr(0, 80);
    ReportError(2013);
    return false;
  }
  if (socket_->State() == wsConnected) socket_->SendString(Line + "\r\n");
  if (OnSendTextToSocket)
    OnSendTextToSocket(this, Line.rfind("PASS ", 0) == 0 ? "PASS ********" : Line);
  return true;
}

bool TMailPOP::ReadLine(std::string& Line) {
  const uint32_t deadline = DeadlineIn(Timeout);
  while (lines_.empty()) {
    if (closed_ || overlong_) return false;
    const int left = LeftMs(deadline);
    if (left < 0) return false;
    socket_->SetWaitTimeout(left);
    ResumeReading();
    lineArrived_ = false;
    if (socket_->WaitForFlag(lineArrived_) != 0) return false;
  }
  Line = std::move(lines_.front());
  lines_.pop_front();
  held_ -= Line.size();
  return true;
}

void TMailPOP::ResumeReading() {
  if (!paused_) return;
  paused_ = false;
  socket_->Resume();
}

int TMailPOP::LeftMs(uint32_t Deadline) const {
  if (Timeout <= 0) return 0;
  const int32_t left = static_cast<int32_t>(Deadline - GetTickCount());
  return left <= 0 ? -1 : left;
}

bool TMailPOP::ReadReply() {
  std::string s;
  if (!ReadLine(s)) {
    if (Overlong()) return false;
    replyStatus_ = "-ERR";
    replyText_ = closed_ ? "connection closed" : "no reply";
    ReportError(2008);
    return false;
  }
  std::string line = s;
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  if (OnReceiveTextFromSocket) OnReceiveTextFromSocket(this, s);
  // The status indicators are "+OK" and "-ERR", case and all, each alone
  // or before a space (RFC 1939, 3); anything else answers nothing the
  // client asked.
  const size_t word = line.find(' ');
  const std::string status = line.substr(0, word);
  if (status != "+OK" && status != "-ERR") {
    replyStatus_ = "-ERR";
    replyText_ = "reply without a status: " + line.substr(0, 80);
    ReportError(2010);
    return false;
  }
  replyStatus_ = status;
  replyText_ = word == std::string::npos ? std::string() : Trim(line.substr(word + 1));
  return true;
}

bool TMailPOP::Overlong() {
  if (!overlong_) return false;
  replyStatus_ = "-ERR";
  replyText_ = "line longer than " + std::to_string(socket_->LineLimit()) + " bytes";
  ReportError(2009);
  return true;
}

void TMailPOP::StartRetrieval() {
  retrievalDeadline_ = DeadlineIn(ReplyTimeLimit);
  retrievalBytes_ = 0;
}

bool TMailPOP::RetrievalInTime() {
  if (ReplyTimeLimit <= 0 || static_cast<int32_t>(retrievalDeadline_ - GetTickCount()) >= 0)
    return true;
  ReportReplyTimeLimit();
  return false;
}

void TMailPOP::ReportReplyTimeLimit() {
  replyText_ =
      "retrieval not over within ReplyTimeLimit (" + std::to_string(ReplyTimeLimit) + " s)";
  ReportError(2008);
}

bool TMailPOP::CountRetrieved(int64_t Bytes) {
  retrievalBytes_ += Bytes;
  if (ReplySizeLimit <= 0 || retrievalBytes_ <= ReplySizeLimit) return true;
  replyText_ =
      "retrieval longer than ReplySizeLimit (" + std::to_string(ReplySizeLimit) + " bytes)";
  ReportError(2004);
  return false;
}

void TMailPOP::ReportError(int Code) {
  socket_->Abort();
  connected_ = false;
  loggedIn_ = false;
  if (OnError) OnError(this, Code, replyText_);
}

void TMailPOP::Connect() {
  messageCount_ = 0;
  lines_.clear();
  held_ = 0;
  paused_ = false;
  overlong_ = false;
  closed_ = connectDone_ = false;
  connectError_ = 0;
  try {
    if (socket_->State() != wsClosed) socket_->Abort();
    if (!IsDottedQuad(Host) && OnLookup) OnLookup(this, socket_.get());
    socket_->SetAddr(Host);
    socket_->SetPort(IsNumber(Port) ? Port : "110");
    socket_->SetProto("tcp");
    socket_->SetLineMode(true);
    if (OnConnecting) OnConnecting(this, socket_.get());
    socket_->Connect();
  } catch (const Exception& E) {
    replyText_ = E.Message();
    if (OnError) OnError(this, socket_->LastError(), replyText_);
    return;
  }
  socket_->SetWaitTimeout(Timeout > 0 ? Timeout * 1000 : 0);
  if (socket_->WaitForFlag(connectDone_) != 0 || connectError_ != 0 || closed_) {
    replyText_ = "connect failed";
    if (OnError) OnError(this, connectError_ != 0 ? connectError_ : 2008, replyText_);
    socket_->Abort();
    return;
  }
  connected_ = true;
  if (OnConnect) OnConnect(this);
  if (!ReadReply()) return;
  loggedIn_ = false;
  CancelRetrieve = false;
}

bool TMailPOP::Login() {
  if (!connected_) throw Exception("Invalid Op. Not connected.");
  if (!SendText("USER " + UserId) || !ReadReply()) return false;
  if (replyStatus_ != "-ERR") {
    if (!SendText("PASS " + UserPasswd) || !ReadReply()) return false;
    if (replyStatus_ != "-ERR") {
      loggedIn_ = true;
      return true;
    }
  }
  ReportError(2001);
  return false;
}

bool TMailPOP::GetStat() {
  if (!connected_) throw Exception("Not connected.");
  if (!SendText("STAT") || !ReadReply()) return false;
  if (replyStatus_ == "-ERR") {
    ReportError(2006);
    return false;
  }
  messageCount_ = ReplyNumber(replyText_, 1, 0);
  newMessageCount_ = 0;
  lastSupported_ = true;
  if (!SendText("LAST") || !ReadReply()) return false;
  // The highest message number accessed: one beyond the mailbox (or no
  // number) tells nothing, as a server without LAST.
  const int last = ReplyNumber(replyText_, 1, -1);
  if (replyStatus_ == "-ERR" || last < 0 || last > messageCount_)
    lastSupported_ = false;
  else
    newMessageCount_ = messageCount_ - last;
  return true;
}

bool TMailPOP::RetrieveMessage(int Number, bool HeaderOnly, TMailMsg* Msg) {
  if (!connected_) throw Exception("Not connected.");
  if (!inRetrieveAll_) StartRetrieval();
  if (!RetrievalInTime() || !CountRetrieved(kPopMessageCost)) return false;
  if (OnBeforeRetrieve) OnBeforeRetrieve(this, static_cast<uint16_t>(Number));
  if (!SendText("LIST " + std::to_string(Number)) || !ReadReply()) return false;
  const int size = ReplyNumber(replyText_, 2, 100);
  if (!SendText(HeaderOnly ? "TOP " + std::to_string(Number) + " 0"
                           : "RETR " + std::to_string(Number)) ||
      !ReadReply())
    return false;
  if (replyStatus_ == "-ERR") {
    ReportError(2004);
    return false;
  }
  TStringList lines;
  int64_t received = 0;
  uint16_t next = RetrieveProgressStep;
  retrievePercent_ = 0;
  // Timeout counts from the last line received; the whole retrieval has
  // ReplyTimeLimit.
  uint32_t deadline = DeadlineIn(Timeout);
  for (;;) {
    if (CancelRetrieve) return false;
    if (!RetrievalInTime()) return false;
    // Whether the last wait was cut short by ReplyTimeLimit rather than by
    // Timeout: the socket's wait may end a moment before the tick count
    // reaches the retrieval's deadline, and that is no Timeout.
    bool replyLimitBound = false;
    while (lines_.empty() && !closed_ && !overlong_) {
      int wait = LeftMs(deadline);
      if (wait < 0) break;
      replyLimitBound = false;
      if (ReplyTimeLimit > 0) {
        const int32_t r = static_cast<int32_t>(retrievalDeadline_ - GetTickCount());
        replyLimitBound = wait == 0 || r <= wait;
        if (r <= 0) break;
        if (replyLimitBound) wait = static_cast<int>(r);
      }
      socket_->SetWaitTimeout(wait);
      ResumeReading();
      lineArrived_ = false;
      if (socket_->WaitForFlag(lineArrived_) != 0) break;
    }
    if (Overlong()) return false;
    if (lines_.empty()) {
      if (!RetrievalInTime()) return false;
      if (replyLimitBound && !closed_) {
        ReportReplyTimeLimit();
        return false;
      }
      replyText_ = closed_ ? "connection closed in a message"
                           : "no progress within " + std::to_string(Timeout) + " s";
      ReportError(2008);
      return false;
    }
    std::string line = std::move(lines_.front());
    lines_.pop_front();
    held_ -= line.size();
    deadline = DeadlineIn(Timeout);
    received += static_cast<int64_t>(line.size());
    if (received > MaxMessageSize) {
      replyText_ = "message longer than " + std::to_string(MaxMessageSize) + " bytes";
      ReportError(2004);
      return false;
    }
    // A line kept costs more than its bytes: many short ones are counted
    // for what they take.
    if (!CountRetrieved(static_cast<int64_t>(line.size()) + kPopLineCost)) return false;
    std::string text = line;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (text == ".") break;
    // Dot-stuffing: a line the server began with an extra dot.
    if (text.size() > 1 && text[0] == '.') text.erase(0, 1);
    lines.Add(text);
    if (size > 0 && RetrieveProgressStep > 0) {
      // Rounded, a tie to the even number.
      int64_t q = received * 100 / size;
      const int64_t twice = 2 * (received * 100 % size);
      if (twice > size || (twice == size && q % 2 == 1)) ++q;
      retrievePercent_ = static_cast<uint16_t>(std::min<int64_t>(q, 100));
      if (retrievePercent_ >= next) {
        if (OnRetrieveProgress) OnRetrieveProgress(this, retrievePercent_);
        while (next <= retrievePercent_) next = static_cast<uint16_t>(next + RetrieveProgressStep);
      }
    }
  }
  if (retrievePercent_ < 100 && OnRetrieveProgress) OnRetrieveProgress(this, 100);
  retrievePercent_ = 100;
  try {
    Msg->SetRawMail(&lines);
  } catch (const Exception& E) {
    // A message this client cannot read fails alone: it came whole, so
    // the session goes on.
    replyText_ = "message " + std::to_string(Number) + " cannot be read: " + E.Message();
    if (OnError) OnError(this, 2011, replyText_);
    return false;
  }
  Msg->Size = size;
  if (GetUIDLsOnRetrieve) {
    Msg->UIDL = GetUIDL(Number);
    // A UIDL that failed closed the session: the retrieval failed.
    if (!connected_) return false;
  }
  if (OnAfterRetrieve) OnAfterRetrieve(this);
  return true;
}

bool TMailPOP::Retrieve(int Number, TMailMsg* Msg) { return RetrieveMessage(Number, false, Msg); }

bool TMailPOP::RetrieveHeader(int Number, TMailMsg* Msg) {
  return RetrieveMessage(Number, true, Msg);
}

int TMailPOP::RetrieveAll(TMailMsgList* List) {
  List->Clear();
  int added = 0;
  // One ReplyTimeLimit and one ReplySizeLimit for all the messages: a
  // count STAT made up cannot keep the retrieval going.
  StartRetrieval();
  struct Scope {
    bool& flag;
    explicit Scope(bool& f) : flag(f) { flag = true; }
    ~Scope() { flag = false; }
  } scope(inRetrieveAll_);
  for (int n = 1; n <= messageCount_; ++n) {
    auto* msg = new TMailMsg(this);
    const bool read = Retrieve(n, msg);
    if (CancelRetrieve) {
      delete msg;
      break;
    }
    if (!read) {
      // A failed message is added empty, whatever part of it was read.
      delete msg;
      msg = new TMailMsg(this);
    }
    List->Add(msg);
    ++added;
    // A failure closed the connection: the count STAT gave is no longer
    // worth anything (a lying count would add empty messages for ever).
    if (!connected_) break;
  }
  return added;
}

std::string TMailPOP::GetUIDL(int Number) {
  if (!SendText("UIDL " + std::to_string(Number)) || !ReadReply()) return {};
  if (replyStatus_ == "-ERR") {
    ReportError(2006);
    return {};
  }
  const size_t blank = replyText_.find(' ');
  return blank == std::string::npos ? std::string() : replyText_.substr(blank + 1);
}

bool TMailPOP::Delete(int Number) {
  if (!connected_) throw Exception("Not connected.");
  if (!SendText("DELE " + std::to_string(Number)) || !ReadReply()) return false;
  if (replyStatus_ == "-ERR") {
    ReportError(2006);
    return false;
  }
  if (OnDelete) OnDelete(this, static_cast<uint16_t>(Number));
  return true;
}

void TMailPOP::Disconnect() {
  if (!connected_) return;
  // No reply is read: what is still on its way (a retrieval cancelled
  // halfway) ends with the session.
  SendText("QUIT", false);
  socket_->Flush();
  socket_->Close();
  connected_ = false;
  PumpMessages();
}
