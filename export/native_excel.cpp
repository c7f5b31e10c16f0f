#include "export/native_excel.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "export/export_classes.h"
#include "platform/gui/font.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/format.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/safe_file.h"
#include "platform/rtl/text.h"

namespace {

// Record identifiers.
constexpr uint16_t kBlank = 0x0001;
constexpr uint16_t kInteger = 0x0002;
constexpr uint16_t kNumber = 0x0003;
constexpr uint16_t kLabel = 0x0004;
constexpr uint16_t kBoolErr = 0x0005;
constexpr uint16_t kEof = 0x000A;
constexpr uint16_t kCodePage = 0x0042;
constexpr uint16_t kColWidth = 0x0024;
constexpr uint16_t kFont = 0x0031;

constexpr uint16_t kCellPrefixLength = 7;

// Variant tags the runtime's Variant never produces but WriteValue still
// names: a string passed as an argument and the "any" type.
constexpr TVarType varStrArg = 0x0048;
constexpr TVarType varAny = 0x0101;

// The component's version number: major 1, minor 23.
constexpr uint16_t kVersionNumber = 0x0117;

// The value byte of a BOOLERR record per kind; kinds 2 and above are errors.
constexpr uint8_t kBoolErrValues[] = {1, 0, 0x00, 0x07, 0x0F, 0x17, 0x1D, 0x24, 0x2A};

// The alignment code of the third attribute byte.
uint8_t AlignmentBits(TExcelAlignment a) {
  switch (a) {
    case eaGeneral:
      return 0;
    case eaLeft:
      return 1;
    case eaCenter:
      return 2;
    case eaRight:
      return 3;
    case eaFill:
      return 4;
    case eaMultiPlan:
      return 7;
  }
  return 0;
}

// The shortest text that reads back as the value ("nan", "inf", "1e+300").
std::string NumberText(double Value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, Value);
  return std::string(buffer, result.ptr);
}

}  // namespace

TNativeExcel::TNativeExcel(TComponent* AOwner) : TComponent(AOwner) { WriteHeader(); }

TNativeExcel::~TNativeExcel() = default;

void TNativeExcel::SetActiveFont(uint8_t Value) {
  if (Value != FActiveFont && Value <= FFontCount) FActiveFont = Value;
}

void TNativeExcel::SetBIFF(TBIFFVersion Value) {
  if (Value == FBIFF) return;
  FBIFF = Value;
  WriteHeader();
}

// A name without a file part keeps no extension: ".XLS" alone would make it
// a hidden file in the current or the named folder.
void TNativeExcel::SetFileName(const std::string& Value) {
  if (ExtractFileName(Value).empty() || AnsiUpperCase(ExtractFileExt(Value)) == ".XLS")
    FFileName = Value;
  else
    FFileName = ChangeFileExt(Value, ".XLS");
}

void TNativeExcel::SetRow(int Value) {
  if (Value < 1 || Value > kLastRow)
    throw EExcelError(Format("Row %d is outside the sheet (1 to %d)", Value, kLastRow));
  FRow = static_cast<uint16_t>(Value);
  FPastEnd = false;
}

void TNativeExcel::SetColumn(int Value) {
  if (Value < 1 || Value > kLastColumn)
    throw EExcelError(Format("Column %d is outside the sheet (1 to %d)", Value, kLastColumn));
  FColumn = static_cast<uint16_t>(Value);
  FPastEnd = false;
}

std::string TNativeExcel::GetVersion() const {
  return Format("%d.%d", kVersionNumber >> 8, kVersionNumber & 0xFF);
}

void TNativeExcel::WriteHeader() {
  FOpen = true;
  FFontCount = 0;
  FPastEnd = false;
  FStream.clear();
  const bool biff2 = FBIFF == bvBIFF2;
  static constexpr uint16_t kBofIds[] = {0x0009, 0x0209, 0x0409, 0x0809};
  WriteRecordHeader(kBofIds[FBIFF], biff2 ? 4 : 6);
  WriteWord(0x0200);
  WriteWord(0x0010);
  if (!biff2) WriteWord(0);
  // The code page of the labels: they are cp1250 bytes, which readers
  // would otherwise take for their own default code page.
  WriteRecordHeader(kCodePage, 2);
  WriteWord(1250);
  WriteRecordHeader(biff2 ? 0x0000 : 0x0200, biff2 ? 8 : 10);
  WriteWord(0);
  WriteWord(kLastRow);
  WriteWord(0);
  WriteWord(kLastColumn);
  if (!biff2) WriteWord(0);
}

