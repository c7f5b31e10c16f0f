// The results open on a session.

#include "db/drivers/kit/session_results.h"

#include <algorithm>
#include <utility>

#include "db/core/messages.h"
#include "db/dbc/sql_exception.h"

void TDbSessionResults::Remove(TDbSessionResult* result) {
  items_.erase(std::remove(items_.begin(), items_.end(), result), items_.end());
}

void TDbSessionResults::FreeAll() {
  while (!items_.empty()) {
    TDbSessionResult* result = items_.back();
    std::function<void()> tell = std::move(result->onSessionClosing_);
    result->Free();
    // A result that failed to remove itself must not stop the loop.
    Remove(result);
    if (tell) tell();
  }
}

void RaiseSessionClosed() { throw EDbSQLException(SConnectionIsNotOpened); }
