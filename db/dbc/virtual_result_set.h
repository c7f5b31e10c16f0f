#pragma once
// TDbVirtualResultSet: an in-memory result set of no statement and no
// server. Catalog queries create it with a fixed column layout, insert
// their rows and hand it out; its changes go nowhere but memory, so it needs
// no resolver.

#include <string>

#include "db/dbc/abstract_cached_result_set.h"

class IDbVirtualResultSet : public virtual IDbCachedResultSet {
 public:
  MX_INTERFACE_ID("{D84055AC-BCD5-40CD-B408-6F11AF000C96}")

  // Only store the value; the cursor and editing rules read it later.
  virtual void SetType(TDbResultSetKind Value) = 0;
  virtual void SetConcurrency(TDbResultSetAccess Value) = 0;
};
MX_REGISTER_INTERFACE(IDbVirtualResultSet);

class TDbVirtualResultSet : public TDbAbstractCachedResultSet, public virtual IDbVirtualResultSet {
 public:
  // Open and empty, forward-only and read-only, with copies of the column
  // descriptions (the caller keeps its list).
  TDbVirtualResultSet(const TDbColumnInfoList& ColumnsInfo, const std::string& SQL)
      : TDbAbstractCachedResultSet(ColumnsInfo, SQL) {}

  void SetType(TDbResultSetKind Value) override { TDbAbstractResultSet::SetType(Value); }
  void SetConcurrency(TDbResultSetAccess Value) override {
    TDbAbstractResultSet::SetConcurrency(Value);
  }

  // Inserted rows get no server defaults; changed rows are only kept.
  void CalculateRowDefaults(TDbRowAccessor*) override {}
  void PostRowUpdates(TDbRowAccessor*, TDbRowAccessor*) override {}
};
