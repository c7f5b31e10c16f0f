// Two random generators on every engine path, judged by the engine's own
// client:
//   SqlTextGeneratorTest  INSERT statements given to a dataset, built from
//       the dialect's pieces: parameters with names of Czech letters,
//       literals in every form the session reads (doubled quotes, backslash
//       escapes, double-quoted strings, national strings, E'' strings,
//       dollar quotes, alternative quoting), casts, comments of each kind
//       holding ":", "?", quotes and Czech letters, and a quoted column name
//       holding ":", "?" and "'", in a session drawn (cp1250 or UTF-8,
//       MySQL's NO_BACKSLASH_ESCAPES and ANSI_QUOTES, PostgreSQL's
//       standard_conforming_strings). The generator knows each value it
//       wrote or bound: the row the client reads must hold them.
//   ScriptGeneratorTest  scripts run by the script processor: inserts,
//       empty statements, comments, bodies of statements (a procedure,
//       EXECUTE BLOCK, DO) and delimiter changes (SET TERM). The script must
//       run without an error, run as many statements as it holds, and leave
//       the table holding the rows its inserts wrote.
// A failing case is shrunk and printed for the found cases at the end of
// this file.
//
//   MX_TEXT_GEN_SECONDS  how long each generator runs on each path (default 2)
//   MX_GEN_SEED          the run's seed (as the write path's generator; the
//                        test command takes it from the commit)
//   MX_GEN_SHRINK=0      reports a failing case as drawn, not shrunk

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "db/components/connection.h"
#include "db/components/query.h"
#include "db/components/sql_processor.h"
#include "platform/data/params.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/string_list.h"
#include "tests/db/conformance/client_judge.h"
#include "tests/db/conformance/generator_runner.h"

namespace sql_text_generator {
namespace {

using client_judge::JudgedTest;
using Clock = std::chrono::steady_clock;

int RunSeconds() { return EnvCount("MX_TEXT_GEN_SECONDS", 2); }

// A C++ string literal of a text (the system's cp1250 bytes escaped).
std::string CppText(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (u < 32 || u >= 127) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\x%02X\"\"", u);
      out += buffer;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// --- The engine path --------------------------------------------------------------

enum class TFamily { kMariaDB, kPostgreSQL, kSQLite, kFirebird };

struct TPath {
  TFamily Family;
  bool Ado;
  std::vector<generator::TCodePage> CodePages;  // the path's, the profile's own first
};

TPath PathOf(const TEngineProfile& engine) {
  const std::string family = client_judge::FamilyOf(engine);
  TPath path{TFamily::kSQLite, engine.Name.rfind("Ado", 0) == 0, engine.Generator.CodePages};
  if (family == "MariaDB") path.Family = TFamily::kMariaDB;
  if (family == "PostgreSQL") path.Family = TFamily::kPostgreSQL;
  if (family == "Firebird") path.Family = TFamily::kFirebird;
  return path;
}

// The session a case runs in.
struct TSession {
  bool Utf8 = false;  // the texts are UTF-8
  bool NoBackslashEscapes = false;  // MySQL
  bool AnsiQuotes = false;          // MySQL
  bool EscapeStrings = false;       // PostgreSQL: standard_conforming_strings off
  // The connection's "codepage" (one of the path's, whose texts Utf8
  // names); none: the profile's own, or the path's first of UTF-8 texts
  // where Utf8 says so.
  std::optional<std::string> CodePage = std::nullopt;

  // Whether a backslash escapes in a plain string.
  bool Backslashes(TFamily family) const {
    return (family == TFamily::kMariaDB && !NoBackslashEscapes) ||
           (family == TFamily::kPostgreSQL && EscapeStrings);
  }
  std::string Describe() const {
    return std::string(Utf8 ? "utf8" : "cp1250") +
           (CodePage ? " codepage=" + *CodePage : std::string()) +
           (NoBackslashEscapes ? " NO_BACKSLASH_ESCAPES" : "") +
           (AnsiQuotes ? " ANSI_QUOTES" : "") +
           (EscapeStrings ? " standard_conforming_strings=off" : "");
  }
};

// Connection components of the path, one per code page, kept for the run;
// each case sets its session's modes on them.
class TSessions {
 public:
  explicit TSessions(const TEngineProfile& engine) : engine_(engine), path_(PathOf(engine)) {}

  TDbConnection& For(const TSession& session) {
    // The session's code page where the path takes it, else the path's
    // first of UTF-8 texts where the session's are (null: the profile's).
    const generator::TCodePage* page = nullptr;
    for (const generator::TCodePage& p : path_.CodePages)
      if (session.CodePage && p.Name == *session.CodePage) page = &p;
    if (!page && session.Utf8) page = CodePageOf(engine_, true);
    std::unique_ptr<TDbConnection>& kept = kept_[page ? page->Name : std::string("\x01")];
    if (!kept) {
      kept = std::make_unique<TDbConnection>(nullptr);
      engine_.SetUpComponent(*kept);
      if (page) SetCodePage(*kept, *page);
    }
    kept->Connect();
    std::string setting;
    if (path_.Family == TFamily::kMariaDB) {
      std::string modes = session.NoBackslashEscapes ? "NO_BACKSLASH_ESCAPES" : "";
      if (session.AnsiQuotes) modes += std::string(modes.empty() ? "" : ",") + "ANSI_QUOTES";
      setting = "SET SESSION sql_mode = '" + modes + "'";
    }
    if (path_.Family == TFamily::kPostgreSQL)
      setting = std::string("SET standard_conforming_strings = ") +
                (session.EscapeStrings ? "off" : "on");
    if (!setting.empty()) kept->DbcConnection()->CreateStatement()->ExecuteUpdate(setting);
    return *kept;
  }

