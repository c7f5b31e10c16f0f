// The data connections of TCustomFtpCli: the data port (passive or
// active), the transfers in both directions with their two ends (the
// server's final reply and the close of the data connection) and the local
// file.
#include <arpa/inet.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "net/ftp_cli.h"
#include "net/ftp_replies.h"
#include "platform/gui/window_system.h"
#include "platform/net/winsock.h"
#include "platform/rtl/paths.h"

namespace {
// Goes on until the whole block is written: if 4096 of 8192 bytes are taken, the next round writes
// the other 4096. On failure errno is left as write set it, for the caller's message.
bool WriteAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}
}  // namespace

// Ends a transfer from this side for good, together with the control connection. The server's
// final reply to the transfer would otherwise still arrive later and be taken as the answer to
// another command. The remaining steps are dropped too, QUIT included.
void TCustomFtpCli::StopTransfer(int Code, const std::string& Line) {
  FireDisplay("! " + Line);
  // The cause is recorded before the connections are closed, because the close can call back into
  // ControlClosed, which reports what is stored by then.
  ForceError(Code, Line);
  next_ = nullptr;
  replyPending_ = false;
  continuation_ = false;
  steps_ = 0;
  resumePosition_ = 0;
  CloseData();
  CloseLocalFile();
  // The close ends the request with the cause kept; one that was not
  // reported (the connection was gone already) ends it here.
  if (control_->State() != wsClosed || control_->HSocket() != INVALID_SOCKET) control_->Abort();
  controlConnected_ = false;
  Done(Code);
}

// --- Local file and data connection --------------------------------------------------------

void TCustomFtpCli::CloseLocalFile() {
  // A descriptor of -1 means no file is open, so the call can be repeated; several ends of a
  // transfer rely on that.
  if (localFile_ >= 0) ::close(localFile_);
  localFile_ = -1;
}

void TCustomFtpCli::CloseData() {
  if (data_->State() != wsClosed || data_->HSocket() != INVALID_SOCKET) {
    // The handlers go first, so that this deliberate abort does not reach ReceiveClosed or
    // SendClosed and count as the end of a transfer.
    data_->OnSessionClosed = nullptr;
    data_->OnDataAvailable = nullptr;
    data_->OnDataSent = nullptr;
    data_->Abort();
  }
}

// Prepares the data connection for the transfer step that follows. In active mode the listening
// starts here, before the server learns the port; in passive mode only the address is asked for,
// and ConnectPassiveData connects later.
void TCustomFtpCli::SendPort() {
  currentStep_ = stPort;
  CheckReady();
  CloseData();
  data_->SetProto("tcp");
  // Address zero listens on all interfaces, and port 0 lets the system choose a free one, which is
  // read back below.
  data_->SetAddr("0.0.0.0");
  data_->SetPort("0");
  data_->OnSessionAvailable = nullptr;
  data_->OnSessionClosed = nullptr;
  data_->OnDataAvailable = nullptr;
  std::string line = "PASV";
  if (!passive_) {
    // The transfer steps still waiting in the set tell which way the data will flow. StartReceive
    // and StartSend set the handler again for their own direction.
    if (HasStep(stRetr) || HasStep(stList) || HasStep(stNlst))
      data_->OnSessionAvailable = [this](TObject*, uint16_t) { ReceiveAccept(); };
    else
      data_->OnSessionAvailable = [this](TObject*, uint16_t) { SendAccept(); };
    data_->SetLingerOnOff(wsLingerOn);
    data_->SetLingerTimeout(10);
    data_->SetSocksServer("");
    data_->Listen();
    sockaddr_in local{};
    int len = sizeof local;
    data_->LocalSockAddr(local, len);
    const unsigned p = ntohs(local.sin_port);
    sockaddr_in ctl{};
    len = sizeof ctl;
    // The listening socket is bound to address zero, which the server could not connect to. The
    // local end of the control connection is an address of this machine on the route to the
    // server.
    control_->LocalSockAddr(ctl, len);
    // The address is stored in network order, so a[0] is its first number. PORT wants the port as
    // two bytes as well: 50000 becomes 195,80, as 195 * 256 + 80 = 50000.
    const auto* a = reinterpret_cast<const unsigned char*>(&ctl.sin_addr.s_addr);
    if (control_->Addr() == "127.0.0.1")
      line = "PORT 127,0,0,1," + std::to_string(p / 256) + "," + std::to_string(p % 256);
    else
      line = "PORT " + std::to_string(a[0]) + "," + std::to_string(a[1]) + "," +
             std::to_string(a[2]) + "," + std::to_string(a[3]) + "," + std::to_string(p / 256) +
             "," + std::to_string(p % 256);
  }
  transferredBytes_ = 0;
  // One list serves both modes: 200 is the answer to PORT, 227 the one to PASV.
  ExecuteCommand(ftpRqPort, line, {200, 227});
}