void TNativeExcel::WriteEOF() {
  WriteRecordHeader(kEof, 0);
  FOpen = false;
}

void TNativeExcel::SaveToFile() {
  if (!FOpen) {
    WriteFileSafely(FFileName, FStream);
    return;
  }
  // A sheet not yet ended is saved complete, with an EOF record that is taken
  // off again: the writer stays open for further cells.
  const size_t cells = FStream.size();
  WriteRecordHeader(kEof, 0);
  try {
    WriteFileSafely(FFileName, FStream);
  } catch (...) {
    FStream.resize(cells);
    throw;
  }
  FStream.resize(cells);
}

void TNativeExcel::WriteRecordHeader(uint16_t Id, uint16_t Length) {
  if (!FOpen) WriteHeader();
  WriteWord(Id);
  WriteWord(Length);
}

void TNativeExcel::WriteByte(uint8_t Value) { WriteBytes(&Value, 1); }

void TNativeExcel::WriteWord(uint16_t Value) {
  const uint8_t bytes[2] = {static_cast<uint8_t>(Value & 0xFF), static_cast<uint8_t>(Value >> 8)};
  WriteBytes(bytes, 2);
}

void TNativeExcel::WriteBytes(const void* Data, size_t Count) {
  FStream.append(static_cast<const char*>(Data), Count);
}

void TNativeExcel::AddFont(const TFont* Font) {
  if (!Font) return;
  // After EndFile the font starts a new sheet: restart first, so that the
  // limit and the count apply to the new sheet's fonts.
  if (!FOpen) WriteHeader();
  if (FFontCount >= kMaxFonts) return;
  const std::string name = Copy(Font->GetName(), 1, 255);
  // A font given by its cell height in pixels reports a negative size; the
  // record holds the height in twentieths of a point, as large as fits.
  const int points = std::abs(Font->GetSize());
  const uint16_t height = static_cast<uint16_t>(std::min(points, 0xFFFF / 20) * 20);
  const TFontStyles style = Font->GetStyle();
  uint16_t bits = 0;
  if (style & fsBold) bits |= 0x0001;
  if (style & fsItalic) bits |= 0x0002;
  if (style & fsUnderline) bits |= 0x0004;
  if (style & fsStrikeOut) bits |= 0x0008;
  ++FFontCount;
  WriteRecordHeader(kFont, static_cast<uint16_t>(5 + name.size()));
  WriteWord(height);
  WriteWord(bits);
  WriteByte(static_cast<uint8_t>(name.size()));
  WriteBytes(name.data(), name.size());
}

void TNativeExcel::SetColumnsWidth(int First, int Last, int Width) {
  if (First < 1 || First > kLastColumn || Last < 1 || Last > kLastColumn)
    throw EExcelError(
        Format("Columns %d to %d are outside the sheet (1 to %d)", First, Last, kLastColumn));
  if (First > Last) throw EExcelError(Format("Column range %d to %d is reversed", First, Last));
  if (Width < 0 || Width > 255)
    throw EExcelError(Format("Column width %d is outside 0 to 255 characters", Width));
  WriteRecordHeader(kColWidth, 4);
  WriteByte(static_cast<uint8_t>(First - 1));
  WriteByte(static_cast<uint8_t>(Last - 1));
  WriteWord(static_cast<uint16_t>(Width * 256));
}

