// MySQL statement analyser: the keyword lists, and telling what a statement
// does from its first words.

#include "db/drivers/mysql/mysql_statement_analyser.h"

#include <cctype>

#include "platform/rtl/string_list.h"

// Holds the word lists of the MySQL statement analyser and, apart from them, judges a statement by
// scanning its words without parsing it in full. TStatementScanner cuts the text into tokens, and
// small helpers on top of it skip optional words and read table names.
// MySqlStatementReturnsNoRows() tells whether a query can be refused before it runs, and
// MySqlCatalogChange() names the tables whose cached catalog a definition statement outdates. Both
// first strip a leading SET STATEMENT ... FOR. When in doubt the first answers false and the
// second ccEverything.
TDbMySQLStatementAnalyser::TDbMySQLStatementAnalyser() {
  SectionNames = ArrayToStrings({"SELECT", "UPDATE", "DELETE", "INSERT", "FROM", "WHERE", "INTO",
                                 "GROUP*BY", "HAVING", "ORDER*BY", "FOR*UPDATE", "LIMIT", "OFFSET",
                                 "INTO*OUTFILE", "INTO*DUMPFILE", "PROCEDURE", "LOCK*IN*SHARE"});
  SelectOptions =
      ArrayToStrings({"DISTINCT", "ALL", "DISTINCTROW", "STRAIGHT_JOIN", "SQL_SMALL_RESULT",
                      "SQL_BIG_RESULT", "SQL_BUFFER_RESULT", "HIGH_PRIORITY"});
  FromJoins = ArrayToStrings(
      {"NATURAL", "RIGHT", "LEFT", "INNER", "OUTER", "JOIN", "STRAIGHT_JOIN", "CROSS"});
  FromClauses = ArrayToStrings({"ON", "USING", "USE", "IGNORE"});
}

// --- The scan of a statement's first words ---------------------------------

namespace {

// A word or a quoted name of the statement, or one punctuation character.
struct TScanToken {
  std::string Text;  // words upper-cased (ASCII), quoted names unquoted
  // Set only for unquoted words, so a column named `from` is never taken for a keyword. With both
  // flags false the token is punctuation, a string or, when Text is empty, the end.
  bool Word = false;
  bool Quoted = false;
};

// Walks forward over a view of the text, which must outlive the scanner. Looking ahead is done by
// saving Position() and going back with SetPosition().
class TStatementScanner {
 public:
  // `backslashEscapes`: a backslash in a string escapes the next character
  // (a session without them doubles a quote instead).
  explicit TStatementScanner(std::string_view sql, bool backslashEscapes = true)
      : sql_(sql), backslashEscapes_(backslashEscapes) {}

  // The next token; empty at the end.
  TScanToken Next() {
    SkipBlanksAndComments();
    TScanToken token;
    if (pos_ >= sql_.size()) return token;
    const char c = sql_[pos_];
    if (c == '`') {
      token.Quoted = true;
      ++pos_;
      while (pos_ < sql_.size()) {
        if (sql_[pos_] == '`') {
          // A doubled back quote stands for one inside the name: `a``b` is read as a`b.
          if (pos_ + 1 < sql_.size() && sql_[pos_ + 1] == '`') {
            token.Text += '`';
            pos_ += 2;
            continue;
          }
          ++pos_;
          break;
        }
        token.Text += sql_[pos_++];
      }
      return token;
    }
    if (IsWordChar(c)) {
      token.Word = true;
      while (pos_ < sql_.size() && IsWordChar(sql_[pos_]))
        token.Text += static_cast<char>(std::toupper(static_cast<unsigned char>(sql_[pos_++])));
      return token;
    }
    if (c == '\'' || c == '"') {
      // A string: skipped whole, as one token.
      const char quote = c;
      ++pos_;
      while (pos_ < sql_.size() && sql_[pos_] != quote) {
        // Steps over the backslash here and over the escaped character below, so \' does not end
        // the string. A doubled quote needs no case of its own: 'it''s' comes out as two string
        // tokens.
        if (backslashEscapes_ && sql_[pos_] == '\\') ++pos_;
        ++pos_;
      }
      // For an unclosed string this moves past the end of the text, so positions must be tested
      // with < or >=, never for equality with the size.
      ++pos_;
      // The same mark stands for either kind of quote. It is not empty, so loops that run to the
      // end go on, and no word inside a string can match a keyword.
      token.Text.assign(1, '\'');
      return token;
    }
    token.Text = std::string(1, c);
    ++pos_;
    return token;
  }

  // The next token's name as the server stores it (a word keeps its case).
  bool NextName(std::string& name) {
    SkipBlanksAndComments();
    // Taken after the blanks, so that the substring below is exactly the word as written, before
    // Next() upper-cases it.
    const size_t start = pos_;
    TScanToken token = Next();
    if (token.Quoted) {
      name = token.Text;
      return true;
    }
    if (!token.Word) return false;
    name = std::string(sql_.substr(start, pos_ - start));
    return true;
  }

