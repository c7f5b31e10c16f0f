#pragma once
// TNativeExcel: writes a one-sheet spreadsheet file in the early binary
// worksheet record format (cell records of its second version) without any
// spreadsheet program. The whole file is built as a sequence of records in a
// memory buffer: BOF and DIMENSIONS, then FONT, COLWIDTH and cell records at a
// moving cursor, then EOF; SaveToFile writes the buffer to FileName.
//
// Every record is: identifier (u16), body length (u16), body; all numbers are
// little-endian. A cell record starts with a 7-byte prefix: row - 1, column - 1
// (the cursor) and three attribute bytes made from the current Locked, Hidden,
// ActiveFont, Alignment, Borders and Shading settings.

#include <cstdint>
#include <string>

#include "platform/rtl/classes.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/variant.h"

class TFont;

// Raised for a cell position, column range, width, kind or value outside the
// sheet format, and for a cell past the sheet's last one; nothing is written
// then.
MX_DECLARE_EXCEPTION(EExcelError, Exception);

enum TBIFFVersion { bvBIFF2, bvBIFF3, bvBIFF4, bvBIFF5 };
enum TMoveAfterEnter { maNone, maUp, maDown, maLeft, maRight };
enum TExcelBorders { ebTop, ebBottom, ebLeft, ebRight };
enum TExcelAlignment { eaGeneral, eaLeft, eaRight, eaCenter, eaFill, eaMultiPlan };

using TExcelBorderSet = TSet<TExcelBorders>;

class TNativeExcel : public TComponent {
 public:
  // The sheet bounds written into DIMENSIONS; the cursor stays inside
  // 1..kLastRow and 1..kLastColumn.
  static constexpr int kLastRow = 65535;
  static constexpr int kLastColumn = 256;
  // At most this many FONT records per sheet (the cell attribute holds two
  // bits of font index).
  static constexpr int kMaxFonts = 4;
  // A LABEL holds at most this many bytes of text; longer texts are cut.
  static constexpr int kMaxLabel = 255;

  // Creates the stream, sets the defaults and writes the header, so a new
  // writer already holds BOF and DIMENSIONS.
  explicit TNativeExcel(TComponent* AOwner = nullptr);
  ~TNativeExcel() override;

  // --- Properties ---------------------------------------------------------
  uint8_t GetActiveFont() const { return FActiveFont; }
  // Accepted when it is not above the number of fonts added; otherwise the
  // old value stays.
  void SetActiveFont(uint8_t Value);

  TExcelAlignment GetAlignment() const { return FAlignment; }
  void SetAlignment(TExcelAlignment Value) { FAlignment = Value; }

  TBIFFVersion GetBIFF() const { return FBIFF; }
  // A change restarts the file (WriteHeader): the stream is cleared.
  void SetBIFF(TBIFFVersion Value);

  TExcelBorderSet GetBorders() const { return FBorders; }
  void SetBorders(TExcelBorderSet Value) { FBorders = Value; }

  const std::string& GetFileName() const { return FFileName; }
  // Stores the name with its extension changed to ".XLS" when it is another
  // one (letter case ignored, so "a.xls" stays as it is). A name of no file
  // (empty, or ending in a folder separator) is stored as it is, and
  // SaveToFile refuses it.
  void SetFileName(const std::string& Value);

  uint16_t GetRow() const { return FRow; }
  uint16_t GetColumn() const { return FColumn; }
  // Move the cursor. A row outside 1..65535 or a column outside 1..256 raises
  // EExcelError and the cursor keeps its place.
  void SetRow(int Value);
  void SetColumn(int Value);

  // After each cell the cursor moves on, wrapping at the sheet's edges to the
  // next row or column. From the last cell in its direction (the bottom
  // right for maRight and maDown, the top left for maLeft and maUp) it wraps
  // back onto a row or column already written: the next cell write then
  // raises EExcelError, until Row or Column is set or a new sheet begins.
  TMoveAfterEnter GetMoveAfterEnter() const { return FMoveAfterEnter; }
  void SetMoveAfterEnter(TMoveAfterEnter Value) { FMoveAfterEnter = Value; }

  bool GetShading() const { return FShading; }
  void SetShading(bool Value) { FShading = Value; }
  bool GetHidden() const { return FHidden; }
  void SetHidden(bool Value) { FHidden = Value; }
  bool GetLocked() const { return FLocked; }
  void SetLocked(bool Value) { FLocked = Value; }

  // "1.23"; writing it has no effect.
  std::string GetVersion() const;
  void SetVersion(const std::string&) {}

