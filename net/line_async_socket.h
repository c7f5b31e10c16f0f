#pragma once
// Line mode and synchronous waiting on top of the SOCKS-capable socket.
//
// TCustomLineAsyncSocket: with LineMode on, received bytes are collected
// until LineEnd is seen, and OnDataAvailable then fires once per complete
// line (the line end included), Receive returning exactly that line. A line
// end split across two reads is found; a handler that reads a line in
// pieces is called again until it has read it all (or switches line mode
// off). More than LineLimit bytes without a line end fire
// OnLineLimitExceeded; leaving ClearData true discards them. When the
// session closes, bytes after the last line end are delivered as a final
// line. LineEcho sends received bytes back; LineEdit applies backspace and
// tab editing to them. This is the one line reader of the protocol clients.
//
// TCustomSyncAsyncSocket: WaitForFlag waits, running the message loop,
// until a flag is set, WaitTimeout passes (12001) or the application is
// ending (12001). The wait sleeps in the loop's poll between messages: it
// uses no processor time while nothing arrives.
// Thread rule: as TCustomAsyncSocket.

#include <functional>
#include <string>
#include <vector>

#include "net/socks_async_socket.h"

constexpr UINT WM_SOCKET_LINE_MODE = WM_USER + 20;

using TLineLimitEvent = std::function<void(TObject* Sender, int RcvdLength, bool& ClearData)>;

class TCustomLineAsyncSocket : public TCustomSocksAsyncSocket {
 public:
  explicit TCustomLineAsyncSocket(TComponent* AOwner);

  bool LineMode() const { return lineMode_; }
  virtual void SetLineMode(bool Value);
  const std::string& LineEnd() const { return lineEnd_; }
  void SetLineEnd(const std::string& Value) { lineEnd_ = Value; }
  int LineLimit() const { return lineLimit_; }
  void SetLineLimit(int Value) { lineLimit_ = Value; }
  bool LineEcho() const { return lineEcho_; }
  void SetLineEcho(bool Value) { lineEcho_ = Value; }
  bool LineEdit() const { return lineEdit_; }
  void SetLineEdit(bool Value) { lineEdit_ = Value; }

  TLineLimitEvent OnLineLimitExceeded;

  // In line mode: what is left of the line being delivered (0 between
  // lines).
  int RcvdCount() override;
  // Bytes received and not read yet, in line mode or not: the line being
  // delivered, those collected towards the next lines and those waiting in
  // the system.
  int UnreadCount();

 protected:
  virtual void NotifyLineLimitExceeded(int RcvdLength, bool& ClearData);
  // Edits the `Count` new bytes at the end of the collected ones; Count
  // becomes the number kept.
  virtual void EditLine(int& Count);
  LRESULT HandleWindowMessage(UINT Msg, WPARAM WParam, LPARAM LParam) override;
  int ReceiveRaw(void* Buffer, int BufferSize) override;
  bool NotifyDataAvailable(uint16_t Error) override;
  void NotifySessionClosed(uint16_t Error) override;

 private:
  // Delivers the complete lines collected, from the front.
  void DeliverLines();
  // Fires the data event until the current line is read; false when a
  // handler read nothing and left line mode on.
  bool DeliverCurrentLine();
  // Delivers collected bytes without line mode until they are gone or a
  // handler takes nothing.
  void DeliverRaw();
  void CheckLineLimit();
  void DropFront(size_t n);
  size_t Collected() const { return buf_.size() - start_; }

  bool lineMode_ = false;
  std::string lineEnd_ = "\r\n";
  int lineLimit_ = 65536;
  bool lineEcho_ = false;
  bool lineEdit_ = false;
  // Collected bytes are buf_[start_, size).
  std::string buf_;
  size_t start_ = 0;
  // Bytes of the line being delivered still to be read; 0 between lines.
  size_t lineLength_ = 0;
  size_t searchFrom_ = 0;  // where the next line-end search begins (relative)
  bool lineReceived_ = false;
  bool discardPending_ = false;  // a line-limit event is running
  int editColumn_ = 0;
};

class TCustomSyncAsyncSocket : public TCustomLineAsyncSocket {
 public:
  explicit TCustomSyncAsyncSocket(TComponent* AOwner);

  // Milliseconds; 0: no limit.
  int WaitTimeout() const { return waitTimeout_; }
  void SetWaitTimeout(int Value) { waitTimeout_ = Value; }

  // 0 once Flag is set; 12001 when the limit passed or the loop is ending.
  virtual int WaitForFlag(const bool& Flag);
  // Clears the flag, runs Proc when given, then waits for the flag.
  virtual int RunAndWait(bool& Flag, const std::function<void()>& Proc);

 private:
  int waitTimeout_ = 0;
};