 private:
  const TEngineProfile& engine_;
  TPath path_;
  std::map<std::string, std::unique_ptr<TDbConnection>> kept_;
};

// --- Pieces of text --------------------------------------------------------------

// Characters of values, comments and names (cp1250: this file's literals are
// compiled to the system's code page). Line ends of every kind: a literal
// reaches the engine as written.
const std::vector<std::string>& ValueAlphabet() {
  static const std::vector<std::string> alphabet = {
      "a", "Z", "0", " ", "'", "\"", "\\", ":", "?", "::", ":x", "--", "/*", "*/", "#", ";", "$",
      "$$", "%", "_", "`", "č", "Ž", "š", "ť", "ě", "ů", "Ř", "\r\n", "\n", "\r", "{", "}", "!"};
  return alphabet;
}

const std::vector<std::string>& NameLetters() {
  static const std::vector<std::string> letters = {"a", "b", "x", "Q", "_", "1", "č", "ž", "š",
                                                   "ť", "Š", "Ť", "Ž", "ř", "ě", "á", "í", "ů"};
  return letters;
}

class TDraw {
 public:
  explicit TDraw(uint64_t seed) : random_(seed) {}
  int Below(int n) { return static_cast<int>(random_() % static_cast<uint64_t>(n)); }
  bool OneIn(int n) { return Below(n) == 0; }
  std::string Text(const std::vector<std::string>& alphabet, int most) {
    std::string text;
    const int length = Below(most + 1);
    for (int i = 0; i < length; ++i)
      text += alphabet[static_cast<size_t>(Below(static_cast<int>(alphabet.size())))];
    return text;
  }

