// The salesperson's road with the database server taken away mid-work, on
// the program itself under a window manager: the program says in Czech
// what it could not do, goes on, keeps the price edits it could not write
// (showing them as typed) and stores them once the server is back; what
// the screen shows agrees with itself while the server is away; every
// command finds the server back by itself, the record of a mail too; a
// mail goes only to the address written; a load the server refused part
// way leaves storing working. The mariadb client reads what
// reached the server, the scripted mail server what reached it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "platform/rtl/code_page.h"
#include "platform/rtl/decimal.h"
#include "tests/app/guard/server_away_desktop.h"
#include "tests/net/smtp_test_support.h"
#include "tests/support/x11_test_support.h"

namespace {

// (The clipboard holds UTF-8; the test's literals are cp1250.)
const std::string kLost = Cp1250ToUtf8("Spojení s databázovým serverem bylo přerušeno");

// The first customer and another one of the demo (the selection of the
// second differs from the first's).
const std::string kCustomerX = "26012341";

class ServerAwayTest : public ServerAwayDesktopTest {
 protected:
  // The program for workstation `Pc`, its mail server the scripted one on
  // `Host`: a saved mixture loaded, the first customer chosen, "do nabídky"
  // with its proposals, "tisk nabídky". Returns the offer preview's window
  // ("" when it did not come).
  std::string OfferPreviewMailingTo(const std::string& Pc, const std::string& Host) {
    if (!StartProgram(Pc)) {
      ADD_FAILURE() << install_->Output();
      return "";
    }
    const std::string service = install_->Folder() + "../dispo05/";
    RunCommand("mkdir -p " + ShellQuote(service));
    std::ofstream(service + "vtervan.ini")
        << "[TServisni]\nScEdit9_text=" << Host << "\nScEdit10_text=nabidky@tervan.test\n";
    ClickAt(8 + 100, 520 + 10);
    Keys("Escape Down Down Down");
    if (!LoadMixture()) {
      ADD_FAILURE() << "no question at loading";
      return "";
    }
    Keys("Return");
    if (server_->WaitFor("select count(*) from _" + Pc + "_psmes", "3") != "3") {
      ADD_FAILURE() << "the saved mixture did not load";
      return "";
    }
    ChooseCustomer(kCustomerX);
    if (!OfferMixture("Tab Return")) return "";  // "tisk nabídky"
    const std::string output = WindowNamed(Cp1250ToUtf8("Tervan05 tisk - náhled výstupu"), 150);
    for (int i = 0; i < 4 && !output.empty(); ++i) Settle();
    return output;
  }
  // xdotool's move to (X, Y) of the preview's client area.
  static std::string InPreview(const std::string& Output, int X, int Y) {
    return "mousemove --window " + Output + " " + std::to_string(kFrameLeft + X) + " " +
           std::to_string(kTitleArea + Y);
  }
};

TEST_F(ServerAwayTest, PriceEditWhileTheServerIsAwayIsKeptAndStoredWhenItIsBack) {
  ASSERT_TRUE(StartProgram("82")) << install_->Output();
  ChooseCustomer(kCustomerX);
  LoadPrices();
  ASSERT_TRUE(PricesLoaded("82")) << install_->Output();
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
  EXPECT_NE(said.find("80,25"), std::string::npos) << "the decimal comma as typed: " << said;
  EXPECT_EQ(said.find("already exists"), std::string::npos) << said;
  Keys("Return");
  EXPECT_FALSE(ToDialog(kMessageCaption, 10)) << "one message only";
  Keys("Return");
  ASSERT_TRUE(Alive()) << install_->Output();
  // The cell shows the price the program holds, as typed.
  EXPECT_EQ(TextAt(kPriceCellX, PriceRowY(3), true), "80.25");
  ClickAt(kPriceCellX - 100, PriceRowY(1));
  Shot("server_away_price_kept.png");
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

// A price typed into the mixture grid (its pc column) while the server is
// away: leaving the row says in Czech that the server is away and keeps
// what was typed in the grid; once the server is back, leaving it again
// makes the session anew, as every command does, and writes the price:
// no message about the session the server dropped, however often the
// row is left. Enter alone, once the server is back, writes such a price
// as well (the row leaves its edit). And "do nabídky" straight after the
// server came back writes the price on the way and offers the mixture at
// the price of its rows as they are: the closing row's price is the
// decimal sum of the offer's rows.
TEST_F(ServerAwayTest, AMixturePriceTypedWhileTheServerIsAwayIsWrittenOnceItIsBack) {
  ASSERT_TRUE(StartProgram("85")) << install_->Output();
  ClickAt(8 + 100, 520 + 10);
  Keys("Escape Down Down Down");
  ASSERT_TRUE(LoadMixture()) << "no question at loading";
  Keys("Return");
  ASSERT_EQ(server_->WaitFor("select count(*) from _85_psmes", "3"), "3") << install_->Output();
  const std::string before = server_->Value("select pc from _85_psmes order by id limit 1");
  ASSERT_NE(before, "62.5");

  server_->Stop();
  ClickAt(kMixShareX + 43 + 48, kMixRow1Y);  // the first row's pc
  Keys("F2 End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace");
  Keys("6 2 comma 5 Return Down");
  const std::string away = MessageText();
  Shot("server_away_mixture_price.png");
  EXPECT_NE(away.find(kLost), std::string::npos) << away;
  Keys("Return");
  ASSERT_TRUE(Alive()) << install_->Output();

  ASSERT_TRUE(server_->Start());
  for (const char* leave : {"Down", "Up", "Down"}) {
    Keys(leave);
    if (ToDialog(kMessageCaption, 5)) {
      ADD_FAILURE() << "leaving the row (" << leave << "): " << MessageText(1);
      Keys("Return");
    }
  }
  EXPECT_EQ(server_->WaitFor("select pc from _85_psmes order by id limit 1", "62.5"), "62.5")
      << install_->Output();
  ASSERT_TRUE(Alive()) << install_->Output();

  // The price of row `Row` typed with the server away, Enter, the message
  // answered; the server back.
  auto typeAway = [&](int Row, const std::string& Typed) {
    server_->Stop();
    ClickAt(kMixShareX + 43 + 48, kMixRow1Y + (Row - 1) * kRowH);
    Keys("F2 End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace");
    Keys(Typed + " Return");
    const std::string said = MessageText();
    EXPECT_NE(said.find(kLost), std::string::npos) << said;
    Keys("Return");
    ASSERT_TRUE(Alive()) << install_->Output();
    ASSERT_TRUE(server_->Start());
  };
  typeAway(2, "8 0 comma 2 5");
  Keys("Return");
  EXPECT_EQ(server_->WaitFor("select pc from _85_psmes order by id limit 1, 1", "80.25"), "80.25")
      << install_->Output();
  if (ToDialog(kMessageCaption, 5)) {
    ADD_FAILURE() << "Enter with the server back: " << MessageText(1);
    Keys("Return");
  }

  ChooseCustomer(kCustomerX);
  typeAway(3, "7 5");
  ASSERT_TRUE(OfferMixture("Return")) << install_->Output();  // "připojit"
  ASSERT_EQ(server_->WaitFor("select count(*) from _85_nsmes where naz_odru = 'konec'", "1"), "1")
      << MessageText(1);
  const std::string rows = server_->Value(
      "select group_concat(concat(pc, ':', procent) order by id) from _85_nsmes where naz_odru "
      "<> 'konec'");
  EXPECT_EQ(server_->Value("select count(*) from _85_nsmes where pc = 75"), "1") << rows;
  TDecimal sum;
  for (std::size_t at = 0; at < rows.size();) {
    const std::size_t end = std::min(rows.find(',', at), rows.size());
    const std::size_t colon = rows.find(':', at);
    TDecimal pc, share;
    ASSERT_TRUE(colon < end && TDecimal::TryFromText(rows.substr(at, colon - at), pc) &&
                TDecimal::TryFromText(rows.substr(colon + 1, end - colon - 1), share))
        << rows;
    sum += (pc.Shifted(2) * share).Rounded(2);
    at = end + 1;
  }
  const std::string offered = server_->Value("select cena from _85_nsmes where naz_odru = 'konec'");
  TDecimal price;
  ASSERT_TRUE(TDecimal::TryFromText(offered, price)) << offered;
  EXPECT_EQ(price.FixedText(2), sum.FixedText(2)) << rows;
  ASSERT_TRUE(Alive()) << install_->Output();
}

TEST_F(ServerAwayTest, EnterInTheCustomerBoxWhileTheServerIsAwaySaysSoAndLoadsWhenItIsBack) {
  ASSERT_TRUE(StartProgram("83")) << install_->Output();
  ChooseCustomer(kCustomerX);
  LoadPrices();
  ASSERT_TRUE(PricesLoaded("83")) << install_->Output();

  server_->Stop();
  // The next customer of the box, Enter.
  ClickAt(411 + 8 + 100, 50 + 10);
  Keys("Escape Down Return");
  // The program finds the server gone only when its load fails: on a
  // loaded machine the message may take longer than the usual wait.
  const std::string said = MessageText(150);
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

// A load of another customer's prices that the server refuses part way
// (the catalogue table is away): said in Czech, the customer shown stays,
// and once the table is back "uložit ceny" stores again (the selection is
// built anew for that customer, its price typed before the load kept, and
// nothing stored that was not typed), as does a price typed after it.
TEST_F(ServerAwayTest, ALoadTheServerRefusedLeavesStoringWorking) {
  ASSERT_TRUE(StartProgram("86")) << install_->Output();
  ChooseCustomer(kCustomerX);
  LoadPrices();
  ASSERT_TRUE(PricesLoaded("86")) << install_->Output();
  auto seedOf = [&](int row) {
    return server_->Value("select concat(druh, ' ', odruda, ' ', stupen) from _86_kvyber2 limit " +
                          std::to_string(row - 1) + ", 1");
  };
  auto pricesOf = [&] {
    return server_->Value(
        "select group_concat(concat(druh, odruda, stupen, ':', pc, ',', ec) order by druh, "
        "odruda, stupen) from kceny where ico = '" +
        kCustomerX + "'");
  };
  const std::string seed1 = seedOf(1), seed3 = seedOf(3);
  TypePrice(1, "7 3 comma 5");
  ASSERT_EQ(server_->WaitFor("select pc from _86_kvyber2 limit 0, 1", "73.5"), "73.5");

  server_->Run("rename table cenik to cenik_pryc");
  ClickAt(411 + 8 + 100, 50 + 10);
  Keys("Escape Down Return");  // the next customer of the box
  const std::string said = MessageText(150);
  EXPECT_NE(said.find(Cp1250ToUtf8("Ceny zákazníka se nepodařilo načíst.")), std::string::npos)
      << said;
  Keys("Return");
  ASSERT_TRUE(Alive()) << install_->Output();
  // The load stored the customer's price before it went on.
  const std::string stored = pricesOf();
  EXPECT_NE(stored.find(":73.5,"), std::string::npos) << stored;
  server_->Run("rename table cenik_pryc to cenik");

  auto store = [&](const char* when) {
    ClickAt(411 + 354 + 42, 48 + 12);  // "uložit ceny"
    ASSERT_TRUE(ToDialog(kMessageCaption)) << "no question " << when;
    Keys("Return");
    const bool more = ToDialog(kMessageCaption, 10);
    EXPECT_FALSE(more) << when << ": " << (more ? MessageText(1) : "");
    if (more) Keys("Return");
  };
  store("after the refused load");
  EXPECT_EQ(server_->WaitFor("select pc from _86_kvyber2 where concat(druh, ' ', odruda, ' ', "
                             "stupen) = '" +
                                 seed1 + "' limit 1",
                             "73.5"),
            "73.5")
      << install_->Output();
  EXPECT_EQ(pricesOf(), stored) << "stored what was not typed";
  ClickAt(kPriceCellX - 100, PriceRowY(1));
  TypePrice(3, "8 1 comma 3 7");
  store("of a price typed then");
  EXPECT_EQ(
      server_->WaitFor("select group_concat(distinct pc) from kceny where ico = '" + kCustomerX +
                           "' and concat(druh, ' ', odruda, ' ', stupen) = '" + seed3 + "'",
                       "81.37"),
      "81.37")
      << install_->Output();
  ASSERT_TRUE(Alive()) << install_->Output();
}

// The server goes and comes back. While it is away the screen agrees with
// itself: a double click on a seed of the catalogue strip is said and
// leaves the price grid as it was; "konec" says in Czech that the prices
// could not be stored, and "storno" leaves the customer box with the
// customer whose prices are shown. Once it is back every command works at
// once, each after the server dropped the program's session again (as a
// restart leaves it): "Vložit osivo do směsi", "uložit složení", "do
// nabídky", "v nabídce" and Ctrl+Del in the price grid.
TEST_F(ServerAwayTest, TheServerAwayAndBackAgain) {
  ASSERT_TRUE(StartProgram("84")) << install_->Output();
  ChooseCustomer(kCustomerX);
  LoadPrices();
  ASSERT_TRUE(PricesLoaded("84")) << install_->Output();
  const std::string customer = TextAt(411 + 8 + 100, 50 + 10, false);
  ASSERT_FALSE(customer.empty());
  const std::string firstPrice = TextAt(kPriceCellX, PriceRowY(1), true);
  ASSERT_FALSE(firstPrice.empty());

  server_->Stop();
  // The catalogue strip opened by the price grid's menu ("Doplnit osivo",
  // its last item), its first seed double-clicked at once: the strip
  // closes by itself once the pointer has been outside it for a second.
  const int seedX = 411 + 8 + 12 + 50;
  const int narrow = WindowWidth();
  ClickAt(seedX, PriceRowY(2));
  X("key Menu Up Return");
  int wide = narrow;
  for (int i = 0; i < 100 && wide < narrow + 200; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    wide = WindowWidth();
  }
  ASSERT_GT(wide, narrow + 200) << "the catalogue strip did not open";
  X(At(wide - 2 * kFrameLeft - 258 + 13 + 12 + 50, 26 + 19 + 9) +
    " click --repeat 2 --delay 100 1");
  const std::string said = MessageText();
  Shot("server_away_catalogue_message.png");
  EXPECT_NE(said.find(kLost), std::string::npos) << said;
  Keys("Return");
  ClickAt(411 + 100, 30);  // away from the strip: it closes
  Settle();
  Shot("server_away_catalogue_kept.png");
  EXPECT_EQ(TextAt(kPriceCellX, PriceRowY(1), true), firstPrice) << "the price grid emptied";

  // "konec": the question says what happened in Czech; Enter is "storno".
  X("mousemove --window " + window_ + " " + std::to_string(kFrameLeft + 411 + 439 + 43) +
    " 672 click 1");
  const std::string asked = MessageText();
  Shot("server_away_exit_question.png");
  EXPECT_NE(asked.find(Cp1250ToUtf8("Ceny se nepodařilo uložit")), std::string::npos) << asked;
  EXPECT_NE(asked.find(kLost), std::string::npos) << asked;
  EXPECT_NE(asked.find(Cp1250ToUtf8("Ukončit program bez uložení cen?")), std::string::npos)
      << asked;
  Keys("Return");
  ASSERT_TRUE(Alive()) << install_->Output();
  EXPECT_EQ(TextAt(411 + 8 + 100, 50 + 10, false), customer) << "the customer box was emptied";
  EXPECT_EQ(TextAt(kPriceCellX, PriceRowY(1), true), firstPrice);
  Shot("server_away_exit_storno.png");

  ASSERT_TRUE(server_->Start());
  auto quiet = [&](const char* what) {
    if (ToDialog(kMessageCaption, 5)) {
      ADD_FAILURE() << what << ": " << MessageText(1);
      Keys("Return");
    }
    ASSERT_TRUE(Alive()) << install_->Output();
  };
  // A seed into the mixture: the price grid's menu on its first row, its
  // first item ("Vložit osivo do směsi"); its share lowered to 60 %.
  ClickAt(seedX, PriceRowY(1), 3);
  ClickAt(seedX + 30, PriceRowY(1) + 10);
  ASSERT_EQ(server_->WaitFor("select count(*) from _84_psmes", "1"), "1") << MessageText(1);
  quiet("Vložit osivo do směsi");
  ClickAt(kMixShareX, kMixRow1Y);
  Keys("F2 End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace");
  Type("60");
  Keys("Return Up");
  ASSERT_EQ(server_->WaitFor("select procent from _84_psmes", "60"), "60");

  // "uložit složení", the name typed into its prompt.
  DropProgramSessions();
  ClickAt(13 + 38, 556 + 12);
  ASSERT_TRUE(ToDialog()) << "no name prompt";
  Type("Obnova 84");
  Keys("Return");
  EXPECT_EQ(server_->WaitFor("select count(*) from ksmes where nazevs = 'Obnova 84'", "1"), "1");
  quiet("uložit složení");

  // "do nabídky": confirmed, the quantity and price proposed, no extra
  // text, "připojit".
  DropProgramSessions();
  ASSERT_TRUE(OfferMixture("Return"));
  EXPECT_EQ(server_->WaitFor("select count(*) from _84_nsmes where naz_odru = 'konec'", "1"), "1");
  quiet("do nabídky");

  // "v nabídce": the offer in the output form; "zpět", the offer kept.
  DropProgramSessions();
  ClickAt(333 + 37, 556 + 12);
  const std::string output = WindowNamed(Cp1250ToUtf8("Tervan05 tisk - náhled výstupu"), 150);
  ASSERT_FALSE(output.empty()) << "no preview: " << MessageText(1);
  for (int i = 0; i < 4; ++i) Settle();
  Shot("server_away_back_offer.png");
  X("mousemove --window " + output + " " + std::to_string(kFrameLeft + 100 + 44) + " " +
    std::to_string(kTitleArea + 550 + 12) + " click 1");  // "zpět"
  ASSERT_TRUE(ToDialog()) << "no question about the offer";
  Keys("Return");  // "ponechat"
  EXPECT_EQ(server_->Value("select count(*) from _84_nsmes where naz_odru = 'konec'"), "1");
  quiet("v nabídce");

  // "Vložit osivo do směsi" on the third row: the missing 40 %.
  DropProgramSessions();
  ClickAt(seedX, PriceRowY(3), 3);
  ClickAt(seedX + 30, PriceRowY(3) + 10);
  EXPECT_EQ(server_->WaitFor("select group_concat(procent order by id) from _84_psmes", "60,40"),
            "60,40");
  quiet("Vložit osivo do směsi");

  // Ctrl+Del on the fifth row of the price grid, "smazat" chosen.
  DropProgramSessions();
  const std::string rows = server_->Value("select count(*) from _84_kvyber2");
  ClickAt(seedX, PriceRowY(5));
  Keys("ctrl+Delete");
  ASSERT_TRUE(ToDialog()) << "no question";
  Keys("shift+Tab Return");
  EXPECT_EQ(
      server_->WaitFor("select count(*) from _84_kvyber2", std::to_string(std::stoi(rows) - 1)),
      std::to_string(std::stoi(rows) - 1));
  quiet("Ctrl+Del");
  Shot("server_away_back.png");
}

// "odeslat e-mail programem" from the offer's preview, to the scripted mail
// server on port 25 of a loopback address of this test's own: an address
// with a Czech letter before "@" is refused in Czech and nothing goes out;
// one with Czech letters in its domain goes to the domain's IDNA form, and
// the sending's record reaches protokol although the server dropped the
// program's session meanwhile; with the mail server gone the program says
// in Czech what happened.
TEST_F(ServerAwayTest, AMailGoesOnlyToTheAddressWrittenAndIsRecorded) {
  if (geteuid() != 0) GTEST_SKIP() << "port 25 needs root";
  const std::string host = "127.0." + std::to_string(getpid() % 200 + 20) + ".25";
  ScratchDir mailDir;
  auto mail = std::make_unique<PythonSmtpServer>(mailDir.Path(), 300, host, 25);
  ASSERT_TRUE(mail->Started()) << "the scripted mail server did not start on " << host;
  const std::string output = OfferPreviewMailingTo("86", host);
  ASSERT_FALSE(output.empty()) << install_->Output();
  auto in = [&](int x, int y) { return InPreview(output, x, y); };
  // The address pasted into the field, "odeslat e-mail programem"; what
  // the program says. With `pressBack`, "zpět" is clicked while the message
  // is up: the message stays above the full-screen preview it belongs to,
  // the preview stays, and Enter answers the message without pressing the
  // preview's focused button (no second message).
  auto send = [&](const std::string& address, const std::string& shot, bool pressBack = false) {
    RunCommand("printf %s " + ShellQuote(Cp1250ToUtf8(address)) + " | DISPLAY=" +
               ShellQuote(display_) + " xclip -selection clipboard -i >/dev/null 2>&1");
    X(in(8 + 70, 208 + 10) + " click 1");
    Keys("ctrl+a ctrl+v");
    X(in(8 + 90, 494 + 12) + " click 1");
    const std::string said = MessageText(150, "Tervan05");
    Shot("server_away_mail_" + shot + ".png");
    const std::string message = pressBack ? WindowNamed("Tervan05", 10) : "";
    if (!message.empty()) {
      EXPECT_EQ(TransientFor(display_, std::stoul(message)), std::stoul(output));
      X(in(100 + 44, 550 + 12) + " click 1");
      Settle();
      Shot("server_away_mail_" + shot + "_after_zpet.png");
      EXPECT_TRUE(StackedAbove(display_, std::stoul(message), std::stoul(output)))
          << "the message went behind the preview";
      EXPECT_FALSE(WindowNamed(Cp1250ToUtf8("Tervan05 tisk - náhled výstupu"), 5).empty())
          << "zpět closed the preview under its message";
    } else if (pressBack) {
      ADD_FAILURE() << "no message to answer";
    }
    Keys("Return");
    if (pressBack) {
      Settle();
      EXPECT_TRUE(WindowNamed("Tervan05", 5).empty()) << "Enter pressed a button of the preview";
    }
    return said;
  };

  const std::string refused = send("nákup@agro-brtnice.example", "refused");
  EXPECT_NE(refused.find(Cp1250ToUtf8("E-mail nebyl odeslán!")), std::string::npos) << refused;
  EXPECT_NE(refused.find(Cp1250ToUtf8("Adresu nákup@agro-brtnice.example nelze použít")),
            std::string::npos)
      << refused;
  EXPECT_EQ(refused.find(Cp1250ToUtf8("úspěšně")), std::string::npos) << refused;
  EXPECT_FALSE(mail->HasEvent({"\"rcpt\""})) << mail->Received();

  DropProgramSessions();
  const std::string sent = send("info@osiva-žďár.example", "sent", true);
  EXPECT_NE(sent.find(Cp1250ToUtf8("E-mail úspěšně odeslán!")), std::string::npos) << sent;
  EXPECT_EQ(sent.find(Cp1250ToUtf8("Zápis do evidence")), std::string::npos) << sent;
  EXPECT_TRUE(mail->HasEvent({"\"rcpt\"", "info@xn--osiva-r-mwa72b30b.example"}))
      << mail->Received();
  EXPECT_EQ(server_->Value("select count(*) from protokol where stredisko = '10' and typ = 'email' "
                           "and text like '%info@osiva-žďár.example%'"),
            "1");

  mail.reset();
  const std::string gone = send("info@osiva.example", "gone");
  EXPECT_NE(gone.find(Cp1250ToUtf8("Poštovní server " + host + " odmítl spojení")),
            std::string::npos)
      << gone;
  EXPECT_NE(gone.find(Cp1250ToUtf8("Podrobnosti: Spojení bylo odmítnuto (ECONNREFUSED)")),
            std::string::npos)
      << gone;
  ASSERT_TRUE(Alive()) << install_->Output();
}

// "odeslat e-mail programem" with the database server away: the mail goes
// out, and the message says so and that only its record is missing. The
// same sending asked again once the server is back sends nothing: the
// record is written, once.
TEST_F(ServerAwayTest, AMailWhoseRecordFailedIsNotSentAgain) {
  if (geteuid() != 0) GTEST_SKIP() << "port 25 needs root";
  const std::string host = "127.0." + std::to_string(getpid() % 200 + 20) + ".26";
  ScratchDir mailDir;
  auto mail = std::make_unique<PythonSmtpServer>(mailDir.Path(), 300, host, 25);
  ASSERT_TRUE(mail->Started()) << "the scripted mail server did not start on " << host;
  const std::string output = OfferPreviewMailingTo("88", host);
  ASSERT_FALSE(output.empty()) << install_->Output();
  auto in = [&](int x, int y) { return InPreview(output, x, y); };
  const std::string address = "odbyt@osiva.example";
  RunCommand("printf %s " + ShellQuote(address) + " | DISPLAY=" + ShellQuote(display_) +
             " xclip -selection clipboard -i >/dev/null 2>&1");
  X(in(8 + 70, 208 + 10) + " click 1");
  Keys("ctrl+a ctrl+v");
  // How many sendings to the address the protocol records.
  const std::string recorded = "select coalesce(sum((length(text) - length(replace(text, '" +
                               address + "', ''))) div " + std::to_string(address.size()) +
                               "), 0) from protokol where typ = 'email'";
  const std::string before = server_->Value(recorded);
  ASSERT_EQ(before, "0");

  server_->Stop();
  X(in(8 + 90, 494 + 12) + " click 1");  // "odeslat e-mail programem"
  const std::string sent = MessageText(150, "Tervan05");
  Shot("server_away_mail_record_held.png");
  Keys("Return");
  EXPECT_NE(sent.find(Cp1250ToUtf8("E-mail úspěšně odeslán!")), std::string::npos) << sent;
  EXPECT_NE(sent.find(Cp1250ToUtf8("do evidence emailů zatím chybí")), std::string::npos) << sent;
  EXPECT_EQ(sent.find(Cp1250ToUtf8("akci opakujte")), std::string::npos) << sent;
  auto mails = [&] {
    int n = 0;
    for (const std::string& e : mail->Events())
      if (e.find("\"rcpt\"") != std::string::npos && e.find(address) != std::string::npos) ++n;
    return n;
  };
  EXPECT_EQ(mails(), 1) << mail->Received();

  ASSERT_TRUE(server_->Start());
  X(in(8 + 90, 494 + 12) + " click 1");  // the same sending again
  const std::string again = MessageText(150, "Tervan05");
  Shot("server_away_mail_record_written.png");
  Keys("Return");
  EXPECT_EQ(again.find(Cp1250ToUtf8("E-mail úspěšně odeslán!")), std::string::npos) << again;
  EXPECT_EQ(mails(), 1) << "sent again: " << mail->Received();
  EXPECT_EQ(server_->WaitFor(recorded, "1"), "1") << again;
  ASSERT_TRUE(Alive()) << install_->Output();
}

}  // namespace