// The record header and the 7-byte cell prefix at the cursor. A cursor that
// wrapped past the last cell stands on a row or column written before:
// writing there could replace a value, so the cell is refused (a closed sheet
// restarts empty, with nothing to replace).
void TNativeExcel::WriteCellPrefix(uint16_t Id, uint16_t BodyLength) {
  if (FPastEnd && FOpen)
    throw EExcelError(
        Format("The cursor has moved past the sheet's last cell; set Row and Column before "
               "writing at row %d, column %d",
               static_cast<int>(FRow), static_cast<int>(FColumn)));
  WriteRecordHeader(Id, BodyLength);
  WriteWord(static_cast<uint16_t>(FRow - 1));
  WriteWord(static_cast<uint16_t>(FColumn - 1));
  uint8_t attr1 = 0;
  if (FLocked) attr1 |= 0x40;
  if (FHidden) attr1 |= 0x80;
  const uint8_t attr2 =
      FActiveFont >= 1 && FActiveFont <= 3 ? static_cast<uint8_t>(FActiveFont << 6) : 0;
  uint8_t attr3 = AlignmentBits(FAlignment);
  if (FBorders.Contains(ebLeft)) attr3 |= 0x08;
  if (FBorders.Contains(ebRight)) attr3 |= 0x10;
  if (FBorders.Contains(ebTop)) attr3 |= 0x20;
  if (FBorders.Contains(ebBottom)) attr3 |= 0x40;
  if (FShading) attr3 |= 0x80;
  WriteByte(attr1);
  WriteByte(attr2);
  WriteByte(attr3);
}

// Moves the cursor after a cell record, wrapping at the sheet's edges. A wrap
// that cannot reach a new row or column marks the cursor as past the end.
void TNativeExcel::MoveCursor() {
  switch (FMoveAfterEnter) {
    case maNone:
      break;
    case maRight:
      if (FColumn < kLastColumn) {
        ++FColumn;
      } else {
        FColumn = 1;
        if (FRow < kLastRow)
          ++FRow;
        else
          FPastEnd = true;
      }
      break;
    case maLeft:
      if (FColumn > 1) {
        --FColumn;
      } else {
        FColumn = kLastColumn;
        if (FRow > 1)
          --FRow;
        else
          FPastEnd = true;
      }
      break;
    case maDown:
      if (FRow < kLastRow) {
        ++FRow;
      } else {
        FRow = 1;
        if (FColumn < kLastColumn)
          ++FColumn;
        else
          FPastEnd = true;
      }
      break;
    case maUp:
      if (FRow > 1) {
        --FRow;
      } else {
        FRow = kLastRow;
        if (FColumn >= 2)
          --FColumn;
        else
          FPastEnd = true;
      }
      break;
  }
}

void TNativeExcel::WriteBlank() {
  WriteCellPrefix(kBlank, kCellPrefixLength);
  MoveCursor();
}

// The integer cell holds an unsigned 16-bit value. Anything outside 0..65535
// goes into a number cell instead, so the sheet shows the value written
// rather than its low 16 bits.
void TNativeExcel::WriteInteger(int Value) {
  if (Value < 0 || Value > 0xFFFF) {
    WriteNumber(Value);
    return;
  }
  WriteCellPrefix(kInteger, kCellPrefixLength + 2);
  WriteWord(static_cast<uint16_t>(Value & 0xFFFF));
  MoveCursor();
}

void TNativeExcel::WriteNumber(double Value) {
  // Readers would show such a cell as a text ("NaN", "INF"), not a number.
  if (!std::isfinite(Value)) throw EExcelError("A number cell cannot hold " + NumberText(Value));
  WriteCellPrefix(kNumber, kCellPrefixLength + 8);
  uint64_t bits;
  std::memcpy(&bits, &Value, 8);
  uint8_t bytes[8];
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
  WriteBytes(bytes, 8);
  MoveCursor();
}

void TNativeExcel::WriteText(const char* Text) {
  WriteString(Text ? std::string(Text) : std::string());
}

