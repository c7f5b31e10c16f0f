#include "export/native_excel.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <vector>

#include "export/export_classes.h"
#include "platform/gui/font.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/interfaces.h"
#include "tests/export/external_tools.h"

namespace {

struct Record {
  uint16_t id;
  std::string body;
};

uint16_t Word(const std::string& s, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8);
}

// Splits a file into its records; a truncated record fails the test.
std::vector<Record> Records(const std::string& bytes) {
  std::vector<Record> out;
  size_t at = 0;
  while (at + 4 <= bytes.size()) {
    const uint16_t id = Word(bytes, at), length = Word(bytes, at + 2);
    EXPECT_LE(at + 4 + length, bytes.size()) << "record " << id << " is cut off";
    out.push_back({id, bytes.substr(at + 4, length)});
    at += 4 + length;
  }
  EXPECT_EQ(at, bytes.size());
  return out;
}

std::string Hex(const std::string& bytes) {
  std::string out;
  char buf[4];
  for (unsigned char c : bytes) {
    std::snprintf(buf, sizeof buf, "%02X", c);
    out += (out.empty() ? "" : " ") + std::string(buf);
  }
  return out;
}

std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += static_cast<char>(v);
  return out;
}

std::unique_ptr<TFont> MakeFont(const std::string& name, int size, TFontStyles style) {
  auto font = std::make_unique<TFont>();
  font->SetName(name);
  font->SetSize(size);
  font->SetStyle(style);
  return font;
}

// xlrd's reading of a sheet file (see read_xls.py); a failure to read fails
// the test.
std::string ReadWithXlrd(const std::string& file) {
  const CommandResult read =
      RunCommand("/usr/bin/python3 " MX_SOURCE_DIR "/tests/export/read_xls.py " + ShellQuote(file));
  EXPECT_EQ(read.status, 0) << file << ":\n" << read.output;
  return read.output;
}

class NativeExcelTest : public ::testing::Test {
 protected:
  // Saves the sheet into the scratch folder and returns the file's records.
  // Every saved sheet must open in xlrd.
  std::vector<Record> Saved() {
    xls.SetFileName(dir.Path() + "sheet.xls");
    xls.SaveToFile();
    ReadWithXlrd(dir.Path() + "sheet.xls");
    return Records(ReadWholeFile(dir.Path() + "sheet.xls"));
  }
  // Saves the sheet and returns what xlrd reads in it.
  std::string ReadBack() {
    xls.SetFileName(dir.Path() + "sheet.xls");
    xls.SaveToFile();
    return ReadWithXlrd(dir.Path() + "sheet.xls");
  }
  // The cell records (after BOF, CODEPAGE and DIMENSIONS, before EOF).
  std::vector<Record> Cells() {
    std::vector<Record> all = Saved();
    return std::vector<Record>(all.begin() + 3, all.end() - 1);
  }

  ScratchDir dir;
  TNativeExcel xls;
};

// --- Records -----------------------------------------------------------------

TEST_F(NativeExcelTest, HeaderRecordsPerVersion) {
  struct Case {
    TBIFFVersion version;
    const char* expected;
  };
  const Case cases[] = {
      {bvBIFF2,
       "09 00 04 00 00 02 10 00 42 00 02 00 E2 04 00 00 08 00 00 00 FF FF 00 00 00 01 0A 00 00 00"},
      {bvBIFF3,
       "09 02 06 00 00 02 10 00 00 00 42 00 02 00 E2 04 00 02 0A 00 00 00 FF FF 00 00 00 01 00 00 "
       "0A 00 00 00"},
      {bvBIFF4,
       "09 04 06 00 00 02 10 00 00 00 42 00 02 00 E2 04 00 02 0A 00 00 00 FF FF 00 00 00 01 00 00 "
       "0A 00 00 00"},
      {bvBIFF5,
       "09 08 06 00 00 02 10 00 00 00 42 00 02 00 E2 04 00 02 0A 00 00 00 FF FF 00 00 00 01 00 00 "
       "0A 00 00 00"},
  };
  for (const Case& c : cases) {
    TNativeExcel sheet;
    sheet.SetBIFF(c.version);
    sheet.SetFileName(dir.Path() + "h.xls");
    sheet.SaveToFile();
    EXPECT_EQ(Hex(ReadWholeFile(dir.Path() + "h.xls")), c.expected) << "version " << c.version;
    ReadWithXlrd(dir.Path() + "h.xls");
  }
  // A new writer holds the 30 header bytes; saving it at once adds EOF so
  // that the file is a complete sheet.
  EXPECT_EQ(ReadWholeFile(dir.Path() + "h.xls").size(), 30u + 4u);
}

