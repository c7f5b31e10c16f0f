#pragma once
// The fixed column layouts of the catalog query results: column label, type
// and size, in column order. Every engine's catalog fills these layouts, and
// readers of catalog results read them by name or by position, so they are a
// contract: text columns are stString of size 255, every other column has
// size 0. One layout per catalog query, named after it; each is built once,
// on first use, and never changes.

#include <cstdint>
#include <string>
#include <vector>

#include "db/dbc/dbc_types.h"

struct TDbMetadataColumnDef {
  std::string Name;
  TDbSQLType SQLType;
  int32_t Length;
};

using TDbMetadataColumnDefs = std::vector<TDbMetadataColumnDef>;

const TDbMetadataColumnDefs& ProceduresColumnDefs();
const TDbMetadataColumnDefs& ProcedureColumnsColumnDefs();
const TDbMetadataColumnDefs& TablesColumnDefs();
const TDbMetadataColumnDefs& SchemasColumnDefs();
const TDbMetadataColumnDefs& CatalogsColumnDefs();
const TDbMetadataColumnDefs& TableTypesColumnDefs();
const TDbMetadataColumnDefs& ColumnsColumnDefs();
const TDbMetadataColumnDefs& ColumnPrivilegesColumnDefs();
const TDbMetadataColumnDefs& TablePrivilegesColumnDefs();
const TDbMetadataColumnDefs& BestRowIdentifierColumnDefs();
const TDbMetadataColumnDefs& VersionColumnsColumnDefs();
const TDbMetadataColumnDefs& PrimaryKeysColumnDefs();
const TDbMetadataColumnDefs& ImportedKeysColumnDefs();
const TDbMetadataColumnDefs& ExportedKeysColumnDefs();
const TDbMetadataColumnDefs& CrossReferenceColumnDefs();
const TDbMetadataColumnDefs& TypeInfoColumnDefs();
const TDbMetadataColumnDefs& IndexInfoColumnDefs();
const TDbMetadataColumnDefs& SequencesColumnDefs();
const TDbMetadataColumnDefs& UDTsColumnDefs();