void TNativeExcel::WriteString(const std::string& Text) {
  const size_t n = Text.size() > kMaxLabel ? kMaxLabel : Text.size();
  // The five bytes windows-1250 leaves undefined (0x81, 0x83, 0x88, 0x90,
  // 0x98) make the label unreadable for readers that convert the code
  // page strictly: they go out as "?", as other conversions of text do.
  std::string label = Text.substr(0, n);
  for (char& c : label) {
    const auto b = static_cast<unsigned char>(c);
    if (b == 0x81 || b == 0x83 || b == 0x88 || b == 0x90 || b == 0x98) c = '?';
  }
  WriteCellPrefix(kLabel, static_cast<uint16_t>(kCellPrefixLength + 1 + n));
  WriteByte(static_cast<uint8_t>(n));
  WriteBytes(label.data(), n);
  MoveCursor();
}

void TNativeExcel::WriteBoolErr(int Kind) {
  if (Kind < 0 || Kind > 8) throw EExcelError(Format("Unknown boolean or error kind %d", Kind));
  WriteCellPrefix(kBoolErr, kCellPrefixLength + 2);
  WriteByte(kBoolErrValues[Kind]);
  WriteByte(Kind >= 2 ? 1 : 0);
  MoveCursor();
}

// An integer beyond 32 bits goes into a number cell where a double holds it
// exactly; rounding it would write another number.
void TNativeExcel::WriteLargeInteger(int64_t Value) {
  if (Value >= INT_MIN && Value <= INT_MAX) {
    WriteInteger(static_cast<int>(Value));
    return;
  }
  const double number = static_cast<double>(Value);
  if (number >= 0x1p63 || static_cast<int64_t>(number) != Value)
    throw EExcelError("The integer " + IntToStr(Value) +
                      " cannot be held exactly in a number cell");
  WriteNumber(number);
}

void TNativeExcel::WriteValue(const Variant& Value) {
  switch (VarType(Value)) {
    case varEmpty:
      WriteBlank();
      break;
    case varNull:
      WriteBoolErr(2);
      break;
    case varShortInt:
    case varSmallint:
    case varInteger:
    case varByte:
    case varWord:
      WriteInteger(Value.AsInteger());
      break;
    case varLongWord:
    case varInt64:
      WriteLargeInteger(Value.AsInt64());
      break;
    case varSingle:
    case varDouble:
    case varCurrency:
      WriteNumber(Value.AsDouble());
      break;
    case varDate: {
      // Outside the years 1 to 9999 the date-time text would be "0.0.0000".
      const TDateTime date = Value.AsDateTime();
      int year, month, day;
      DecodeDate(date, year, month, day);
      if (year == 0)
        throw EExcelError("The date value " + NumberText(date) + " is outside the years 1 to 9999");
      WriteString(DateTimeToStr(date));
      break;
    }
    case varOleStr:
    case varStrArg:
    case varString:
      WriteString(Value.AsString());
      break;
    case varDispatch:
    case varError:
    case varAny:
      WriteBoolErr(8);
      break;
    case varBoolean:
      WriteBoolean(Value.AsBoolean());
      break;
    case varVariant:
      WriteBoolErr(4);
      break;
    case varUnknown:
      WriteBoolErr(8);
      break;
    default:
      break;
  }
}

// Checks the whole position first so that a refused write changes nothing.
void TNativeExcel::GoTo(int Row, int Column) {
  if (Row < 1 || Row > kLastRow || Column < 1 || Column > kLastColumn)
    throw EExcelError(
        Format("Cell (row %d, column %d) is outside the sheet (rows 1 to %d, columns 1 to %d)", Row,
               Column, kLastRow, kLastColumn));
  SetRow(Row);
  SetColumn(Column);
}

// Places the cursor and writes the cell; when the cell is refused the cursor
// returns to where it was.
template <typename Write>
void TNativeExcel::WriteAt(int Row, int Column, Write&& WriteCell) {
  const uint16_t row = FRow, column = FColumn;
  const bool pastEnd = FPastEnd;
  GoTo(Row, Column);
  try {
    WriteCell();
  } catch (...) {
    FRow = row;
    FColumn = column;
    FPastEnd = pastEnd;
    throw;
  }
}

void TNativeExcel::WriteIntegerAt(int Row, int Column, int Value) {
  WriteAt(Row, Column, [&] { WriteInteger(Value); });
}

