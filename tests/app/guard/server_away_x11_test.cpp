// The salesperson's road with the database server taken away mid-work, on
// the program itself under a window manager: the program says in Czech
// what it could not do, goes on, keeps the price edits it could not write
// and stores them once the server is back; the mariadb client reads what
// reached the server.

#include <gtest/gtest.h>

#include "platform/rtl/code_page.h"
#include "tests/app/guard/server_away_desktop.h"

namespace {

class ServerAwayTest : public ServerAwayDesktopTest {};

// (The clipboard holds UTF-8; the test's literals are cp1250.)
const std::string kLost = Cp1250ToUtf8("Spojení s databázovým serverem bylo přerušeno");

// The first customer and another one of the demo (the selection of the
// second differs from the first's).
const std::string kCustomerX = "26012341";

TEST_F(ServerAwayTest, PriceEditWhileTheServerIsAwayIsKeptAndStoredWhenItIsBack) {
  ASSERT_TRUE(StartProgram("82")) << install_->Output();
  ChooseCustomer(kCustomerX);
  LoadPrices();
  ASSERT_NE(server_->WaitFor("select count(*) from _82_kvyber2 where pc <> 0", "0"), "0");
  const std::string seed1 =
      server_->Value("select concat(druh, ' ', odruda, ' ', stupen) from _82_kvyber2 limit 0, 1");
  const std::string seed3 =
      server_->Value("select concat(druh, ' ', odruda, ' ', stupen) from _82_kvyber2 limit 2, 1");
  ASSERT_NE(seed1, seed3);
  auto priceOf = [&](const std::string& table, const std::string& seed) {
    return "select group_concat(distinct pc) from " + table +
           " where concat(druh, ' ', odruda, ' ', stupen) = '" + seed + "'" +
           (table == "kceny" ? " and ico = '" + kCustomerX + "'" : "");
  };
  TypePrice(1, "7 3 comma 5");
  ASSERT_EQ(server_->WaitFor(priceOf("_82_kvyber2", seed1), "73.5"), "73.5") << install_->Output();

  // The server goes; a price typed in another row: one Czech message says
  // the price was not written and is kept; the program goes on.
  server_->Stop();
  TypePrice(3, "8 0 comma 2 5");
  const std::string said = MessageText();
  Shot("server_away_price_message.png");
  EXPECT_NE(said.find(kLost), std::string::npos) << said;
  EXPECT_NE(said.find("80.25"), std::string::npos) << said;
  EXPECT_EQ(said.find("already exists"), std::string::npos) << said;
  Keys("Return");
  EXPECT_FALSE(ToDialog(kMessageCaption, 10)) << "one message only";
  Keys("Return");
  ASSERT_TRUE(Alive()) << install_->Output();
  // Storing while the server is away: said, nothing lost.
  ClickAt(411 + 354 + 42, 48 + 12);  // "uložit ceny"
  const std::string refused = MessageText();
  EXPECT_NE(refused.find(kLost), std::string::npos) << refused;
  Keys("Return");
  ASSERT_TRUE(Alive()) << install_->Output();

  // The server is back (with the first edit in the work table): "uložit
  // ceny" stores both edits.
  ASSERT_TRUE(server_->Start());
  EXPECT_EQ(server_->Value(priceOf("_82_kvyber2", seed1)), "73.5");
  ClickAt(411 + 354 + 42, 48 + 12);
  Keys("Return");
  EXPECT_EQ(server_->WaitFor(priceOf("kceny", seed1), "73.5"), "73.5") << install_->Output();
  EXPECT_EQ(server_->WaitFor(priceOf("kceny", seed3), "80.25"), "80.25") << install_->Output();
  EXPECT_FALSE(ToDialog(kMessageCaption, 5)) << "stored without a message";
  Shot("server_away_price_stored.png");
  ASSERT_TRUE(Alive()) << install_->Output();
}

TEST_F(ServerAwayTest, EnterInTheCustomerBoxWhileTheServerIsAwaySaysSoAndLoadsWhenItIsBack) {
  ASSERT_TRUE(StartProgram("83")) << install_->Output();
  ChooseCustomer(kCustomerX);
  LoadPrices();
  ASSERT_NE(server_->WaitFor("select count(*) from _83_kvyber2 where pc <> 0", "0"), "0");

  server_->Stop();
  // The next customer of the box, Enter.
  ClickAt(411 + 8 + 100, 50 + 10);
  Keys("Escape Down Return");
  const std::string said = MessageText();
  Shot("server_away_enter_message.png");
  EXPECT_NE(said.find(kLost), std::string::npos) << said;
  Keys("Return");
  ASSERT_TRUE(Alive()) << install_->Output();
  EXPECT_FALSE(ToDialog(kMessageCaption, 5)) << "one message only";

  // Back: Enter in the box loads the chosen customer.
  ASSERT_TRUE(server_->Start());
  ClickAt(411 + 8 + 100, 50 + 10);
  Keys("Return");
  const std::string next = server_->Value(
      "select ico from adresar where lic_vnitro <> 'N' and concat(nazevpodni, ', ', posta) > "
      "(select concat(nazevpodni, ', ', posta) from adresar where ico = '" +
      kCustomerX + "') order by concat(nazevpodni, ', ', posta) limit 1");
  const std::string priced =
      server_->Value("select count(distinct druh, odruda, stupen) from kceny where ico = '" + next +
                     "' and (pc <> 0 or ec <> 0)");
  EXPECT_EQ(server_->WaitFor("select count(distinct druh, odruda, stupen) from _83_kvyber2 "
                             "where pc <> 0 or ec <> 0",
                             priced),
            priced)
      << install_->Output();
  EXPECT_FALSE(ToDialog(kMessageCaption, 5)) << "loaded without a message";
  ASSERT_TRUE(Alive()) << install_->Output();
}

}  // namespace
