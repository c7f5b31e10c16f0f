// Saved mixtures in the shared table ksmes, checked from outside with the
// mariadb client: identities given once and kept, a new name a new
// identity, 1 in an empty table, names with quotes, backslashes, ";" and
// Czech letters stored and found unchanged, loading with the current
// prices, deleting, a failed save leaving the table as it was, and two
// sessions saving at once getting distinct identities.

#include "app/saved_mixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <set>
#include <thread>

#include "app/sql_helpers.h"
#include "db/components/connection.h"
#include "tests/app/main_form/form_support.h"
#include "tests/db/drivers/mysql/test_server.h"

namespace {

// Saves, loads and deletes mixtures through a database connection and checks the outcome by
// separate queries through ClientValue. SetUp first restores ksmes from a copy, then prepares the
// selection and an empty working mixture, so no case depends on what an earlier one saved. A case
// usually fills _52_psmes with Compose or LoadSavedMixture, calls SaveMixture, and compares the
// returned identity with the rows in ksmes. The last case repeats this from two threads, each with
// its own connection and working table.
class SavedMixturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MX_REQUIRE_FORM_DEMO();
    connection_ = ConnectDemo();
    // Every case starts from the demo's saved mixtures.
    RunStatement(C(), "create table if not exists ksmes_demo select * from ksmes");
    // The copy is created only if absent, so changes made by later cases never reach it, and
    // emptying ksmes before refilling avoids doubled rows.
    RunStatement(C(), "delete from ksmes");
    RunStatement(C(), "insert into ksmes select * from ksmes_demo");
    BuildSelection(connection_.get(), "_52", "kceny", "26012341");
    EmptyMixture(connection_.get(), "_52");
  }
  TDbConnection* C() { return connection_.get(); }
  // A mixture of the selection's first `n` priced seeds, `share` % each.
  void Compose(int n, double share) {
    // Clears the previous rows so that the mixture holds only the new seeds. The failed save case
    // drops _52_psmes and then calls Compose, so it relies on this step to bring the table back.
    EmptyMixture(C(), "_52");
    // Grouping by nomenkla gives one row per seed, so the limit counts seeds, not price rows. The
    // rows start with id 0, an empty name and identity 0; SaveMixture has to supply the name and
    // identity.
    RunStatement(C(),
                 "insert into _52_psmes (id, druh, odruda, stupen, naz_dru, naz_odru, procent, "
                 "cena, pc, nazevs, idents, nomenkla) select 0, druh, odruda, stupen, naz_dru, "
                 "naz_odru, " + std::to_string(share) +
                     ", nc, pc, '', 0, nomenkla from _52_kvyber2 where pc > 0 group by nomenkla "
                     "order by nomenkla limit " + std::to_string(n));
    // The counter is a session variable, so both statements must run on the same connection.
    // Updating in nomenkla order numbers the rows 1 to n in the order the insert chose them.
    RunStatement(C(), "set @n := 0");
    RunStatement(C(), "update _52_psmes set id = (@n := @n + 1) order by nomenkla");
  }
  // The name goes into the SQL literal as it is, so it must contain no quote or backslash. Several
  // columns come back separated by tabs.
  std::string Ksmes(const std::string& what, const std::string& name) {
    return ClientValue("select " + what + " from ksmes where nazevs = '" + name + "'");
  }
  // The fixture owns the connection and C() only lends it. GoogleTest builds a new fixture for
  // each case, so sessions are not carried over.
  std::unique_ptr<TDbConnection> connection_;
};

TEST_F(SavedMixturesTest, IdentitiesAreGivenOnceAndNewNamesGetNewOnes) {
  // Needs at least one row in ksmes, since the maximum of an empty table is not a number.
  const int maxBefore = std::stoi(ClientValue("select max(idents) from ksmes"));
  Compose(3, 33.33);
  const int first = SaveMixture(C(), "_52", "Nová směs");
  EXPECT_EQ(first, maxBefore + 1);
  EXPECT_EQ(Ksmes("count(*), min(idents), max(idents)", "Nová směs"),
            "3\t" + std::to_string(first) + "\t" + std::to_string(first));
  // The rows keep their order, with new ids from the table.
  EXPECT_EQ(ClientValue("select group_concat(procent order by id) from ksmes where nazevs = 'Nová směs'"),
            "33.33,33.33,33.33");

  // Saved again under its name (after a change): the same identity, the
  // rows replaced.
  Compose(2, 50);
  EXPECT_EQ(SaveMixture(C(), "_52", "Nová směs"), first);
  // Two rows, not five: the three saved earlier were replaced rather than added to.
  EXPECT_EQ(Ksmes("count(*), max(idents)", "Nová směs"), "2\t" + std::to_string(first));

  // Loaded and saved under a new name: a copy with an identity of its own.
  LoadSavedMixture(C(), "_52", "Luční směs Vysočina");
  const int copy = SaveMixture(C(), "_52", "Luční směs Vysočina - kopie");
  // Saving the first mixture again used up no number, so the copy gets the very next one.
  EXPECT_EQ(copy, first + 1);
  EXPECT_EQ(Ksmes("count(*)", "Luční směs Vysočina - kopie"), "3");
  EXPECT_EQ(Ksmes("max(idents)", "Luční směs Vysočina"), "1") << "the original keeps its own";
  EXPECT_EQ(SavedMixtureIdents(C(), "Luční směs Vysočina - kopie"), copy);
}