TEST_F(NativeExcelTest, CellRecordsAtTheCursor) {
  xls.WriteNumberAt(2, 5, 12.5);
  EXPECT_EQ(xls.GetRow(), 2);
  EXPECT_EQ(xls.GetColumn(), 6);
  xls.WriteIntegerAt(3, 1, 70000);
  xls.WriteString("ab");
  xls.WriteText("c");
  xls.WriteBlank();
  xls.WriteBoolean(true);
  double number = 12.5;
  std::string doubleBytes(8, '\0');
  std::memcpy(doubleBytes.data(), &number, 8);
  // An integer beyond the integer cell's 16 bits keeps its value in a number cell.
  double large = 70000;
  std::string largeBytes(8, '\0');
  std::memcpy(largeBytes.data(), &large, 8);
  const std::vector<Record> cells = Cells();
  ASSERT_EQ(cells.size(), 6u);
  const std::pair<uint16_t, std::string> expected[] = {
      {0x0003, Bytes({1, 0, 4, 0, 0x40, 0, 0}) + doubleBytes},
      {0x0003, Bytes({2, 0, 0, 0, 0x40, 0, 0}) + largeBytes},
      {0x0004, Bytes({2, 0, 1, 0, 0x40, 0, 0, 2, 'a', 'b'})},
      {0x0004, Bytes({2, 0, 2, 0, 0x40, 0, 0, 1, 'c'})},
      {0x0001, Bytes({2, 0, 3, 0, 0x40, 0, 0})},
      {0x0005, Bytes({2, 0, 4, 0, 0x40, 0, 0, 1, 0})},
  };
  for (size_t i = 0; i < cells.size(); ++i) {
    EXPECT_EQ(cells[i].id, expected[i].first) << i;
    EXPECT_EQ(Hex(cells[i].body), Hex(expected[i].second)) << i;
  }
}

TEST_F(NativeExcelTest, AttributeBytes) {
  struct Case {
    bool locked, hidden;
    int font;
    TExcelAlignment alignment;
    TExcelBorderSet borders;
    bool shading;
    const char* expected;
  };
  const Case cases[] = {
      {true, false, 0, eaGeneral, {}, false, "40 00 00"},
      {false, false, 0, eaLeft, {}, false, "00 00 01"},
      {false, true, 1, eaCenter, {ebLeft}, false, "80 40 0A"},
      {true, true, 2, eaRight, {ebRight, ebTop}, false, "C0 80 33"},
      {true, false, 3, eaFill, {ebBottom}, true, "40 C0 C4"},
      {true, false, 4, eaMultiPlan, {ebTop, ebBottom, ebLeft, ebRight}, true, "40 00 FF"},
  };
  const auto font = MakeFont("Arial", 10, 0);
  for (int i = 0; i < 4; ++i) xls.AddFont(font.get());
  for (const Case& c : cases) {
    xls.SetLocked(c.locked);
    xls.SetHidden(c.hidden);
    xls.SetActiveFont(static_cast<uint8_t>(c.font));
    xls.SetAlignment(c.alignment);
    xls.SetBorders(c.borders);
    xls.SetShading(c.shading);
    xls.WriteBlank();
  }
  std::vector<Record> all = Saved();
  ASSERT_EQ(all.size(), 3u + 4u + std::size(cases) + 1u);
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(Hex(all[7 + i].body.substr(4)), cases[i].expected) << i;
}

TEST_F(NativeExcelTest, BooleanAndErrorKinds) {
  const char* expected[] = {"01 00", "00 00", "00 01", "07 01", "0F 01",
                            "17 01", "1D 01", "24 01", "2A 01"};
  for (int kind = 0; kind <= 8; ++kind) xls.WriteBoolErr(kind);
  EXPECT_THROW(xls.WriteBoolErr(9), EExcelError);
  const std::vector<Record> cells = Cells();
  ASSERT_EQ(cells.size(), 9u);
  for (int kind = 0; kind <= 8; ++kind) EXPECT_EQ(Hex(cells[kind].body.substr(7)), expected[kind]);
}