 private:
  std::mt19937_64 random_;
};

// The forms of a literal.
enum TLiteralForm : int {
  lfQuoted,      // '...' (a quote doubled; a backslash doubled where it escapes)
  lfBackslash,   // '...' with \' and \\ (where a backslash escapes)
  lfDouble,      // "..." (MySQL without ANSI_QUOTES)
  lfNational,    // N'...'
  lfEscape,      // E'...' (PostgreSQL)
  lfDollar,      // $q$...$q$ (PostgreSQL)
  lfAlternative  // q'{...}' (Firebird)
};

// One value of the statement: a parameter or a literal.
struct TValuePiece {
  bool Param = true;
  std::string Name;  // of the parameter
  int Form = lfQuoted;
  std::string Value;
  bool Cast = false;
};

struct TTextCase {
  TSession Session;
  std::vector<TValuePiece> Values;    // of v1, v2 and the quoted column
  std::vector<std::string> Comments;  // after "(" and after each value but the last
};

// The quoted column: a name holding ":", "?", "'" and Czech letters (over
// ODBC, where the data source's driver finds the markers itself, without
// "?" and "'"); on MariaDB ended by a backslash, which escapes the closing
// quote of a string in double quotes but not of a name (ANSI_QUOTES).
std::string QuotedColumn(TFamily family, bool ado) {
  const std::string name = ado ? "v:3 čž" : "v:3?'čž";
  return family == TFamily::kMariaDB ? name + "\\" : name;
}

std::string QuoteName(const std::string& name, TFamily family, const TSession& session) {
  if (family == TFamily::kMariaDB && !session.AnsiQuotes) return "`" + name + "`";
  return "\"" + name + "\"";
}

// Whether the form can write the value in the session.
bool FormFits(int form, const std::string& value, TFamily family, bool ado,
              const TSession& session) {
  switch (form) {
    case lfQuoted:
      return true;
    case lfBackslash:
      return session.Backslashes(family);
    case lfDouble:
      return family == TFamily::kMariaDB && !session.AnsiQuotes;
    case lfNational:
      // (MySQL takes the bytes of N'' as UTF-8 whatever the session's
      // character set; PostgreSQL's N'' is a CHAR, whose trailing blanks
      // a VARCHAR drops.)
      return !ado && ((family == TFamily::kMariaDB && session.Utf8) ||
                      (family == TFamily::kPostgreSQL && (value.empty() || value.back() != ' ')));
    case lfEscape:
      return family == TFamily::kPostgreSQL;
    case lfDollar:
      return family == TFamily::kPostgreSQL && value.find('$') == std::string::npos;
    case lfAlternative:
      return family == TFamily::kFirebird && value.find("}'") == std::string::npos &&
             (value.empty() || value.back() != '}');
  }
  return false;
}

std::string Escaped(const std::string& value, char quote, bool backslashQuote, bool backslashes) {
  std::string out;
  for (char c : value) {
    if (c == '\\' && backslashes) {
      out += "\\\\";
    } else if (c == quote) {
      out += backslashQuote ? std::string("\\") + quote : std::string(2, quote);
    } else {
      out += c;
    }
  }
  return out;
}

std::string Literal(const TValuePiece& piece, TFamily family, const TSession& session) {
  const bool backslashes = session.Backslashes(family);
  const std::string& v = piece.Value;
  switch (piece.Form) {
    case lfBackslash:
      return "'" + Escaped(v, '\'', true, true) + "'";
    case lfDouble:
      return "\"" + Escaped(v, '"', false, backslashes) + "\"";
    case lfNational:
      return "N'" + Escaped(v, '\'', false, backslashes) + "'";
    case lfEscape:
      return "E'" + Escaped(v, '\'', true, true) + "'";
    case lfDollar:
      return "$q$" + v + "$q$";
    case lfAlternative:
      return "q'{" + v + "}'";
    default:
      return "'" + Escaped(v, '\'', false, backslashes) + "'";
  }
}

std::string Comment(TDraw& draw, TFamily family, bool ado) {
  const std::vector<std::string> alphabet = {"a", " ", ":", ":n", "?", "'", "\"", "č", "Ž",
                                             ";", "$", "`", "\\", "-", "*"};
  std::string text = draw.Text(alphabet, 6);
  const int kind = draw.Below(family == TFamily::kMariaDB && !ado ? 3 : 2);
  if (kind == 0) {
    // No "*/" inside, and no "/*" where comments nest; not "/*!" either.
    for (size_t at; (at = text.find('*')) != std::string::npos;) text.erase(at, 1);
    return "/* " + text + " */";
  }
  if (kind == 1) return "-- " + text + "\n";
  return "# " + text + "\n";
}

// The statement as the layer gets it, its parameters' names and values, and
// the row the client must read (cp1250 texts).
struct TRendered {
  std::string Sql;
  std::vector<std::pair<std::string, std::string>> Params;
  std::string Row;
};

TRendered Render(const TTextCase& c, const TPath& path, const std::string& table, int id) {
  const TFamily family = path.Family;
  TRendered r;
  const TSession& s = c.Session;
  auto comment = [&](size_t i) { return i < c.Comments.size() ? c.Comments[i] : std::string(); };
  r.Sql = "INSERT INTO " + table + " (id, v1, v2, " +
          QuoteName(QuotedColumn(family, path.Ado), family, s) + ") VALUES (" + comment(0) + ":id";
  r.Params.push_back({"id", std::to_string(id)});
  r.Row = std::to_string(id);
  for (size_t i = 0; i < c.Values.size(); ++i) {
    const TValuePiece& piece = c.Values[i];
    std::string expression;
    if (piece.Param) {
      expression = ":" + piece.Name;
      r.Params.push_back({piece.Name, piece.Value});
    } else {
      expression = Literal(piece, family, s);
    }
    if (piece.Cast)
      expression = "CAST(" + expression +
                   (family == TFamily::kMariaDB ? " AS CHAR(200))" : " AS VARCHAR(200))");
    r.Sql += ", " + comment(i + 1) + expression;
    r.Row += "|" + piece.Value;
  }
  r.Sql += ")";
  return r;
}

TTextCase DrawTextCase(uint64_t seed, const TPath& path) {
  TDraw draw(seed);
  TTextCase c;
  // Under the profile's own code page in half the cases, else one of the
  // path's.
  if (!path.CodePages.empty() && draw.OneIn(2)) {
    const generator::TCodePage& page =
        path.CodePages[static_cast<size_t>(draw.Below(static_cast<int>(path.CodePages.size())))];
    c.Session.Utf8 = page.Utf8;
    c.Session.CodePage = page.Name;
  }
  if (path.Family == TFamily::kMariaDB) {
    c.Session.NoBackslashEscapes = draw.OneIn(2);
    c.Session.AnsiQuotes = draw.OneIn(3);
  }
  if (path.Family == TFamily::kPostgreSQL) c.Session.EscapeStrings = draw.OneIn(2);
  std::vector<std::string> names;
  for (int i = 0; i < 3; ++i) {
    TValuePiece piece;
    piece.Param = draw.OneIn(2);
    // (A parameter's value is never empty: an empty text may be bound as
    // a null.)
    do {
      piece.Value = draw.Text(ValueAlphabet(), 8);
    } while (piece.Param && piece.Value.empty());
    piece.Cast = draw.OneIn(4);
    if (piece.Param) {
      // A name of letters, distinct from the others and from "id".
      const std::vector<std::string> first = {"a", "x", "Q", "_", "č", "ž", "Š"};
      do {
        piece.Name = first[static_cast<size_t>(draw.Below(7))] + draw.Text(NameLetters(), 5);
      } while (piece.Name == "id" ||
               std::find(names.begin(), names.end(), piece.Name) != names.end());
      names.push_back(piece.Name);
    } else {
      // Where a backslash escapes, a string with "\'" (read otherwise by
      // the other rule) is drawn every other time.
      piece.Form = lfBackslash;
      if (!FormFits(piece.Form, piece.Value, path.Family, path.Ado, c.Session) || draw.OneIn(2)) {
        do {
          piece.Form = draw.Below(7);
        } while (!FormFits(piece.Form, piece.Value, path.Family, path.Ado, c.Session));
      }
      if (piece.Form == lfBackslash && piece.Value.find('\'') == std::string::npos)
        piece.Value.insert(draw.OneIn(2) ? 0 : piece.Value.size(), "'");
    }
    c.Values.push_back(piece);
  }
  for (int i = 0; i < 4; ++i)
    c.Comments.push_back(draw.OneIn(3) ? Comment(draw, path.Family, path.Ado) : std::string());
  return c;
}

// A shrinking step: the first candidate that still fails (what `run` says
// went wrong is not ""), within the budget of runs, replaces `c`.
template <class TCase, class TRun>
bool TakeFirstFailing(const std::vector<TCase>& candidates, int& budget, TRun run, TCase& c) {
  for (const TCase& d : candidates) {
    if (--budget < 0) return false;
    if (!run(d).empty()) {
      c = d;
      return true;
    }
  }
  return false;
}

// Runs one statement on the path; what went wrong, or "".
class TTextRunner {
 public:
  // `table`: the runner's table (made anew here, dropped at the end).
  TTextRunner(const TEngineProfile& engine, client_judge::TClientJudge& judge, std::string table)
      : engine_(engine), judge_(judge), path_(PathOf(engine)), sessions_(engine),
        table_(std::move(table)) {
    judge_.Exec("DROP TABLE " + table_);
    const std::string column =
        Cp1250ToUtf8(QuoteName(QuotedColumn(path_.Family, path_.Ado), path_.Family, TSession{}));
    judge_.Run("CREATE TABLE " + table_ + " (id INTEGER NOT NULL PRIMARY KEY, v1 VARCHAR(200), " +
               "v2 VARCHAR(200), " + column + " VARCHAR(200))");
  }
  ~TTextRunner() { judge_.Exec("DROP TABLE " + table_); }

