// The catalog of a MariaDB or MySQL server, asked about a result's table.

#include "db/drivers/kit/mariadb_tables.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <string_view>
#include <utility>

#include "db/dbc/dbc_utils.h"

// The first column that names a table decides for the whole result; expression columns, which name
// none, are passed over. The answer is kept under the database as the result gives it, which may
// be empty, and is stored only after the query has run, so a query that throws leaves nothing
// behind.
bool TDbMariaDbTableEngines::RollsBack(IDbConnection* connection, IDbResultSetMetadata* metadata) {
  for (int32_t i = 1; i <= metadata->GetColumnCount(); ++i) {
    const std::string table = metadata->GetTableName(i);
    if (table.empty()) continue;
    // The server names a column's database as its catalog (some clients
    // as its schema); none: the connection's own.
    std::string database = metadata->GetCatalogName(i);
    if (database.empty()) database = metadata->GetSchemaName(i);
    const auto key = std::make_pair(database, table);
    if (const auto known = known_.find(key); known != known_.end()) return known->second;
    // NULLIF turns an empty database into NULL, so COALESCE falls back to DATABASE(); a named one
    // is compared as it is.
    Ref<IDbPreparedStatement> query = connection->PrepareStatement(
        "SELECT e.TRANSACTIONS FROM information_schema.TABLES t JOIN information_schema.ENGINES e "
        "ON e.ENGINE = t.ENGINE WHERE t.TABLE_SCHEMA = COALESCE(NULLIF(?, ''), DATABASE()) AND "
        "t.TABLE_NAME = ?");
    query->SetString(1, database);
    query->SetString(2, table);
    Ref<IDbResultSet> rs = query->ExecuteQueryPrepared();
    // No row, as for a view, gives false just as an engine without transactions does, and that
    // false is remembered too.
    const bool rollsBack = rs->Next() && rs->GetString(1) == "YES";
    rs->Close();
    query->Close();
    known_.emplace(key, rollsBack);
    return rollsBack;
  }
  return true;
}

// The bare column in BETWEEN leaves its index usable, while the CAST compares what the session
// reads. For a value of 02:30 the range runs from 23:30 the day before to 05:30. DATETIME(6) keeps
// the microseconds in the comparison. The name goes in as given, so it must already be quoted.
std::string MariaDbSessionMomentTerm(const std::string& quotedName) {
  return "(" + quotedName + " BETWEEN ? - INTERVAL 3 HOUR AND ? + INTERVAL 3 HOUR AND CAST(" +
         quotedName + " AS DATETIME(6))=?)";
}

bool MariaDbReturnsInsertedRows(const std::string& serverText) {
  if (serverText.find("MariaDB") == std::string::npos) return false;
  // The first "major.minor" of the text.
  for (size_t at = 0; at < serverText.size(); ++at) {
    // Digits are looked for from the left, so words before the version do not matter.
    if (!std::isdigit(static_cast<unsigned char>(serverText[at]))) continue;
    size_t end = at;
    int major = 0, minor = 0;
    while (end < serverText.size() && std::isdigit(static_cast<unsigned char>(serverText[end])))
      major = major * 10 + (serverText[end++] - '0');
    // A number with no dot after it is not a version; the search goes on behind it.
    if (end >= serverText.size() || serverText[end] != '.') {
      at = end;
      continue;
    }
    ++end;
    while (end < serverText.size() && std::isdigit(static_cast<unsigned char>(serverText[end])))
      minor = minor * 10 + (serverText[end++] - '0');
    // The parts are compared as numbers, not as text: "10.11" gives minor 11, which passes, and
    // "10.4" does not, while a major of 11 passes with any minor.
    return major > 10 || (major == 10 && minor >= 5);
  }
  return false;
}

std::vector<std::string> MariaDbBeforeInsertTriggers(IDbConnection* connection,
                                                     const std::string& database,
                                                     const std::string& table) {
  return QueryFirstColumn(
      connection,
      "SELECT ACTION_STATEMENT FROM information_schema.TRIGGERS WHERE EVENT_OBJECT_SCHEMA = "
      "COALESCE(NULLIF(?, ''), DATABASE()) AND EVENT_OBJECT_TABLE = ? AND ACTION_TIMING = "
      "'BEFORE' AND EVENT_MANIPULATION = 'INSERT'",
      {database, table});
}

namespace {

// A name in backquotes at `at` (a backquote inside doubled), `at` moved
// past it; false where none begins there.
bool ReadQuotedName(const std::string& text, size_t& at, std::string& name) {
  // `a``b` is read as a`b. When the closing backquote is missing the result is false and `at`
  // stays where it was, though `name` may hold part of the text; callers use it only on true.
  if (at >= text.size() || text[at] != '`') return false;
  name.clear();
  for (size_t i = at + 1; i < text.size(); ++i) {
    if (text[i] != '`') {
      name += text[i];
    } else if (i + 1 < text.size() && text[i + 1] == '`') {
      name += '`';
      ++i;
    } else {
      at = i + 1;
      return true;
    }
  }
  return false;
}

// Only the text is lowered, so `word` must be given in lower case: " as " then matches " AS " in a
// definition.
bool StartsAt(const std::string& text, size_t at, const char* word) {
  const std::string_view w(word);
  if (at + w.size() > text.size()) return false;
  for (size_t i = 0; i < w.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[at + i])) != w[i]) return false;
  return true;
}

