// The driver registry, connection requests and log dispatch.

#include "db/dbc/driver_manager.h"

#include "db/core/collection.h"
#include "db/core/messages.h"
#include "db/core/unmodifiable_collection.h"
#include "db/dbc/logging_event.h"
#include "db/dbc/sql_exception.h"
#include "platform/rtl/string_list.h"

// Keeps one collection of drivers and one of log listeners. The three connection requests meet in
// GetConnectionWithParams, which finds a driver through GetDriver and lets it connect, so a driver
// must be registered before its URLs can be opened. Both logging calls meet in LogError, which
// passes one event to the listeners in turn and swallows whatever they throw.
TDbDriverManager::TDbDriverManager()
    : drivers_(new TDbCollection), loggingListeners_(new TDbCollection) {}

TDbDriverManager::~TDbDriverManager() = default;

Ref<IDbConnection> TDbDriverManager::GetConnection(const std::string& url) {
  return GetConnectionWithParams(url, nullptr);
}

Ref<IDbConnection> TDbDriverManager::GetConnectionWithParams(const std::string& url,
                                                             TStrings* info) {
  Ref<IDbDriver> driver = GetDriver(url);
  // GetDriver reports an unclaimed URL as null; here that becomes an exception.
  if (!driver) throw EDbSQLException(SDriverWasNotFound);
  return driver->Connect(url, info);
}

Ref<IDbConnection> TDbDriverManager::GetConnectionWithLogin(const std::string& url,
                                                            const std::string& user,
                                                            const std::string& password) {
  // The list lives just for this call. For a driver that reads it with ParseConnectionUrl, a "UID"
  // or "username" in the URL wins over the user added here.
  TStringList info;
  info.Add("username=" + user);
  info.Add("password=" + password);
  return GetConnectionWithParams(url, &info);
}

Ref<IDbDriver> TDbDriverManager::GetDriver(const std::string& url) {
  // The drivers are asked in the collection's order and the first to accept wins, so that order
  // decides when two accept the same URL. Items that do not yield a driver are skipped.
  for (int i = 0; i < drivers_->GetCount(); ++i) {
    Ref<IDbDriver> driver = RefCast<IDbDriver>(drivers_->Get(i));
    if (driver && driver->AcceptsURL(url)) return driver;
  }
  return nullptr;
}

void TDbDriverManager::RegisterDriver(const Ref<IDbDriver>& driver) {
  Ref<IInterface> item(driver);
  // A driver already present is not added again, which keeps GetProtocols from listing its
  // protocols twice.
  if (!drivers_->Contains(item)) drivers_->Add(item);
}

void TDbDriverManager::DeregisterDriver(const Ref<IDbDriver>& driver) {
  drivers_->Remove(Ref<IInterface>(driver));
}

Ref<IDbCollection> TDbDriverManager::GetDrivers() {
  return Ref<IDbCollection>(new TDbUnmodifiableCollection(drivers_));
}

int32_t TDbDriverManager::GetLoginTimeout() { return loginTimeout_; }

void TDbDriverManager::SetLoginTimeout(int32_t seconds) { loginTimeout_ = seconds; }

void TDbDriverManager::AddLoggingListener(const Ref<IDbLoggingListener>& listener) {
  loggingListeners_->Add(Ref<IInterface>(listener));
}

void TDbDriverManager::RemoveLoggingListener(const Ref<IDbLoggingListener>& listener) {
  loggingListeners_->Remove(Ref<IInterface>(listener));
}

void TDbDriverManager::LogMessage(TDbLogCategory category, const std::string& protocol,
                                  const std::string& message) {
  // With no listeners the call ends before any event is built. Otherwise an ordinary message
  // travels as an error event with code 0 and empty error text.
  if (loggingListeners_->GetCount() == 0) return;
  LogError(category, protocol, message, 0, std::string());
}

void TDbDriverManager::LogError(TDbLogCategory category, const std::string& protocol,
                                const std::string& message, int32_t errorCode,
                                const std::string& error) {
  try {
    // The count is taken once, so a listener appended while an event is being handled does not
    // receive that event.
    const int count = loggingListeners_->GetCount();
    if (count == 0) return;
    // One event on the stack serves all the listeners, so a listener must not keep its address
    // after returning.
    const TDbLoggingEvent event(category, protocol, message, errorCode, error);
    for (int i = 0; i < count; ++i) {
      // Each listener has its own try block, so one that throws does not keep the event from those
      // after it.
      try {
        // A listener may have removed itself or others meanwhile; a failed
        // look-up is dropped like a failing listener.
        Ref<IDbLoggingListener> listener = RefCast<IDbLoggingListener>(loggingListeners_->Get(i));
        if (listener) listener->HandleLogEvent(event);
      } catch (...) {
      }
    }
  } catch (...) {
    // Logging never raises (making the event can fail only for lack of memory).
  }
}

std::vector<std::string> TDbDriverManager::GetProtocols() {
  // Protocols appear driver by driver, and one supported by two drivers appears twice.
  std::vector<std::string> protocols;
  for (int i = 0; i < drivers_->GetCount(); ++i)
    if (Ref<IDbDriver> driver = RefCast<IDbDriver>(drivers_->Get(i)))
      for (const std::string& protocol : driver->GetSupportedProtocols())
        protocols.push_back(protocol);
  return protocols;
}

// Each call makes a separate manager with empty collections; drivers registered in one are unknown
// to another.
Ref<IDbDriverManager> CreateDriverManager() { return Ref<IDbDriverManager>(new TDbDriverManager); }
