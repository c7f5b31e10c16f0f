// The commands of TCustomFtpCli: each single command with its line and the
// replies it accepts, and the multi-step requests that run them in order.
#include <sys/stat.h>

#include "net/ftp_cli.h"
#include "platform/rtl/paths.h"

namespace {
// Folds the ASCII letters alone, so the result does not depend on the locale. The argument is a
// copy and the caller's string stays as it was.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}
}  // namespace

// --- Single commands ---------------------------------------------------------------

void TCustomFtpCli::SendUser() {
  // The step is recorded before anything can fail. Sequencer copies it into previousStep_ to learn
  // which command really ran last, and StandardReply uses it to decide what to take from the
  // reply.
  currentStep_ = stUser;
  if (userName_.empty()) {
    FireError("UserName emtpy");
    return;
  }
  std::string line = "USER " + userName_;
  // Through a proxy the target server travels inside the user name. User "joe", host "host" and
  // port "2121" give "USER joe@host:2121", while port "21" or "ftp" in any letter case is the
  // default and is left out.
  if (connectionType_ == ftpProxy) {
    line += "@" + hostName_;
    if (Lower(port_) != "ftp" && port_ != "21") line += ":" + port_;
  }
  // Both answers are a success: 331 asks for the password, 230 means the login is already
  // complete. Sequencer tells them apart by replyCode_ when it comes to the PASS step.
  ExecuteCommand(ftpRqUser, line, {331, 230});
}

void TCustomFtpCli::SendPass() {
  currentStep_ = stPass;
  if (passWord_.empty()) {
    FireError("Password emtpy");
    return;
  }
  ExecuteCommand(ftpRqPass, "PASS " + passWord_, {230});
}

void TCustomFtpCli::SendCwd() {
  currentStep_ = stCwd;
  if (hostDirName_.empty()) {
    FireError("HostDirName emtpy");
    return;
  }
  ExecuteCommand(ftpRqCwd, "CWD " + hostDirName_, {200, 250, 257});
}

// The old size and the file name it belongs to are dropped before the command goes out. If the
// SIZE then fails, FirstReceiveReply finds no matching name and does not measure a download
// against a size from earlier.
void TCustomFtpCli::SendSize() {
  currentStep_ = stSize;
  remoteFileSize_ = 0;
  sizeFileName_.clear();
  ExecuteCommand(ftpRqSize, "SIZE " + hostFileName_, {213});
}

void TCustomFtpCli::SendMkd() {
  currentStep_ = stMkd;
  ExecuteCommand(ftpRqMkd, "MKD " + hostFileName_, {250, 257});
}

void TCustomFtpCli::SendRmd() {
  currentStep_ = stRmd;
  ExecuteCommand(ftpRqRmd, "RMD " + hostFileName_, {250, 257});
}

// First half of a rename: hostFileName_ is the present name. The server answers 350, meaning that
// it waits for the RNTO, so no other code counts as success.
void TCustomFtpCli::SendRnfr() {
  currentStep_ = stRnfr;
  ExecuteCommand(ftpRqRnfr, "RNFR " + hostFileName_, {350});
}

// Second half of the rename. The new name on the server is taken from localFileName_, which is no
// local path here.
void TCustomFtpCli::SendRnto() {
  currentStep_ = stRnto;
  ExecuteCommand(ftpRqRnto, "RNTO " + localFileName_, {200, 250, 257});
}

// Runs from StandardReply in place of Done, whether or not the reply to QUIT was the expected one.
// The request is then ended by ControlClosed, which passes on commandResult_.
void TCustomFtpCli::QuitAction() { control_->Close(); }

void TCustomFtpCli::SendQuit() {
  currentStep_ = stQuit;
  CloseLocalFile();
  ExecuteCommand(ftpRqQuit, "QUIT", {221}, &TCustomFtpCli::QuitAction);
}

void TCustomFtpCli::SendSyst() {
  currentStep_ = stSyst;
  ExecuteCommand(ftpRqSyst, "SYST", {215});
}