  std::string Run(const TTextCase& c) {
    const int id = ++id_;
    const TRendered r = Render(c, path_, table_, id);
    judge_.Run("DELETE FROM " + table_);
    auto inSession = [&](const std::string& text) {
      return c.Session.Utf8 ? Cp1250ToUtf8(text) : text;
    };
    try {
      TDbConnection& connection = sessions_.For(c.Session);
      TDbQuery query(nullptr);
      query.SetConnection(&connection);
      query.SQL()->SetText(inSession(r.Sql));
      for (const auto& [name, value] : r.Params) {
        if (name == "id")
          query.ParamByName(name)->SetAsInteger(id);
        else
          query.ParamByName(inSession(name))->SetAsString(inSession(value));
      }
      if (query.Params()->Count() != static_cast<int>(r.Params.size()))
        return "the text has " + std::to_string(query.Params()->Count()) + " parameters, not " +
               std::to_string(r.Params.size());
      query.ExecSQL();
    } catch (const Exception& e) {
      return "the layer refused it: " + e.Message();
    }
    const std::vector<std::string> rows = judge_.Rows(table_, Columns());
    const std::string expected = Cp1250ToUtf8(r.Row);
    if (rows.size() != 1 || rows[0] != expected)
      return "the client reads " +
             (rows.empty() ? std::string("no row") : CppText(Utf8ToCp1250(rows[0]))) +
             " instead of " + CppText(r.Row) + " after " + CppText(r.Sql);
    return "";
  }

  // A shorter case that still fails, as far as `budget` runs reach.
  TTextCase Shrink(TTextCase c, int budget) {
    for (bool progress = true; progress && budget > 0;) {
      progress = false;
      std::vector<TTextCase> candidates;
      for (size_t i = 0; i < c.Comments.size(); ++i)
        if (!c.Comments[i].empty()) {
          TTextCase d = c;
          d.Comments[i].clear();
          candidates.push_back(d);
        }
      for (size_t i = 0; i < c.Values.size(); ++i) {
        const TValuePiece& v = c.Values[i];
        if (v.Cast) {
          TTextCase d = c;
          d.Values[i].Cast = false;
          candidates.push_back(d);
        }
        if (!v.Param && v.Form != lfQuoted) {
          TTextCase d = c;
          d.Values[i].Form = lfQuoted;
          candidates.push_back(d);
        }
        for (size_t at = 0; at < v.Value.size(); ++at) {
          TTextCase d = c;
          d.Values[i].Value.erase(at, 1);
          if (d.Values[i].Param ? !d.Values[i].Value.empty() :
              FormFits(d.Values[i].Form, d.Values[i].Value, path_.Family, path_.Ado, d.Session))
            candidates.push_back(d);
        }
        if (v.Param && v.Name.size() > 1) {
          TTextCase d = c;
          d.Values[i].Name.pop_back();
          candidates.push_back(d);
        }
      }
      // A session of cp1250 texts, without ANSI_QUOTES, under the
      // profile's own code page or the path's first of its texts.
      if (c.Session.Utf8) {
        TTextCase d = c;
        d.Session.Utf8 = false;
        d.Session.CodePage.reset();
        candidates.push_back(d);
      }
      if (c.Session.AnsiQuotes) {
        TTextCase d = c;
        d.Session.AnsiQuotes = false;
        candidates.push_back(d);
      }
      if (c.Session.CodePage) {
        TTextCase d = c;
        d.Session.CodePage.reset();
        candidates.push_back(d);
      }
      progress =
          TakeFirstFailing(candidates, budget, [&](const TTextCase& d) { return Run(d); }, c);
    }
    return c;
  }