// Each variant type gives its cell kind; an array has none, writes nothing
// and leaves the cursor.
TEST_F(NativeExcelTest, ValuesByVariantType) {
  const TDateTime date = 46000.5;
  const std::string dateText = DateTimeToStr(date);
  struct Case {
    Variant value;
    uint16_t id;       // 0: no record
    std::string tail;  // the record's body after the cell prefix
  };
  const Case cases[] = {
      {Variant(), 0x0001, ""},
      {Null(), 0x0005, Bytes({0x00, 1})},
      {Variant(static_cast<int16_t>(-2)), 0x0003, Bytes({0, 0, 0, 0, 0, 0, 0, 0xC0})},
      {Variant(70000), 0x0003, Bytes({0, 0, 0, 0, 0, 0x17, 0xF1, 0x40})},
      {Variant(static_cast<uint8_t>(200)), 0x0002, Bytes({200, 0})},
      {Variant(0.5f), 0x0003, Bytes({0, 0, 0, 0, 0, 0, 0xE0, 0x3F})},
      {Variant::FromCurrency(2.5), 0x0003, Bytes({0, 0, 0, 0, 0, 0, 0x04, 0x40})},
      {Variant::FromDateTime(date), 0x0004, static_cast<char>(dateText.size()) + dateText},
      {Variant("text"), 0x0004, "\x04text"},
      {Variant(u"čaj"), 0x0004, "\x03čaj"},
      {Variant(true), 0x0005, Bytes({1, 0})},
      {Variant::FromError(7), 0x0005, Bytes({0x2A, 1})},
      {Variant(Ref<IInterface>()), 0x0005, Bytes({0x2A, 1})},
      {Variant(static_cast<long long>(5)), 0x0002, Bytes({5, 0})},
      {Variant(static_cast<uint16_t>(5)), 0x0002, Bytes({5, 0})},
      {VarArrayCreate({0, 2}, varVariant), 0, ""},
  };
  xls.SetMoveAfterEnter(maDown);
  for (const Case& c : cases) {
    const int row = xls.GetRow();
    xls.WriteValue(c.value);
    EXPECT_EQ(xls.GetRow(), row + (c.id ? 1 : 0)) << VarTypeAsText(VarType(c.value));
  }
  xls.WriteValueAt(20, 2, Variant(3));
  const std::vector<Record> cells = Cells();
  size_t i = 0;
  for (const Case& c : cases) {
    if (!c.id) continue;
    ASSERT_LT(i, cells.size());
    EXPECT_EQ(cells[i].id, c.id) << VarTypeAsText(VarType(c.value));
    EXPECT_EQ(Hex(cells[i].body.substr(7)), Hex(c.tail)) << VarTypeAsText(VarType(c.value));
    ++i;
  }
  ASSERT_EQ(cells.size(), i + 1);
  EXPECT_EQ(Hex(cells[i].body.substr(0, 4)), "13 00 01 00");
  EXPECT_EQ(xls.GetRow(), 21);
}

// Integers of every width keep their value: in an integer cell where it
// fits, else in a number cell, which holds every integer up to 2^53 and the
// larger ones a double holds exactly. One a double would round is refused
// and writes nothing.
TEST_F(NativeExcelTest, IntegersOfEveryWidthKeepTheirValue) {
  struct Case {
    Variant value;
    const char* read;  // xlrd's value; nullptr: refused
  };
  const Case cases[] = {
      {Variant(5LL), "5.0"},
      {Variant(-70000LL), "-70000.0"},
      {Variant(9007199254740992LL), "9007199254740992.0"},  // 2^53
      {Variant(-9007199254740992LL), "-9007199254740992.0"},
      {Variant(1LL << 60), "1.152921504606847e+18"},
      {Variant(std::numeric_limits<long long>::min()), "-9.223372036854776e+18"},
      {Variant(9007199254740993LL), nullptr},
      {Variant(std::numeric_limits<long long>::max()), nullptr},
      {Variant(static_cast<uint16_t>(65535)), "65535.0"},
      {Variant(static_cast<uint32_t>(4294967295u)), "4294967295.0"},
      {Variant(static_cast<int8_t>(-5)), "-5.0"},
  };
  xls.SetMoveAfterEnter(maDown);
  std::string expected;
  for (const Case& c : cases) {
    const int row = xls.GetRow();
    if (c.read) {
      xls.WriteValue(c.value);
      expected += "cell " + std::to_string(row - 1) + " 0 number " + c.read + " 0 0 1 0\n";
    } else {
      EXPECT_THROW(xls.WriteValue(c.value), EExcelError) << c.value.AsInt64();
      EXPECT_EQ(xls.GetRow(), row);
    }
  }
  EXPECT_EQ(ReadBack(), expected);
}

