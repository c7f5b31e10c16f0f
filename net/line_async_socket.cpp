/*
 * Gathers received bytes in one buffer, hands them to the data event line by line, and adds waits
 * that run the message loop until a flag is set. New bytes enter in NotifyDataAvailable and are
 * edited or echoed; DeliverLines then marks a line by setting lineLength_, and DeliverCurrentLine
 * fires the event, whose handler reads back through ReceiveRaw. start_, lineLength_ and
 * searchFrom_ describe that buffer and must change with it. Handlers may switch line mode inside
 * the event, so the delivery loops test the mode again on each turn.
 */
#include "net/line_async_socket.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>

#include "net/message_pump.h"
#include "platform/gui/window_system.h"

namespace {
// The longest single sleep of a wait without a limit, so that an ending
// application is noticed.
constexpr int kLineMaxSleepMs = 1000;
// Bytes read before the front of the collection buffer is given back.
constexpr size_t kCompactAt = 65536;
}  // namespace

// --- Line mode ------------------------------------------------------------------

TCustomLineAsyncSocket::TCustomLineAsyncSocket(TComponent* AOwner)
    : TCustomSocksAsyncSocket(AOwner) {}

void TCustomLineAsyncSocket::SetLineMode(bool Value) {
  if (Value == lineMode_) return;
  lineMode_ = Value;
  // The rest of a line being read stays in front of the collected bytes.
  if (!Value) lineLength_ = 0;
  searchFrom_ = 0;
  // Delivery is left to the posted message, so no data event fires from inside this setter.
  if (Collected() > 0) PostMessage(Handle(), WM_SOCKET_LINE_MODE, 0, 0);
}

int TCustomLineAsyncSocket::RcvdCount() {
  if (lineMode_) return static_cast<int>(lineLength_);
  if (Collected() > 0) return static_cast<int>(Collected());
  return TCustomSocksAsyncSocket::RcvdCount();
}

int TCustomLineAsyncSocket::UnreadCount() {
  const int waiting =
      HSocket() == INVALID_SOCKET ? 0 : std::max(TCustomSocksAsyncSocket::RcvdCount(), 0);
  return static_cast<int>(std::min<size_t>(Collected() + static_cast<size_t>(waiting), INT32_MAX));
}

void TCustomLineAsyncSocket::NotifyLineLimitExceeded(int RcvdLength, bool& ClearData) {
  if (OnLineLimitExceeded) OnLineLimitExceeded(this, RcvdLength, ClearData);
}

void TCustomLineAsyncSocket::DropFront(size_t n) {
  start_ += std::min(n, Collected());
  if (start_ >= buf_.size()) {
    buf_.clear();
    start_ = 0;
  } else if (start_ >= kCompactAt && start_ * 2 >= buf_.size()) {
    // Erasing only once half the buffer has been read means no more bytes are moved than are given
    // back: with 200000 bytes held, it waits until start_ reaches 100000.
    buf_.erase(0, start_);
    start_ = 0;
  }
}

int TCustomLineAsyncSocket::ReceiveRaw(void* Buffer, int BufferSize) {
  if (BufferSize <= 0) return 0;
  size_t n = 0;
  if (lineMode_ && lineLength_ > 0) {
    n = std::min(lineLength_, static_cast<size_t>(BufferSize));
    lineLength_ -= n;
  } else if (!lineMode_ && Collected() > 0) {
    n = std::min(Collected(), static_cast<size_t>(BufferSize));
  } else {
    // Line mode between lines comes here even with bytes collected: NotifyDataAvailable depends on
    // it to read new bytes and not its own buffer.
    return TCustomSocksAsyncSocket::ReceiveRaw(Buffer, BufferSize);
  }
  std::memcpy(Buffer, buf_.data() + start_, n);
  DropFront(n);
  return static_cast<int>(n);
}

