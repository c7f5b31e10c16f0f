// SELECT analysis: sections, field and table references, resolving and
// claiming.

#include <gtest/gtest.h>

#include "db/core/generic_statement_analyser.h"
#include "db/core/generic_tokenizer.h"
#include "db/drivers/mysql/mysql_statement_analyser.h"
#include "db/core/select_schema.h"
#include "platform/rtl/lists.h"
#include "platform/rtl/string_list.h"

namespace {

// "table.field>alias" per field reference (expressions "=alias"), "|" between.
std::string FieldsText(IDbSelectSchema& schema) {
  std::string result;
  for (int i = 0; i < schema.FieldCount(); ++i) {
    // The pointer is used without a null check, so each index below FieldCount() has to yield a
    // reference.
    const TDbFieldRef* f = schema.FieldAt(i);
    if (i > 0) result += "|";
    // An expression has no catalog, schema, table or field name to print, so its entry ends here:
    // "count(*) AS n" gives "=n".
    if (!f->IsField) {
      result += "=" + f->Alias;
      continue;
    }
    // Empty parts are skipped together with their dot, so a name shows only the qualifiers it
    // carries: "t.b AS x" gives "t.b>x", a bare "a" gives "a".
    for (const std::string* part : {&f->Catalog, &f->Schema, &f->Table})
      if (!part->empty()) result += *part + ".";
    result += f->Field;
    if (!f->Alias.empty()) result += ">" + f->Alias;
  }
  return result;
}

// "full.name>alias" per table reference, "|" between.
std::string TablesText(IDbSelectSchema& schema) {
  std::string result;
  for (int i = 0; i < schema.TableCount(); ++i) {
    const TDbTableRef* t = schema.TableAt(i);
    if (i > 0) result += "|";
    result += t->FullName();
    if (!t->Alias.empty()) result += ">" + t->Alias;
  }
  return result;
}

// One statement and what its analysis must give. Fields and Tables are in the notation of
// FieldsText and TablesText, and are not looked at when HasSchema is false.
struct SchemaCase {
  const char* Sql;
  bool HasSchema;
  const char* Fields;
  const char* Tables;
};

class SelectAnalyser : public ::testing::TestWithParam<SchemaCase> {};

// Compares the schema as the analyser returns it, before ResolveReferences: a qualifier is still
// the one written in the statement, be it an alias or a table name.
TEST_P(SelectAnalyser, ReadsFieldsAndTables) {
  const SchemaCase& c = GetParam();
  Ref<IDbTokenizer> tokenizer(new TDbGenericSQLTokenizer);
  Ref<IDbStatementAnalyser> analyser(new TDbMySQLStatementAnalyser);
  Ref<IDbSelectSchema> schema = analyser->SelectSchemaFromSql(tokenizer, c.Sql);
  ASSERT_EQ(static_cast<bool>(schema), c.HasSchema) << c.Sql;
  // Reached without a schema only when the case expects none. The texts below dereference it.
  if (!schema) return;
  EXPECT_EQ(FieldsText(*schema), c.Fields) << c.Sql;
  EXPECT_EQ(TablesText(*schema), c.Tables) << c.Sql;
}

// Some rows show what is left out. "SELECT 1" has no FROM and gives no schema. The unaliased "1+2"
// leaves no field entry, while "count(*) n" does. Tables in an ON condition or in a subquery of
// the WHERE add nothing to the table list. SQL_BIG_RESULT is not taken for a field, nor LOCK IN
// SHARE MODE for a table alias.
INSTANTIATE_TEST_SUITE_P(
    Statements, SelectAnalyser,
    ::testing::Values(
        SchemaCase{"select a from t", true, "a", "t"},
        SchemaCase{"  SELECT a FROM t", true, "a", "t"}, SchemaCase{"SELECT 1", false, "", ""},
        SchemaCase{"UPDATE t SET a=1", false, "", ""},
        SchemaCase{"SELECT DISTINCT a,b FROM t", true, "a|b", "t"},
        SchemaCase{"SELECT count(*) AS n,name FROM t", true, "=n|name", "t"},
        SchemaCase{"SELECT a, t.b AS x, count(*) n, 1+2, u.* FROM t, u", true, "a|t.b>x|=n|u.*",
                   "t|u"},
        SchemaCase{"SELECT a.b.c.d FROM db.t1 AS x LEFT OUTER JOIN t2 y ON x.id = y.id, t3", true,
                   "a.b.c.d", "db.t1>x|t2>y|t3"},
        SchemaCase{"SELECT * FROM t1 JOIN t2 ON t1.a = t2.a JOIN t3 ON t2.b = t3.b", true, "*",
                   "t1|t2|t3"},
        SchemaCase{"SELECT a FROM t WHERE b IN (SELECT c FROM u)", true, "a", "t"},
        SchemaCase{"SELECT \"My Col\" FROM \"My Table\" q", true, "\"My Col\"", "\"My Table\">q"},
        SchemaCase{"SELECT /* note */ a\n FROM t", true, "a", "t"},
        SchemaCase{"SELECT SQL_BIG_RESULT a FROM t LOCK IN SHARE MODE", true, "a", "t"}));

// A keyword of several words is named with "*" between them, and the select inside the parentheses
// opens no sections of its own. "mode" is not part of the last section's name, yet it must survive
// in the joined text. The two blanks in "group  by" come back as one.
TEST(StatementSections, KeywordsOfSeveralWordsAndParentheses) {
  Ref<IDbTokenizer> tokenizer(new TDbGenericSQLTokenizer);
  Ref<TDbMySQLStatementAnalyser> analyser(new TDbMySQLStatementAnalyser);
  const std::string sql =
      "select a from t where b in (select c from u) group  by a lock in share mode";
  std::unique_ptr<TStringList> tokens = analyser->TokenizeSql(tokenizer, sql, true);
  std::unique_ptr<TObjectList> sections = analyser->SplitIntoSections(tokens.get());
  std::vector<std::string> names;
  for (int i = 0; i < sections->Count(); ++i)
    names.push_back(static_cast<TDbStatementSection*>(sections->Items(i))->Name);
  EXPECT_EQ(names,
            (std::vector<std::string>{"SELECT", "FROM", "WHERE", "GROUP*BY", "LOCK*IN*SHARE"}));
  EXPECT_EQ(analyser->JoinSections(sections.get()),
            "select a from t where b in (select c from u) group by a lock in share mode");

  // A text that does not start with a keyword gets an unnamed first section.
  tokens = analyser->TokenizeSql(tokenizer, "(x) select", false);
  sections = analyser->SplitIntoSections(tokens.get());
  ASSERT_EQ(sections->Count(), 2);
  EXPECT_EQ(static_cast<TDbStatementSection*>(sections->Items(0))->Name, "");
}

// Strips double quotes and upper-cases, as a server storing upper case does.
class UpperConvertor : public TDbAbstractObject, public virtual IDbIdentifierConvertor {
 public:
  bool IsCaseSensitive(const std::string&) override { return false; }
  bool IsQuoted(const std::string& v) override { return !v.empty() && v[0] == '"'; }
  std::string Quote(const std::string& v) override { return v; }
  // A quoted name loses its first and last character and keeps its case, so it must end with its
  // closing quote: "Mixed" in quotes stays Mixed, while a bare b becomes B.
  std::string ExtractQuote(const std::string& v) override {
    if (IsQuoted(v)) return v.substr(1, v.size() - 2);
    std::string r = v;
    // toupper is undefined for negative values other than EOF, which a plain char above 127 can
    // be, hence the cast to unsigned char first.
    for (char& ch : r) ch = static_cast<char>(toupper(static_cast<unsigned char>(ch)));
    return r;
  }
};

// Analyses with the generic analyser, not the MySQL one, and resolves the references. The schema
// is used unchecked, so sql must be a SELECT that yields one. Without convert the convertor is
// null and names stay as written.
Ref<IDbSelectSchema> Resolved(const std::string& sql, bool convert = false) {
  Ref<IDbTokenizer> tokenizer(new TDbGenericSQLTokenizer);
  Ref<IDbStatementAnalyser> analyser(new TDbGenericStatementAnalyser);
  Ref<IDbSelectSchema> schema = analyser->SelectSchemaFromSql(tokenizer, sql);
  schema->ResolveReferences(convert ? Ref<IDbIdentifierConvertor>(new UpperConvertor) : nullptr);
  return schema;
}

}  // namespace

