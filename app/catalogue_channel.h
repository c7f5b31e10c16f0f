#pragma once
// The catalogue side channel: catalogue seeds with a variety name whose
// catalogue number has no price in kceny for any customer, one row per
// species, variety and grade; a double click adds one to the workstation's
// price selection <prefix>_kvyber2 with zero prices, so that a price can be
// entered for it. The grade filter of the price grid limits the selection
// to one grade.
//
// Thread rule: the connection's thread.

#include <string>

class TDbConnection;

// The catalogue list's statement (always kceny, whatever price table the
// workstation uses).
std::string CatalogueListSql();

struct TCatalogueSeed {
  std::string Nomenkla, Druh, Odruda, Stupen, NazDru, NazOdru;
};
// Adds the seed to the selection with zero prices and empty notes; every
// value is bound, so any text is stored as it is.
void AddCatalogueSeed(TDbConnection* Connection, const std::string& WorkPrefix,
                      const TCatalogueSeed& Seed);

// The selection's filter for one grade ("stupen = '...'", the quote and
// backslash escaped), and the filter item's caption for it.
std::string GradeFilter(const std::string& Stupen);
std::string GradeFilterCaption(const std::string& Stupen);