  // "name" or "db.name" into `table`.
  bool NextTableName(TDbMySQLTableName& table) {
    std::string first;
    if (!NextName(first)) return false;
    const size_t saved = pos_;
    SkipBlanksAndComments();
    if (pos_ < sql_.size() && sql_[pos_] == '.') {
      ++pos_;
      std::string second;
      if (!NextName(second)) return false;
      // Blanks and comments around the dot are allowed: "shop . Orders" gives shop and Orders,
      // while a plain "Orders" gets an empty first part.
      table = {first, second};
      return true;
    }
    // Back to just behind the name, as if the look for a dot had not happened.
    pos_ = saved;
    table = {std::string(), first};
    return true;
  }

  size_t Position() const { return pos_; }
  void SetPosition(size_t pos) { pos_ = pos; }

 private:
  static bool IsWordChar(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    // Bytes from 0x80 up count as word characters, which keeps names in UTF-8 whole.
    return std::isalnum(u) || c == '_' || c == '$' || u >= 0x80;
  }

  void SkipBlanksAndComments() {
    while (pos_ < sql_.size()) {
      const char c = sql_[pos_];
      if (std::isspace(static_cast<unsigned char>(c))) {
        ++pos_;
      } else if (c == '#' || (c == '-' && pos_ + 2 < sql_.size() && sql_[pos_ + 1] == '-' &&
                              std::isspace(static_cast<unsigned char>(sql_[pos_ + 2])))) {
        while (pos_ < sql_.size() && sql_[pos_] != '\n') ++pos_;
      } else if (c == '/' && pos_ + 1 < sql_.size() && sql_[pos_ + 1] == '*' &&
                 (pos_ + 2 >= sql_.size() || sql_[pos_ + 2] != '!')) {
        const size_t end = sql_.find("*/", pos_ + 2);
        pos_ = end == std::string_view::npos ? sql_.size() : end + 2;
      } else {
        break;
      }
    }
  }

  std::string_view sql_;
  bool backslashEscapes_;
  size_t pos_ = 0;
};

bool IsOneOf(const std::string& word, std::initializer_list<const char*> words) {
  // Compares exactly: the lists must be in upper case, as the scanner's words are.
  for (const char* w : words)
    if (word == w) return true;
  return false;
}

// Reads words while they are among `words`; returns the first that is not.
TScanToken SkipWords(TStatementScanner& scanner, TScanToken token,
                     std::initializer_list<const char*> words) {
  while (token.Word && IsOneOf(token.Text, words)) token = scanner.Next();
  return token;
}

// Skips "IF [NOT] EXISTS" at the scanner's position.
void SkipIfExists(TStatementScanner& scanner) {
  // Anything short of the full phrase puts the scanner back, so that the words can still be read
  // as a name.
  const size_t saved = scanner.Position();
  TScanToken token = scanner.Next();
  if (token.Word && token.Text == "IF") {
    token = scanner.Next();
    if (token.Word && token.Text == "NOT") token = scanner.Next();
    if (token.Word && token.Text == "EXISTS") return;
  }
  scanner.SetPosition(saved);
}

// Table names separated by commas; false when one cannot be read.
bool TableList(TStatementScanner& scanner, std::vector<TDbMySQLTableName>& tables) {
  do {
    TDbMySQLTableName table;
    if (!scanner.NextTableName(table)) return false;
    // Names read before a failure stay in the list; the caller has to remove them.
    tables.push_back(table);
    const size_t saved = scanner.Position();
    if (scanner.Next().Text != ",") {
      // Leaves the token after the last name unread: "a, b CASCADE" yields a and b and stops
      // before CASCADE.
      scanner.SetPosition(saved);
      return true;
    }
  } while (true);
}

// The statement itself of "SET STATEMENT var=value, ... FOR statement"; any
// other text as it is.
std::string_view WithoutStatementSettings(std::string_view sql) {
  TStatementScanner scanner(sql);
  TScanToken token = scanner.Next();
  if (!token.Word || token.Text != "SET") return sql;
  token = scanner.Next();
  if (!token.Word || token.Text != "STATEMENT") return sql;
  // "SET STATEMENT x=1 FOR DROP TABLE t" leaves " DROP TABLE t", a view into the same text.
  // Without a FOR the whole text is returned.
  for (token = scanner.Next(); !token.Text.empty(); token = scanner.Next())
    if (token.Word && token.Text == "FOR") return sql.substr(scanner.Position());
  return sql;
}

}  // namespace

