/*
 * Moves seed mixtures between the shared table ksmes and a workstation's own _psmes table, with
 * the SQL server doing the copying and pricing. Loading or emptying drops the work table and
 * creates it again, re-pricing updates it in place, and saving replaces the rows of one name in
 * ksmes. SaveMixture is guarded by a named server lock as well as a transaction, because it may
 * have to allocate a new identity number.
 */
#include "app/saved_mixtures.h"

#include <stdexcept>

#include "app/sql_helpers.h"
#include "app/sql_text.h"
#include "db/components/connection.h"

namespace {

// The mixture table's key by seed: re-pricing then reads the selection
// once, looking each of its rows up in the mixture, instead of reading the
// whole selection for every component.
const char* const kSeedKey = " (key seed (druh, odruda, stupen))";

// Table names cannot be bound as values, so the joined name is quoted as an identifier instead.
std::string Table(const std::string& WorkPrefix, const char* suffix) {
  return QuoteIdentifier(WorkPrefix + suffix);
}

// Holds the server's lock of ksmes for one save: named after the database,
// so that only the workstations sharing that ksmes wait for one another.
class KsmesLock {
 public:
  explicit KsmesLock(TDbConnection* connection) : connection_(connection) {
    // get_lock waits up to 30 seconds and gives 1 when the lock is obtained, 0 on a timeout and
    // NULL on an error. Throwing from the constructor means the destructor does not run, so a lock
    // that was not obtained is not released.
    const std::vector<std::string> got = FirstColumn(
        connection_, "select get_lock(concat(database(), '.ksmes'), 30)");
    if (got.empty() || got[0] != "1")
      throw std::runtime_error("Směsi právě ukládá jiná stanice, zkuste to znovu.");
  }
  // Nothing may escape from here: the destructor also runs while another exception unwinds, where
  // a second one would end the program.
  ~KsmesLock() {
    try {
      FirstColumn(connection_, "select release_lock(concat(database(), '.ksmes'))");
    } catch (...) {
      // The server releases it with the session anyway.
    }
  }
  KsmesLock(const KsmesLock&) = delete;
  KsmesLock& operator=(const KsmesLock&) = delete;

 private:
  TDbConnection* connection_;
};

// In SQL, max() over no rows gives one row holding NULL, not an empty result. No row and an empty
// first value therefore both become 0; other text that is not a number makes std::stoi throw.
int ToInt(const std::vector<std::string>& values) {
  if (values.empty() || values[0].empty()) return 0;
  return std::stoi(values[0]);
}

}  // namespace

std::vector<std::string> SavedMixtureNames(TDbConnection* Connection) {
  return FirstColumn(Connection,
                     "select distinct nazevs from ksmes where length(nazevs) > 0 order by nazevs");
}

int SavedMixtureIdents(TDbConnection* Connection, const std::string& Name) {
  return ToInt(FirstColumn(Connection, "select max(idents) from ksmes where nazevs = :name",
                           {{"name", Name}}));
}

int SaveMixture(TDbConnection* Connection, const std::string& WorkPrefix,
                const std::string& Name) {
  // Declared before the try, so it is released only after the commit or rollback. The next
  // workstation to get the lock then reads the finished rows when it looks for the largest
  // identity.
  KsmesLock lock(Connection);
  RunStatement(Connection, "start transaction");
  try {
    // Read before the delete below, which removes the rows that hold the old number. If the name
    // is new and the largest identity is 41, the mixture gets 42.
    int idents = SavedMixtureIdents(Connection, Name);
    if (idents == 0)
      idents = ToInt(FirstColumn(Connection, "select coalesce(max(idents), 0) + 1 from ksmes"));
    RunStatement(Connection, "delete from ksmes where nazevs = :name", {{"name", Name}});
    RunStatement(Connection,
                 "insert into ksmes (druh, odruda, stupen, naz_dru, naz_odru, procent, cena, pc, "
                 "nazevs, idents, nomenkla) select druh, odruda, stupen, naz_dru, naz_odru, "
                 "procent, cena, pc, :name, :idents, nomenkla from " +
                     Table(WorkPrefix, "_psmes") + " order by id",
                 {{"name", Name}, {"idents", std::to_string(idents)}});
    RunStatement(Connection, "commit");
    return idents;
  } catch (...) {
    // A failing rollback is swallowed so that the rethrow below passes on the error that stopped
    // the save.
    try {
      RunStatement(Connection, "rollback");
    } catch (...) {
    }
    throw;
  }
}

void RepriceMixture(TDbConnection* Connection, const std::string& WorkPrefix) {
  // The join compares all three key columns, and NULL equals nothing in SQL, so a component with a
  // NULL in its key keeps its prices.
  RunStatement(Connection, "update " + Table(WorkPrefix, "_psmes") + " as psmes, " +
                               Table(WorkPrefix, "_kvyber2") +
                               " as kvyber2\n"
                               "set psmes.cena = kvyber2.nc, psmes.pc = kvyber2.pc\n"
                               "where psmes.druh = kvyber2.druh and psmes.odruda = kvyber2.odruda\n"
                               "and psmes.stupen = kvyber2.stupen");
}

void LoadSavedMixture(TDbConnection* Connection, const std::string& WorkPrefix,
                      const std::string& Name, bool Reprice) {
  const std::string psmes = Table(WorkPrefix, "_psmes");
  RunStatement(Connection, "drop table if exists " + psmes);
  // A table created from a select takes over columns and rows but not the indexes of ksmes, so the
  // seed key is declared here anew.
  RunStatement(Connection,
               "create table " + psmes + kSeedKey +
                   " select * from ksmes where nazevs = :name order by id",
               {{"name", Name}});
  if (Reprice) RepriceMixture(Connection, WorkPrefix);
}

void EmptyMixture(TDbConnection* Connection, const std::string& WorkPrefix) {
  const std::string psmes = Table(WorkPrefix, "_psmes");
  RunStatement(Connection, "drop table if exists " + psmes);
  // "limit 1, 0" means skip one row and take none: only the column layout is copied.
  RunStatement(Connection, "create table " + psmes + kSeedKey + " select * from ksmes limit 1, 0");
}

void DeleteSavedMixture(TDbConnection* Connection, const std::string& Name) {
  RunStatement(Connection, "delete from ksmes where nazevs = :name", {{"name", Name}});
}

void RepriceMixtureSeed(TDbConnection* Connection, const std::string& WorkPrefix,
                        const std::string& Druh, const std::string& Odruda,
                        const std::string& Stupen, double Pc) {
  // Only pc changes; the purchase price in cena stays as it was.
  RunStatement(Connection,
               "update " + Table(WorkPrefix, "_psmes") +
                   " set pc = :pc where druh = :druh and odruda = :odruda and stupen = :stupen",
               {{"pc", SqlNumber(Pc)}, {"druh", Druh}, {"odruda", Odruda}, {"stupen", Stupen}});
}
