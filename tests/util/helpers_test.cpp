/*
 * Checks the free helper routines for numbers, separated lists, text, variants, files and starting
 * programs. Pure functions are mostly driven by tables of cases, and the failure message names the
 * case. The file tests work in a temporary folder. Started programs are small shell scripts that
 * write their arguments to a marker file, so the test learns from that file, and from the time
 * taken, whether a program ran and whether the call waited for it.
 */
#include "util/helpers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "platform/gui/window_system.h"
#include "platform/os/file_info.h"
#include "platform/rtl/datetime.h"
#include "tests/util/util_test_support.h"

namespace {

TEST(HelperRoutines, RoundDecimalsRoundsHalvesAwayFromZero) {
  struct Case {
    long double value;
    int decimals;
    long double expected;
  };
  // Negative decimals round to the left of the point: 1234.5 at -2 becomes 12.345, then 12, then
  // 1200. A half goes away from zero on both sides, so 0.125 at 2 is 12.5, then 13, giving 0.13.
  // More decimals than the value has leave it as it is.
  const Case cases[] = {
      {2.5L, 0, 3.0L},          {-2.5L, 0, -3.0L},           {0.000000001L, 2, 0.0L},
      {-0.000000001L, 2, 0.0L}, {0.125L, 2, 0.13L},          {-0.125L, 2, -0.13L},
      {-1.235L, 2, -1.24L},     {123.456789L, 4, 123.4568L}, {0.5L, 0, 1.0L},
      {1234.5L, -2, 1200.0L},   {12.3456L, 9, 12.3456L},     {1e-5L, 10, 1e-5L},
  };
  for (const Case& c : cases) {
    // Decimal fractions such as 0.13 have no exact binary form, so the table is compared with a
    // small tolerance.
    long double got = RoundDecimals(c.value, c.decimals);
    EXPECT_NEAR(static_cast<double>(got), static_cast<double>(c.expected), 1e-12)
        << static_cast<double>(c.value) << " to " << c.decimals;
  }
  // "Exactly zero", not a tiny remainder: it prints and compares as 0.
  EXPECT_EQ(RoundDecimals(0.000000001L, 2), 0.0L);
  // -0.0 equals 0.0 in a comparison, so the sign needs a check of its own.
  EXPECT_FALSE(std::signbit(RoundDecimals(-0.000000001L, 2)));
}

TEST(HelperRoutines, IntegerPowersWrapLikeThirtyTwoBitArithmetic) {
  EXPECT_EQ(PowerOf10(0), 1);
  EXPECT_EQ(PowerOf10(9), 1000000000);
  EXPECT_EQ(PowerOf10(10), 1410065408);  // 10^10 mod 2^32
  EXPECT_EQ(IntPower(-2, 3), -8);
  // 2^31 is one more than INT32_MAX and wraps round to the lowest value.
  EXPECT_EQ(IntPower(2, 31), INT32_MIN);
  // The limit itself still counts as zero, with either sign.
  EXPECT_TRUE(IsFloatZero(1e-8L));
  EXPECT_TRUE(IsFloatZero(-1e-8L));
  EXPECT_FALSE(IsFloatZero(1.1e-8L));
}

TEST(HelperRoutines, SeparatedListItems) {
  struct Case {
    const char* text;
    int count;
    const char* items[4];  // items 0..3 by ExtractListItem
  };
  // A separator ends an item, so a trailing one adds nothing: "a;" has one item and ";" has one
  // empty item, but ";a" has two. Indexes start at 0, and one past the end gives "", the same as
  // an empty item; only the count tells them apart.
  const Case cases[] = {
      {"", 0, {"", "", "", ""}},       {"a", 1, {"a", "", "", ""}},
      {"a;", 1, {"a", "", "", ""}},    {";a", 2, {"", "a", "", ""}},
      {"a;;b", 3, {"a", "", "b", ""}}, {"a;b;c", 3, {"a", "b", "c", ""}},
      {";", 1, {"", "", "", ""}},      {"ž;š;č", 3, {"ž", "š", "č", ""}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CountListItems(c.text, ';'), c.count) << c.text;
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(ExtractListItem(c.text, ';', i), c.items[i]) << c.text << " " << i;
  }
  std::string rest = "first;second;third";
  // The argument is changed: the first item and its separator are cut off. With no separator the
  // whole text is the item and nothing remains, so `rest` is set anew before the second case.
  EXPECT_EQ(SplitFirstItem(rest, ';'), "first");
  EXPECT_EQ(rest, "second;third");
  rest = "alone";
  EXPECT_EQ(SplitFirstItem(rest, ';'), "alone");
  EXPECT_EQ(rest, "");
  // Texts beyond 65535 characters count right.
  std::string longList(70000, 'x');
  longList += ";y";
  EXPECT_EQ(CountListItems(longList, ';'), 2);
  EXPECT_EQ(ExtractListItem(longList, ';', 1), "y");
}

TEST(HelperRoutines, TextPieces) {
  EXPECT_EQ(RightChars("abc", 5), "abc");
  EXPECT_EQ(RightChars("abc", 2), "bc");
  EXPECT_EQ(RightChars("abc", 0), "");
  EXPECT_EQ(LeftChars("abc", 0), "");
  EXPECT_EQ(LeftChars("abc", 2), "ab");
  EXPECT_EQ(LeftChars("abc", 9), "abc");
  EXPECT_EQ(LastChar("abc"), 'c');
  EXPECT_EQ(AddBackslash("C:\\data\\"), "C:\\data\\");
  // A backslash is added only when the text ends in neither kind of slash.
  EXPECT_EQ(AddBackslash("C:\\data"), "C:\\data\\");
  EXPECT_EQ(AddBackslash("/opt/app/"), "/opt/app/");
  EXPECT_EQ(UpperText("příliš žluťoučký"), "PŘÍLIŠ ŽLUŤOUČKÝ");
  // Positions start at 1 and 0 means not found. The start is itself searched: from 1 the match at
  // 1 is found, from 2 the one at 4. A start of 0 acts like 1.
  EXPECT_EQ(PosFrom("ab", "abcab", 1), 1);
  EXPECT_EQ(PosFrom("ab", "abcab", 2), 4);
  EXPECT_EQ(PosFrom("ab", "abcab", 5), 0);
  EXPECT_EQ(PosFrom("ab", "abcab", 0), 1);
}

TEST(HelperRoutines, ReplaceAllTextIgnoresCaseAndNeverSearchesItsReplacement) {
  struct Case {
    const char* text;
    const char* search;
    const char* replacement;
    const char* expected;
  };
  // Searching goes on behind the inserted text, so "aaa" with "a" to "aa" ends at six letters
  // instead of growing without end. An empty search text changes nothing.
  const Case cases[] = {
      {"Abc abc", "ABC", "x", "x x"}, {"aaa", "a", "aa", "aaaaaa"},
      {"aaa", "", "x", "aaa"},        {"Čaj a ČAJ", "čaj", "káva", "káva a káva"},
      {"abc", "b", "", "ac"},         {"xAx", "a", "AA", "xAAx"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ReplaceAllText(c.text, c.search, c.replacement), c.expected) << c.text;
}

TEST(HelperRoutines, VariantsAsText) {
  EXPECT_EQ(VariantToText(Variant()), "");
  EXPECT_EQ(VariantToText(Null()), "");
  EXPECT_EQ(VariantToText(Variant(int16_t{-7})), "-7");
  EXPECT_EQ(VariantToText(Variant(42)), "42");
  // A byte is printed as a number, not as the character with that code.
  EXPECT_EQ(VariantToText(Variant(uint8_t{255})), "255");
  EXPECT_EQ(VariantToText(Variant(1.5)), "1.5");
  EXPECT_EQ(VariantToText(Variant::FromCurrency(12.25)), "12.25");
  EXPECT_EQ(VariantToText(Variant(true)), "True");
  // The length is given so that the zero byte gets into the string; the text then ends at that
  // byte.
  EXPECT_EQ(VariantToText(Variant(std::string("ab\0cd", 5))), "ab");
  EXPECT_EQ(VariantToText(Variant(u"žluť")), "žluť");
  EXPECT_EQ(VariantToText(VarArrayOf({Variant(1)})), "");
  EXPECT_EQ(VariantToText(ChooseVariant(false, Variant(1), Variant("b"))), "b");
}

class HelperFiles : public ::testing::Test {
 protected:
  TTempFolder dir_;
};

TEST_F(HelperFiles, FileDateOfTheFirstMatchingFile) {
  WriteBytes(dir_.File("b.txt"), "b");
  WriteBytes(dir_.File("a.TXT"), "a");
  // Only a.TXT gets this old date, so the date returned for a pattern reveals which file was
  // picked. A TDateTime counts days, which makes the tolerance of 1e-6 less than a tenth of a
  // second.
  TDateTime old = EncodeDate(2004, 5, 6) + EncodeTime(7, 8, 9, 0);
  ASSERT_TRUE(FileSetDate(dir_.File("a.TXT"), old));
  EXPECT_NEAR(GetFileDate(dir_.File("a.TXT")), old, 1e-6);
  EXPECT_NEAR(GetFileDate(dir_.File("*.txt")), old, 1e-6);  // a.TXT comes first
  EXPECT_GT(GetFileDate(dir_.File("b.t?t")), old);
  // Zero stands for no matching file, for a plain name and for a pattern alike.
  EXPECT_EQ(GetFileDate(dir_.File("missing.txt")), 0);
  EXPECT_EQ(GetFileDate(dir_.File("*.doc")), 0);
}

TEST_F(HelperFiles, CopyKeepsContentAndDate) {
  std::string content(40000, '\0');
  // As 7 and 256 share no factor, the bytes run through all 256 values, zero and line ends
  // included, so a copy that treats the data as text would show.
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7);
  WriteBytes(dir_.File("src.bin"), content);
  TDateTime old = EncodeDate(2001, 2, 3) + EncodeTime(4, 5, 6, 0);
  ASSERT_TRUE(FileSetDate(dir_.File("src.bin"), old));
  ASSERT_TRUE(CopyFileKeepDate(dir_.File("src.bin"), dir_.File("copy.bin")));
  EXPECT_EQ(ReadBytes(dir_.File("copy.bin")), content);
  EXPECT_NEAR(GetFileDate(dir_.File("copy.bin")), old, 1e-6);

  // Failure is reported by the result, for a missing source as well as for a missing target
  // folder.
  EXPECT_FALSE(CopyFileKeepDate(dir_.File("none.bin"), dir_.File("copy2.bin")));
  EXPECT_FALSE(CopyFileKeepDate(dir_.File("src.bin"), dir_.File("no/such/folder/copy.bin")));
}

// A program file that records that it ran; `name` may be long.
std::string MarkerProgram(const TTempFolder& dir, const std::string& name,
                          const std::string& marker, int sleepSeconds = 0) {
  std::string path = dir.File(name);
  std::string script = "#!/bin/sh\n";
  // The pause comes before the marker is written, so the marker cannot appear until it is over.
  if (sleepSeconds) script += "sleep " + std::to_string(sleepSeconds) + "\n";
  script += "echo \"$@\" > '" + marker + "'\n";
  WriteBytes(path, script);
  // Without the execute bit the system would refuse to start the script.
  chmod(path.c_str(), 0700);
  return path;
}

// Polls every 10 ms and returns as soon as the file exists, so a long limit costs time only on
// failure. It looks for the file, not for its content.
bool WaitForFile(const std::string& path, int ms) {
  for (int i = 0; i < ms / 10; ++i) {
    if (access(path.c_str(), F_OK) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return access(path.c_str(), F_OK) == 0;
}

TEST_F(HelperFiles, ShellOpenTakesNamesOfAnyLength) {
  // Longer than the 103 characters a fixed name buffer would hold.
  std::string longName = std::string(120, 'n') + ".sh";
  std::string marker = dir_.File("opened");
  std::string program = MarkerProgram(dir_, longName, marker);
  // Makes sure the path really exceeds the limit; otherwise the test would pass without testing
  // it.
  ASSERT_GT(program.size(), 103u);
  EXPECT_TRUE(ShellOpen(program));
  EXPECT_TRUE(WaitForFile(marker, 5000));
  EXPECT_FALSE(ShellOpen(dir_.File("no-such-document.pdf")));
}

TEST_F(HelperFiles, RunCommandStartsHiddenOrShownAndWaitsWhenAsked) {
  std::string marker = dir_.File("ran");
  std::string program = MarkerProgram(dir_, "slow.sh", marker, 1);
  auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(RunCommand("\"" + program + "\" first \"two words\"", true, true));
  // The script sleeps for a second, and 900 ms leaves some slack for the clocks.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
  // "two words" travels as one argument; its quotes are gone because the shell's echo joins the
  // arguments with blanks.
  EXPECT_EQ(ReadBytes(marker), "first two words\n");

  std::string marker2 = dir_.File("ran2");
  std::string program2 = MarkerProgram(dir_, "slow2.sh", marker2, 1);
  start = std::chrono::steady_clock::now();
  ASSERT_TRUE(RunCommand(program2, false, false));
  // Less than the script's one second of sleep, so the call must have returned while it was still
  // running.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(800));
  EXPECT_TRUE(WaitForFile(marker2, 5000));

  EXPECT_FALSE(RunCommand(dir_.File("missing-program"), true, true));
}

TEST(HelperRoutines, SystemFactsOfThisMachine) {
  EXPECT_EQ(GetColorCount(), 1 << 24);
  EXPECT_TRUE(IsWindowsNT());
  // The closing slash lets callers append a file name directly.
  EXPECT_EQ(GetAppDir().back(), '/');
  EXPECT_EQ(SystemMetric().Colors, GetColorCount());
  EXPECT_EQ(SystemMetric().BorderWidth, GetSystemMetrics(SM_CXBORDER));
}

}  // namespace