void TCustomFtpCli::SendDele() {
  currentStep_ = stDele;
  ExecuteCommand(ftpRqDele, "DELE " + hostFileName_, {250, 257});
}

void TCustomFtpCli::SendPwd() {
  currentStep_ = stPwd;
  ExecuteCommand(ftpRqPwd, "PWD", {250, 257});
}

// localFileName_ holds the whole raw command. With an empty list of accepted codes StandardReply
// takes a reply below 500 as success, so a 4xx answer passes too.
void TCustomFtpCli::SendQuote() {
  currentStep_ = stQuote;
  ExecuteCommand(ftpRqQuote, localFileName_, {});
}

void TCustomFtpCli::SendType() {
  currentStep_ = stType;
  ExecuteCommand(ftpRqType, std::string("TYPE ") + typeChar_, {200});
}

void TCustomFtpCli::SendTypeBinary() {
  SetBinary(true);
  SendType();
}

void TCustomFtpCli::SendTypeAscii() {
  SetBinary(false);
  SendType();
}

void TCustomFtpCli::SendCdup() {
  currentStep_ = stCdup;
  ExecuteCommand(ftpRqCdup, "CDUP", {250, 257});
}

void TCustomFtpCli::SendAbor() {
  currentStep_ = stAbor;
  ExecuteCommand(ftpRqAbor, "ABOR", {});
}

// For downloads the position comes from the local file: a partial file of 1000 bytes gives "REST
// 1000". For the two restart-put requests the local file is the source and its size says nothing
// about what the server holds, so the caller's resumePosition_ is used. The option
// ftpNoAutoResumeAt makes the caller's value count for downloads too.
void TCustomFtpCli::SendRest() {
  currentStep_ = stRest;
  if (currentRequest_ != ftpRqRestartPut && currentRequest_ != ftpRqSessionRestartPut &&
      !options_.Contains(ftpNoAutoResumeAt)) {
    // A file that cannot be examined, such as one that does not exist yet, gives -1, which the
    // test below treats like an empty one.
    struct stat st {};
    resumePosition_ = ::stat(MapFilePath(localFileName_).c_str(), &st) == 0 ? st.st_size : -1;
  }
  if (resumePosition_ <= 0) {
    // Nothing to resume: the step is done.
    if (!multiStep_) currentRequest_ = ftpRqRest;
    // No command goes out here, so no reply will arrive to end the step. It has to report success
    // itself, and replyCode_ keeps the value of the command before, which is how Sequencer sees
    // that no 350 was given.
    requestDone_ = false;
    commandResult_ = 0;
    Done(0);
    return;
  }
  // A successful PASV leaves the state at ftpPasvReady, which the ready test of ExecuteCommand
  // does not accept. The test is skipped in that state, since otherwise a passive restart could
  // not get past this step.
  ExecuteCommand(ftpRqRest, "REST " + std::to_string(resumePosition_), {}, nullptr,
                 state_ == ftpPasvReady);
}

// --- Multi-step requests ------------------------------------------------------------

void TCustomFtpCli::StartMulti(TFtpRequest Kind, std::initializer_list<int> Steps) {
  // The steps become a set of bits, so their order in the list has no effect and a step can occur
  // once per request. Step numbers must stay below 32 to fit.
  uint32_t set = 0;
  for (int s : Steps) set |= 1u << s;
  // Both refusals come before the fields are touched, so the results of the earlier request
  // survive a call that cannot start.
  if (controlConnected_ && (set & (1u << stConnect))) {
    FireError("FTP component already connected");
    return;
  }
  if (state_ != ftpReady) {
    FireError("FTP component not ready");
    return;
  }
  savedReplyLine_ = lastReplyLine_;
  savedReplyCode_ = -1;
  currentRequest_ = Kind;
  commandResult_ = 0;
  steps_ = set;
  currentStep_ = previousStep_ = 0;
  requestResult_ = 0;
  multiStep_ = true;
  lastReplyLine_.clear();
  errorMessage_.clear();
  continuation_ = false;
  Sequencer();
}

