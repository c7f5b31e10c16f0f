/*
 * Answers catalogue questions (tables, columns, keys, indexes) mostly by running the server's
 * stored procedures and recasting their rows into the layer's standard columns. A typical method
 * builds a cache key, the call text and a list of column maps; Catalog hands them to
 * CachedCatalog, and CopyRows fills the result by name. GetColumns and the Sybase
 * GetProcedureColumns add a second pass over syscolumns that amends rows the first pass inserted,
 * so the order of passes matters. The two server classes share quoting and copying and differ in
 * procedure names, argument order and source columns.
 */
#include "db/drivers/dblib/dblib_database_metadata.h"

#include "db/dbc/metadata_column_defs.h"
#include "db/dbc/sql_exception.h"
#include "db/dbc/virtual_result_set.h"
#include "db/drivers/dblib/dblib_utils.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text.h"

namespace {

using Maps = std::vector<TDbDBLibColumnMap>;

// Turns the procedure's kind number into the number stored in COLUMN_TYPE. Kinds 2 and 4 share the
// result 3, 5 becomes 4, and a kind not listed, 3 included, becomes 0.
int MsColumnType(int kind) {
  switch (kind) {
    case 1: return 1;
    case 2: case 4: return 3;
    case 5: return 4;
    default: return 0;
  }
}

// Differs from MsColumnType in one case: 0 becomes 1 here and 0 there. GetProcedureColumns relies
// on this when the server has no status2 column and it passes 0 instead.
int SybColumnType(int kind) {
  switch (kind) {
    case 0: case 1: return 1;
    case 2: case 4: return 3;
    case 5: return 4;
    default: return 0;
  }
}

// Both GetColumns methods build their key here, as they call CachedCatalog directly instead of
// Catalog. The parts keep the methods' own order (catalogue, schema, table, column), not the order
// sent to the server.
std::string ColumnsKey(const std::string& a, const std::string& b, const std::string& c,
                       const std::string& d) {
  return Format("get-columns:%s:%s:%s:%s", a, b, c, d);
}

// Each entry holds the target column, the source column and, where the value must be converted, a
// kind. LENGTH and IS_NULLABLE feed two targets each: "NO" gives NULLABLE 0 and is also copied as
// text into IS_NULLABLE. SEARCHABLE has to be filled here, because MarkColumns reads it back in
// the second pass.
const Maps kMsColumnsMaps = {
    {"TABLE_CAT", "TABLE_QUALIFIER"}, {"TABLE_SCHEM", "TABLE_OWNER"}, {"TABLE_NAME", "TABLE_NAME"},
    {"COLUMN_NAME", "COLUMN_NAME"}, {"TYPE_NAME", "TYPE_NAME"}, {"COLUMN_SIZE", "LENGTH"},
    {"BUFFER_LENGTH", "LENGTH"}, {"DECIMAL_DIGITS", "SCALE"}, {"NUM_PREC_RADIX", "RADIX"},
    {"NULLABLE", "IS_NULLABLE", mkNullable}, {"REMARKS", "REMARKS"}, {"COLUMN_DEF", "COLUMN_DEF"},
    {"SQL_DATA_TYPE", "SQL_DATA_TYPE"}, {"SQL_DATETIME_SUB", "SQL_DATETIME_SUB"},
    {"CHAR_OCTET_LENGTH", "CHAR_OCTET_LENGTH"}, {"ORDINAL_POSITION", "ORDINAL_POSITION"},
    {"IS_NULLABLE", "IS_NULLABLE"}, {"SEARCHABLE", "SS_DATA_TYPE", mkNotTextType}};

// DEFERRABILITY has no source column here and is written as the constant 0. The QUALIFIER and
// OWNER columns of the server become CAT and SCHEM.
const Maps kKeyMapsMs = {
    {"PKTABLE_CAT", "PKTABLE_QUALIFIER"}, {"PKTABLE_SCHEM", "PKTABLE_OWNER"},
    {"PKTABLE_NAME", "PKTABLE_NAME"}, {"PKCOLUMN_NAME", "PKCOLUMN_NAME"},
    {"FKTABLE_CAT", "FKTABLE_QUALIFIER"}, {"FKTABLE_SCHEM", "FKTABLE_OWNER"},
    {"FKTABLE_NAME", "FKTABLE_NAME"}, {"FKCOLUMN_NAME", "FKCOLUMN_NAME"}, {"KEY_SEQ", "KEY_SEQ"},
    {"UPDATE_RULE", "UPDATE_RULE"}, {"DELETE_RULE", "DELETE_RULE"}, {"FK_NAME", "FK_NAME"},
    {"PK_NAME", "PK_NAME"}, {"DEFERRABILITY", "", mkConstant, 0}};

// Sybase's procedures return key rows under the layer's own column names, so each name maps to
// itself. That includes DEFERRABILITY, which is read from the server here and not fixed.
Maps KeyMapsSybase() {
  Maps maps;
  for (const char* name : {"PKTABLE_CAT", "PKTABLE_SCHEM", "PKTABLE_NAME", "PKCOLUMN_NAME",
                           "FKTABLE_CAT", "FKTABLE_SCHEM", "FKTABLE_NAME", "FKCOLUMN_NAME",
                           "KEY_SEQ", "UPDATE_RULE", "DELETE_RULE", "FK_NAME", "PK_NAME",
                           "DEFERRABILITY"})
    maps.push_back({name, name});
  return maps;
}

// The servers share this list except for the source of FIXED_PREC_SCALE: the Microsoft method
// passes "MONEY", the Sybase one "FIXED_PREC_SCALE". The mkIsOne entries turn a number into a
// boolean.
Maps TypeInfoMaps(const char* fixedSource) {
  return {{"TYPE_NAME", "TYPE_NAME"}, {"DATA_TYPE", "DATA_TYPE", mkOdbcType},
          {"PRECISION", "PRECISION"}, {"LITERAL_PREFIX", "LITERAL_PREFIX"},
          {"LITERAL_SUFFIX", "LITERAL_SUFFIX"}, {"CREATE_PARAMS", "CREATE_PARAMS"},
          {"NULLABLE", "NULLABLE"}, {"CASE_SENSITIVE", "CASE_SENSITIVE", mkIsOne},
          {"SEARCHABLE", "SEARCHABLE"}, {"UNSIGNED_ATTRIBUTE", "UNSIGNED_ATTRIBUTE", mkIsOne},
          {"FIXED_PREC_SCALE", fixedSource, mkIsOne}, {"AUTO_INCREMENT", "AUTO_INCREMENT", mkIsOne},
          {"LOCAL_TYPE_NAME", "LOCAL_TYPE_NAME"}, {"MINIMUM_SCALE", "MINIMUM_SCALE"},
          {"MAXIMUM_SCALE", "MAXIMUM_SCALE"}, {"SQL_DATA_TYPE", "SQL_DATA_TYPE"},
          {"SQL_DATETIME_SUB", "SQL_DATETIME_SUB"}, {"NUM_PREC_RADIX", "NUM_PREC_RADIX"}};
}

}  // namespace

