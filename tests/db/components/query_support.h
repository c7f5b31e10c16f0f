#pragma once
// Shared by the query dataset's server tests: the tables they read, a
// connection component and a second one that watches the server, and a
// query that shows how far it has fetched.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/components/read_only_query.h"
#include "platform/data/field.h"
#include "platform/data/fields.h"
#include "tests/db/components/server_support.h"

// The values of one field down a whole dataset, from the first record.
inline std::vector<std::string> ColumnOf(TDataSet& dataset, const std::string& field) {
  std::vector<std::string> values;
  dataset.First();
  while (!dataset.Eof()) {
    values.push_back(dataset.FieldByName(field)->AsString());
    dataset.Next();
  }
  return values;
}

// Shows the dataset's fetching state to the tests.
class TProbeQuery : public TDbReadOnlyQuery {
 public:
  explicit TProbeQuery(TComponent* AOwner = nullptr) : TDbReadOnlyQuery(AOwner) {}
  int32_t Fetched() const { return FetchedRowCount; }
  void SetForwardOnly(bool Value) { SetUniDirectional(Value); }
  bool FilledBySource() const { return RowsFilledBySource(); }
};

class QueryServerTest : public ComponentsServerTest {
 protected:
  void SetUp() override {
    ComponentsServerTest::SetUp();
    if (IsSkipped()) return;
    Execute(observer_, "SET SESSION sql_mode = ''");
    Execute(observer_, "DROP TABLE IF EXISTS q_items");
    Execute(observer_,
            "CREATE TABLE q_items (id INT PRIMARY KEY, name VARCHAR(20) NOT NULL, "
            "price DECIMAL(10,2), note TEXT) ENGINE=InnoDB");
    Execute(observer_,
            "INSERT INTO q_items VALUES (1, 'jetel', 12.50, 'první'), (2, 'Žito', 7.25, NULL), "
            "(3, 'oves', NULL, ''), (4, 'ŘEPKA', 31.00, 'čtvrtá'), (5, 'len', 4.75, 'pátá')");
    query_.SetConnection(&connection_);
  }

  // Opens the query on a text.
  void Open(const std::string& sql) {
    query_.Close();
    query_.SQL()->SetText(sql);
    query_.Open();
  }

  // The values of one field down the whole dataset, from the first record.
  std::vector<std::string> Column(const std::string& field) { return ColumnOf(query_, field); }

  TProbeQuery query_{nullptr};
};
