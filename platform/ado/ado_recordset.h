#pragma once
// TAdoRecordset: the rows of one result on the client. With a static
// cursor every row is read when the record set opens, so the cursor moves
// freely (BOF/EOF, MoveFirst, MoveNext, Move from the first, last or
// current record), knows its position and record count, and sorts by a
// column. With a forward-only cursor it holds only the rows of the current
// fetch (a block of rows, its room reused fetch after fetch): it moves
// forward only, its record count is -1, and it keeps the data source's
// statement until its rows are read. An open record set with rows stands
// on its first row. Values are kept column by column in compact form and
// handed out as tagged variants.
//
// TAdoFields / TAdoField / TAdoProperties / TAdoProperty: the columns of the
// current row, their types and sizes, and the provider properties of each
// column ("ISAUTOINCREMENT", "BASECOLUMNNAME", "BASETABLENAME").

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ado/ado_types.h"
#include "platform/rtl/variant.h"

class TAdoRecordset;
class TAdoConnection;
class TAdoCommand;
class TOdbcStatement;

class TAdoProperty {
 public:
  TAdoProperty(std::string name, Variant value) : name_(std::move(name)), value_(std::move(value)) {}
  const std::string& Name() const { return name_; }
  const Variant& Value() const { return value_; }

 private:
  std::string name_;
  Variant value_;
};

class TAdoProperties {
 public:
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  // By 0-based index; EComError for an index outside the collection.
  const TAdoProperty& Item(int32_t index) const;
  // By name (exact); EComError "Item cannot be found..." when missing.
  const TAdoProperty& Item(const std::string& name) const;
  void Add(std::string name, Variant value) { items_.emplace_back(std::move(name), std::move(value)); }

 private:
  std::vector<TAdoProperty> items_;
};

// A date, time of day and fraction of a second exactly as the data source
// gave them (Fraction in nanoseconds); all zero for a zero date.
struct TAdoMoment {
  int32_t Year = 0;
  uint16_t Month = 0;
  uint16_t Day = 0;
  uint16_t Hour = 0;
  uint16_t Minute = 0;
  uint16_t Second = 0;
  uint32_t Fraction = 0;
};

// How one column is described and kept.
struct TAdoColumnDesc {
  std::string Name;
  int32_t Type = 0;          // data type (adInteger, ...)
  int32_t DefinedSize = 0;   // characters or bytes; -1 unknown
  int32_t Precision = 0;
  int32_t Scale = 0;
  uint32_t Flags = 0;        // kColumnWritable, kColumnLong, ...
  bool Nullable = true;
  bool AutoIncrement = false;
  std::string BaseColumnName;
  std::string BaseTableName;
};

class TAdoField {
 public:
  const std::string& Name() const;
  int32_t Type() const;
  int32_t DefinedSize() const;
  // The value of the current row; EComError when there is none (BOF/EOF).
  Variant Value() const;
  bool IsNull() const;
  const TAdoProperties& Properties() const { return properties_; }

 private:
  friend class TAdoRecordset;
  TAdoRecordset* owner_ = nullptr;
  int32_t column_ = 0;
  TAdoProperties properties_;
};

class TAdoFields {
 public:
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  // By 0-based index; EComError outside the collection.
  TAdoField& Item(int32_t index);
  // By name, without regard to letter case; EComError when missing.
  TAdoField& Item(const std::string& name);

 private:
  friend class TAdoRecordset;
  std::vector<std::unique_ptr<TAdoField>> items_;
};

class TAdoRecordset {
 public:
  TAdoRecordset();
  ~TAdoRecordset();
  TAdoRecordset(const TAdoRecordset&) = delete;
  TAdoRecordset& operator=(const TAdoRecordset&) = delete;

  // Opens the rows of `source` (an SQL text) on `connection`, or of the
  // command (its text and parameters on its connection). A source that
  // returns no rows leaves the record set closed. adOpenForwardOnly opens
  // the forward-only cursor (for a command without output parameters:
  // theirs arrive only after the rows); any other cursor type the client's
  // static cursor. Lock types are accepted as given.
  void Open(const std::string& source, const std::shared_ptr<TAdoConnection>& connection,
            int32_t cursorType, int32_t lockType, int32_t options);
  void Open(TAdoCommand& command, int32_t cursorType, int32_t lockType, int32_t options);
  void Close();

  int32_t State() const { return open_ ? 1 : 0; }
  void SetMaxRecords(int32_t value) { maxRecords_ = value; }
  int32_t MaxRecords() const { return maxRecords_; }
  void SetActiveConnection(const std::shared_ptr<TAdoConnection>& c) { connection_ = c; }
  const std::shared_ptr<TAdoConnection>& ActiveConnection() const { return connection_; }

