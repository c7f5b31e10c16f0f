// Whether a SELECT's table names pin its rows: the texts whose FROM list
// reads a table twice, a derived table, a WITH query's name, a function's
// rows or renamed columns, or that combine SELECTs, do not; a plain SELECT
// of one table (aliased, "*", expressions), a join of two tables, a WITH
// used only in a condition and table hints do.

#include <gtest/gtest.h>

#include <string>

#include "db/core/generic_statement_analyser.h"
#include "db/core/generic_tokenizer.h"
#include "db/core/select_schema.h"

namespace {

struct PinCase {
  const char* Sql;
  bool Pinned;
};

class SelectPins : public ::testing::TestWithParam<PinCase> {};

TEST_P(SelectPins, TableNamesPinTheRows) {
  const PinCase& c = GetParam();
  Ref<IDbTokenizer> tokenizer(new TDbGenericSQLTokenizer);
  Ref<IDbStatementAnalyser> analyser(new TDbGenericStatementAnalyser);
  Ref<IDbSelectSchema> schema = analyser->SelectSchemaFromSql(tokenizer, c.Sql);
  ASSERT_TRUE(schema) << c.Sql;
  EXPECT_EQ(schema->PinsColumnsToTables(), c.Pinned) << c.Sql;
}

INSTANTIATE_TEST_SUITE_P(
    Statements, SelectPins,
    ::testing::Values(
        PinCase{"SELECT * FROM w", true}, PinCase{"SELECT t.id, t.v FROM w t", true},
        PinCase{"SELECT id, id + 1 AS n FROM w AS t", true},
        PinCase{"SELECT a.id, z.x FROM w a JOIN z ON z.id = a.id", true},
        PinCase{"SELECT id FROM w WHERE id IN (SELECT id FROM w)", true},
        PinCase{"WITH s AS (SELECT 1 AS id) SELECT w.id FROM w WHERE w.id IN (SELECT id FROM s)",
                true},
        PinCase{"SELECT id FROM w FORCE INDEX (PRIMARY)", true},
        PinCase{"SELECT id FROM w WITH (NOLOCK)", true},
        PinCase{"SELECT a.id, b.v FROM w a JOIN w b ON b.id = a.id + 1", false},
        PinCase{"SELECT a.id FROM w a, \"W\" b", false},
        PinCase{"SELECT id FROM (SELECT id + 1 AS id FROM w) w", false},
        PinCase{"SELECT id FROM (w a JOIN w b ON b.id = a.id)", false},
        PinCase{"WITH w AS (SELECT id + 1 AS id FROM w) SELECT id FROM w", false},
        PinCase{"WITH RECURSIVE s(n) AS (SELECT 1) SELECT n FROM \"S\"", false},
        PinCase{"SELECT id, v FROM w AS x(v, id)", false},
        PinCase{"SELECT id, v FROM w x(v, id)", false},
        PinCase{"SELECT n FROM generate_series(1, 3) g(n)", false},
        PinCase{"SELECT id FROM w UNION ALL SELECT id FROM w", false}));

}  // namespace
