// The column description's type name.

#include "db/dbc/column_info.h"

#include "db/dbc/dbc_utils.h"

std::string TDbColumnInfo::GetColumnTypeName() const { return GetSqlTypeName(ColumnType); }
