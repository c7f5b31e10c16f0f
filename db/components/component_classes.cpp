#include "db/components/component_classes.h"

#include <optional>
#include <utility>

#include "db/components/connection.h"
#include "platform/data/data_classes.h"

void RegisterDbComponentClasses() {
  RegisterDataClasses();  // the query datasets derive from TDataSet
  using C = TDbConnection;
  TClassRegistrar<C> connection("TDbConnection", "TComponent");
  connection.Prop("Protocol", &C::Protocol, &C::SetProtocol)
      .Prop("HostName", &C::HostName, &C::SetHostName)
      .Prop("Port", &C::Port, &C::SetPort, 0)
      .Prop("Database", &C::Database, &C::SetDatabase)
      .Prop("User", &C::User, &C::SetUser)
      .Prop("Password", &C::Password, &C::SetPassword)
      .Prop("Catalog", &C::Catalog, &C::SetCatalog)
      .Object("Properties", &C::Properties, "TStrings")
      .Prop("AutoCommit", &C::AutoCommit, &C::SetAutoCommit, true)
      .Prop("ReadOnly", &C::ReadOnly, &C::SetReadOnly, false)
      .Enum(
          "TransactIsolationLevel", &C::TransactIsolationLevel, &C::SetTransactIsolationLevel,
          {"tiNone", "tiReadUncommitted", "tiReadCommitted", "tiRepeatableRead", "tiSerializable"},
          std::optional<TDbTransactIsolationLevel>(tiNone), "TDbTransactIsolationLevel")
      .Prop("Connected", &C::Connected, &C::SetConnected, false)
      .Prop("LoginPrompt", &C::LoginPrompt, &C::SetLoginPrompt, false)
      .Prop("Version", &C::Version, &C::SetVersion)
      .Prop("DesignConnection", &C::DesignConnection, &C::SetDesignConnection, false)
      .Prop("SQLHourGlass", &C::SQLHourGlass, &C::SetSQLHourGlass, false);
  // The version is a constant of the class, never stored.
  TPropertyInfo version = *connection.Info().FindProperty("Version");
  version.Stored = [](const TObject*) { return false; };
  connection.Info().AddProperty(std::move(version));
}
