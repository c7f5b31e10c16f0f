// Connection URL reading, statement option look-up and SQL type rules.

#include "db/dbc/dbc_utils.h"

#include <array>

#include "db/core/messages.h"
#include "db/dbc/column_info.h"
#include "db/dbc/dbc_interfaces.h"
#include "db/dbc/sql_exception.h"
#include "platform/rtl/format.h"
#include "platform/rtl/string_list.h"
#include "platform/rtl/text.h"

namespace {

// Helpers that keep no state apart from one conversion table built on first use. A URL is read by
// two independent routines: ResolveUrlProtocol picks out the protocol, and ParseConnectionUrl cuts
// the text from left to right into its outputs, merges in the caller's properties and takes the
// user and password from the merged list. The type rules rest on the switch in CanConvertSqlType,
// from which the bit table is computed, so the two cannot disagree. The other routines work on the
// interfaces, lists and texts passed to them.
[[noreturn]] void RaiseIncorrectUrl(const std::string& url) {
  throw EDbSQLException(Format(SIncorrectConnectionUrl, url));
}

// The value of `name` in the list, or `fallbackName`'s value when that is
// empty.
std::string ValueWithFallback(const TStrings& list, const char* name, const char* fallbackName) {
  std::string value = list.Values(name);
  if (value.empty()) value = list.Values(fallbackName);
  return value;
}

}  // namespace

std::string ResolveUrlProtocol(const std::string& url,
                               const std::vector<std::string>& supportedProtocols) {
  // Each cut leaves an empty string when its colon is missing, so "dbc", "dbc:x" and "dbc::db" all
  // end in the same error for an empty protocol.
  std::string afterScheme;
  if (auto colon = url.find(':'); colon != std::string::npos) afterScheme = url.substr(colon + 1);
  std::string protocol;
  if (auto colon = afterScheme.find(':'); colon != std::string::npos)
    protocol = afterScheme.substr(0, colon);
  if (protocol.empty()) RaiseIncorrectUrl(url);
  for (const std::string& supported : supportedProtocols)
    if (supported == protocol) return supported;
  throw EDbSQLException(Format(SUnsupportedProtocol, protocol));
}

void ParseConnectionUrl(const std::string& url, const TStrings* info, std::string& host,
                        int32_t& port, std::string& database, std::string& user,
                        std::string& password, TStrings& resultInfo) {
  // The outputs are reset before anything can throw, so a failed parse leaves no values of an
  // earlier call. `info` must not be the same list as `resultInfo`, because clearing would empty
  // it before it is merged.
  host = "localhost";
  port = 0;
  database.clear();
  user.clear();
  password.clear();
  resultInfo.Clear();

  // The scheme "dbc:" is not checked here; the driver accepted the URL by it.
  std::string rest = url.size() > 4 ? url.substr(4) : std::string();
  auto colon = rest.find(':');
  if (colon == std::string::npos) RaiseIncorrectUrl(url);
  rest.erase(0, colon + 1);

  if (rest.starts_with("//")) {
    rest.erase(0, 2);
    // Something must follow the host: "//h" fails here, and "//h?x=1" fails at the slash check
    // below. "//h/" passes and gives an empty database.
    auto end = rest.find_first_of("/:?");
    if (end == std::string::npos) RaiseIncorrectUrl(url);
    host = rest.substr(0, end);
    rest.erase(0, end);
    if (rest.starts_with(":")) {
      rest.erase(0, 1);
      auto portEnd = rest.find_first_of("/?");
      if (portEnd == std::string::npos) RaiseIncorrectUrl(url);
      port = StrToInt(rest.substr(0, portEnd));
      rest.erase(0, portEnd);
    }
    if (!rest.starts_with("/")) RaiseIncorrectUrl(url);
    // Just one slash is dropped, so "//h//data/x" keeps the absolute path "/data/x" as its
    // database.
    rest.erase(0, 1);
  }

  // Without a "//" part the host and port keep their defaults, and all the text before the
  // question mark is the database.
  auto question = rest.find('?');
  if (question == std::string::npos) {
    database = rest;
  } else {
    database = rest.substr(0, question);
    std::string properties = rest.substr(question + 1);
    std::size_t start = 0;
    // Empty pieces are skipped: "a=1;;b=2" adds "a=1" and "b=2". Setting `start` one past `end`
    // also ends the loop, since the last piece ends at size() and `start` then exceeds it.
    while (start <= properties.size()) {
      auto end = properties.find(';', start);
      if (end == std::string::npos) end = properties.size();
      if (end > start) resultInfo.Add(properties.substr(start, end - start));
      start = end + 1;
    }
  }

  if (info) resultInfo.AddStrings(info);

  // Both names are looked up in the merged list, so a "UID" from `info` wins even over a
  // "username" in the URL.
  user = ValueWithFallback(resultInfo, "UID", "username");
  password = ValueWithFallback(resultInfo, "PWD", "password");
}

