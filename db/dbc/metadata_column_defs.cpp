// The catalog column layouts.

#include "db/dbc/metadata_column_defs.h"

namespace {

// Text columns hold up to 255 characters; other columns have no size.
TDbMetadataColumnDef T(const char* name) { return {name, stString, 255}; }
TDbMetadataColumnDef S(const char* name) { return {name, stShort, 0}; }
TDbMetadataColumnDef I(const char* name) { return {name, stInteger, 0}; }
TDbMetadataColumnDef B(const char* name) { return {name, stBoolean, 0}; }

}  // namespace

// The static vector is filled on the first call, and C++ lets only one thread do that while others
// wait; the other layouts are built the same way. The three RESERVED columns hold positions 4 to
// 6, so dropping them would move REMARKS from 7 to 4 for readers that go by position.
const TDbMetadataColumnDefs& ProceduresColumnDefs() {
  static const TDbMetadataColumnDefs defs = {
      T("PROCEDURE_CAT"), T("PROCEDURE_SCHEM"), T("PROCEDURE_NAME"), T("RESERVED1"),
      T("RESERVED2"),     T("RESERVED3"),       T("REMARKS"),        S("PROCEDURE_TYPE")};
  return defs;
}

// PRECISION and LENGTH are integers, but SCALE, RADIX and NULLABLE are shorts. ColumnsColumnDefs
// has NULLABLE as an integer, so code that fills both layouts can't share one typed setter for it.
const TDbMetadataColumnDefs& ProcedureColumnsColumnDefs() {
  static const TDbMetadataColumnDefs defs = {
      T("PROCEDURE_CAT"), T("PROCEDURE_SCHEM"), T("PROCEDURE_NAME"), T("COLUMN_NAME"),
      S("COLUMN_TYPE"),   S("DATA_TYPE"),       T("TYPE_NAME"),      I("PRECISION"),
      I("LENGTH"),        S("SCALE"),           S("RADIX"),          S("NULLABLE"),
      T("REMARKS")};
  return defs;
}

// The first three columns open the column, privilege, primary key and index layouts too, so a
// table is named at positions 1 to 3 in all of them.
const TDbMetadataColumnDefs& TablesColumnDefs() {
  static const TDbMetadataColumnDefs defs = {T("TABLE_CAT"), T("TABLE_SCHEM"), T("TABLE_NAME"),
                                             T("TABLE_TYPE"), T("REMARKS")};
  return defs;
}

// TABLE_SCHEM is at position 1 here but at 2 in TablesColumnDefs; only reading by name works for
// both.
const TDbMetadataColumnDefs& SchemasColumnDefs() {
  static const TDbMetadataColumnDefs defs = {T("TABLE_SCHEM")};
  return defs;
}

// TABLE_CAT keeps the position it has in TablesColumnDefs.
const TDbMetadataColumnDefs& CatalogsColumnDefs() {
  static const TDbMetadataColumnDefs defs = {T("TABLE_CAT")};
  return defs;
}

// The label matches column 4 of TablesColumnDefs, here alone at position 1.
const TDbMetadataColumnDefs& TableTypesColumnDefs() {
  static const TDbMetadataColumnDefs defs = {T("TABLE_TYPE")};
  return defs;
}

// Nullability appears twice with different types: NULLABLE at position 11 is an integer,
// IS_NULLABLE at 18 is text. The six boolean flags close the layout at 19 to 24, so a column
// inserted before them shifts them all.
const TDbMetadataColumnDefs& ColumnsColumnDefs() {
  static const TDbMetadataColumnDefs defs = {
      T("TABLE_CAT"),        T("TABLE_SCHEM"),    T("TABLE_NAME"),         T("COLUMN_NAME"),
      S("DATA_TYPE"),        T("TYPE_NAME"),      I("COLUMN_SIZE"),        I("BUFFER_LENGTH"),
      I("DECIMAL_DIGITS"),   I("NUM_PREC_RADIX"), I("NULLABLE"),           T("REMARKS"),
      T("COLUMN_DEF"),       I("SQL_DATA_TYPE"),  I("SQL_DATETIME_SUB"),   I("CHAR_OCTET_LENGTH"),
      I("ORDINAL_POSITION"), T("IS_NULLABLE"),    B("AUTO_INCREMENT"),     B("CASE_SENSITIVE"),
      B("SEARCHABLE"),       B("WRITABLE"),       B("DEFINITELYWRITABLE"), B("READONLY")};
  return defs;
}

// This is the table privilege layout with COLUMN_NAME added at position 4, which puts GRANTOR at
// 5.
const TDbMetadataColumnDefs& ColumnPrivilegesColumnDefs() {
  static const TDbMetadataColumnDefs defs = {T("TABLE_CAT"),   T("TABLE_SCHEM"), T("TABLE_NAME"),
                                             T("COLUMN_NAME"), T("GRANTOR"),     T("GRANTEE"),
                                             T("PRIVILEGE"),   T("IS_GRANTABLE")};
  return defs;
}

// Without a COLUMN_NAME, GRANTOR to IS_GRANTABLE stand one position earlier than in
// ColumnPrivilegesColumnDefs: GRANTOR is at 4, not 5.
const TDbMetadataColumnDefs& TablePrivilegesColumnDefs() {
  static const TDbMetadataColumnDefs defs = {T("TABLE_CAT"),   T("TABLE_SCHEM"), T("TABLE_NAME"),
                                             T("GRANTOR"),     T("GRANTEE"),     T("PRIVILEGE"),
                                             T("IS_GRANTABLE")};
  return defs;
}

