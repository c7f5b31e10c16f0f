/*
 * Builds the SQL text for listing unpriced catalogue seeds and for filtering by grade, and inserts
 * a chosen seed into a workstation's selection table. Only AddCatalogueSeed touches the database;
 * the other functions return strings for the caller to use.
 */
#include "app/catalogue_channel.h"

#include "app/sql_helpers.h"

// The select list has columns outside the group by, which MySQL accepts only without
// ONLY_FULL_GROUP_BY; ConnectDatabase clears sql_mode for the session.
std::string CatalogueListSql() {
  return "select druh, odruda, stupen, nomenkla, naz_dru, naz_odru,\n"
         "concat(naz_dru, \", \",  naz_odru, \", \", stupen) as nazev from cenik\n"
         "where naz_odru <> \"\"  and nomenkla not in (select nomenkla from kceny)\n"
         " group by naz_dru, naz_odru, stupen\n"
         "order by naz_dru, naz_odru, stupen";
}

void AddCatalogueSeed(TDbConnection* Connection, const std::string& WorkPrefix,
                      const TCatalogueSeed& Seed) {
  // A table name cannot be a bound parameter, so the prefix goes through QuoteIdentifier.
  RunStatement(Connection,
               "insert into " + QuoteIdentifier(WorkPrefix + "_kvyber2") +
                   " set\nnomenkla = :nomenkla, \ndruh = :druh, \nodruda = :odruda, \n"
                   "stupen = :stupen, \nnaz_dru = :naz_dru, \nnaz_odru = :naz_odru, \n"
                   "nc = 0, \ndzustatek = 0, \nlomeni = 0, \npartiecela = '', \npc = 0, \n"
                   "ec = 0, \nncd = 0, \nnch = 0, \nncd2 = 0, \nnch2 = 0, \nncpopis = ''",
               {{"nomenkla", Seed.Nomenkla},
                {"druh", Seed.Druh},
                {"odruda", Seed.Odruda},
                {"stupen", Seed.Stupen},
                {"naz_dru", Seed.NazDru},
                {"naz_odru", Seed.NazOdru}});
}

std::string GradeFilter(const std::string& Stupen) {
  std::string quoted;
  for (char c : Stupen) {
    // Doubling keeps the quote inside the literal: A'1 gives stupen = 'A''1'.
    if (c == '\'') quoted += '\'';
    quoted += c;
  }
  return "stupen = '" + quoted + "'";
}

std::string GradeFilterCaption(const std::string& Stupen) { return "Filtr na stupeň " + Stupen; }