// The single "*" becomes one field per table, in table order. A qualifier is matched to an alias
// or a table and then replaced by the table's name, so "x.id" reads "t1.id". An unqualified "w"
// could belong to either table and stays unlinked.
TEST(SelectSchemaResolve, StarExpandsPerTableAndAliasesLink) {
  Ref<IDbSelectSchema> schema = Resolved("SELECT * FROM a, b");
  ASSERT_EQ(schema->FieldCount(), 2);
  EXPECT_EQ(schema->FieldAt(0)->TableRef, schema->TableAt(0));
  EXPECT_EQ(schema->FieldAt(1)->TableRef, schema->TableAt(1));
  EXPECT_EQ(FieldsText(*schema), "a.*|b.*");

  schema = Resolved("SELECT x.id, s.t2.v, w, n+1 AS e FROM t1 x, s.t2");
  EXPECT_EQ(FieldsText(*schema), "t1.id|s.t2.v|w|=e");
  EXPECT_EQ(schema->FieldAt(0)->TableRef, schema->TableAt(0));
  EXPECT_EQ(schema->FieldAt(1)->TableRef, schema->TableAt(1));
  EXPECT_EQ(schema->FieldAt(2)->TableRef, nullptr);
}

// The unquoted q is folded to Q both as qualifier and as alias, so the two still match and the
// field links to Tab.
TEST(SelectSchemaResolve, ConvertorStripsQuotesAndFoldsCase) {
  Ref<IDbSelectSchema> schema = Resolved("SELECT q.\"Mixed\", b FROM \"Tab\" q", true);
  EXPECT_EQ(FieldsText(*schema), "Tab.Mixed|B");
  EXPECT_EQ(TablesText(*schema), "Tab>Q");
  EXPECT_EQ(schema->FieldAt(0)->TableRef, schema->TableAt(0));
}

