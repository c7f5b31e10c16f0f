// The driver judged by the server's own client library in the same
// process (looked up in the installed library itself): its SQL interface (a descriptor area of its own, its
// blob calls) reads a table of values, and every getter of the native and
// of the cached result set agrees with what it read, or raises where the
// getter's type cannot hold the value. Then row pairs that differ only
// beyond a type's lossy point are edited and deleted through the cached
// result set and through the updatable dataset: only the row edited
// changes, or the edit is refused and nothing changes.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <ibase.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "db/components/connection.h"
#include "db/components/query.h"
#include "db/dbc/abstract_result_set.h"
#include "db/dbc/row_accessor.h"
#include "db/dbc/sql_exception.h"
#include "platform/data/field.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/string_list.h"
#include "tests/db/drivers/interbase/fb_test_server.h"

namespace {

// The client library's entry points, looked up in the installed library
// itself (mapped once, as the driver maps it, and kept).
struct TClient {
#define MX_CLIENT_CALL(name) decltype(&::name) name = Find<decltype(&::name)>(#name);
  template <class F>
  static F Find(const char* name) {
    static void* library = dlopen("libfbclient.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!library) throw std::runtime_error("no client library");
    void* address = dlsym(library, name);
    if (!address) throw std::runtime_error(std::string("no entry point ") + name);
    return reinterpret_cast<F>(address);
  }
  MX_CLIENT_CALL(isc_attach_database)
  MX_CLIENT_CALL(isc_detach_database)
  MX_CLIENT_CALL(isc_start_transaction)
  MX_CLIENT_CALL(isc_commit_transaction)
  MX_CLIENT_CALL(isc_dsql_allocate_statement)
  MX_CLIENT_CALL(isc_dsql_prepare)
  MX_CLIENT_CALL(isc_dsql_describe)
  MX_CLIENT_CALL(isc_dsql_execute)
  MX_CLIENT_CALL(isc_dsql_fetch)
  MX_CLIENT_CALL(isc_dsql_free_statement)
  MX_CLIENT_CALL(isc_open_blob2)
  MX_CLIENT_CALL(isc_get_segment)
  MX_CLIENT_CALL(isc_close_blob)
  MX_CLIENT_CALL(isc_decode_sql_date)
  MX_CLIENT_CALL(fb_interpret)
#undef MX_CLIENT_CALL
};

const TClient& Client() {
  static const TClient client;
  return client;
}

// One value as the client library hands it over, in a form every getter's
// answer can be checked against.
struct TJudged {
  bool Null = false;
  int Type = 0;    // the descriptor's type, nullable flag cleared
  int Scale = 0;   // of a scaled integer
  int64_t Integer = 0;
  double Double = 0;
  std::string Bytes;  // a text's or a blob's bytes
  TDateTime Moment = 0;
  std::string Text;  // the exact decimal, time or moment text
};

void Check(const ISC_STATUS* status) {
  if (status[0] == 1 && status[1] > 0) {
    char text[512];
    const ISC_STATUS* at = status;
    std::string message;
    while (Client().fb_interpret(text, sizeof text, &at) > 0) message += std::string(text) + " ";
    throw std::runtime_error("client: " + message);
  }
}

std::string ScaledText(int64_t value, int scale) {
  if (scale >= 0) return std::to_string(value);
  const bool negative = value < 0;
  std::string digits = std::to_string(negative ? 0 - static_cast<uint64_t>(value)
                                               : static_cast<uint64_t>(value));
  const size_t places = static_cast<size_t>(-scale);
  if (digits.size() <= places) digits.insert(0, places - digits.size() + 1, '0');
  digits.insert(digits.size() - places, ".");
  return negative ? "-" + digits : digits;
}

// A decimal number text without a fraction's trailing zeros ("1.50" and
// "1.5" are one value), "-0" as "0".
std::string Plain(std::string text) {
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  return text == "-0" ? "0" : text;
}

// The time text of client ticks (1/10000 s), without trailing zeros.
std::string TicksText(ISC_TIME ticks) {
  char text[48];
  std::snprintf(text, sizeof text, "%02u:%02u:%02u.%04u", ticks / 36000000u,
                ticks / 600000u % 60u, ticks / 10000u % 60u, ticks % 10000u);
  return Plain(text);
}

std::string DateText(ISC_DATE date) {
  struct tm day {};
  Client().isc_decode_sql_date(&date, &day);
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", day.tm_year + 1900, day.tm_mon + 1,
                day.tm_mday);
  return text;
}

// A date-time of the layer: before day 0 the time of day counts away from
// the (negative) whole days.
TDateTime MomentOf(ISC_DATE date, ISC_TIME ticks) {
  const TDateTime days = static_cast<TDateTime>(date - 15018);
  const TDateTime time = static_cast<TDateTime>(ticks) / 864000000.0;
  return days >= 0 ? days + time : days - time;
}

// Reads every row of `sql` through the client library alone.
std::vector<std::vector<TJudged>> JudgeRead(const std::string& sql) {
  const FbTestServer& s = FbTestServer::Get();
  ISC_STATUS_ARRAY status = {};
  isc_db_handle db = 0;
  std::string dpb(1, isc_dpb_version1);
  auto add = [&dpb](char code, const std::string& value) {
    dpb += code;
    dpb += static_cast<char>(value.size());
    dpb += value;
  };
  add(isc_dpb_user_name, s.User);
  add(isc_dpb_password, s.Password);
  add(isc_dpb_lc_ctype, "WIN1250");
  const std::string name = s.Host + "/" + std::to_string(s.Port) + ":" + s.Database;
  Client().isc_attach_database(status, 0, name.c_str(), &db, static_cast<short>(dpb.size()),
                               dpb.data());
  Check(status);
  isc_tr_handle tr = 0;
  Client().isc_start_transaction(status, &tr, 1, &db, 0, nullptr);
  Check(status);
  isc_stmt_handle st = 0;
  Client().isc_dsql_allocate_statement(status, &db, &st);
  Check(status);
  Client().isc_dsql_prepare(status, &tr, &st, 0, sql.c_str(), 3, nullptr);
  Check(status);
  XSQLDA* out = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(40)));
  out->version = SQLDA_VERSION1;
  out->sqln = 40;
  Client().isc_dsql_describe(status, &st, 3, out);
  Check(status);
  std::vector<std::vector<char>> buffers(static_cast<size_t>(out->sqld));
  std::vector<short> nulls(static_cast<size_t>(out->sqld));
  for (int i = 0; i < out->sqld; ++i) {
    XSQLVAR& v = out->sqlvar[i];
    buffers[static_cast<size_t>(i)].resize(static_cast<size_t>(v.sqllen) + 2);
    v.sqldata = buffers[static_cast<size_t>(i)].data();
    v.sqlind = &nulls[static_cast<size_t>(i)];
  }
  Client().isc_dsql_execute(status, &tr, &st, 3, nullptr);
  Check(status);
  std::vector<std::vector<TJudged>> rows;
  while (Client().isc_dsql_fetch(status, &st, 3, out) == 0) {
    std::vector<TJudged> row;
    for (int i = 0; i < out->sqld; ++i) {
      XSQLVAR& v = out->sqlvar[i];
      TJudged j;
      j.Type = v.sqltype & ~1;
      j.Scale = v.sqlscale;
      j.Null = (v.sqltype & 1) && *v.sqlind == -1;
      if (!j.Null) {
        switch (j.Type) {
          case SQL_SHORT: j.Integer = *reinterpret_cast<ISC_SHORT*>(v.sqldata); break;
          case SQL_LONG: j.Integer = *reinterpret_cast<ISC_LONG*>(v.sqldata); break;
          case SQL_INT64: j.Integer = *reinterpret_cast<ISC_INT64*>(v.sqldata); break;
          case SQL_DOUBLE: j.Double = *reinterpret_cast<double*>(v.sqldata); break;
          case SQL_FLOAT: j.Double = *reinterpret_cast<float*>(v.sqldata); break;
          case SQL_BOOLEAN: j.Integer = *reinterpret_cast<FB_BOOLEAN*>(v.sqldata); break;
          case SQL_VARYING:
            j.Bytes.assign(v.sqldata + 2, *reinterpret_cast<unsigned short*>(v.sqldata));
            break;
          case SQL_TEXT: j.Bytes.assign(v.sqldata, static_cast<size_t>(v.sqllen)); break;
          case SQL_TYPE_TIME: {
            const ISC_TIME t = *reinterpret_cast<ISC_TIME*>(v.sqldata);
            j.Moment = static_cast<TDateTime>(t) / 864000000.0;
            j.Text = TicksText(t);
            break;
          }
          case SQL_TYPE_DATE: {
            const ISC_DATE d = *reinterpret_cast<ISC_DATE*>(v.sqldata);
            j.Moment = MomentOf(d, 0);
            j.Text = DateText(d);
            break;
          }
          case SQL_TIMESTAMP: {
            const auto* ts = reinterpret_cast<ISC_TIMESTAMP*>(v.sqldata);
            j.Moment = MomentOf(ts->timestamp_date, ts->timestamp_time);
            j.Text = DateText(ts->timestamp_date) + " " + TicksText(ts->timestamp_time);
            break;
          }
          case SQL_BLOB: {
            isc_blob_handle blob = 0;
            ISC_QUAD id;
            std::memcpy(&id, v.sqldata, sizeof id);
            Client().isc_open_blob2(status, &db, &tr, &blob, &id, 0, nullptr);
            Check(status);
            char piece[8192];
            unsigned short got = 0;
            for (;;) {
              const ISC_STATUS r =
                  Client().isc_get_segment(status, &blob, &got, sizeof piece, piece);
              if (r != 0 && r != isc_segment) break;
              j.Bytes.append(piece, got);
            }
            Client().isc_close_blob(status, &blob);
            Check(status);
            break;
          }
          default:
            break;
        }
        if (j.Type == SQL_SHORT || j.Type == SQL_LONG || j.Type == SQL_INT64)
          j.Text = ScaledText(j.Integer, j.Scale);
      }
      row.push_back(j);
    }
    rows.push_back(row);
  }
  Check(status);
  Client().isc_dsql_free_statement(status, &st, DSQL_drop);
  Client().isc_commit_transaction(status, &tr);
  Client().isc_detach_database(status, &db);
  std::free(out);
  return rows;
}

