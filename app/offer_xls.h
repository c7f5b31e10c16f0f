#pragma once
// The offer as a one-sheet spreadsheet file in the user's documents folder
// ("dokumenty" in the home folder, made when missing), named after the
// customer. Each seed line of a mixture gives a row with its species,
// variety, share and mixture name; the mixture's closing row ("konec")
// gives a row with its price per unit (to the haléř, as the offer's report
// prints it: a number cell below 10^13, the decimal's text beyond) and
// quantity, and one row stays empty after it. Texts lose their diacritics,
// since the sheet format carries plain 8-bit labels.
//
// Thread rule: user-interface thread (the dataset and the busy window).

#include <string>

class TDataSet;
class TDbConnection;
class TFont;

// The text with every accented letter of Windows-1250 replaced by its base
// letter in the same case ("Č" "C", "ů" "u"); other bytes, "ł" among them,
// stay as they are.
std::string StripDiacritics(const std::string& Text);

// The customer's text as part of a file name: blanks become "_", and so
// does every character that file names may not hold here or on a shared
// Windows folder ("/", "\", ":", "*", "?", '"', "<", ">", "|", control
// characters). Dots stay.
std::string OfferFileNamePart(const std::string& Customer);

// The sheet's file: the home folder (the last "HOME=" line of the
// environment) + "/dokumenty/nabidka" + OfferFileNamePart(Customer) + ".xls".
std::string OfferXlsFileName(const std::string& Customer);

// Writes the records of the open dataset (the offer table's rows ordered
// by nazevs, id; field positions 4 naz_dru, 5 naz_odru, 6 procent, 9 nazevs
// and the fields naz_odru, cena, pc by name) from its first to its last as
// the sheet `FileName`, with `Font` (none: the default font) as the sheet's
// font. The busy window shows while it works (after `DelayMs`
// milliseconds with the loop running, so it is seen); the folder is made
// when missing. The file is written whole or not at all: EFCreateError or
// EWriteError (or the dataset's error) propagate. Returns the file's name
// as written (the writer keeps ".xls" in any case, else adds ".XLS").
std::string ExportOfferXls(TDataSet* Offer, const std::string& FileName, const TFont* Font,
                           int DelayMs = 1000);

// The same for the workstation's offer table `WorkPrefix` + "_nsmes", read
// with "select * from <table> order by nazevs, id" on the connection, into
// OfferXlsFileName(Customer).
std::string ExportOfferTableXls(TDbConnection* Connection, const std::string& WorkPrefix,
                                const std::string& Customer, const TFont* Font, int DelayMs = 1000);