void TCustomLineAsyncSocket::EditLine(int& Count) {
  const size_t first = buf_.size() - static_cast<size_t>(Count);
  const std::string fresh = buf_.substr(first);
  buf_.resize(first);
  std::string echo;
  for (char c : fresh) {
    if (c == 8) {
      // A backspace can remove bytes of earlier reads, but neither a line feed nor anything
      // already handed out.
      if (Collected() > 0 && buf_.back() != '\n') {
        buf_.pop_back();
        if (lineEcho_) echo += "\b \b";
      }
    } else if (c == 9) {
      const size_t lineStart = buf_.rfind('\n');
      const size_t from =
          lineStart == std::string::npos || lineStart < start_ ? start_ : lineStart + 1;
      const size_t column = buf_.size() - from;
      // Tab stops lie every 8 columns: column 5 gets 3 blanks, column 8 gets 8.
      const size_t blanks = 8 - column % 8;
      buf_.append(blanks, ' ');
      if (lineEcho_) echo.append(blanks, ' ');
    } else {
      buf_ += c;
      if (lineEcho_) echo += c;
    }
  }
  Count = static_cast<int>(buf_.size() - first);
  if (!echo.empty()) Send(echo.data(), static_cast<int>(echo.size()));
}

bool TCustomLineAsyncSocket::NotifyDataAvailable(uint16_t Error) {
  if (!lineMode_ || lineEnd_.empty() || SocksHandshakeRunning())
    return TCustomSocksAsyncSocket::NotifyDataAvailable(Error);
  // A line a handler left unread is offered again first.
  if (lineLength_ > 0) {
    DeliverLines();
    if (lineLength_ > 0) return true;
  }
  int n = TCustomSocksAsyncSocket::RcvdCount();
  if (n < 0) return true;
  if (n == 0) n = 255;
  const size_t end = buf_.size();
  buf_.resize(end + static_cast<size_t>(n));
  const int got = Receive(buf_.data() + end, n);
  buf_.resize(end + static_cast<size_t>(std::max(got, 0)));
  if (got <= 0) return true;
  int count = got;
  // Editing and echoing come before delivery, which can remove or move the new bytes.
  if (lineEdit_)
    EditLine(count);
  else if (lineEcho_)
    Send(buf_.data() + end, got);
  DeliverLines();
  CheckLineLimit();
  return true;
}

bool TCustomLineAsyncSocket::DeliverCurrentLine() {
  while (lineMode_ && lineLength_ > 0) {
    const size_t before = lineLength_;
    if (!TCustomSocksAsyncSocket::NotifyDataAvailable(0)) {
      // Nobody listens: the line is dropped.
      DropFront(lineLength_);
      lineLength_ = 0;
      break;
    }
    // A handler that takes nothing gets the line again with the next data.
    if (lineMode_ && lineLength_ == before) return false;
  }
  return true;
}

void TCustomLineAsyncSocket::DeliverLines() {
  if (lineLength_ > 0 && !DeliverCurrentLine()) return;
  while (lineMode_ && !lineEnd_.empty() && Collected() > 0) {
    // searchFrom_ skips bytes already searched. With a two-byte line end and 10 bytes collected it
    // is 9, so a "\r" that ended the last read is examined again.
    const size_t pos = buf_.find(lineEnd_, start_ + std::min(searchFrom_, Collected()));
    if (pos == std::string::npos) {
      // The next search starts early enough to find a line end that the
      // next read completes.
      searchFrom_ = Collected() >= lineEnd_.size() ? Collected() - lineEnd_.size() + 1 : 0;
      return;
    }
    lineLength_ = pos - start_ + lineEnd_.size();
    lineReceived_ = true;
    searchFrom_ = 0;
    if (!DeliverCurrentLine()) return;
  }
}

