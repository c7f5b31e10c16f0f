// The demo database, loaded by "scripts/demo load" into a fresh database of
// the test server and checked from outside with the mariadb command-line
// client: the tables the program reads and writes, the sizes and the rows
// kept on purpose for its edge cases, the program's own statements run on
// the data, and Czech text through a cp1250 connection.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "platform/rtl/code_page.h"
#include "tests/db/drivers/mysql/test_server.h"
#include "tests/demo/demo_support.h"

namespace {

// Customers of the demo data kept on purpose.
constexpr const char* kCustomerX = "26012341";  // has a priced seed without stock
constexpr const char* kCustomerWithoutPrices = "43078907";

// The batches that the stock selection offers: numbers of 16 characters,
// species and variety not 0, the workstation's unit.
constexpr const char* kOffered =
    "length(partiecela) = 16 and druh <> 0 and odruda <> 0 and mj = 'kg'";

std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

class DemoDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MX_REQUIRE_TEST_SERVER();
    db_ = std::make_unique<DemoDatabase>();
    ASSERT_TRUE(db_->Loaded());
  }

  // One value (or one row) from a query.
  std::string Value(const std::string& sql) const {
    std::string out = db_->Run(sql);
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }

  std::unique_ptr<DemoDatabase> db_;
};

TEST_F(DemoDatabaseTest, TablesHaveTheColumnsAndKeysTheProgramUses) {
  // Columns in order: the program names them in its statements and fills
  // ksmes, historiem and protokol positionally.
  const std::map<std::string, std::pair<std::string, std::string>> expected = {
      // table: {columns, primary key}
      {"adresar", {"ico,nazevpodni,posta,lic_vnitro", "ico"}},
      {"cenik", {"druh,odruda,stupen,nomenkla,naz_dru,naz_odru", "nomenkla"}},
      {"dealertopc", {"pc,jmeno", "pc"}},
      {"historiem",
       {"id,modul,pc,stredisko,datumcas,ipadr,computeruser,computername,mdatumcas,mverze", "id"}},
      {"kceny",
       {"ico,druh,odruda,stupen,misto,nazevpartner,pc,ec,ncd,nch,ncd2,nch2,ncpopis,nomenkla", ""}},
      {"kcenyn",
       {"ico,druh,odruda,stupen,misto,nazevpartner,pc,ec,ncd,nch,ncd2,nch2,ncpopis,nomenkla", ""}},
      {"kplansmes", {"id,idents,mnozstvi,majitelsmesi,zarazeno,pc,hotovo", "id"}},
      {"ksmes",
       {"id,druh,odruda,stupen,naz_dru,naz_odru,procent,cena,pc,nazevs,idents,nomenkla", "id"}},
      {"objnet",
       {"id,dealer,sezona,ico,znakdod,druh,codruda,stupen,mnozstvi,mj,obal,sklad,moridlo,stav,pc,"
        "pozna1",
        "id"}},
      {"protokol", {"id,stredisko,typ,text", "id"}},
      {"skarta",
       {"partiecela,lomeni,nc,zustatek,rezervace,nomenkla,druh,odruda,stupen,mj", "partiecela"}},
  };
  std::map<std::string, std::pair<std::string, std::string>> actual;
  for (const std::string& line : Lines(db_->Run(
           "select t.table_name, (select group_concat(column_name order by ordinal_position)"
           " from information_schema.columns c where c.table_schema = t.table_schema and"
           " c.table_name = t.table_name), ifnull((select group_concat(column_name order by"
           " seq_in_index) from information_schema.statistics s where s.table_schema ="
           " t.table_schema and s.table_name = t.table_name and index_name = 'PRIMARY'), '')"
           " from information_schema.tables t where t.table_schema = database()"))) {
    const size_t tab1 = line.find('\t'), tab2 = line.find('\t', tab1 + 1);
    actual[line.substr(0, tab1)] = {line.substr(tab1 + 1, tab2 - tab1 - 1), line.substr(tab2 + 1)};
  }
  EXPECT_EQ(actual, expected);

  // The price tables are looked up by customer and seed, without a unique key
  // (duplicates exist until the next de-duplication).
  EXPECT_EQ(Value("select table_name, non_unique from information_schema.statistics"
                  " where table_schema = database() and column_name = 'ico' and seq_in_index = 1"
                  " and table_name like 'kcen%' order by table_name"),
            "kceny\t1\nkcenyn\t1");
  // Identities number themselves; transactions of the store need InnoDB; one
  // character set and collation for the database and every text column.
  EXPECT_EQ(Value("select group_concat(table_name order by table_name) from"
                  " information_schema.columns where table_schema = database() and"
                  " extra like '%auto_increment%'"),
            "historiem,kplansmes,ksmes,objnet,protokol");
  EXPECT_EQ(Value("select count(*) from information_schema.tables"
                  " where table_schema = database() and engine <> 'InnoDB'"),
            "0");
  EXPECT_EQ(Value("select default_character_set_name, default_collation_name from"
                  " information_schema.schemata where schema_name = database()"),
            "utf8mb4\tutf8mb4_czech_ci");
  EXPECT_EQ(Value("select count(*) from information_schema.columns where table_schema ="
                  " database() and collation_name is not null and collation_name <>"
                  " 'utf8mb4_czech_ci'"),
            "0");
}