// Starts one step and returns, as its outcome arrives later through the reply handlers. The loop
// goes round again just for steps that turn out to be unnecessary.
void TCustomFtpCli::Sequencer() {
  // This table alone fixes the order of execution. The data port must come before REST and the
  // transfer, and QUIT after everything else; a step missing from the table would not be run.
  static const int kOrder[] = {stConnect, stUser, stPass, stCwd,  stCdup, stType, stPort,  stRest,
                               stRetr,    stStor, stAppe, stList, stNlst, stSyst, stMkd,   stRmd,
                               stRnfr,    stRnto, stSize, stDele, stPwd,  stAbor, stQuote, stQuit};
  // With the set emptied the loop below finds no step and ends the request with 426, so not even a
  // QUIT follows an abort.
  if (state_ == ftpAbort) {
    steps_ = 0;
    requestResult_ = 426;
    commandResult_ = 426;
    errorMessage_ = "426 Operation aborted.";
  }
  continuation_ = true;
  for (;;) {
    int step = 0;
    for (int s : kOrder)
      if (HasStep(s)) {
        step = s;
        break;
      }
    if (step == 0) {
      continuation_ = false;
      requestDone_ = false;
      Done(requestResult_);
      return;
    }
    // The bit is cleared before the step runs, while those of later steps stay set. SendPort
    // relies on that to see whether a receiving transfer follows.
    steps_ &= ~(1u << step);
    // currentStep_ is set by the step methods themselves, so a skipped step does not count: when
    // PASS is left out after a 230, the CWD step still sees stUser as the one before.
    previousStep_ = currentStep_;
    // A 230 to USER logs in without a password.
    if (step == stPass && previousStep_ == stUser && replyCode_ != 331) continue;
    // Without a directory the session stays where the login put it, instead of failing in SendCwd.
    if (step == stCwd && hostDirName_.empty()) continue;
    // A download resumes only if the step just before was a REST answered with 350. Otherwise the
    // server sends the file from its first byte, and position 0 makes OpenLocalForWriting truncate
    // the local file rather than write behind the old bytes.
    if (step == stRetr && !(previousStep_ == stRest && replyCode_ == 350 && resumePosition_ >= 0))
      resumePosition_ = 0;
    // The reply to QUIT will overwrite lastReplyLine_ and replyCode_, so those of the real work
    // are kept aside first.
    if (step == stQuit) {
      savedReplyLine_ = lastReplyLine_;
      savedReplyCode_ = replyCode_;
    }
    // Nothing may be done after this call: a step can end at once, as SendRest does with nothing
    // to resume, and the request may have moved on by the time it returns.
    RunStep(step);
    return;
  }
}

void TCustomFtpCli::RunStep(int Step) {
  try {
    switch (Step) {
      case stConnect:
        ConnectControl();
        break;
      case stUser:
        SendUser();
        break;
      case stPass:
        SendPass();
        break;
      case stCwd:
        SendCwd();
        break;
      case stSize:
        SendSize();
        break;
      case stMkd:
        SendMkd();
        break;
      case stRmd:
        SendRmd();
        break;
      case stRnfr:
        SendRnfr();
        break;
      case stRnto:
        SendRnto();
        break;
      case stRetr:
        StartRetr();
        break;
      case stList:
        StartList();
        break;
      case stQuit:
        SendQuit();
        break;
      case stSyst:
        SendSyst();
        break;
      case stDele:
        SendDele();
        break;
      case stPwd:
        SendPwd();
        break;
      case stQuote:
        SendQuote();
        break;
      case stStor:
        StartStor();
        break;
      case stType:
        SendType();
        break;
      case stRest:
        SendRest();
        break;
      case stCdup:
        SendCdup();
        break;
      case stNlst:
        StartNlst();
        break;
      case stAppe:
        StartAppe();
        break;
      case stPort:
        SendPort();
        break;
      case stAbor:
        SendAbor();
        break;
      default:
        break;
    }
  } catch (const Exception& E) {
    // A step that cannot start (the connection is gone, a name is empty)
    // ends the request instead of leaving it waiting.
    continuation_ = false;
    steps_ = 0;
    requestDone_ = false;
    ForceError(500, "500 " + E.Message());
    Done(500);
  }
}