  // The table's columns as the client names them.
  std::vector<std::string> Columns() const {
    return {"id", "v1", "v2",
            Cp1250ToUtf8(
                QuoteName(QuotedColumn(path_.Family, path_.Ado), path_.Family, TSession{}))};
  }

  std::string AsCase(const TTextCase& c) {
    const TRendered r = Render(c, path_, "{t}", 1);
    std::ostringstream out;
    out << "{\"" << engine_.Name << "\", {" << c.Session.Utf8 << ", " << c.Session.NoBackslashEscapes
        << ", " << c.Session.AnsiQuotes << ", " << c.Session.EscapeStrings
        << (c.Session.CodePage ? ", " + CppText(*c.Session.CodePage) : std::string()) << "},\n "
        << CppText(r.Sql)
        << ",\n {";
    for (size_t i = 0; i < r.Params.size(); ++i)
      out << (i ? ", " : "") << "{" << CppText(r.Params[i].first) << ", "
          << CppText(r.Params[i].second) << "}";
    out << "},\n " << CppText(r.Row) << "},";
    return out.str();
  }

 private:
  const TEngineProfile& engine_;
  client_judge::TClientJudge& judge_;
  TPath path_;
  TSessions sessions_;
  std::string table_;
  int id_ = 0;
};

// --- Scripts ---------------------------------------------------------------------

enum class TItemKind { kInsert, kEmpty, kComment, kSetTerm, kBody };

struct TScriptItem {
  TItemKind Kind = TItemKind::kInsert;
  int Id = 0;              // of an insert (a body inserts Id and Id + 1)
  std::string Text;        // an insert's name, a comment, a new delimiter
  bool Delimited = true;   // the item ends with the delimiter (the last may not)
  std::string Gap = "\n";  // after the item
};

struct TScriptCase {
  bool SetTerm = false;  // delimiters by SET TERM (else ";")
  std::vector<TScriptItem> Items;
};

struct TScriptModel {
  std::string Text;
  int Statements = 0;
  std::vector<std::string> Rows;  // "id|name", sorted
};

std::string ScriptInsert(const std::string& table, int id, const std::string& name) {
  return "INSERT INTO " + table + " (id, name) VALUES (" + std::to_string(id) + ", '" +
         Escaped(name, '\'', false, false) + "')";
}

TScriptModel RenderScript(const TScriptCase& c, TFamily family, const std::string& table,
                          const std::string& procedure) {
  TScriptModel m;
  std::string delimiter = ";";
  for (const TScriptItem& item : c.Items) {
    std::string text;
    switch (item.Kind) {
      case TItemKind::kInsert:
        text = ScriptInsert(table, item.Id, item.Text);
        ++m.Statements;
        m.Rows.push_back(std::to_string(item.Id) + "|" + item.Text);
        break;
      case TItemKind::kEmpty:
        break;
      case TItemKind::kComment:
        text = item.Text;
        break;
      case TItemKind::kSetTerm:
        text = "SET TERM " + item.Text;  // ended by the delimiter it replaces
        break;
      case TItemKind::kBody: {
        const std::string inserts = ScriptInsert(table, item.Id, item.Text) + "; " +
                                    ScriptInsert(table, item.Id + 1, item.Text) + ";";
        m.Rows.push_back(std::to_string(item.Id) + "|" + item.Text);
        m.Rows.push_back(std::to_string(item.Id + 1) + "|" + item.Text);
        if (family == TFamily::kMariaDB) {
          const std::string name = procedure + std::to_string(item.Id);
          // The procedure, then its call (two statements).
          m.Text += "DROP PROCEDURE IF EXISTS " + name + " " + delimiter + "\n";
          m.Text += "CREATE PROCEDURE " + name + "() BEGIN " + inserts + " END " + delimiter + "\n";
          text = "CALL " + name + "()";
          m.Statements += 3;
        } else if (family == TFamily::kFirebird) {
          text = "EXECUTE BLOCK AS BEGIN " + inserts + " END";
          ++m.Statements;
        } else {
          text = "DO $$ BEGIN " + inserts + " END $$";
          ++m.Statements;
        }
        break;
      }
    }
    m.Text += text;
    if (item.Delimited) m.Text += (item.Kind == TItemKind::kEmpty ? "" : " ") + delimiter;
    if (item.Kind == TItemKind::kSetTerm) delimiter = item.Text;
    m.Text += item.Gap;
  }
  std::sort(m.Rows.begin(), m.Rows.end());
  return m;
}

TScriptCase DrawScriptCase(uint64_t seed, const TPath& path) {
  TDraw draw(seed);
  TScriptCase c;
  // Bodies of statements need a delimiter of their own, but a dollar-quoted
  // one; the ODBC driver of PostgreSQL and SQLite are given none.
  const bool bodies = path.Family == TFamily::kMariaDB ||
                      (!path.Ado && path.Family != TFamily::kSQLite);
  const bool dollarBodies = path.Family == TFamily::kPostgreSQL && !path.Ado;
  c.SetTerm = draw.OneIn(2);
  std::string delimiter = ";";
  const std::vector<std::string> names = {"a", " ", ";", "//", "^", "!!", "--", "/*", "''",
                                          "č", "Ž", "#", "&", "?", ":"};
  const std::vector<std::string> delimiters = {"^", "//", "!!", "&"};
  int id = 0;
  const int count = 1 + draw.Below(8);
  for (int i = 0; i < count; ++i) {
    TScriptItem item;
    const int kind = draw.Below(10);
    if (kind < 4) {
      item.Kind = TItemKind::kInsert;
      item.Id = ++id;
      item.Text = draw.Text(names, 4);
    } else if (kind < 6) {
      item.Kind = TItemKind::kEmpty;
    } else if (kind < 7) {
      item.Kind = TItemKind::kComment;
      std::string text = draw.Text(names, 4);
      // (The ODBC driver of SQLite takes a ";" in a comment for the end of
      // a statement, and a "?" there for a marker, and refuses the text.)
      if (path.Ado && path.Family == TFamily::kSQLite)
        for (size_t at; (at = text.find_first_of(";?")) != std::string::npos;) text.erase(at, 1);
      for (size_t at; (at = text.find('*')) != std::string::npos;) text.erase(at, 1);
      for (size_t at; (at = text.find("/")) != std::string::npos;) text.erase(at, 1);
      if (draw.OneIn(2)) {
        item.Text = "/* " + text + " */";
      } else {
        for (size_t at; (at = text.find("\n")) != std::string::npos;) text.erase(at, 1);
        item.Text = "-- " + text + "\n";
      }
      item.Delimited = draw.OneIn(2);
    } else if (kind < 8 && c.SetTerm) {
      item.Kind = TItemKind::kSetTerm;
      do {
        item.Text = draw.OneIn(3) ? ";" : delimiters[static_cast<size_t>(draw.Below(4))];
      } while (item.Text == delimiter);
      delimiter = item.Text;
    } else if (bodies && ((c.SetTerm && delimiter != ";") || dollarBodies)) {
      item.Kind = TItemKind::kBody;
      item.Id = id + 1;
      id += 2;
      item.Text = draw.Text(names, 3);
    } else {
      item.Kind = TItemKind::kInsert;
      item.Id = ++id;
      item.Text = draw.Text(names, 4);
    }
    item.Gap = draw.OneIn(3) ? " " : "\n";
    c.Items.push_back(item);
  }
  // The last statement may go without its delimiter.
  if (!c.Items.empty() && c.Items.back().Kind == TItemKind::kInsert && draw.OneIn(3))
    c.Items.back().Delimited = false;
  return c;
}

class TScriptRunner {
 public:
  // `table`: the runner's table (made anew here, dropped at the end).
  TScriptRunner(const TEngineProfile& engine, client_judge::TClientJudge& judge, std::string table)
      : engine_(engine), judge_(judge), path_(PathOf(engine)), sessions_(engine),
        table_(std::move(table)) {
    judge_.Exec("DROP TABLE " + table_);
    judge_.Run("CREATE TABLE " + table_ + " (id INTEGER NOT NULL PRIMARY KEY, name VARCHAR(40))");
  }
  ~TScriptRunner() { judge_.Exec("DROP TABLE " + table_); }

