#pragma once
// TDbColumnInfo: the description of one result column, as a driver reports
// it and the result-set metadata completes it from the catalog; and
// TDbColumnInfoList, the owning list of a result set's descriptions.

#include <cstdint>
#include <string>

#include "db/dbc/dbc_types.h"
#include "platform/rtl/lists.h"

class TDbColumnInfo : public TObject {
 public:
  bool AutoIncrement = false;
  bool CaseSensitive = false;
  bool Searchable = false;
  bool Currency = false;
  TDbNullability Nullable = nlUnknown;
  bool Signed = false;
  int32_t ColumnDisplaySize = 0;
  // The name the result gives the column (alias or column name).
  std::string ColumnLabel;
  // The column's name in its table.
  std::string ColumnName;
  std::string SchemaName;
  int32_t Precision = 0;
  int32_t Scale = 0;
  std::string TableName;
  std::string CatalogName;
  TDbSQLType ColumnType = stUnknown;
  bool ReadOnly = true;
  bool Writable = false;
  bool DefinitelyWritable = false;
  // The column's default expression as the catalog gives it.
  std::string DefaultValue;
  // Whether the column's values are held as the server has them; false
  // where the value type has no room for part of the server's value (a
  // time-zone offset), so that the column can neither name a row nor be
  // written back unchanged.
  bool Exact = true;
  // Whether the engine keeps the column's texts within its precision (the
  // declared width); false where it keeps a text whole whatever the column
  // declares, so that a text read may be longer than the precision; for a
  // decimal, that the column declares no precision (any number of digits).
  bool WidthBound = true;
  // The date-time type whose values a text column holds as the server's
  // texts (stDate, stTimestamp: a column the driver reads as text because a
  // value of it has no day count, a date before Christ or an endless one);
  // stUnknown for every other column.
  TDbSQLType MomentTextType = stUnknown;

  // The display name of ColumnType ("Integer", "String", ...).
  std::string GetColumnTypeName() const;
};

// Column descriptions in column order; the list owns and frees them.
// Column(i) is 0-based and raises EListError "List index out of bounds (%d)"
// outside 0..Count-1.
class TDbColumnInfoList : public TObjectList {
 public:
  TDbColumnInfoList() : TObjectList(true) {}
  TDbColumnInfo* Column(int index) const { return static_cast<TDbColumnInfo*>(Items(index)); }
};