// A number cell cannot hold NaN or an infinity, and a date label needs a
// date of the years 1 to 9999 (else its text would be "0.0.0000"): such
// values are refused and change nothing, while the calendar's ends are
// written.
TEST_F(NativeExcelTest, NumbersAndDatesACellCannotHoldAreRefused) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (double v : {nan, inf, -inf}) {
    EXPECT_THROW(xls.WriteNumber(v), EExcelError) << v;
    EXPECT_THROW(xls.WriteNumberAt(3, 3, v), EExcelError) << v;
    EXPECT_THROW(xls.WriteValue(Variant(v)), EExcelError) << v;
    EXPECT_THROW(xls.WriteValueAt(4, 4, Variant(static_cast<float>(v))), EExcelError) << v;
  }
  for (double v : {nan, inf, -inf, 1e300, -1e18, 2958466.0, -693594.0})
    EXPECT_THROW(xls.WriteValue(Variant::FromDateTime(v)), EExcelError) << v;
  EXPECT_EQ(xls.GetRow(), 1);
  EXPECT_EQ(xls.GetColumn(), 1);
  for (double v : {-1.0, 2958465.5, -693593.0}) xls.WriteValue(Variant::FromDateTime(v));
  EXPECT_EQ(ReadBack(),
            "cell 0 0 text 29.12.1899 0 0 1 0\n"
            "cell 0 1 text 31.12.9999 12:00:00 0 0 1 0\n"
            "cell 0 2 text 1.1.0001 0 0 1 0\n");
}

TEST_F(NativeExcelTest, LongLabelKeepsItsFirst255Bytes) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += static_cast<char>('a' + i % 26);
  xls.WriteString(text);
  const std::vector<Record> cells = Cells();
  ASSERT_EQ(cells.size(), 1u);
  EXPECT_EQ(cells[0].body.size(), 8u + 255u);
  EXPECT_EQ(static_cast<uint8_t>(cells[0].body[7]), 255);
  EXPECT_EQ(cells[0].body.substr(8), text.substr(0, 255));
}

// The bytes windows-1250 leaves undefined would make the file unreadable:
// they are written as "?", and the file opens with the other letters kept.
TEST_F(NativeExcelTest, BytesUndefinedInTheCodePageAreWrittenAsQuestionMarks) {
  xls.WriteString("\x81\x83\x88\x90\x98 \x8A\xE8k");
  const std::vector<Record> cells = Cells();
  ASSERT_EQ(cells.size(), 1u);
  EXPECT_EQ(cells[0].body.substr(8), "????? \x8A\xE8k");
  EXPECT_NE(ReadWithXlrd(dir.Path() + "sheet.xls").find(Cp1250ToUtf8("????? \x8A\xE8k")),
            std::string::npos);
}

TEST_F(NativeExcelTest, FourFontsAtMost) {
  const auto bold = MakeFont("Arial", 10, fsBold | fsItalic);
  const auto plain = MakeFont("Courier New", 12, fsUnderline | fsStrikeOut);
  xls.AddFont(bold.get());
  xls.SetActiveFont(2);  // above the fonts added: refused
  EXPECT_EQ(xls.GetActiveFont(), 0);
  for (int i = 0; i < 4; ++i) xls.AddFont(plain.get());  // the fifth writes nothing
  xls.AddFont(nullptr);
  xls.SetActiveFont(4);
  EXPECT_EQ(xls.GetActiveFont(), 4);
  xls.WriteBlank();
  const std::vector<Record> all = Saved();
  ASSERT_EQ(all.size(), 3u + 4u + 1u + 1u);
  EXPECT_EQ(Hex(all[3].body), "C8 00 03 00 05 41 72 69 61 6C");  // 200 = 10 pt x 20, bold|italic
  EXPECT_EQ(all[4].id, 0x0031);
  EXPECT_EQ(Hex(all[4].body.substr(0, 5)), "F0 00 0C 00 0B");
  EXPECT_EQ(all[7].body[5], 0);  // font 4 has no bits
}