  bool BOF() const;
  bool EOF_() const;
  void MoveFirst();
  void MoveLast();
  void MoveNext();
  void MovePrevious();
  // Moves `count` records from `start` (adBookmarkCurrent, First or Last);
  // a move beyond either end stands at BOF or EOF.
  void Move(int64_t count, int32_t start = 0);
  // 1-based; adPosBOF / adPosEOF at the ends.
  int64_t AbsolutePosition() const;
  // The rows of a static cursor; -1 for a forward-only one.
  int64_t RecordCount() const;
  // Whether the cursor is forward-only.
  bool ForwardOnly() const { return forwardOnly_; }
  // Whether a forward-only cursor still has rows to fetch (and holds its
  // statement on the connection).
  bool Streaming() const { return stream_ != nullptr; }
  // Reads the rest of a forward-only cursor's rows and keeps them all with
  // the rows of the current fetch: the cursor becomes static, standing on
  // the same row.
  void KeepAllRows();
  // Changes whenever the rows held change (a forward-only cursor's next
  // fetch): the cells of Cells are to be read again.
  uint64_t RowsGeneration() const { return generation_; }
  TAdoFields& Fields() { return fields_; }
  // Orders the rows by the named columns ("NAME [ASC|DESC], ..."), stable;
  // an empty text restores the order of arrival. Moves to the first row.
  void SetSort(const std::string& criteria);
  // The next result of the same execution (its rows, or a closed record set
  // with its records-affected count), null when there is none.
  std::shared_ptr<TAdoRecordset> NextRecordset(int64_t& recordsAffected);

  // Column descriptions as the data source gave them (GetColumnInfo).
  const std::vector<TAdoColumnDesc>& ColumnInfo() const { return columns_; }

  // Building a record set of one's own rows (schema rowsets): the columns,
  // then rows of values (converted to each column's type), then OpenBuilt.
  void DefineColumns(std::vector<TAdoColumnDesc> columns);
  void AppendRow(const std::vector<Variant>& values);
  void OpenBuilt();

  // What a driver's SQLGetData allows (GetDataAbilities): reading unbound
  // columns after bound ones and in any order; reading a bound column of
  // the fetched row again, from its start.
  static constexpr uint32_t kGetDataAnyColumn = 1;
  static constexpr uint32_t kGetDataBound = 2;
  // The source is a SQLite file (its driver's types are read by their
  // declared names, AdoTypeOfSourceColumn, and what it renders is marked,
  // kColumnRendered).
  static constexpr uint32_t kSQLiteSource = 8;
  // The source is a MariaDB or MySQL server (its dates are read as its
  // texts, kColumnStoredTexts).
  static constexpr uint32_t kMariaDBSource = 16;
  // The source is a PostgreSQL server (its driver hands a date before
  // Christ as the date of the same digits after him: a date column is
  // marked kColumnRendered).
  static constexpr uint32_t kPostgreSQLSource = 32;
  // Beside them: the source keeps every value within the size it gives for
  // its column (TAdoConnection::DeclaredSizesBoundValues), so that texts
  // and decimals of a given size (a text up to 65535 characters) are bound
  // whole and their rows fetched in blocks.
  static constexpr uint32_t kDeclaredSizesBound = 4;
  // Filled by the execution: reads the rows of a data-source statement
  // (`statement` is an ODBC statement handle) and the results after them
  // into bound buffers, in blocks of rows where no value can be longer
  // than its buffer.
  // `getData`: the kGetData* abilities of the driver. `narrowUtf8`: texts
  // are read as narrow characters in UTF-8
  // (TAdoConnection::NarrowTextIsUtf8).
  void LoadResults(void* statement, int32_t maxRecords, uint32_t getData = 0,
                   bool narrowUtf8 = false);
  // The same with a forward-only cursor over the first result, which takes
  // the statement over (the results after it are read whole when its rows
  // are done or the next one is asked for).
  void StreamResults(std::unique_ptr<TOdbcStatement> statement, int32_t maxRecords,
                     uint32_t getData = 0, bool narrowUtf8 = false);
  int64_t RecordsAffected() const { return recordsAffected_; }