// --- shared ----------------------------------------------------------------

std::string TDbDBLibDatabaseMetadataBase::GetNumericFunctions() {
  // One comma-separated list without spaces, the same for both servers. Adjacent literals join
  // with nothing between them, so the comma that ends the first one must stay.
  return "ABS,ACOS,ASIN,ATAN,ATN2,CEILING,COS,COT,DEGREES,EXP,FLOOR,LOG,LOG10,PI,POWER,RADIANS,"
         "RAND,ROUND,SIGN,SIN,SQUARE,SQRT,TAN";
}

std::string TDbDBLibDatabaseMetadataBase::GetStringFunctions() {
  return "ASCII,CHAR,CHARINDEX,DIFFERENCE,LEFT,LEN,LOWER,LTRIM,NCHAR,PATINDEX,REPLACE,QUOTENAME,"
         "REPLICATE,REVERSE,RIGHT,RTRIM,SOUNDEX,SPACE,STR,STUFF,SUBSTRING,UNICODE,UPPER";
}

std::string TDbDBLibDatabaseMetadataBase::GetSystemFunctions() {
  return "APP_NAME,CASE,CAST,CONVERT,COALESCE,CURRENT_TIMESTAMP,CURRENT_USER,DATALENGTH,@@ERROR,"
         "FORMATMESSAGE,GETANSINULL,HOST_ID,HOST_NAME,IDENT_INCR,IDENT_SEED,@@IDENTITY,IDENTITY,"
         "ISDATE,ISNULL,ISNUMERIC,NEWID,NULLIF,PARSENAME,PERMISSIONS,@@ROWCOUNT,SESSION_USER,"
         "STATS_DATE,SYSTEM_USER,@@TRANCOUNT,USER_NAME";
}

std::string TDbDBLibDatabaseMetadataBase::GetTimeDateFunctions() {
  return "DATEADD,DATEDIFF,DATENAME,DATEPART,DAY,GETDATE,MONTH,YEAR";
}

// Makes a string literal by doubling each single quote: O'Neil becomes 'O''Neil'. An empty text
// becomes '' and not null, which is the difference from Argument.
std::string TDbDBLibDatabaseMetadataBase::Quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') out += '\'';
    out += c;
  }
  return out + "'";
}

// An empty argument stands for one not given and is sent as the bare word null, so the procedure
// sees NULL and not an empty name to match. Use Quoted where an empty text has to remain a text.
std::string TDbDBLibDatabaseMetadataBase::Argument(const std::string& text) {
  return text.empty() ? std::string("null") : Quoted(text);
}