TEST_F(NativeExcelTest, ColumnWidths) {
  xls.SetColumnWidth(2, 30);
  xls.SetColumnsWidth(4, 256, 20);
  const std::vector<Record> cells = Cells();
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_EQ(cells[0].id, 0x0024);
  EXPECT_EQ(Hex(cells[0].body), "01 01 00 1E");
  EXPECT_EQ(Hex(cells[1].body), "03 FF 00 14");
}

TEST_F(NativeExcelTest, CursorMovesAndWrapsAtTheEdges) {
  struct Case {
    TMoveAfterEnter move;
    int row, column;
    int expectedRow, expectedColumn;
  };
  const Case cases[] = {
      {maNone, 5, 5, 5, 5},     {maRight, 5, 5, 5, 6},
      {maRight, 5, 256, 6, 1},  {maRight, 65535, 256, 65535, 1},
      {maLeft, 5, 5, 5, 4},     {maLeft, 5, 1, 4, 256},
      {maLeft, 1, 1, 1, 256},   {maDown, 5, 5, 6, 5},
      {maDown, 65535, 5, 1, 6}, {maDown, 65535, 256, 1, 256},
      {maUp, 5, 5, 4, 5},       {maUp, 1, 5, 65535, 4},
      {maUp, 1, 1, 65535, 1},
  };
  for (const Case& c : cases) {
    xls.SetMoveAfterEnter(c.move);
    xls.WriteIntegerAt(c.row, c.column, 1);
    EXPECT_EQ(xls.GetRow(), c.expectedRow) << c.move << " from " << c.row << "," << c.column;
    EXPECT_EQ(xls.GetColumn(), c.expectedColumn) << c.move << " from " << c.row << "," << c.column;
  }
}

// --- Bad input -----------------------------------------------------------------

// The cursor never wraps past the sheet's last cell in its direction onto a
// cell written before: the next write is refused until the cursor is placed
// again. A new sheet starts with nothing to replace.
TEST_F(NativeExcelTest, WritingPastTheSheetsLastCellIsRefused) {
  struct Case {
    TMoveAfterEnter move;
    int row, column;          // the last cell
    int wrapRow, wrapColumn;  // where the cursor would wrap to
  };
  const Case cases[] = {
      {maRight, 65535, 256, 65535, 1},
      {maDown, 65535, 256, 1, 256},
      {maUp, 1, 1, 65535, 1},
      {maLeft, 1, 1, 1, 256},  // last: xlrd reads its rows
  };
  for (const Case& c : cases) {
    xls.BeginFile();
    xls.SetMoveAfterEnter(c.move);
    xls.WriteValueAt(c.wrapRow, c.wrapColumn, Variant("first"));
    xls.WriteValueAt(c.row, c.column, Variant("last"));
    EXPECT_THROW(xls.WriteString("lost"), EExcelError) << c.move;
    EXPECT_THROW(xls.WriteBlank(), EExcelError) << c.move;
    xls.WriteValueAt(2, 2, Variant("placed"));
    xls.SetFileName(dir.Path() + "edge.xls");
    xls.SaveToFile();
    const std::vector<Record> all = Records(ReadWholeFile(dir.Path() + "edge.xls"));
    ASSERT_EQ(all.size(), 3u + 3u + 1u) << c.move;
    const std::pair<int, int> cells[] = {{c.wrapRow, c.wrapColumn}, {c.row, c.column}, {2, 2}};
    for (size_t i = 0; i < 3; ++i)
      EXPECT_EQ(Hex(all[3 + i].body.substr(0, 4)),
                Hex(Bytes({(cells[i].first - 1) & 0xFF, (cells[i].first - 1) >> 8,
                           (cells[i].second - 1) & 0xFF, (cells[i].second - 1) >> 8})))
          << c.move << " " << i;
  }
  EXPECT_EQ(ReadWithXlrd(dir.Path() + "edge.xls"),
            "cell 0 0 text last 0 0 1 0\n"
            "cell 0 255 text first 0 0 1 0\n"
            "cell 1 1 text placed 0 0 1 0\n");
  xls.WriteValueAt(1, 1, Variant("last"));
  xls.EndFile();
  EXPECT_NO_THROW(xls.WriteString("new sheet"));
}