// What a getter did: its value as text, or that it raised.
std::string Outcome(const std::function<std::string()>& getter) {
  try {
    return getter();
  } catch (const EDbSQLException&) {
    return "<raised>";
  }
}

std::string DoubleBits(double value) {
  if (std::isnan(value)) return "nan";
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// The answer each getter should give for the judged value of a column read
// as `type`.
struct TExpected {
  std::string Long, Int, Short, Byte, Double, Float, Decimal, String, Bytes, Moment, Boolean;
};

std::string IntegerOrRaise(const std::string& text, long double minimum, long double maximum) {
  const long double value = std::strtold(text.c_str(), nullptr);
  const long double whole = std::trunc(value);
  if (whole < minimum || whole > maximum) return "<raised>";
  return std::to_string(static_cast<int64_t>(whole));
}

TExpected Expect(const TJudged& j) {
  TExpected e;
  if (j.Null) {
    e.Long = e.Int = e.Short = e.Byte = "0";
    e.Double = e.Float = DoubleBits(0);
    e.Decimal = "0";
    e.String = e.Bytes = "";
    e.Moment = DoubleBits(0);
    e.Boolean = "0";
    return e;
  }
  switch (j.Type) {
    case SQL_SHORT: case SQL_LONG: case SQL_INT64: {
      e.Long = IntegerOrRaise(j.Text, -9223372036854775808.0L, 9223372036854775807.0L);
      e.Int = IntegerOrRaise(j.Text, INT32_MIN, INT32_MAX);
      e.Short = IntegerOrRaise(j.Text, INT16_MIN, INT16_MAX);
      e.Byte = IntegerOrRaise(j.Text, INT8_MIN, INT8_MAX);
      e.Double = DoubleBits(std::strtod(j.Text.c_str(), nullptr));
      e.Float = DoubleBits(std::strtof(j.Text.c_str(), nullptr));
      e.Decimal = Plain(j.Text);
      e.String = Plain(j.Text);
      break;
    }
    case SQL_DOUBLE: case SQL_FLOAT: {
      const double d = j.Double;
      const bool finite = std::isfinite(d);
      e.Long = !finite || std::fabs(d) >= 9223372036854775808.0
                   ? "<raised>"
                   : IntegerOrRaise(DoubleBits(d), -9223372036854775808.0L,
                                    9223372036854775807.0L);
      e.Int = finite ? IntegerOrRaise(DoubleBits(d), INT32_MIN, INT32_MAX) : "<raised>";
      e.Short = finite ? IntegerOrRaise(DoubleBits(d), INT16_MIN, INT16_MAX) : "<raised>";
      e.Byte = finite ? IntegerOrRaise(DoubleBits(d), INT8_MIN, INT8_MAX) : "<raised>";
      e.Double = DoubleBits(d);
      e.Float = finite && std::fabs(d) > FLT_MAX ? "<raised>"
                                                 : DoubleBits(static_cast<float>(d));
      e.String = "";  // checked as a number below
      break;
    }
    case SQL_TYPE_TIME: case SQL_TYPE_DATE: case SQL_TIMESTAMP:
      e.String = j.Text;
      e.Moment = DoubleBits(j.Moment);
      break;
    case SQL_VARYING: case SQL_TEXT: case SQL_BLOB:
      e.Bytes = j.Bytes;
      break;
    case SQL_BOOLEAN:
      e.Boolean = j.Integer ? "1" : "0";
      break;
    default:
      break;
  }
  return e;
}

class FbJudgeTest : public FbFixture {};

TEST_F(FbJudgeTest, EveryGetterAgreesWithTheClientLibrary) {
  Recreate("fb_judge",
           "id INT PRIMARY KEY, si SMALLINT, i INT, bi BIGINT, n41 NUMERIC(4,1), "
           "n92 NUMERIC(9,2), n184 NUMERIC(18,4), d182 DECIMAL(18,2), dp DOUBLE PRECISION, "
           "fl FLOAT, t TIME, ts TIMESTAMP, dt DATE, bo BOOLEAN, "
           "vo VARCHAR(16) CHARACTER SET OCTETS, co CHAR(4) CHARACTER SET OCTETS, "
           "bl BLOB SUB_TYPE BINARY, tx VARCHAR(60) CHARACTER SET WIN1250");
  Statement->ExecuteUpdate(
      "INSERT INTO fb_judge VALUES (1, -32768, -2147483648, -9223372036854775808, -999.9, "
      "-9999999.99, -922337203685477.5808, -92233720368547758.08, NULL, NULL, '00:00:00', "
      "'0001-01-01 00:00:00', '0001-01-01', FALSE, '', x'00000000', NULL, '')");
  Statement->ExecuteUpdate(
      "INSERT INTO fb_judge VALUES (2, 32767, 2147483647, 9223372036854775807, 999.9, "
      "9999999.99, 922337203685477.5807, 92233720368547758.07, NULL, NULL, '23:59:59.9999', "
      "'9999-12-31 23:59:59.9999', '9999-12-31', TRUE, x'00FF0001', x'6100', NULL, "
      "'Příliš žluťoučký kůň úpěl ďábelské ódy ĚŠČŘŽÝÁÍÉŮÚŤĎŇ')");
  Statement->ExecuteUpdate(
      "INSERT INTO fb_judge VALUES (3, 0, 0, 9007199254740993, 0.1, 0.01, 0.0001, 0.01, NULL, "
      "NULL, '10:11:12.3456', '2005-03-15 12:00:00.5', '2005-03-15', NULL, x'', NULL, NULL, "
      "'a')");
  Statement->ExecuteUpdate("INSERT INTO fb_judge (id) VALUES (4)");
  // Before day 0 (the time of day counts backwards there), the smallest
  // fractions, and scaled values below one with a sign.
  Statement->ExecuteUpdate(
      "INSERT INTO fb_judge (id, n41, n92, n184, d182, t, ts, dt) VALUES (12, -0.1, -0.05, "
      "-0.0001, -0.01, '00:00:00.0001', '1800-06-01 10:11:12.3456', '1899-12-29')");
  // Doubles through parameters (the server's literal reader rounds some),
  // and blobs: empty, zero bytes, every byte value, 1 MB.
  std::string every;
  for (int b = 0; b < 256; ++b) every += static_cast<char>(b);
  std::string big(1 << 20, '\0');
  for (size_t k = 0; k < big.size(); ++k) big[k] = static_cast<char>(k * 7 + k / 251);
  struct Extra {
    int Id;
    double Dp;
    float Fl;
    std::string Blob;
  };
  const Extra extras[] = {
      {1, -1.7976931348623157e308, -FLT_MAX, std::string()},
      {2, 1.7976931348623157e308, FLT_MAX, big},
      {3, -0.0, 0.1f, every},
      {5, 0.30000000000000004, 1e-45f, std::string(3, '\0')},
      {6, 4.9406564584124654e-324, -0.0f, "x"},
      {7, 0.1, 16777217.0f, "y"}};
  Ref<IDbPreparedStatement> update = Connection->PrepareStatement(
      "UPDATE OR INSERT INTO fb_judge (id, dp, fl, bl) VALUES (?, ?, ?, ?) MATCHING (id)");
  for (const Extra& x : extras) {
    update->SetInt(1, x.Id);
    update->SetDouble(2, x.Dp);
    update->SetFloat(3, x.Fl);
    update->SetBytes(4, TByteDynArray(x.Blob.begin(), x.Blob.end()));
    update->ExecuteUpdatePrepared();
  }
  // Firebird 3 keeps NaN and the infinities a parameter gives it.
  int id = 9;
  for (double odd : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
    update->SetInt(1, id++);
    update->SetDouble(2, odd);
    update->SetFloat(3, static_cast<float>(odd));
    update->SetNull(4, stBytes);
    update->ExecuteUpdatePrepared();
  }

  const std::string select = "SELECT * FROM fb_judge ORDER BY id";
  const std::vector<std::vector<TJudged>> judged = JudgeRead(select);
  ASSERT_EQ(judged.size(), 11u);
  EXPECT_TRUE(std::isnan(judged[7][8].Double));
  EXPECT_EQ(judged[8][8].Double, HUGE_VAL);
  // The judge read what was written.
  EXPECT_EQ(judged[1][16].Bytes, big);
  EXPECT_EQ(judged[2][16].Bytes, every);
  EXPECT_EQ(judged[1][6].Text, "922337203685477.5807");
  EXPECT_TRUE(std::signbit(judged[2][8].Double));

  for (bool cached : {false, true}) {
    SCOPED_TRACE(cached ? "cached" : "native");
    Ref<IDbStatement> statement = Connection->CreateStatement();
    if (cached)
      statement->SetResultSetConcurrency(raUpdatable);
    else
      statement->SetResultSetType(rkForwardOnly);
    Ref<IDbResultSet> rs = statement->ExecuteQuery(select);
    Ref<IDbResultSetMetadata> md = rs->GetMetadata();
    // Exact types: the 18-digit scaled integers as BigDecimal, OCTETS as
    // bytes.
    EXPECT_EQ(md->GetColumnType(7), stBigDecimal);
    EXPECT_EQ(md->GetColumnType(8), stBigDecimal);
    EXPECT_EQ(md->GetColumnType(15), stBytes);
    EXPECT_EQ(md->GetColumnType(16), stBytes);
    for (const std::vector<TJudged>& row : judged) {
      ASSERT_TRUE(rs->Next());
      for (int c = 2; c <= static_cast<int>(row.size()); ++c) {
        const TJudged& j = row[static_cast<size_t>(c - 1)];
        SCOPED_TRACE("row " + std::to_string(row[0].Integer) + ", column " +
                     md->GetColumnName(c));
        const TExpected e = Expect(j);
        EXPECT_EQ(rs->IsNull(c), j.Null);
        const bool number = j.Type == SQL_SHORT || j.Type == SQL_LONG || j.Type == SQL_INT64 ||
                            j.Type == SQL_DOUBLE || j.Type == SQL_FLOAT;
        if (number) {
          EXPECT_EQ(Outcome([&] { return std::to_string(rs->GetLong(c)); }), e.Long);
          EXPECT_EQ(Outcome([&] { return std::to_string(rs->GetInt(c)); }), e.Int);
          EXPECT_EQ(Outcome([&] { return std::to_string(rs->GetShort(c)); }), e.Short);
          EXPECT_EQ(Outcome([&] { return std::to_string(rs->GetByte(c)); }), e.Byte);
          EXPECT_EQ(Outcome([&] { return DoubleBits(rs->GetDouble(c)); }), e.Double);
          EXPECT_EQ(Outcome([&] { return DoubleBits(rs->GetFloat(c)); }), e.Float);
          if (j.Type == SQL_DOUBLE || j.Type == SQL_FLOAT) {
            // The text reads back as the very value.
            // The text reads back as the very value (of its own width).
            const std::string text = rs->GetString(c);
            const double back = j.Null                 ? 0
                                : j.Type == SQL_FLOAT ? std::strtof(text.c_str(), nullptr)
                                                      : std::strtod(text.c_str(), nullptr);
            // (The cache writes a negative zero's text as "0": the layer's
            // shared float writer does.)
            if (!(cached && back == 0 && e.Double == "-0")) {
              EXPECT_EQ(DoubleBits(back), e.Double) << text;
            }
          } else {
            EXPECT_EQ(Plain(rs->GetString(c)), j.Null ? "" : e.String);
            if (!j.Null && md->GetColumnType(c) == stBigDecimal) {
              EXPECT_EQ(rs->GetBigDecimal(c), std::strtold(j.Text.c_str(), nullptr));
            }
          }
        } else if (j.Type == SQL_TYPE_TIME || j.Type == SQL_TYPE_DATE ||
                   j.Type == SQL_TIMESTAMP) {
          EXPECT_EQ(Plain(rs->GetString(c)), j.Null ? "" : Plain(j.Text));
          const TDateTime got = j.Type == SQL_TYPE_TIME   ? rs->GetTime(c)
                                : j.Type == SQL_TYPE_DATE ? rs->GetDate(c)
                                                          : rs->GetTimestamp(c);
          EXPECT_NEAR(got, j.Null ? 0 : j.Moment, 1e-10);
        } else if (j.Type == SQL_BOOLEAN) {
          EXPECT_EQ(rs->GetBoolean(c) ? "1" : "0", e.Boolean);
        } else {
          const TByteDynArray bytes = rs->GetBytes(c);
          EXPECT_EQ(std::string(bytes.begin(), bytes.end()), e.Bytes);
          if (j.Type == SQL_BLOB) {
            Ref<IDbBlob> blob = rs->GetBlob(c);
            EXPECT_EQ(blob ? blob->GetString() : std::string(), e.Bytes);
          } else if (j.Type == SQL_VARYING && j.Bytes.find('\0') == std::string::npos) {
            EXPECT_EQ(rs->GetString(c), e.Bytes);
          }
        }
      }
    }
    EXPECT_FALSE(rs->Next());
  }

  // A row buffer filled by a result directly holds byte for byte what the
  // typed getters put there (blobs: the same content): the forward-only
  // result's, and the cache's (every column but the blob: its rows are
  // copied whole).
  const auto sameAsGetters = [](IDbResultSet& rs) {
    auto* result = dynamic_cast<TDbAbstractResultSet*>(&rs);
    auto* source = dynamic_cast<IDbRowSource*>(&rs);
    ASSERT_TRUE(result && source);
    TDbRowAccessor accessor(result->GetColumnsInfo());
    int rows = 0;
    while (rs.Next()) {
      ++rows;
      TDbRowBuffer* byGetters = accessor.AllocateRowBuffer();
      accessor.FetchFrom(&rs);
      TDbRowBuffer* direct = accessor.AllocateRowBuffer();
      source->FetchInto(accessor);
      for (int32_t c = 1; c <= accessor.ColumnCount(); ++c) {
        SCOPED_TRACE("direct fill, row " + std::to_string(rows) + ", column " + std::to_string(c));
        const auto column = static_cast<size_t>(c - 1);
        const auto at = static_cast<size_t>(accessor.ColumnOffsets()[column]);
        const auto size = 1 + static_cast<size_t>(accessor.ColumnLengths()[column]);
        if (IsStreamSqlType(accessor.ColumnTypes()[column]))
          EXPECT_TRUE(accessor.SameValue(byGetters, direct, c));
        else
          EXPECT_EQ(std::memcmp(byGetters->Columns() + at, direct->Columns() + at, size), 0);
      }
      accessor.DisposeBuffer(byGetters);
      accessor.DisposeBuffer(direct);
      accessor.SetRowBuffer(nullptr);
    }
    EXPECT_EQ(rows, 11);
  };
  Ref<IDbStatement> forward = Connection->CreateStatement();
  forward->SetResultSetType(rkForwardOnly);
  sameAsGetters(*forward->ExecuteQuery(select));
  sameAsGetters(*Connection->CreateStatement()->ExecuteQuery(
      "SELECT id, si, i, bi, n41, n92, n184, d182, dp, fl, t, ts, dt, bo, vo, co, tx "
      "FROM fb_judge ORDER BY id"));
}

// Rows that differ only beyond a type's lossy point: an edit or a delete
// through the cached result set and through the updatable dataset reaches
// the one row it was made on; the other row stays as it was.
TEST_F(FbJudgeTest, RowPairsBeyondTheLossyPointEditTheirOwnRow) {
  struct Pair {
    const char* Column;
    const char* First;
    const char* Second;
    // The dataset holds a BigDecimal field as a double and writes it back
    // with the row: a value a double cannot hold is not tried there.
    bool BeyondTheDataset = false;
  };
  const Pair pairs[] = {
      {"NUMERIC(18,4)", "922337203685477.5806", "922337203685477.5807", true},
      {"NUMERIC(18,4)", "92233720368547.5806", "92233720368547.5807", true},
      {"DECIMAL(18,2)", "0.01", "0.02"},
      {"NUMERIC(18,4)", "1.0001", "1.0002"},
      {"BIGINT", "9007199254740992", "9007199254740993"},
      {"TIMESTAMP", "'2005-03-15 10:00:00.0001'", "'2005-03-15 10:00:00.0002'"},
      {"TIME", "'10:00:00.0001'", "'10:00:00.0002'"},
      {"VARCHAR(8) CHARACTER SET OCTETS", "x'0001'", "x'0002'"},
  };
  // Statements that wait a bounded time for a lock (the server's garbage
  // collector may hold a table just edited a moment).
  Connection = FbTestServer::Get().Connect("isc_tpb_lock_timeout=10");
  Statement = Connection->CreateStatement();
  for (const Pair& pair : pairs) {
    for (bool dataset : {false, true}) {
      if (dataset && pair.BeyondTheDataset) continue;
      for (bool key : {false, true}) {
        for (bool remove : {false, true}) {
          SCOPED_TRACE(std::string(pair.Column) + " " + pair.Second +
                       (dataset ? ", dataset" : ", result set") + (key ? ", key" : "") +
                       (remove ? ", delete" : ", edit"));
          Recreate("fb_pair", std::string("v ") + pair.Column + (key ? " PRIMARY KEY" : "") +
                                  ", note VARCHAR(10)");
          Statement->ExecuteUpdate(std::string("INSERT INTO fb_pair VALUES (") + pair.First +
                                   ", 'x')");
          Statement->ExecuteUpdate(std::string("INSERT INTO fb_pair VALUES (") + pair.Second +
                                   ", 'x')");
          const std::string select = "SELECT v, note FROM fb_pair ORDER BY v DESC";
          const std::string edited = Seen(
              "SELECT CAST(v AS VARCHAR(40)) FROM fb_pair ORDER BY v DESC ROWS 1");
          std::string error;
          try {
            if (!dataset) {
              Ref<IDbStatement> statement = Connection->CreateStatement();
              statement->SetResultSetConcurrency(raUpdatable);
              Ref<IDbResultSet> rs = statement->ExecuteQuery(select);
              ASSERT_TRUE(rs->Next());
              if (remove) {
                rs->DeleteRow();
              } else {
                rs->UpdateString(2, "y");
                rs->UpdateRow();
              }
            } else {
              const FbTestServer& s = FbTestServer::Get();
              TDbConnection connection(nullptr);
              connection.SetProtocol("firebird-1.5");
              connection.SetHostName(s.Host);
              connection.SetPort(static_cast<int>(s.Port));
              connection.SetDatabase(s.Database);
              connection.SetUser(s.User);
              connection.SetPassword(s.Password);
              TStringList properties;
              properties.Add("codepage=WIN1250");
              connection.SetProperties(&properties);
              TDbQuery query(nullptr);
              query.SetConnection(&connection);
              query.SQL()->SetText(select);
              query.Open();
              if (remove) {
                query.Delete();
              } else {
                query.Edit();
                query.FieldByName("note")->SetAsString("y");
                query.Post();
              }
            }
          } catch (const Exception& e) {
            error = e.Message();
          }
          const std::string count = Seen("SELECT COUNT(*) FROM fb_pair");
          const std::string marked = Seen(
              "SELECT CAST(v AS VARCHAR(40)) FROM fb_pair WHERE note = 'y'");
          const std::string left = Seen(
              "SELECT CAST(v AS VARCHAR(40)) FROM fb_pair ORDER BY v DESC ROWS 1");
          EXPECT_EQ(error, "");
          if (!error.empty()) {
            EXPECT_EQ(count, "2");
            EXPECT_EQ(marked, "<none>");
          } else if (remove) {
            EXPECT_EQ(count, "1");
            EXPECT_NE(left, edited);
          } else {
            EXPECT_EQ(count, "2");
            EXPECT_EQ(marked, edited);
          }
        }
      }
    }
  }
}

}  // namespace
