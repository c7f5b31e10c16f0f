#pragma once
// TCustomFtpCli: the event-driven FTP client. It talks FTP over two
// TAsyncSocket connections: the control connection, whose reply lines are
// read through the socket's line mode, and the data connection for files
// and listings (passive: the client connects to the address of the 227
// reply; active: the server connects to a listening socket of the client).
//
// Nothing blocks. An operation sends one command, or starts a series of
// steps (the operations named Begin...), and returns at once; the outcome
// arrives as OnRequestDone(kind, error), always from the message loop: 0 on
// success, else the failing reply code, 426 (aborted, cancelled), 500
// (connection failures), 550 (data connection or local file) or a socket
// error number. ErrorMessage holds the first failing reply line of the
// request, or the client's own text of the failure.
//
// A transfer ends only when both the server's final reply and the close of
// the data connection are there; a download with fewer bytes than the size
// the server announced fails. A local file that cannot be written, or a
// download past ReplySizeLimit, ends the transfer at once, and the session
// with it. Display events show commands as "> "
// line, replies as "< " line and notes as "! " text; the password is never
// shown (PASS lines read "PASS ********" in OnDisplay and OnCommand).
// What the caller sets never becomes another command: every command line
// passes one gate (SendCommand), and one holding a CR, LF or NUL (from
// UserName, PassWord, HostDirName, HostFileName, LocalFileName, HostName
// through a proxy, or an OnCommand handler) is not sent; the request ends
// with 501 and ErrorMessage "501 FTP command contains a line break" (or
// "... a NUL byte"), the session in step.
// Misuse (an operation while another runs, no connection, an empty name)
// raises FtpException, unless OnError is assigned.
// Thread rule: a client and its sockets belong to the thread that created
// them; every event runs there, from its message loop.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "net/async_socket.h"
#include "platform/rtl/classes.h"
#include "platform/rtl/exceptions.h"

MX_DECLARE_EXCEPTION(FtpException, Exception);

enum TFtpConnectionType { ftpDirect, ftpProxy, ftpSocks4, ftpSocks4A, ftpSocks5 };
enum TFtpShareMode {
  ftpShareCompat,
  ftpShareExclusive,
  ftpShareDenyWrite,
  ftpShareDenyRead,
  ftpShareDenyNone
};
enum TFtpOption { ftpAcceptLF, ftpNoAutoResumeAt };
using TFtpOptions = TSet<TFtpOption>;

enum TFtpState {
  ftpNotConnected,
  ftpReady,
  ftpInternalReady,
  ftpDnsLookup,
  ftpConnected,
  ftpAbort,
  ftpInternalAbort,
  ftpWaitingBanner,
  ftpWaitingResponse,
  ftpPasvReady
};

enum TFtpRequest {
  ftpRqNone,
  ftpRqConnect,
  ftpRqUser,
  ftpRqPass,
  ftpRqCwd,
  ftpRqOpen,
  ftpRqSessionGet,
  ftpRqList,
  ftpRqNameList,
  ftpRqPort,
  ftpRqGet,
  ftpRqSessionList,
  ftpRqSessionNameList,
  ftpRqSessionSyst,
  ftpRqSyst,
  ftpRqQuit,
  ftpRqAbor,
  ftpRqSize,
  ftpRqPut,
  ftpRqAppend,
  ftpRqReserved20,
  ftpRqReserved21,
  ftpRqMkd,
  ftpRqRmd,
  ftpRqSessionRename,
  ftpRqDele,
  ftpRqRename,
  ftpRqRnto,
  ftpRqRnfr,
  ftpRqSessionDele,
  ftpRqSessionMkd,
  ftpRqSessionRmd,
  ftpRqPwd,
  ftpRqQuote,
  ftpRqCdup,
  ftpRqSessionQuote,
  ftpRqSessionPut,
  ftpRqType,
  ftpRqRest,
  ftpRqRestartGet,
  ftpRqSessionRestartGet,
  ftpRqRestartPut,
  ftpRqSessionRestartPut
};

using TFtpDisplay = std::function<void(TObject* Sender, std::string& Msg)>;
using TFtpCommand = std::function<void(TObject* Sender, std::string& Cmd)>;
using TFtpProgress = std::function<void(TObject* Sender, int64_t Count, bool& Abort)>;
using TFtpRequestDone = std::function<void(TObject* Sender, TFtpRequest RqType, uint16_t Error)>;
using TFtpReadyToTransmit = std::function<void(TObject* Sender, bool& bCancel)>;

// The messages of the client's hidden window.
constexpr UINT WM_FTP_REQUEST_DONE = WM_USER + 1;
constexpr UINT WM_FTP_SEND_DATA = WM_USER + 2;