TEST_F(NativeExcelTest, PositionsOutsideTheSheetAreRefusedAndWriteNothing) {
  xls.WriteIntegerAt(7, 3, 1);
  const int outside[][2] = {{0, 3}, {65536, 1}, {1, 0}, {1, 257}, {-1, 5}};
  for (const auto& p : outside) {
    EXPECT_THROW(xls.WriteIntegerAt(p[0], p[1], 9), EExcelError) << p[0] << "," << p[1];
    EXPECT_THROW(xls.WriteNumberAt(p[0], p[1], 9), EExcelError);
    EXPECT_EQ(xls.GetRow(), 7);
    EXPECT_EQ(xls.GetColumn(), 4);
  }
  EXPECT_THROW(xls.SetRow(0), EExcelError);
  EXPECT_THROW(xls.SetColumn(257), EExcelError);
  EXPECT_THROW(xls.SetColumnWidth(0, 10), EExcelError);
  EXPECT_THROW(xls.SetColumnsWidth(5, 4, 10), EExcelError);
  EXPECT_THROW(xls.SetColumnWidth(3, 256), EExcelError);
  try {
    xls.WriteIntegerAt(0, 3, 1);
  } catch (const EExcelError& e) {
    EXPECT_STREQ(e.what(),
                 "Cell (row 0, column 3) is outside the sheet (rows 1 to 65535, columns 1 to 256)");
  }
  EXPECT_EQ(Cells().size(), 1u);
}

// Any record after EndFile discards the old sheet (four fonts and a cell,
// saved once while still open) and starts a new one, fonts counted afresh.
TEST_F(NativeExcelTest, WritingAfterEndFileStartsANewSheet) {
  struct Case {
    const char* what;
    std::function<void(TNativeExcel&, const TFont*)> after;
    std::vector<uint16_t> ids;  // the records after BOF, CODEPAGE and DIMENSIONS
    int fontBits;               // of the last cell
  };
  const Case cases[] = {
      {"a label",
       [](TNativeExcel& x, const TFont*) { x.WriteString("new"); },
       {0x0004, 0x000A},
       0x00},
      {"a font, then a cell in it",
       [](TNativeExcel& x, const TFont* f) {
         x.AddFont(f);
         x.AddFont(f);
         x.SetActiveFont(2);
         x.WriteBlank();
       },
       {0x0031, 0x0031, 0x0001, 0x000A},
       0x80},
  };
  const auto font = MakeFont("Arial", 10, 0);
  for (const Case& c : cases) {
    xls.BeginFile();
    for (int i = 0; i < 4; ++i) xls.AddFont(font.get());
    xls.SetActiveFont(0);
    xls.WriteBlank();
    ASSERT_EQ(Saved().size(), 3u + 4u + 1u + 1u) << c.what;  // EOF added on saving only
    xls.WriteBlank();
    xls.EndFile();
    c.after(xls, font.get());
    const std::vector<Record> all = Saved();
    ASSERT_EQ(all.size(), 3 + c.ids.size()) << c.what;
    for (size_t i = 0; i < c.ids.size(); ++i) EXPECT_EQ(all[3 + i].id, c.ids[i]) << c.what << i;
    EXPECT_EQ(static_cast<uint8_t>(all[all.size() - 2].body[5]), c.fontBits) << c.what;
  }
}

// The FONT height is the size in twentieths of a point; a font set by its
// cell height (negative size) counts by magnitude, a huge one as the most
// that fits.
TEST_F(NativeExcelTest, FontHeights) {
  struct Case {
    int size, height;  // height 0: set by size
    const char* expected;
  };
  const Case cases[] = {
      {10, 0, "C8 00"},
      {0, 16, "F0 00"},    // 16 pixels of cell height: -12 points
      {5000, 0, "F0 FF"},  // 3276 points
      {-7, 0, "8C 00"},
  };
  for (const Case& c : cases) {
    xls.BeginFile();
    auto font = MakeFont("Arial", c.size, 0);
    if (c.height) font->SetHeight(c.height);
    xls.AddFont(font.get());
    const std::vector<Record> all = Saved();
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(Hex(all[3].body.substr(0, 2)), c.expected) << c.size << " " << c.height;
  }
}

