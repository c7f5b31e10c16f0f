// Write-back of MySQL results with the server-assigned auto-increment value.

#include "db/drivers/mysql/mysql_cached_resolver.h"

#include <utility>

#include "db/dbc/dbc_utils.h"
#include "db/dbc/row_accessor.h"
#include "db/drivers/kit/mariadb_tables.h"
#include "db/drivers/mysql/mysql_connection.h"
#include "platform/rtl/text.h"

namespace {

// Whether a character set carries every character a text may hold.
bool CarriesEveryCharacter(const std::string& codePage) {
  // Matched by prefix, so "utf16le" counts as well. Plain "utf8" does not: MySQL's three-byte form
  // lacks the characters beyond U+FFFF.
  const std::string name = LowerCase(codePage);
  return name.rfind("utf8mb4", 0) == 0 || name.rfind("utf16", 0) == 0 ||
         name.rfind("utf32", 0) == 0 || name == "binary";
}

// The server's version text ("10.11.6-MariaDB-..."), empty when unknown.
std::string ServerInfo(TDbMySQLSession& session) {
  const char* info =
      session.IsOpen() ? session.PlainDriver()->GetServerInfo(session.Handle()) : nullptr;
  return info ? info : "";
}

}  // namespace

// The character set and the server version are judged once, here, so the session must not be null
// and both answers stay fixed for the resolver's life.
TDbMySQLCachedResolver::TDbMySQLCachedResolver(const Ref<TDbMySQLSession>& session,
                                               const Ref<IDbStatement>& statement,
                                               const Ref<IDbResultSetMetadata>& metadata,
                                               std::vector<TDbMySQLValueForm> forms)
    : TDbGenericCachedResolver(statement, metadata),
      Session(session),
      forms_(std::move(forms)),
      carriesEveryCharacter_(CarriesEveryCharacter(session->CodePage())),
      returnsInsertedRows_(MariaDbReturnsInsertedRows(ServerInfo(*session))) {}

TDbGenericCachedResolver::TNewRowReading TDbMySQLCachedResolver::NewRowReading() {
  // PostRowUpdate tests the same flag: with kReturning the row read back brings its number, so the
  // two must stay in step.
  return returnsInsertedRows_ ? TNewRowReading::kReturning : TNewRowReading::kNone;
}

std::string TDbMySQLCachedResolver::InsertOfDefaults(const std::string& table) {
  return MariaDbInsertOfDefaults(table, Metadata.Get(), IdentifierConvertor.Get());
}

void TDbMySQLCachedResolver::KeepStoredForm(TDbRowAccessor* newRowAccessor,
                                            const TDbResolverParameters& written) {
  const bool utf8 = IsUtf8CodePage(Session->CodePage());
  HoldStoredTexts(newRowAccessor, written,
                  [utf8](const std::string& text, int32_t width, bool fixed) {
                    return MariaDbStoredText(text, width, fixed, utf8);
                  });
}

std::vector<std::string> TDbMySQLCachedResolver::BeforeInsertTriggers(const std::string& catalog,
                                                                      const std::string& schema,
                                                                      const std::string& table) {
  // The catalog names the database when there is one; the schema stands in only for an empty
  // catalog.
  return MariaDbBeforeInsertTriggers(Connection.Get(), catalog.empty() ? schema : catalog, table);
}

TDbMySQLValueForm TDbMySQLCachedResolver::FormOf(int32_t column) const {
  // Column 0 or a negative one turns into a huge index here, so the one bound check covers both
  // ends and gives the default form.
  const auto index = static_cast<size_t>(column - 1);
  return index < forms_.size() ? forms_[index] : TDbMySQLValueForm{};
}

// True means the value can be compared as it was read. A null counts as exact. A '?' that is
// really stored cannot be told from a replaced character, so "a?b" counts as inexact in a
// converted column.
bool TDbMySQLCachedResolver::ValueReadExactly(TDbRowAccessor* accessor, int32_t column) {
  if (carriesEveryCharacter_ || !FormOf(column).ConvertedText) return true;
  bool isNull = true;
  const std::string text = accessor->GetString(column, isNull);
  return isNull || text.find('?') == std::string::npos;
}

