/*
 * Helpers shared by the driver's connection, statements and result sets. Option texts are turned
 * into the byte blocks with which the client attaches and starts transactions, and server type
 * codes into the layer's types and names. Statement handles are prepared, described, questioned
 * and freed here, with client calls reporting into a status vector that CheckStatusVector turns
 * into a logged EDbSQLException. Info answers come back as tagged bytes, which the query functions
 * take apart by code and length.
 */
#include "db/drivers/interbase/interbase_utils.h"

#include <cctype>
#include <random>

#include "db/core/messages.h"
#include "db/dbc/driver_manager.h"
#include "db/dbc/sql_exception.h"
#include "db/drivers/interbase/interbase_sqlda.h"
#include "platform/rtl/arithmetic.h"
#include "platform/rtl/format.h"
#include "platform/rtl/string_list.h"
#include "platform/rtl/text.h"

namespace {

// The database parameter names; the name in row k has the code k (row 0,
// the version, is never looked up).
constexpr const char* kDatabaseParams[] = {
    "isc_dpb_version1", "isc_dpb_cdd_pathname", "isc_dpb_allocation", "isc_dpb_journal",
    "isc_dpb_page_size", "isc_dpb_num_buffers", "isc_dpb_buffer_length", "isc_dpb_debug",
    "isc_dpb_garbage_collect", "isc_dpb_verify", "isc_dpb_sweep", "isc_dpb_enable_journal",
    "isc_dpb_disable_journal", "isc_dpb_dbkey_scope", "isc_dpb_number_of_users", "isc_dpb_trace",
    "isc_dpb_no_garbage_collect", "isc_dpb_damaged", "isc_dpb_license", "isc_dpb_sys_user_name",
    "isc_dpb_encrypt_key", "isc_dpb_activate_shadow", "isc_dpb_sweep_interval",
    "isc_dpb_delete_shadow", "isc_dpb_force_write", "isc_dpb_begin_log", "isc_dpb_quit_log",
    "isc_dpb_no_reserve", "isc_dpb_username", "isc_dpb_password", "isc_dpb_password_enc",
    "isc_dpb_sys_user_name_enc", "isc_dpb_interp", "isc_dpb_online_dump",
    "isc_dpb_old_file_size", "isc_dpb_old_num_files", "isc_dpb_old_file",
    "isc_dpb_old_start_page", "isc_dpb_old_start_seqno", "isc_dpb_old_start_file",
    "isc_dpb_drop_walfile", "isc_dpb_old_dump_id", "isc_dpb_wal_backup_dir",
    "isc_dpb_wal_chkptlen", "isc_dpb_wal_numbufs", "isc_dpb_wal_bufsize",
    "isc_dpb_wal_grp_cmt_wait", "isc_dpb_lc_messages", "isc_dpb_lc_ctype",
    "isc_dpb_cache_manager", "isc_dpb_shutdown", "isc_dpb_online", "isc_dpb_shutdown_delay",
    "isc_dpb_reserved", "isc_dpb_overwrite", "isc_dpb_sec_attach", "isc_dpb_disable_wal",
    "isc_dpb_connect_timeout", "isc_dpb_dummy_packet_interval", "isc_dpb_gbak_attach",
    "isc_dpb_sql_role_name", "isc_dpb_set_page_buffers", "isc_dpb_working_directory",
    "isc_dpb_sql_dialect", "isc_dpb_set_db_readonly", "isc_dpb_set_db_sql_dialect",
    "isc_dpb_gfix_attach", "isc_dpb_gstat_attach"};
// The row number is the code, so a dropped or added name would shift every later code; this stops
// the build when the count changes, though not when two rows are swapped.
static_assert(std::size(kDatabaseParams) == 68);

// Pairs a name with its code, for codes that do not follow the row number.
struct TIbParam {
  const char* Name;
  int Code;
};

// Row 0 is skipped by the lookup, so a code 1 from TransactionParamCode can only mean
// isc_tpb_consistency.
constexpr TIbParam kTransactionParams[] = {
    {"isc_tpb_version1", 1},      {"isc_tpb_version3", 3},     {"isc_tpb_consistency", 1},
    {"isc_tpb_concurrency", 2},   {"isc_tpb_exclusive", 5},    {"isc_tpb_shared", 3},
    {"isc_tpb_protected", 4},     {"isc_tpb_wait", 6},         {"isc_tpb_nowait", 7},
    {"isc_tpb_read", 8},          {"isc_tpb_write", 9},        {"isc_tpb_ignore_limbo", 14},
    {"isc_tpb_read_committed", 15}, {"isc_tpb_rec_version", 17}, {"isc_tpb_no_rec_version", 18},
    {"isc_tpb_lock_read", 10},    {"isc_tpb_lock_write", 11},  {"isc_tpb_lock_timeout", 21}};

// The cast to unsigned char is needed because tolower is undefined for negative values, which
// characters above 127 have where char is signed.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

// The row found is the code: "ISC_DPB_LC_CTYPE" gives 48. An unknown name gives 0, which
// BuildDatabaseParamBlock passes over.
int DatabaseParamCode(const std::string& name) {
  const std::string lower = Lower(name);
  if (lower.rfind("isc_dpb_", 0) != 0) return 0;
  for (int row = 1; row < static_cast<int>(std::size(kDatabaseParams)); ++row)
    if (lower == kDatabaseParams[row]) return row;
  return 0;
}

// The name must match in full, ignoring case. The timeout option is first cut at its separator, so
// "isc_tpb_lock_timeout=5" is looked up as the bare name and gives 21. An unknown name gives 0.
int TransactionParamCode(const std::string& name) {
  std::string lower = Lower(name);
  // The one option with a value: "isc_tpb_lock_timeout=5".
  if (lower.rfind("isc_tpb_lock_timeout", 0) == 0 &&
      lower.find_first_of(" =\t") == std::string("isc_tpb_lock_timeout").size())
    lower.resize(lower.find_first_of(" =\t"));
  if (lower.rfind("isc_tpb_", 0) != 0) return 0;
  for (size_t row = 1; row < std::size(kTransactionParams); ++row)
    if (lower == kTransactionParams[row].Name) return kTransactionParams[row].Code;
  return 0;
}

// The block is a version byte followed by entries of code, length and value:
// "isc_dpb_lc_ctype=UTF8" adds 48, 4 and the four letters. Null properties give the version byte
// alone. Lines without a separator and names with no case below add nothing, and `dialect` keeps
// its value unless code 65 occurs.
std::string BuildDatabaseParamBlock(TStrings* properties, uint16_t& dialect) {
  std::string block(1, static_cast<char>(isc_dpb_version1));
  auto append = [&block](std::initializer_list<int> bytes) {
    for (int b : bytes) block += static_cast<char>(b & 0xFF);
  };
  for (int i = 0; properties && i < properties->Count(); ++i) {
    const std::string line = properties->Strings(i);
    // Only the first separator splits the line, so a value may contain further ones:
    // "isc_dpb_password=a=b" has the value "a=b".
    const size_t at = line.find_first_of(" =\t\n\r");
    if (at == std::string::npos) continue;
    const std::string value = line.substr(at + 1);
    const int code = DatabaseParamCode(line.substr(0, at));
    switch (code) {
      case 5: case 9: case 13: case 17: case 24: case 27:
        append({code, 1, static_cast<int>(StrToInt(value))});
        break;
      case 10:
        append({code, 1, 2});
        break;
      case 18: case 19: case 20: case 28: case 29: case 30: case 47: case 48: case 60:
        // A longer value would not fit its length byte and would spoil the
        // entries after it.
        if (value.size() > 255)
          throw EDbSQLException(Format("Value of %s is longer than 255 characters",
                                       kDatabaseParams[code]));
        append({code, static_cast<int>(value.size())});
        block += value;
        break;
      case 21: case 23: case 25: case 26:
        // These entries carry a zero byte whatever value the line gives.
        append({code, 1, 0});
        break;
      case 22: {
        const int64_t number = StrToInt(value);
        // The number goes in with its lowest byte first, and `append` keeps the low 8 bits of each
        // part: 20000 becomes 32, 78, 0, 0.
        append({code, 4, static_cast<int>(number), static_cast<int>(number >> 8),
                static_cast<int>(number >> 16), static_cast<int>(number >> 24)});
        break;
      }
      // This option adds nothing to the block; it is returned through `dialect`. A text that is no
      // number counts as 0, and the range check keeps the cast below from cutting the number.
      case 65: {
        const int64_t number = StrToIntDef(value, 0);
        if (number < 0 || number > 65535) RaiseRangeError();
        dialect = static_cast<uint16_t>(number);
        break;
      }
      default:
        break;
    }
  }
  // 65535 is the largest length that an unsigned 16-bit field can state.
  if (block.size() > 65535) RaiseIntOverflow();
  return block;
}

// Codes go in the order of the options, and unknown options are skipped. The options
// isc_tpb_version3, isc_tpb_read_committed and isc_tpb_nowait give the bytes 3, 15, 7;
// isc_tpb_nowait alone gives an empty block, because no isolation was named.
std::string BuildTransactionBlock(const std::vector<std::string>& options) {
  std::string block;
  bool isolation = false;
  for (const std::string& line : options) {
    const int code = TransactionParamCode(line);
    if (code == 0) continue;
    block += static_cast<char>(code);
    if (code == 10 || code == 11) {
      block += static_cast<char>(line.size());
      block += line;
    }
    if (code == isc_tpb_lock_timeout) {
      // The seconds a wait for a lock lasts at most: a 4-byte value.
      const size_t at = line.find_first_of(" =\t");
      const int64_t seconds =
          at == std::string::npos ? 0 : StrToInt64Def(Trim(line.substr(at + 1)), 0);
      // A missing value or one that is no number has become 0 by now, so it is refused here
      // together with negative and oversized ones.
      if (seconds < 1 || seconds > INT32_MAX)
        throw EDbSQLException(Format("Invalid value of isc_tpb_lock_timeout: %s", line));
      // The length byte comes first, then the value from its lowest byte up: 5 seconds become 4,
      // 5, 0, 0, 0.
      block += static_cast<char>(4);
      for (int shift = 0; shift < 32; shift += 8)
        block += static_cast<char>((seconds >> shift) & 0xFF);
    }
    // Codes 1, 2 and 15 are consistency, concurrency and read committed; one of them must occur
    // for the block to be used.
    if (code == 1 || code == 2 || code == 15) isolation = true;
  }
  // Without an isolation option the client's default transaction starts:
  // no block at all, and a length of 0 with it.
  return isolation ? block : std::string();
}

// The storage type alone does not settle the answer: type 8 is stInteger with subtype 0, stDouble
// with 1 and stBigDecimal with 2. Combinations not listed give stUnknown instead of an error, so
// callers must be ready for it.
TDbSQLType FieldTypeToSqlType(int fieldType, int subType) {
  switch (fieldType) {
    case 7:
      return subType == 0 ? stShort : subType == 1 ? stFloat : subType == 2 ? stDouble : stUnknown;
    case 8:
      return subType == 0   ? stInteger
             : subType == 1 ? stDouble
             : subType == 2 ? stBigDecimal
                            : stUnknown;
    case 9: case 45:
      return stLong;
    case 10:
      return stFloat;
    case 11: case 27:
      return stDouble;
    case 12:
      return stDate;
    case 13:
      return stTime;
    case 14: case 15:
      return subType == 1 ? stBytes : subType == 3 ? stUnicodeString : stString;
    case 16:
      return subType == 0   ? stLong
             : subType == 1 ? stDouble
             : subType == 2 ? stBigDecimal
                            : stUnknown;
    case 17: case 23:
      return stBoolean;
    case 35:
      return stTimestamp;
    case 37: case 38: case 40: case 41:
      return stString;
    case 261:
      // For type 261 the subtype separates binary from text content; 4 and any other unlisted
      // subtype stay unknown.
      if (subType == 0 || subType == 2) return stBinaryStream;
      if (subType == 1 || subType == 3 || subType == 5 || subType == 6) return stAsciiStream;
      return stUnknown;
    default:
      return stUnknown;
  }
}

// Expects the code without its nullable flag, the lowest bit: 448 gives "SQL_VARYING", but 449
// gives "Unknown".
std::string SqlTypeName(int sqlType) {
  switch (sqlType) {
    case SQL_VARYING: return "SQL_VARYING";
    case SQL_TEXT: return "SQL_TEXT";
    case SQL_DOUBLE: return "SQL_DOUBLE";
    case SQL_FLOAT: return "SQL_FLOAT";
    case SQL_LONG: return "SQL_LONG";
    case SQL_SHORT: return "SQL_SHORT";
    case SQL_TIMESTAMP: return "SQL_TIMESTAMP";
    case SQL_BLOB: return "SQL_BLOB";
    case SQL_D_FLOAT: return "SQL_D_FLOAT";
    case SQL_ARRAY: return "SQL_ARRAY";
    case SQL_QUAD: return "SQL_QUAD";
    case SQL_TYPE_TIME: return "SQL_TYPE_TIME";
    case SQL_TYPE_DATE: return "SQL_TYPE_DATE";
    case SQL_INT64: return "SQL_INT64";
    case 590: case SQL_BOOLEAN: return "SQL_BOOLEAN";
    default: return "Unknown";
  }
}

// Returns quietly when the vector reports no failure, so it can follow a client call directly. On
// failure it gathers the client's messages, logs them and throws, and the code after the call is
// not reached.
void CheckStatusVector(IDbInterbasePlainDriver* plainDriver, const ISC_STATUS* status,
                       TDbLogCategory category, const std::string& sql) {
  if (!StatusFailed(status)) return;
  ISC_STATUS_ARRAY copy;
  std::copy(status, status + ISC_STATUS_LENGTH, copy);
  std::string errorText;
  char buffer[1025];
  const ISC_STATUS* cursor = copy;
  // Each call yields one message and moves `cursor` on to the next; 0 means that none is left.
  while (plainDriver->isc_interprete(buffer, &cursor) > 0) {
    errorText += " ";
    errorText += buffer;
  }
  const ISC_LONG sqlCode = plainDriver->isc_sqlcode(copy);
  // isc_sql_interprete takes a short, so a code beyond its range is refused before the cast could
  // change it.
  if (sqlCode < -32768 || sqlCode > 32767) RaiseRangeError();
  char message[1024] = {};
  plainDriver->isc_sql_interprete(static_cast<short>(sqlCode), message, sizeof message);
  // Callers without an SQL text pass an empty one, and the message then has no SQL part.
  const std::string sqlPart = sql.empty() ? std::string() : Format(" The SQL: %s; ", sql);
  // A failure the client has no text for still fails: it names its code.
  if (errorText.empty()) errorText = Format(" client error %d", static_cast<int>(status[1]));
  DriverManager->LogError(category, plainDriver->GetProtocol(), errorText, sqlCode,
                          std::string(message) + sqlPart);
  const std::string text =
      Format("SQL Error: %s. Error Code: %d. %s", errorText, sqlCode, std::string(message)) +
      sqlPart;
  // A lost connection is thrown with a state of its own, which sets it apart from an ordinary SQL
  // error.
  if (StatusConnectionLost(status)) throw EDbSQLException(sqlCode, text, kConnectionLostState);
  throw EDbSQLException(sqlCode, text);
}

// Walks the whole vector and not just its first code, since the code that tells of the lost
// connection may follow a more general one.
bool StatusConnectionLost(const ISC_STATUS* status) {
  if (!StatusFailed(status)) return false;
  // The error codes follow their isc_arg_gds tags; other arguments are
  // skipped by their kinds (a string, a number, a counted string).
  for (int at = 0; at + 1 < ISC_STATUS_LENGTH && status[at] != isc_arg_end;) {
    const ISC_STATUS kind = status[at];
    if (kind == isc_arg_gds) {
      switch (status[at + 1]) {
        case isc_network_error: case isc_net_read_err: case isc_net_write_err:
        case isc_lost_db_connection: case isc_att_shutdown: case isc_shutdown:
          return true;
        default:
          break;
      }
    }
    // A counted string takes three slots (kind, length, pointer), the other kinds two. A wrong
    // step would take a value for a kind and misread the rest.
    at += kind == isc_arg_cstring ? 3 : 2;
  }
  return false;
}

// On return the handle is prepared but not executed, and the caller must free it. After a failed
// prepare or a refused statement type the handle is dropped and set to 0 before the error is
// raised.
uint8_t PrepareSqlStatement(IDbInterbasePlainDriver* plainDriver, isc_db_handle* database,
                            isc_tr_handle* transaction, uint16_t dialect, const std::string& sql,
                            isc_stmt_handle* statement) {
  ISC_STATUS_ARRAY status = {};
  plainDriver->isc_dsql_allocate_statement(status, database, statement);
  CheckStatusVector(plainDriver, status, lgExecute, sql);
  // The length 0 tells the client that the text ends at its zero character. No output descriptor
  // is passed, so the columns are described later by DescribeOutput.
  plainDriver->isc_dsql_prepare(status, transaction, statement, 0, sql.c_str(), dialect, nullptr);
  if (StatusFailed(status)) {
    // The handle is freed before the server's error is raised.
    ISC_STATUS_ARRAY copy;
    std::copy(status, status + ISC_STATUS_LENGTH, copy);
    ReleaseStatement(plainDriver, *statement);
    *statement = 0;
    CheckStatusVector(plainDriver, copy, lgExecute, sql);
  }
  const uint8_t type = QueryStatementType(plainDriver, statement);
  // The type is known only once the server has prepared the text, so the refusal comes after the
  // prepare, but before anything is executed.
  if (type == ibStatementNone || type == ibStatementGetSegment ||
      type == ibStatementPutSegment || type == ibStatementStartTransaction) {
    ReleaseStatement(plainDriver, *statement);
    *statement = 0;
    throw EDbSQLException(SStatementIsNotAllowed);
  }
  return type;
}

// Needs a prepared statement, and leaves `result` ready for fetching.
void DescribeOutput(IDbInterbasePlainDriver* plainDriver, uint16_t dialect, TDbResultSQLDA& result,
                    isc_stmt_handle* statement, const std::string& sql) {
  ISC_STATUS_ARRAY status = {};
  plainDriver->isc_dsql_describe(status, statement, dialect, result.GetArea());
  CheckStatusVector(plainDriver, status, lgExecute, sql);
  // The client reports the number of columns in sqld even when the area has room for fewer (sqln).
  // With room for 0 and 5 columns the first call only yields the 5; the area is then grown, and
  // the second call fills in the variables.
  if (result.GetArea()->sqld > result.GetArea()->sqln) {
    result.FitToDescribed();
    plainDriver->isc_dsql_describe(status, statement, dialect, result.GetArea());
    CheckStatusVector(plainDriver, status, lgExecute, sql);
  }
  // Must follow the last describe, as the buffers are sized from the described types and lengths.
  result.LayOutBuffers(false);
}

// The answer is the item code, a 2-byte length and the value, lowest byte first: after the code,
// 4, 0, 1, 0, 0, 0 reads as type 1. An answer of another shape gives 0.
uint8_t QueryStatementType(IDbInterbasePlainDriver* plainDriver, isc_stmt_handle* statement) {
  ISC_STATUS_ARRAY status = {};
  const char item = isc_info_sql_stmt_type;
  char answer[8] = {};
  plainDriver->isc_dsql_sql_info(status, statement, 1, &item, sizeof answer, answer);
  CheckStatusVector(plainDriver, status, lgOther, "");
  if (answer[0] != isc_info_sql_stmt_type) return 0;
  const ISC_LONG length = plainDriver->isc_vax_integer(answer + 1, 2);
  // A value of at most 4 bytes ends at byte 7, within the 8 of `answer`.
  if (length < 1 || length > 4) return 0;
  return static_cast<uint8_t>(plainDriver->isc_vax_integer(answer + 3, static_cast<short>(length)));
}

// DSQL_drop frees the statement itself and not just its cursor. The handle comes by value, so the
// caller must set its own variable to 0 afterwards; a handle of 0 is ignored, and a failing free
// raises.
void ReleaseStatement(IDbInterbasePlainDriver* plainDriver, isc_stmt_handle statement) {
  if (statement == 0) return;
  ISC_STATUS_ARRAY status = {};
  plainDriver->isc_dsql_free_statement(status, &statement, DSQL_drop);
  CheckStatusVector(plainDriver, status, lgOther, "");
}

// Gives -1 when there is no count to report, as for a select, which differs from 0, a statement
// that ran but touched no row.
int32_t QueryAffectedRows(IDbInterbasePlainDriver* plainDriver, isc_stmt_handle* statement,
                          uint8_t statementType) {
  int wanted;
  switch (statementType) {
    case ibStatementInsert: wanted = isc_info_req_insert_count; break;
    case ibStatementUpdate: wanted = isc_info_req_update_count; break;
    case ibStatementDelete: wanted = isc_info_req_delete_count; break;
    default: return -1;
  }
  ISC_STATUS_ARRAY status = {};
  const char item = isc_info_sql_records;
  char answer[256] = {};
  if (plainDriver->isc_dsql_sql_info(status, statement, 1, &item, sizeof answer, answer) > 0)
    return -1;
  CheckStatusVector(plainDriver, status, lgOther, "");
  if (answer[0] != isc_info_sql_records) return -1;
  // The counts follow as items of their own (code, 2-byte length, value);
  // they are found by their codes, whatever order the server gives them in.
  const int total = static_cast<int>(plainDriver->isc_vax_integer(answer + 1, 2));
  // The first item starts after the outer code and its 2-byte length. With 4-byte counts each item
  // takes 7 bytes, so `at` goes 3, 10, 17.
  int at = 3;
  while (at + 3 <= 3 + total && at + 3 < static_cast<int>(sizeof answer)) {
    const int code = static_cast<unsigned char>(answer[at]);
    if (code == isc_info_end) break;
    const int length = static_cast<int>(plainDriver->isc_vax_integer(answer + at + 1, 2));
    // An item that claims to reach beyond the buffer ends the search, so its value is not read.
    if (at + 3 + length > static_cast<int>(sizeof answer)) break;
    if (code == wanted)
      return static_cast<int32_t>(plainDriver->isc_vax_integer(answer + at + 3,
                                                                static_cast<short>(length)));
    at += 3 + length;
  }
  return -1;
}

// Joins random numbers until there are enough digits and cuts off the rest: for length 12, draws
// of 1234567890 and 987 give "123456789098". A length of 0 or less gives an empty text.
std::string MakeRandomDigits(int length) {
  // Seeded once and kept between calls, so that each call continues the sequence.
  static std::mt19937 generator(std::random_device{}());
  std::uniform_int_distribution<int32_t> draw(0, 2147483646);
  std::string text;
  while (static_cast<int>(text.size()) < length) text += std::to_string(draw(generator));
  return text.substr(0, static_cast<size_t>(length));
}

// Returns the first version string of the answer; its text starts at byte 5, after the item code,
// the 2-byte length, the number of strings and this string's own length byte.
std::string QueryDatabaseVersion(IDbInterbasePlainDriver* plainDriver, isc_db_handle* database) {
  ISC_STATUS_ARRAY status = {};
  const char item = isc_info_version;
  char answer[1024] = {};
  plainDriver->isc_database_info(status, database, 1, &item, sizeof answer, answer);
  CheckStatusVector(plainDriver, status, lgOther, "");
  // Read as unsigned, so that a length above 127 does not turn negative and then into a huge size.
  const int length = static_cast<unsigned char>(answer[4]);
  return std::string(answer + 5, static_cast<size_t>(std::min(length, 1024 - 5)));
}
