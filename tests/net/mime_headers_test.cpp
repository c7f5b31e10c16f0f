/*
 * Checks the text routines for mail headers: finding folded fields and their parameters, decoding
 * and encoding words, taking address lists apart, and making ids and boundary lines. Most tests
 * run a table of inputs and expected results through one loop and stream the input into the
 * failure message, so a new case is one more row. Non-ASCII text is expected in the windows-1250
 * code page, one byte per letter, whatever charset the input names. A literal is split after a hex
 * escape where the next letter, such as the d after \xED, would be read as another hex digit.
 */
#include "net/mime_headers.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "platform/rtl/string_list.h"

namespace {

void Fill(TStringList& list, std::initializer_list<const char*> lines) {
  for (const char* l : lines) list.Add(l);
}

}  // namespace

TEST(MimeHeaders, FindHeaderUnfoldsAndStopsAtTheBody) {
  TStringList header;
  // The blank first entry does not end the header block, since Reply-To after it is still found;
  // the blank entry after To does end it, which hides Cc. The tab and the space that begin the two
  // folded lines stay in the joined value.
  Fill(header, {"", "Reply-To: a@b",
                "Subject: Nab\xED"
                "dka osiva",
                "\tna rok 2024", " a dal\xE1\xED", "To: c@d", "", "Cc: body@line"});
  struct Case {
    const char* key;
    bool found;
    std::string value;
  } cases[] = {
      {"SUBJECT:", true,
       "Subject: Nab\xED"
       "dka osiva\tna rok 2024 a dal\xE1\xED"},
      {"TO:", true, "To: c@d"},  // not the Reply-To line: the key begins the line
      {"REPLY-TO:", true, "Reply-To: a@b"},
      {"CC:", false, ""},  // after the header block
      {"FROM:", false, ""},
  };
  for (const Case& c : cases) {
    std::string value;
    EXPECT_EQ(FindHeader(c.key, &header, value), c.found) << c.key;
    // The value is compared only on a hit, so what FindHeader leaves in it on a miss is not fixed
    // here.
    if (c.found) {
      EXPECT_EQ(value, c.value) << c.key;
    }
  }
}