void TCustomLineAsyncSocket::DeliverRaw() {
  while (!lineMode_ && Collected() > 0) {
    const size_t before = Collected();
    if (!TCustomSocksAsyncSocket::NotifyDataAvailable(0)) return;
    // Stops when the handler took nothing, or the loop would not end; the bytes stay collected,
    // and ReceiveRaw hands them out before newer ones.
    if (Collected() == before) return;
  }
}

void TCustomLineAsyncSocket::CheckLineLimit() {
  // A line still waiting for its handler is not measured. With the limit at 65536, exactly that
  // many bytes pass and 65537 fire the event.
  if (!lineMode_ || lineLimit_ <= 0 || lineLength_ > 0 ||
      Collected() <= static_cast<size_t>(lineLimit_))
    return;
  bool clear = true;
  // A close from inside the event does not hand the bytes on as a line.
  discardPending_ = true;
  try {
    NotifyLineLimitExceeded(static_cast<int>(std::min<size_t>(Collected(), INT32_MAX)), clear);
  } catch (...) {
    discardPending_ = false;
    throw;
  }
  discardPending_ = false;
  if (clear) {
    buf_.clear();
    start_ = 0;
    searchFrom_ = 0;
  }
}

LRESULT TCustomLineAsyncSocket::HandleWindowMessage(UINT Msg, WPARAM WParam, LPARAM LParam) {
  if (Msg != WM_SOCKET_LINE_MODE)
    return TCustomSocksAsyncSocket::HandleWindowMessage(Msg, WParam, LParam);
  try {
    // The mode is looked at when the message arrives, not when it was posted, so after two quick
    // switches the last one counts.
    if (lineMode_) {
      DeliverLines();
      CheckLineLimit();
    } else {
      DeliverRaw();
    }
  } catch (const Exception& E) {
    HandleHandlerException(E);
  }
  return 0;
}

void TCustomLineAsyncSocket::NotifySessionClosed(uint16_t Error) {
  if (lineMode_ && !lineEnd_.empty() && Collected() > 0 && !discardPending_) {
    DeliverLines();
    // What came after the last line end is the last line.
    if (lineMode_ && lineLength_ == 0 && Collected() > 0) {
      lineLength_ = Collected();
      DeliverCurrentLine();
    }
  }
  // Emptied before the base class is told of the close, so bytes of this session cannot begin a
  // line of the next.
  buf_.clear();
  buf_.shrink_to_fit();
  start_ = 0;
  lineLength_ = 0;
  searchFrom_ = 0;
  TCustomSocksAsyncSocket::NotifySessionClosed(Error);
}

// --- Synchronous waiting -------------------------------------------------------------

TCustomSyncAsyncSocket::TCustomSyncAsyncSocket(TComponent* AOwner)
    : TCustomLineAsyncSocket(AOwner) {}

int TCustomSyncAsyncSocket::WaitForFlag(const bool& Flag) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(waitTimeout_);
  while (!Flag) {
    if ((waitTimeout_ > 0 && Clock::now() >= deadline) || ApplicationTerminating() || Terminated())
      return 12001;
    PumpMessages();
    // A handler run by the pump may have set the flag; sleeping now would delay the return until
    // another message or the end of the sleep.
    if (Flag) break;
    // Nothing more to do until a message comes: sleep in the loop's wait.
    int sleep = kLineMaxSleepMs;
    if (waitTimeout_ > 0) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      // The count is cut to whole milliseconds, so 0.4 ms left becomes 0; the added 1 sleeps past
      // the deadline instead of spinning up to it. 2500 ms left gives a sleep of 1000.
      sleep = static_cast<int>(std::clamp<long long>(left + 1, 0, kLineMaxSleepMs));
    }
    WaitMessage(sleep);
  }
  return 0;
}

int TCustomSyncAsyncSocket::RunAndWait(bool& Flag, const std::function<void()>& Proc) {
  // Cleared before Proc, which may set the flag before it returns; clearing it afterwards would
  // lose that and wait in vain.
  Flag = false;
  if (Proc) Proc();
  return WaitForFlag(Flag);
}
