#pragma once
// Shared by the updatable query's server tests: a small table of seed
// varieties with Czech text, NULLs and repeated values, an updatable query
// on the test connection and a second connection that sees what reached
// the server.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/components/database_error.h"
#include "db/components/query.h"
#include "platform/data/field.h"
#include "platform/data/fields.h"
#include "tests/db/components/query_support.h"

class UpdatableQueryTest : public ComponentsServerTest {
 protected:
  void SetUp() override {
    ComponentsServerTest::SetUp();
    if (IsSkipped()) return;
    Execute(observer_, "SET SESSION sql_mode = ''");
    Execute(observer_, "DROP TABLE IF EXISTS u_odrudy");
    Execute(observer_,
            "CREATE TABLE u_odrudy (id INT PRIMARY KEY, druh VARCHAR(20) NOT NULL, "
            "odruda VARCHAR(30), stupen CHAR(2), cena DOUBLE) ENGINE=InnoDB");
    Execute(observer_,
            "INSERT INTO u_odrudy VALUES (1, 'pšenice', 'Bohemia', 'K', 10.5), "
            "(2, 'pšenice', 'Éthos', 'E', 12), (3, 'ječmen', 'Žatecký', 'K', NULL), "
            "(4, 'oves', 'Ťapka', NULL, 8.25), (5, 'ječmen', 'Bojos', 'K', 9), "
            "(6, 'řepka', 'Čára', 'E', NULL)");
    query_.SetConnection(&connection_);
  }

  void Open(const std::string& sql = "select * from u_odrudy order by id") {
    query_.Close();
    query_.SQL()->SetText(sql);
    query_.Open();
  }

  // One field down the whole dataset, from the first record.
  std::vector<std::string> Column(const std::string& field = "id") {
    return ColumnOf(query_, field);
  }

  // What the second connection reads: one column of the table by id, NULL
  // as "NULL".
  std::vector<std::string> Server(const std::string& column = "id") {
    Ref<IDbResultSet> result = observer_.DbcConnection()->CreateStatement()->ExecuteQuery(
        "select " + column + " from u_odrudy order by id");
    std::vector<std::string> values;
    while (result->Next()) values.push_back(result->IsNull(1) ? "NULL" : result->GetString(1));
    return values;
  }

  std::string Id() { return query_.FieldByName("id")->AsString(); }

  TDbQuery query_{nullptr};
};

using Texts = std::vector<std::string>;
