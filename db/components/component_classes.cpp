/*
 * Describes the connection, query and script components to the property registry, so that their
 * values can be reached as named text, object or component properties. One function per class
 * builds a TClassRegistrar from the class name and its parent's name, then chains accessor pairs
 * with their defaults onto it. Properties the chain cannot express are built as TPropertyInfo
 * values and added through Info(). Small templates adapt accessors inherited from a base class,
 * and the properties common to both queries come from shared helpers. The entry point at the end
 * runs the functions with base classes ahead of the classes that name them as parent.
 */
#include "db/components/component_classes.h"

#include <memory>
#include <optional>
#include <utility>

#include "db/components/connection.h"
#include "db/components/query.h"
#include "db/components/read_only_query.h"
#include "db/components/sequence.h"
#include "db/components/sql_processor.h"
#include "db/components/sql_strings.h"
#include "db/components/update_sql.h"
#include "platform/data/data_classes.h"
#include "platform/data/data_source.h"

namespace {

void RegisterConnection() {
  using C = TDbConnection;
  // The second name is the parent class in the registry. It is plain text, so it has to match the
  // name under which the parent is registered.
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
  // FindProperty's result was copied, so this changes the copy only, and the entry is handed back
  // below. The lookup has to stay after the chain, which is what registers Version.
  version.Stored = [](const TObject*) { return false; };
  connection.Info().AddProperty(std::move(version));
}

// The dataset options as a set property: "[doCalcDefaults,doSmartOpen]".
TPropertyInfo OptionsProperty() {
  // A name's position is its TDbDatasetOption value: both directions cast between index and enum,
  // so the order here must follow the enum. Being static, the list outlives this function and the
  // stored lambdas can use it without capturing it.
  static const std::vector<std::string> names = {"doOemTranslate", "doCalcDefaults",
                                                 "doAlwaysDetailResync", "doSmartOpen"};
  auto toText = [](TDbDatasetOptions options) {
    std::string text = "[";
    // A comma is added only once something follows the "[". With doCalcDefaults and doSmartOpen
    // set, the text grows from "[" to "[doCalcDefaults", then "[doCalcDefaults,doSmartOpen", and
    // the bracket closes it.
    for (size_t i = 0; i < names.size(); ++i)
      if (options.Contains(static_cast<TDbDatasetOption>(i)))
        text += (text.size() > 1 ? "," : "") + names[i];
    return text + "]";
  };
  TPropertyInfo p;
  p.Name = "Options";
  p.Kind = pkSet;
  p.TypeName = "TDbDatasetOptions";
  // The cast is unchecked, so this property may only be added to classes that derive from
  // TDbAbstractRODataset, as both queries do.
  p.GetText = [toText](const TObject* o) {
    return toText(static_cast<const TDbAbstractRODataset*>(o)->Options());
  };
  // Parsing starts from an empty set, so the text replaces the options instead of adding to them.
  // "[]" therefore clears them all.
  p.SetText = [](TObject* o, const std::string& text) {
    TDbDatasetOptions options;
    std::string name;
    // Turns the name collected so far into an option and starts the next one. An empty name is
    // skipped, so "[]" or a doubled comma adds nothing.
    auto take = [&] {
      if (!name.empty())
        options.Include(static_cast<TDbDatasetOption>(EnumNameToValue(names, name)));
      name.clear();
    };
    for (char c : text) {
      if (c == '[' || c == ']' || c == ' ') continue;
      if (c == ',')
        take();
      else
        name += c;
    }
    // The last name has no comma after it, so it is still waiting here when the loop ends.
    take();
    static_cast<TDbAbstractRODataset*>(o)->SetOptions(options);
  };
  // The default is written by the same function as the current value, so the two texts compare
  // equal when only doCalcDefaults is set.
  p.Default = toText(TDbDatasetOptions{doCalcDefaults});
  return p;
}

// A base class's accessor as one of C, as the registrar's signatures want.
template <typename C, typename R, typename B>
auto Get(R (B::*Getter)() const) -> R (C::*)() const {
  // A pointer to a base class member converts implicitly to one of a derived class. Callers name
  // only C; the result type and the base are deduced from the argument.
  return Getter;
}
template <typename C, typename V, typename B>
auto Put(void (B::*Setter)(V)) -> void (C::*)(V) {
  return Setter;
}

// The master/detail link of either query class.
template <typename C>
void AddLinkProperties(TClassRegistrar<C>& query) {
  // The casts give the inherited accessors the exact member type of C, which the registrar needs
  // to deduce its arguments.
  query.Prop("MasterFields", &C::MasterFields, &C::SetMasterFields)
      .Component("MasterSource", static_cast<TDataSource* (C::*)() const>(&C::MasterSource),
                 static_cast<void (C::*)(TDataSource*)>(&C::SetMasterSource), "TDataSource")
      .Prop("IndexFieldNames", &C::IndexFieldNames, &C::SetIndexFieldNames);
}

void RegisterReadOnlyQuery() {
  // The abstract base is registered here because both query classes name it as their parent.
  TDbAbstractRODataset::RegisterClass();
  using C = TDbReadOnlyQuery;
  TClassRegistrar<C> query("TDbReadOnlyQuery", "TDbAbstractRODataset");
  // The accessors are the base class's; as members of C they match the
  // registrar's signatures.
  query.Object("SQL", static_cast<TDbSQLStrings* (C::*)() const>(&C::SQL), "TStrings")
      .Prop("ParamCheck", &C::ParamCheck, &C::SetParamCheck, true)
      .Object("Properties", static_cast<TStrings* (C::*)() const>(&C::Properties), "TStrings")
      .Component("DataSource", static_cast<TDataSource* (C::*)() const>(&C::DataSource),
                 static_cast<void (C::*)(TDataSource*)>(&C::SetDataSource), "TDataSource");
  // The parameters go in as a ready-made property that gets only a way to reach the object's
  // Params, not a getter and setter pair.
  query.Info().AddProperty(
      ParamDataProperty([](const TObject* o) { return static_cast<const C*>(o)->Params(); }));
  query.Info().AddProperty(OptionsProperty());
  AddLinkProperties(query);
}

void RegisterQuery() {
  using C = TDbQuery;
  TClassRegistrar<C> query("TDbQuery", "TDbAbstractRODataset");
  query
      .Component("UpdateObject", Get<C>(&C::UpdateObject), Put<C>(&C::SetUpdateObject),
                 "TDbUpdateSQL")
      .Prop("CachedUpdates", &C::CachedUpdates, &C::SetCachedUpdates, false)
      .Prop("ReadOnly", &C::ReadOnly, &C::SetReadOnly, false)
      .Object("SQL", static_cast<TDbSQLStrings* (C::*)() const>(&C::SQL), "TStrings")
      .Prop("ParamCheck", &C::ParamCheck, &C::SetParamCheck, true);
  query.Info().AddProperty(
      ParamDataProperty([](const TObject* o) { return static_cast<const C*>(o)->Params(); }));
  // By default deleted records are the one kind left out of the set. The names stand in the order
  // of the update status values.
  query
      .Set("ShowRecordTypes", Get<C>(&C::ShowRecordTypes), Put<C>(&C::SetShowRecordTypes),
           {"usUnmodified", "usModified", "usInserted", "usDeleted"},
           std::optional<TUpdateStatusSet>(TUpdateStatusSet{usUnmodified, usModified, usInserted}),
           "TUpdateStatusSet")
      .Object("Properties", static_cast<TStrings* (C::*)() const>(&C::Properties), "TStrings")
      .Component("DataSource", static_cast<TDataSource* (C::*)() const>(&C::DataSource),
                 static_cast<void (C::*)(TDataSource*)>(&C::SetDataSource), "TDataSource");
  AddLinkProperties(query);
  query
      .Enum("UpdateMode", Get<C>(&C::UpdateMode), Put<C>(&C::SetUpdateMode),
            {"umUpdateChanged", "umUpdateAll"}, std::optional<TDbUpdateMode>(umUpdateChanged),
            "TDbUpdateMode")
      .Enum("WhereMode", Get<C>(&C::WhereMode), Put<C>(&C::SetWhereMode),
            {"wmWhereKeyOnly", "wmWhereAll"}, std::optional<TDbWhereMode>(wmWhereKeyOnly),
            "TDbWhereMode");
  query.Info().AddProperty(OptionsProperty());
  query.Component("Sequence", Get<C>(&C::Sequence), Put<C>(&C::SetSequence), "TDbSequence")
      .Prop("SequenceField", &C::SequenceField, &C::SetSequenceField);
}

void RegisterSQLProcessor() {
  using C = TDbSQLProcessor;
  TClassRegistrar<C> processor("TDbSQLProcessor", "TComponent");
  // These accessors need no cast or adapter, unlike those of the queries, because they already
  // have the member types the registrar expects.
  processor.Prop("ParamCheck", &C::ParamCheck, &C::SetParamCheck, true);
  processor.Info().AddProperty(
      ParamDataProperty([](const TObject* o) { return static_cast<const C*>(o)->Params(); }));
  processor.Object("Script", &C::Script, "TStrings")
      .Component("Connection", &C::Connection, &C::SetConnection, "TDbConnection")
      .Enum("DelimiterType", &C::DelimiterType, &C::SetDelimiterType,
            {"dtDefault", "dtGo", "dtSetTerm", "dtEmptyLine"},
            std::optional<TDbDelimiterType>(dtDefault), "TDbDelimiterType")
      .Prop("Delimiter", &C::Delimiter, &C::SetDelimiter)
      .Prop("CleanupStatements", &C::CleanupStatements, &C::SetCleanupStatements, false);
}

}  // namespace

void RegisterDbComponentClasses() {
  RegisterDataClasses();  // the query datasets derive from TDataSet
  RegisterConnection();
  // Must run before RegisterQuery, since it also registers the base class that TDbQuery names as
  // its parent.
  RegisterReadOnlyQuery();
  RegisterQuery();
  TDbUpdateSQL::RegisterClass();
  TDbSequence::RegisterClass();
  RegisterSQLProcessor();
}