TEST_F(DemoDatabaseTest, TheProgramsPositionalAndPartialInsertsWork) {
  // Saving a mixture copies the work table into ksmes with id 0, which the
  // server numbers; an offer's closing row leaves columns to their defaults;
  // the first e-mail protocol of a cost centre is inserted positionally; the
  // history row names its columns.
  EXPECT_EQ(Value("set sql_mode = '';\n"
                  "create table _01_psmes select * from ksmes limit 1, 0;\n"
                  "insert into _01_psmes set id = 1, druh = 101, odruda = 1, stupen = \"C1\","
                  " procent = 100, nazevs = \"Test\", idents = 0;\n"
                  "update _01_psmes set id = 0;\n"
                  "insert into ksmes select * from _01_psmes;\n"
                  "select id, nazevs from ksmes where nazevs = \"Test\";"),
            "16\tTest");
  EXPECT_EQ(Value("set sql_mode = '';\n"
                  "create table _01_nsmes select * from _01_psmes limit 1, 0 ;\n"
                  "insert into _01_nsmes set cena = 123.5, pc = 2,\n"
                  "nazevs = \"Test\", naz_odru = \"konec\", \n"
                  "naz_dru = \"kg\", id = 2;\n"
                  "select druh, odruda, stupen, procent, idents, nomenkla from _01_nsmes;"),
            "0\t0\t\t0\t0\t");
  EXPECT_EQ(Value("set sql_mode = '';\n"
                  "insert into protokol values (0, \"10\", \"email\", DEFAULT);\n"
                  "select stredisko, typ, text is null from protokol where stredisko = \"10\";"),
            "10\temail\t1");
  EXPECT_EQ(Value("insert into historiem \n"
                  "set modul = \"Mixolvar\", pc = \"01\", stredisko = \"10\",\n"
                  "datumcas = \"2026-02-02 08:01:02\",\n"
                  "ipadr = \"255.255.255.255\", computeruser = \"jana\","
                  " computername = \"OBCHOD-01\",\n"
                  "mdatumcas = \"2026-01-30 17:00:00\", mverze=\"-1.0.0.0\";\n"
                  "select count(*) from historiem where mverze = \"-1.0.0.0\";"),
            "1");
}

