// Statement analyser: sections, SELECT-list and FROM-list reading.

#include "db/core/generic_statement_analyser.h"

#include <algorithm>
#include <vector>

#include "db/core/select_schema.h"
#include "db/core/tokenizer.h"
#include "platform/rtl/lists.h"
#include "platform/rtl/string_list.h"
#include "platform/rtl/text.h"

namespace {

// Tokenize options: with clean-up comments are skipped and whitespace is
// unified; never an end token.
constexpr TDbTokenizeOptions kCleanUpOptions =
    tzoSkipComments | tzoSkipEndToken | tzoUnifyWhitespace;
// Comments and whitespace stay in the list as the tokenizer read them; only the end token is
// dropped.
constexpr TDbTokenizeOptions kPlainOptions = tzoSkipEndToken;

bool IsBlank(TDbTokenKind kind) { return kind == tkWhitespace || kind == tkComment; }

// The keyword lists hold upper-case words, so callers upper-case the token text before asking.
bool InList(TStringList* list, const std::string& upperText) {
  return list->IndexOf(upperText) >= 0;
}

// The index after the group that opens with "(" at `index` (nesting counted
// by the texts "(" and ")"); the token count when the group is not closed.
int SkipParenthesized(TStrings* tokens, int index) {
  // The index must stand on the "(" itself, which callers check first. For the tokens ( a ( b ) c
  // ) d the depth runs 1, 2, 1, 0, and 7, the index of d, is returned.
  int depth = 0;
  const int count = tokens->Count();
  for (int i = index; i < count; ++i) {
    const std::string text = tokens->Strings(i);
    if (text == "(") {
      ++depth;
    } else if (text == ")") {
      if (--depth == 0) return i + 1;
    }
  }
  return count;
}

// The name parts read so far for one list item.
struct Pending {
  std::string Catalog, Schema, Table, Field, Alias;
  // True while words still belong to the dotted name. A blank after the name, or AS, turns it off,
  // and words from then on are taken as the alias.
  bool Reading = true;
  // FROM items: the words read after the name, and whether the item is no
  // stored table read as it is.
  int AliasWords = 0;
  bool Derived = false;

  void Clear() { *this = Pending(); }
};

// The names a leading WITH defines (the words outside parentheses other
// than its keywords), as BareTableName gives them; none without a WITH.
std::vector<std::string> QueryNames(TStrings* tokens) {
  std::vector<std::string> names;
  int i = 0;
  const int count = tokens->Count();
  while (i < count && IsBlank(TokenKindOf(*tokens, i))) ++i;
  if (i == count || UpperCase(tokens->Strings(i)) != "WITH") return names;
  // The increment in the condition steps over WITH on the first pass. It is also why a skipped
  // group leaves i on its last token and not behind it.
  while (++i < count) {
    if (tokens->Strings(i) == "(") {
      i = SkipParenthesized(tokens, i) - 1;
      continue;
    }
    const std::string upper = UpperCase(tokens->Strings(i));
    // Column lists and query bodies stand in parentheses and were skipped above, so WITH a AS
    // (...), b (x) AS (...) yields a and b.
    if (TokenKindOf(*tokens, i) == tkWord && upper != "RECURSIVE" && upper != "AS" &&
        upper != "NOT" && upper != "MATERIALIZED")
      names.push_back(BareTableName(tokens->Strings(i)));
  }
  return names;
}

}  // namespace

std::unique_ptr<TStringList> ArrayToStrings(std::initializer_list<const char*> texts) {
  auto list = std::make_unique<TStringList>();
  for (const char* text : texts) list->Add(text);
  return list;
}

TDbStatementSection::TDbStatementSection(std::string name, std::unique_ptr<TStringList> tokens)
    : Name(std::move(name)), Tokens(std::move(tokens)) {}

TDbStatementSection::~TDbStatementSection() = default;

// The join words are listed singly, so LEFT OUTER JOIN is recognised as a run of three entries and
// needs no combined one. All entries are upper case because lookups compare them with upper-cased
// tokens.
TDbGenericStatementAnalyser::TDbGenericStatementAnalyser()
    : SectionNames(
          ArrayToStrings({"SELECT", "UPDATE", "DELETE", "INSERT", "FROM", "WHERE", "INTO",
                          "GROUP*BY", "HAVING", "ORDER*BY", "FOR*UPDATE", "LIMIT", "OFFSET"})),
      SelectOptions(ArrayToStrings({"DISTINCT", "ALL"})),
      FromJoins(ArrayToStrings({"NATURAL", "RIGHT", "LEFT", "INNER", "OUTER", "JOIN"})),
      FromClauses(ArrayToStrings({"ON"})) {}