TEST_F(NativeExcelTest, FileNameEndsInXls) {
  const std::pair<const char*, const char*> cases[] = {
      {"offer.txt", "offer.XLS"},
      {"offer", "offer.XLS"},
      {"offer.xls", "offer.xls"},
      {"a.b.Xls", "a.b.Xls"},
      {"A_S..xls", "A_S..xls"},
      {"dir.d\\name", "dir.d\\name.XLS"},
      {"", ""},
      {"folder/", "folder/"},
      {"folder\\", "folder\\"},
  };
  for (const auto& [given, stored] : cases) {
    xls.SetFileName(given);
    EXPECT_EQ(xls.GetFileName(), stored) << given;
  }
  EXPECT_EQ(xls.GetVersion(), "1.23");
}

// Form descriptions set the published properties by name.
TEST_F(NativeExcelTest, PublishedProperties) {
  RegisterExportClasses();
  SetPropText(&xls, "Borders", "[ebRight, ebTop]");
  SetPropText(&xls, "Alignment", "eaCenter");
  SetPropText(&xls, "Row", "12");
  EXPECT_EQ(GetPropText(&xls, "Borders"), "[ebTop,ebRight]");
  EXPECT_EQ(xls.GetAlignment(), eaCenter);
  EXPECT_EQ(xls.GetRow(), 12);
  EXPECT_EQ(GetPropText(&xls, "Version"), "1.23");
  SetPropText(&xls, "Version", "9.9");
  EXPECT_EQ(GetPropText(&xls, "Version"), "1.23");
  EXPECT_THROW(SetPropText(&xls, "Borders", "[ebMiddle]"), EConvertError);
  EXPECT_THROW(SetPropText(&xls, "Row", "0"), EExcelError);
}

// A failed save raises, leaves no file (nor a temporary one) and keeps an
// older file of the same name as it was.
TEST_F(NativeExcelTest, FailedSaveLeavesNoFile) {
  std::ofstream(dir.Path() + "plain") << "x";
  std::filesystem::create_directory(dir.Path() + "folder.xls");
  const std::string targets[] = {dir.Path() + "missing/offer.xls", dir.Path() + "plain/offer.xls",
                                 dir.Path() + "folder.xls"};
  for (const std::string& target : targets) {
    xls.SetFileName(target);
    EXPECT_THROW(xls.SaveToFile(), EFCreateError) << target;
  }
  EXPECT_EQ(dir.Listing(), "folder.xls plain");
  // A name of no file (none, or a folder's) is refused, not saved as a
  // hidden ".XLS" in the current folder or the named one.
  const std::filesystem::path current = std::filesystem::current_path();
  std::filesystem::current_path(dir.Path());
  for (const std::string& name : {std::string(), dir.Path() + "folder.xls/"}) {
    xls.SetFileName(name);
    try {
      xls.SaveToFile();
      ADD_FAILURE() << "saved as " << xls.GetFileName();
    } catch (const EFCreateError& e) {
      EXPECT_EQ(std::string(e.what()), "Cannot create file \"" + name + "\". It names no file");
    }
  }
  std::filesystem::current_path(current);
  EXPECT_EQ(dir.Listing(), "folder.xls plain");
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path() + "folder.xls"));
  try {
    xls.SetFileName(targets[0]);
    xls.SaveToFile();
  } catch (const EFCreateError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Cannot create file \"" + targets[0] + "\". No such file or directory");
  }

  // A disk that fills up during the write: an old file stays unchanged.
  const std::string old = dir.Path() + "old.xls";
  std::ofstream(old) << "old content";
  for (int i = 0; i < 2000; ++i) xls.WriteString(std::string(200, 'x'));
  xls.SetFileName(old);
  rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  const rlimit small{100000, saved.rlim_max};
  sighandler_t handler = signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  EXPECT_THROW(xls.SaveToFile(), EWriteError);
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, handler);
  EXPECT_EQ(ReadWholeFile(old), "old content");
  EXPECT_EQ(dir.Listing(), "folder.xls old.xls plain");
}