TEST_F(SavedMixturesTest, EmptyTableGivesIdentityOne) {
  RunStatement(C(), "delete from ksmes");
  Compose(2, 50);
  EXPECT_EQ(SaveMixture(C(), "_52", "První"), 1);
  // The working mixture is saved a second time without composing it again, so only the new name
  // can cause the new identity.
  EXPECT_EQ(SaveMixture(C(), "_52", "Druhá"), 2);
  EXPECT_EQ(ClientValue("select group_concat(distinct idents order by idents) from ksmes"), "1,2");
}

TEST_F(SavedMixturesTest, NamesWithQuotesBackslashesAndCzechLettersRoundTrip) {
  const std::vector<std::string> names = {"Směs \"Horal\" 2", "Farma 'U Lípy'", "A\\B; drop table ksmes; --",
                                          "Žluťoučký kůň úpěl ďábelské ódy"};
  Compose(2, 50);
  for (const std::string& name : names) SaveMixture(C(), "_52", name);
  for (const std::string& name : names) {
    // The client's batch output writes a backslash as "\\".
    std::string shown;
    // The expected text needs the same doubling: A\B is shown as A\\B.
    for (char c : name) shown += c == '\\' ? std::string("\\\\") : std::string(1, c);
    EXPECT_EQ(ClientValue("select count(*) from ksmes where nazevs = " +
                          std::string("'") +
                          [&] {
                            std::string q;
                            for (char c : name) {
                              // Inside a single-quoted literal only the quote and the backslash
                              // need escaping, so 'U Lípy' becomes \'U Lípy\'. Going byte by byte
                              // is enough, because no byte of a Czech letter equals either
                              // character.
                              if (c == '\'' || c == '\\') q += '\\';
                              q += c;
                            }
                            return q;
                          }() + "'"),
              "2")
        << name;
    LoadSavedMixture(C(), "_52", name);
    EXPECT_EQ(ClientValue("select count(distinct nazevs), max(nazevs) from _52_psmes"), "1\t" + shown);
  }
  const std::vector<std::string> listed = SavedMixtureNames(C());
  for (const std::string& name : names)
    EXPECT_NE(std::find(listed.begin(), listed.end(), name), listed.end()) << name;
  // One of the names contains a drop statement; the table still being there shows that it was
  // stored as text.
  EXPECT_EQ(ClientValue("show tables like 'ksmes'"), "ksmes");
}

TEST_F(SavedMixturesTest, LoadTakesCurrentPricesAndKeepsThoseOfMissingSeeds) {
  RunStatement(C(), "update _52_kvyber2 set pc = 321, nc = 123 where nomenkla = '1010011'");
  LoadSavedMixture(C(), "_52", "Luční směs Vysočina");
  // The expected value is worked out from ksmes itself. The left join keeps components without a
  // seed in the selection, and coalesce then falls back to their saved prices. The inner grouping
  // leaves one row per druh, odruda and stupen, so the join cannot multiply components.
  EXPECT_EQ(ClientValue("select group_concat(concat(nomenkla, ':', procent, ':', cena, ':', pc) order by id) from _52_psmes"),
            ClientValue("select group_concat(concat(k.nomenkla, ':', k.procent, ':', "
                        "if(k.nomenkla = '1010011', 123, coalesce(s.nc, k.cena)), ':', "
                        "if(k.nomenkla = '1010011', 321, coalesce(s.pc, k.pc))) order by k.id) "
                        "from ksmes k left join (select druh, odruda, stupen, max(nc) nc, max(pc) pc "
                        "from _52_kvyber2 group by druh, odruda, stupen) s using (druh, odruda, stupen) "
                        "where k.nazevs = 'Luční směs Vysočina'"));
  // A component whose seed the selection lacks keeps its saved prices.
  RunStatement(C(), "delete from _52_kvyber2 where nomenkla = '2010021'");
  LoadSavedMixture(C(), "_52", "Luční směs Vysočina");
  EXPECT_EQ(ClientValue("select cena, pc from _52_psmes where nomenkla = '2010021'"), "87.84\t122");
}