// Quotes twice, as the procedure takes the whole list as one argument. TABLE and VIEW first become
// 'TABLE','VIEW', and then that list is put in double quotes as a whole; a double quote inside a
// type is doubled at this second step. An empty list gives null, which leaves the type
// unrestricted.
std::string TDbDBLibDatabaseMetadataBase::TypeList(const std::vector<std::string>& types) {
  if (types.empty()) return "null";
  std::string list;
  for (const std::string& type : types) {
    if (!list.empty()) list += ",";
    list += Quoted(type);
  }
  std::string out = "\"";
  for (char c : list) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

Ref<IDbResultSet> TDbDBLibDatabaseMetadataBase::Query(const std::string& sql) {
  Ref<IDbStatement> statement = Connection->CreateStatement();
  Ref<IDbResultSet> rows = statement->ExecuteQuery(sql);
  if (!rows) throw EDbSQLException(Format("Can not open a Resultset: %s", sql));
  return rows;
}

// Inserts one result row for each source row and fills it by column name, so neither the order of
// the maps nor that of the server's columns matters. A target that no map names is not written
// here; MarkColumns can still set it afterwards.
void TDbDBLibDatabaseMetadataBase::CopyRows(const std::string& sql,
                                            const Ref<IDbVirtualResultSet>& result,
                                            const std::vector<TDbDBLibColumnMap>& maps) {
  Ref<IDbResultSet> rows = Query(sql);
  while (rows->Next()) {
    result->MoveToInsertRow();
    for (const TDbDBLibColumnMap& map : maps) {
      switch (map.Kind) {
        // Only this kind tests for null: a null source leaves the target unwritten. The kinds
        // below write their target for each row.
        case mkCopy:
          if (!rows->IsNullByName(map.Source))
            result->UpdateValueByName(map.Target, rows->GetValueByName(map.Source));
          break;
        // The stored procedures report ODBC type codes, which are translated to the layer's SQL
        // types. The result is narrowed to 16 bits to fit the short column.
        case mkOdbcType:
          result->UpdateShortByName(
              map.Target, static_cast<int16_t>(ODBCTypeToSQLType(rows->GetShortByName(map.Source))));
          break;
        case mkIsOne:
          result->UpdateBooleanByName(map.Target, rows->GetIntByName(map.Source) == 1);
          break;
        // Neither this kind nor mkEmptyText reads the source, so their maps give an empty source
        // name.
        case mkConstant:
          result->UpdateIntByName(map.Target, map.Constant);
          break;
        case mkEmptyText:
          result->UpdateStringByName(map.Target, "");
          break;
        // NO gives 0, YES gives 1 and any other text gives 2. The comparison is exact, so "no" in
        // small letters also gives 2.
        case mkNullable: {
          const std::string text = rows->GetStringByName(map.Source);
          result->UpdateIntByName(map.Target, text == "NO" ? 0 : text == "YES" ? 1 : 2);
          break;
        }
        case mkMsColumnType:
          result->UpdateIntByName(map.Target, MsColumnType(rows->GetIntByName(map.Source)));
          break;
        // False for type numbers 34 and 35 and true for any other, so 56 gives true.
        case mkNotTextType: {
          const int type = rows->GetIntByName(map.Source);
          result->UpdateBooleanByName(map.Target, type != 34 && type != 35);
          break;
        }
        case mkSybColumnType:
          result->UpdateIntByName(map.Target, SybColumnType(rows->GetIntByName(map.Source)));
          break;
      }
    }
    result->InsertRow();
  }
  rows->Close();
}

// The usual path for a method that needs one query and one list of maps. The query is sent from
// inside the callback, so it costs nothing when CachedCatalog does not run it.
Ref<IDbResultSet> TDbDBLibDatabaseMetadataBase::Catalog(const std::string& key,
                                                        const TDbMetadataColumnDefs& defs,
                                                        const std::string& sql,
                                                        const std::vector<TDbDBLibColumnMap>& maps) {
  // The text and the maps are captured by reference and belong to the caller, so the callback must
  // run before this method returns.
  return CachedCatalog(key, defs, [&](const Ref<IDbVirtualResultSet>& result) {
    CopyRows(sql, result, maps);
  });
}

// The second pass of GetColumns: sets flags from syscolumns on rows that CopyRows has already
// inserted. It adds no rows, and a system column without a listed match is passed over. Pass
// computed as true only when the query selects iscomputed and the first pass has filled
// SEARCHABLE, since both are then read.
void TDbDBLibDatabaseMetadataBase::MarkColumns(const std::string& sql,
                                               const Ref<IDbVirtualResultSet>& result,
                                               bool computed) {
  Ref<IDbResultSet> rows = Query(sql);
  while (rows->Next()) {
    const std::string name = rows->GetStringByName("name");
    const int status = rows->GetIntByName("status");
    const int type = rows->GetIntByName("type");
    // The flag is tested first so that iscomputed is not asked of a Sybase row, whose query does
    // not select it.
    const bool isComputed = computed && rows->GetIntByName("iscomputed") != 0;
    // The listed column of that name (the system tables list every column
    // of the table; a column pattern lists fewer).
    result->BeforeFirst();
    while (result->Next()) {
      if (result->GetStringByName("COLUMN_NAME") != name) continue;
      // Bit 128 of status marks an identity column: 136 & 128 is 128, so status 136 gives true,
      // while status 8 gives 0 and false. Such a column is reported as read-only whatever its
      // type.
      const bool autoIncrement = (status & 128) != 0;
      const bool writable = !autoIncrement && type != 37 && !isComputed;
      // Without the computed flag the type number decides. With it, the value that CopyRows
      // derived from SS_DATA_TYPE is kept, except that a computed column is turned to false.
      bool searchable = type != 34 && type != 35;
      if (computed) searchable = result->GetBooleanByName("SEARCHABLE") && !isComputed;
      result->UpdateBooleanByName("AUTO_INCREMENT", autoIncrement);
      result->UpdateNullByName("CASE_SENSITIVE");
      result->UpdateBooleanByName("SEARCHABLE", searchable);
      result->UpdateBooleanByName("WRITABLE", writable);
      result->UpdateBooleanByName("DEFINITELYWRITABLE", writable);
      result->UpdateBooleanByName("READONLY", !writable);
      // The server fills an identity column itself, so it is reported as nullable even where the
      // table declares it NOT NULL; a caller may then leave it empty in an insert.
      if (autoIncrement) {
        result->UpdateIntByName("NULLABLE", 1);
        result->UpdateStringByName("IS_NULLABLE", "YES");
      }
      result->UpdateRow();
      break;
    }
  }
  rows->Close();
}

Ref<IDbResultSet> TDbDBLibDatabaseMetadataBase::GetTableTypes() {
  return CachedCatalog("get-table-types", TableTypesColumnDefs(),
                       [&](const Ref<IDbVirtualResultSet>& result) {
                         for (const char* type : {"SYSTEM TABLE", "TABLE", "VIEW"}) {
                           result->MoveToInsertRow();
                           result->UpdateStringByName("TABLE_TYPE", type);
                           result->InsertRow();
                         }
                       });
}

// --- MS SQL ----------------------------------------------------------------

std::string TDbMsSqlDatabaseMetadata::GetDriverName() {
  return "DB-Library Database Connectivity Driver for Microsoft SQL Server";
}

// sp_stored_procedures wants name, owner, qualifier, the reverse of this method's parameters,
// while the key keeps the method's order. The parameter is spelled Catalog_ because a parameter
// named Catalog would hide the method called here. PROCEDURE_TYPE is not taken from the server but
// written as 0.
Ref<IDbResultSet> TDbMsSqlDatabaseMetadata::GetProcedures(const std::string& Catalog_,
                                                          const std::string& SchemaPattern,
                                                          const std::string& ProcedureNamePattern) {
  return Catalog(Format("get-procedures:%s:%s:%s", Catalog_, SchemaPattern, ProcedureNamePattern),
                 ProceduresColumnDefs(),
                 Format("exec sp_stored_procedures %s, %s, %s", Argument(ProcedureNamePattern),
                        Argument(SchemaPattern), Argument(Catalog_)),
                 {{"PROCEDURE_CAT", "PROCEDURE_QUALIFIER"},
                  {"PROCEDURE_SCHEM", "PROCEDURE_OWNER"},
                  {"PROCEDURE_NAME", "PROCEDURE_NAME"},
                  {"REMARKS", "REMARKS"},
                  {"PROCEDURE_TYPE", "", mkConstant, 0}});
}

// One pass is enough here, unlike in the Sybase method: MsColumnType translates the kind on the
// way, so a source value of 2 is stored as 3. NULLABLE is derived from the text in IS_NULLABLE and
// comes out as 0, 1 or 2.
Ref<IDbResultSet> TDbMsSqlDatabaseMetadata::GetProcedureColumns(
    const std::string& Catalog_, const std::string& SchemaPattern,
    const std::string& ProcedureNamePattern, const std::string& ColumnNamePattern) {
  return Catalog(Format("get-procedure-columns:%s:%s:%s:%s", Catalog_, SchemaPattern,
                        ProcedureNamePattern, ColumnNamePattern),
                 ProcedureColumnsColumnDefs(),
                 Format("exec sp_sproc_columns %s, %s, %s, %s", Argument(ProcedureNamePattern),
                        Argument(SchemaPattern), Argument(Catalog_), Argument(ColumnNamePattern)),
                 {{"PROCEDURE_CAT", "PROCEDURE_QUALIFIER"},
                  {"PROCEDURE_SCHEM", "PROCEDURE_OWNER"},
                  {"PROCEDURE_NAME", "PROCEDURE_NAME"},
                  {"COLUMN_NAME", "COLUMN_NAME"},
                  {"COLUMN_TYPE", "COLUMN_TYPE", mkMsColumnType},
                  {"DATA_TYPE", "DATA_TYPE", mkOdbcType},
                  {"TYPE_NAME", "TYPE_NAME"},
                  {"PRECISION", "PRECISION"},
                  {"LENGTH", "LENGTH"},
                  {"SCALE", "SCALE"},
                  {"RADIX", "RADIX"},
                  {"NULLABLE", "IS_NULLABLE", mkNullable},
                  {"REMARKS", "REMARKS"}});
}

Ref<IDbResultSet> TDbMsSqlDatabaseMetadata::GetTables(const std::string& Catalog_,
                                                      const std::string& SchemaPattern,
                                                      const std::string& TableNamePattern,
                                                      const std::vector<std::string>& Types) {
  // The types are part of the key, so different lists are kept apart: TABLE and VIEW give the tail
  // ":TABLE:VIEW", and an empty list gives no tail. The same types in another order make a
  // different key.
  std::string typeKey;
  for (const std::string& type : Types) typeKey += ":" + type;
  return Catalog(Format("get-tables:%s:%s:%s%s", Catalog_, SchemaPattern, TableNamePattern, typeKey),
                 TablesColumnDefs(),
                 Format("exec sp_tables %s, %s, %s, %s", Argument(TableNamePattern),
                        Argument(SchemaPattern), Argument(Catalog_), TypeList(Types)),
                 {{"TABLE_CAT", "TABLE_QUALIFIER"},
                  {"TABLE_SCHEM", "TABLE_OWNER"},
                  {"TABLE_NAME", "TABLE_NAME"},
                  {"TABLE_TYPE", "TABLE_TYPE"},
                  {"REMARKS", "REMARKS"}});
}

// The schemas listed are user names of the current database, from the sysusers rows with islogin =
// 1. The alias TABLE_OWNER gives the map its source name.
Ref<IDbResultSet> TDbMsSqlDatabaseMetadata::GetSchemas() {
  return Catalog("get-schemas", SchemasColumnDefs(),
                 "select name as TABLE_OWNER from sysusers where islogin = 1",
                 {{"TABLE_SCHEM", "TABLE_OWNER"}});
}

Ref<IDbResultSet> TDbMsSqlDatabaseMetadata::GetCatalogs() {
  return Catalog("get-catalogs", CatalogsColumnDefs(), "exec sp_databases",
                 {{"TABLE_CAT", "DATABASE_NAME"}});
}

// Two passes fill one result: sp_columns lists the columns, then syscolumns supplies the identity,
// computed and writable flags that the maps do not provide. Both run inside one callback, so they
// share one key and one result set.
Ref<IDbResultSet> TDbMsSqlDatabaseMetadata::GetColumns(const std::string& Catalog_,
                                                       const std::string& SchemaPattern,
                                                       const std::string& TableNamePattern,
                                                       const std::string& ColumnNamePattern) {
  return CachedCatalog(
      ColumnsKey(Catalog_, SchemaPattern, TableNamePattern, ColumnNamePattern), ColumnsColumnDefs(),
      [&](const Ref<IDbVirtualResultSet>& result) {
        Maps maps = kMsColumnsMaps;
        CopyRows(Format("exec sp_columns %s, %s, %s, %s", Argument(TableNamePattern),
                        Argument(SchemaPattern), Argument(Catalog_), Argument(ColumnNamePattern)),
                 result, maps);
        // Has to follow CopyRows, since it finds the rows by COLUMN_NAME and reads their
        // SEARCHABLE. The select list must keep name, status, type and iscomputed, which
        // MarkColumns reads by name.
        MarkColumns(Format("select c.colid, c.name, c.type, c.prec, c.scale, c.colstat, c.status, "
                           "c.iscomputed from syscolumns c inner join sysobjects o on (o.id = "
                           "c.id) where o.name = %s order by colid",
                           Argument(TableNamePattern)),
                    result, true);
      });
}

// An empty column pattern is sent as null here, whereas the Sybase method sends '%'.
Ref<IDbResultSet> TDbMsSqlDatabaseMetadata::GetColumnPrivileges(
    const std::string& Catalog_, const std::string& Schema, const std::string& Table,
    const std::string& ColumnNamePattern) {
  return Catalog(Format("get-column-privileges:%s:%s:%s:%s", Catalog_, Schema, Table,
                        ColumnNamePattern),
                 ColumnPrivilegesColumnDefs(),
                 Format("exec sp_column_privileges %s, %s, %s, %s", Argument(Table),
                        Argument(Schema), Argument(Catalog_), Argument(ColumnNamePattern)),
                 {{"TABLE_CAT", "TABLE_QUALIFIER"},
                  {"TABLE_SCHEM", "TABLE_OWNER"},
                  {"TABLE_NAME", "TABLE_NAME"},
                  {"COLUMN_NAME", "COLUMN_NAME"},
                  {"GRANTOR", "GRANTOR"},
                  {"GRANTEE", "GRANTEE"},
                  {"PRIVILEGE", "PRIVILEGE"},
                  {"IS_GRANTABLE", "IS_GRANTABLE"}});
}

Ref<IDbResultSet> TDbMsSqlDatabaseMetadata::GetTablePrivileges(const std::string& Catalog_,
                                                               const std::string& SchemaPattern,
                                                               const std::string& TableNamePattern) {
  return Catalog(Format("get-table-privileges:%s:%s:%s", Catalog_, SchemaPattern, TableNamePattern),
                 TablePrivilegesColumnDefs(),
                 Format("exec sp_table_privileges %s, %s, %s", Argument(TableNamePattern),
                        Argument(SchemaPattern), Argument(Catalog_)),
                 {{"TABLE_CAT", "TABLE_QUALIFIER"},
                  {"TABLE_SCHEM", "TABLE_OWNER"},
                  {"TABLE_NAME", "TABLE_NAME"},
                  {"GRANTOR", "GRANTOR"},
                  {"GRANTEE", "GRANTEE"},
                  {"PRIVILEGE", "PRIVILEGE"},
                  {"IS_GRANTABLE", "IS_GRANTABLE"}});
}

// The closing 'V' asks sp_special_columns for the columns that the server updates whenever a row
// changes, and not for those that best identify a row. LENGTH fills both COLUMN_SIZE and
// BUFFER_LENGTH.
Ref<IDbResultSet> TDbMsSqlDatabaseMetadata::GetVersionColumns(const std::string& Catalog_,
                                                              const std::string& Schema,
                                                              const std::string& Table) {
  return Catalog(Format("get-version-columns:%s:%s:%s", Catalog_, Schema, Table),
                 VersionColumnsColumnDefs(),
                 Format("exec sp_special_columns %s, %s, %s, 'V'", Argument(Table),
                        Argument(Schema), Argument(Catalog_)),
                 {{"SCOPE", "SCOPE"},
                  {"COLUMN_NAME", "COLUMN_NAME"},
                  {"DATA_TYPE", "DATA_TYPE", mkOdbcType},
                  {"TYPE_NAME", "TYPE_NAME"},
                  {"COLUMN_SIZE", "LENGTH"},
                  {"BUFFER_LENGTH", "LENGTH"},
                  {"DECIMAL_DIGITS", "SCALE"},
                  {"PSEUDO_COLUMN", "PSEUDO_COLUMN"}});
}

Ref<IDbResultSet> TDbMsSqlDatabaseMetadata::GetPrimaryKeys(const std::string& Catalog_,
                                                           const std::string& Schema,
                                                           const std::string& Table) {
  return Catalog(Format("get-primary-keys:%s:%s:%s", Catalog_, Schema, Table),
                 PrimaryKeysColumnDefs(),
                 Format("exec sp_pkeys %s, %s, %s", Argument(Table), Argument(Schema),
                        Argument(Catalog_)),
                 {{"TABLE_CAT", "TABLE_QUALIFIER"},
                  {"TABLE_SCHEM", "TABLE_OWNER"},
                  {"TABLE_NAME", "TABLE_NAME"},
                  {"COLUMN_NAME", "COLUMN_NAME"},
                  {"KEY_SEQ", "KEY_SEQ"},
                  {"PK_NAME", "PK_NAME"}});
}

// Imported keys are those where the given table is the foreign side, so the primary side is left
// empty and goes out as three nulls. The result is keyed as a cross reference, the same key that a
// direct GetCrossReference call with these arguments builds.
Ref<IDbResultSet> TDbMsSqlDatabaseMetadata::GetImportedKeys(const std::string& Catalog_,
                                                            const std::string& Schema,
                                                            const std::string& Table) {
  return GetCrossReference("", "", "", Catalog_, Schema, Table);
}

// The mirror of GetImportedKeys: the given table is the primary side and the foreign side stays
// open.
Ref<IDbResultSet> TDbMsSqlDatabaseMetadata::GetExportedKeys(const std::string& Catalog_,
                                                            const std::string& Schema,
                                                            const std::string& Table) {
  return GetCrossReference(Catalog_, Schema, Table, "", "", "");
}

// Serves GetImportedKeys and GetExportedKeys as well as direct calls. The primary side goes first,
// and each side is sent as table, schema, catalogue. Exchanging the sides would turn imported keys
// into exported ones.
Ref<IDbResultSet> TDbMsSqlDatabaseMetadata::GetCrossReference(
    const std::string& PrimaryCatalog, const std::string& PrimarySchema,
    const std::string& PrimaryTable, const std::string& ForeignCatalog,
    const std::string& ForeignSchema, const std::string& ForeignTable) {
  return Catalog(Format("get-cross-reference:%s:%s:%s:%s:%s:%s", PrimaryCatalog, PrimarySchema,
                        PrimaryTable, ForeignCatalog, ForeignSchema, ForeignTable),
                 CrossReferenceColumnDefs(),
                 Format("exec sp_fkeys %s, %s, %s, %s, %s, %s", Argument(PrimaryTable),
                        Argument(PrimarySchema), Argument(PrimaryCatalog), Argument(ForeignTable),
                        Argument(ForeignSchema), Argument(ForeignCatalog)),
                 kKeyMapsMs);
}

// FIXED_PREC_SCALE is read from the procedure's MONEY column, where 1 gives true.
Ref<IDbResultSet> TDbMsSqlDatabaseMetadata::GetTypeInfo() {
  return Catalog("get-type-info", TypeInfoColumnDefs(), "exec sp_datatype_info",
                 TypeInfoMaps("MONEY"));
}

// The flags take two forms: -1 or 0 in the key, letters in the call. Unique sends 'Y' for unique
// indexes only or 'N' for all of them; Approximate sends 'Q' to accept statistics as they stand or
// 'E' to have them brought up to date. In the format text '%%' yields '%', a pattern that matches
// any index name.
Ref<IDbResultSet> TDbMsSqlDatabaseMetadata::GetIndexInfo(const std::string& Catalog_,
                                                         const std::string& Schema,
                                                         const std::string& Table, bool Unique,
                                                         bool Approximate) {
  return Catalog(Format("get-index-info:%s:%s:%s:%s:%s", Catalog_, Schema, Table,
                        Unique ? "-1" : "0", Approximate ? "-1" : "0"),
                 IndexInfoColumnDefs(),
                 Format("exec sp_statistics %s, %s, %s, '%%', %s, %s", Argument(Table),
                        Argument(Schema), Argument(Catalog_), Unique ? "'Y'" : "'N'",
                        Approximate ? "'Q'" : "'E'"),
                 {{"TABLE_CAT", "TABLE_QUALIFIER"},
                  {"TABLE_SCHEM", "TABLE_OWNER"},
                  {"TABLE_NAME", "TABLE_NAME"},
                  {"NON_UNIQUE", "NON_UNIQUE", mkIsOne},
                  {"INDEX_QUALIFIER", "INDEX_QUALIFIER"},
                  {"INDEX_NAME", "INDEX_NAME"},
                  {"TYPE", "TYPE"},
                  {"ORDINAL_POSITION", "SEQ_IN_INDEX"},
                  {"COLUMN_NAME", "COLUMN_NAME"},
                  {"ASC_OR_DESC", "COLLATION"},
                  {"CARDINALITY", "CARDINALITY"},
                  {"PAGES", "PAGES"},
                  {"FILTER_CONDITION", "FILTER_CONDITION"}});
}

// Sends nothing to the server: the callback is empty, so the result has the standard columns for
// user-defined types and no rows, whatever the arguments.
Ref<IDbResultSet> TDbMsSqlDatabaseMetadata::GetUDTs(const std::string& Catalog_,
                                                    const std::string& SchemaPattern,
                                                    const std::string& TypeNamePattern,
                                                    const std::vector<int32_t>& Types) {
  std::string typeKey;
  for (int32_t type : Types) typeKey += ":" + IntToStr(type);
  return CachedCatalog(
      Format("get-udts:%s:%s:%s%s", Catalog_, SchemaPattern, TypeNamePattern, typeKey),
      UDTsColumnDefs(), [](const Ref<IDbVirtualResultSet>&) {});
}

// --- Sybase ----------------------------------------------------------------

std::string TDbSybaseDatabaseMetadata::GetDriverName() {
  return "DB-Library Database Connectivity Driver for Sybase ASE Server";
}

// The arguments go out as catalogue, schema, name, the opposite of the Microsoft procedure.
// PROCEDURE_TYPE is copied from the server here and not fixed at 0.
Ref<IDbResultSet> TDbSybaseDatabaseMetadata::GetProcedures(const std::string& Catalog_,
                                                           const std::string& SchemaPattern,
                                                           const std::string& ProcedureNamePattern) {
  return Catalog(Format("get-procedures:%s:%s:%s", Catalog_, SchemaPattern, ProcedureNamePattern),
                 ProceduresColumnDefs(),
                 Format("exec sp_jdbc_stored_procedures %s, %s, %s", Argument(Catalog_),
                        Argument(SchemaPattern), Argument(ProcedureNamePattern)),
                 {{"PROCEDURE_CAT", "PROCEDURE_CAT"},
                  {"PROCEDURE_SCHEM", "PROCEDURE_SCHEM"},
                  {"PROCEDURE_NAME", "PROCEDURE_NAME"},
                  {"REMARKS", "REMARKS"},
                  {"PROCEDURE_TYPE", "PROCEDURE_TYPE"}});
}

// Works in two passes. The first lists the parameters through the stored procedure; the second
// reads syscolumns and replaces the COLUMN_TYPE of the parameters it finds by name. The pattern
// may carry a procedure number after a semicolon: the first call gets the pattern whole, the
// second gets name and number apart.
Ref<IDbResultSet> TDbSybaseDatabaseMetadata::GetProcedureColumns(
    const std::string& Catalog_, const std::string& SchemaPattern,
    const std::string& ProcedureNamePattern, const std::string& ColumnNamePattern) {
  return CachedCatalog(
      Format("get-procedure-columns:%s:%s:%s:%s", Catalog_, SchemaPattern, ProcedureNamePattern,
             ColumnNamePattern),
      ProcedureColumnsColumnDefs(), [&](const Ref<IDbVirtualResultSet>& result) {
        CopyRows(Format("exec sp_jdbc_getprocedurecolumns %s, %s, %s, %s", Argument(Catalog_),
                        Argument(SchemaPattern), Argument(ProcedureNamePattern),
                        Argument(ColumnNamePattern)),
                 result,
                 {{"PROCEDURE_CAT", "PROCEDURE_CAT"},
                  {"PROCEDURE_SCHEM", "PROCEDURE_SCHEM"},
                  {"PROCEDURE_NAME", "PROCEDURE_NAME"},
                  {"COLUMN_NAME", "COLUMN_NAME"},
                  {"COLUMN_TYPE", "COLUMN_TYPE", mkSybColumnType},
                  {"DATA_TYPE", "DATA_TYPE", mkOdbcType},
                  {"TYPE_NAME", "TYPE_NAME"},
                  {"PRECISION", "PRECISION"},
                  {"LENGTH", "LENGTH"},
                  {"SCALE", "SCALE"},
                  {"RADIX", "RADIX"},
                  {"NULLABLE", "NULLABLE"},
                  {"REMARKS", "REMARKS"}});
        std::string name = ProcedureNamePattern;
        std::string number = "1";
        // Splits at the last semicolon: "calc;2" gives the name "calc" and the number "2", while
        // "calc" and "calc;" both give the number "1". The number is taken before resize cuts it
        // off.
        if (const size_t at = name.rfind(';'); at != std::string::npos) {
          number = name.substr(at + 1);
          if (number.empty()) number = "1";
          name.resize(at);
        }
        // The number goes into the text as a number only.
        if (number.find_first_not_of("0123456789") != std::string::npos) number = "1";
        // The name is sent as a quoted literal and the number bare, which is why the number has to
        // consist of digits by this point.
        Ref<IDbResultSet> rows = Query(Format(
            "select c.* from syscolumns c inner join sysobjects o on (o.id = c.id) where o.name = "
            "%s and c.number = %s order by colid",
            Quoted(name), number));
        // Without a status2 column each parameter counts as 0, which SybColumnType turns into 1;
        // with it, a status2 of 2 becomes 3. The column belongs to the result set and not to a
        // row, so one look-up before the loop is enough.
        const bool hasStatus2 = rows->FindColumn("status2") > 0;
        // The parameters by name; the first row (the return value) keeps
        // its first-pass kind.
        while (rows->Next()) {
          const std::string parameter = rows->GetStringByName("name");
          // The search starts over for each parameter, so the two lists need not be in the same
          // order. The flag below steps over the top row on each search, so a match can come from
          // the second row at the earliest.
          result->BeforeFirst();
          bool first = true;
          while (result->Next()) {
            if (first) {
              first = false;
              continue;
            }
            if (result->GetStringByName("COLUMN_NAME") != parameter) continue;
            result->UpdateIntByName("COLUMN_TYPE",
                                    SybColumnType(hasStatus2 ? rows->GetIntByName("status2") : 0));
            result->UpdateRow();
            break;
          }
        }
        rows->Close();
      });
}

// sp_jdbc_tables and sp_jdbc_columns take the table first and the catalogue third. The other
// sp_jdbc calls in these methods that have arguments start with the catalogue, so the order must
// be checked for each call.
Ref<IDbResultSet> TDbSybaseDatabaseMetadata::GetTables(const std::string& Catalog_,
                                                       const std::string& SchemaPattern,
                                                       const std::string& TableNamePattern,
                                                       const std::vector<std::string>& Types) {
  std::string typeKey;
  for (const std::string& type : Types) typeKey += ":" + type;
  return Catalog(Format("get-tables:%s:%s:%s%s", Catalog_, SchemaPattern, TableNamePattern, typeKey),
                 TablesColumnDefs(),
                 Format("exec sp_jdbc_tables %s, %s, %s, %s", Argument(TableNamePattern),
                        Argument(SchemaPattern), Argument(Catalog_), TypeList(Types)),
                 {{"TABLE_CAT", "TABLE_CAT"},
                  {"TABLE_SCHEM", "TABLE_SCHEM"},
                  {"TABLE_NAME", "TABLE_NAME"},
                  {"TABLE_TYPE", "TABLE_TYPE"},
                  {"REMARKS", "REMARKS"}});
}

Ref<IDbResultSet> TDbSybaseDatabaseMetadata::GetSchemas() {
  return Catalog("get-schemas", SchemasColumnDefs(), "exec sp_jdbc_getschemas",
                 {{"TABLE_SCHEM", "TABLE_SCHEM"}});
}

Ref<IDbResultSet> TDbSybaseDatabaseMetadata::GetCatalogs() {
  return Catalog("get-catalogs", CatalogsColumnDefs(), "exec sp_jdbc_getcatalogs",
                 {{"TABLE_CAT", "TABLE_CAT"}});
}

// Works in two passes over one result, as the Microsoft method does, but the first pass does not
// fill SEARCHABLE; MarkColumns derives it from the type number instead.
Ref<IDbResultSet> TDbSybaseDatabaseMetadata::GetColumns(const std::string& Catalog_,
                                                        const std::string& SchemaPattern,
                                                        const std::string& TableNamePattern,
                                                        const std::string& ColumnNamePattern) {
  return CachedCatalog(
      ColumnsKey(Catalog_, SchemaPattern, TableNamePattern, ColumnNamePattern), ColumnsColumnDefs(),
      [&](const Ref<IDbVirtualResultSet>& result) {
        // TABLE_CAT and TABLE_SCHEM are written as empty texts without reading the server's row,
        // so the result does not tell which owner a table belongs to.
        Maps maps = {{"TABLE_CAT", "", mkEmptyText}, {"TABLE_SCHEM", "", mkEmptyText}};
        for (const char* name :
             {"TABLE_NAME", "COLUMN_NAME", "TYPE_NAME", "COLUMN_SIZE", "BUFFER_LENGTH",
              "DECIMAL_DIGITS", "NUM_PREC_RADIX", "NULLABLE", "REMARKS", "COLUMN_DEF",
              "SQL_DATA_TYPE", "SQL_DATETIME_SUB", "CHAR_OCTET_LENGTH", "ORDINAL_POSITION",
              "IS_NULLABLE"})
          maps.push_back({name, name});
        CopyRows(Format("exec sp_jdbc_columns %s, %s, %s, %s", Argument(TableNamePattern),
                        Argument(SchemaPattern), Argument(Catalog_), Argument(ColumnNamePattern)),
                 result, maps);
        // The select leaves out iscomputed, and the false passed along keeps MarkColumns from
        // reading it. The two must change together.
        MarkColumns(Format("select c.colid, c.name, c.type, c.prec, c.scale, c.status from "
                           "syscolumns c inner join sysobjects o on (o.id = c.id) where o.name = "
                           "%s order by colid",
                           Argument(TableNamePattern)),
                    result, false);
      });
}

// An empty column pattern goes out as '%' and so matches any column name, while an empty
// catalogue, schema or table goes out as null.
Ref<IDbResultSet> TDbSybaseDatabaseMetadata::GetColumnPrivileges(
    const std::string& Catalog_, const std::string& Schema, const std::string& Table,
    const std::string& ColumnNamePattern) {
  Maps maps;
  for (const char* name : {"TABLE_CAT", "TABLE_SCHEM", "TABLE_NAME", "COLUMN_NAME", "GRANTOR",
                           "GRANTEE", "PRIVILEGE", "IS_GRANTABLE"})
    maps.push_back({name, name});
  return Catalog(Format("get-column-privileges:%s:%s:%s:%s", Catalog_, Schema, Table,
                        ColumnNamePattern),
                 ColumnPrivilegesColumnDefs(),
                 Format("exec sp_jdbc_getcolumnprivileges %s, %s, %s, %s", Argument(Catalog_),
                        Argument(Schema), Argument(Table),
                        ColumnNamePattern.empty() ? std::string("'%'") : Quoted(ColumnNamePattern)),
                 maps);
}

Ref<IDbResultSet> TDbSybaseDatabaseMetadata::GetTablePrivileges(const std::string& Catalog_,
                                                                const std::string& SchemaPattern,
                                                                const std::string& TableNamePattern) {
  Maps maps;
  for (const char* name : {"TABLE_CAT", "TABLE_SCHEM", "TABLE_NAME", "GRANTOR", "GRANTEE",
                           "PRIVILEGE", "IS_GRANTABLE"})
    maps.push_back({name, name});
  return Catalog(Format("get-table-privileges:%s:%s:%s", Catalog_, SchemaPattern, TableNamePattern),
                 TablePrivilegesColumnDefs(),
                 Format("exec sp_jdbc_gettableprivileges %s, %s, %s", Argument(Catalog_),
                        Argument(SchemaPattern), Argument(TableNamePattern)),
                 maps);
}

// COLUMN_SIZE and BUFFER_LENGTH have sources of their own here, where the Microsoft procedure
// supplies one LENGTH for both.
Ref<IDbResultSet> TDbSybaseDatabaseMetadata::GetVersionColumns(const std::string& Catalog_,
                                                               const std::string& Schema,
                                                               const std::string& Table) {
  return Catalog(Format("get-version-columns:%s:%s:%s", Catalog_, Schema, Table),
                 VersionColumnsColumnDefs(),
                 Format("exec sp_jdbc_getversioncolumns %s, %s, %s", Argument(Catalog_),
                        Argument(Schema), Argument(Table)),
                 {{"SCOPE", "SCOPE"},
                  {"COLUMN_NAME", "COLUMN_NAME"},
                  {"DATA_TYPE", "DATA_TYPE", mkOdbcType},
                  {"TYPE_NAME", "TYPE_NAME"},
                  {"COLUMN_SIZE", "COLUMN_SIZE"},
                  {"BUFFER_LENGTH", "BUFFER_LENGTH"},
                  {"DECIMAL_DIGITS", "DECIMAL_DIGITS"},
                  {"PSEUDO_COLUMN", "PSEUDO_COLUMN"}});
}

Ref<IDbResultSet> TDbSybaseDatabaseMetadata::GetPrimaryKeys(const std::string& Catalog_,
                                                            const std::string& Schema,
                                                            const std::string& Table) {
  Maps maps;
  for (const char* name :
       {"TABLE_CAT", "TABLE_SCHEM", "TABLE_NAME", "COLUMN_NAME", "KEY_SEQ", "PK_NAME"})
    maps.push_back({name, name});
  return Catalog(Format("get-primary-keys:%s:%s:%s", Catalog_, Schema, Table),
                 PrimaryKeysColumnDefs(),
                 Format("exec sp_jdbc_primarykey %s, %s, %s", Argument(Catalog_), Argument(Schema),
                        Argument(Table)),
                 maps);
}

// Sybase has a separate procedure for imported keys, so this does not go through GetCrossReference
// as the Microsoft method does. The key and the column definitions are separate too.
Ref<IDbResultSet> TDbSybaseDatabaseMetadata::GetImportedKeys(const std::string& Catalog_,
                                                             const std::string& Schema,
                                                             const std::string& Table) {
  return Catalog(Format("get-imported-keys:%s:%s:%s", Catalog_, Schema, Table),
                 ImportedKeysColumnDefs(),
                 Format("exec sp_jdbc_importkey %s, %s, %s", Argument(Catalog_), Argument(Schema),
                        Argument(Table)),
                 KeyMapsSybase());
}

Ref<IDbResultSet> TDbSybaseDatabaseMetadata::GetExportedKeys(const std::string& Catalog_,
                                                             const std::string& Schema,
                                                             const std::string& Table) {
  return Catalog(Format("get-exported-keys:%s:%s:%s", Catalog_, Schema, Table),
                 ExportedKeysColumnDefs(),
                 Format("exec sp_jdbc_exportkey %s, %s, %s", Argument(Catalog_), Argument(Schema),
                        Argument(Table)),
                 KeyMapsSybase());
}

// Each side is sent as catalogue, schema, table, the method's own order, while sp_fkeys wants each
// side reversed.
Ref<IDbResultSet> TDbSybaseDatabaseMetadata::GetCrossReference(
    const std::string& PrimaryCatalog, const std::string& PrimarySchema,
    const std::string& PrimaryTable, const std::string& ForeignCatalog,
    const std::string& ForeignSchema, const std::string& ForeignTable) {
  return Catalog(Format("get-cross-reference:%s:%s:%s:%s:%s:%s", PrimaryCatalog, PrimarySchema,
                        PrimaryTable, ForeignCatalog, ForeignSchema, ForeignTable),
                 CrossReferenceColumnDefs(),
                 Format("exec sp_jdbc_getcrossreferences %s, %s, %s, %s, %s, %s",
                        Argument(PrimaryCatalog), Argument(PrimarySchema), Argument(PrimaryTable),
                        Argument(ForeignCatalog), Argument(ForeignSchema), Argument(ForeignTable)),
                 KeyMapsSybase());
}

Ref<IDbResultSet> TDbSybaseDatabaseMetadata::GetTypeInfo() {
  return Catalog("get-type-info", TypeInfoColumnDefs(), "exec sp_jdbc_datatype_info",
                 TypeInfoMaps("FIXED_PREC_SCALE"));
}

// NON_UNIQUE has to become a boolean, so it is added between two runs of names that map to
// themselves; its place in the list has no effect, as CopyRows works by name. The flags go out as
// '1' or '0', while the key holds -1 or 0 as in the Microsoft method.
Ref<IDbResultSet> TDbSybaseDatabaseMetadata::GetIndexInfo(const std::string& Catalog_,
                                                          const std::string& Schema,
                                                          const std::string& Table, bool Unique,
                                                          bool Approximate) {
  Maps maps;
  for (const char* name : {"TABLE_CAT", "TABLE_SCHEM", "TABLE_NAME"}) maps.push_back({name, name});
  maps.push_back({"NON_UNIQUE", "NON_UNIQUE", mkIsOne});
  for (const char* name : {"INDEX_QUALIFIER", "INDEX_NAME", "TYPE", "ORDINAL_POSITION",
                           "COLUMN_NAME", "ASC_OR_DESC", "CARDINALITY", "PAGES",
                           "FILTER_CONDITION"})
    maps.push_back({name, name});
  return Catalog(Format("get-index-info:%s:%s:%s:%s:%s", Catalog_, Schema, Table,
                        Unique ? "-1" : "0", Approximate ? "-1" : "0"),
                 IndexInfoColumnDefs(),
                 Format("exec sp_jdbc_getindexinfo %s, %s, %s, %s, %s", Argument(Catalog_),
                        Argument(Schema), Argument(Table), Unique ? "'1'" : "'0'",
                        Approximate ? "'1'" : "'0'"),
                 maps);
}

// Builds two texts from Types. For 1 and 2 the key's tail is ":1:2" and the argument is '1','2'
// inside double quotes; an empty list gives no tail and the argument null. The items come from
// IntToStr, so no quotes need doubling as in TypeList. Empty schema and type patterns become '%',
// an empty catalogue null.
Ref<IDbResultSet> TDbSybaseDatabaseMetadata::GetUDTs(const std::string& Catalog_,
                                                     const std::string& SchemaPattern,
                                                     const std::string& TypeNamePattern,
                                                     const std::vector<int32_t>& Types) {
  std::string typeKey, typeList;
  for (int32_t type : Types) {
    typeKey += ":" + IntToStr(type);
    if (!typeList.empty()) typeList += ",";
    typeList += "'" + IntToStr(type) + "'";
  }
  return Catalog(Format("get-udts:%s:%s:%s%s", Catalog_, SchemaPattern, TypeNamePattern, typeKey),
                 UDTsColumnDefs(),
                 Format("exec sp_jdbc_getudts %s, %s, %s, %s", Argument(Catalog_),
                        SchemaPattern.empty() ? std::string("'%'") : Quoted(SchemaPattern),
                        TypeNamePattern.empty() ? std::string("'%'") : Quoted(TypeNamePattern),
                        typeList.empty() ? std::string("null") : "\"" + typeList + "\""),
                 {{"TYPE_CAT", "TYPE_CAT"},
                  {"TYPE_SCHEM", "TYPE_SCHEM"},
                  {"TYPE_NAME", "TYPE_NAME"},
                  {"CLASS_NAME", "JAVA_CLASS"},
                  {"DATA_TYPE", "DATA_TYPE", mkOdbcType},
                  {"REMARKS", "REMARKS"}});
}
