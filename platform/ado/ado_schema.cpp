// Schema rowsets: the data source's catalog functions, their columns
// renamed to the rowset column names and their values brought to the
// rowsets' meaning (data types, booleans, parameter kinds).

#include <functional>

#include "platform/ado/ado_connection.h"
#include "platform/ado/ado_recordset.h"
#include "platform/ado/com_error.h"
#include "platform/ado/odbc_support.h"
#include "platform/rtl/code_page.h"

namespace {

// Answers schema queries by running an ODBC catalog function and rebuilding its result under fixed
// column names and types. OpenSchema finds the rowset in the static table of RowsetDefs, turns the
// caller's restriction array into texts and presence flags, and passes them to CallCatalog, which
// is instantiated for wide or narrow entry points. The rows are loaded into a temporary record
// set, and each cell then goes through Converted into a second record set, which is handed out.
// The table drives both the restrictions accepted and the columns produced, while the switch in
// CallCatalog must have a case for each schema in it.
enum TConvert {
  cvNone,
  cvAdoType,       // a source type code to a data type
  cvPlusOne,       // procedure kinds 0..2 to 1..3
  cvNullableBool,  // NULLABLE 1 -> true
  cvNotBool,       // NON_UNIQUE -> UNIQUE
  cvYesBool,       // "YES" -> true
  cvParamKind,     // source parameter kinds to rowset kinds
  cvZero,
  cvNull
};

// One output column and where its value comes from. The source is chosen by position because ODBC
// drivers may name the same catalog column differently, as TABLE_QUALIFIER or TABLE_CAT. A Source
// of 0 means that no driver column feeds it: the value is then null before conversion, and Convert
// decides what is kept.
struct TRowsetColumn {
  const char* Name;
  int32_t Type;
  int Source;  // 1-based column of the catalog function's result
  TConvert Convert;
};

struct TRowsetDef {
  const char* Name;
  int32_t Schema;
  // Bit i is set when restriction position i is accepted. 0x13 has bits 0, 1 and 4, so INDEXES
  // takes a catalog, a schema and, in position 4, a table name; a value in any other position is
  // ignored.
  uint32_t Mask;
  std::vector<TRowsetColumn> Columns;
};

// Built once, on the first call, and kept for the rest of the program, so pointers and references
// into the table stay valid.
const std::vector<TRowsetDef>& RowsetDefs() {
  // The order of the entries is the order GetSchemas reports, and the order of the columns inside
  // an entry is the field order of the record set. It need not follow the driver's order:
  // TABLE_PRIVILEGES starts with source columns 4 and 5. One source column may also feed two
  // fields, as column 7 does for the length and the precision in COLUMNS.
  static const std::vector<TRowsetDef> defs = {
      {"CATALOGS", adSchemaCatalogs, 0x1,
       {{"CATALOG_NAME", adVarChar, 1, cvNone}, {"DESCRIPTION", adVarChar, 5, cvNone}}},
      {"SCHEMATA", adSchemaSchemata, 0x3,
       {{"CATALOG_NAME", adVarChar, 1, cvNone}, {"SCHEMA_NAME", adVarChar, 2, cvNone},
        {"SCHEMA_OWNER", adVarChar, 0, cvNull}}},
      {"TABLES", adSchemaTables, 0xF,
       {{"TABLE_CATALOG", adVarChar, 1, cvNone}, {"TABLE_SCHEMA", adVarChar, 2, cvNone},
        {"TABLE_NAME", adVarChar, 3, cvNone}, {"TABLE_TYPE", adVarChar, 4, cvNone},
        {"DESCRIPTION", adVarChar, 5, cvNone}}},
      {"COLUMNS", adSchemaColumns, 0xF,
       {{"TABLE_CATALOG", adVarChar, 1, cvNone}, {"TABLE_SCHEMA", adVarChar, 2, cvNone},
        {"TABLE_NAME", adVarChar, 3, cvNone}, {"COLUMN_NAME", adVarChar, 4, cvNone},
        {"ORDINAL_POSITION", adInteger, 17, cvNone}, {"COLUMN_DEFAULT", adVarChar, 13, cvNone},
        {"IS_NULLABLE", adBoolean, 11, cvNullableBool}, {"DATA_TYPE", adSmallInt, 5, cvAdoType},
        {"TYPE_NAME", adVarChar, 6, cvNone},
        {"CHARACTER_MAXIMUM_LENGTH", adInteger, 7, cvNone},
        {"CHARACTER_OCTET_LENGTH", adInteger, 16, cvNone},
        {"NUMERIC_PRECISION", adSmallInt, 7, cvNone}, {"NUMERIC_SCALE", adSmallInt, 9, cvNone},
        {"DATETIME_PRECISION", adInteger, 15, cvNone}, {"COLUMN_FLAGS", adInteger, 0, cvZero},
        {"DESCRIPTION", adVarChar, 12, cvNone}}},
      {"PRIMARY_KEYS", adSchemaPrimaryKeys, 0x7,
       {{"TABLE_CATALOG", adVarChar, 1, cvNone}, {"TABLE_SCHEMA", adVarChar, 2, cvNone},
        {"TABLE_NAME", adVarChar, 3, cvNone}, {"COLUMN_NAME", adVarChar, 4, cvNone},
        {"ORDINAL", adInteger, 5, cvNone}, {"PK_NAME", adVarChar, 6, cvNone}}},
      {"INDEXES", adSchemaIndexes, 0x13,
       {{"TABLE_CATALOG", adVarChar, 1, cvNone}, {"TABLE_SCHEMA", adVarChar, 2, cvNone},
        {"TABLE_NAME", adVarChar, 3, cvNone}, {"UNIQUE", adBoolean, 4, cvNotBool},
        {"INDEX_CATALOG", adVarChar, 5, cvNone}, {"INDEX_NAME", adVarChar, 6, cvNone},
        {"TYPE", adSmallInt, 7, cvNone}, {"ORDINAL_POSITION", adInteger, 8, cvNone},
        {"COLUMN_NAME", adVarChar, 9, cvNone}, {"COLLATION", adVarChar, 10, cvNone},
        {"CARDINALITY", adBigInt, 11, cvNone}, {"PAGES", adInteger, 12, cvNone},
        {"FILTER_CONDITION", adVarChar, 13, cvNone}}},
      {"PROCEDURES", adSchemaProcedures, 0x7,
       {{"PROCEDURE_CATALOG", adVarChar, 1, cvNone}, {"PROCEDURE_SCHEMA", adVarChar, 2, cvNone},
        {"PROCEDURE_NAME", adVarChar, 3, cvNone}, {"PROCEDURE_TYPE", adSmallInt, 8, cvPlusOne},
        {"DESCRIPTION", adVarChar, 7, cvNone}}},
      {"PROCEDURE_PARAMETERS", adSchemaProcedureParameters, 0xF,
       {{"PROCEDURE_CATALOG", adVarChar, 1, cvNone}, {"PROCEDURE_SCHEMA", adVarChar, 2, cvNone},
        {"PROCEDURE_NAME", adVarChar, 3, cvNone}, {"PARAMETER_NAME", adVarChar, 4, cvNone},
        {"ORDINAL_POSITION", adSmallInt, 18, cvNone},
        {"PARAMETER_TYPE", adSmallInt, 5, cvParamKind}, {"DATA_TYPE", adSmallInt, 6, cvAdoType},
        {"TYPE_NAME", adVarChar, 7, cvNone}, {"NUMERIC_PRECISION", adInteger, 8, cvNone},
        {"CHARACTER_OCTET_LENGTH", adInteger, 17, cvNone},
        {"NUMERIC_SCALE", adSmallInt, 10, cvNone}, {"IS_NULLABLE", adVarChar, 19, cvNone},
        {"DESCRIPTION", adVarChar, 13, cvNone}}},
      {"FOREIGN_KEYS", adSchemaForeignKeys, 0x3F,
       {{"PK_TABLE_CATALOG", adVarChar, 1, cvNone}, {"PK_TABLE_SCHEMA", adVarChar, 2, cvNone},
        {"PK_TABLE_NAME", adVarChar, 3, cvNone}, {"PK_COLUMN_NAME", adVarChar, 4, cvNone},
        {"FK_TABLE_CATALOG", adVarChar, 5, cvNone}, {"FK_TABLE_SCHEMA", adVarChar, 6, cvNone},
        {"FK_TABLE_NAME", adVarChar, 7, cvNone}, {"FK_COLUMN_NAME", adVarChar, 8, cvNone},
        {"ORDINAL", adInteger, 9, cvNone}, {"UPDATE_RULE", adSmallInt, 10, cvNone},
        {"DELETE_RULE", adSmallInt, 11, cvNone}, {"FK_NAME", adVarChar, 12, cvNone},
        {"PK_NAME", adVarChar, 13, cvNone}, {"DEFERRABILITY", adSmallInt, 14, cvNone}}},
      {"PROVIDER_TYPES", adSchemaProviderTypes, 0x0,
       {{"TYPE_NAME", adVarChar, 1, cvNone}, {"DATA_TYPE", adSmallInt, 2, cvAdoType},
        {"COLUMN_SIZE", adBigInt, 3, cvNone}, {"LITERAL_PREFIX", adVarChar, 4, cvNone},
        {"LITERAL_SUFFIX", adVarChar, 5, cvNone}, {"CREATE_PARAMS", adVarChar, 6, cvNone},
        {"IS_NULLABLE", adBoolean, 7, cvNullableBool},
        {"CASE_SENSITIVE", adBoolean, 8, cvNone}, {"SEARCHABLE", adSmallInt, 9, cvNone},
        {"UNSIGNED_ATTRIBUTE", adBoolean, 10, cvNone},
        {"FIXED_PREC_SCALE", adBoolean, 11, cvNone},
        {"AUTO_UNIQUE_VALUE", adBoolean, 12, cvNone},
        {"LOCAL_TYPE_NAME", adVarChar, 13, cvNone}, {"MINIMUM_SCALE", adSmallInt, 14, cvNone},
        {"MAXIMUM_SCALE", adSmallInt, 15, cvNone}}},
      {"TABLE_PRIVILEGES", adSchemaTablePrivileges, 0x7,
       {{"GRANTOR", adVarChar, 4, cvNone}, {"GRANTEE", adVarChar, 5, cvNone},
        {"TABLE_CATALOG", adVarChar, 1, cvNone}, {"TABLE_SCHEMA", adVarChar, 2, cvNone},
        {"TABLE_NAME", adVarChar, 3, cvNone}, {"PRIVILEGE_TYPE", adVarChar, 6, cvNone},
        {"IS_GRANTABLE", adBoolean, 7, cvYesBool}}},
      {"COLUMN_PRIVILEGES", adSchemaColumnPrivileges, 0xF,
       {{"GRANTOR", adVarChar, 5, cvNone}, {"GRANTEE", adVarChar, 6, cvNone},
        {"TABLE_CATALOG", adVarChar, 1, cvNone}, {"TABLE_SCHEMA", adVarChar, 2, cvNone},
        {"TABLE_NAME", adVarChar, 3, cvNone}, {"COLUMN_NAME", adVarChar, 4, cvNone},
        {"PRIVILEGE_TYPE", adVarChar, 7, cvNone}, {"IS_GRANTABLE", adBoolean, 8, cvYesBool}}},
  };
  return defs;
}

// Brings one source cell to the rowset's meaning. The result need not have the exact declared type
// of the column, since AppendRow converts it afterwards.
Variant Converted(const Variant& v, TConvert convert) {
  // These cases come before the null test because they do not interpret the value: cvZero has to
  // give 0 even though a column without a source arrives here as null.
  switch (convert) {
    case cvNull: return Variant::MakeNull();
    case cvZero: return Variant(static_cast<int32_t>(0));
    case cvNone: return v;
    default: break;
  }
  // The conversions below read the value as a number or text, so an unknown value stays null
  // instead of turning into a false or a 0.
  if (v.IsNull()) return v;
  switch (convert) {
    case cvAdoType:
      return Variant(static_cast<int32_t>(AdoTypeOfSourceType(v.AsInteger(), false)));
    case cvPlusOne: return Variant(v.AsInteger() + 1);
    // Only a definite SQL_NULLABLE gives true; SQL_NULLABLE_UNKNOWN comes out as false, the same
    // as SQL_NO_NULLS.
    case cvNullableBool: return Variant(v.AsInteger() == SQL_NULLABLE);
    // The source column tells whether duplicates are allowed, so 0 becomes true (unique) and 1
    // becomes false.
    case cvNotBool: return Variant(v.AsInteger() == 0);
    case cvYesBool: return Variant(v.AsString() == "YES");
    case cvParamKind:
      // The results are the rowset's own kinds: 1 input, 2 input/output, 3 output, 4 return value.
      // ADO's parameter directions number 2 and 3 the other way round, which is why adParamOutput
      // and adParamInputOutput cannot stand here. Other kinds, such as a result column, become 0.
      switch (v.AsInteger()) {
        case SQL_PARAM_INPUT: return Variant(static_cast<int32_t>(adParamInput));
        case SQL_PARAM_INPUT_OUTPUT: return Variant(static_cast<int32_t>(2));
        case SQL_PARAM_OUTPUT: return Variant(static_cast<int32_t>(3));
        case SQL_RETURN_VALUE: return Variant(static_cast<int32_t>(4));
        default: return Variant(static_cast<int32_t>(0));
      }
    default: return v;
  }
}

// The restriction in position i as text, or none.
bool Restriction(const Variant& restrictions, int i, std::string& text) {
  // Anything but a one-dimensional array counts as no restrictions at all, not as an error.
  TVarArray* a = restrictions.Array();
  if (!a || a->DimCount() != 1) return false;
  // Positions count from the array's own lower bound. With bounds 1 to 3, position 2 reads index 3
  // and position 3 is past the end, so a short array simply leaves the later positions
  // unrestricted.
  const int index = a->LowBound(1) + i;
  if (index > a->HighBound(1)) return false;
  const Variant v = a->Get({index});
  // An Empty or Null element is how a caller skips a position while giving a later one; the text
  // is then left untouched.
  if (v.IsEmpty() || v.IsNull()) return false;
  text = v.AsString();
  return true;
}

// The catalog functions and their texts: wide, or narrow in UTF-8.
struct TWideCatalog {
  using TText = std::u16string;
  static TText Text(const std::string& text) { return ToWide(text); }
  // Takes a non-const reference, so a temporary cannot be passed: the text has to be a named
  // variable that is still alive when ODBC reads the pointer.
  static SQLWCHAR* Ptr(TText& text) { return WidePtr(text); }
  // CallCatalog reaches the entry points through these member names, so both catalog structs have
  // to offer the same set.
  static constexpr auto Tables = &SQLTablesW;
  static constexpr auto Columns = &SQLColumnsW;
  static constexpr auto PrimaryKeys = &SQLPrimaryKeysW;
  static constexpr auto Statistics = &SQLStatisticsW;
  static constexpr auto Procedures = &SQLProceduresW;
  static constexpr auto ProcedureColumns = &SQLProcedureColumnsW;
  static constexpr auto ForeignKeys = &SQLForeignKeysW;
  static constexpr auto TypeInfo = &SQLGetTypeInfoW;
  static constexpr auto TablePrivileges = &SQLTablePrivilegesW;
  static constexpr auto ColumnPrivileges = &SQLColumnPrivilegesW;
};

struct TNarrowCatalog {
  using TText = std::string;
  // The program's texts are in code page 1250, and one character may grow to several bytes: 0x8E
  // becomes 0xC5 0xBD.
  static TText Text(const std::string& text) { return Cp1250ToUtf8(text); }
  // The string's data ends with a zero byte, which the SQL_NTS lengths in CallCatalog rely on.
  static SQLCHAR* Ptr(TText& text) { return reinterpret_cast<SQLCHAR*>(text.data()); }
  static constexpr auto Tables = &SQLTables;
  static constexpr auto Columns = &SQLColumns;
  static constexpr auto PrimaryKeys = &SQLPrimaryKeys;
  static constexpr auto Statistics = &SQLStatistics;
  static constexpr auto Procedures = &SQLProcedures;
  static constexpr auto ProcedureColumns = &SQLProcedureColumns;
  static constexpr auto ForeignKeys = &SQLForeignKeys;
  static constexpr auto TypeInfo = &SQLGetTypeInfo;
  static constexpr auto TablePrivileges = &SQLTablePrivileges;
  static constexpr auto ColumnPrivileges = &SQLColumnPrivileges;
};

// Runs the catalog function of the schema rowset with the restrictions
// (`has[i]`: position i restricts by `r[i]`).
template <class C>
SQLRETURN CallCatalog(SQLHSTMT h, int32_t schema, const std::string (&r)[6], const bool (&has)[6]) {
  // The converted texts are locals of the whole function, so the pointers taken from them stay
  // valid until the catalog call returns.
  typename C::TText text[6];
  for (int i = 0; i < 6; ++i) text[i] = C::Text(r[i]);
  typename C::TText all = C::Text("%");
  typename C::TText none;
  // There are two ways to say "not restricted". An ordinary argument becomes a null pointer with
  // length 0, while a pattern argument becomes "%", which matches every name and is passed with
  // SQL_NTS in both cases. A restriction given through pattern() is read by the driver as a search
  // pattern, so % and _ in it are wildcards.
  auto arg = [&](int i) { return has[i] ? C::Ptr(text[i]) : nullptr; };
  auto len = [&](int i) -> SQLSMALLINT { return has[i] ? SQL_NTS : 0; };
  auto pattern = [&](int i) { return has[i] ? C::Ptr(text[i]) : C::Ptr(all); };
  switch (schema) {
    // SQLTables lists catalogs instead of tables when the catalog is SQL_ALL_CATALOGS and the
    // schema and table names are empty strings. Null pointers would not select this mode, hence
    // the empty text with length 0.
    case adSchemaCatalogs: {
      typename C::TText catalogs = C::Text(SQL_ALL_CATALOGS);
      return C::Tables(h, C::Ptr(catalogs), SQL_NTS, C::Ptr(none), 0, C::Ptr(none), 0, nullptr, 0);
    }
    case adSchemaSchemata: {
      typename C::TText schemas = C::Text(SQL_ALL_SCHEMAS);
      return C::Tables(h, C::Ptr(none), 0, C::Ptr(schemas), SQL_NTS, C::Ptr(none), 0, nullptr, 0);
    }
    case adSchemaTables:
      return C::Tables(h, arg(0), len(0), arg(1), len(1), pattern(2), SQL_NTS, arg(3), len(3));
    case adSchemaColumns:
      return C::Columns(h, arg(0), len(0), arg(1), len(1), pattern(2), SQL_NTS, pattern(3),
                        SQL_NTS);
    case adSchemaPrimaryKeys:
      return C::PrimaryKeys(h, arg(0), len(0), arg(1), len(1), arg(2), len(2));
    // The table name is taken from position 4, in step with the mask 0x13. SQL_INDEX_ALL asks for
    // unique and other indexes alike, and SQL_QUICK lets the driver leave out cardinality and
    // pages it does not have at hand, so those fields may be null.
    case adSchemaIndexes:
      return C::Statistics(h, arg(0), len(0), arg(1), len(1), arg(4), len(4), SQL_INDEX_ALL,
                           SQL_QUICK);
    case adSchemaProcedures:
      return C::Procedures(h, arg(0), len(0), arg(1), len(1), pattern(2), SQL_NTS);
    case adSchemaProcedureParameters:
      return C::ProcedureColumns(h, arg(0), len(0), arg(1), len(1), pattern(2), SQL_NTS, pattern(3),
                                 SQL_NTS);
    // Positions 0 to 2 name the table with the primary key, and 3 to 5 the table with the foreign
    // key.
    case adSchemaForeignKeys:
      return C::ForeignKeys(h, arg(0), len(0), arg(1), len(1), arg(2), len(2), arg(3), len(3),
                            arg(4), len(4), arg(5), len(5));
    case adSchemaProviderTypes:
      return C::TypeInfo(h, SQL_ALL_TYPES);
    case adSchemaTablePrivileges:
      return C::TablePrivileges(h, arg(0), len(0), arg(1), len(1), pattern(2), SQL_NTS);
    case adSchemaColumnPrivileges:
      return C::ColumnPrivileges(h, arg(0), len(0), arg(1), len(1), arg(2), len(2), pattern(3),
                                 SQL_NTS);
    // OpenSchema passes only schemas found in RowsetDefs, each of which has a case above. An entry
    // added there without a case here would end in this error without any ODBC call.
    default:
      return SQL_ERROR;
  }
}

}  // namespace