// False has two causes, which ConnectPassiveData tells apart: passiveElsewhere_ is filled if the
// reply names another host, and stays empty if the reply cannot be read.
bool TCustomFtpCli::ReadPassiveReply() {
  int nums[6];
  if (!FtpPassiveNumbers(passiveReply_, nums)) return false;
  const std::string addr = std::to_string(nums[0]) + "." + std::to_string(nums[1]) + "." +
                           std::to_string(nums[2]) + "." + std::to_string(nums[3]);
  // The data connection goes only to the server the control connection
  // talks to: a reply naming another host would send the file there (or
  // fetch it from there).
  if (addr != control_->Addr()) {
    passiveElsewhere_ = addr;
    return false;
  }
  // The last two numbers are the high and low byte of the port: 19,137 gives 19 * 256 + 137 =
  // 5001.
  const unsigned port = static_cast<unsigned>(nums[4] * 256 + nums[5]);
  data_->SetPort(std::to_string(port));
  data_->SetAddr(addr);
  data_->SetLocalAddr(localAddr_);
  return true;
}

bool TCustomFtpCli::OpenLocalForWriting() {
  CloseLocalFile();
  // When resuming, the file is opened without O_TRUNC and writing starts behind the bytes already
  // there. With position 1000 the first new byte lands at offset 1000. If the seek fails the file
  // is closed again, so that nothing is written at the wrong place.
  if (resumePosition_ > 0) {
    localFile_ = ::open(MapFilePath(localFileName_).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (localFile_ >= 0 && ::lseek(localFile_, resumePosition_, SEEK_SET) < 0) CloseLocalFile();
  } else {
    localFile_ =
        ::open(MapFilePath(localFileName_).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  }
  return localFile_ >= 0;
}

// Called when the data connection stands, in either mode, so the start time leaves out the wait
// for it.
void TCustomFtpCli::WireReceiving() {
  data_->OnSessionClosed = [this](TObject*, uint16_t e) { ReceiveClosed(e); };
  data_->OnDataAvailable = [this](TObject*, uint16_t) { ReceiveData(); };
  data_->OnDataSent = nullptr;
  startTime_ = GetTickCount();
}

// Common start of RETR, LIST and NLST. The local file is opened before the server is asked for
// anything, so a bad path costs no transfer. In passive mode the command goes out right after the
// connection was begun, without waiting for it to be made.
void TCustomFtpCli::StartReceive(TFtpRequest Kind, const char* Word) {
  if (!controlConnected_) {
    FireError(std::string(Word) + ": not connected");
    return;
  }
  // A file name is needed unless the data is to be shown through FireDisplayFile.
  if (localFileName_.empty() && !displayFileFlag_) {
    FireError("LocalFileName empty");
    return;
  }
  if (!multiStep_) currentRequest_ = Kind;
  transferWord_ = Word;
  // A transfer has two ends, the server's final reply and the close of the data connection. Both
  // marks must be down at the start, or EndTest would finish on the leftovers of the transfer
  // before.
  transferComplete_ = receivingClosed_ = false;
  requestDone_ = false;
  transferredBytes_ = 0;
  dataError_ = 0;
  // -1 stands for a size not known, which turns off the check for missing bytes in EndTest.
  expectedSize_ = -1;
  data_->OnSessionAvailable = [this](TObject*, uint16_t) { ReceiveAccept(); };
  if (!displayFileFlag_ || !localFileName_.empty()) {
    if (!displayFileFlag_ && !OpenLocalForWriting()) {
      ForceError(550, "Unable to open local file " + localFileName_);
      // SendPort may have left a listening socket, which must not outlive the failed request.
      CloseData();
      Done(550);
      return;
    }
  }
  if (passive_ && !ConnectPassiveOrEnd(550, [this](uint16_t e) { ReceiveConnected(e); })) return;
  SetState(ftpWaitingResponse);
  next_ = &TCustomFtpCli::FirstReceiveReply;
  replyPending_ = true;
  // Without a file name the bare word is sent; a plain "LIST" asks for the current directory.
  SendCommand(transferWord_ + (hostFileName_.empty() ? "" : " " + hostFileName_));
}

// False means that the request has already been ended with Code, so the caller must not send its
// command any more. Exceptions from a bad passive reply or from Connect stop here.
bool TCustomFtpCli::ConnectPassiveOrEnd(int Code, std::function<void(uint16_t)> OnConnected) {
  try {
    ConnectPassiveData(std::move(OnConnected));
    return true;
  } catch (const Exception& E) {
    ForceError(Code, std::to_string(Code) + " " + std::string(E.ClassName()) + ": " + E.Message());
    CloseData();
    CloseLocalFile();
    Done(Code);
    return false;
  }
}

// Opens the data connection to the address of the last PASV reply; the
// handler is called when it is made. Raises when the reply holds none.
void TCustomFtpCli::ConnectPassiveData(std::function<void(uint16_t)> OnConnected) {
  // Cleared first, as a name left from an earlier reply would give the wrong reason for a failure.
  passiveElsewhere_.clear();
  if (!ReadPassiveReply()) {
    if (!passiveElsewhere_.empty())
      throw FtpException("passive reply names " + passiveElsewhere_ + ", not the server " +
                         control_->Addr() + ": data connection refused");
    throw EConvertError("'" + passiveReply_ + "' is no passive reply");
  }
  data_->OnSessionConnected = [OnConnected = std::move(OnConnected)](TObject*, uint16_t e) {
    OnConnected(e);
  };
  data_->SetLingerOnOff(wsLingerOff);
  data_->SetLingerTimeout(0);
  data_->SetComponentOptions(TAsyncSocketOptions{wsoNoReceiveLoop});
  // The data connection takes the same SOCKS settings as the control connection.
  ApplySocks(data_.get());
  data_->Connect();
}

void TCustomFtpCli::StartRetr() {
  currentStep_ = stRetr;
  StartReceive(ftpRqGet, "RETR");
}
void TCustomFtpCli::StartList() {
  currentStep_ = stList;
  StartReceive(ftpRqList, "LIST");
}
void TCustomFtpCli::StartNlst() {
  currentStep_ = stNlst;
  StartReceive(ftpRqNameList, "NLST");
}

void TCustomFtpCli::FirstReceiveReply() {
  replyCode_ = FtpReplyNumber(lastReplyLine_);
  // A preliminary reply: the transfer begins and a second reply will tell how it ended. Anything
  // else is treated as a refusal below.
  if ((replyCode_ >= 150 && replyCode_ <= 159) || replyCode_ == 125) {
    // The size of a file (a listing has none): a "(N bytes)" in this
    // reply, or the SIZE reply for the same file.
    const bool file = transferWord_ == "RETR";
    expectedSize_ = file && sizeFileName_ == hostFileName_ ? remoteFileSize_ : -1;
    // The last bracket is taken because a file name may hold brackets too: "150 Opening a(1).txt
    // (5000 bytes)" gives 5000. The text behind the digits must match as well, or the size from
    // SIZE stays in use.
    const size_t open = lastReplyLine_.rfind('(');
    if (file && open != std::string::npos) {
      int64_t n = 0;
      size_t i = open + 1;
      // The bound on n stops before the multiplication could overflow. If digits are left over
      // then, the comparison with " bytes)" fails and the number is not used.
      for (; i < lastReplyLine_.size() && lastReplyLine_[i] >= '0' && lastReplyLine_[i] <= '9' &&
             n < INT64_MAX / 100;
           ++i)
        n = n * 10 + (lastReplyLine_[i] - '0');
      if (i > open + 1 && lastReplyLine_.compare(i, 7, " bytes)") == 0) expectedSize_ = n;
    }
    // An announced size over the limit ends the download now, without waiting for that many bytes
    // to arrive.
    if (replySizeLimit_ > 0 && expectedSize_ > replySizeLimit_) {
      StopTransfer(426, "426 File of " + std::to_string(expectedSize_) +
                            " bytes longer than ReplySizeLimit (" +
                            std::to_string(replySizeLimit_) + " bytes)");
      return;
    }
    next_ = &TCustomFtpCli::SecondReceiveReply;
    replyPending_ = true;
    return;
  }
  SetErrorMessage(lastReplyLine_);
  next_ = nullptr;
  CloseData();
  CloseLocalFile();
  resumePosition_ = 0;
  commandResult_ = replyCode_;
  Done(replyCode_);
}

// The final reply and the close of the data connection come in either order. This one notes its
// arrival and lets EndTest finish if the close was there first; otherwise ReceiveClosed does it.
void TCustomFtpCli::SecondReceiveReply() {
  replyCode_ = FtpReplyNumber(lastReplyLine_);
  next_ = nullptr;
  if (replyCode_ == 125 || replyCode_ == 226 || replyCode_ == 250) {
    transferComplete_ = true;
    EndTest(receivingClosed_);
    return;
  }
  EndFailedTransfer("! RETR/LIST/NLST Failed");
}

// Here the server reported a failure after the transfer had begun. Its code becomes the result,
// and the close of the data connection is no longer waited for, as CloseData removes the handlers.
void TCustomFtpCli::EndFailedTransfer(const char* Display) {
  SetErrorMessage(lastReplyLine_);
  CloseLocalFile();
  CloseData();
  FireDisplay(Display);
  commandResult_ = replyCode_;
  Done(replyCode_);
}

// Both sides are compared as binary IPv4 addresses in network order. A peer that cannot be read or
// is not IPv4 counts as a stranger.
bool TCustomFtpCli::FromServer(SOCKET Handle) {
  sockaddr_in peer{};
  int len = sizeof peer;
  if (winsock::getpeername(Handle, reinterpret_cast<sockaddr*>(&peer), &len) != 0 ||
      peer.sin_family != AF_INET)
    return false;
  // The address the control connection was made to (through a SOCKS proxy,
  // whose own address is the control connection's peer, the address the
  // session was asked for), as the passive reply is checked.
  return peer.sin_addr.s_addr == winsock::inet_addr(control_->Addr().c_str());
}

// An active data connection is taken only from the server the control
// connection talks to (as a passive one goes only there); another host's
// is closed unread and the listening goes on.
bool TCustomFtpCli::AcceptFromServer(SOCKET& Handle) {
  // On true the caller owns the handle and has to pass it on or close it. On false there is
  // nothing to close: the handle is INVALID_SOCKET.
  Handle = data_->Accept();
  if (Handle == INVALID_SOCKET) return false;
  if (FromServer(Handle)) return true;
  winsock::closesocket(Handle);
  Handle = INVALID_SOCKET;
  FireDisplay("! Data connection from another host than the server refused");
  return false;
}

void TCustomFtpCli::ReceiveAccept() {
  SOCKET h = INVALID_SOCKET;
  if (!AcceptFromServer(h)) return;
  // The same socket object first listens and then carries the data, so the listener has to be
  // closed before the accepted handle is adopted. The receiving handlers are set after that close,
  // which therefore does not look like the end of the transfer.
  data_->OnSessionAvailable = nullptr;
  data_->Close();
  WireReceiving();
  data_->SetLingerOnOff(wsLingerOff);
  data_->AdoptHandle(h);
  data_->SetComponentOptions(TAsyncSocketOptions{wsoNoReceiveLoop});
}

// Passive counterpart of ReceiveAccept: the connection was made from here, so there is no handle
// to adopt.
void TCustomFtpCli::ReceiveConnected(uint16_t Error) {
  if (Error != 0) {
    ForceError(550, "Unable to establish data connection, error #" + std::to_string(Error));
    next_ = nullptr;
    CloseData();
    CloseLocalFile();
    Done(550);
    return;
  }
  WireReceiving();
}

void TCustomFtpCli::ReceiveData() {
  // A false answer means that nothing is read in this call.
  if (!FireProgress()) return;
  // One buffer per thread, reused by the transfers on it. Its contents are valid within this call
  // alone.
  static thread_local std::vector<char> block(kDataBlock);
  const int n = data_->Receive(block.data(), kDataBlock);
  if (n > 0) {
    // Tested before the block is counted or written. With a limit of 1000 and 900 bytes received,
    // a block of 200 ends the transfer and none of it reaches the file. When resuming, the bytes
    // already in the file are not counted.
    if (replySizeLimit_ > 0 && transferredBytes_ + n > replySizeLimit_) {
      StopTransfer(426, "426 Transfer longer than ReplySizeLimit (" +
                            std::to_string(replySizeLimit_) + " bytes)");
      return;
    }
    transferredBytes_ += n;
    if (localFile_ >= 0 && !WriteAll(localFile_, block.data(), static_cast<size_t>(n))) {
      StopTransfer(550,
                   "550 Error writing local file " + localFileName_ + ": " + std::strerror(errno));
      return;
    }
    // Cuts the block at CR and LF and shows the pieces: "ab\r\ncd" gives "ab" and "cd". A run of
    // line breaks counts as one separator.
    if (displayFileFlag_) {
      int i = 0;
      if (block[0] == '\r' || block[0] == '\n') FireDisplayFile("");
      while (i < n) {
        while (i < n && (block[i] == '\r' || block[i] == '\n')) ++i;
        const int s = i;
        while (i < n && block[i] != '\r' && block[i] != '\n') ++i;
        if (i > s) FireDisplayFile(std::string(block.data() + s, static_cast<size_t>(i - s)));
      }
    }
    return;
  }
  // WSAEWOULDBLOCK means just that no data is there yet. After a real error both directions are
  // shut down, and the close that follows ends the transfer through ReceiveClosed.
  if (n < 0 && data_->State() == wsConnected && data_->LastError() != WSAEWOULDBLOCK) {
    FireDisplay("! Data: Receive error " + std::to_string(data_->LastError()));
    data_->Shutdown(2);
  }
}

// The file is closed before EndTest can call Done, so whoever is told of the end finds it closed.
// The error is only kept here, as its weight depends on what the server reports.
void TCustomFtpCli::ReceiveClosed(uint16_t Error) {
  CloseLocalFile();
  receivingClosed_ = true;
  dataError_ = Error;
  EndTest(transferComplete_);
}

// Other tells whether the opposite end of the transfer has been reached. Whichever event comes
// second passes true and finishes the request, so it happens once and not before both are in.
void TCustomFtpCli::EndTest(bool Other) {
  if (!Other) return;
  if (!transferComplete_ || !(receivingClosed_ || sendingClosed_)) return;
  ReportTransferStats();
  if (commandResult_ == 0) {
    // The server reported the whole transfer. The bytes read are the file
    // unless they are fewer than a size the server gave, however the data
    // connection ended (closed, or reset after the last byte). More bytes
    // than announced are an ASCII transfer's line ends.
    const int64_t expected = resumePosition_ == 0 ? expectedSize_ : -1;
    // With 5000 announced and 3000 received the result is 426, although the server reported
    // success.
    if (expected >= 0 && transferredBytes_ < expected) {
      ForceError(426,
                 "426 Data connection broken after " + std::to_string(transferredBytes_) + " of " +
                     std::to_string(expected) + " bytes" +
                     (dataError_ == 0 ? std::string()
                                      : ": " + WinsockErrorText(dataError_) + " (Winsock error #" +
                                            std::to_string(dataError_) + ")"));
    } else if (dataError_ != 0) {
      FireDisplay("! Data connection reset after the transfer (error #" +
                  std::to_string(dataError_) + ")");
    }
  } else if (dataError_ != 0) {
    // A write failure counts even when the server saw the transfer through.
    commandResult_ = dataError_;
  }
  // The position holds for one transfer. Left standing, it would make the next one start in the
  // middle of another file.
  resumePosition_ = 0;
  Done(commandResult_);
}

// --- Sending ------------------------------------------------------------------------------

void TCustomFtpCli::StartSend(TFtpRequest Kind, bool Append) {
  if (!controlConnected_) {
    FireError("STOR/APPE: not connected");
    return;
  }
  if (localFileName_.empty()) {
    FireError("LocalFileName empty");
    return;
  }
  currentRequest_ = Kind;
  append_ = Append;
  transferComplete_ = sendingClosed_ = receivingClosed_ = false;
  requestDone_ = false;
  // In active mode the server's first reply and its data connection come in either order, and
  // sending needs both. These two marks record them, while a startTime_ of 0 says that sending has
  // not begun.
  dataReady_ = storeReplyReceived_ = false;
  startTime_ = 0;
  transferredBytes_ = 0;
  dataError_ = 0;
  expectedSize_ = -1;
  // A true answer means the application cancels; the transfer command has not been sent at this
  // point.
  if (FireReadyToTransmit()) {
    errorMessage_ = "426 Transmit cancelled by application";
    replyCode_ = 426;
    FireDisplay("! " + errorMessage_);
    commandResult_ = 426;
    Done(426);
    return;
  }
  data_->OnSessionAvailable = [this](TObject*, uint16_t) { SendAccept(); };
  CloseLocalFile();
  localFile_ = ::open(MapFilePath(localFileName_).c_str(), O_RDONLY | O_CLOEXEC);
  endOfFile_ = false;
  // Reading starts at the position the server was asked to resume from. A failed seek closes the
  // file and is then handled like a file that could not be opened.
  if (localFile_ >= 0 && resumePosition_ > 0 && ::lseek(localFile_, resumePosition_, SEEK_SET) < 0)
    CloseLocalFile();
  if (localFile_ < 0) {
    errorMessage_ = "426 Unable to open local file " + localFileName_;
    replyCode_ = 426;
    FireDisplay("! " + errorMessage_);
    CloseData();
    commandResult_ = 426;
    Done(426);
    return;
  }
  const std::string line = (Append ? "APPE " : "STOR ") + hostFileName_;
  // In passive mode SendConnected sends the command once the data connection stands, unlike a
  // download. The answer is not needed, as there is nothing left to do here in either case.
  if (passive_) {
    ConnectPassiveOrEnd(426, [this](uint16_t e) { SendConnected(e); });
    return;
  }
  SetState(ftpWaitingResponse);
  next_ = &TCustomFtpCli::FirstSendReply;
  replyPending_ = true;
  SendCommand(line);
}

void TCustomFtpCli::StartStor() {
  currentStep_ = stStor;
  StartSend(ftpRqPut, false);
}
void TCustomFtpCli::StartAppe() {
  currentStep_ = stAppe;
  StartSend(ftpRqAppend, true);
}

void TCustomFtpCli::SendConnected(uint16_t Error) {
  data_->OnSessionClosed = [this](TObject*, uint16_t e) { SendClosed(e); };
  data_->OnDataAvailable = nullptr;
  // No handler for sent data yet: FirstSendReply installs it after the server has agreed, so no
  // file byte leaves before that.
  data_->OnDataSent = nullptr;
  dataReady_ = true;
  startTime_ = GetTickCount();
  if (Error != 0) {
    ForceError(550, "Unable to establish data connection, error #" + std::to_string(Error));
    CloseData();
    CloseLocalFile();
    Done(550);
    return;
  }
  SetState(ftpWaitingResponse);
  next_ = &TCustomFtpCli::FirstSendReply;
  replyPending_ = true;
  SendCommand((append_ ? "APPE " : "STOR ") + hostFileName_);
}

void TCustomFtpCli::SendAccept() {
  SOCKET h = INVALID_SOCKET;
  if (!AcceptFromServer(h)) return;
  // As in ReceiveAccept, the listener is closed before the sending handlers are set and the handle
  // is adopted.
  data_->OnSessionAvailable = nullptr;
  data_->Close();
  data_->OnSessionClosed = [this](TObject*, uint16_t e) { SendClosed(e); };
  // Nothing is expected from the server on an upload. Bytes that come anyway are read and thrown
  // away, so they do not pile up in the socket.
  data_->OnDataAvailable = [this](TObject*, uint16_t) {
    char junk[2048];
    data_->Receive(junk, sizeof junk);
  };
  data_->OnDataSent = [this](TObject*, uint16_t e) { SendData(e); };
  // Unsent bytes still go out after the close.
  data_->SetLingerOnOff(wsLingerOff);
  data_->SetLingerTimeout(10);
  data_->AdoptHandle(h);
  data_->SetComponentOptions(TAsyncSocketOptions{wsoNoReceiveLoop});
  dataReady_ = true;
  // The server's reply was here first, so sending starts now. The posted message lets this socket
  // event return before the first block goes out; if the reply is still to come, FirstSendReply
  // posts it.
  if (storeReplyReceived_ && startTime_ == 0) PostMessage(window_, WM_FTP_SEND_DATA, 0, 0);
}

void TCustomFtpCli::FirstSendReply() {
  replyCode_ = FtpReplyNumber(lastReplyLine_);
  if (replyCode_ == 150 || replyCode_ == 125) {
    storeReplyReceived_ = true;
    next_ = &TCustomFtpCli::SecondSendReply;
    replyPending_ = true;
    // In passive mode the connection stood before the command was sent, so the first block can go
    // at once. In active mode it waits for SendAccept unless that has already run.
    if (passive_) {
      data_->OnDataSent = [this](TObject*, uint16_t e) { SendData(e); };
      SendData(0);
    } else if (dataReady_ && startTime_ == 0) {
      PostMessage(window_, WM_FTP_SEND_DATA, 0, 0);
    }
    return;
  }
  SetErrorMessage(lastReplyLine_);
  next_ = nullptr;
  CloseData();
  CloseLocalFile();
  resumePosition_ = 0;
  commandResult_ = replyCode_;
  Done(replyCode_);
}

// Sends one block per call. Each block that has gone out raises OnDataSent, which calls here
// again, so the pace is set by the connection and the file is not loaded as a whole. Events that
// arrive after the file was closed are ignored.
void TCustomFtpCli::SendData(uint16_t Error) {
  if (localFile_ < 0 || !FireProgress()) return;
  if (Error != 0) {
    FireDisplay("! Error #" + std::to_string(Error) + " sending data");
    CloseData();
    return;
  }
  if (endOfFile_ || !storeReplyReceived_ || !dataReady_) return;
  static thread_local std::vector<char> block(kDataBlock);
  ssize_t n;
  // A read interrupted by a signal is repeated and not taken for an error.
  do n = ::read(localFile_, block.data(), kDataBlock);
  while (n < 0 && errno == EINTR);
  if (n < 0) {
    FireDisplay("! Error reading file");
    ForceError(426, "426 Error reading local file " + localFileName_);
    CloseData();
    return;
  }
  if (n == 0) {
    // Everything went out: the close tells the server the file is whole.
    endOfFile_ = true;
    // endOfFile_ is set before the close is asked for, so a further event for sent data does not
    // read on or close a second time.
    data_->CloseLater();
    return;
  }
  // Counts bytes as they are handed to the socket, so the number can be ahead of what the server
  // has received.
  transferredBytes_ += n;
  data_->Send(block.data(), static_cast<int>(n));
}

// The server answers once it has seen the end of the data. The close on this side may be reported
// before or after that, and EndTest waits for both.
void TCustomFtpCli::SecondSendReply() {
  replyCode_ = FtpReplyNumber(lastReplyLine_);
  next_ = nullptr;
  if (replyCode_ == 226 || replyCode_ == 250) {
    transferComplete_ = true;
    EndTest(sendingClosed_);
    return;
  }
  EndFailedTransfer("! STOR Failed");
}

// Counterpart of ReceiveClosed for uploads: it marks the second end of the transfer and finishes
// it if the server's reply is already in.
void TCustomFtpCli::SendClosed(uint16_t Error) {
  CloseLocalFile();
  sendingClosed_ = true;
  dataError_ = Error;
  EndTest(transferComplete_);
}