TDbGenericStatementAnalyser::~TDbGenericStatementAnalyser() = default;

std::unique_ptr<TStringList> TDbGenericStatementAnalyser::TokenizeSql(
    const Ref<IDbTokenizer>& tokenizer, const std::string& sql, bool cleanUp) {
  return tokenizer->TokenizeTextToList(sql, cleanUp ? kCleanUpOptions : kPlainOptions);
}

// Adds one word at a time to a candidate and looks it up after each, so the shortest matching
// keyword wins. For the tokens ORDER, blank, BY the first lookup of "ORDER" fails, the blank is
// counted, and "ORDER*BY" matches with a span of 3. Without a match the keyword is empty and the
// span 0, which SplitIntoSections uses for its first section.
bool TDbGenericStatementAnalyser::MatchKeyword(TStrings* tokens, int index, TStringList* keywords,
                                               std::string& keyword, int& span) {
  const int count = tokens->Count();
  std::string joined;
  int taken = 0;
  for (int words = 0; words < 3; ++words) {
    if (index >= count || TokenKindOf(*tokens, index) != tkWord) break;
    const std::string upper = UpperCase(tokens->Strings(index));
    joined = joined.empty() ? upper : joined + "*" + upper;
    ++index;
    ++taken;
    if (InList(keywords, joined)) {
      keyword = joined;
      span = taken;
      return true;
    }
    // Blanks between the words count towards the span, so that the caller copies them along with
    // the keyword and resumes behind its last word.
    while (index < count && IsBlank(TokenKindOf(*tokens, index))) {
      ++index;
      ++taken;
    }
  }
  keyword.clear();
  span = 0;
  return false;
}

// Copies each token into exactly one section and keeps the order, so JoinSections gives the same
// text as JoinTokens on the input. The returned list owns its sections.
std::unique_ptr<TObjectList> TDbGenericStatementAnalyser::SplitIntoSections(TStrings* tokens) {
  auto sections = std::make_unique<TObjectList>(true);
  const int count = tokens->Count();
  TStringList* current = nullptr;
  auto copy = [&](int i) { current->AddTagged(tokens->Strings(i), tokens->Tags(i)); };
  auto startSection = [&](const std::string& name, int from, int span) {
    auto list = std::make_unique<TStringList>();
    // The raw pointer stays valid after the move below, because only the ownership of the list
    // passes to the section.
    current = list.get();
    sections->Add(new TDbStatementSection(name, std::move(list)));
    for (int i = from; i < from + span; ++i) copy(i);
  };

  std::string keyword;
  int span = 0;
  // The first section is opened even when no keyword stands at the start. It then has an empty
  // name and takes whatever comes before the first keyword, such as a WITH clause or a leading
  // blank.
  MatchKeyword(tokens, 0, SectionNames.get(), keyword, span);
  startSection(keyword, 0, span);
  int index = span;
  while (index < count) {
    if (MatchKeyword(tokens, index, SectionNames.get(), keyword, span)) {
      startSection(keyword, index, span);
      index += span;
      continue;
    }
    // A group is copied whole, so the keywords of a subquery open no sections: in FROM (SELECT a
    // FROM t) x everything stays in the one FROM section.
    const int end = tokens->Strings(index) == "(" ? SkipParenthesized(tokens, index) : index + 1;
    for (; index < end; ++index) copy(index);
  }
  return sections;
}

std::string TDbGenericStatementAnalyser::JoinTokens(TStrings* tokens) {
  std::string result;
  for (int i = 0; i < tokens->Count(); ++i) result += tokens->Strings(i);
  return result;
}

std::string TDbGenericStatementAnalyser::JoinSections(TObjectList* sections) {
  std::string result;
  for (int i = 0; i < sections->Count(); ++i)
    result += JoinTokens(static_cast<TDbStatementSection*>(sections->Items(i))->Tokens.get());
  return result;
}

