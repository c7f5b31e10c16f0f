#pragma once
// TDbInterbase6CachedResultSet: the row cache of a Firebird result (the
// statement reads every row into it at once). It is also a row source: a
// buffer laid out as its own rows (a dataset's record of the result's
// columns) takes the current row as one copy of its bytes, which are what
// the typed getters would put there value by value; any other buffer is
// filled through the getters.

#include <cstdint>

#include "db/dbc/cached_result_set.h"
#include "db/dbc/row_accessor.h"

class TDbInterbase6CachedResultSet : public TDbCachedResultSet, public IDbRowSource {
 public:
  using TDbCachedResultSet::TDbCachedResultSet;

  void FetchInto(TDbRowAccessor& accessor) override;
  // Every row is in the cache: the connection is free.
  bool HoldsConnection() override { return false; }

 private:
  // The layouts (target, own rows) last compared, and whether they are one.
  uint64_t targetLayout_ = 0;
  uint64_t ownLayout_ = 0;
  bool sameLayout_ = false;
};