int32_t TDbMySQLCachedResolver::LocatingTerm(int32_t column, const std::string& quotedName,
                                             TDbRowAccessor* accessor, std::string& term) {
  std::string noDate;
  // Tried before the text check; a moment for which NoDateText gives a text falls through to the
  // terms below.
  if (FormOf(column).SessionMoment && !accessor->NoDateText(column, noDate)) {
    term = MariaDbSessionMomentTerm(quotedName);
    return 3;
  }
  if (!ValueReadExactly(accessor, column)) {
    // Compared as both sides read in the session's character set, byte
    // for byte.
    const std::string& codePage = Session->CodePage();
    // With latin1 a stored character it lacks becomes '?' on the left side too, so the row matches
    // the text that was read. BINARY keeps the collation from also matching texts that differ only
    // in letter case. The returned 1 agrees with the term's single "?".
    term = "BINARY CONVERT(" + quotedName + " USING " + codePage + ")=BINARY CONVERT(? USING " +
           codePage + ")";
    return 1;
  }
  return TDbGenericCachedResolver::LocatingTerm(column, quotedName, accessor, term);
}

// The field is -1 until the first call. It is set to 0 before the loop, so a result without such a
// column is not searched again. Auto-increment columns of other types are passed over, since the
// number is stored with SetLong.
int32_t TDbMySQLCachedResolver::AutoColumnIndex() {
  if (autoColumnIndex_ >= 0) return autoColumnIndex_;
  autoColumnIndex_ = 0;
  for (int32_t i = 1; i <= Metadata->GetColumnCount(); ++i) {
    if (!Metadata->IsAutoIncrement(i)) continue;
    const TDbSQLType type = Metadata->GetColumnType(i);
    if (type == stByte || type == stShort || type == stInteger || type == stLong) {
      autoColumnIndex_ = i;
      break;
    }
  }
  return autoColumnIndex_;
}

void TDbMySQLCachedResolver::FillDefaultValues(IDbCachedResultSet* Sender,
                                               TDbRowAccessor* RowAccessor) {
  // Checked first because the connection's GetSession opens a new session when it is closed, and
  // the defaults would then come from a session other than the one the result was read in.
  Session->CheckOpen();
  TDbGenericCachedResolver::FillDefaultValues(Sender, RowAccessor);
}

void TDbMySQLCachedResolver::PostRowUpdate(IDbCachedResultSet* Sender, TDbRowUpdateType UpdateType,
                                           TDbRowAccessor* OldRowAccessor,
                                           TDbRowAccessor* NewRowAccessor) {
  // LAST_INSERT_ID() belongs to one server session, so a reopened connection could not give the
  // number of this insert.
  Session->CheckOpen();
  TDbGenericCachedResolver::PostRowUpdate(Sender, UpdateType, OldRowAccessor, NewRowAccessor);
  // A row read back holds its number already.
  const int32_t autoColumn =
      UpdateType == utInserted && !returnsInsertedRows_ ? AutoColumnIndex() : 0;
  // Updates, deletes and results without an auto-increment column leave here with 0. A row whose
  // old accessor already holds a number keeps it.
  if (autoColumn <= 0 || !OldRowAccessor->IsNull(autoColumn)) return;
  Ref<IDbStatement> statement = Connection->CreateStatement();
  Ref<IDbResultSet> rs;
  try {
    // Inserts of other clients do not change this value, but a later insert on the same connection
    // would, so it is read right after the row is written.
    rs = statement->ExecuteQuery("SELECT LAST_INSERT_ID()");
    if (rs->Next()) NewRowAccessor->SetLong(autoColumn, rs->GetLong(1));
  } catch (...) {
    // The result set is still null when ExecuteQuery itself raised, hence the test; the statement
    // is closed in either case before the exception goes on.
    if (rs) rs->Close();
    statement->Close();
    throw;
  }
  rs->Close();
  statement->Close();
}

std::string TDbMySQLCachedResolver::BuildDefaultsQuery(const TDbResolverParameters& columns) {
  // Without columns the list would leave a bare "SELECT ", which is no valid statement, so an
  // empty text is returned.
  return columns.empty() ? std::string() : "SELECT " + DefaultValuesList(columns);
}

bool TDbMySQLCachedResolver::TableRollsBack() {
  // A connection of another class gives a null pointer and so false: the table is then taken as
  // one that does not roll back.
  auto* connection = dynamic_cast<TDbMySQLConnection*>(Connection.Get());
  return connection && connection->TableEngines().RollsBack(Connection.Get(), Metadata.Get());
}