// Reads the list as a small state machine: words fill the name, a blank or AS switches to the
// alias, and a comma stores the item. A token that fits none of these makes the item an
// expression, which is kept only under an alias.
void TDbGenericStatementAnalyser::FillFieldRefs(TDbSelectSchema& schema, TStrings* tokens) {
  const int count = tokens->Count();
  // Token 0 is the SELECT keyword itself; blanks and options such as DISTINCT after it are no part
  // of the first item.
  int i = 1;
  while (i < count && (IsBlank(TokenKindOf(*tokens, i)) ||
                       InList(SelectOptions.get(), UpperCase(tokens->Strings(i)))))
    ++i;

  Pending p;
  auto append = [&](bool isField) {
    schema.AppendField(
        new TDbFieldRef(isField, p.Catalog, p.Schema, p.Table, p.Field, p.Alias, nullptr));
  };
  while (i < count) {
    const std::string text = tokens->Strings(i);
    const TDbTokenKind kind = TokenKindOf(*tokens, i);
    const bool isAs = UpperCase(text) == "AS";
    if (isAs || kind == tkWhitespace) {
      // A blank ends the name only once a word has been read, so the blank after a comma does no
      // harm.
      p.Reading = p.Reading && !isAs && p.Field.empty();
    } else if (p.Reading && (kind == tkWord || text == "*")) {
      // Each new part pushes the earlier ones one place up. For a.b.c the field is first a, then b
      // with table a, and finally c with table b and schema a.
      p.Catalog = p.Schema;
      p.Schema = p.Table;
      p.Table = p.Field;
      p.Field = text;
    } else if (p.Reading && text == ".") {
    } else if (!p.Reading && kind == tkWord) {
      p.Alias = text;
    } else if (text == ",") {
      // An item such as t.id AS k is stored here as field id of table t with alias k.
      if (!p.Field.empty()) append(true);
      p.Clear();
    } else {
      // An expression: only a trailing word (its alias) is kept.
      p.Clear();
      int j = i + 1;
      while (j < count) {
        const std::string t = tokens->Strings(j);
        const TDbTokenKind k = TokenKindOf(*tokens, j);
        if (t == ",") {
          // The comma is consumed here, so the outer loop resumes at the next item.
          ++j;
          break;
        }
        if (t == "(") {
          j = SkipParenthesized(tokens, j);
          continue;
        }
        // The last word wins: in a + b AS total the alias is b, then AS, then total. A later token
        // that is neither a word nor a blank clears it again.
        if (k == tkWord)
          p.Alias = t;
        else if (!IsBlank(k))
          p.Alias.clear();
        ++j;
      }
      // An expression without a trailing word adds no field reference, so the schema can hold
      // fewer fields than the list has items.
      if (!p.Alias.empty()) append(false);
      p.Clear();
      i = j;
      continue;
    }
    ++i;
  }
  // No comma follows the last item, so it is stored after the loop.
  if (!p.Field.empty()) append(true);
}

// Works like FillFieldRefs, but an item ends at a join word as well as at a comma, and the name
// has up to three parts: catalog, schema and table.
void TDbGenericStatementAnalyser::FillTableRefs(TDbSelectSchema& schema, TStrings* tokens) {
  const int count = tokens->Count();
  Pending p;
  auto appendPending = [&]() {
    // An item with neither a name nor the derived mark is dropped, so a separator with nothing
    // before it adds no empty table.
    if (!p.Table.empty() || p.Derived)
      schema.AppendTable(new TDbTableRef(p.Catalog, p.Schema, p.Table, p.Alias, p.Derived));
    p.Clear();
  };
  int i = 1;
  while (i < count) {
    const std::string text = tokens->Strings(i);
    const std::string upper = UpperCase(text);
    const TDbTokenKind kind = TokenKindOf(*tokens, i);
    if (InList(FromJoins.get(), upper)) {
      // The table before the join is complete now and must be stored before the words of the next
      // one arrive. The loop below then takes the rest of a run such as LEFT OUTER JOIN.
      appendPending();
      ++i;
      while (i < count && (IsBlank(TokenKindOf(*tokens, i)) ||
                           InList(FromJoins.get(), UpperCase(tokens->Strings(i)))))
        ++i;
      continue;
    }
    // The condition is passed over up to the next comma or join word, while the table before it
    // stays pending. Groups are jumped, so the comma in ON a.id = f(b.x, 1) does not end the
    // condition.
    if (InList(FromClauses.get(), upper)) {
      ++i;
      while (i < count) {
        const std::string t = tokens->Strings(i);
        if (t == "," || InList(FromJoins.get(), UpperCase(t))) break;
        i = t == "(" ? SkipParenthesized(tokens, i) : i + 1;
      }
      continue;
    }
    if (upper == "AS" || kind == tkWhitespace) {
      p.Reading = p.Reading && upper != "AS" && p.Table.empty();
    } else if (p.Reading && kind == tkWord) {
      p.Catalog = p.Schema;
      p.Schema = p.Table;
      p.Table = text;
    } else if (p.Reading && text == ".") {
    } else if (!p.Reading && kind == tkWord) {
      p.Alias = text;
      // The count tells t x (c), where the group after one word marks the item derived, from t x
      // WITH (h), where two words precede the group and the mark stays off.
      ++p.AliasWords;
    } else if (text == "(") {
      // Before the item's name: a derived table or a parenthesized join
      // (the next word is its alias). Right after the name, or after one
      // alias word: a function's rows, or a list renaming the columns. (A
      // table hint follows other words, or WITH.)
      if (p.Table.empty() || p.AliasWords == 0 ||
          (p.AliasWords == 1 && UpperCase(p.Alias) != "WITH"))
        p.Derived = true;
      // Ends the name although none was read, so in (SELECT 1) x the x becomes the alias and the
      // table name stays empty.
      if (p.Table.empty()) p.Reading = false;
    } else if (text == ",") {
      appendPending();
    }
    // Jumping the whole group keeps the tables of a subquery or parenthesized join out of this
    // list.
    i = text == "(" ? SkipParenthesized(tokens, i) : i + 1;
  }
  appendPending();
}

