#pragma once
// The layer's ways of reading a query's result: stored by the client,
// streamed from the server, a cache filled from the server's stream as the
// query runs (or from the client's store), and a cache filled from a
// streamed result as the caller moves on.

#include <string>

#include "db/dbc/dbc_interfaces.h"
#include "platform/rtl/string_list.h"

enum TReadPath { kStored, kStreamed, kCached, kStreamedCache };
inline constexpr TReadPath kReadPaths[] = {kStored, kStreamed, kCached, kStreamedCache};

inline const char* ReadPathName(TReadPath path) {
  switch (path) {
    case kStored:
      return "stored";
    case kStreamed:
      return "streamed";
    case kCached:
      return "cached";
    default:
      return "cached from a stream";
  }
}

// The query's result read the way `path` names.
inline Ref<IDbResultSet> OpenReadPath(const Ref<IDbConnection>& connection, const std::string& sql,
                                      TReadPath path) {
  TStringList options;
  options.Add(path == kStreamed || path == kStreamedCache ? "useresult=true" : "useresult=false");
  Ref<IDbStatement> statement = connection->CreateStatementWithParams(&options);
  if (path == kStreamed) statement->SetResultSetType(rkForwardOnly);
  if (path == kCached) statement->SetResultSetConcurrency(raUpdatable);
  return statement->ExecuteQuery(sql);
}
