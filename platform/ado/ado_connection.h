#pragma once
// TAdoConnection: one session with a data source reached through the ODBC
// driver manager. The connection string is an ODBC one ("DRIVER=...;
// SERVER=...;DATABASE=..."), the user and password are added to it. It
// runs texts, keeps the explicit transaction (BeginTrans turns the data
// source's auto-commit off until CommitTrans or RollbackTrans ends it),
// carries the access mode, isolation level and default database, and
// answers schema rowsets (OpenSchema) from the data source's catalog
// functions under the rowset column names.
// Every failure raises EComError with the data source's own message.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ado/ado_types.h"
#include "platform/rtl/variant.h"

class TAdoRecordset;

// One schema rowset the connection supports, with the restriction
// positions it accepts (bit i: position i).
struct TAdoSchemaInfo {
  std::string RowsetName;  // stands for the rowset's identifier
  uint32_t RestrictionMask = 0;
};

// How the data source's SQL names things, as its driver tells when the
// connection opens.
struct TAdoNaming {
  // How the source keeps the letters of a name: as written, or folded to
  // upper or lower case.
  enum TCase : uint8_t { kAsWritten, kUpper, kLower };
  // The character that quotes a name (empty: the source quotes none).
  std::string Quote;
  // The character before a "_" or "%" of a catalog pattern that makes it
  // stand for itself (empty: none).
  std::string PatternEscape;
  TCase Unquoted = kAsWritten;
  TCase Quoted = kAsWritten;
  // Whether a statement may name a table's catalog (database) or schema
  // before its name.
  bool CatalogsInStatements = false;
  bool SchemasInStatements = false;
  // The source's reserved words beyond the standard's, joined by ",".
  std::string Keywords;
};

class TAdoConnection : public std::enable_shared_from_this<TAdoConnection> {
 public:
  TAdoConnection();
  ~TAdoConnection();
  TAdoConnection(const TAdoConnection&) = delete;
  TAdoConnection& operator=(const TAdoConnection&) = delete;

  // `options` -1 (unspecified) is the only kind there is.
  void Open(const std::string& connectionString, const std::string& user,
            const std::string& password, int32_t options = -1);
  void Close();
  int32_t State() const { return connection_ ? adStateOpen : adStateClosed; }

  // Runs a text. With adExecuteNoRecords its rows (if any) are dropped and
  // null is returned; otherwise a text that returns rows gives an open
  // record set, any other a closed one. `recordsAffected` gets the count of
  // changed rows (-1 when the data source gives none).
  std::shared_ptr<TAdoRecordset> Execute(const std::string& text, int64_t& recordsAffected,
                                         int32_t options);

  // Begins the explicit transaction; answers the nesting level (1). A
  // second BeginTrans while one runs is refused.
  int32_t BeginTrans();
  // Ends it; without a running transaction EComError (kComNoTransaction).
  void CommitTrans();
  void RollbackTrans();
  bool InTransaction() const { return inTransaction_; }

  // Applied at the next Open (adModeRead: read-only access).
  void SetMode(int32_t mode) { mode_ = mode; }
  int32_t Mode() const { return mode_; }
  void SetCursorLocation(int32_t location) { cursorLocation_ = location; }
  int32_t CursorLocation() const { return cursorLocation_; }
  // Applied at once when open, else at Open; adXactChaos leaves the data
  // source's own level.
  void SetIsolationLevel(int32_t level);
  int32_t IsolationLevel() const { return isolationLevel_; }
  // The current catalog (database); empty while closed.
  std::string DefaultDatabase();
  void SetDefaultDatabase(const std::string& name);
  std::string Version() const { return "2.8"; }
  // The data source's own product name and version ("MariaDB 10.11...").
  std::string DbmsName();

  // The rowset of schema `schema` restricted by `restrictions` (a variant
  // array: Empty elements restrict nothing). An unknown schema raises.
  std::shared_ptr<TAdoRecordset> OpenSchema(int32_t schema, const Variant& restrictions);
  // The rowsets this connection answers (stands for the schema list and
  // restriction masks of the provider's session).
  std::vector<TAdoSchemaInfo> GetSchemas() const;

  // The ODBC connection handle (null while closed).
  void* Handle() const { return connection_; }
  // Whether texts are read as the driver's narrow characters in UTF-8
  // rather than as its wide characters: so for a driver whose wide texts
  // lose letters (the MariaDB driver cuts the last of a text whose UTF-8
  // form is longer than its letters) when its connection's character set
  // is UTF-8.
  bool NarrowTextIsUtf8() const { return narrowUtf8_; }
  // Whether statement texts go to the driver as narrow UTF-8: so for a
  // driver without wide entry points (the SQLite driver), whose texts the
  // driver manager would otherwise convert by the process's locale.
  bool NarrowStatements() const { return narrowStatements_; }
  // Whether the data source keeps every value within the size (and
  // fraction digits) it gives for its column: so for the MariaDB driver,
  // whose server cuts or refuses longer values as they are stored and
  // describes a computed column by the longest value it can have. Other
  // sources give sizes their values may exceed (a file's declared types, a
  // numeric without a precision).
  bool DeclaredSizesBoundValues() const { return sizesBound_; }
  // What the recordsets of the connection read by (TAdoRecordset's
  // kGetData*, kSQLiteSource, kMariaDBSource, kPostgreSQLSource and
  // kDeclaredSizesBound bits), asked of the driver once when the
  // connection opens.
  uint32_t DataAbilities() const { return dataAbilities_; }
  // How the source names things (empty answers while closed).
  const TAdoNaming& Naming() const { return naming_; }

 private:
  void ApplyIsolation();
  void SetAutoCommitAttribute(bool on);
  void* connection_ = nullptr;
  int32_t mode_ = adModeUnknown;
  int32_t cursorLocation_ = adUseServer;
  int32_t isolationLevel_ = adXactReadCommitted;
  bool isolationSet_ = false;
  bool inTransaction_ = false;
  bool narrowUtf8_ = false;
  bool narrowStatements_ = false;
  bool sizesBound_ = false;
  uint32_t dataAbilities_ = 0;
  TAdoNaming naming_;
};