TEST_F(DemoDatabaseTest, HasItsSizesAndTheRowsKeptForEdgeCases) {
  struct Case {
    const char* what;
    std::string query;
    const char* expected;
  };
  const Case cases[] = {
      {"catalogue rows", "select count(*) from cenik", "1200"},
      {"grades, the uncertified one included",
       "select group_concat(distinct stupen order by stupen) from cenik", ",C1,C2,Z"},
      {"stock batches", "select count(*) from skarta", "2000"},
      {"customers, two of them not listed", "select count(*), sum(lic_vnitro = 'N') from adresar",
       "150\t2"},
      {"general sale prices",
       "select count(distinct druh, odruda, stupen) from kceny where ico = ''", "1000"},
      {"customers with 50 sale prices each",
       "select count(*), min(n), max(n) from (select count(distinct druh, odruda, stupen) n"
       " from kceny where ico <> '' group by ico) t",
       "40\t50\t50"},
      {"general purchase bounds and growers",
       "select count(distinct druh, odruda, stupen), (select count(distinct ico) from kcenyn"
       " where ico <> '') from kcenyn where ico = ''",
       "1000\t20"},
      {"prices duplicated 2 or 3 times, general and per customer",
       "select count(*), sum(ico = ''), min(n), max(n) from (select ico, count(*) n from kceny"
       " group by ico, druh, odruda, stupen having n > 1) t",
       "8\t4\t2\t3"},
      {"purchase bounds duplicated",
       "select count(*) from (select 1 from kcenyn group by ico, druh, odruda, stupen"
       " having count(*) > 1) t",
       "6"},
      {"purchase bounds with only the second pair",
       "select count(*) from kcenyn where pc = 0 and ec = 0 and ncd = 0 and nch = 0"
       " and ncd2 > 0 and nch2 > ncd2",
       "1"},
      {"batches never offered: 15 and 17 characters, species 0, variety 0, tonnes",
       "select group_concat(k order by k) from (select case when length(partiecela) <> 16"
       " then length(partiecela) when druh = 0 then 'druh' when odruda = 0 then 'odruda'"
       " else mj end k from skarta where not (" +
           std::string(kOffered) + ")) t",
       "15,17,druh,odruda,t,t"},
      {"a seed in three batches of different stock and price",
       "select count(*) from (select nomenkla from skarta where partiecela like 'CZ__1010011%'"
       " group by nomenkla having count(distinct zustatek - rezervace) = 3 and"
       " count(distinct nc) = 3) t",
       "1"},
      {"customer X: a priced seed that nobody else prices and nobody stocks",
       "select count(*) from kceny where ico = '" + std::string(kCustomerX) +
           "' and nomenkla not in (select nomenkla from skarta) and nomenkla not in"
           " (select nomenkla from kceny where ico <> '" +
           kCustomerX + "')",
       "1"},
      {"a listed customer without any price",
       "select lic_vnitro, (select count(*) from kceny where ico = a.ico) + (select count(*)"
       " from kcenyn where ico = a.ico) from adresar a where ico = '" +
           std::string(kCustomerWithoutPrices) + "'",
       "A\t0"},
      {"customer names with \", /, ;, \\ and '",
       "select sum(nazevpodni like '%\"%'), sum(nazevpodni like '%/%'), sum(nazevpodni like '%;%'),"
       " sum(nazevpodni like '%\\\\\\\\%'), sum(nazevpodni like '%''%') from adresar",
       "1\t1\t1\t1\t1"},
      {"catalogue seeds without a sale price, some without a variety name",
       "select count(*) > 0, sum(naz_odru = '') > 0 from cenik"
       " where nomenkla not in (select nomenkla from kceny)",
       "1\t1"},
      {"saved mixtures and their percentage sums",
       "select group_concat(s order by s) from (select sum(procent) s from ksmes group by nazevs) "
       "t",
       "99.5,100,100,100,100"},
      {"two mixtures sharing one identity",
       "select count(*) from (select idents from ksmes group by idents"
       " having count(distinct nazevs) = 2) t",
       "1"},
      {"a mixture component neither in stock nor generally priced",
       "select count(*) from ksmes where nomenkla not in (select nomenkla from skarta)"
       " and nomenkla not in (select nomenkla from kceny where ico = '')",
       "1"},
      {"people at PCs 01, 02 and 07, none at 05",
       "select group_concat(pc order by pc) from dealertopc", "01,02,07"},
      {"an e-mail protocol for cost centre 20 only",
       "select group_concat(concat(stredisko, typ)) from protokol", "20email"},
      {"the history in its current layout", "select count(*) from historiem", "24"},
  };
  for (const Case& c : cases) EXPECT_EQ(Value(c.query), c.expected) << c.what;
}