class TCustomFtpCli : public TComponent {
 public:
  explicit TCustomFtpCli(TComponent* AOwner = nullptr);
  ~TCustomFtpCli() override;

  // --- Properties ---------------------------------------------------------------
  const std::string& HostName() const { return hostName_; }
  void SetHostName(const std::string& V) { hostName_ = V; }
  const std::string& Port() const { return port_; }
  void SetPort(const std::string& V) { port_ = V; }
  const std::string& LocalAddr() const { return localAddr_; }
  void SetLocalAddr(const std::string& V) { localAddr_ = V; }
  const std::string& UserName() const { return userName_; }
  void SetUserName(const std::string& V) { userName_ = V; }
  const std::string& PassWord() const { return passWord_; }
  void SetPassWord(const std::string& V) { passWord_ = V; }
  const std::string& HostDirName() const { return hostDirName_; }
  void SetHostDirName(const std::string& V) { hostDirName_ = V; }
  const std::string& HostFileName() const { return hostFileName_; }
  void SetHostFileName(const std::string& V) { hostFileName_ = V; }
  // The local file of a transfer (a system path); also the raw line of
  // SendQuote.
  const std::string& LocalFileName() const { return localFileName_; }
  void SetLocalFileName(const std::string& V) { localFileName_ = V; }
  bool DisplayFileFlag() const { return displayFileFlag_; }
  void SetDisplayFileFlag(bool V) { displayFileFlag_ = V; }
  bool Binary() const { return typeChar_ == 'I'; }
  void SetBinary(bool V) { typeChar_ = V ? 'I' : 'A'; }
  const std::string& ErrorMessage() const { return errorMessage_; }
  // Kept for its value; local files are not locked against other programs.
  TFtpShareMode ShareMode() const { return shareMode_; }
  void SetShareMode(TFtpShareMode V) { shareMode_ = V; }
  TFtpOptions Options() const { return options_; }
  void SetOptions(TFtpOptions V) { options_ = V; }
  TFtpConnectionType ConnectionType() const { return connectionType_; }
  void SetConnectionType(TFtpConnectionType V);
  const std::string& ProxyServer() const { return proxyServer_; }
  void SetProxyServer(const std::string& V) { proxyServer_ = V; }
  const std::string& ProxyPort() const { return proxyPort_; }
  void SetProxyPort(const std::string& V) { proxyPort_ = V; }
  // SOCKS settings of both connections; given to the sockets before each
  // connect.
  const std::string& SocksServer() const { return socksServer_; }
  void SetSocksServer(const std::string& V) { socksServer_ = V; }
  const std::string& SocksPort() const { return socksPort_; }
  void SetSocksPort(const std::string& V) { socksPort_ = V; }
  const std::string& SocksUserCode() const { return socksUserCode_; }
  void SetSocksUserCode(const std::string& V) { socksUserCode_ = V; }
  const std::string& SocksPassword() const { return socksPassword_; }
  void SetSocksPassword(const std::string& V) { socksPassword_ = V; }
  bool Passive() const { return passive_; }
  void SetPassive(bool V) { passive_ = connectionType_ == ftpDirect ? V : true; }
  // Bytes one download (RETR, LIST, NLST) may bring; 0: no limit. A file
  // the server announces longer (in its 150 reply or SIZE) fails at once,
  // one that grows past it when it does, with nothing past it stored.
  // 256 MB: the other clients' bound of one reply.
  int64_t ReplySizeLimit() const { return replySizeLimit_; }
  void SetReplySizeLimit(int64_t V) { replySizeLimit_ = V; }

  TFtpState ClientState() const { return state_; }
  int ReplyCode() const { return replyCode_; }
  const std::string& LastReplyLine() const { return lastReplyLine_; }
  int CommandResult() const { return commandResult_; }
  TFtpRequest CurrentRequest() const { return currentRequest_; }
  bool ControlConnected() const { return controlConnected_; }
  int64_t RemoteFileSize() const { return remoteFileSize_; }
  const std::string& QuotedDirectory() const { return quotedDirectory_; }
  int64_t TransferredBytes() const { return transferredBytes_; }
  int64_t ResumePosition() const { return resumePosition_; }
  void SetResumePosition(int64_t V) { resumePosition_ = V; }
  TAsyncSocket* ControlSocket() const { return control_.get(); }
  TAsyncSocket* DataSocket() const { return data_.get(); }

  // --- Events ---------------------------------------------------------------------
  TFtpDisplay OnDisplay;
  TFtpDisplay OnDisplayFile;
  TFtpCommand OnCommand;
  TNotifyEvent OnResponse;
  TFtpProgress OnProgress;
  TSessionConnected OnSessionConnected;
  TSessionClosed OnSessionClosed;
  TFtpRequestDone OnRequestDone;
  TNotifyEvent OnStateChange;
  TFtpReadyToTransmit OnReadyToTransmit;
  TBgExceptionEvent OnBgException;
  // When assigned, replaces raising FtpException.
  TFtpDisplay OnError;

