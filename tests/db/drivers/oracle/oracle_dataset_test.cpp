// A dataset over the "oracle" driver against the stand-in client, on a
// session whose texts are UTF-8 (codepage AL32UTF8): a filter finds a text
// with a doubled quote, Locate and Lookup follow the letters' case,
// SortedFields puts the texts in Czech order, and each names a field in
// Czech letters (název, beside the same texts under a plain name).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/components/connection.h"
#include "db/components/query.h"
#include "platform/data/field.h"
#include "platform/data/fields.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/string_list.h"
#include "platform/rtl/variant.h"
#include "tests/db/drivers/oracle/oracle_fixture.h"

namespace {

using OracleDatasetTest = OracleFixture;

// Checks sorting, searching and filtering by the ids that come back. One connection fills the
// table and closes, then a second one, set to AL32UTF8, opens the query, and a walk from First to
// Eof shows the order and the filter in force. The literals here are cp1250, so texts with Czech
// letters pass through Cp1250ToUtf8 on their way in.
std::vector<int> Ids(TDbQuery& query) {
  std::vector<int> ids;
  for (query.First(); !query.Eof(); query.Next())
    ids.push_back(query.Fields()->Fields(0)->AsInteger());
  return ids;
}

TEST_F(OracleDatasetTest, AUtf8SessionReadsByTheLetters) {
  {
    Ref<IDbConnection> setup = Connect();
    Ref<IDbStatement> statement = setup->CreateStatement();
    statement->ExecuteUpdate(
        Cp1250ToUtf8("CREATE TABLE R (ID NUMBER(9), JMENO VARCHAR2(20), název VARCHAR2(20))"));
    // A row's id is its place in this list counted from 1: Žába is 1, Čert 4, hrad 9.
    const char* names[] = {"Žába", "Cena", "Dub", "Čert", "Ano", "O'Neil", "Čáp", "chata", "hrad"};
    for (int i = 0; i < 9; ++i) {
      std::string quoted;
      // Doubles the quote for the SQL literal: O'Neil is sent as O''Neil and stored with one
      // quote.
      for (char c : std::string(names[i]))
        quoted += c == '\'' ? std::string("''") : std::string(1, c);
      statement->ExecuteUpdate(Cp1250ToUtf8("INSERT INTO R VALUES (" + std::to_string(i + 1) +
                                            ", '" + quoted + "', '" + quoted + "')"));
    }
    setup->Commit();
    setup->Close();
  }
  const auto utf8 = [](const std::string& cp1250) { return Cp1250ToUtf8(cp1250); };
  TDbConnection connection(nullptr);
  connection.SetProtocol("oracle");
  connection.SetHostName("dbhost");
  connection.SetDatabase(File());
  connection.SetUser("mixer");
  connection.SetPassword("secret");
  connection.Properties()->SetValues("codepage", "AL32UTF8");
  connection.Connect();
  {
    // The block destroys the query before the connection it points to.
    TDbQuery query(nullptr);
    query.SetConnection(&connection);
    query.SQL()->SetText(utf8("SELECT ID, JMENO, název FROM R ORDER BY ID"));
    query.Open();
    // Ano, Cena, Čáp, Čert, Dub, hrad, chata, O'Neil, Žába: Č sorts as a letter after C, and ch
    // after h.
    const std::vector<int> czech = {5, 2, 7, 4, 3, 9, 8, 6, 1};
    query.SetSortedFields("JMENO");
    EXPECT_EQ(Ids(query), czech);
    query.SetSortedFields(utf8("název"));
    EXPECT_EQ(Ids(query), czech);
    EXPECT_TRUE(query.Locate("JMENO", Variant(utf8("ČÁP")), {loCaseInsensitive}));
    EXPECT_EQ(query.Fields()->Fields(0)->AsInteger(), 7);
    // Needs both options, since žÁ is only the beginning of Žába and differs from it in case.
    EXPECT_TRUE(query.Locate("JMENO", Variant(utf8("žÁ")), {loCaseInsensitive, loPartialKey}));
    EXPECT_EQ(query.Fields()->Fields(0)->AsInteger(), 1);
    const Variant looked = query.Lookup(utf8("název"), Variant(utf8("Čert")), "ID");
    EXPECT_EQ(VarIsNull(looked) ? std::string("<null>") : VarToStr(looked), "4");
    // Without a sort the rows return to the query's ORDER BY ID, so the last filter gives 4, 7;
    // the Czech order would give 7, 4.
    query.SetSortedFields("");
    // The star stands for any ending and LIKE ignores case, yet č does not match the plain C of
    // Cena.
    for (const auto& [filter, ids] : std::vector<std::pair<std::string, std::vector<int>>>{
             {"název = 'Dub'", {3}}, {"JMENO = 'O''Neil'", {6}}, {"JMENO LIKE 'č*'", {4, 7}}}) {
      query.SetFilter(utf8(filter));
      query.SetFiltered(true);
      EXPECT_EQ(Ids(query), ids) << filter;
      query.SetFiltered(false);
    }
    query.Close();
  }
  connection.Disconnect();
}

}  // namespace
