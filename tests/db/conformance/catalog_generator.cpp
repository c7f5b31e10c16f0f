/*
 * Draws small database schemas at random and checks that the database layer and the engine agree
 * about them. A scenario has a target table whose name holds LIKE wildcards, beside tables which
 * that name matches as a pattern. The runner builds it through the judge's client, compares the
 * layer's catalog answers with the engine's, then edits or deletes one target row through the
 * layer and checks the rows of the scenario's tables. A failing scenario is run again in simpler
 * forms and printed as C++ text. Names are held in cp1250 and turned into UTF-8 for the judge.
 */
#include "tests/db/conformance/catalog_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <random>
#include <set>

#include "db/components/connection.h"
#include "db/components/query.h"
#include "platform/data/field.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/exceptions.h"
#include "tests/db/conformance/catalog_judge.h"
#include "tests/db/conformance/generator_draw.h"

namespace catalog_generator {

namespace {

using catalog_judge::Quoted;
using generator::TVerdict;

// The pieces of names (cp1250): wildcards, the escapes of the engines,
// letters of both cases, Czech letters (č Č ž Ž ř á í) and reserved words.
const std::vector<std::string> kPieces = {
    "_", "%", "\\", "/", "a", "B", "x", "Y", "1", "\xE8", "\xC8", "\x9E", "\x8E", "\xF8", "\xE1",
    "Select", "order", "TABLE", "key", "From", "user"};
// What a "_" of the target's name stands for in a table it matches, and
// what a "%" does.
const std::vector<std::string> kForOne = {"x", "_", "Y", "\xE8", "1", "%"};
// The empty text belongs here because a "%" also matches nothing: the target "a%" may get a
// sibling named "a".
const std::vector<std::string> kForAny = {"", "%", "x", "ab", "_", "\xE1"};
// These names stay distinct after Folded, so the draw of three columns rejects just a column drawn
// twice. With fewer than three distinct folded names here that loop would not end.
const std::vector<std::string> kColumns = {"id",     "Key",   "N\xE1zev", "order",
                                           "a_b",    "c%d",   "\xC8\xEDslo", "Value",
                                           "x\\y",   "select"};

// A name as the engines' catalogs may compare it: ASCII letters in one
// case, the Czech letters as their base letters (two names alike so are
// never drawn together).
std::string Folded(const std::string& name) {
  // Works byte by byte on cp1250: "\xC8\xEDslo" becomes "cislo". A letter without a case here
  // falls through to tolower, so a new accented piece needs its own case, or two names an engine
  // takes for one could be drawn together.
  std::string folded;
  for (char c : name) {
    switch (static_cast<unsigned char>(c)) {
      case 0xE8: case 0xC8: folded += 'c'; break;
      case 0x9E: case 0x8E: folded += 'z'; break;
      case 0xF8: case 0xD8: folded += 'r'; break;
      case 0xE1: case 0xC1: folded += 'a'; break;
      case 0xED: case 0xCD: folded += 'i'; break;
      default: folded += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  }
  return folded;
}

// The bytes the name takes in UTF-8.
size_t Utf8Length(const std::string& name) {
  // The Czech letters among the pieces take two bytes in UTF-8, so "x\xE8" counts 3. Two would not
  // hold for a character such as the euro sign, which no piece contains.
  size_t length = 0;
  for (char c : name) length += static_cast<unsigned char>(c) < 0x80 ? 1 : 2;
  return length;
}

// An octal-escaped C++ literal of a cp1250 text.
std::string CppLiteral(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte >= 0x7F) {
      // Three octal digits are written even for small values, because a C++ octal escape ends
      // after three and so cannot swallow a digit of the name that follows it. 0xE1 is 225 = 3*64
      // + 4*8 + 1, which gives "\341".
      const char digits[] = {'\\', static_cast<char>('0' + (byte >> 6)),
                             static_cast<char>('0' + ((byte >> 3) & 7)),
                             static_cast<char>('0' + (byte & 7)), 0};
      out += digits;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string Printable(const std::string& text) { return Cp1250ToUtf8(text); }

std::string Joined(const std::vector<std::string>& list) {
  std::string text;
  for (const std::string& item : list) text += (text.empty() ? "" : ", ") + Printable(item);
  return "[" + text + "]";
}

}  // namespace

// The result depends on the arguments and on the order of the random draws, so a draw added,
// removed or moved makes old seeds give other scenarios. With schemas false the coins for
// Elsewhere are not tossed, so the same seed draws differently then.
TCatScenario DrawCatalogScenario(uint64_t seed, const std::string& family,
                                 const std::string& prefix, bool schemas) {
  std::mt19937_64 random(seed);
  auto below = [&](size_t n) { return static_cast<size_t>(random() % n); };
  auto coin = [&] { return random() % 2 == 0; };
  TCatScenario s;
  std::set<std::string> folded;
  while (s.Columns.size() < 3) {
    const std::string& column = kColumns[below(kColumns.size())];
    if (folded.insert(Folded(column)).second) s.Columns.push_back(column);
  }
  // The set starts afresh for the table names, which may well be like a column's name.
  folded.clear();
  // The target: a wildcard at least, in at most 28 bytes of UTF-8.
  // Three times in four it holds the engine's search escape itself (the
  // catalogs' patterns meet it as an escaped escape).
  const std::string escape = family == "SQLite" ? "/" : "\\";
  // Drawn once, outside the loop: names that are thrown away and drawn again do not shift the
  // share of escaped ones.
  const bool escaped = below(4) != 0;
  std::string name;
  // Two to five pieces, plus the escape at a random place, the end included. The length limit
  // counts the prefix too, and for MariaDB a name with "/" is drawn again.
  do {
    std::vector<std::string> pieces;
    for (size_t i = 2 + below(4); i > 0; --i) pieces.push_back(kPieces[below(kPieces.size())]);
    if (escaped) pieces.insert(pieces.begin() + static_cast<std::ptrdiff_t>(below(pieces.size() + 1)), escape);
    name = prefix;
    for (const std::string& piece : pieces) name += piece;
  } while (name.find_first_of("_%") == std::string::npos || Utf8Length(name) > 28 ||
           (family == "MariaDB" && name.find('/') != std::string::npos));
  auto keyOf = [&] {
    std::vector<int> key;
    // A key has no column, one or two. The shuffle lets its order differ from the table's: a
    // shuffled {2, 0, 1} with size 2 gives the key {2, 0}, the third column before the first.
    const size_t size = below(3);
    std::vector<int> all = {0, 1, 2};
    std::shuffle(all.begin(), all.end(), random);
    key.assign(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(size));
    return key;
  };
  // Braced initialisers are evaluated from left to right, which keeps these draws in a fixed
  // order; function arguments would not promise that. Refers is the column that points to the
  // parent table, or -1 for none.
  TCatTable target{name, schemas && coin(), keyOf(), coin() ? static_cast<int>(below(3)) : -1};
  s.Tables.push_back(target);
  folded.insert(Folded(name));
  // The tables its name matches as a pattern.
  const size_t siblings = 1 + below(3);
  // The bound of 50 tries is needed because a name with few wildcards may have too few distinct
  // matches; the scenario then has fewer siblings than were drawn.
  for (size_t tries = 0; s.Tables.size() < 1 + siblings && tries < 50; ++tries) {
    // Wildcards are replaced one character at a time behind the unchanged prefix: "x_%" may become
    // "xYab", with "Y" for "_" and "ab" for "%". A draw that gives the target's own name back is
    // turned away by the folded set.
    std::string other;
    for (char c : name.substr(prefix.size()))
      other += c == '_' ? kForOne[below(kForOne.size())]
               : c == '%' ? kForAny[below(kForAny.size())]
                          : std::string(1, c);
    other = prefix + other;
    if (Utf8Length(other) > 28 || !folded.insert(Folded(other)).second) continue;
    s.Tables.push_back({other, target.Elsewhere, keyOf(), coin() ? static_cast<int>(below(3)) : -1});
  }
  // Its very name in the other schema.
  if (schemas && coin())
    s.Tables.push_back({name, !target.Elsewhere, keyOf(), coin() ? static_cast<int>(below(3)) : -1});
  // The target's two rows differ in a column of its key, or else in one
  // the other tables' keys leave out (where such a key, taken for the
  // target's, would name both rows).
  std::vector<int> candidates;
  if (!target.Key.empty()) {
    // Make gives the target's two rows the same values outside Distinct, so a Distinct outside the
    // key would make the second insert a duplicate key.
    candidates = target.Key;
  } else {
    for (int column = 0; column < 3; ++column) {
      bool keyed = false;
      for (size_t t = 1; t < s.Tables.size(); ++t)
        keyed = keyed || std::count(s.Tables[t].Key.begin(), s.Tables[t].Key.end(), column) > 0;
      // With other tables keyed on {0} and {2}, column 1 alone is left as a candidate. If their
      // keys cover the three columns, the fallback below takes any of them.
      if (!keyed) candidates.push_back(column);
    }
    if (candidates.empty()) candidates = {0, 1, 2};
  }
  s.Distinct = candidates[below(candidates.size())];
  // The edited column is neither Distinct nor in the target's key, so the edit cannot collide with
  // the other row's key. An Edited of -1 stands for deleting the row, which happens about one time
  // in four.
  std::vector<int> editable;
  for (int column = 0; column < 3; ++column)
    if (column != s.Distinct &&
        std::count(target.Key.begin(), target.Key.end(), column) == 0)
      editable.push_back(column);
  s.Edited = editable.empty() || below(4) == 0 ? -1 : editable[below(editable.size())];
  s.Dataset = coin();
  return s;
}

// Writes the scenario as designated initialisers that can be pasted into a list of cases. Key,
// Refers, Distinct and Edited are indexes into Columns, so the order of the columns must be kept.
std::string CatalogScenarioAsCase(const TCatScenario& s) {
  std::string text = "{.Columns = {";
  for (size_t i = 0; i < s.Columns.size(); ++i)
    text += (i ? ", " : "") + CppLiteral(s.Columns[i]);
  text += "},\n .Tables = {";
  for (size_t i = 0; i < s.Tables.size(); ++i) {
    const TCatTable& t = s.Tables[i];
    text += std::string(i ? ",\n            " : "") + "{.Name = " + CppLiteral(t.Name) +
            ", .Elsewhere = " + (t.Elsewhere ? "true" : "false") + ", .Key = {";
    for (size_t k = 0; k < t.Key.size(); ++k) text += (k ? ", " : "") + std::to_string(t.Key[k]);
    text += "}, .Refers = " + std::to_string(t.Refers) + "}";
  }
  text += "},\n .Distinct = " + std::to_string(s.Distinct) +
          ", .Edited = " + std::to_string(s.Edited) +
          ", .Dataset = " + (s.Dataset ? "true" : "false") + "}";
  return text;
}

// An empty otherSchema means that the scenarios use one schema; the methods test other_ for that.
// No table may then have Elsewhere set, as Qualified would quote an empty schema name.
TCatalogRunner::TCatalogRunner(const TEngineProfile& engine, client_judge::TClientJudge& judge,
                               std::string prefix, std::string otherSchema)
    : engine_(engine),
      judge_(judge),
      family_(client_judge::FamilyOf(engine)),
      prefix_(std::move(prefix)),
      other_(std::move(otherSchema)) {}

// The result is still cp1250: callers convert it for the judge, while the layer gets it as it
// stands.
std::string TCatalogRunner::Qualified(const TCatTable& t) const {
  return (t.Elsewhere ? Quoted(family_, other_) + "." : std::string()) + Quoted(family_, t.Name);
}

// Drops the scenario's own tables; the parent tables stay, and Make uses them again. The results
// of the drops are not looked at, so a table that could not be dropped shows up later as a failed
// CREATE TABLE.
void TCatalogRunner::Drop(const TCatScenario& s) {
  // The referring tables first, then the parents (one in each schema).
  for (const TCatTable& t : s.Tables) {
    if (t.Elsewhere)
      judge_.Exec("DROP TABLE IF EXISTS " + Cp1250ToUtf8(Qualified(t)));
    else
      judge_.Exec(Cp1250ToUtf8(catalog_judge::DropQuoted(family_, t.Name)));
  }
}

// Collects the statements first and then runs them in order: the other schema, missing parents,
// then the tables with their rows. The order matters, since a foreign key needs its parent table
// and the parent's rows.
bool TCatalogRunner::Make(const TCatScenario& s, std::string& error) {
  // No drawn name can be the parent's, because no piece or replacement contains a "p".
  const std::string parent = Quoted(family_, prefix_ + "parent");
  std::vector<std::string> sql;
  if (!other_.empty()) {
    sql.push_back(family_ == "MariaDB" ? "CREATE DATABASE IF NOT EXISTS " + Quoted(family_, other_)
                                       : "CREATE SCHEMA IF NOT EXISTS " + Quoted(family_, other_));
  }
  for (bool elsewhere : {false, true}) {
    if (elsewhere && other_.empty()) continue;
    const std::string table =
        (elsewhere ? Quoted(family_, other_) + "." : std::string()) + parent;
    // A query that fails is taken as a missing parent. On the first run the other schema itself
    // does not exist yet, as its CREATE is still waiting in the list; the query fails then too,
    // and the parent is queued behind it.
    if (!judge_.Query("SELECT COUNT(*) FROM " + Cp1250ToUtf8(table), nullptr)) {
      sql.push_back("CREATE TABLE " + table + " (pk INT NOT NULL PRIMARY KEY)");
      // The scenario's rows hold 1 and 2, and the edit writes 3. A referring column may be the
      // edited one, so the parent needs the three keys.
      for (int value = 1; value <= 3; ++value)
        sql.push_back("INSERT INTO " + table + " VALUES (" + std::to_string(value) + ")");
    }
  }
  for (size_t i = 0; i < s.Tables.size(); ++i) {
    const TCatTable& t = s.Tables[i];
    std::string create = "CREATE TABLE " + Qualified(t) + " (";
    for (size_t c = 0; c < 3; ++c)
      create += (c ? ", " : "") + Quoted(family_, s.Columns[c]) + " INT NOT NULL";
    if (!t.Key.empty()) {
      create += ", PRIMARY KEY (";
      for (size_t k = 0; k < t.Key.size(); ++k)
        create += (k ? ", " : "") + Quoted(family_, s.Columns[static_cast<size_t>(t.Key[k])]);
      create += ")";
    }
    if (t.Refers >= 0)
      create += ", FOREIGN KEY (" + Quoted(family_, s.Columns[static_cast<size_t>(t.Refers)]) +
                ") REFERENCES " + (t.Elsewhere ? Quoted(family_, other_) + "." : std::string()) +
                parent + " (pk)";
    sql.push_back(create + ")");
    // The target's rows differ in Distinct alone; the others' in every
    // column.
    for (int row = 1; row <= 2; ++row) {
      // With Distinct 1 the target gets (1, 1, 1) and (1, 2, 1), while the others get (1, 1, 1)
      // and (2, 2, 2). The others can thus take any key, and the target's first row is 1, 1, 1
      // whatever Distinct is.
      std::string values;
      for (int c = 0; c < 3; ++c) {
        const int value = i == 0 ? (c == s.Distinct ? row : 1) : row;
        values += (c ? ", " : "") + std::to_string(value);
      }
      sql.push_back("INSERT INTO " + Qualified(t) + " VALUES (" + values + ")");
    }
  }
  for (const std::string& statement : sql)
    if (!judge_.Exec(Cp1250ToUtf8(statement))) {
      // Tables made before the failing statement are left standing; Run has already noted the
      // scenario in last_, so the next Run or CleanUp drops them.
      error = Printable(statement) + ": " + judge_.Error;
      return false;
    }
  return true;
}

// To be called after the last Run, since Run leaves its tables in place. With last_ emptied, a
// second call drops nothing.
void TCatalogRunner::CleanUp() {
  Drop(last_);
  last_ = {};
}

// Three outcomes are told apart: Failed with the kind of failure in Class, Failed false with the
// Class "not made", and a pass with an empty Class. Callers rely on the empty Class to count or
// require scenarios that were really judged.
TVerdict TCatalogRunner::Run(const TCatScenario& s) {
  TVerdict verdict;
  auto fail = [&](const std::string& kind, const std::string& detail) {
    // The first failure is kept and later ones are ignored, so Class names one kind, which Shrink
    // can compare.
    if (verdict.Failed) return;
    verdict.Failed = true;
    verdict.Class = kind;
    verdict.Detail = detail;
  };
  // The scenario's own names are dropped as well as the last one's, as an earlier process may have
  // left them. last_ is set before Make so that a half-made scenario is also cleared later.
  Drop(last_);
  Drop(s);
  last_ = s;
  std::string error;
  if (!Make(s, error)) {
    // A name the engine does not take: no judgement.
    verdict.Class = "not made";
    verdict.Detail = error;
    return verdict;
  }
  // The schema (database) of each table named to the layer: the other one,
  // or the connection's own, as the layer names a query's table.
  if (!other_.empty() && own_.empty()) {
    // Asked once and kept in own_ for later runs. The answer is turned back into cp1250 to match
    // the other names handed to the layer.
    const std::vector<std::string> rows =
        judge_.Rows(family_ == "MariaDB" ? "SELECT DATABASE()" : "SELECT current_schema()");
    own_ = rows.empty() ? std::string() : Utf8ToCp1250(rows.front());
  }
  auto whereOf = [&](const TCatTable& t) {
    catalog_judge::TWhere where;
    // The conditional picks the field to assign to: MariaDB's database goes into Catalog,
    // PostgreSQL's schema into Schema. Without another schema both stay at their defaults.
    if (!other_.empty()) (family_ == "MariaDB" ? where.Catalog : where.Schema) = t.Elsewhere ? other_ : own_;
    return where;
  };
  auto tableRows = [&] {
    std::vector<std::vector<std::string>> all;
    std::vector<std::string> columns;
    for (const std::string& c : s.Columns) columns.push_back(Cp1250ToUtf8(Quoted(family_, c)));
    for (const TCatTable& t : s.Tables) all.push_back(judge_.Rows(Cp1250ToUtf8(Qualified(t)), columns));
    return all;
  };
  try {
    Ref<IDbConnection> layer = engine_.Connect();
    Ref<IDbDatabaseMetadata> catalog = layer->GetMetadata();
    // The escape is the one the layer reports, not one assumed for the family, so the patterns
    // below are built as a user of the layer would build them.
    const std::string escape = catalog->GetSearchStringEscape();
    for (const TCatTable& t : s.Tables) {
      catalog_judge::TCatalogJudge judge(judge_, family_, t.Elsewhere ? other_ : "");
      const catalog_judge::TWhere where = whereOf(t);
      const std::string pattern = catalog_judge::ExactPattern(t.Name, escape);
      const std::string at = Printable(t.Name) + (t.Elsewhere ? " (in " + other_ + ")" : "");
      auto compare = [&](const char* what, const std::vector<std::string>& layerSays,
                         const std::vector<std::string>& engineSays) {
        // The lists are compared in order, so where the order may rightly differ the caller must
        // sort both sides, as is done for the primary key.
        if (layerSays != engineSays)
          fail(what, std::string(what) + " of " + at + ": the layer gives " + Joined(layerSays) +
                         ", the engine's catalog " + Joined(engineSays) + " (pattern " +
                         Printable(pattern) + ")");
      };
      // (The key's columns: the order some data sources give is the
      // table's.)
      auto sorted = [](std::vector<std::string> list) {
        std::sort(list.begin(), list.end());
        return list;
      };
      compare("the primary key", sorted(catalog_judge::LayerPrimaryKey(*catalog, t.Name, where)),
              sorted(judge.PrimaryKey(t.Name)));
      compare("the foreign keys", catalog_judge::LayerForeignKeys(*catalog, t.Name, where),
              judge.ForeignKeys(t.Name));
      // The engine is not asked here: the escaped pattern has to find this table by itself, though
      // the target's raw name would match its siblings too.
      compare("the tables of the exact pattern",
              catalog_judge::LayerTables(*catalog, pattern, where), {t.Name});
      compare("the columns of the exact pattern",
              catalog_judge::LayerColumns(*catalog, pattern, where), judge.Columns(t.Name));
    }
    layer->Close();
    // A scenario whose catalog answers are wrong stops here, so its Class tells of the catalog and
    // no row is changed.
    if (verdict.Failed) return verdict;
  } catch (const Exception& e) {
    fail("a catalog call raised", Printable(e.Message()));
    return verdict;
  } catch (const std::exception& e) {
    fail("the judge raised", e.what());
    return verdict;
  }

  // One row of the target edited (or deleted) through the layer.
  const std::vector<std::vector<std::string>> before = tableRows();
  std::vector<std::vector<std::string>> expected = before;
  {
    std::vector<std::string>& rows = expected[0];
    // Builds "1|1|1", the target's first row in the form the judge gives rows. An edit of column 2
    // turns it into "1|1|3"; a delete takes it out of the expected rows.
    std::string first;
    for (int c = 0; c < 3; ++c) first += std::string(c ? "|" : "") + "1";
    const auto at = std::find(rows.begin(), rows.end(), first);
    if (at != rows.end()) {
      if (s.Edited < 0) {
        rows.erase(at);
      } else {
        std::string edited;
        for (int c = 0; c < 3; ++c) edited += std::string(c ? "|" : "") + (c == s.Edited ? "3" : "1");
        *at = edited;
        // The rows are later compared by position, and the edit can move one: with Distinct 1 and
        // Edited 0, "1|1|1" becomes "3|1|1", which now sorts after "1|2|1".
        std::sort(rows.begin(), rows.end());
      }
    }
  }
  // Ordering by Distinct puts the row with 1 in that column first, which is the row the expected
  // state changes. Both ways below act on the first row without looking for it.
  std::string select = "SELECT ";
  for (int c = 0; c < 3; ++c) select += (c ? ", " : "") + Quoted(family_, s.Columns[static_cast<size_t>(c)]);
  select += " FROM " + Qualified(s.Tables[0]) + " ORDER BY " +
            Quoted(family_, s.Columns[static_cast<size_t>(s.Distinct)]);
  std::string refused;
  try {
    // A profile without SetUpComponent cannot fill a connection component, so its dataset
    // scenarios go through the result set too.
    if (!s.Dataset || !engine_.SetUpComponent) {
      Ref<IDbConnection> layer = engine_.Connect();
      Ref<IDbStatement> statement = layer->CreateStatement();
      statement->SetResultSetConcurrency(raUpdatable);
      Ref<IDbResultSet> rs = statement->ExecuteQuery(select);
      if (!rs->Next()) throw Exception("the query has no row");
      if (s.Edited < 0) {
        rs->DeleteRow();
      } else {
        // Result set columns count from 1 and Edited from 0, hence the + 1; the dataset's Fields
        // below takes the index unchanged.
        rs->UpdateInt(s.Edited + 1, 3);
        rs->UpdateRow();
      }
      rs->Close();
      layer->Close();
    } else {
      TDbConnection connection(nullptr);
      engine_.SetUpComponent(connection);
      // Declared after the connection, so the query is destroyed first even when an exception
      // leaves this block.
      TDbQuery query(nullptr);
      query.SetConnection(&connection);
      query.SQL()->SetText(select);
      query.Open();
      if (s.Edited < 0) {
        query.Delete();
      } else {
        query.Edit();
        query.Fields()->Fields(s.Edited)->SetAsInteger(3);
        query.Post();
      }
      query.Close();
      connection.Disconnect();
    }
  } catch (const Exception& e) {
    // An empty refused means that the post went through, so an exception without a message needs a
    // text of its own to count as a refusal.
    refused = e.Message().empty() ? "(no message)" : e.Message();
  }
  const std::vector<std::vector<std::string>> after = tableRows();
  auto show = [&](const std::vector<std::vector<std::string>>& all) {
    std::string text;
    for (size_t t = 0; t < all.size(); ++t)
      text += "\n  " + Printable(s.Tables[t].Name) + (s.Tables[t].Elsewhere ? " (elsewhere)" : "") +
              ": " + Joined(all[t]);
    return text;
  };
  if (!refused.empty()) {
    // A refusal is reported ahead of any difference in the rows; the tables are still shown, so a
    // change made before the refusal can be seen.
    fail("the post was refused", "the layer said: " + Printable(refused) + "\nthe tables:" + show(after));
  } else if (after != expected) {
    fail("the post changed other rows", std::string(s.Dataset ? "dataset" : "result set") +
                                            "; expected:" + show(expected) + "\nfound:" + show(after));
  }
  return verdict;
}

// Greedy: lists the scenarios one step simpler than the best so far and takes the first that still
// fails, then starts again from that one. Each step removes a table, a reference, a sibling's key
// or the dataset, so the search ends even without the limits on runs and time. Table 0, the
// target, is not removed.
TCatScenario TCatalogRunner::Shrink(const TCatScenario& failing, const TVerdict& verdict, int runs,
                                    std::chrono::steady_clock::time_point deadline) {
  TCatScenario best = failing;
  bool smaller = true;
  while (smaller && runs > 0 && std::chrono::steady_clock::now() < deadline) {
    smaller = false;
    std::vector<TCatScenario> tries;
    for (size_t t = 1; t < best.Tables.size(); ++t) {
      TCatScenario c = best;
      c.Tables.erase(c.Tables.begin() + static_cast<std::ptrdiff_t>(t));
      tries.push_back(c);
    }
    for (size_t t = 0; t < best.Tables.size(); ++t) {
      if (best.Tables[t].Refers >= 0) {
        TCatScenario c = best;
        c.Tables[t].Refers = -1;
        tries.push_back(c);
      }
      // (The target keeps the key its rows differ in.)
      if (!best.Tables[t].Key.empty() && t != 0) {
        TCatScenario c = best;
        c.Tables[t].Key.clear();
        tries.push_back(c);
      }
    }
    if (best.Dataset) {
      TCatScenario c = best;
      c.Dataset = false;
      tries.push_back(c);
    }
    for (const TCatScenario& c : tries) {
      if (runs-- <= 0 || std::chrono::steady_clock::now() >= deadline) break;
      const TVerdict again = Run(c);
      // The Class must be the same, or the search could drift to another failure than the one
      // being reported.
      if (again.Failed && again.Class == verdict.Class) {
        best = c;
        smaller = true;
        break;
      }
    }
  }
  return best;
}

}  // namespace catalog_generator

namespace catalog_generator {

void RunRandomCatalogs(const TEngineProfile& path, uint64_t seed, int seconds, int faults) {
  using Clock = std::chrono::steady_clock;
  // (The path's own profile, not one apart for another purpose.)
  TEngineProfile engine = path;
  // The profile named like this path may offer one set apart for the catalogs; it replaces the
  // path's own, and the family, tag and connections below come from it.
  for (const TEngineProfile& profile : EngineProfiles())
    if (profile.Name == path.Name && profile.Apart) engine = profile.Apart("catalogs");
  const std::string family = client_judge::FamilyOf(engine);
  const std::string tag = generator::PathTag(engine.Name);
  const bool schemas = family == "MariaDB" || family == "PostgreSQL";
  std::cout << "catalog generator seed: " << seed << " (" << engine.Name << ", " << seconds
            << " s; MX_GEN_SEED=" << seed << " replays it)" << std::endl;
  Ref<IDbConnection> connection = engine.Connect();
  std::unique_ptr<client_judge::TClientJudge> judge = client_judge::JudgeOf(engine, *connection);
  // A fatal assertion returns from this function at once, so nothing below runs without a judge.
  ASSERT_TRUE(judge) << "no client for " << engine.Name;
  TCatalogRunner runner(engine, *judge, "cg" + tag, schemas ? "cz_" + tag : "");
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(seconds);
  uint64_t index = 0, made = 0;
  for (; index < 100000 && Clock::now() < deadline; ++index) {
    // The seed of a scenario comes from the run's seed and its index, so scenario 7 is the same
    // however the earlier ones went. The prefix must be the one given to the runner, which names
    // the parent table with it.
    const TCatScenario scenario =
        DrawCatalogScenario(generator::ScenarioSeed(seed, index), family, "cg" + tag, schemas);
    const generator::TVerdict verdict = runner.Run(scenario);
    if (!verdict.Failed) {
      made += verdict.Class.empty() ? 1 : 0;
      continue;
    }
    // Shrinking has its own limits of 60 runs and 60 seconds, apart from the loop's deadline, so a
    // run with failures may last longer than the seconds asked for.
    const TCatScenario shrunk =
        GeneratorShrinks() ? runner.Shrink(scenario, verdict, 60, Clock::now() + std::chrono::seconds(60))
                           : scenario;
    // The last scenario Shrink ran may be one that passed, so the shrunk one is run once more to
    // get the detail that belongs to it.
    const generator::TVerdict again = runner.Run(shrunk);
    ADD_FAILURE() << "catalog scenario " << index << " of MX_GEN_SEED=" << seed << " on "
                  << engine.Name << ": " << verdict.Class << "\n"
                  << verdict.Detail << "\n\nshrunk (" << again.Class << "):\n"
                  << again.Detail << "\n\nas a case:\n"
                  << CatalogScenarioAsCase(shrunk);
    // With faults at 1 the first failure ends the loop. A count of 0 goes to -1 and does not reach
    // zero again, so the loop then runs until its time or its 100000 scenarios are used up.
    if (--faults == 0) break;
  }
  std::cout << index << " catalog scenarios on " << engine.Name << " (" << made
            << " made, the others' names refused by the engine)" << std::endl;
  // The judge was made from this connection, so the tables are dropped before it is closed.
  runner.CleanUp();
  connection->Close();
}

}  // namespace catalog_generator