  // --- File ---------------------------------------------------------------
  // BeginFile restarts the file at any time; EndFile writes EOF.
  void BeginFile() { WriteHeader(); }
  void EndFile() { WriteEOF(); }
  // Writes the sheet to FileName. The file is written under a temporary name
  // in the target folder and renamed when complete, so a failure (missing or
  // unwritable folder, full disk) raises EFCreateError or EWriteError and
  // leaves neither a partial file nor a changed old one; a name of no file
  // raises EFCreateError "Cannot create file "". It names no file". A sheet
  // not yet ended by EndFile is saved with an EOF record after its cells (the
  // writer itself stays open).
  void SaveToFile();

  // --- Records ------------------------------------------------------------
  // Adds a FONT record (height, style bits, name cut to 255 bytes). Ignored
  // for no font or when four fonts were added. After EndFile it starts a new
  // sheet, like any record. A negative size (a font set by its cell height)
  // counts as its magnitude; sizes above 3276 points are written as 3276.
  void AddFont(const TFont* Font);
  // COLWIDTH for columns First..Last (1-based), Width in characters (0..255).
  // Columns outside 1..256, First above Last or a width above 255 raise
  // EExcelError.
  void SetColumnsWidth(int First, int Last, int Width);
  void SetColumnWidth(int Column, int Width) { SetColumnsWidth(Column, Column, Width); }

  // Cell writers at the cursor; each moves the cursor afterwards
  // (MoveAfterEnter).
  void WriteBlank();
  // An integer cell for 0..65535, a number cell for other values.
  void WriteInteger(int Value);
  // NaN and the infinities, which a number cell cannot hold, raise
  // EExcelError.
  void WriteNumber(double Value);
  // A zero-terminated text (nullptr writes an empty label).
  void WriteText(const char* Text);
  // A label; a text longer than 255 bytes is cut to its first 255.
  void WriteString(const std::string& Text);
  // Kinds 0 true, 1 false, 2 #NULL!, 3 #DIV/0!, 4 #VALUE!, 5 #REF!, 6 #NAME?,
  // 7 #NUM!, 8 #N/A. Other kinds raise EExcelError.
  void WriteBoolErr(int Kind);
  void WriteBoolean(bool Flag) { WriteBoolErr(Flag ? 0 : 1); }
  // By the variant's type: empty → blank; null → #NULL!; integers of every
  // width → WriteInteger, or a number cell for those beyond 32 bits (one a
  // double would round, beyond 2^53, raises EExcelError); Single, Double,
  // Currency → number; Date → label with the date-time text (a value outside
  // the years 1 to 9999, NaN included, raises EExcelError); strings → label;
  // Dispatch, Error, Unknown and "any" → #N/A; Boolean → boolean; Variant →
  // #VALUE!. Arrays write nothing and leave the cursor.
  void WriteValue(const Variant& Value);

  // Set Row and Column, then write at the cursor. A position outside the
  // sheet or a refused value raises EExcelError, and the cursor stays where
  // it was.
  void WriteIntegerAt(int Row, int Column, int Value);
  void WriteNumberAt(int Row, int Column, double Value);
  void WriteValueAt(int Row, int Column, const Variant& Value);

 protected:
  // State open, font count 0, stream cleared, BOF and DIMENSIONS written.
  virtual void WriteHeader();
  // Writes EOF; the state becomes closed.
  virtual void WriteEOF();

 private:
  void WriteRecordHeader(uint16_t Id, uint16_t Length);
  void WriteCellPrefix(uint16_t Id, uint16_t BodyLength);
  void WriteByte(uint8_t Value);
  void WriteWord(uint16_t Value);
  void WriteBytes(const void* Data, size_t Count);
  void MoveCursor();
  void GoTo(int Row, int Column);
  template <typename Write>
  void WriteAt(int Row, int Column, Write&& WriteCell);
  void WriteLargeInteger(int64_t Value);

  std::string FStream;  // the records written so far
  bool FOpen = false;
  int FFontCount = 0;
  uint8_t FActiveFont = 0;
  TExcelAlignment FAlignment = eaGeneral;
  TBIFFVersion FBIFF = bvBIFF5;
  TExcelBorderSet FBorders;
  std::string FFileName;
  uint16_t FRow = 1;
  uint16_t FColumn = 1;
  TMoveAfterEnter FMoveAfterEnter = maRight;
  bool FPastEnd = false;  // the cursor wrapped from the last cell onto written ones
  bool FShading = false;
  bool FHidden = false;
  bool FLocked = true;
};