  // --- Single commands ------------------------------------------------------------------
  virtual void ConnectControl();
  virtual void SendUser();
  virtual void SendPass();
  virtual void SendCwd();
  virtual void SendSize();
  virtual void SendMkd();
  virtual void SendRmd();
  virtual void SendRnfr();
  virtual void SendRnto();
  virtual void SendQuit();
  virtual void SendSyst();
  virtual void SendDele();
  virtual void SendPwd();
  virtual void SendQuote();
  virtual void SendType();
  virtual void SendTypeBinary();
  virtual void SendTypeAscii();
  virtual void SendRest();
  virtual void SendCdup();
  virtual void SendAbor();
  virtual void SendPort();
  // Transfer starts (after SendPort).
  virtual void StartRetr();
  virtual void StartList();
  virtual void StartNlst();
  virtual void StartStor();
  virtual void StartAppe();
  // Stops whatever runs at once: both connections and the local file are
  // closed; nothing is sent.
  virtual void AbortRequest();

  // --- Multi-step requests ------------------------------------------------------------------
  virtual void BeginOpen();
  virtual void BeginGet();
  virtual void BeginPut();
  virtual void BeginAppend();
  virtual void BeginList();
  virtual void BeginNameList();
  virtual void BeginRename();
  virtual void BeginRestartGet();
  virtual void BeginRestartPut();
  virtual void BeginSessionGet();
  virtual void BeginSessionPut();
  virtual void BeginSessionAppend();
  virtual void BeginSessionRestartGet();
  virtual void BeginSessionRestartPut();
  virtual void BeginSessionList();
  virtual void BeginSessionNameList();
  virtual void BeginSessionSyst();
  virtual void BeginSessionSize();
  virtual void BeginSessionDele();
  virtual void BeginSessionMkd();
  virtual void BeginSessionRmd();
  virtual void BeginSessionRename();
  virtual void BeginSessionQuote();

 protected:
  // Shows a command and sends it; the gate every command passes: a line
  // with a CR, LF or NUL is not sent, and the running request ends with
  // 501 "501 FTP command contains a line break" (or "... a NUL byte").
  virtual void SendCommand(const std::string& Line);
  virtual void FireDisplay(const std::string& Msg);
  virtual bool FireReadyToTransmit();
  virtual void FireDisplayFile(const std::string& Msg);
  virtual void FireError(const std::string& Msg);
  // Fires OnProgress; false when the handler asked to abort (the data
  // connection is then closed).
  virtual bool FireProgress();
  virtual void ReportTransferStats();
  virtual void HandleBackgroundException(const Exception& E);
  void SetState(TFtpState S);
  void SetErrorMessage(const std::string& Line) {
    if (errorMessage_.empty()) errorMessage_ = Line;
  }
  // LastReplyLine, ReplyCode and CommandResult := the failure; ErrorMessage
  // takes the line when it is empty, or always with Overwrite.
  void ForceError(int Code, const std::string& Line, bool Overwrite = false);

 private:
  // Bytes read from or written to the data connection in one go.
  static constexpr int kDataBlock = 65536;
  using ReplyFn = void (TCustomFtpCli::*)();
  enum Step : int {
    stConnect = 1,
    stUser = 2,
    stPass = 3,
    stCwd = 4,
    stSize = 5,
    stMkd = 6,
    stRmd = 7,
    stRnfr = 8,
    stRnto = 9,
    stRetr = 10,
    stList = 11,
    stQuit = 12,
    stSyst = 13,
    stDele = 14,
    stPwd = 15,
    stQuote = 16,
    stStor = 17,
    stType = 18,
    stRest = 19,
    stCdup = 20,
    stNlst = 21,
    stAppe = 22,
    stPort = 23,
    stAbor = 24
  };

  LRESULT WindowProcedure(UINT Msg, WPARAM WParam, LPARAM LParam);
  void ExecuteCommand(TFtpRequest Kind, const std::string& Line,
                      std::initializer_list<int> Accepted, ReplyFn After = nullptr,
                      bool SkipReadyTest = false);
  void CheckReady();
  // Ends the running request with a command the gate refused.
  void RefuseCommand(const std::string& Line);
  void Done(int Error);
  void StartMulti(TFtpRequest Kind, std::initializer_list<int> Steps);
  void Sequencer();
  void RunStep(int Step);
  bool HasStep(int Step) const { return (steps_ & (1u << Step)) != 0; }
  void ApplySocks(TAsyncSocket* Socket);
  void CloseLocalFile();
  void CloseData();
  bool OpenLocalForWriting();