// The work-table script as the program runs it when another workstation holds
// the lock (without the lock-time and de-duplication steps), for the
// workstation "01" with the unit "kg"; the parameters are written in as the
// script runner passes them, as text values.
std::string WorkTableScript(const std::string& priceTable, const std::string& ico,
                            bool purchaseAccess) {
  const std::string T = priceTable, P = "_01", Q = "\"", ico_ = "'" + ico + "'";
  std::string s;
  s += "drop table if exists " + P + "_kvyber;\n";
  s += "drop table if exists " + P + "_kvyber2;\n";
  s += "drop table if exists " + P + "_dov;\n";
  s += "create table " + P +
       "_kvyber select skarta.partiecela, skarta.lomeni, skarta.nc, (skarta.zustatek -"
       " skarta.rezervace) as dzustatek,\nskarta.nomenkla,\ncenik.naz_dru, cenik.naz_odru,"
       " cenik.stupen, cenik.druh, cenik.odruda from skarta left join cenik\non (skarta.druh ="
       " cenik.druh and skarta.odruda = cenik.odruda and skarta.stupen = cenik.stupen)\nwhere\n"
       "length(skarta.partiecela) = 16 and skarta.druh <> 0 and skarta.odruda <> 0 and"
       " skarta.mj = 'kg'\n";
  if (purchaseAccess) s += "group by nomenkla\n";
  s += "order by naz_dru, naz_odru, stupen, dzustatek desc, nc;\n";
  s += "create table " + P + "_dov select " + T + ".*, " + Q + Q + " as naz_dru, " + Q + Q +
       " as naz_odru, " + P + "_kvyber.nomenkla as knomenkla\nfrom " + T + " left join " + P +
       "_kvyber on " + T + ".nomenkla = " + P + "_kvyber.nomenkla;\n";
  s += "insert into " + P +
       "_kvyber (nomenkla, druh, odruda, stupen,\nnaz_dru, naz_odru) select"
       " nomenkla, druh, odruda, stupen,\nnaz_dru, naz_odru from " +
       P + "_dov where ico = " + ico_ + " and knomenkla is null;\n";
  s += "drop table if exists " + P + "_dov;\n";
  s += "create table " + P + "_kvyber2 select " + P + "_kvyber.*, " + T + ".pc, " + T + ".ec,\n" +
       T + ".ncd, " + T + ".nch, " + T + ".ncd2, " + T + ".nch2, " + T + ".ncpopis from " + P +
       "_kvyber left join " + T + " on\n(" + P + "_kvyber.druh = " + T + ".druh and " + P +
       "_kvyber.odruda = " + T + ".odruda\nand " + P + "_kvyber.stupen = " + T +
       ".stupen and ico = " + ico_ + ") order by naz_dru, naz_odru, stupen;\n";
  s += "update " + P +
       "_kvyber2 as a, cenik as b set a.naz_dru = b.naz_dru, a.naz_odru ="
       " b.naz_odru where a.nomenkla = b.nomenkla\nand a.partiecela = " +
       Q + Q + ";\n";
  for (const char* column : {"pc", "ec", "ncd", "nch", "ncd2", "nch2"})
    s += "update " + P + "_kvyber2 set " + column + " = 0 where " + column + " is null;\n";
  s += "update " + P + "_kvyber2 set ncpopis = " + Q + Q + " where ncpopis is null;\n";
  return s;
}