// Lookups return the first match in list order. "t" finds "s.t x" ahead of the plain t, and "b"
// finds "a AS b" ahead of the field b.
TEST(SelectSchemaLookup, TablesAndFieldsByName) {
  Ref<IDbSelectSchema> schema = Resolved("SELECT a AS b, b, c FROM s.t x, t");
  EXPECT_EQ(schema->TableByShortName("x"), schema->TableAt(0));
  EXPECT_EQ(schema->TableByShortName("t"), schema->TableAt(0));  // by table name
  EXPECT_EQ(schema->TableByFullName("", "s", "t"), schema->TableAt(0));
  // The second table was written without a schema, so it answers to a schema name that the first
  // one does not match.
  EXPECT_EQ(schema->TableByFullName("", "other", "t"), schema->TableAt(1));
  EXPECT_EQ(schema->TableByFullName("", "s", "none"), nullptr);
  EXPECT_EQ(schema->FieldByShortName("b"), schema->FieldAt(0));
  EXPECT_EQ(schema->FieldByShortName("c"), schema->FieldAt(2));
  // The fields b and c have empty aliases, but an empty name must not match them.
  EXPECT_EQ(schema->FieldByShortName(""), nullptr);
  EXPECT_EQ(schema->TableAt(0)->FullName(), "s.t");
  TDbTableRef full("c", "s", "t", "");
  EXPECT_EQ(full.FullName(), "c.s.t");
}

// Claims are kept in the schema, so the order of these calls matters. Columns 1 and 2 take the two
// id fields, which leaves none for a third "id". Column 9 lies beyond the three fields, so "w" is
// found by its alias alone.
TEST(SelectSchemaClaim, EachReferenceIsClaimedOnce) {
  Ref<IDbSelectSchema> schema = Resolved("SELECT a.id, b.id, a.v AS w FROM ta a, tb b");
  EXPECT_EQ(schema->ClaimFieldForColumn(1, "id"), schema->FieldAt(0));
  EXPECT_EQ(schema->ClaimFieldForColumn(2, "id"), schema->FieldAt(1));
  EXPECT_EQ(schema->ClaimFieldForColumn(3, "id"), nullptr);
  EXPECT_EQ(schema->ClaimFieldForColumn(9, "w"), schema->FieldAt(2));
  EXPECT_EQ(schema->ClaimFieldForColumn(1, ""), nullptr);

  // A fresh schema, since the id fields of the first are already claimed. A qualified label is
  // matched by table name ("tb.id") or by alias ("a.id"), again with a column number beyond the
  // list.
  schema = Resolved("SELECT a.id, b.id FROM ta a, tb b");
  EXPECT_EQ(schema->ClaimFieldForColumn(5, "tb.id"), schema->FieldAt(1));
  EXPECT_EQ(schema->ClaimFieldForColumn(5, "a.id"), schema->FieldAt(0));
}

// The schema takes over the references it is given, so the test deletes neither f1 nor f2, and f1
// must not be touched once removed.
TEST(SelectSchemaEdit, RemoveFreesAndReportsIndex) {
  Ref<IDbSelectSchema> schema(new TDbSelectSchema);
  auto* f1 = new TDbFieldRef(true, "", "", "", "a", "", nullptr);
  auto* f2 = new TDbFieldRef(true, "", "", "", "b", "", nullptr);
  EXPECT_EQ(schema->AppendField(f1), 0);
  // Inserting at 0 moves f1 to index 1, the index its removal reports below.
  schema->InsertField(0, f2);
  EXPECT_EQ(schema->FieldAt(0), f2);
  EXPECT_EQ(schema->RemoveField(f1), 1);
  // This one lives on the stack and was never added: removing it must report -1 and leave both it
  // and the list alone.
  TDbFieldRef outside(true, "", "", "", "x", "", nullptr);
  EXPECT_EQ(schema->RemoveField(&outside), -1);
  EXPECT_EQ(schema->FieldCount(), 1);
}