std::string GetStatementProperty(IDbStatement* statement, const std::string& name,
                                 const std::string& defaultValue) {
  std::string value = statement->GetParameters()->Values(name);
  if (value.empty()) {
    Ref<IDbConnection> connection = statement->GetConnection();
    // A statement without a connection goes straight to the default. An empty option on the
    // statement cannot hide a value set on the connection.
    if (connection) value = connection->GetParameters()->Values(name);
  }
  return value.empty() ? defaultValue : value;
}

bool CanConvertSqlType(TDbSQLType initialType, TDbSQLType resultType) {
  switch (resultType) {
    case stBoolean:
    case stByte:
    case stShort:
    case stInteger:
    case stLong:
    case stFloat:
    case stDouble:
    case stBigDecimal:
      // This range test relies on the order of TDbSQLType: the numeric types and the two string
      // types lie between stBoolean (1) and stUnicodeString (10), while stUnknown, bytes, dates
      // and streams fall outside. A type inserted into that range becomes convertible to numbers.
      return initialType >= stBoolean && initialType <= stUnicodeString;
    case stString:
    case stUnicodeString:
      // Anything can be read as text, even a value of stUnknown.
      return true;
    case stBytes:
      return initialType == stString || initialType == stUnicodeString || initialType == stBytes ||
             initialType == stAsciiStream || initialType == stUnicodeStream ||
             initialType == stBinaryStream;
    case stDate:
      return initialType == stString || initialType == stUnicodeString || initialType == stDate ||
             initialType == stTimestamp;
    case stTime:
      return initialType == stString || initialType == stUnicodeString || initialType == stTime ||
             initialType == stTimestamp;
    case stTimestamp:
      return initialType == stString || initialType == stUnicodeString || initialType == stDate ||
             initialType == stTime || initialType == stTimestamp;
    case stAsciiStream:
    case stUnicodeStream:
    case stBinaryStream:
      return initialType == resultType;
    default:
      return false;
  }
}

uint32_t ConvertibleSqlTypes(TDbSQLType initialType) {
  // Built once, on the first call; the language makes that initialization thread-safe. The 18
  // types fit in 32 bits. Example: stDate can be read as types 9, 10, 12 and 14, which gives 512 +
  // 1024 + 4096 + 16384 = 0x5600.
  static const auto masks = [] {
    std::array<uint32_t, stBinaryStream + 1> table{};
    for (int from = stUnknown; from <= stBinaryStream; ++from)
      for (int to = stUnknown; to <= stBinaryStream; ++to)
        if (CanConvertSqlType(static_cast<TDbSQLType>(from), static_cast<TDbSQLType>(to)))
          table[static_cast<size_t>(from)] |= uint32_t{1} << to;
    return table;
  }();
  return initialType <= stBinaryStream ? masks[initialType] : 0;
}