TEST_F(DemoDatabaseTest, WorkTableScriptBuildsTheSelectionsTheProgramExpects) {
  // One price row per customer and seed, as after the start-up's
  // de-duplication (done here keeping the tables' definitions).
  for (const char* table : {"kceny", "kcenyn"}) {
    db_->Run(std::string("create table dedup select * from ") + table +
             " group by ico, druh, odruda, stupen;\ndelete from " + table + ";\ninsert into " +
             table + " select * from dedup;\ndrop table dedup;");
  }
  const std::string offered = Value(std::string("select count(*) from skarta where ") + kOffered);
  auto pricedWithoutStock = [&](const std::string& table, const std::string& ico) {
    return Value("select count(*) from " + table + " where ico = '" + ico +
                 "' and nomenkla not in (select nomenkla from skarta where " + kOffered + ")");
  };
  auto run = [&](const std::string& table, const std::string& ico, bool purchaseAccess) {
    db_->Run("set sql_mode = '';\n" + WorkTableScript(table, ico, purchaseAccess));
  };

  // General prices: every offered batch, then the priced seeds without stock.
  run("kceny", "", false);
  EXPECT_EQ(Value("select count(*) from _01_kvyber2"),
            std::to_string(std::stoi(offered) + std::stoi(pricedWithoutStock("kceny", ""))));
  EXPECT_EQ(Value("select count(*) from _01_kvyber2 where partiecela in (select partiecela"
                  " from skarta where not (" +
                  std::string(kOffered) + "))"),
            "0");
  EXPECT_EQ(Value("select count(*) from _01_kvyber2 where naz_dru is null or naz_dru = ''"), "0");
  // The seed of three batches: largest available stock first, one price for
  // all three; two batches of equal stock: the cheaper first.
  EXPECT_EQ(Value("select group_concat(dzustatek, '/', pc > 0 and pc = (select max(pc) from"
                  " _01_kvyber2 where nomenkla = '1010011') separator ' ') from _01_kvyber2"
                  " where nomenkla = '1010011'"),
            "1200/1 800/1 400/1");
  EXPECT_EQ(Value("select group_concat(dzustatek, '/', nc separator ' ') = "
                  "(select group_concat(dzustatek, '/', nc order by nc separator ' ') from"
                  " _01_kvyber2 where nomenkla = '1040012'), count(*) from _01_kvyber2"
                  " where nomenkla = '1040012'"),
            "1\t2");

  // Customer X: its seed without stock is listed once, with an empty batch,
  // zero stock, the catalogue's names and the customer's price.
  run("kceny", kCustomerX, false);
  const std::string x = pricedWithoutStock("kceny", kCustomerX);
  EXPECT_EQ(Value("select count(*) from _01_kvyber2"),
            std::to_string(std::stoi(offered) + std::stoi(x)));
  EXPECT_EQ(Value("select count(*), sum(naz_dru <> '' and naz_odru <> '' and dzustatek = 0"
                  " and lomeni = 0 and nc = 0 and pc > 0) from _01_kvyber2 where partiecela = ''"),
            x + "\t" + x);
  EXPECT_EQ(Value("select count(*) from _01_kvyber2 where nomenkla = '2070011'"), "1");
  // Running it again gives the same selection.
  const std::string first = db_->Run("select * from _01_kvyber2");
  run("kceny", kCustomerX, false);
  EXPECT_EQ(db_->Run("select * from _01_kvyber2"), first);

  // A customer without prices: every price 0, every note empty.
  run("kceny", kCustomerWithoutPrices, false);
  EXPECT_EQ(Value("select count(*), sum(pc <> 0 or ec <> 0 or ncd <> 0 or nch <> 0 or"
                  " ncd2 <> 0 or nch2 <> 0), sum(ncpopis <> '') from _01_kvyber2"),
            offered + "\t0\t0");

  // Purchase access on the purchase bounds: one row per catalogue number.
  run("kcenyn", "", true);
  EXPECT_EQ(Value("select count(*) = count(distinct nomenkla), count(*) from _01_kvyber2"),
            "1\t" + std::to_string(std::stoi(Value(std::string("select count(distinct nomenkla)"
                                                               " from skarta where ") +
                                                   kOffered)) +
                                   std::stoi(pricedWithoutStock("kcenyn", ""))));
}

TEST_F(DemoDatabaseTest, CzechTextRoundTripsThroughACp1250Connection) {
  // Every text column of every table reads the same through a cp1250
  // connection as through a UTF-8 one: nothing of the data lies outside
  // cp1250.
  const std::map<std::string, std::string> textColumns = {
      {"adresar", "ico, nazevpodni, posta, lic_vnitro"},
      {"cenik", "nomenkla, naz_dru, naz_odru, stupen"},
      {"dealertopc", "pc, jmeno"},
      {"kceny", "ico, druh, odruda, stupen, misto, nazevpartner, ncpopis, nomenkla"},
      {"kcenyn", "ico, druh, odruda, stupen, misto, nazevpartner, ncpopis, nomenkla"},
      {"ksmes", "id, naz_dru, naz_odru, stupen, nazevs, nomenkla"},
      {"kplansmes", "id, majitelsmesi, hotovo"},
      {"objnet", "id, dealer, sezona, ico, druh, codruda, mj, obal, sklad, moridlo, pozna1"},
      {"protokol", "id, stredisko, typ, text"},
      {"historiem", "id, modul, pc, stredisko, ipadr, computeruser, computername, mverze"},
      {"skarta", "partiecela, nomenkla, stupen, mj"},
  };
  for (const auto& [table, columns] : textColumns) {
    const std::string query = "select " + columns + " from " + table + " order by " + columns;
    const std::string utf8 = db_->Run(query);
    EXPECT_EQ(Cp1250ToUtf8(db_->RunCp1250(query)), utf8) << table;
  }
  // The text is stored as Unicode (not as cp1250 bytes taken for another
  // character set), and the names come out as cp1250 bytes.
  EXPECT_EQ(Value("select hex(naz_dru) from cenik where druh = 201 limit 1"),
            "4A6574656C206C75C48D6EC3AD");  // "Jetel luční" in UTF-8
  EXPECT_EQ(db_->RunCp1250("select nazevpodni from adresar where ico = '42067898';"),
            "Farma 'U Lípy' – Šťastný\n");
  EXPECT_NE(db_->Run("select naz_dru from cenik").find(Utf8(u8"ř")), std::string::npos);

  // Text written through a cp1250 connection arrives as the same characters.
  const std::string pangram = "Příliš žluťoučký kůň úpěl ďábelské ódy – ĚŠČŘŽÝÁÍÉÚŮŤĎŇÓ";
  db_->RunCp1250("insert into adresar set ico = 'T1', nazevpodni = '" + pangram +
                 "', posta = '111 50 Praha 1 – Staré Město';\n");
  EXPECT_EQ(db_->Run("select nazevpodni, posta from adresar where ico = 'T1'"),
            Utf8(u8"Příliš žluťoučký kůň úpěl ďábelské ódy – ĚŠČŘŽÝÁÍÉÚŮŤĎŇÓ\t"
                 u8"111 50 Praha 1 – Staré Město\n"));
  EXPECT_EQ(db_->RunCp1250("select nazevpodni from adresar where ico = 'T1';"), pangram + "\n");
}