void TNativeExcel::WriteNumberAt(int Row, int Column, double Value) {
  WriteAt(Row, Column, [&] { WriteNumber(Value); });
}

void TNativeExcel::WriteValueAt(int Row, int Column, const Variant& Value) {
  WriteAt(Row, Column, [&] { WriteValue(Value); });
}

// --- Published properties ------------------------------------------------------

namespace {

const std::vector<std::string> kBorderNames = {"ebTop", "ebBottom", "ebLeft", "ebRight"};

// Borders in the form-description notation: "[ebTop,ebLeft]".
std::string BordersToText(TExcelBorderSet Set) {
  std::string out;
  for (size_t i = 0; i < kBorderNames.size(); ++i)
    if (Set.Contains(static_cast<TExcelBorders>(i)))
      out += (out.empty() ? "" : ",") + kBorderNames[i];
  return "[" + out + "]";
}

TExcelBorderSet TextToBorders(const std::string& Text) {
  const std::string t = Trim(Text);
  if (t.size() < 2 || t.front() != '[' || t.back() != ']')
    throw EConvertError("Invalid property value");
  TExcelBorderSet set;
  std::string rest = t.substr(1, t.size() - 2);
  while (!Trim(rest).empty()) {
    const int comma = Pos(",", rest);
    const std::string name = Trim(comma ? rest.substr(0, comma - 1) : rest);
    set.Include(static_cast<TExcelBorders>(EnumNameToValue(kBorderNames, name)));
    rest = comma ? rest.substr(comma) : std::string();
  }
  return set;
}

void Register() {
  TClassRegistrar<TNativeExcel> r("TNativeExcel", "TComponent");
  r.Prop("ActiveFont", &TNativeExcel::GetActiveFont, &TNativeExcel::SetActiveFont, 0)
      .Enum("Alignment", &TNativeExcel::GetAlignment, &TNativeExcel::SetAlignment,
            {"eaGeneral", "eaLeft", "eaRight", "eaCenter", "eaFill", "eaMultiPlan"},
            std::optional(eaGeneral), "TExcelAlignment")
      .Enum("BIFF", &TNativeExcel::GetBIFF, &TNativeExcel::SetBIFF,
            {"bvBIFF2", "bvBIFF3", "bvBIFF4", "bvBIFF5"}, std::optional(bvBIFF5), "TBIFFVersion")
      .Prop("FileName", &TNativeExcel::GetFileName, &TNativeExcel::SetFileName, "")
      .Prop("Row", &TNativeExcel::GetRow, &TNativeExcel::SetRow, 1)
      .Prop("Column", &TNativeExcel::GetColumn, &TNativeExcel::SetColumn, 1)
      .Enum("MoveAfterEnter", &TNativeExcel::GetMoveAfterEnter, &TNativeExcel::SetMoveAfterEnter,
            {"maNone", "maUp", "maDown", "maLeft", "maRight"}, std::optional(maRight),
            "TMoveAfterEnter")
      .Prop("Shading", &TNativeExcel::GetShading, &TNativeExcel::SetShading, false)
      .Prop("Hidden", &TNativeExcel::GetHidden, &TNativeExcel::SetHidden, false)
      .Prop("Locked", &TNativeExcel::GetLocked, &TNativeExcel::SetLocked, true)
      .Prop("Version", &TNativeExcel::GetVersion, &TNativeExcel::SetVersion, "1.23");
  TPropertyInfo borders;
  borders.Name = "Borders";
  borders.Kind = pkSet;
  borders.TypeName = "TExcelBorderSet";
  borders.GetText = [](const TObject* o) {
    return BordersToText(static_cast<const TNativeExcel*>(o)->GetBorders());
  };
  borders.SetText = [](TObject* o, const std::string& t) {
    static_cast<TNativeExcel*>(o)->SetBorders(TextToBorders(t));
  };
  borders.Default = "[]";
  r.Info().AddProperty(std::move(borders));
}

}  // namespace

void RegisterNativeExcelClass() {
  static const bool registered = (Register(), true);
  (void)registered;
}