// There is no QUIT step, so the connection stays open for the requests that follow.
void TCustomFtpCli::BeginOpen() { StartMulti(ftpRqOpen, {stConnect, stUser, stPass}); }
void TCustomFtpCli::BeginGet() { StartMulti(ftpRqGet, {stPort, stRetr}); }
void TCustomFtpCli::BeginPut() { StartMulti(ftpRqPut, {stPort, stStor}); }
void TCustomFtpCli::BeginAppend() { StartMulti(ftpRqAppend, {stPort, stAppe}); }
void TCustomFtpCli::BeginList() { StartMulti(ftpRqList, {stPort, stList}); }
void TCustomFtpCli::BeginNameList() { StartMulti(ftpRqNameList, {stPort, stNlst}); }
void TCustomFtpCli::BeginRename() { StartMulti(ftpRqRename, {stRnfr, stRnto}); }
void TCustomFtpCli::BeginRestartGet() { StartMulti(ftpRqRestartGet, {stPort, stRest, stRetr}); }
void TCustomFtpCli::BeginRestartPut() { StartMulti(ftpRqRestartPut, {stPort, stRest, stStor}); }
void TCustomFtpCli::BeginSessionGet() {
  StartMulti(ftpRqSessionGet, {stConnect, stUser, stPass, stCwd, stType, stPort, stRetr, stQuit});
}
void TCustomFtpCli::BeginSessionPut() {
  StartMulti(ftpRqSessionPut, {stConnect, stUser, stPass, stCwd, stType, stPort, stStor, stQuit});
}
void TCustomFtpCli::BeginSessionAppend() {
  StartMulti(ftpRqSessionPut, {stConnect, stUser, stPass, stCwd, stType, stPort, stAppe, stQuit});
}
void TCustomFtpCli::BeginSessionRestartGet() {
  StartMulti(ftpRqSessionRestartGet,
             {stConnect, stUser, stPass, stCwd, stType, stPort, stRest, stRetr, stQuit});
}
// The request kind matters here: SendRest recognises it and takes the position set by the caller
// instead of the size of the local file.
void TCustomFtpCli::BeginSessionRestartPut() {
  StartMulti(ftpRqSessionRestartPut,
             {stConnect, stUser, stPass, stCwd, stType, stPort, stRest, stStor, stQuit});
}
// Listings have no TYPE step, so they run in whatever transfer type the server has at that moment.
void TCustomFtpCli::BeginSessionList() {
  StartMulti(ftpRqSessionList, {stConnect, stUser, stPass, stCwd, stPort, stList, stQuit});
}
void TCustomFtpCli::BeginSessionNameList() {
  StartMulti(ftpRqSessionNameList, {stConnect, stUser, stPass, stCwd, stPort, stNlst, stQuit});
}
void TCustomFtpCli::BeginSessionSyst() {
  StartMulti(ftpRqSessionSyst, {stConnect, stUser, stPass, stSyst, stQuit});
}
void TCustomFtpCli::BeginSessionSize() {
  StartMulti(ftpRqSize, {stConnect, stUser, stPass, stCwd, stSize, stQuit});
}
void TCustomFtpCli::BeginSessionDele() {
  StartMulti(ftpRqSessionDele, {stConnect, stUser, stPass, stCwd, stDele, stQuit});
}
void TCustomFtpCli::BeginSessionMkd() {
  StartMulti(ftpRqSessionMkd, {stConnect, stUser, stPass, stCwd, stMkd, stQuit});
}
void TCustomFtpCli::BeginSessionRmd() {
  StartMulti(ftpRqSessionRmd, {stConnect, stUser, stPass, stCwd, stRmd, stQuit});
}
void TCustomFtpCli::BeginSessionRename() {
  StartMulti(ftpRqSessionRename, {stConnect, stUser, stPass, stCwd, stRnfr, stRnto, stQuit});
}
void TCustomFtpCli::BeginSessionQuote() {
  StartMulti(ftpRqSessionQuote, {stConnect, stUser, stPass, stCwd, stQuote, stQuit});
}
