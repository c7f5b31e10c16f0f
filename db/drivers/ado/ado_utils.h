#pragma once
// The ADO driver's type maps (data types to and from the layer's SQL types,
// variant tags to data types, rowset identifiers to schema numbers) and its
// error rule: a failure of the data-access objects reaches the caller as
// the layer's error with the data source's own text.

#include <cstdint>
#include <string>

#include "db/dbc/dbc_types.h"
#include "platform/ado/com_error.h"
#include "platform/rtl/variant.h"

TDbSQLType AdoTypeToSqlType(int32_t adoType);
int32_t SqlTypeToAdoType(TDbSQLType sqlType);
// Taken on the low 12 bits of the tag; a byte array is adVarBinary... see
// the source for the table.
int32_t VariantTypeToAdoType(TVarType varType);
// A schema rowset's identifier (its name) to its schema number; -1 for one
// the object model does not know.
int32_t SchemaGuidToAdoSchema(const std::string& rowsetIdentifier);

// EDbSQLException "SQL Error: <the data source's message>" with the data
// source's error number (-1 when it gives none) and its SQL state.
[[noreturn]] void RaiseAdoError(const EComError& error);