// A view column that is a column of a table (or view): its name in the
// view, and the table's database, name and column.
struct TViewColumnOrigin {
  // ViewColumnOrigins fills these by position, so their order matters.
  std::string Name, Database, Table, Column;
};

// The tables a view's definition names as `db`.`t`, by their names.
std::map<std::string, std::string> NamedTables(const std::string& definition) {
  std::map<std::string, std::string> tables;
  char quote = 0;
  for (size_t at = 0; at < definition.size();) {
    const char c = definition[at];
    // Quoted strings are skipped whole, so that a backquote inside a literal does not start a
    // name.
    if (quote) {
      if (c == '\\')
        ++at;
      else if (c == quote)
        quote = 0;
      ++at;
    } else if (c == '\'' || c == '"') {
      quote = c;
      ++at;
    } else if (c == '`') {
      std::vector<std::string> parts;
      std::string part;
      while (ReadQuotedName(definition, at, part)) {
        parts.push_back(part);
        if (at >= definition.size() || definition[at] != '.') break;
        ++at;
      }
      // A backquote that is never closed leaves `at` unmoved; without this exit the loop would not
      // end.
      if (parts.empty()) break;
      // Only names of exactly two parts are kept; a column written `db`.`t`.`c` has three and adds
      // nothing.
      if (parts.size() == 2) tables.emplace(parts[1], parts[0]);
    } else {
      ++at;
    }
  }
  return tables;
}

// The columns of a view's definition as the server keeps it ("select
// `db`.`t`.`c` AS `name`,... from `db`.`t`", a view's columns named
// `v`.`c`): those that are a plain column of a table. Any other expression
// is passed over up to the next item.
std::vector<TViewColumnOrigin> ViewColumnOrigins(const std::string& definition,
                                                 const std::string& database) {
  std::vector<TViewColumnOrigin> origins;
  if (!StartsAt(definition, 0, "select ")) return origins;
  const std::map<std::string, std::string> tables = NamedTables(definition);
  // The select list begins right after the seven characters of "select ".
  size_t at = 7;
  while (at < definition.size()) {
    // The item is read ahead with `end`, so that `at` still marks its start if it proves to be
    // another expression and has to be scanned again.
    size_t end = at;
    std::vector<std::string> parts;
    std::string part;
    while (ReadQuotedName(definition, end, part)) {
      parts.push_back(part);
      if (end < definition.size() && definition[end] == '.')
        ++end;
      else
        break;
    }
    std::string name;
    // A two-part `v`.`c` lacks its database: it is taken from the names found in the definition,
    // else the view's own database is assumed.
    if (parts.size() == 2) {
      const auto named = tables.find(parts[0]);
      parts.insert(parts.begin(), named != tables.end() ? named->second : database);
    }
    if (parts.size() == 3 && StartsAt(definition, end, " as ")) {
      size_t after = end + 4;
      if (ReadQuotedName(definition, after, name) &&
          (after == definition.size() || definition[after] == ',' ||
           StartsAt(definition, after, " from "))) {
        origins.push_back({name, parts[0], parts[1], parts[2]});
        // Without a comma the select list is over, and what follows names tables, not columns.
        if (after == definition.size() || definition[after] != ',') break;
        at = after + 1;
        continue;
      }
    }
    // Another expression: up to the next comma or FROM outside
    // parentheses and quotes.
    int depth = 0;
    char quote = 0;
    size_t i = at;
    for (; i < definition.size(); ++i) {
      const char c = definition[i];
      if (quote) {
        // A backslash escapes the next character in a string but not in a backquoted name. A
        // doubled quote needs no case of its own: it closes and reopens at once.
        if (c == '\\' && quote != '`')
          ++i;
        else if (c == quote)
          quote = 0;
      } else if (c == '\'' || c == '"' || c == '`') {
        quote = c;
      } else if (c == '(') {
        ++depth;
      } else if (c == ')') {
        --depth;
      } else if (depth == 0 && (c == ',' || StartsAt(definition, i, " from "))) {
        // In "concat(`a`,`b`) AS `x`,`d`..." the comma between the arguments stands at depth 1 and
        // is passed; the one after `x` ends the item.
        break;
      }
    }
    if (i >= definition.size() || definition[i] != ',') break;
    at = i + 1;
  }
  return origins;
}

