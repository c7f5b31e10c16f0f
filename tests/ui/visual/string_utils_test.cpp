// Text and path routines of the control set, as tables of cases.
#include <gtest/gtest.h>

#include <string>

#include "platform/rtl/exceptions.h"
#include "ui/visual/vc_string_utils.h"
#include "ui/visual/vc_utils.h"

namespace {

// Tokens count from 0, and each separator ends one, so "a;b;" has an empty third token. An index
// past the end or below 0 gives "" too: the result alone does not tell a missing token from an
// empty one.
TEST(VcStrings, GetToken) {
  struct Case {
    const char* s;
    int n;
    const char* expected;
  } cases[] = {
      {"a;b;c", 0, "a"}, {"a;b;c", 1, "b"}, {"a;b;c", 2, "c"}, {"a;b;c", 3, ""},
      {"abc", 0, "abc"}, {"abc", 1, ""},    {"a;;c", 1, ""},   {";a", 0, ""},
      {"a;b", 2, ""},    {"", 0, ""},       {"a;b;", 2, ""},   {"a;b", -1, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(GetToken(c.s, ';', c.n), c.expected) << c.s << " " << c.n;
}

TEST(VcStrings, BlankTrimAndReplace) {
  EXPECT_TRUE(IsBlank(""));
  EXPECT_TRUE(IsBlank("   "));
  EXPECT_FALSE(IsBlank(" \t "));  // only spaces count as blank
  EXPECT_FALSE(IsBlank(" a"));
  EXPECT_EQ(TrimText("\t a b \r\n"), "a b");
  EXPECT_EQ(ReplaceChar("a.b.c", '.', ','), "a,b,c");
}

// A separator is appended only where none ends the path. Which one depends on the path: "/etc"
// gets a slash, while "obj05" and even "" get a backslash.
TEST(VcStrings, Backslashes) {
  struct Case {
    const char* path;
    const char* appended;
    const char* removed;
  } cases[] = {
      {"C:\\Tervan", "C:\\Tervan\\", "C:\\Tervan"},
      {"C:\\Tervan\\", "C:\\Tervan\\", "C:\\Tervan"},
      {"C:\\Tervan\\\\", "C:\\Tervan\\\\", "C:\\Tervan\\"},  // exactly one goes
      {"", "\\", ""},
      {"  ", "  \\", "  "},
      {"/etc", "/etc/", "/etc"},  // a path of this machine keeps its "/"
      {"/etc/", "/etc/", "/etc"},
      {"obj05", "obj05\\", "obj05"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AppendBackslash(c.path), c.appended) << c.path;
    EXPECT_EQ(RemoveBackslash(c.path), c.removed) << c.path;
  }
}

// The first byte is XORed with the key's upper byte: 60917 is 0xEDF5, so 'G' (0x47) becomes 0xAA.
TEST(VcStrings, ScrambleRoundTripsWithItsKeyOnly) {
  // Values worked out by hand from the register rule.
  EXPECT_EQ(ScrambleString("Grid", 60917), "\xaa\x73\xe0\xe2");
  EXPECT_EQ(ScrambleString("", 1), "");
  const std::string czech = "Žluťoučký kůň";  // cp1250 bytes
  EXPECT_EQ(ScrambleString(czech, 60917), "\x63\xcb\x4f\xbf\x1c\x84\xb4\x66\x46\x3c\x7a\xb1\x6e");
  std::string all;
  // Every byte value, zero included, has to survive, so neither routine may stop at a zero byte.
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  for (std::uint16_t key : {0, 1, 60917, 65535}) {
    for (const std::string& s : {czech, all, std::string("a")}) {
      std::string scrambled = ScrambleString(s, key);
      EXPECT_EQ(scrambled.size(), s.size());
      EXPECT_EQ(UnscrambleString(scrambled, key), s) << key;
      // The wrong key differs in its upper byte, which already changes the first character. A
      // change in the lower byte alone would not show in the one-character string.
      EXPECT_NE(UnscrambleString(scrambled, static_cast<std::uint16_t>(key ^ 0x0100)), s) << key;
    }
  }
}

// The text is the length in bytes, a colon, then four characters for every three bytes, each
// holding six bits added to '0'. "abc" is 0x616263, which splits into 24, 22, 9 and 35, giving H,
// F, 9 and S. A short last group is filled with spaces, so "x" is encoded as 0x782020, and the
// length tells the decoder what to cut off.
TEST(VcStrings, SixBitText) {
  struct Case {
    std::string value;
    const char* encoded;
  } cases[] = {
      {"abc", "3:HF9S"},
      {"abcd", "4:HF9SI20P"},  // padded to six bytes, cut back to four
      {"", "0:8200"},          // two spaces and a zero byte
      {"x", "1:N20P"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeText6(c.value), c.encoded);
    EXPECT_EQ(DecodeText6(c.encoded), c.value);
  }
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  std::string encoded = EncodeText6(all);
  // The first four characters are "256:". The groups can hold a colon themselves, as the value 10,
  // so the decoder must end the length at the first one.
  for (char ch : encoded.substr(4)) EXPECT_TRUE(ch >= '0' && ch <= 'o') << int(ch);
  EXPECT_EQ(DecodeText6(encoded), all);
}

TEST(VcStrings, SixBitTextRefusesAMissingLength) {
  EXPECT_THROW(DecodeText6("HF9S"), EConvertError);
  EXPECT_THROW(DecodeText6("x:HF9S"), EConvertError);
  // A length longer than the groups, or a cut group, never gives more than
  // the groups hold.
  EXPECT_EQ(DecodeText6("9:HF9S"), "abc");
  EXPECT_EQ(DecodeText6("3:HF9"), "");
}

// The limit counts characters and is inclusive: "ab\cd\e.txt" has 11 and stays whole at 11.
// Folders go from the left until the rest fits, then the root goes, and last the dots. At 25 the
// path under /usr loses "doc" too, since keeping it would take 26; without it the result has 22.
TEST(VcUtils, ShortenPath) {
  const char* path = "C:\\Program Files\\Tervan\\obj05\\mixolvar.exe";
  struct Case {
    const char* path;
    int max;
    const char* expected;
  } cases[] = {
      {path, 100, "C:\\Program Files\\Tervan\\obj05\\mixolvar.exe"},
      {path, 40, "C:\\...\\Tervan\\obj05\\mixolvar.exe"},
      {path, 30, "C:\\...\\obj05\\mixolvar.exe"},
      {path, 20, "C:\\...\\mixolvar.exe"},
      {path, 18, "...\\mixolvar.exe"},
      {path, 12, "mixolvar.exe"},
      {path, 3, "mixolvar.exe"},  // the file name is never cut
      {"C:\\mixolvar.exe", 12, "mixolvar.exe"},
      {"a\\b\\c.txt", 6, "c.txt"},
      {"ab\\cd\\e.txt", 10, "...\\e.txt"},
      {"ab\\cd\\e.txt", 11, "ab\\cd\\e.txt"},
      {"/usr/share/doc/tervan/readme.txt", 25, "/.../tervan/readme.txt"},
      {"/usr/share/doc/tervan/readme.txt", 12, "readme.txt"},
  };
  for (const Case& c : cases) EXPECT_EQ(ShortenPath(c.path, c.max), c.expected) << c.max;
}

TEST(VcUtils, Rectangles) {
  // The source gives only its proportions; its position is ignored. The result sits at the top
  // left of the destination, not centred, and may be larger than the source. 30x90 in 100x100 is
  // limited by the height: 30 * 100 / 90 gives a width of 33.
  struct FitCase {
    TRect source, dest, expected;
  } fits[] = {
      {Rect(0, 0, 200, 100), Rect(10, 20, 110, 120), Rect(10, 20, 110, 70)},
      {Rect(0, 0, 30, 90), Rect(0, 0, 100, 100), Rect(0, 0, 33, 100)},
      {Rect(5, 5, 15, 15), Rect(0, 0, 40, 20), Rect(0, 0, 20, 20)},
      {Rect(0, 0, 0, 10), Rect(3, 4, 40, 20), Rect(3, 4, 3, 4)},  // nothing to fit
  };
  for (const FitCase& c : fits) {
    TRect r;
    FitRect(c.source, c.dest, r);
    EXPECT_EQ(r, c.expected) << c.source.Width() << "x" << c.source.Height();
  }
  // A turned rectangle moves to the origin and its sides round up: 100x100 at 45 degrees needs
  // 141.4, so 142. At 90 degrees the sides must still be exactly 50 and 100, so a tiny remainder
  // of the cosine must not add a pixel.
  struct TurnCase {
    TRect r;
    double angle;
    TRect expected;
  } turns[] = {
      {Rect(10, 10, 20, 30), 0, Rect(10, 10, 20, 30)},  // unchanged, not moved
      {Rect(10, 10, 110, 60), 90, Rect(0, 0, 50, 100)},
      {Rect(0, 0, 100, 100), 45, Rect(0, 0, 142, 142)},
      {Rect(0, 0, 100, 50), 180, Rect(0, 0, 100, 50)},
  };
  for (const TurnCase& c : turns) {
    TRect r = c.r;
    RotatedBounds(r, c.angle);
    EXPECT_EQ(r, c.expected) << c.angle;
  }
  // The offsets come in the order left, top, right, bottom, and each moves its own side.
  TRect r = Rect(1, 2, 3, 4);
  OffsetSides(r, 1, -1, 2, -2);
  EXPECT_EQ(r, Rect(2, 1, 5, 2));
  EXPECT_EQ(MaxOf({3, -1, 7, 2}), 7);
  EXPECT_EQ(MinOf({3, -1, 7, 2}), -1);
  EXPECT_DOUBLE_EQ(MinOfFloat({0.5, -2.25, 1}), -2.25);
}

// The flag decides the trailing slash, but ppFixed stays empty even with it, as a slash there
// would turn a relative name into an absolute one.
TEST(VcUtils, PathPrefixes) {
  EXPECT_EQ(PathPrefix(ppWindows, true), "/etc/");
  EXPECT_EQ(PathPrefix(ppWindows, false), "/etc");
  EXPECT_EQ(PathPrefix(ppSystem, false), "/usr/lib");
  EXPECT_EQ(PathPrefix(ppFixed, true), "");
  std::string program = PathPrefix(ppProgram, true);
  EXPECT_EQ(program.back(), '/');
  // This holds only while the test program itself lies in a folder under tests/ui/visual.
  EXPECT_NE(program.find("tests/ui/visual"), std::string::npos) << program;
  EXPECT_EQ(PathPrefix(ppProgram, false) + "/", program);
}

}  // namespace
