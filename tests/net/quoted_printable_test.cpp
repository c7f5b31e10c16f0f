#include "net/quoted_printable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(QuotedPrintable, DecodesBodiesAndHeaderWords) {
  struct Case {
    std::string in;
    std::string word;  // DecodeQuotedPrintable (header words)
    std::string body;  // DecodeQuotedPrintableBody
  } cases[] = {
      {"a=3Db", "a=b", "a=b"},
      {"a=3db", "a=b", "a=b"},  // lower-case digits too
      {"P=F8=EDloha", "P\xF8\xEDloha", "P\xF8\xEDloha"},
      {"file_name", "file name", "file_name"},  // "_" is a blank only in header words
      {"soft=\r\nbreak",
       "soft"
       "break",
       "soft"
       "break"},
      {"soft=\nbreak", "softbreak", "softbreak"},  // a lone LF loses no character
      {"line\r\nnext", "line\r\nnext", "line\r\nnext"},
      {"x=3", "x", "x"},  // "=" as the last but one character ends the text
      {"x=", "x", "x"},
      {"x=ZZy", "x=ZZy", "x=ZZy"},                // not an escape: kept as written
      {"url?a=1&b=2", "url?a=1&b", "url?a=1&b"},  // the end rule again
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeQuotedPrintable(c.in), c.word) << c.in;
    EXPECT_EQ(DecodeQuotedPrintableBody(c.in), c.body) << c.in;
  }
}

// Coding one line: escapes, trailing blanks, folding at 76 characters that
// never splits an escape; the decoder gives the line back.
TEST(QuotedPrintable, EncodesLinesThatDecodeToThemselves) {
  using Lines = std::vector<std::string>;
  struct Case {
    std::string in;
    Lines out;
  } cases[] = {
      {"", {""}},
      {"plain text", {"plain text"}},
      {"a=b", {"a=3Db"}},
      {"tab\tinside", {"tab\tinside"}},
      {"ends with blank ", {"ends with blank=20"}},
      {"ends with tab\t", {"ends with tab=09"}},
      {"\xE8\x9A", {"=E8=9A"}},
      {std::string(76, 'x'), {std::string(76, 'x')}},  // fits exactly
      {std::string(77, 'x'), {std::string(75, 'x') + "=", "xx"}},
      // An escape that would cross the limit moves to the next line whole.
      {std::string(74, 'x') + "\xE1y", {std::string(74, 'x') + "=", "=E1y"}},
  };
  for (const Case& c : cases) EXPECT_EQ(EncodeQuotedPrintableLine(c.in), c.out) << c.in;

  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  for (const std::string& line : {all + all + " ", std::string(1000, '=')}) {
    const Lines coded = EncodeQuotedPrintableLine(line);
    std::string joined;
    for (const std::string& l : coded) {
      EXPECT_LE(l.size(), 76u);
      joined += l + "\r\n";
    }
    joined.resize(joined.size() - 2);
    EXPECT_EQ(DecodeQuotedPrintableBody(joined), line);
  }
}
