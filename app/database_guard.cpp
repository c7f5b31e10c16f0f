#include "app/database_guard.h"

#include "app/failure_texts.h"
#include "app/sql_helpers.h"
#include "db/components/connection.h"
#include "db/components/database_error.h"
#include "platform/rtl/exceptions.h"

const char* const kConnectionLostText =
    "Spojení s databázovým serverem bylo přerušeno.\r\nZkontrolujte síť a běh databázového "
    "serveru a akci opakujte: program se při ní znovu připojí. Neuložené úpravy cen zůstávají "
    "v pracovních tabulkách serveru.";

namespace {

// A write whose session broke under it: the server may have done it or not.
const char* const kWriteInterruptedText =
    "Spojení s databázovým serverem bylo přerušeno během zápisu: program nemůže zjistit, zda "
    "zápis na server dorazil.\r\nZkontrolujte síť a běh databázového serveru. Než akci "
    "zopakujete, ověřte, že se zápis neprovedl: program se při ní znovu připojí.";

// Counts the steps running, so that a step inside another one runs as it is.
class TDepth {
 public:
  explicit TDepth(int& Depth) : depth_(Depth) { ++depth_; }
  ~TDepth() { --depth_; }
  TDepth(const TDepth&) = delete;
  TDepth& operator=(const TDepth&) = delete;

 private:
  int& depth_;
};

}  // namespace

bool TDatabaseGuard::IsConnectionLost(const Exception& E) {
  // The database interfaces' and the components' errors carry the client
  // library's or the server's number.
  int code = 0;
  if (auto* db = dynamic_cast<const EDbDatabaseError*>(&E)) code = db->ErrorCode();
  if (auto* sql = dynamic_cast<const EDbSQLThrowable*>(&E)) code = sql->ErrorCode();
  // CR_CONNECTION_ERROR, CR_CONN_HOST_ERROR, CR_SERVER_GONE_ERROR,
  // CR_SERVER_LOST, CR_SERVER_LOST_EXTENDED; ER_CONNECTION_KILLED and
  // ER_NEW_ABORTING_CONNECTION of the server.
  if (code == 2002 || code == 2003 || code == 2006 || code == 2013 || code == 2055 ||
      code == 1927 || code == 4031)
    return true;
  // Errors that wrap the database's own (a store that failed) keep its text.
  const std::string& text = E.Message();
  for (const char* part : {"gone away", "Lost connection", "Can't connect", "not connected",
                           "Connection was killed", "closed connection"})
    if (text.find(part) != std::string::npos) return true;
  return false;
}

void TDatabaseGuard::Fail(const std::string& Text, std::string* Failure) {
  if (Failure)
    *Failure = Text;
  else if (OnMessage)
    OnMessage(Text);
}

void TDatabaseGuard::AskServer() {
  TDbConnection probe(nullptr);
  probe.SetProtocol(connection_->Protocol());
  probe.SetHostName(connection_->HostName());
  probe.SetPort(connection_->Port());
  probe.SetDatabase(connection_->Database());
  probe.SetUser(connection_->User());
  probe.SetPassword(connection_->Password());
  probe.SetProperties(connection_->Properties());
  probe.SetLoginPrompt(false);
  probe.Connect();
  probe.Disconnect();
}

bool TDatabaseGuard::Reconnect(std::string* Failure) {
  lost_ = true;
  try {
    // The server is asked on a connection of its own first: while it does
    // not answer, the datasets of the old session stay open and the
    // screen keeps showing what they hold.
    AskServer();
    if (BeforeReconnect) BeforeReconnect();
    try {
      connection_->Disconnect();
    } catch (...) {
      // The old session is gone already; closing it may say so.
    }
    connection_->Connect();
    if (AfterReconnect) AfterReconnect();
    lost_ = false;
    return true;
  } catch (const EReconnectRefused& e) {
    active_ = false;
    Fail(e.Message(), Failure);
    return false;
  } catch (const Exception& e) {
    // The client's own text is the detail, after the Czech line.
    Fail(WithDetail(std::string(kConnectionLostText) + "\r\n\r\nPřipojení se nezdařilo.",
                    e.Message()),
         Failure);
    return false;
  }
}

bool TDatabaseGuard::SessionAnswers() {
  if (!connection_->Connected()) return false;
  TDepth depth(depth_);
  try {
    FirstColumn(connection_, "select 1");
    return true;
  } catch (const Exception& e) {
    if (!IsConnectionLost(e)) throw;
  }
  return false;
}

bool TDatabaseGuard::Ready(std::string* Failure) {
  if (!active_ || depth_ > 0) return true;
  // A server restarted since the last step left a session that is gone
  // without a word: one round trip finds out before a step writes.
  if (!lost_ && SessionAnswers()) return true;
  TDepth depth(depth_);
  return Reconnect(Failure);
}

bool TDatabaseGuard::ReadyForOwnWrite() {
  if (!active_ || depth_ > 0) return true;
  if (!lost_ && SessionAnswers()) return true;
  lost_ = true;
  return false;
}

bool TDatabaseGuard::RunOnce(const std::function<void()>& Step, std::string& Detail) {
  try {
    Step();
    return true;
  } catch (const Exception& e) {
    if (!IsConnectionLost(e)) throw;
    lost_ = true;
    Detail = e.Message();
  }
  return false;
}

bool TDatabaseGuard::Run(const std::function<void()>& Step, TStepKind Kind, std::string* Failure) {
  if (!active_ || depth_ > 0) {
    Step();
    return true;
  }
  if (!Ready(Failure)) return false;
  TDepth depth(depth_);
  std::string detail;
  if (RunOnce(Step, detail)) return true;
  if (Kind == TStepKind::WritesOnce) {
    Fail(WithDetail(kWriteInterruptedText, detail), Failure);
    return false;
  }
  // Once more on a new session: what the first run did is done again.
  if (!Reconnect(Failure)) return false;
  if (RunOnce(Step, detail)) return true;
  Fail(WithDetail(kConnectionLostText, detail), Failure);
  return false;
}