bool MySqlStatementReturnsNoRows(std::string_view sql, bool backslashEscapes) {
  sql = WithoutStatementSettings(sql);
  TStatementScanner scanner(sql, backslashEscapes);
  const TScanToken first = scanner.Next();
  // A text that opens with something else, such as the parenthesis of "(SELECT 1)", is let
  // through.
  if (!first.Word) return false;
  if (IsOneOf(first.Text, {"INSERT", "REPLACE", "DELETE"})) {
    // These return rows with RETURNING.
    for (TScanToken token = scanner.Next(); !token.Text.empty(); token = scanner.Next())
      if (token.Word && token.Text == "RETURNING") return false;
    return true;
  }
  // Words not listed, such as SELECT, SHOW or CALL, answer false; ExecuteQuery() still checks the
  // field count after running them.
  return IsOneOf(first.Text, {"UPDATE", "CREATE", "DROP",     "ALTER",     "RENAME",  "TRUNCATE",
                              "SET",    "GRANT",  "REVOKE",   "LOCK",      "UNLOCK",  "START",
                              "BEGIN",  "COMMIT", "ROLLBACK", "SAVEPOINT", "RELEASE", "USE",
                              "LOAD",   "DO",     "FLUSH",    "KILL"});
}

TDbMySQLCatalogChange MySqlCatalogChange(std::string_view sql,
                                         std::vector<TDbMySQLTableName>& tables) {
  sql = WithoutStatementSettings(sql);
  TStatementScanner scanner(sql);
  const TScanToken first = scanner.Next();
  if (!first.Word || !IsOneOf(first.Text, {"CREATE", "DROP", "ALTER", "RENAME", "TRUNCATE"}))
    return ccNone;
  // The caller's list may already hold names; only those added from here on are taken back on
  // failure.
  const size_t before = tables.size();
  TScanToken token = scanner.Next();
  bool read = false;
  if (first.Text == "TRUNCATE") {
    if (token.Word && token.Text == "TABLE") {
      read = TableList(scanner, tables);
    } else {
      // The word just read was not TABLE and may be the name itself, as in "TRUNCATE t", so the
      // scan starts over behind TRUNCATE.
      scanner = TStatementScanner(sql);
      scanner.Next();
      read = TableList(scanner, tables);
    }
  } else if (first.Text == "RENAME") {
    if (token.Word && token.Text == "TABLE") {
      // a TO b [, c TO d]...
      do {
        TDbMySQLTableName from, to;
        if (!scanner.NextTableName(from)) break;
        const TScanToken keyword = scanner.Next();
        if (!keyword.Word || keyword.Text != "TO" || !scanner.NextTableName(to)) break;
        // Both names are recorded, since the old one is gone and the new one now means another
        // table.
        tables.push_back(from);
        tables.push_back(to);
        const size_t saved = scanner.Position();
        if (scanner.Next().Text != ",") {
          scanner.SetPosition(saved);
          read = true;
          break;
        }
      } while (true);
    }
  } else {
    token = SkipWords(scanner, token,
                      {"OR", "REPLACE", "TEMPORARY", "ONLINE", "OFFLINE", "IGNORE", "UNIQUE",
                       "FULLTEXT", "SPATIAL"});
    if (token.Word && token.Text == "TABLE") {
      SkipIfExists(scanner);
      const size_t start = scanner.Position();
      if (first.Text == "ALTER") {
        // A renaming ALTER names its new table later on.
        for (TScanToken next = scanner.Next(); !next.Text.empty(); next = scanner.Next())
          if (next.Word && next.Text == "RENAME") return ccEverything;
        // The search for RENAME ran to the end of the text; the name is read from where it began.
        scanner.SetPosition(start);
      }
      if (first.Text == "DROP") {
        read = TableList(scanner, tables);
      } else {
        TDbMySQLTableName table;
        read = scanner.NextTableName(table);
        if (read) tables.push_back(table);
      }
    } else if (token.Word && token.Text == "INDEX") {
      // CREATE INDEX i [USING ...] ON t ... / DROP INDEX i ON t
      SkipIfExists(scanner);
      std::string index;
      if (scanner.NextName(index)) {
        // Passes over whatever stands between the index name and ON: "CREATE INDEX i USING BTREE
        // ON t (c)" yields t.
        for (TScanToken next = scanner.Next(); !next.Text.empty(); next = scanner.Next()) {
          if (next.Word && next.Text == "ON") {
            TDbMySQLTableName table;
            read = scanner.NextTableName(table);
            if (read) tables.push_back(table);
            break;
          }
        }
      }
    } else if (token.Word && IsOneOf(token.Text, {"USER", "ROLE", "FUNCTION", "PROCEDURE", "EVENT",
                                                  "SERVER", "TRIGGER"})) {
      // Nothing of a table's columns or keys changes.
      return ccNone;
    }
  }
  // Reached for a VIEW or DATABASE too, which no branch reads. In "DROP TABLE a, 'b'" the name a
  // was already added; it is removed again, because ccEverything covers it.
  if (!read) {
    tables.resize(before);
    return ccEverything;
  }
  return ccTables;
}