TEST_F(DemoDatabaseTest, ScenarioScriptsSetUpTheLockAndLayoutCases) {
  const std::string holder = "show tables like \"\\___\\_zsmes\"";
  struct Case {
    const char* script;
    std::string query;
    const char* expected;
  };
  const Case cases[] = {
      {"scenarios/lock_held_02.sql",
       holder + ";\nselect jmeno from dealertopc where pc = \"02\";\n"
                "select date_format(kdy, '%d.%m.%Y %H:%i:%s') from _02_kzmeny;",
       "_02_zsmes\nPetr Novotný\n15.01.2026 08:12:47\n"},
      {"scenarios/lock_held_05.sql",
       holder + ";\nselect count(*) from dealertopc where pc = \"05\";\n"
                "select kdy from _05_kzmeny;",
       "_05_zsmes\n0\n2026-01-16 13:05:09\n"},
      {"scenarios/lock_held_02_without_time.sql", holder + ";\nshow tables like \"_02_kzmeny\";",
       "_02_zsmes\n"},
      {"scenarios/stale_tables_07.sql",
       "show tables like \"\\_07\\_%\";\nselect count(*) from _07_psmes;",
       "_07_kvyber\n_07_kvyber2\n_07_kzmeny\n_07_psmes\n_07_zsmes\n2\n"},
      {"scenarios/stale_tables_00.sql", "show tables like \"\\_00\\_%\";",
       "_00_kvyber2\n_00_kzmeny\n_00_psmes\n_00_vsmes\n_00_zsmes\n"},
      {"scenarios/protokol_email_10.sql",
       "select count(*), sum(text like '%středisko: 10\\r\\n%') from protokol"
       " where stredisko = \"10\" and typ = \"email\";",
       "1\t1\n"},
      // The older history layout takes the program's positional insert.
      {"scenarios/historiem_9_columns.sql",
       "set sql_mode = '';\ninsert into historiem values\n(null, \"Mixolvar\",\"01\",\"10\",\"\","
       "\"2026-02-02 08:01:02\",\n\"192.168.10.21\",\"jana\",\"OBCHOD-01\");\n"
       "select count(*) from information_schema.columns where table_schema = database() and"
       " table_name = 'historiem';\nselect count(*), max(modul) from historiem;",
       "9\n3\tMixolvar\n"},
  };
  for (const Case& c : cases) {
    // Each case starts from the demo data without anyone's work tables.
    for (const std::string& table : Lines(db_->Run("show tables like '\\_%'")))
      db_->Run("drop table `" + table + "`");
    db_->Apply(c.script);
    EXPECT_EQ(db_->RunCp1250(c.query), c.expected) << c.script;
  }
}

TEST(DemoData, IsTheSameOnEveryRun) {
  // Two runs with different hash seeds (which change the order of Python's
  // sets and dictionaries of texts) write the same rows.
  const std::string generator = ShellQuote(SourceRoot() + "resources/demo/demo_data.py");
  std::string outputs[2];
  for (int run = 0; run < 2; ++run) {
    const CommandResult result =
        RunCommand("PYTHONHASHSEED=" + std::to_string(run + 1) + " python3 " + generator + " sql");
    ASSERT_EQ(result.status, 0) << result.output.substr(0, 2000);
    outputs[run] = result.output;
  }
  EXPECT_GT(outputs[0].size(), 500000u);
  EXPECT_TRUE(outputs[0] == outputs[1]) << "the two runs differ";
}

}  // namespace