std::string GetSqlTypeName(TDbSQLType sqlType) {
  // The names are indexed by the enumeration's value, so their order must follow TDbSQLType
  // exactly.
  static const char* const kNames[] = {
      "Unknown", "Boolean", "Byte",       "Short",       "Integer",       "Long",
      "Float",   "Double",  "BigDecimal", "String",      "UnicodeString", "Bytes",
      "Date",    "Time",    "Timestamp",  "AsciiStream", "UnicodeStream", "BinaryStream"};
  unsigned index = static_cast<unsigned>(sqlType);
  return index < std::size(kNames) ? kNames[index] : "Unknown";
}

void ReraiseAsSqlException(const std::exception& error) {
  // A new exception is built instead of passing on the caught one, so a class derived from
  // EDbSQLException arrives as plain EDbSQLException.
  if (auto sqlError = dynamic_cast<const EDbSQLException*>(&error))
    throw EDbSQLException(sqlError->ErrorCode(), sqlError->Message(), sqlError->SqlState());
  throw EDbSQLException(error.what());
}

void CopyColumnInfoList(const TDbColumnInfoList& from, TDbColumnInfoList& to) {
  // The two lists must be different: Count is read again on every pass, so appending to the list
  // being read would never end. Fields are copied one by one, and a field added to TDbColumnInfo
  // needs its own line here.
  for (int i = 0; i < from.Count(); ++i) {
    const TDbColumnInfo* source = from.Column(i);
    auto* copy = new TDbColumnInfo;
    copy->AutoIncrement = source->AutoIncrement;
    copy->CaseSensitive = source->CaseSensitive;
    copy->Searchable = source->Searchable;
    copy->Currency = source->Currency;
    copy->Nullable = source->Nullable;
    copy->Signed = source->Signed;
    copy->ColumnDisplaySize = source->ColumnDisplaySize;
    copy->ColumnLabel = source->ColumnLabel;
    copy->ColumnName = source->ColumnName;
    copy->SchemaName = source->SchemaName;
    copy->Precision = source->Precision;
    copy->Scale = source->Scale;
    copy->TableName = source->TableName;
    copy->CatalogName = source->CatalogName;
    copy->ColumnType = source->ColumnType;
    copy->ReadOnly = source->ReadOnly;
    copy->Writable = source->Writable;
    copy->DefinitelyWritable = source->DefinitelyWritable;
    copy->Exact = source->Exact;
    copy->WidthBound = source->WidthBound;
    to.Add(copy);
  }
}

std::vector<std::string> QueryFirstColumn(IDbConnection* connection, const std::string& sql,
                                          const std::vector<std::string>& parameters) {
  Ref<IDbPreparedStatement> query = connection->PrepareStatement(sql);
  // Parameter markers count from 1, the vector from 0.
  for (size_t i = 0; i < parameters.size(); ++i)
    query->SetString(static_cast<int32_t>(i) + 1, parameters[i]);
  std::vector<std::string> values;
  Ref<IDbResultSet> rs = query->ExecuteQueryPrepared();
  while (rs->Next()) values.push_back(rs->GetString(1));
  rs->Close();
  query->Close();
  return values;
}

bool IsUtf8CodePage(const std::string& codePage) {
  std::string name;
  for (char c : UpperCase(Trim(codePage)))
    if (c != '-' && c != '_') name += c;
  // "utf8mb4" has become "UTF8MB4" and matches by its prefix; "UNICODE_FSS" has become
  // "UNICODEFSS". The names without that prefix must match whole, so that other names beginning
  // with "UNICODE" are not taken for UTF-8.
  return name.rfind("UTF8", 0) == 0 || name == "UNICODE" || name == "UNICODEFSS" ||
         name == "AL32UTF8";
}

size_t CharacterCount(std::string_view text, bool utf8) {
  if (!utf8) return text.size();
  // Bytes of the form 10xxxxxx continue a character and are not counted: C3 A9 counts once, for
  // C3. The text is not validated.
  size_t count = 0;
  for (char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  return count;
}