// Answers from the static table alone, so it works without an open connection and does not tell
// whether the driver supports a given rowset.
std::vector<TAdoSchemaInfo> TAdoConnection::GetSchemas() const {
  std::vector<TAdoSchemaInfo> result;
  for (const TRowsetDef& d : RowsetDefs()) result.push_back({d.Name, d.Mask});
  return result;
}

// Returns a record set that no longer depends on the statement: all rows are copied before the
// statement goes out of scope. A catalog function that yields no result set gives an open record
// set with the right columns and no rows.
std::shared_ptr<TAdoRecordset> TAdoConnection::OpenSchema(int32_t schema,
                                                          const Variant& restrictions) {
  if (!connection_)
    throw EComError(kComIllegalOperation,
                    "Operation is not allowed when the object is closed.");
  const TRowsetDef* def = nullptr;
  for (const TRowsetDef& d : RowsetDefs())
    if (d.Schema == schema) def = &d;
  if (!def)
    throw EComError(static_cast<int32_t>(0x800A0CB3),
                    "Object or provider is not capable of performing requested operation.");
  // The restrictions as the driver's texts: wide, or narrow UTF-8 for a
  // driver without wide entry points (whose texts the driver manager would
  // convert by the process's locale).
  std::string r[6];
  bool has[6];
  // The shift is done before the bit test: for 0x13, position 4 gives 1 and is read, while
  // position 2 gives 4 & 1 = 0 and is not even looked at. Where has[i] is false, r[i] stays empty
  // and CallCatalog does not use it as a restriction.
  for (int i = 0; i < 6; ++i) has[i] = (def->Mask >> i & 1) && Restriction(restrictions, i, r[i]);
  TOdbcStatement statement(static_cast<SQLHDBC>(connection_));
  // The same flag goes to LoadResults below, so that the names sent and the texts read back use
  // the same form, wide or UTF-8.
  const SQLRETURN ret = narrowStatements_
                            ? CallCatalog<TNarrowCatalog>(statement.Handle(), schema, r, has)
                            : CallCatalog<TWideCatalog>(statement.Handle(), schema, r, has);
  SQLHSTMT h = statement.Handle();
  statement.Check(ret, def->Name);
  TAdoRecordset source;
  source.LoadResults(h, 0, 0, narrowStatements_);
  auto result = std::make_shared<TAdoRecordset>();
  // The result shares ownership of the connection. shared_from_this requires that this object is
  // itself already held by a shared_ptr.
  result->SetActiveConnection(shared_from_this());
  std::vector<TAdoColumnDesc> columns;
  for (const TRowsetColumn& c : def->Columns) {
    TAdoColumnDesc d;
    d.Name = c.Name;
    d.Type = c.Type;
    // Text columns are all declared with 255 characters, whatever size the driver gives; for other
    // types the size is 0.
    d.DefinedSize = c.Type == adVarChar ? 255 : 0;
    columns.push_back(d);
  }
  // The columns have to be defined before the first AppendRow, and OpenBuilt comes after the last
  // one.
  result->DefineColumns(columns);
  // The count also guards against drivers that return fewer columns than the table expects.
  const int32_t sourceCount = source.State() == adStateOpen ? source.Fields().Count() : 0;
  if (sourceCount > 0) {
    // One row buffer serves the whole loop; the inner loop overwrites each of its elements, so
    // nothing carries over from the row before.
    std::vector<Variant> row(def->Columns.size());
    // Cell 6, tested below, is 0-based and so is the TYPE column, number 7, of SQLStatistics. A
    // row skipped there still advances, because MoveNext belongs to the loop header.
    for (source.MoveFirst(); !source.EOF_(); source.MoveNext()) {
      // Statistics rows of the table itself are no index entries.
      if (schema == adSchemaIndexes && !source.CellIsNull(6) &&
          source.CellValue(6).AsInteger() == SQL_TABLE_STAT)
        continue;
      for (size_t i = 0; i < def->Columns.size(); ++i) {
        const TRowsetColumn& c = def->Columns[i];
        // Source is 1-based and CellValue 0-based, so source 4 reads cell 3. A source beyond the
        // driver's columns gives null: with 12 columns returned, ORDINAL_POSITION of COLUMNS,
        // which is source 17, stays null.
        const Variant v = c.Source >= 1 && c.Source <= sourceCount
                              ? source.CellValue(c.Source - 1)
                              : Variant::MakeNull();
        row[i] = Converted(v, c.Convert);
      }
      result->AppendRow(row);
    }
  }
  result->OpenBuilt();
  return result;
}