  std::string Run(const TScriptCase& c) {
    const TScriptModel m = RenderScript(c, path_.Family, table_, table_ + "_p");
    judge_.Run("DELETE FROM " + table_);
    int ran = 0;
    try {
      TDbConnection& connection = sessions_.For(TSession{});
      TDbSQLProcessor processor(nullptr);
      processor.SetConnection(&connection);
      processor.SetDelimiterType(c.SetTerm ? dtSetTerm : dtDefault);
      processor.SetParamCheck(false);
      processor.AfterExecute = [&ran](TDbSQLProcessor*, int32_t) { ++ran; };
      processor.Script()->SetText(m.Text);
      processor.Execute();
    } catch (const Exception& e) {
      return "the script failed after " + std::to_string(ran) + " statements: " + e.Message();
    }
    if (ran != m.Statements)
      return "the script ran " + std::to_string(ran) + " statements, not " +
             std::to_string(m.Statements);
    std::vector<std::string> rows = judge_.Rows(table_, {"id", "name"});
    for (std::string& row : rows) row = Utf8ToCp1250(row);
    std::sort(rows.begin(), rows.end());
    if (rows != m.Rows) {
      std::string seen;
      for (const std::string& row : rows) seen += row + "; ";
      return "the table holds " + seen;
    }
    return "";
  }

  TScriptCase Shrink(TScriptCase c, int budget) {
    for (bool progress = true; progress && budget > 0;) {
      progress = false;
      std::vector<TScriptCase> candidates;
      for (size_t i = 0; i < c.Items.size(); ++i) {
        if (c.Items[i].Kind != TItemKind::kSetTerm) {
          TScriptCase d = c;
          d.Items.erase(d.Items.begin() + static_cast<std::ptrdiff_t>(i));
          candidates.push_back(d);
        }
        if (!c.Items[i].Text.empty() &&
            (c.Items[i].Kind == TItemKind::kInsert || c.Items[i].Kind == TItemKind::kBody)) {
          TScriptCase d = c;
          d.Items[i].Text.pop_back();
          candidates.push_back(d);
        }
      }
      progress =
          TakeFirstFailing(candidates, budget, [&](const TScriptCase& d) { return Run(d); }, c);
    }
    return c;
  }

