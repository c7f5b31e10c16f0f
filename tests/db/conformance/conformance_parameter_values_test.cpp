// Parameter values that are not of their column's type: a text into an
// integer, a date and a decimal column is read by the server as it reads
// such a literal, on every path; a double, a decimal or a text into a
// DECIMAL(18,4) column reaches it as its decimal digits (12345678901234.5
// stays that, not the product of binary arithmetic) or is refused, never
// stored as another value. Through a prepared statement and through a
// dataset's fields. The engine's own client reads what was stored.

#include <functional>
#include <string>
#include <vector>

#include "db/components/connection.h"
#include "db/components/query.h"
#include "platform/rtl/exceptions.h"
#include "tests/db/conformance/client_judge.h"
#include "tests/db/conformance/conformance_fixture.h"

namespace parameter_values {

using client_judge::JudgedTest;

class ParameterValuesTest : public JudgedTest {
 protected:
  void MakeTable() {
    Judge->Run(DropTable("cf_pv"));
    Judge->Run(
        "CREATE TABLE cf_pv (id INT NOT NULL PRIMARY KEY, i INT, d DATE, n DECIMAL(18,4))");
  }
  // How many rows of id the client finds holding what the condition says.
  std::string Count(int id, const std::string& condition) {
    const std::vector<std::string> rows = Judge->Rows(
        "SELECT COUNT(*) FROM cf_pv WHERE id = " + std::to_string(id) +
        (condition.empty() ? "" : " AND " + condition));
    return rows.empty() ? "<none>" : rows.front();
  }
};

// "42", "2024-02-29" and "1.5" as texts into INT, DATE and DECIMAL columns
// are stored as those values.
TEST_P(ParameterValuesTest, TextsAreReadByTheColumnsType) {
  MakeTable();
  Ref<IDbPreparedStatement> insert =
      Connection->PrepareStatement("INSERT INTO cf_pv VALUES (?, ?, ?, ?)");
  insert->SetInt(1, 1);
  insert->SetString(2, "42");
  insert->SetString(3, "2024-02-29");
  insert->SetString(4, "1.5");
  try {
    EXPECT_EQ(insert->ExecuteUpdatePrepared(), 1);
  } catch (const Exception& e) {
    ADD_FAILURE() << e.Message();
  }
  EXPECT_EQ(Count(1, "i = 42 AND d = '2024-02-29' AND n = 1.5"), "1");
}

// 12345678901234.5 into DECIMAL(18,4): as a double, a decimal and a text
// parameter, and as a dataset's field set from a float and from a text.
// Each is stored as exactly that number, or refused with nothing stored.
TEST_P(ParameterValuesTest, ADecimalReachesItsColumnAsItsDigits) {
  MakeTable();
  const double value = 12345678901234.5;
  struct Way {
    const char* Name;
    std::function<void(IDbPreparedStatement&)> Set;
    bool MayRefuse;
  };
  const std::vector<Way> ways = {
      {"double", [&](IDbPreparedStatement& s) { s.SetDouble(2, value); }, true},
      {"decimal", [&](IDbPreparedStatement& s) { s.SetBigDecimal(2, value); }, true},
      {"text", [&](IDbPreparedStatement& s) { s.SetString(2, "12345678901234.5"); }, false}};
  int id = 0;
  for (const Way& way : ways) {
    SCOPED_TRACE(way.Name);
    ++id;
    Ref<IDbPreparedStatement> insert =
        Connection->PrepareStatement("INSERT INTO cf_pv (id, n) VALUES (?, ?)");
    insert->SetInt(1, id);
    way.Set(*insert);
    bool refused = false;
    try {
      insert->ExecuteUpdatePrepared();
    } catch (const Exception& e) {
      refused = true;
      EXPECT_TRUE(way.MayRefuse) << e.Message();
    }
    EXPECT_EQ(Count(id, "n = 12345678901234.5"), refused ? "0" : "1");
    EXPECT_EQ(Count(id, ""), refused ? "0" : "1");
  }
  if (!GetParam().SetUpComponent) return;
  for (bool asText : {false, true}) {
    SCOPED_TRACE(asText ? "dataset, text" : "dataset, float");
    ++id;
    TDbConnection connection(nullptr);
    GetParam().SetUpComponent(connection);
    TDbQuery query(nullptr);
    query.SetConnection(&connection);
    query.SQL()->SetText("SELECT id, n FROM cf_pv");
    bool refused = false;
    try {
      query.Open();
      query.Append();
      query.FieldByName("id")->SetAsInteger(id);
      if (asText)
        query.FieldByName("n")->SetAsString("12345678901234.5");
      else
        query.FieldByName("n")->SetAsFloat(value);
      query.Post();
    } catch (const Exception& e) {
      refused = true;
      ADD_FAILURE() << e.Message();
    }
    EXPECT_EQ(Count(id, "n = 12345678901234.5"), refused ? "0" : "1");
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, ParameterValuesTest, testing::ValuesIn(EngineProfiles()),
                         [](const testing::TestParamInfo<TEngineProfile>& info) {
                           return info.param.Name;
                         });

}  // namespace parameter_values
