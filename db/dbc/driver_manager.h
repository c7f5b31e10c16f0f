#pragma once
// TDbDriverManager: the registry of drivers through which every connection is
// requested, and the fan-out of log events to logging listeners; and
// DriverManager, the program's one manager. The manager exists before any
// driver registers; drivers are registered by explicit calls of the program
// (RegisterMySQLDriver for MySQL).

#include <cstdint>
#include <string>

#include "db/core/collection_interfaces.h"
#include "db/dbc/dbc_interfaces.h"
#include "platform/rtl/interfaces.h"

class TDbDriverManager : public TInterfacedObject, public virtual IDbDriverManager {
 public:
  TDbDriverManager();
  ~TDbDriverManager() override;

  Ref<IDbConnection> GetConnection(const std::string& url) override;
  // Raises EDbSQLException "Requested database driver was not found" when no
  // driver accepts the URL; the driver's own Connect failures pass through.
  Ref<IDbConnection> GetConnectionWithParams(const std::string& url, TStrings* info) override;
  // Hands the driver exactly the lines "username=<user>" and
  // "password=<password>".
  Ref<IDbConnection> GetConnectionWithLogin(const std::string& url, const std::string& user,
                                            const std::string& password) override;
  Ref<IDbDriver> GetDriver(const std::string& url) override;
  // Registering the same driver object again changes nothing.
  void RegisterDriver(const Ref<IDbDriver>& driver) override;
  // A driver that is not registered: nothing happens.
  void DeregisterDriver(const Ref<IDbDriver>& driver) override;
  Ref<IDbCollection> GetDrivers() override;
  int32_t GetLoginTimeout() override;
  void SetLoginTimeout(int32_t seconds) override;
  // The same listener added twice is told twice.
  void AddLoggingListener(const Ref<IDbLoggingListener>& listener) override;
  void RemoveLoggingListener(const Ref<IDbLoggingListener>& listener) override;
  void LogMessage(TDbLogCategory category, const std::string& protocol,
                  const std::string& message) override;
  // Tells every listener, in the order they were added; an exception of a
  // listener is dropped and the next one is still told. Makes no event when
  // nobody listens. Never raises.
  void LogError(TDbLogCategory category, const std::string& protocol, const std::string& message,
                int32_t errorCode, const std::string& error) override;
  std::vector<std::string> GetProtocols() override;

 private:
  Ref<IDbCollection> drivers_;
  int32_t loginTimeout_ = 0;
  Ref<IDbCollection> loggingListeners_;
};

// Makes the program's manager (used to initialise DriverManager).
Ref<IDbDriverManager> CreateDriverManager();

// The program's one driver manager. The program registers its drivers here
// while it starts; they stay registered until the manager goes at exit.
inline Ref<IDbDriverManager> DriverManager = CreateDriverManager();
