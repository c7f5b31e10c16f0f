/*
 * Keeps a text file of e-mail entries and checks or picks apart what an address field holds.
 * RememberAddress and ForgetAddress each run a full cycle: LoadAddressBook reads the lines into a
 * vector, the vector is changed, and SaveAddressBook sorts it, drops case-blind duplicates and
 * rewrites the file. Nothing is cached between calls, so an index into the entries holds only
 * until the next save. The field checks build on AddressItems, which decides what counts as an
 * item.
 */
#include "app/address_book.h"

#include <algorithm>

#include "platform/rtl/code_page.h"
#include "platform/rtl/collation.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/safe_file.h"
#include "platform/rtl/string_list.h"
#include "platform/rtl/text.h"
#include "util/helpers.h"

namespace {

bool IsAddressChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '@' ||
         c == '_' || c == '-' || c == '.';
}

// The entries sorted by the string list's case-blind order, one of each
// case-blind equal group (the first met) kept.
std::vector<std::string> SortedUnique(const std::vector<std::string>& Entries) {
  // dupIgnore takes effect only on a sorted list, and the case rule has to be set before the first
  // Add, which already compares as it inserts.
  TStringList list;
  list.SetCaseSensitive(false);
  list.SetSorted(true);
  list.SetDuplicates(dupIgnore);
  for (const std::string& e : Entries) list.Add(e);
  std::vector<std::string> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(list.Strings(i));
  return out;
}

}  // namespace

std::string AddressBookFileName() { return GetAppDir() + "emailadr.txt"; }

std::vector<std::string> AddressItems(const std::string& Field) {
  std::vector<std::string> items;
  const int n = CountListItems(Field, ';');
  for (int i = 0; i < n; ++i) {
    std::string item = Trim(ExtractListItem(Field, ';', i));
    if (!item.empty()) items.push_back(item);
  }
  return items;
}

bool IsAddressItem(const std::string& Item) {
  return Item.find('@') != std::string::npos && Item.find('.', 1) != std::string::npos &&
         std::count(Item.begin(), Item.end(), '@') == 1;
}

std::optional<bool> CheckAddressField(const std::string& Field) {
  const std::vector<std::string> items = AddressItems(Field);
  // A field such as " ; " ends here. Further on, "" from FirstBadAddressItem can only mean that no
  // item failed, because AddressItems leaves out empty items.
  if (items.empty()) return std::nullopt;
  return FirstBadAddressItem(Field).empty();
}

std::string FirstBadAddressItem(const std::string& Field) {
  for (const std::string& item : AddressItems(Field))
    if (!IsAddressItem(item)) return item;
  return "";
}

std::string ExtractEmailAddress(const std::string& Text) {
  const size_t at = Text.find('@');
  if (at == std::string::npos) return "";
  // Back from the character before the "@" to the first one that belongs.
  size_t start = at > 0 ? at - 1 : 0;
  while (start > 0 && IsAddressChar(Text[start])) --start;
  if (!IsAddressChar(Text[start])) ++start;
  const std::string piece = Text.substr(start, 255);
  // The "@" is looked up again because its index has shifted, and because the cut drops it when
  // 255 or more address characters stand before it.
  const size_t pieceAt = piece.find('@');
  if (pieceAt == std::string::npos) return "";
  // On from the "@" to the last character that belongs.
  size_t end = pieceAt;
  while (end + 1 < piece.size() && IsAddressChar(piece[end])) ++end;
  if (!IsAddressChar(piece[end])) --end;
  const std::string candidate = piece.substr(0, end + 1);
  const size_t a = candidate.find('@');
  if (a == 0 || a + 1 >= candidate.size()) return "";
  return candidate;
}

std::vector<std::string> LoadAddressBook(const std::string& FileName) {
  std::vector<std::string> entries;
  if (!FileExists(FileName)) return entries;
  TStringList list;
  list.LoadFromFile(FileName);
  for (int i = 0; i < list.Count(); ++i)
    if (!list.Strings(i).empty()) entries.push_back(list.Strings(i));
  return entries;
}

void SaveAddressBook(const std::string& FileName, const std::vector<std::string>& Entries) {
  std::string text;
  for (const std::string& e : SortedUnique(Entries)) text += e + "\r\n";
  // The entries are code page 1250 text in memory; they become UTF-8 only here.
  WriteFileSafely(FileName, Cp1250ToUtf8(text));
}

bool RememberAddress(const std::string& FileName, const std::string& Field,
                     const std::string& Customer) {
  if (ExtractEmailAddress(Field).empty()) return false;
  std::vector<std::string> entries = LoadAddressBook(FileName);
  const std::string entry = Field + ";" + Customer + ";" + Customer;
  const bool known = std::any_of(entries.begin(), entries.end(), [&](const std::string& e) {
    return AnsiCompareText(e, entry) == 0;
  });
  if (!known) entries.push_back(entry);
  // A known entry is not added, but the book is still written, which puts its lines in order.
  SaveAddressBook(FileName, entries);
  return !known;
}

bool ForgetAddress(const std::string& FileName, int Index) {
  std::vector<std::string> entries = LoadAddressBook(FileName);
  if (Index < 0 || Index >= static_cast<int>(entries.size())) return false;
  entries.erase(entries.begin() + Index);
  SaveAddressBook(FileName, entries);
  return true;
}

std::string AddressBookColumn(const std::string& Entry, int Column) {
  return ExtractListItem(Entry, ';', Column);
}

int CustomerEntry(const std::vector<std::string>& Entries, const std::string& Customer) {
  // The comparison is exact, unlike the case-blind one in RememberAddress, which puts the customer
  // into both columns.
  for (int i = static_cast<int>(Entries.size()) - 1; i >= 0; --i)
    if (AddressBookColumn(Entries[static_cast<size_t>(i)], 2) == Customer &&
        AddressBookColumn(Entries[static_cast<size_t>(i)], 1) == Customer)
      return i;
  return -1;
}