  // Control connection.
  void ControlDnsDone(uint16_t Error);
  void ControlConnectedEvent(uint16_t Error);
  void ControlLine();
  void ControlClosed(uint16_t Error);
  void StandardReply();
  void QuitAction();

  // Data connection.
  // False for a reply without an address, or (passiveElsewhere_ set) one
  // naming a host other than the control connection's.
  bool ReadPassiveReply();
  void ConnectPassiveData(std::function<void(uint16_t)> OnConnected);
  // ConnectPassiveData; when it raises, the transfer ends with `Code` (its
  // reason as the error message, the data connection and the local file
  // closed) and false is returned.
  bool ConnectPassiveOrEnd(int Code, std::function<void(uint16_t)> OnConnected);
  // Ends a transfer whose closing reply (after the data) is no success: the
  // reply's line is the error, the local file and the data connection are
  // closed, `Display` is shown, and the transfer is done with its code.
  void EndFailedTransfer(const char* Display);
  void StartReceive(TFtpRequest Kind, const char* Word);
  void StartSend(TFtpRequest Kind, bool Append);
  void ReceiveAccept();
  // Whether a data connection comes from the control connection's server.
  bool FromServer(SOCKET Handle);
  bool AcceptFromServer(SOCKET& Handle);
  void ReceiveConnected(uint16_t Error);
  void ReceiveData();
  void ReceiveClosed(uint16_t Error);
  void FirstReceiveReply();
  void SecondReceiveReply();
  void SendAccept();
  void SendConnected(uint16_t Error);
  void SendData(uint16_t Error);
  void SendClosed(uint16_t Error);
  void FirstSendReply();
  void SecondSendReply();
  void EndTest(bool Closed);
  // Ends the running transfer at once with Code and Line as its cause (a
  // local file that cannot be written, a download past ReplySizeLimit): the
  // server still owes its reply to the transfer, and a session out of step
  // with its replies cannot go on, so both connections close and the next
  // operation must Open again.
  void StopTransfer(int Code, const std::string& Line);
  void WireReceiving();

  std::unique_ptr<TAsyncSocket> control_, data_;
  HWND window_ = 0;
  std::string hostName_, port_ = "ftp", localAddr_ = "0.0.0.0", userName_, passWord_, hostDirName_,
                         hostFileName_, localFileName_;
  bool displayFileFlag_ = false;
  char typeChar_ = 'I';
  std::string errorMessage_;
  std::string passiveElsewhere_;
  // The file the last SIZE reply was for, and the size the running
  // download should have (-1: not known).
  std::string sizeFileName_;
  int64_t expectedSize_ = -1;
  int64_t replySizeLimit_ = int64_t{256} << 20;
  // Bytes of the reply being read, its lines together.
  int64_t replyBytes_ = 0;
  TFtpShareMode shareMode_ = ftpShareExclusive;
  TFtpOptions options_{ftpAcceptLF};
  TFtpConnectionType connectionType_ = ftpDirect;
  std::string proxyServer_, proxyPort_ = "ftp";
  std::string socksServer_, socksPort_, socksUserCode_, socksPassword_;
  std::string socksLevel_ = "5";
  bool socksAuth_ = false;
  bool passive_ = false;

  TFtpState state_ = ftpReady;
  int replyCode_ = 0;
  std::string lastReplyLine_;
  int commandResult_ = 0;
  TFtpRequest currentRequest_ = ftpRqNone;
  bool controlConnected_ = false;
  int64_t remoteFileSize_ = 0;
  std::string quotedDirectory_;
  int64_t transferredBytes_ = 0;
  int64_t resumePosition_ = 0;

  uint32_t steps_ = 0;
  int currentStep_ = 0, previousStep_ = 0;
  int requestResult_ = 0;
  bool multiStep_ = false;
  bool continuation_ = false;
  std::string savedReplyLine_;
  int savedReplyCode_ = -1;
  ReplyFn next_ = nullptr;
  ReplyFn after_ = nullptr;
  int accepted_[16] = {};
  bool requestDone_ = true;
  bool replyPending_ = false;  // a command waits for its final reply
  std::string passiveReply_;
  std::string socksError_;  // the text of the last failed SOCKS handshake

  // Transfer.
  int localFile_ = -1;
  bool append_ = false;
  std::string transferWord_;
  uint16_t dataError_ = 0;
  bool transferComplete_ = false, receivingClosed_ = false, sendingClosed_ = false,
       endOfFile_ = false, storeReplyReceived_ = false, dataReady_ = false;
  uint32_t startTime_ = 0, endTime_ = 0;
};