// --- Independent readers ---------------------------------------------------------

// A sheet with every cell kind, four fonts, each alignment and column widths,
// kept as a build artifact and read back by xlrd and LibreOffice.
TEST(NativeExcelReaders, ArtifactOpensInReaders) {
  const std::string file = ArtifactDir() + "cells.xls";
  std::filesystem::remove(file);
  TNativeExcel xls;
  xls.SetFileName(file);
  xls.BeginFile();
  const auto f0 = MakeFont("Arial", 10, 0);
  const auto f1 = MakeFont("Arial", 14, fsBold);
  const auto f2 = MakeFont("Times New Roman", 12, fsItalic | fsUnderline);
  const auto f3 = MakeFont("Courier New", 9, fsStrikeOut);
  for (const TFont* f : {f0.get(), f1.get(), f2.get(), f3.get()}) xls.AddFont(f);
  xls.SetColumnWidth(1, 30);
  xls.SetColumnsWidth(2, 3, 12);
  xls.SetActiveFont(1);
  xls.WriteString("Nabídka osiv, směs žita");  // cp1250 bytes, named by the file's code page
  xls.SetActiveFont(0);
  const TExcelAlignment alignments[] = {eaLeft, eaCenter, eaRight};
  for (TExcelAlignment a : alignments) {
    xls.SetAlignment(a);
    xls.WriteNumber(1234.5);
  }
  xls.SetAlignment(eaGeneral);
  xls.WriteIntegerAt(2, 1, 42);
  xls.SetActiveFont(2);
  xls.WriteText("italic");
  xls.SetActiveFont(3);
  xls.WriteBoolean(true);
  xls.WriteBoolErr(3);
  xls.WriteBlank();
  xls.SetActiveFont(0);
  xls.SetLocked(false);
  xls.SetHidden(true);
  xls.SetShading(true);
  xls.SetBorders({ebTop, ebLeft});
  xls.WriteNumberAt(3, 1, -0.125);
  xls.EndFile();
  xls.SaveToFile();

  const std::string expected = Cp1250ToUtf8(
      "font 0 Arial 200 0 0 0 0\n"
      "font 1 Arial 280 1 0 0 0\n"
      "font 2 Times New Roman 240 0 1 1 0\n"
      "font 3 Courier New 180 0 0 0 1\n"
      "width 0 7680\n"
      "width 1 3072\n"
      "width 2 3072\n"
      "cell 0 0 text Nabídka osiv, směs žita 1 0 1 0\n"
      "cell 0 1 number 1234.5 0 1 1 0\n"
      "cell 0 2 number 1234.5 0 2 1 0\n"
      "cell 0 3 number 1234.5 0 3 1 0\n"
      "cell 1 0 number 42.0 0 0 1 0\n"
      "cell 1 1 text italic 2 0 1 0\n"
      "cell 1 2 bool 1 3 0 1 0\n"
      "cell 1 3 error #DIV/0! 3 0 1 0\n"
      "cell 1 4 blank  3 0 1 0\n"
      "cell 2 0 number -0.125 0 0 0 1\n");
  EXPECT_EQ(ReadWithXlrd(file), expected);

  // LibreOffice converts it without complaint; its CSV holds the values.
  ScratchDir out;
  const CommandResult convert = RunCommand(
      "soffice -env:UserInstallation=file://" + out.Path() +
      "profile --headless --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76' --outdir " +
      ShellQuote(out.Path()) + " " + ShellQuote(file));
  ASSERT_EQ(convert.status, 0) << convert.output;
  EXPECT_EQ(convert.output.find("Error"), std::string::npos) << convert.output;
  const std::string csv = ReadWholeFile(out.Path() + "cells.csv");
  EXPECT_NE(csv.find(Cp1250ToUtf8("Nabídka osiv, směs žita")), std::string::npos) << csv;
  EXPECT_NE(csv.find("1234.5"), std::string::npos) << csv;
  EXPECT_NE(csv.find("42,italic,1,#DIV/0!"), std::string::npos) << csv;
  EXPECT_NE(csv.find("-0.125"), std::string::npos) << csv;
}

}  // namespace