// Returns null unless the statement starts with SELECT, or with an unnamed section followed by
// SELECT, and also has a FROM section. An INSERT that contains a SELECT is therefore refused.
Ref<IDbSelectSchema> TDbGenericStatementAnalyser::SelectSchemaFromSections(TObjectList* sections) {
  if (sections->Count() < 2) return nullptr;
  auto nameAt = [&](int i) { return static_cast<TDbStatementSection*>(sections->Items(i))->Name; };
  if (nameAt(0) != "SELECT" && !(nameAt(0).empty() && nameAt(1) == "SELECT")) return nullptr;
  TDbStatementSection* selectSection = nullptr;
  TDbStatementSection* fromSection = nullptr;
  for (int i = 0; i < sections->Count(); ++i) {
    auto* section = static_cast<TDbStatementSection*>(sections->Items(i));
    // The first SELECT and the first FROM supply the references; later ones add no fields or
    // tables.
    if (!selectSection && section->Name == "SELECT") selectSection = section;
    if (!fromSection && section->Name == "FROM") fromSection = section;
  }
  if (!selectSection || !fromSection) return nullptr;
  Ref<TDbSelectSchema> schema(new TDbSelectSchema);
  FillFieldRefs(*schema, selectSection->Tokens.get());
  FillTableRefs(*schema, fromSection->Tokens.get());
  // A second SELECT outside parentheses combines the rows of both.
  for (int i = 0; i < sections->Count(); ++i)
    if (sections->Items(i) != selectSection && nameAt(i) == "SELECT") schema->Combined = true;
  // A WITH query's name in the FROM list names no stored table, whatever
  // table of that name exists.
  const std::vector<std::string> queries =
      nameAt(0).empty()
          ? QueryNames(static_cast<TDbStatementSection*>(sections->Items(0))->Tokens.get())
          : std::vector<std::string>();
  for (int i = 0; i < schema->TableCount(); ++i) {
    TDbTableRef* table = schema->TableAt(i);
    // A name written with its schema cannot mean a WITH query, so only unqualified names are
    // compared. Both sides pass through BareTableName to be in the same form.
    if (table->Schema.empty() &&
        std::find(queries.begin(), queries.end(), BareTableName(table->Table)) != queries.end())
      table->Derived = true;
  }
  return Ref<IDbSelectSchema>(schema.Get());
}

Ref<IDbSelectSchema> TDbGenericStatementAnalyser::SelectSchemaFromSql(
    const Ref<IDbTokenizer>& tokenizer, const std::string& sql) {
  // Clean-up is needed here: the list readers pass over whitespace but not comments, and a comment
  // token at the start of a SELECT item would turn that item into an expression.
  std::unique_ptr<TStringList> tokens = TokenizeSql(tokenizer, sql, true);
  std::unique_ptr<TObjectList> sections = SplitIntoSections(tokens.get());
  return SelectSchemaFromSections(sections.get());
}
