#pragma once
// Saved mixtures: the shared table ksmes holds each mixture by name, one row
// per component, all rows of a mixture sharing its identity number
// (idents). The mixture being edited is the workstation's work table
// <prefix>_psmes, laid out as ksmes.
//
// Every name goes into the statements as a bound value, so quotes,
// backslashes, ";" and Czech letters are stored and found as typed.
//
// Identities: a name already in ksmes keeps its identity when it is saved
// again (also when its rows are replaced by another mixture's); a name not
// in ksmes gets the largest identity plus one (1 in an empty ksmes). The
// allocation and the replacement of the rows run in one transaction under
// a server lock named after the database, so two workstations saving at
// once never get the same identity and never see half a mixture.
//
// Thread rule: the connection's thread.

#include <string>
#include <vector>

class TDbConnection;

// The distinct non-empty names of ksmes in the database's order.
std::vector<std::string> SavedMixtureNames(TDbConnection* Connection);
// The identity of the mixture saved under the name, 0 when there is none.
int SavedMixtureIdents(TDbConnection* Connection, const std::string& Name);

// Saves the rows of <WorkPrefix>_psmes (in the order of their id) under
// the name, replacing the rows saved under it; returns the mixture's
// identity. A failure rolls everything back and is raised.
int SaveMixture(TDbConnection* Connection, const std::string& WorkPrefix, const std::string& Name);

// Makes <WorkPrefix>_psmes the mixture saved under the name (in the order
// of its ids), priced with the current selection <WorkPrefix>_kvyber2:
// components whose seed is not in the selection keep their saved prices.
// Without Reprice the rows keep the prices they were saved with (the
// reload right after a save, which shows what was stored: a seed in
// several batches would otherwise take another batch's purchase price).
void LoadSavedMixture(TDbConnection* Connection, const std::string& WorkPrefix,
                      const std::string& Name, bool Reprice = true);
// Makes <WorkPrefix>_psmes an empty table laid out as ksmes (with a key by
// seed, which keeps re-pricing against a large selection quick).
void EmptyMixture(TDbConnection* Connection, const std::string& WorkPrefix);
// Gives the rows of <WorkPrefix>_psmes the purchase (cena) and sale (pc)
// prices of their seeds in the selection, in place; rows whose seed is not
// in the selection keep theirs.
void RepriceMixture(TDbConnection* Connection, const std::string& WorkPrefix);
// Gives the rows of one seed the sale price typed for it in the selection.
void RepriceMixtureSeed(TDbConnection* Connection, const std::string& WorkPrefix,
                        const std::string& Druh, const std::string& Odruda,
                        const std::string& Stupen, double Pc);
// Deletes the mixture saved under the name.
void DeleteSavedMixture(TDbConnection* Connection, const std::string& Name);
