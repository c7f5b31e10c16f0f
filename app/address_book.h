#pragma once
// The e-mail addresses of the output form: the check of the address field
// (addresses separated by ";"), the address found in a text, and the
// address book "emailadr.txt" in the program's folder. The book holds one
// entry a line, three columns separated by ";" (e-mail, firm,
// identification); it stays sorted without regard to letter case, and no
// two entries differ only in case. The file is UTF-8 on disk, written whole
// in one step.
//
// Thread rule: any thread (the file is the caller's to share).

#include <optional>
#include <string>
#include <vector>

// GetAppDir() + "emailadr.txt".
std::string AddressBookFileName();

// The items of the address field, split at ";", each trimmed of blanks;
// empty items (a ";" at the end, two in a row) are left out.
std::vector<std::string> AddressItems(const std::string& Field);

// Whether one item reads as an address: it holds "@", a "." at its second
// character or later, and exactly one "@".
bool IsAddressItem(const std::string& Item);

// The address check of the field: true when there is at least one item
// and every item is an address (sending allowed), false when some item is
// not, nothing for a field without items (the form changes nothing then).
std::optional<bool> CheckAddressField(const std::string& Field);

// The first item that is not an address ("" when all are).
std::string FirstBadAddressItem(const std::string& Field);

// One address found around the first "@" of the text (letters A-Z and
// a-z, digits, "@", "_", "-" and "."), at most 255 characters from its
// start; "" when the text has no "@" or nothing stands before or after it.
std::string ExtractEmailAddress(const std::string& Text);

// The entries of the book file, as stored (no file: none).
std::vector<std::string> LoadAddressBook(const std::string& FileName);

// Writes the entries to the book file, sorted and unique without regard to
// case, replacing it whole (EFCreateError or EWriteError when it cannot be
// written; the old file then stays as it was).
void SaveAddressBook(const std::string& FileName, const std::vector<std::string>& Entries);

// Remembers the address field for the customer: the entry
// Field + ";" + Customer + ";" + Customer is added unless the book holds it
// already in any letter case. Nothing is remembered when the field holds no
// address (ExtractEmailAddress gives ""). True when the entry was added.
bool RememberAddress(const std::string& FileName, const std::string& Field,
                     const std::string& Customer);

// Removes entry `Index` of the book's entries (as LoadAddressBook gives
// them) and writes the rest back. False for an index outside the entries.
bool ForgetAddress(const std::string& FileName, int Index);

// Column `Column` (0-based) of an entry ("" past its last ";").
std::string AddressBookColumn(const std::string& Entry, int Column);

// The index of the last entry whose firm and identification both equal the
// customer text (-1 when none): the entry the book shows chosen.
int CustomerEntry(const std::vector<std::string>& Entries, const std::string& Customer);