// VersionColumnsColumnDefs returns this same vector, so an edit here changes both results. No
// column names the table, and DECIMAL_DIGITS is a short, unlike the integer in ColumnsColumnDefs.
const TDbMetadataColumnDefs& BestRowIdentifierColumnDefs() {
  static const TDbMetadataColumnDefs defs = {
      S("SCOPE"),       T("COLUMN_NAME"),   S("DATA_TYPE"),      T("TYPE_NAME"),
      I("COLUMN_SIZE"), I("BUFFER_LENGTH"), S("DECIMAL_DIGITS"), S("PSEUDO_COLUMN")};
  return defs;
}

// The same columns as BestRowIdentifierColumnDefs.
const TDbMetadataColumnDefs& VersionColumnsColumnDefs() { return BestRowIdentifierColumnDefs(); }

// KEY_SEQ and PK_NAME are at positions 5 and 6 here but at 9 and 13 in ImportedKeysColumnDefs.
const TDbMetadataColumnDefs& PrimaryKeysColumnDefs() {
  static const TDbMetadataColumnDefs defs = {T("TABLE_CAT"),   T("TABLE_SCHEM"), T("TABLE_NAME"),
                                             T("COLUMN_NAME"), S("KEY_SEQ"),     T("PK_NAME")};
  return defs;
}

// The exported key and cross reference layouts return this same vector, so a change here reaches
// all three. Each of the four PK columns has its FK partner four positions later: PKTABLE_NAME is
// 3, FKTABLE_NAME is 7.
const TDbMetadataColumnDefs& ImportedKeysColumnDefs() {
  static const TDbMetadataColumnDefs defs = {
      T("PKTABLE_CAT"), T("PKTABLE_SCHEM"), T("PKTABLE_NAME"), T("PKCOLUMN_NAME"),
      T("FKTABLE_CAT"), T("FKTABLE_SCHEM"), T("FKTABLE_NAME"), T("FKCOLUMN_NAME"),
      S("KEY_SEQ"),     S("UPDATE_RULE"),   S("DELETE_RULE"),  T("FK_NAME"),
      T("PK_NAME"),     S("DEFERRABILITY")};
  return defs;
}

// The same columns as ImportedKeysColumnDefs.
const TDbMetadataColumnDefs& ExportedKeysColumnDefs() { return ImportedKeysColumnDefs(); }

// The same columns as ImportedKeysColumnDefs.
const TDbMetadataColumnDefs& CrossReferenceColumnDefs() { return ImportedKeysColumnDefs(); }

// SEARCHABLE is a short here, while the column of that name in ColumnsColumnDefs is a boolean;
// CASE_SENSITIVE and AUTO_INCREMENT are booleans in both.
const TDbMetadataColumnDefs& TypeInfoColumnDefs() {
  static const TDbMetadataColumnDefs defs = {
      T("TYPE_NAME"),        S("DATA_TYPE"),          I("PRECISION"),        T("LITERAL_PREFIX"),
      T("LITERAL_SUFFIX"),   T("CREATE_PARAMS"),      S("NULLABLE"),         B("CASE_SENSITIVE"),
      S("SEARCHABLE"),       B("UNSIGNED_ATTRIBUTE"), B("FIXED_PREC_SCALE"), B("AUTO_INCREMENT"),
      T("LOCAL_TYPE_NAME"),  S("MINIMUM_SCALE"),      S("MAXIMUM_SCALE"),    I("SQL_DATA_TYPE"),
      I("SQL_DATETIME_SUB"), I("NUM_PREC_RADIX")};
  return defs;
}

// NON_UNIQUE is stated in the negative, so a unique index has false there. ORDINAL_POSITION is a
// short, against an integer in ColumnsColumnDefs.
const TDbMetadataColumnDefs& IndexInfoColumnDefs() {
  static const TDbMetadataColumnDefs defs = {
      T("TABLE_CAT"),       T("TABLE_SCHEM"), T("TABLE_NAME"),  B("NON_UNIQUE"),
      T("INDEX_QUALIFIER"), T("INDEX_NAME"),  S("TYPE"),        S("ORDINAL_POSITION"),
      T("COLUMN_NAME"),     T("ASC_OR_DESC"), I("CARDINALITY"), I("PAGES"),
      T("FILTER_CONDITION")};
  return defs;
}

// The shape is that of the first three table columns, but the labels differ, so lookups by TABLE_
// names don't work on it.
const TDbMetadataColumnDefs& SequencesColumnDefs() {
  static const TDbMetadataColumnDefs defs = {T("SEQUENCE_CAT"), T("SEQUENCE_SCHEM"),
                                             T("SEQUENCE_NAME")};
  return defs;
}

// TYPE_NAME is at position 3 here, but at 1 in TypeInfoColumnDefs and at 6 in ColumnsColumnDefs.
const TDbMetadataColumnDefs& UDTsColumnDefs() {
  static const TDbMetadataColumnDefs defs = {T("TYPE_CAT"),   T("TYPE_SCHEM"), T("TYPE_NAME"),
                                             T("CLASS_NAME"), S("DATA_TYPE"),  T("REMARKS")};
  return defs;
}
