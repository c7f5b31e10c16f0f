// The output form's addresses: the check of the address field, the address
// found in a text, and the address book file as another program (Python)
// reads it.

#include "app/address_book.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/rtl/code_page.h"
#include "tests/export/external_tools.h"

namespace {

struct FieldCase {
  const char* field;
  int expected;  // 1 send allowed, 0 refused, -1 no change
};

}  // namespace

// Every item must be an address: a bad item anywhere refuses the field, in
// either order; an empty field (or one of ";" alone) changes nothing.
TEST(AddressBook, EveryItemOfTheFieldMustBeAnAddress) {
  const FieldCase cases[] = {
      {"jana@firma.cz", 1},
      {"jana@firma.cz;petr@osiva.cz", 1},
      {"jana@firma.cz; petr@osiva.cz;", 1},  // blanks and a closing ";"
      {"jana@firma.cz;novak", 0},
      {"novak;jana@firma.cz", 0},  // the last item does not decide
      {"jana.novak@firmacz", 1},   // the "." need not follow the "@"
      {"jana@firmacz", 0},         // no "." at all
      {"jana@@firma.cz", 0},       // two "@"
      {"jana@firma@osiva.cz", 0},
      {"", -1},
      {";", -1},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.field);
    const std::optional<bool> check = CheckAddressField(c.field);
    EXPECT_EQ(check ? (*check ? 1 : 0) : -1, c.expected);
  }
  EXPECT_EQ(FirstBadAddressItem("jana@firma.cz; novak ;x@y.cz"), "novak");
  EXPECT_EQ(AddressItems(" a@b.cz ;;c@d.cz;"), (std::vector<std::string>{"a@b.cz", "c@d.cz"}));
}

TEST(AddressBook, ExtractsTheAddressAroundTheFirstAt) {
  const std::pair<const char*, const char*> cases[] = {
      {"jana@firma.cz", "jana@firma.cz"},
      {"Jana Nováková <jana.novakova@firma-osiva.cz>", "jana.novakova@firma-osiva.cz"},
      {"jana@firma.cz;petr@osiva.cz", "jana@firma.cz"},
      {"@firma.cz", ""},
      {"jana@", ""},
      {"bez adresy", ""},
      {"", ""},
      {"x_y-z@a.b", "x_y-z@a.b"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(ExtractEmailAddress(text), expected) << text;
}

// The book stays sorted without regard to case, the same address for the
// same customer in other letters adds nothing, the file is UTF-8, and an
// entry can be forgotten again.
TEST(AddressBook, RemembersEachAddressAndCustomerOnceSortedAndInUtf8) {
  ScratchDir dir;
  const std::string book = dir.Path() + "emailadr.txt";
  EXPECT_TRUE(LoadAddressBook(book).empty());
  EXPECT_TRUE(RememberAddress(book, "zdenek@osiva.cz", "Zemědělské družstvo Úhřetice"));
  EXPECT_TRUE(RememberAddress(book, "Jana@Firma.cz", "AGRO \"Čechy\" a.s."));
  EXPECT_FALSE(RememberAddress(book, "jana@firma.CZ", "agro \"ČECHY\" A.S."));
  EXPECT_TRUE(RememberAddress(book, "jana@firma.cz", "Osiva Brno"));  // another customer
  EXPECT_FALSE(RememberAddress(book, "bez adresy", "Osiva Brno"));
  const std::vector<std::string> entries = LoadAddressBook(book);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0], "Jana@Firma.cz;AGRO \"Čechy\" a.s.;AGRO \"Čechy\" a.s.");
  EXPECT_EQ(entries[1], "jana@firma.cz;Osiva Brno;Osiva Brno");
  EXPECT_EQ(entries[2],
            "zdenek@osiva.cz;Zemědělské družstvo Úhřetice;Zemědělské družstvo Úhřetice");
  EXPECT_EQ(CustomerEntry(entries, "Osiva Brno"), 1);
  EXPECT_EQ(CustomerEntry(entries, "Nikdo"), -1);
  EXPECT_EQ(AddressBookColumn(entries[2], 1), "Zemědělské družstvo Úhřetice");

  // Another reader sees UTF-8 lines.
  const CommandResult read = RunCommand(
      "/usr/bin/python3 -c 'import sys; print(open(sys.argv[1], encoding=\"utf-8\").read()"
      ".splitlines()[2])' " +
      ShellQuote(book));
  EXPECT_EQ(read.output, Cp1250ToUtf8(entries[2]) + "\n");

  EXPECT_TRUE(ForgetAddress(book, 0));
  EXPECT_FALSE(ForgetAddress(book, 5));
  EXPECT_EQ(LoadAddressBook(book), (std::vector<std::string>{entries[1], entries[2]}));
}