// Asks first whether the name is a view. A table's columns are read straight from the catalog; a
// view's are traced to the tables below by calling this again one level deeper. The depth limit is
// checked only after the table case, so a table at depth 8 is still read while a view there adds
// nothing.
void LearnServerColumns(IDbConnection* connection, const std::string& database,
                        const std::string& table, int depth, bool viewOnly,
                        TDbMariaDbServerColumns& learnt) {
  const std::vector<std::string> definition = QueryFirstColumn(
      connection,
      "SELECT VIEW_DEFINITION FROM information_schema.VIEWS WHERE TABLE_SCHEMA = "
      "COALESCE(NULLIF(?, ''), DATABASE()) AND TABLE_NAME = ?",
      {database, table});
  if (definition.empty()) {
    if (viewOnly) return;
    Ref<IDbPreparedStatement> query = connection->PrepareStatement(
        "SELECT COLUMN_NAME, COALESCE(GENERATION_EXPRESSION, ''), EXTRA FROM "
        "information_schema.COLUMNS WHERE TABLE_SCHEMA = COALESCE(NULLIF(?, ''), DATABASE()) "
        "AND TABLE_NAME = ?");
    query->SetString(1, database);
    query->SetString(2, table);
    Ref<IDbResultSet> rs = query->ExecuteQueryPrepared();
    while (rs->Next()) {
      // A generation expression marks a computed column; a NULL one was made empty by the query.
      if (!rs->GetString(2).empty()) learnt.Computed.push_back(rs->GetString(1));
      std::string extra = rs->GetString(3);
      std::transform(extra.begin(), extra.end(), extra.begin(),
                     [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      if (extra.find("auto_increment") != std::string::npos)
        learnt.Numbered.push_back(rs->GetString(1));
    }
    rs->Close();
    query->Close();
    return;
  }
  // A view over views is followed down a bounded number of them.
  if (depth >= 8) return;
  // Each table below is asked about once for this view, however many of the columns come from it.
  std::map<std::pair<std::string, std::string>, TDbMariaDbServerColumns> below;
  for (const TViewColumnOrigin& origin : ViewColumnOrigins(definition.front(), database)) {
    const auto key = std::make_pair(origin.Database, origin.Table);
    auto found = below.find(key);
    if (found == below.end()) {
      found = below.emplace(key, TDbMariaDbServerColumns()).first;
      // `viewOnly` is false from here down: the flags themselves lie with the tables under the
      // view.
      LearnServerColumns(connection, origin.Database, origin.Table, depth + 1, false,
                         found->second);
    }
    const auto has = [&](const std::vector<std::string>& names) {
      return std::find(names.begin(), names.end(), origin.Column) != names.end();
    };
    // The flag is found by the column's name below but recorded under the view's name: with
    // `t`.`id` AS `no` and a numbered `id`, "no" is added.
    if (has(found->second.Computed)) learnt.Computed.push_back(origin.Name);
    if (has(found->second.Numbered)) learnt.Numbered.push_back(origin.Name);
  }
}

}  // namespace

TDbMariaDbServerColumns MariaDbServerColumns(IDbConnection* connection,
                                             const std::string& database,
                                             const std::string& table) {
  TDbMariaDbServerColumns learnt;
  LearnServerColumns(connection, database, table, 0, false, learnt);
  return learnt;
}

TDbMariaDbServerColumns MariaDbViewServerColumns(IDbConnection* connection,
                                                 const std::string& database,
                                                 const std::string& view) {
  TDbMariaDbServerColumns learnt;
  LearnServerColumns(connection, database, view, 0, true, learnt);
  return learnt;
}

std::string MariaDbStoredText(const std::string& text, int32_t width, bool fixed, bool utf8) {
  std::string stored = text;
  // The first `width` characters.
  size_t characters = 0, end = 0;
  for (; end < stored.size(); ++end) {
    // In UTF-8 a byte of the form 10xxxxxx continues a character and is not counted.
    const bool begins = !utf8 || (static_cast<unsigned char>(stored[end]) & 0xC0) != 0x80;
    // Stops at the first byte of the character after the last one kept. With width 2, "aéb" is cut
    // before "b" at byte 3, so é stays whole. A negative width counts as 0.
    if (begins && characters++ == static_cast<size_t>(std::max(width, 0))) break;
  }
  stored.resize(end);
  // Blanks are dropped after the cut, so a CHAR(3) given "ab cd" reads back as "ab".
  if (fixed)
    while (!stored.empty() && stored.back() == ' ') stored.pop_back();
  return stored;
}

// Two passes over the columns: the first accepts only writable ones, the second any column with a
// table and a name. A null `metadata` or `convertor` skips both. `table` is put in as given; only
// the column is quoted here.
std::string MariaDbInsertOfDefaults(const std::string& table, IDbResultSetMetadata* metadata,
                                    IDbIdentifierConvertor* convertor) {
  // (Without a writable one, a column the server numbers or computes: it
  // takes DEFAULT too.)
  for (const bool writableOnly : {true, false})
    for (int32_t i = 1; metadata && convertor && i <= metadata->GetColumnCount(); ++i)
      if (!metadata->GetTableName(i).empty() && !metadata->GetColumnName(i).empty() &&
          (!writableOnly || metadata->IsWritable(i)))
        return "INSERT INTO " + table + " (" + convertor->Quote(metadata->GetColumnName(i)) +
               ") VALUES (DEFAULT)";
  return "INSERT INTO " + table + " () VALUES ()";
}
