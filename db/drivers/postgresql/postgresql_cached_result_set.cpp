// The row cache of PostgreSQL results.

#include "db/drivers/postgresql/postgresql_cached_result_set.h"

#include <cmath>
#include <utility>

#include "db/core/exact_text.h"
#include "db/drivers/postgresql/postgresql_result_set.h"

// Keeps rows in the generic cache but reads some columns as the server would write or mean them.
// GetString picks the text form by the column's cached type, while the three date-time getters
// first look at momentTexts_ and parse a flagged column's text through TDbPostgreSQLResultSet.
// Other columns go on to the base class or the row accessor. Each read leaves its null state in
// LastWasNull.
TDbPostgreSQLCachedResultSet::TDbPostgreSQLCachedResultSet(const Ref<IDbResultSet>& resultSet,
                                                           const std::string& sql,
                                                           const Ref<IDbCachedResolver>& resolver,
                                                           std::vector<bool> momentTexts)
    : TDbCachedResultSet(resultSet, sql, resolver), momentTexts_(std::move(momentTexts)) {}

bool TDbPostgreSQLCachedResultSet::HoldsMomentText(int32_t columnIndex) const {
  // Column 0 wraps to the largest size_t, so it fails the bounds check and counts as not flagged.
  const auto index = static_cast<size_t>(columnIndex) - 1;
  return index < momentTexts_.size() && momentTexts_[index];
}

std::string TDbPostgreSQLCachedResultSet::GetString(int32_t columnIndex) {
  CheckAvailable();
  const auto index = static_cast<size_t>(columnIndex) - 1;
  const std::vector<TDbSQLType>& types = RowAccessor->ColumnTypes();
  // An index outside the types falls to the default branch, which leaves its handling to the row
  // accessor.
  const TDbSQLType type = index < types.size() ? types[index] : stUnknown;
  switch (type) {
    case stTime: {
      const TDateTime value = RowAccessor->Get<stTime>(columnIndex, LastWasNull);
      return LastWasNull ? std::string() : TimeText(value, -1);
    }
    case stTimestamp: {
      const auto value = RowAccessor->Get<stTimestamp>(columnIndex, LastWasNull);
      return LastWasNull ? std::string() : TimestampText(value, -1);
    }
    case stFloat:
    case stDouble: {
      // A null leaves the text as it is. For -0.0 the accessor's "0" is turned into "-0" by the
      // sign bit; for 0.0 it stays "0".
      std::string text = RowAccessor->GetString(columnIndex, LastWasNull);
      // The server keeps the sign of a zero.
      if (!LastWasNull && text == "0" &&
          std::signbit(RowAccessor->GetDouble(columnIndex, LastWasNull)))
        text = "-0";
      return text;
    }
    default:
      return RowAccessor->GetString(columnIndex, LastWasNull);
  }
}

template <TDbSQLType T>
TDateTime TDbPostgreSQLCachedResultSet::ReadMoment(int32_t columnIndex) {
  CheckAvailable();
  const std::string_view text = RowAccessor->Get<stString>(columnIndex, LastWasNull);
  // Tested before parsing, since a null has no text to parse; callers tell this 0 from a real
  // value by LastWasNull.
  if (LastWasNull) return 0;
  // T chooses how the text is read: as a date, a time or a timestamp.
  return static_cast<TDateTime>(TDbPostgreSQLResultSet::ReadMomentOfText<T>(text));
}

TDateTime TDbPostgreSQLCachedResultSet::GetDate(int32_t columnIndex) {
  if (HoldsMomentText(columnIndex)) return ReadMoment<stDate>(columnIndex);
  return TDbCachedResultSet::GetDate(columnIndex);
}

TDateTime TDbPostgreSQLCachedResultSet::GetTime(int32_t columnIndex) {
  if (HoldsMomentText(columnIndex)) return ReadMoment<stTime>(columnIndex);
  return TDbCachedResultSet::GetTime(columnIndex);
}

TDateTime TDbPostgreSQLCachedResultSet::GetTimestamp(int32_t columnIndex) {
  if (HoldsMomentText(columnIndex)) return ReadMoment<stTimestamp>(columnIndex);
  return TDbCachedResultSet::GetTimestamp(columnIndex);
}
