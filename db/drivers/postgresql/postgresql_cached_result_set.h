#pragma once
// TDbPostgreSQLCachedResultSet: the row cache of a PostgreSQL result. It
// reads as the statement's own result does where the cache's general
// conversions would say less than the server's text: a time or timestamp
// reads as text with its fraction (the server's shortest form, trailing
// zeros dropped), a float zero keeps its sign ("-0"), and a column whose
// values are date-time texts (a time with a time zone; a date column with
// an endless date or a date before Christ) reads through the date-time
// getters as the server means each text, so that only a value no
// date-time holds is refused.

#include <string>
#include <vector>

#include "db/dbc/cached_result_set.h"

class TDbPostgreSQLCachedResultSet : public TDbCachedResultSet {
 public:
  // `momentTexts`: per column, whether it holds date-time texts.
  TDbPostgreSQLCachedResultSet(const Ref<IDbResultSet>& resultSet, const std::string& sql,
                               const Ref<IDbCachedResolver>& resolver,
                               std::vector<bool> momentTexts);

  std::string GetString(int32_t columnIndex) override;
  TDateTime GetDate(int32_t columnIndex) override;
  TDateTime GetTime(int32_t columnIndex) override;
  TDateTime GetTimestamp(int32_t columnIndex) override;

 private:
  // Whether the column (checked to exist) holds date-time texts.
  bool HoldsMomentText(int32_t columnIndex) const;
  template <TDbSQLType T>
  TDateTime ReadMoment(int32_t columnIndex);

  std::vector<bool> momentTexts_;
};