TEST(MimeHeaders, HeaderParamAndParameterValues) {
  EXPECT_EQ(HeaderParam("SUBJECT:", "Subject: a; b"), "a");
  EXPECT_EQ(HeaderParam("CONTENT-TYPE:", "Content-Type: Text/Plain; charset=x"), "Text/Plain");
  // The key is matched anywhere in the field, here inside "filename", and the equals sign and
  // quotes come back with the text. HeaderParamValue below matches whole names and removes the
  // quotes.
  EXPECT_EQ(HeaderParam("NAME", "Content-Type: x; filename=\"a.pdf\""), "=\"a.pdf\"");
  EXPECT_EQ(HeaderParam("BOUNDARY", "Content-Type: text/plain"), "");
  // Unlike HeaderParam, HeaderValue does not stop at the semicolon; it trims the blanks at both
  // ends.
  EXPECT_EQ(HeaderValue("Subject:  a; b "), "a; b");

  // A name followed by a star carries a charset and percent codes: P%C5%99%C3%AD becomes
  // P\xF8\xED. Numbered pieces are joined into one value, and the percent codes appear in the
  // pieces whose number is followed by a star, so *2*=%2Epdf adds ".pdf". A semicolon inside
  // quotes does not end the value.
  struct Case {
    const char* field;
    const char* name;
    std::string value;
  } cases[] = {
      {"Content-Type: application/pdf; name=\"setup.eee\"", "name", "setup.eee"},
      {"Content-Type: application/pdf; NAME=setup.eee ; x=1", "name", "setup.eee"},
      {"Content-Disposition: attachment; filename=\"a \\\"b\\\" c.txt\"", "filename",
       "a \"b\" c.txt"},
      {"Content-Disposition: attachment; filename=\"a;b.txt\"", "filename", "a;b.txt"},
      {"Content-Type: x; filename=\"f.pdf\"", "name", ""},  // a whole name, not a piece of one
      {"Content-Disposition: attachment; filename*=utf-8''P%C5%99%C3%ADloha.pdf", "filename",
       "P\xF8\xEDloha.pdf"},
      {"Content-Disposition: attachment; filename*0*=utf-8''P%C5%99; filename*1=iloha;"
       " filename*2*=%2Epdf",
       "filename", "P\xF8iloha.pdf"},
      {"Content-Disposition: attachment; filename*0=\"long \"; filename*1=\"name.txt\"", "filename",
       "long name.txt"},
      {"Content-Type: text/plain; charset=\"UTF-8\"", "charset", "UTF-8"},
      {"Content-Type: text/plain", "charset", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(HeaderParamValue(c.field, c.name), c.value) << c.field;
}

TEST(MimeHeaders, DecodesEncodedWordsInSeveralCharsets) {
  // In the first row the base64 gives nine UTF-8 bytes, which become seven letters because two of
  // them take two bytes each. In Q words an underscore stands for a blank. Blanks vanish only
  // between two words, so dropping the unknown word in "a ... b" leaves both blanks around it.
  struct Case {
    const char* in;
    std::string out;
  } cases[] = {
      {"=?utf-8?B?UMWZw61sb2hh?=", "P\xF8\xEDloha"},
      {"=?UTF-8?b?UMWZw61sb2hh?= k objedn\xE1vce", "P\xF8\xEDloha k objedn\xE1vce"},
      {"=?windows-1250?Q?P=F8=EDloha_=E8.1?=", "P\xF8\xEDloha \xE8.1"},
      {"=?ISO-8859-2?Q?P=F8=EDloha?=", "P\xF8\xEDloha"},
      {"=?iso-8859-1?q?caf=E9?=", "caf\xE9"},
      {"=?koi8-r?B?8NLJ18XU?=", "??????"},              // no Cyrillic in the system's charset
      {"=?utf-8*cs?Q?a?=", "a"},                        // a language tag is not part of the charset
      {"a =?utf-8?q?x?= \t=?utf-8?q?y?= b", "a xy b"},  // blanks between words go
      {"=?utf-8?X?abc?=", ""},                          // an unknown encoding drops the word
      {"a =?utf-8?X?abc?= b", "a  b"},
      {"Price =? 10", "Price =? 10"},  // only looks like a word
      {"=?utf-8?Q?no end", "=?utf-8?Q?no end"},
      {"=?utf-8?Q?has blank?=", "=?utf-8?Q?has blank?="},
      {"plain", "plain"},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeHeaderWords(c.in), c.out) << c.in;
}

TEST(MimeHeaders, EncodedWordsComeBackWhole) {
  EXPECT_EQ(EncodeHeaderWords("Plain subject", "utf-8"), std::vector<std::string>{"Plain subject"});
  std::string text;
  // The phrase is 21 bytes, so twelve copies make 252, far more than one word of 75 characters can
  // hold. Its letters \x9A, \x9E and \x9D have other codes in ISO-8859-2, so that charset needs a
  // real conversion.
  for (int i = 0; i < 12; ++i) text += "P\xF8\xEDli\x9A \x9Elu\x9Dou\xE8k\xFD k\xF9\xF2 ";
  for (const char* charset : {"utf-8", "windows-1250", "iso-8859-2"}) {
    const std::vector<std::string> words = EncodeHeaderWords(text, charset);
    ASSERT_GT(words.size(), 1u);
    std::string joined;
    for (const std::string& w : words) {
      // RFC 2047 allows an encoded word at most 75 characters, charset and delimiters included.
      EXPECT_LE(w.size(), 75u) << w;
      joined += w + " ";
    }
    // The blanks put between the words disappear in decoding, but the one after the last word
    // stays, hence the extra blank. The text's own final blank must survive inside its word.
    EXPECT_EQ(DecodeHeaderWords(joined), text + " ") << charset;
  }
}

TEST(MimeHeaders, AddressesAndDisplayNames) {
  // A comment in parentheses outside quotes wins over the text before the address, so "Jan Novak
  // (obchod)" gives "obchod". A bare address serves as its own name, while an address in angle
  // brackets alone gives an empty quoted name.
  struct Case {
    const char* in;
    std::string address;
    std::string name;
  } cases[] = {
      {"Jan Novak (obchod) <jan@firma.cz>", "jan@firma.cz", "\"obchod\""},
      {"\"Jan Novak\" <jan@firma.cz>", "jan@firma.cz", "\"Jan Novak\""},
      {"jan@firma.cz", "jan@firma.cz", "\"jan@firma.cz\""},
      {"jan@firma.cz (Jan Novak)", "jan@firma.cz", "\"Jan Novak\""},
      {"<jan@firma.cz>", "jan@firma.cz", "\"\""},
      // Quoted names are kept whole: parentheses, commas, apostrophes and
      // angle brackets inside quotes are text.
      {"\"Svoboda, Petr (nakup)\" <petr@firma.cz>", "petr@firma.cz",
       "\"Svoboda, Petr (nakup)\""},
      {"Ond\xF8" "ej O'Neil <o@firma.cz>", "o@firma.cz", "\"Ond\xF8" "ej O'Neil\""},
      {"\"<fake@x.cz>\" <real@firma.cz>", "real@firma.cz", "\"<fake@x.cz>\""},
      {"\"Jan \\\"Honza\\\" Novak\" <jan@firma.cz>", "jan@firma.cz",
       "\"Jan \\\"Honza\\\" Novak\""},
      {"\"Prodej (odbyt) \xE8\" <odbyt@firma.cz>", "odbyt@firma.cz",
       "\"Prodej (odbyt) \xE8\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AddressOf(c.in, false), c.address) << c.in;
    EXPECT_EQ(AddressOf(c.in, true), "<" + c.address + ">") << c.in;
    EXPECT_EQ(DisplayNameOf(c.in, true), c.name) << c.in;
  }
  // With false the name comes back without the added quotes, and the apostrophes around it are
  // removed too.
  EXPECT_EQ(DisplayNameOf("'O Brien' <o@x>", false), "O Brien");

  // Each entry comes out as a quoted name and a bracketed address. Only commas outside quotes
  // separate entries, and the empty entry after a trailing comma is dropped.
  struct List {
    const char* in;
    std::string out;
  } lists[] = {
      {"a@x.cz (Anna), b@y.cz (Bohus)", "\"Anna\" <a@x.cz>, \"Bohus\" <b@y.cz>"},
      {"\"Nov\xE1k, Jan\" <jan@x.cz>, eva@y.cz",
       "\"Nov\xE1k, Jan\" <jan@x.cz>, \"eva@y.cz\" <eva@y.cz>"},
      {"=?utf-8?B?UMWZw61sb2hh?= <p@x.cz>", "\"P\xF8\xEDloha\" <p@x.cz>"},
      {"a@x.cz, ", "\"a@x.cz\" <a@x.cz>"},
      {"\"Svoboda, Petr (nakup)\" <p@x.cz>, Ond\xF8" "ej O'Neil <o@y.cz>",
       "\"Svoboda, Petr (nakup)\" <p@x.cz>, \"Ond\xF8" "ej O'Neil\" <o@y.cz>"},
      {"", ""},
  };
  for (const List& l : lists) EXPECT_EQ(NormalizeAddressList(l.in), l.out) << l.in;

  // Names outside printable ASCII go out whole as encoded words and read
  // back the same.
  for (const char* in : {"\"Prodej (odbyt) \xE8\" <odbyt@firma.cz>",
                         "Ond\xF8" "ej O'Neil <o@firma.cz>, \"Svoboda, \xC8" "en\xECk\" <s@x.cz>"}) {
    std::string wire;
    for (const std::string& piece : EncodeAddressList(in, "utf-8")) wire += piece + " ";
    // Both sides are normalized because the wire form need not match the input's spelling; only
    // names and addresses have to agree.
    EXPECT_EQ(NormalizeAddressList(wire), NormalizeAddressList(in)) << wire;
    // This text would appear if the parenthesized part of the quoted name had been taken for the
    // whole name.
    EXPECT_EQ(wire.find("odbyt\""), std::string::npos) << wire;
  }
}

TEST(MimeHeaders, SmallTextRoutines) {
  EXPECT_EQ(Unquote("\"a\""), "a");
  EXPECT_EQ(Unquote("'a"), "a");
  // A lone quote is both the first and the last character, and must be removed just once.
  EXPECT_EQ(Unquote("\""), "");
  EXPECT_EQ(Unquote(""), "");
  EXPECT_EQ(RemoveChar("a-b-c", '-'), "abc");

  // The result is the delimiter line, two hyphens included, and an empty string means the field
  // has no boundary. The long row has 70 characters, the most RFC 2046 permits.
  struct Boundary {
    const char* field;
    std::string line;
  } boundaries[] = {
      {"Content-Type: multipart/mixed; boundary=\"==abc==\"", "--==abc=="},
      {"Content-Type: multipart/mixed;boundary=abc;charset=x", "--abc"},
      {"Content-Type: multipart/mixed; BOUNDARY = \"a b\"", "--a b"},
      {"Content-Type: multipart/mixed; boundary=\"0123456789012345678901234567890123456789"
       "012345678901234567890123456789\"",
       "--0123456789012345678901234567890123456789012345678901234567890123456789"},
      {"Content-Type: multipart/mixed", ""},
  };
  for (const Boundary& b : boundaries) EXPECT_EQ(ExtractBoundary(b.field), b.line) << b.field;

  // Words count from 1, and the default answers for a missing word or one that is not wholly a
  // number: "0x10" gives 5, neither 0 nor 16.
  struct Reply {
    const char* text;
    int word;
    int def;
    int value;
  } replies[] = {
      {"3 1500", 2, 100, 1500},  {"3 1500", 3, 100, 100}, {"3 1500", 1, 0, 3},
      {" 2  (320) ", 2, 0, 320}, {"abc", 1, 7, 7},        {"1 0x10", 2, 5, 5},
  };
  for (const Reply& r : replies)
    EXPECT_EQ(ReplyNumber(r.text, r.word, r.def), r.value) << r.text << " word " << r.word;

  struct Quad {
    const char* text;
    bool dotted;
  } quads[] = {
      {"10.0.0.1", true},    {"255.255.255.255", true}, {"10.0.0.256", false}, {"10.0.0", false},
      {"10.0.0.1.2", false}, {"mail.firma.cz", false},  {"10..0.1", false},    {"", false},
      {"1.2.3.4 ", false}};
  for (const Quad& q : quads) EXPECT_EQ(IsDottedQuad(q.text), q.dotted) << q.text;

  EXPECT_EQ(TempFolder().back(), '/');

  TStringList part;
  Fill(part, {"Content-Type: text/plain", "X: y", "", "", "body", "", "end"});
  StripPartHeader(&part);
  // Both blank lines after the header go, while the one inside the body stays. Text() ends every
  // line with CRLF, the last one too.
  EXPECT_EQ(part.Text(), "body\r\n\r\nend\r\n");
}

TEST(MimeHeaders, MessageIdsAndBoundariesDiffer) {
  const std::regex id(R"(<SAK\.\d{4}\.\d{2}\.\d{2}\.[a-t]{16}@firma\.cz>)");
  const std::regex boundary(R"(--_SAK_bound_[a-y]{12})");
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    const std::string m = MakeMessageId("firma.cz");
    const std::string b = MakeBoundary();
    EXPECT_TRUE(std::regex_match(m, id)) << m;
    EXPECT_TRUE(std::regex_match(b, boundary)) << b;
    seen.insert(m);
    seen.insert(b);
  }
  // Two strings in each of 200 rounds; an id starts with "<" and a boundary with "-", so a smaller
  // count means that one kind repeated itself.
  EXPECT_EQ(seen.size(), 400u);
}