TEST_F(SavedMixturesTest, DeleteRemovesOnlyThatMixture) {
  // Counted before the delete, so that the total afterwards must equal it exactly; a row lost from
  // any other mixture would show.
  const std::string others = ClientValue("select count(*) from ksmes where nazevs <> 'Parková směs'");
  DeleteSavedMixture(C(), "Parková směs");
  EXPECT_EQ(ClientValue("select count(*) from ksmes where nazevs = 'Parková směs'"), "0");
  EXPECT_EQ(ClientValue("select count(*) from ksmes"), others);
}

TEST_F(SavedMixturesTest, FailedSaveLeavesTheSavedMixture) {
  Compose(3, 33.33);
  const int idents = SaveMixture(C(), "_52", "Pokus");
  // Row ids are compared rather than a count, because rows deleted and inserted again would get
  // new ids.
  const std::string before = ClientValue("select group_concat(id) from ksmes where nazevs = 'Pokus'");
  RunStatement(C(), "drop table _52_psmes");  // the insert fails after the delete
  EXPECT_ANY_THROW(SaveMixture(C(), "_52", "Pokus"));
  EXPECT_EQ(ClientValue("select group_concat(id) from ksmes where nazevs = 'Pokus'"), before);
  // The session is usable and not inside a transaction.
  Compose(1, 100);
  EXPECT_EQ(SaveMixture(C(), "_52", "Pokus"), idents);
  // One row in place of three shows that this save went through completely, its delete included.
  EXPECT_EQ(ClientValue("select count(*) from ksmes where nazevs = 'Pokus'"), "1");
}

TEST_F(SavedMixturesTest, TwoSessionsSavingAtOnceGetDistinctIdentities) {
  // The demo data may already have identities shared by several names, so the count is taken first
  // and compared at the end instead of expecting zero.
  const std::string shared = ClientValue(
      "select count(*) from (select idents from ksmes group by idents having count(distinct "
      "nazevs) > 1) t");
  Compose(3, 33.33);
  // Each session saves from its own copy of the three rows, so ksmes is the mixture table they
  // compete for.
  RunStatement(C(), "create table _53_psmes select * from _52_psmes");
  RunStatement(C(), "create table _54_psmes select * from _52_psmes");
  constexpr int kSaves = 12;
  std::atomic<bool> go{false};
  // Each thread writes only to its own element, and the main thread reads them after both joins,
  // so no lock is needed.
  std::vector<int> got[2];
  std::string errors[2];
  auto saver = [&](int which) {
    // An exception leaving a thread function would end the whole test program, so its text is kept
    // and checked after the joins.
    try {
      auto connection = ConnectDemo();
      while (!go) std::this_thread::yield();
      for (int i = 0; i < kSaves; ++i)
        got[which].push_back(SaveMixture(connection.get(), which ? "_54" : "_53",
                                         "Souběh " + std::to_string(which) + "-" + std::to_string(i)));
    } catch (const std::exception& e) {
      errors[which] = e.what();
    }
  };
  std::thread a(saver, 0), b(saver, 1);
  go = true;
  a.join();
  b.join();
  EXPECT_EQ(errors[0], "");
  EXPECT_EQ(errors[1], "");
  // The set drops repeats, so 24 values remain only if the 2 x 12 saves all returned different
  // identities.
  std::set<int> all(got[0].begin(), got[0].end());
  all.insert(got[1].begin(), got[1].end());
  EXPECT_EQ(all.size(), 2u * kSaves);
  // 24 saves of three rows each give 24 identities and 72 rows.
  EXPECT_EQ(ClientValue("select count(distinct idents), count(*) from ksmes where nazevs like 'Souběh %'"),
            std::to_string(2 * kSaves) + "\t" + std::to_string(6 * kSaves));
  EXPECT_EQ(ClientValue("select count(*) from (select idents from ksmes group by idents having "
                        "count(distinct nazevs) > 1) t"),
            shared)
      << "no identity shared anew";
}

}  // namespace