  // Cell access of the current row by 0-based column.
  Variant CellValue(int32_t column) const;
  bool CellIsNull(int32_t column) const;
  // The same without a variant, for readers of many values: the cell as it
  // is kept. False when the column keeps values of another form (or the
  // cell is null: `isNull` tells).
  bool CellInteger(int32_t column, int64_t& value, bool& isNull) const;
  bool CellReal(int32_t column, double& value, bool& isNull) const;
  // Texts in the system's code page and binary values: a view valid until
  // the record set changes. A time column keeps the data source's text
  // ("[-]hh:mm:ss[.ffffff]"): a time structure has no fraction.
  bool CellBytes(int32_t column, std::string_view& value, bool& isNull) const;
  // Dates and timestamps exactly as the data source gave them (the variant
  // value is their nearest TDateTime).
  bool CellMoment(int32_t column, TAdoMoment& value, bool& isNull) const;
  // The cells of one column as they are kept, for readers of many values:
  // valid while the record set stays open. A row is an index of
  // CurrentRowIndex.
  struct TColumnCells {
    const uint8_t* Nulls = nullptr;  // NullFlags flags (none: no nulls)
    size_t NullFlags = 0;
    const int64_t* Ints = nullptr;
    const double* Reals = nullptr;
    const TAdoMoment* Moments = nullptr;
    const char* Pool = nullptr;
    const uint64_t* Ends = nullptr;
    bool IsNull(size_t row) const { return row < NullFlags && Nulls[row] != 0; }
    std::string_view Bytes(size_t row) const {
      const uint64_t begin = row == 0 ? 0 : Ends[row - 1];
      return std::string_view(Pool + begin, static_cast<size_t>(Ends[row] - begin));
    }
  };
  // By 0-based column (unchecked).
  TColumnCells Cells(int32_t column) const;
  // Whether the column's values are kept as bytes (CellBytes reads them).
  bool ColumnKeepsBytes(int32_t column) const;
  // Whether a date or timestamp column keeps the stored texts its values
  // were read from (kColumnStoredTexts: Cells' bytes, empty for a null),
  // and how many of them read as no date (held as nulls).
  bool KeepsStoredTexts(int32_t column) const;
  size_t UnreadStoredTexts(int32_t column) const;
  // The row of the current record among the rows held; -1 when there is
  // none (closed, BOF, EOF).
  int64_t CurrentRowIndex() const {
    return open_ && position_ >= 0 && position_ < static_cast<int64_t>(rowCount_)
               ? (order_.empty() ? position_
                                 : static_cast<int64_t>(order_[static_cast<size_t>(position_)]))
               : -1;
  }
  // The length of the longest value held of a text or binary column (0
  // for other columns).
  size_t LongestBytes(int32_t column) const;
  // The most digits of a fraction of a second among the values held of a
  // date, time or timestamp column (0..9).
  int32_t FractionDigits(int32_t column) const;

  static constexpr int32_t adBookmarkCurrentValue = 0;

 private:
  struct Column;
  struct Stream;
  void CheckOpen() const;
  size_t CurrentRow(int32_t column) const;
  void BuildFields();
  bool LoadOneResult(void* statement, int32_t maxRecords, uint32_t getData, bool narrowUtf8);
  void LoadFollowing(void* statement, int32_t maxRecords, uint32_t getData, bool narrowUtf8);
  // The steps of reading a result: describing and binding its columns
  // (false for a result without rows), fetching a block of rows into the
  // bound buffers (the rows fetched, 0 at the end), taking them into the
  // columns, and unbinding.
  bool BeginResult(Stream& s);
  size_t FetchBlock(Stream& s);
  void TakeBlock(Stream& s, size_t rows);
  void EndResult(Stream& s);
  // A forward-only cursor past its rows held: the next fetch replaces them
  // (false at the end of the rows, the statement then let go).
  bool FetchNextRows();
  // Ends a forward-only cursor's reading: the results after its rows are
  // read whole and the statement is let go.
  void FinishStream();
  [[noreturn]] void RaiseBackward() const;

  std::vector<TAdoColumnDesc> columns_;
  std::vector<std::unique_ptr<Column>> data_;
  std::vector<uint32_t> order_;  // position -> row; empty: the order of arrival
  size_t rowCount_ = 0;
  int64_t position_ = 0;  // 0-based; -1 BOF, rowCount_ EOF
  bool forwardOnly_ = false;
  size_t rowsBefore_ = 0;  // forward-only: the rows of the fetches before
  uint64_t generation_ = 0;
  std::unique_ptr<Stream> stream_;
  bool open_ = false;
  int32_t maxRecords_ = 0;
  int64_t recordsAffected_ = -1;
  TAdoFields fields_;
  std::shared_ptr<TAdoConnection> connection_;
  std::vector<std::shared_ptr<TAdoRecordset>> following_;
};
