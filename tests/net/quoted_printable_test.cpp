#include "net/quoted_printable.h"

#include <gtest/gtest.h>

#include <string>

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