  std::string AsCase(const TScriptCase& c) {
    const TScriptModel m = RenderScript(c, path_.Family, "{t}", "{p}");
    std::ostringstream out;
    out << "{\"" << engine_.Name << "\", " << c.SetTerm << ",\n " << CppText(m.Text) << ",\n "
        << m.Statements << ", {";
    for (size_t i = 0; i < m.Rows.size(); ++i) out << (i ? ", " : "") << CppText(m.Rows[i]);
    out << "}},";
    return out.str();
  }

 private:
  const TEngineProfile& engine_;
  client_judge::TClientJudge& judge_;
  TPath path_;
  TSessions sessions_;
  std::string table_;
};

// --- The runs --------------------------------------------------------------------

// The seed of the run's case `index`.
uint64_t CaseSeed(uint64_t seed, uint64_t index) {
  std::seed_seq sequence{static_cast<uint32_t>(seed), static_cast<uint32_t>(seed >> 32),
                         static_cast<uint32_t>(index), static_cast<uint32_t>(index >> 32)};
  uint32_t parts[2];
  sequence.generate(parts, parts + 2);
  return (static_cast<uint64_t>(parts[0]) << 32) | parts[1];
}

class SqlTextGeneratorTest : public JudgedTest {
 protected:
  void SetUp() override {
    JudgedTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (!GetParam().SetUpComponent) GTEST_SKIP() << "no connection component for the engine";
  }
};

class ScriptGeneratorTest : public SqlTextGeneratorTest {};

INSTANTIATE_TEST_SUITE_P(Engines, SqlTextGeneratorTest, testing::ValuesIn(ProfilesApart("sqltext")),
                         [](const testing::TestParamInfo<TEngineProfile>& info) {
                           return info.param.Name;
                         });
INSTANTIATE_TEST_SUITE_P(Engines, ScriptGeneratorTest, testing::ValuesIn(ProfilesApart("sqltext")),
                         [](const testing::TestParamInfo<TEngineProfile>& info) {
                           return info.param.Name;
                         });

// Draws cases until the time is up; the first that fails is shrunk and
// reported.
template <class TRunner, class TCase>
void RunGenerator(const char* what, TRunner& runner, const TEngineProfile& engine,
                  const std::function<TCase(uint64_t)>& draw) {
  const uint64_t seed = GeneratorSeed();
  const int seconds = RunSeconds();
  std::cout << what << " seed: " << seed << " (" << engine.Name << ", " << seconds
            << " s; MX_GEN_SEED=" << seed << " replays it)" << std::endl;
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(seconds);
  uint64_t index = 0;
  for (; index < 100000 && Clock::now() < deadline; ++index) {
    const TCase c = draw(CaseSeed(seed, index));
    const std::string failure = runner.Run(c);
    if (failure.empty()) continue;
    const TCase shrunk = GeneratorShrinks() ? runner.Shrink(c, 300) : c;
    ADD_FAILURE() << what << " case " << index << " of MX_GEN_SEED=" << seed << " on "
                  << engine.Name << ": " << failure << "\n\nshrunk: " << runner.Run(shrunk)
                  << "\n\nas a found case:\n"
                  << runner.AsCase(shrunk);
    break;
  }
  std::cout << index << " cases on " << engine.Name << std::endl;
}

// The random runs' tables and procedures are named after their path: paths
// to one server (PostgreSQL natively and through ADO, ...) run at once.
std::string PathTable(const std::string& stem, const TEngineProfile& engine) {
  return stem + "_" + generator::PathTag(engine.Name);
}

TEST_P(SqlTextGeneratorTest, RandomStatementsStoreTheirValues) {
  TTextRunner runner(GetParam(), *Judge, PathTable("cf_gen_text", GetParam()));
  const TPath path = PathOf(GetParam());
  RunGenerator<TTextRunner, TTextCase>("SQL text generator", runner, GetParam(),
                                       [&](uint64_t s) { return DrawTextCase(s, path); });
}

TEST_P(ScriptGeneratorTest, RandomScriptsRunTheirStatements) {
  TScriptRunner runner(GetParam(), *Judge, PathTable("cf_gen_script", GetParam()));
  const TPath path = PathOf(GetParam());
  RunGenerator<TScriptRunner, TScriptCase>("script generator", runner, GetParam(),
                                           [&](uint64_t s) { return DrawScriptCase(s, path); });
}

// A seed draws one case, and each draw keeps to what the session reads.
TEST(SqlTextGeneratorDrawTest, ASeedDrawsOneCase) {
  const TPath mysql{TFamily::kMariaDB, false, {{"cp1250", false}, {"utf8mb4", true}, {"", true}}};
  const auto text = [&](uint64_t s) {
    return Render(DrawTextCase(s, mysql), mysql, "t", 1).Sql;
  };
  EXPECT_EQ(text(5), text(5));
  EXPECT_NE(text(5), text(6));
  const auto script = [&](uint64_t s) {
    return RenderScript(DrawScriptCase(s, mysql), mysql.Family, "t", "p").Text;
  };
  EXPECT_EQ(script(5), script(5));
  EXPECT_NE(script(5), script(6));
}

// --- Found cases -----------------------------------------------------------------
// What the generators found, shrunk, as they print it: "{t}" the table,
// "{p}" a procedure's name.

struct TFoundText {
  std::string Engine;
  TSession Session;
  std::string Sql;
  std::vector<std::pair<std::string, std::string>> Params;  // "id" first
  std::string Row;
};

const std::vector<TFoundText>& FoundTexts() {
  static const std::vector<TFoundText> cases = {
      {"MySQL", {0, 1, 0, 0},
       "INSERT INTO {t} (id, v1, v2, `v:3?'\xE8\x9E\\`) VALUES (:id, 'a\\', :b, '')",
       {{"id", "1"}, {"b", "x"}},
       "1|a\\|x|"},
      {"PostgreSQL", {0, 0, 0, 1},
       "INSERT INTO {t} (id, v1, v2, \"v:3?'\xE8\x9E\") VALUES (:id, 'it\\'s :s', :t, '')",
       {{"id", "1"}, {"t", "x"}},
       "1|it's :s|x|"},
      {"MySQL", {1, 0, 0, 0},
       "INSERT INTO {t} (id, v1, v2, `v:3?'\xE8\x9E\\`) VALUES (:id, :\xE8\x9E, :\x9A\x9D, '')",
       {{"id", "1"}, {"\xE8\x9E", "a"}, {"\x9A\x9D", "b"}},
       "1|a|b|"},
  };
  return cases;
}

struct TFoundScript {
  std::string Engine;
  bool SetTerm;
  std::string Script;
  int Statements;
  std::vector<std::string> Rows;
};

const std::vector<TFoundScript>& FoundScripts() {
  static const std::vector<TFoundScript> cases = {
      {"MySQL", 0, "INSERT INTO {t} (id, name) VALUES (1, 'a') ;; \n;\n/* c */ ;\n", 1, {"1|a"}},
      {"AdoMariaDB", 1,
       "SET TERM // ;\nDROP PROCEDURE IF EXISTS {p}1 //\nCREATE PROCEDURE {p}1() BEGIN "
       "INSERT INTO {t} (id, name) VALUES (1, 'a'); INSERT INTO {t} (id, name) VALUES (2, 'a'); "
       "END //\nCALL {p}1() //\n",
       3,
       {"1|a", "2|a"}},
  };
  return cases;
}

std::string Spelled(std::string text, const std::string& table, const std::string& procedure) {
  const std::pair<std::string, std::string> words[] = {{"{t}", table}, {"{p}", procedure}};
  for (const auto& [word, name] : words)
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word))
      text.replace(at, word.size(), name);
  return text;
}

class SqlTextFoundCasesTest : public SqlTextGeneratorTest {};

INSTANTIATE_TEST_SUITE_P(Engines, SqlTextFoundCasesTest, testing::ValuesIn(EngineProfiles()),
                         [](const testing::TestParamInfo<TEngineProfile>& info) {
                           return info.param.Name;
                         });

TEST_P(SqlTextFoundCasesTest, FoundCasesHold) {
  const TEngineProfile& engine = GetParam();
  {
    TTextRunner runner(engine, *Judge, "cf_found_text");
    for (const TFoundText& c : FoundTexts()) {
      if (c.Engine != engine.Name) continue;
      SCOPED_TRACE(c.Sql);
      TSessions sessions(engine);
      const std::string sql = Spelled(c.Sql, "cf_found_text", "");
      auto inSession = [&](const std::string& text) {
        return c.Session.Utf8 ? Cp1250ToUtf8(text) : text;
      };
      try {
        TDbQuery query(nullptr);
        query.SetConnection(&sessions.For(c.Session));
        query.SQL()->SetText(inSession(sql));
        for (const auto& [name, value] : c.Params) {
          if (name == "id")
            query.ParamByName(name)->SetAsInteger(std::stoi(value));
          else
            query.ParamByName(inSession(name))->SetAsString(inSession(value));
        }
        query.ExecSQL();
      } catch (const Exception& e) {
        ADD_FAILURE() << e.Message();
      }
      EXPECT_EQ(Judge->Rows("cf_found_text", runner.Columns()),
                std::vector<std::string>{Cp1250ToUtf8(c.Row)});
      Judge->Run("DELETE FROM cf_found_text");
    }
  }
  TScriptRunner runner(engine, *Judge, "cf_found_script");
  for (const TFoundScript& c : FoundScripts()) {
    if (c.Engine != engine.Name) continue;
    SCOPED_TRACE(c.Script);
    TSessions sessions(engine);
    int ran = 0;
    try {
      TDbSQLProcessor processor(nullptr);
      processor.SetConnection(&sessions.For(TSession{}));
      processor.SetDelimiterType(c.SetTerm ? dtSetTerm : dtDefault);
      processor.SetParamCheck(false);
      processor.AfterExecute = [&ran](TDbSQLProcessor*, int32_t) { ++ran; };
      processor.Script()->SetText(Spelled(c.Script, "cf_found_script", "cf_found_proc"));
      processor.Execute();
    } catch (const Exception& e) {
      ADD_FAILURE() << e.Message();
    }
    EXPECT_EQ(ran, c.Statements);
    std::vector<std::string> rows = Judge->Rows("cf_found_script", {"id", "name"});
    for (std::string& row : rows) row = Utf8ToCp1250(row);
    EXPECT_EQ(rows, c.Rows);
    Judge->Run("DELETE FROM cf_found_script");
  }
}

}  // namespace
}  // namespace sql_text_generator
