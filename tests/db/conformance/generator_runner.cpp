// Playing a scenario: the client judge makes the table, the layer plays the
// script, the model says what each post must leave.

#include "tests/db/conformance/generator_runner.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

#include "db/components/connection.h"
#include "db/components/query.h"
#include "db/dbc/dbc_interfaces.h"
#include "platform/data/field.h"
#include "platform/data/fields.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/string_list.h"
#include "tests/db/conformance/generator_draw.h"

namespace generator {

std::string PathTag(const std::string& profileName) {
  std::string tag, rest = profileName;
  if (rest.rfind("Ado", 0) == 0) {
    tag = "a";
    rest = rest.substr(3);
  }
  for (char c : rest) {
    if (tag.size() == 2) break;
    tag += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return tag;
}

namespace {

using client_judge::TClientJudge;
// A row as the client reads it: its columns' texts (UTF-8), NULL as
// kNullText.
using TCells = std::vector<std::string>;
// A row expected after a post: nullopt where any value the server stored
// is right (a key it numbered, a computed column, CURRENT_TIMESTAMP).
using TPattern = std::vector<std::optional<std::string>>;

constexpr char kNullText[] = "<null>";
// In a pattern: any value but NULL (a key the server numbers, a
// CURRENT_TIMESTAMP default).
constexpr char kAnyButNull[] = "\x01";

// A row's cells; a cell read escaped (TGenDialect::Read) is unescaped.
std::vector<std::string> Split(const std::string& row) {
  std::vector<std::string> cells(1);
  for (size_t at = 0; at < row.size(); ++at) {
    const char c = row[at];
    if (c == '|') {
      cells.emplace_back();
    } else if (c == '\\' && at + 1 < row.size() && (row[at + 1] == '!' || row[at + 1] == '\\')) {
      cells.back() += row[++at] == '!' ? '|' : '\\';
    } else {
      cells.back() += c;
    }
  }
  return cells;
}

// Cells for a message: control characters escaped.
std::string Printable(const TCells& cells) {
  std::string out;
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i) out += '|';
    for (char c : cells[i]) {
      if (static_cast<unsigned char>(c) < 0x20)
        out += "\\" + std::to_string(static_cast<unsigned char>(c));
      else
        out += c;
    }
  }
  return out;
}

std::string Printable(const TPattern& pattern) {
  TCells cells;
  for (const auto& cell : pattern)
    cells.push_back(!cell ? "<any>" : *cell == kAnyButNull ? "<any but NULL>" : *cell);
  return Printable(cells);
}

// "YYYY-MM-DD[ HH:MM:SS[.ffffff]]" as a TDateTime.
TDateTime Moment(const std::string& text) {
  auto number = [&](size_t at, size_t length) {
    return at + length <= text.size() ? std::stoi(text.substr(at, length)) : 0;
  };
  TDateTime value = EncodeDate(number(0, 4), number(5, 2), number(8, 2));
  // (Before 1899-12-30 a TDateTime counts its time of day away from 0.)
  if (text.size() >= 19)
    value = ComposeDateTime(value, EncodeTime(number(11, 2), number(14, 2), number(17, 2), 0));
  // The fraction of a second, to the microsecond.
  if (text.size() > 20 && text[19] == '.') {
    std::string digits = text.substr(20, 6);
    digits.resize(6, '0');
    const double fraction = std::stoi(digits) / 86400e6;
    value += value < 0 ? -fraction : fraction;
  }
  return value;
}

// A number's digits without what does not change it: a sign of plus,
// zeros before the integer part and after the fraction, the point of no
// fraction, the sign of zero.
std::string PlainDigits(std::string text) {
  if (!text.empty() && text[0] == '+') text.erase(0, 1);
  const bool minus = !text.empty() && text[0] == '-';
  if (minus) text.erase(0, 1);
  if (text.find('.') != std::string::npos) {
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.') text.pop_back();
  }
  const size_t first = text.find_first_not_of('0');
  text = first == std::string::npos ? "0" : text.substr(first);
  if (text.empty() || text[0] == '.') text = "0" + text;
  return minus && text != "0" ? "-" + text : text;
}

// The text of a value of the kinds read as texts, in a form that two
// spellings of one value share (the engine's client and the layer may
// spell it otherwise: "t" and "True", "$1.50" and "1.5").
std::string Canonical(TKind kind, std::string text) {
  switch (kind) {
    case TKind::kBoolean: {
      for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (text == "t" || text == "true" || text == "1" || text == "y" || text == "yes") return "1";
      if (text == "f" || text == "false" || text == "0" || text == "n" || text == "no") return "0";
      return text;
    }
    case TKind::kMoney: {
      std::string digits;
      for (char c : text)
        if (c != '$' && c != ',') digits += c;
      return PlainDigits(digits);
    }
    case TKind::kUnsignedBigInt:
    case TKind::kUnsignedInt:
    case TKind::kWideDecimal:
      return PlainDigits(text);
    case TKind::kUuid:
      for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      return text;
    default:
      return text;
  }
}

// Whether the kind's values are numbers the dataset may hold as a double.
bool WideNumber(TKind kind) {
  return kind == TKind::kUnsignedBigInt || kind == TKind::kUnsignedInt ||
         kind == TKind::kWideDecimal || kind == TKind::kMoney;
}

// The characters of a UTF-8 text.
int Characters(const std::string& text) {
  int count = 0;
  for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

// A value set by the layer: the column's place in the select list (from
// 1), the column and the value.
struct TLayerSet {
  int Index;
  TGenColumn Column;
  TGenValue Value;
};
using TSets = std::vector<TLayerSet>;

void SetOnResult(IDbResultSet& rs, const TLayerSet& set) {
  const int i = set.Index;
  const std::string& text = set.Value.Text;
  if (set.Value.Null) {
    rs.UpdateNull(i);
    return;
  }
  switch (set.Column.Kind) {
    case TKind::kInt:
      rs.UpdateInt(i, std::stoi(text));
      break;
    case TKind::kBigInt:
      rs.UpdateLong(i, std::stoll(text));
      break;
    case TKind::kDouble:
      rs.UpdateDouble(i, std::strtod(text.c_str(), nullptr));
      break;
    case TKind::kSingle:
      rs.UpdateFloat(i, std::strtof(text.c_str(), nullptr));
      break;
    case TKind::kDate:
      rs.UpdateDate(i, Moment(text));
      break;
    case TKind::kTimestamp:
    case TKind::kOffsetTimestamp:
    case TKind::kFractionTimestamp:
      rs.UpdateTimestamp(i, Moment(text));
      break;
    case TKind::kBinary:
      rs.UpdateBytes(i, TByteDynArray(text.begin(), text.end()));
      break;
    default:
      rs.UpdateString(i, text);
      break;  // texts and decimals as typed
  }
}

void SetOnField(TField& field, const TLayerSet& set) {
  const std::string& text = set.Value.Text;
  if (set.Value.Null) {
    field.Clear();
    return;
  }
  switch (set.Column.Kind) {
    case TKind::kInt:
      field.SetAsInteger(std::stoi(text));
      break;
    case TKind::kDouble:
    case TKind::kSingle:
      field.SetAsFloat(std::strtod(text.c_str(), nullptr));
      break;
    case TKind::kDate:
    case TKind::kTimestamp:
    case TKind::kOffsetTimestamp:
    case TKind::kFractionTimestamp:
      field.SetAsDateTime(Moment(text));
      break;
    default:
      field.SetAsString(text);
      break;  // texts, bytes, big integers, decimals
  }
}

// What a step of the layer ended with.
struct TLayerResult {
  bool Raised = false;
  bool Unexpected = false;  // an exception the layer does not raise
  std::string Message;
};

// Runs a step of the layer; on an exception the clean-up puts the path
// back where it can take the next step.
TLayerResult Guarded(const std::function<void()>& step, const std::function<void()>& cleanUp) {
  TLayerResult result;
  try {
    step();
    return result;
  } catch (const Exception& e) {
    result.Raised = true;
    result.Message = e.Message().empty() ? "(no message)" : e.Message();
  } catch (const std::exception& e) {
    result.Raised = true;
    result.Unexpected = true;
    result.Message = e.what();
  }
  try {
    cleanUp();
  } catch (...) {
  }
  return result;
}

// A value the layer shows, in the form its kind is read in: integers,
// texts and bytes as texts, other numbers as a double, dates and moments
// as a TDateTime.
struct TShown {
  bool Null = false;
  std::string Text{};
  double Number = 0;
  TDateTime Moment = 0;
  // The getter of a date raised: the value is one no TDateTime holds.
  bool NoDayCount = false;
};

// Whether the client's text of a date names one no TDateTime holds: a date
// before Christ, or an endless one.
bool HasNoDayCount(const std::string& cell) {
  return cell == "infinity" || cell == "-infinity" ||
         (cell.size() > 3 && cell.compare(cell.size() - 3, 3, " BC") == 0);
}

// The layer's side: a path that opens the query and plays the steps.
class TLayerPath {
 public:
  virtual ~TLayerPath() = default;
  virtual void Open() = 0;
  virtual int Count() = 0;
  // What the layer shows in row `row` (from 1) for the first columns of
  // its result, of the kinds given; false when the row is a deleted one
  // the result keeps.
  virtual bool Shown(int row, const std::vector<TGenColumn>& columns,
                     std::vector<TShown>& shown) = 0;
  virtual TLayerResult Edit(int row, const TSets& sets, const std::function<void()>& meanwhile) = 0;
  // `row` is the new row's place once posted.
  virtual TLayerResult Insert(const TSets& sets, const std::function<void()>& meanwhile,
                              int& row) = 0;
  virtual TLayerResult Delete(int row, const std::function<void()>& meanwhile) = 0;
  virtual TLayerResult Cancel(int row, const TSets& sets) = 0;
  virtual TLayerResult Refresh() = 0;
  // Whether a deleted row keeps its place (the cached result set).
  virtual bool DeletedRowsStay() const = 0;
};

class TResultSetPath : public TLayerPath {
 public:
  TResultSetPath(TDbConnection& connection, std::string select)
      : connection_(connection), select_(std::move(select)) {}
  ~TResultSetPath() override {
    try {
      if (rs_) rs_->Close();
    } catch (...) {
    }
  }

  void Open() override {
    Ref<IDbStatement> statement = connection_.DbcConnection()->CreateStatement();
    statement->SetResultSetConcurrency(raUpdatable);
    rs_ = statement->ExecuteQuery(select_);
  }
  int Count() override { return rs_->Last() ? rs_->GetRow() : 0; }
  bool Shown(int row, const std::vector<TGenColumn>& columns, std::vector<TShown>& shown) override {
    Reach(row);
    if (rs_->RowDeleted()) return false;
    shown.clear();
    for (size_t k = 0; k < columns.size(); ++k) {
      const int i = static_cast<int>(k) + 1;
      TShown value;
      value.Null = rs_->IsNull(i);
      if (!value.Null) switch (columns[k].Kind) {
          case TKind::kInt:
          case TKind::kBigInt:
            value.Text = std::to_string(rs_->GetLong(i));
            break;
          case TKind::kBinary: {
            const TByteDynArray bytes = rs_->GetBytes(i);
            value.Text.assign(bytes.begin(), bytes.end());
            break;
          }
          case TKind::kDecimal:
          case TKind::kDouble:
            value.Number = rs_->GetDouble(i);
            break;
          case TKind::kSingle:
            value.Number = rs_->GetFloat(i);
            break;
          case TKind::kDate:
            try {
              value.Moment = rs_->GetDate(i);
            } catch (const Exception&) {
              value.NoDayCount = true;
            }
            break;
          case TKind::kTimestamp:
          case TKind::kOffsetTimestamp:
          case TKind::kFractionTimestamp:
            value.Moment = rs_->GetTimestamp(i);
            break;
          default:
            value.Text = rs_->GetString(i);
            break;
        }
      shown.push_back(value);
    }
    return true;
  }
  TLayerResult Edit(int row, const TSets& sets, const std::function<void()>& meanwhile) override {
    return Guarded(
        [&] {
          Reach(row);
          for (const TLayerSet& set : sets) SetOnResult(*rs_, set);
          meanwhile();
          rs_->UpdateRow();
        },
        [&] { rs_->CancelRowUpdates(); });
  }
  TLayerResult Insert(const TSets& sets, const std::function<void()>& meanwhile,
                      int& row) override {
    return Guarded(
        [&] {
          rs_->MoveToInsertRow();
          for (const TLayerSet& set : sets) SetOnResult(*rs_, set);
          meanwhile();
          rs_->InsertRow();
          row = rs_->GetRow();
        },
        [&] { rs_->MoveToCurrentRow(); });
  }
  TLayerResult Delete(int row, const std::function<void()>& meanwhile) override {
    return Guarded(
        [&] {
          Reach(row);
          meanwhile();
          rs_->DeleteRow();
        },
        [] {});
  }
  TLayerResult Cancel(int row, const TSets& sets) override {
    return Guarded(
        [&] {
          Reach(row);
          for (const TLayerSet& set : sets) SetOnResult(*rs_, set);
          rs_->CancelRowUpdates();
        },
        [] {});
  }
  TLayerResult Refresh() override {
    return Guarded(
        [&] {
          rs_->Close();
          rs_ = nullptr;
          Open();
        },
        [] {});
  }
  bool DeletedRowsStay() const override { return true; }

 private:
  void Reach(int row) {
    if (!rs_->MoveAbsolute(row))
      throw std::runtime_error("the result has no row " + std::to_string(row));
  }
  TDbConnection& connection_;
  std::string select_;
  Ref<IDbResultSet> rs_;
};

class TDatasetPath : public TLayerPath {
 public:
  TDatasetPath(TDbConnection& connection, std::string select)
      : connection_(connection), select_(std::move(select)) {}
  ~TDatasetPath() override {
    try {
      if (query_) query_->Close();
    } catch (...) {
    }
  }

  void Open() override {
    query_ = std::make_unique<TDbQuery>(nullptr);
    query_->SetConnection(&connection_);
    query_->SQL()->SetText(select_);
    query_->Open();
  }
  int Count() override { return query_->RecordCount(); }
  bool Shown(int row, const std::vector<TGenColumn>& columns, std::vector<TShown>& shown) override {
    Reach(row);
    shown.clear();
    for (size_t k = 0; k < columns.size(); ++k) {
      const TField& field = *query_->Fields()->Fields(static_cast<int>(k));
      TShown value;
      value.Null = field.IsNull();
      if (!value.Null) switch (columns[k].Kind) {
          case TKind::kDecimal:
          case TKind::kDouble:
          case TKind::kSingle:
            value.Number = field.AsFloat();
            break;
          case TKind::kUnsignedBigInt:
          case TKind::kUnsignedInt:
          case TKind::kWideDecimal:
          case TKind::kMoney:
            // (A field of more digits than a double holds may show the
            // nearest double: compared as a number, no text.)
            value.Number = field.AsFloat();
            break;
          case TKind::kDate:
          case TKind::kTimestamp:
          case TKind::kOffsetTimestamp:
          case TKind::kFractionTimestamp:
            try {
              value.Moment = field.AsDateTime();
            } catch (const Exception&) {
              value.NoDayCount = true;
            }
            break;
          default:
            value.Text = field.AsString();
            break;  // integers, texts, bytes
        }
      shown.push_back(value);
    }
    return true;
  }
  TLayerResult Edit(int row, const TSets& sets, const std::function<void()>& meanwhile) override {
    return Guarded(
        [&] {
          Reach(row);
          query_->Edit();
          for (const TLayerSet& set : sets) SetOnField(Field(set), set);
          meanwhile();
          query_->Post();
        },
        [&] { Settle(); });
  }
  TLayerResult Insert(const TSets& sets, const std::function<void()>& meanwhile,
                      int& row) override {
    return Guarded(
        [&] {
          query_->Append();
          for (const TLayerSet& set : sets) SetOnField(Field(set), set);
          meanwhile();
          query_->Post();
          row = query_->RecNo();
        },
        [&] { Settle(); });
  }
  TLayerResult Delete(int row, const std::function<void()>& meanwhile) override {
    return Guarded(
        [&] {
          Reach(row);
          meanwhile();
          query_->Delete();
        },
        [&] { Settle(); });
  }
  TLayerResult Cancel(int row, const TSets& sets) override {
    return Guarded(
        [&] {
          Reach(row);
          query_->Edit();
          for (const TLayerSet& set : sets) SetOnField(Field(set), set);
          query_->Cancel();
        },
        [&] { Settle(); });
  }
  TLayerResult Refresh() override {
    return Guarded([&] { query_->Refresh(); }, [] {});
  }
  bool DeletedRowsStay() const override { return false; }

 private:
  void Reach(int row) {
    query_->SetRecNo(row);
    if (query_->RecNo() != row)
      throw std::runtime_error("the dataset has no record " + std::to_string(row));
  }
  TField& Field(const TLayerSet& set) { return *query_->Fields()->Fields(set.Index - 1); }
  void Settle() {
    if (query_->State() == dsEdit || query_->State() == dsInsert) query_->Cancel();
  }
  TDbConnection& connection_;
  std::string select_;
  std::unique_ptr<TDbQuery> query_;
};

enum class TOutcome { kMustPost, kMustRefuse, kEither };

// What a post must leave.
struct TExpectation {
  TOutcome Outcome = TOutcome::kMustPost;
  std::string Why;  // why a refusal is required or allowed
  // Edits and deletes: the model rows the post may reach (rows the result
  // shows alike); inserts: none.
  std::vector<int> Targets;
  bool Remove = false;
  // Edits: the columns set, with the values the engine stores; inserts:
  // the whole new row.
  std::vector<std::pair<int, std::optional<std::string>>> Changes;
  TPattern Inserted;
  // Every value set equals the one the layer holds: the layer may post
  // nothing and leave the table as it is.
  bool NoOp = false;

  void Require(TOutcome outcome, const std::string& why) {
    if (outcome == TOutcome::kMustRefuse && Outcome != TOutcome::kMustRefuse) {
      Outcome = outcome;
      Why = why;
    } else if (outcome == TOutcome::kEither && Outcome == TOutcome::kMustPost) {
      Outcome = outcome;
      Why = why;
    }
  }
};

struct TModelRow {
  int Id;
  TCells Cells;
};

class TScenarioRun {
 public:
  TScenarioRun(const TEngineProfile& engine, TClientJudge& judge, const TGenDialect& dialect,
               const TGenNames& names, const TScenario& scenario)
      : engine_(engine),
        judge_(judge),
        dialect_(dialect),
        names_(names),
        s_(scenario),
        t_(scenario.Table) {}

  TVerdict Go() {
    try {
      Prepare();
      if (!verdict_.Failed) OpenLayer();
      if (!verdict_.Failed) MapPositions();
      if (!verdict_.Failed) CheckShown();
      for (size_t i = 0; i < s_.Steps.size() && !verdict_.Failed; ++i) {
        step_ = static_cast<int>(i);
        Play(s_.Steps[i]);
        if (!verdict_.Failed) CheckShown();
        if (!verdict_.Failed) CheckOtherTables();
      }
    } catch (const std::exception& e) {
      Fail("generator error", e.what());
    }
    CloseLayer();
    return verdict_;
  }

 private:
  // --- The judge ---------------------------------------------------------------

  bool Exec(const std::string& sql) { return judge_.Exec(sql); }
  std::vector<TCells> Read(const std::string& sql) {
    std::vector<TCells> rows;
    for (const std::string& row : judge_.Rows(sql)) rows.push_back(Split(row));
    return rows;
  }
  std::vector<TCells> ReadTable() {
    std::vector<TCells> rows = Read(dialect_.SelectAll(t_, names_.Table));
    for (const TCells& row : rows)
      if (row.size() != t_.Columns.size())
        throw std::runtime_error("the client read a row of " + std::to_string(row.size()) +
                                 " values: " + Printable(row));
    return rows;
  }
  const TGenColumn& Column(int i) const { return t_.Columns[static_cast<size_t>(i)]; }
  bool IsKey(int i) const { return std::find(t_.Key.begin(), t_.Key.end(), i) != t_.Key.end(); }
  bool IsFilledKey(int i) const {
    return !t_.Key.empty() && t_.Key.front() == i && t_.Fill != TKeyFill::kNone;
  }
  // A cell as the value a literal names.
  TGenValue FromCell(int i, const std::string& cell) const {
    if (cell == kNullText) return Null();
    if (Column(i).Kind == TKind::kBinary) return V(dialect_.Bytes(cell));
    return IsText(Column(i).Kind) ? U(cell) : V(cell);
  }
  // "c = <literal>" (or IS NULL) for each column, joined by AND.
  std::string Equal(const std::vector<int>& columns, const TCells& cells) const {
    std::string where;
    for (int i : columns) {
      const std::string& cell = cells[static_cast<size_t>(i)];
      where +=
          (where.empty() ? "" : " AND ") + TGenDialect::ColumnName(i) +
          (cell == kNullText ? " IS NULL" : " = " + dialect_.Literal(Column(i), FromCell(i, cell)));
    }
    return where;
  }
  long Count(const std::string& where) {
    const std::vector<TCells> rows = Read("SELECT " + dialect_.Read(TGenColumn{}, "COUNT(*)") +
                                          " FROM " + names_.Table + " WHERE " + where);
    return rows.empty() ? 0 : std::stol(rows[0][0]);
  }

  // The value as the engine stores it in the column, or nullopt when it
  // refuses it (the client writes it into the scratch twin).
  std::optional<std::string> Stored(int i, const TGenValue& value) {
    if (value.Null) return std::string(kNullText);
    const std::string key = std::to_string(i) + (value.Utf8 ? '\x02' : '\x01') + value.Text;
    if (const auto found = stored_.find(key); found != stored_.end()) return found->second;
    const std::string column = TGenDialect::ColumnName(i);
    Exec("DELETE FROM " + names_.Scratch);
    if (s_.Session.StrictMode) Exec("SET SESSION sql_mode = 'STRICT_ALL_TABLES'");
    const bool ok = Exec("INSERT INTO " + names_.Scratch + " (" + column + ") VALUES (" +
                         dialect_.Literal(Column(i), value) + ")");
    if (s_.Session.StrictMode) Exec("SET SESSION sql_mode = ''");
    std::optional<std::string> result;
    if (ok) {
      const std::vector<TCells> rows =
          Read("SELECT " + dialect_.Read(Column(i), column) + " FROM " + names_.Scratch);
      if (rows.size() != 1)
        throw std::runtime_error("the scratch table holds " + std::to_string(rows.size()) +
                                 " rows");
      result = rows[0][0];
    }
    stored_[key] = result;
    return result;
  }
  // A row as the layer reads it: where the path's texts cannot hold a
  // zero byte, a text ends at its first one.
  TCells Held(TCells cells) const {
    if (engine_.TextHoldsZeroByte) return cells;
    for (size_t i = 0; i < cells.size(); ++i)
      if (IsText(t_.Columns[i].Kind) && cells[i] != kNullText)
        if (const size_t zero = cells[i].find('\0'); zero != std::string::npos)
          cells[i].resize(zero);
    return cells;
  }
  // The value as the engine stores it when the layer writes it (nullopt:
  // refused): an empty text or empty bytes are a value of length 0 on
  // every path and cursor.
  std::optional<std::string> LayerValue(int i, const TGenValue& value) { return Stored(i, value); }
  // Whether the layer holds `stored` where it holds `seen` (a path that
  // shows floats rounded cannot tell them apart).
  bool Holds(int i, const std::optional<std::string>& stored, const std::string& seen) const {
    if (stored == seen) return true;
    const TKind kind = Column(i).Kind;
    if (!stored || !engine_.Generator.FloatsShownRounded || *stored == kNullText ||
        seen == kNullText || (kind != TKind::kDouble && kind != TKind::kSingle))
      return false;
    const double a = std::strtod(stored->c_str(), nullptr), b = std::strtod(seen.c_str(), nullptr);
    if (std::isinf(a) || std::isinf(b)) return a == b;
    return std::abs(a - b) <= 1e-14 * std::abs(b);
  }
  // Whether the value is a text longer than its column.
  bool PastWidth(int i, const TGenValue& value) const {
    const TGenColumn& c = Column(i);
    if (value.Null || (c.Kind != TKind::kVarchar && c.Kind != TKind::kChar)) return false;
    // (cp1250: a byte a character.)
    return (value.Utf8 ? Characters(value.Text) : static_cast<int>(value.Text.size())) > c.Width;
  }

  // --- Setting up ----------------------------------------------------------------

  void Prepare() {
    // The client waits for a lock a few seconds at most (SQLite's client
    // and Firebird's layer set theirs): a statement that hangs fails.
    switch (dialect_.Family()) {
      case TFamily::kMariaDB:
        Exec("SET SESSION sql_mode = '', lock_wait_timeout = 10, innodb_lock_wait_timeout = 10");
        break;
      case TFamily::kPostgreSQL:
        Exec("SET lock_timeout = '10s'");
        Exec(s_.Session.Prague ? "SET TimeZone = 'Europe/Prague'" : "RESET TimeZone");
        break;
      default:
        break;
    }
    for (const std::string& sql : dialect_.Drop(names_)) Exec(sql);
    for (const std::string& sql : dialect_.Create(t_, names_))
      if (!Exec(sql)) {
        Fail("generator error", "the engine refuses " + sql + ": " + judge_.Error);
        return;
      }
    // A row the engine refuses (a key it holds already) is left out.
    for (const std::vector<TGenValue>& row : s_.Rows)
      Exec(dialect_.InsertRow(t_, names_.Table, row));
    for (const TCells& cells : ReadTable()) model_.push_back({nextId_++, cells});
    logRows_ = t_.LogTrigger ? LogRows() : 0;
  }

  // The rows the log trigger wrote.
  long LogRows() {
    const std::vector<TCells> rows =
        Read("SELECT " + dialect_.Read(TGenColumn{}, "COUNT(*)") + " FROM " + names_.Log);
    return rows.empty() ? -1 : std::stol(rows[0][0]);
  }
  // After every step, the other tables the scenario touches: the log
  // trigger wrote a row for each row the layer inserted, and the second
  // table of a join holds its one row.
  void CheckOtherTables() {
    if (t_.LogTrigger && LogRows() != logRows_)
      Fail("another table is not as the user's steps made it",
           "the log trigger's table holds " + std::to_string(LogRows()) + " rows, the model " +
               std::to_string(logRows_));
    const std::vector<TCells> second =
        Read("SELECT " + dialect_.Read(TGenColumn{}, "n") + " FROM " + names_.Second);
    if (second.size() != 1 || second[0].size() != 1 || second[0][0] != "1")
      Fail("another table is not as the user's steps made it",
           "the second table of the join holds " + std::to_string(second.size()) +
               " rows, not its one row");
  }

  void OpenLayer() {
    query_ = dialect_.Select(t_, s_.Query, names_, false);
    try {
      connection_ = std::make_unique<TDbConnection>(nullptr);
      engine_.SetUpComponent(*connection_);
      if (s_.Session.Utf8) {
        TStringList properties;
        properties.Assign(connection_->Properties());
        properties.SetValues("codepage", engine_.Generator.Utf8CodePage);
        connection_->SetProperties(&properties);
      }
      connection_->Connect();
      std::vector<std::string> session;
      if (s_.Session.StrictMode) session.push_back("SET SESSION sql_mode = 'STRICT_ALL_TABLES'");
      if (s_.Session.Prague) session.push_back("SET TimeZone = 'Europe/Prague'");
      for (const std::string& sql : session)
        connection_->DbcConnection()->CreateStatement()->ExecuteUpdate(sql);
      if (s_.Dataset)
        path_ = std::make_unique<TDatasetPath>(*connection_, query_);
      else
        path_ = std::make_unique<TResultSetPath>(*connection_, query_);
      path_->Open();
    } catch (const Exception& e) {
      Fail("the query did not open", query_ + ": " + e.Message());
    }
  }

  void CloseLayer() {
    try {
      path_.reset();
      if (connection_) connection_->Disconnect();
    } catch (...) {
    }
    connection_.reset();
  }

  std::vector<int> Selected() const {
    std::vector<int> columns = s_.Query.Columns;
    if (columns.empty())
      for (size_t i = 0; i < t_.Columns.size(); ++i) columns.push_back(static_cast<int>(i));
    return columns;
  }

  // Which model row each row of the layer's result is: the client runs the
  // same query, which gives the same rows in the same order.
  void MapPositions() {
    const std::vector<TCells> rows = Read(dialect_.Select(t_, s_.Query, names_, true));
    const int count = path_->Count();
    seen_.clear();
    for (const TModelRow& m : model_) seen_[m.Id] = Held(m.Cells);
    if (count != static_cast<int>(rows.size())) {
      Fail("the layer read other rows than the engine", "the layer read " + std::to_string(count) +
                                                            " rows of " + query_ + ", the engine " +
                                                            std::to_string(rows.size()));
      return;
    }
    // Each row the layer shows is the model row whose values it shows (the
    // engine may order rows the query leaves in a tie otherwise for the
    // client's reading of them); the rows it shows alike are a group.
    const std::vector<int> selected = Selected();
    std::vector<TGenColumn> columns;
    for (int i : selected) columns.push_back(Column(i));
    positions_.clear();
    groups_.clear();
    std::set<int> taken;
    std::vector<TShown> shown;
    for (int place = 1; place <= count; ++place) {
      std::vector<int> matches;
      path_->Shown(place, columns, shown);
      for (const TModelRow& m : model_) {
        const TCells held = Held(m.Cells);
        bool same = true;
        for (size_t k = 0; k < selected.size() && same; ++k)
          same = ShowsCell(selected[k], held[static_cast<size_t>(selected[k])], shown[k]);
        if (same) matches.push_back(m.Id);
      }
      if (matches.empty()) {
        TCells row;
        for (size_t n = 0; n < selected.size(); ++n) row.push_back(ShownText(columns[n], shown[n]));
        Fail("the layer shows other values than the table holds",
             "row " + std::to_string(place) + " of " + query_ + " shows " + Printable(row) +
                 ", which no row of the table holds\n" + Compare(Cells(model_), rows));
        return;
      }
      int chosen = matches.front();
      for (int id : matches)
        if (!taken.count(id)) {
          chosen = id;
          break;
        }
      taken.insert(chosen);
      positions_.push_back(chosen);
      groups_.push_back(matches);
    }
  }

  // --- What the layer shows ------------------------------------------------------

  // Whether the layer's value of column i shows the cell the model holds
  // for it (as the client reads it).
  bool ShowsCell(int i, const std::string& cell, const TShown& shown) const {
    const TGenColumn& c = Column(i);
    // (A zero date is shown as none.)
    if (cell.rfind("0000-", 0) == 0 && !IsText(c.Kind)) return true;
    if (cell == kNullText || shown.Null) return cell == kNullText && shown.Null;
    // (A date no TDateTime holds is read as one, or refused by the getter;
    // what it shows then is not judged.)
    if (c.Kind == TKind::kDate && (HasNoDayCount(cell) || shown.NoDayCount))
      return HasNoDayCount(cell);
    switch (c.Kind) {
      case TKind::kInt:
      case TKind::kBigInt:
        return shown.Text == cell;
      case TKind::kBinary:
        return shown.Text == dialect_.Bytes(cell);
      case TKind::kDecimal:
      case TKind::kDouble:
      case TKind::kSingle: {
        const double number = std::strtod(cell.c_str(), nullptr);
        // (NaN is no number equal to itself; an infinity is no number
        // near another.)
        if (std::isnan(number) || std::isnan(shown.Number))
          return std::isnan(number) && std::isnan(shown.Number);
        if (std::isinf(number) && std::isinf(shown.Number)) return shown.Number == number;
        // (Firebird's client reads a float as a text of 16 digits, SQLite's
        // printf may miss the last.)
        if ((engine_.Generator.FloatsShownRounded || dialect_.Family() == TFamily::kFirebird ||
             dialect_.Family() == TFamily::kSQLite) &&
            c.Kind != TKind::kDecimal)
          return std::abs(shown.Number - number) <= 1e-14 * std::abs(number);
        return c.Kind == TKind::kSingle
                   ? static_cast<float>(shown.Number) == static_cast<float>(number)
                   : shown.Number == number;
      }
      case TKind::kDate:
      case TKind::kTimestamp:
      case TKind::kOffsetTimestamp:
        // (The fraction of a second of a moment the server filled aside.)
        return std::abs(shown.Moment - Moment(cell)) < 1.0 / 86400;
      case TKind::kFractionTimestamp:
        // (To the millisecond, which a TDateTime holds.)
        return std::abs(shown.Moment - Moment(cell)) < 0.501 / 86400e3;
      case TKind::kUnsignedBigInt:
      case TKind::kUnsignedInt:
      case TKind::kWideDecimal:
      case TKind::kMoney:
        if (shown.Text.empty()) {
          const double number = std::strtod(Canonical(c.Kind, cell).c_str(), nullptr);
          return std::abs(shown.Number - number) <= 1e-15 * std::abs(number);
        }
        return Canonical(c.Kind, shown.Text) == Canonical(c.Kind, cell);
      default: {
        std::string text = s_.Session.Utf8 ? shown.Text : Cp1250ToUtf8(shown.Text);
        // (A path whose texts may end at a zero byte may also show it.)
        if (!engine_.TextHoldsZeroByte && cell.find('\0') == std::string::npos)
          text = text.substr(0, text.find('\0'));
        std::string expected = cell;
        if (c.Kind == TKind::kChar) {
          // (A CHAR is shown with or without its trailing blanks.)
          while (!text.empty() && text.back() == ' ') text.pop_back();
          while (!expected.empty() && expected.back() == ' ') expected.pop_back();
        }
        return Canonical(c.Kind, text) == Canonical(c.Kind, expected);
      }
    }
  }
  std::string ShownText(const TGenColumn& column, const TShown& shown) const {
    if (shown.Null) return kNullText;
    if (WideNumber(column.Kind) && shown.Text.empty()) {
      char text[40];
      std::snprintf(text, sizeof text, "%.17g", shown.Number);
      return text;
    }
    switch (column.Kind) {
      case TKind::kDecimal:
      case TKind::kDouble:
      case TKind::kSingle: {
        char text[40];
        std::snprintf(text, sizeof text, "%.17g", shown.Number);
        return text;
      }
      case TKind::kDate:
      case TKind::kTimestamp:
      case TKind::kOffsetTimestamp:
        return FormatDateTime("yyyy-mm-dd hh:nn:ss", shown.Moment);
      case TKind::kFractionTimestamp: {
        // (To the microsecond.)
        const double day = std::floor(shown.Moment);
        const long long micros = std::llround(std::abs(shown.Moment - day) * 86400e6);
        char fraction[16];
        std::snprintf(fraction, sizeof fraction, ".%06lld", micros % 1000000);
        return FormatDateTime("yyyy-mm-dd hh:nn:ss", shown.Moment) + fraction;
      }
      case TKind::kBinary:
        return shown.Text;
      default:
        return IsText(column.Kind) && !s_.Session.Utf8 ? Cp1250ToUtf8(shown.Text) : shown.Text;
    }
  }

  // After the layer opened the query and after every step: the layer
  // shows as many rows as the result holds, and each row the columns of
  // the model row it is (as the layer read or posted them).
  void CheckShown() {
    const std::vector<int> selected = Selected();
    std::vector<TGenColumn> columns;
    for (int i : selected) columns.push_back(Column(i));
    const int count = path_->Count();
    if (count != static_cast<int>(positions_.size())) {
      Fail("the layer shows other rows than the table holds",
           "the layer shows " + std::to_string(count) + " rows, the model " +
               std::to_string(positions_.size()));
      return;
    }
    std::vector<TShown> shown;
    for (size_t p = 0; p < positions_.size(); ++p) {
      const int id = positions_[p];
      const auto seen = seen_.find(id);
      if (id < 0 || seen == seen_.end()) continue;
      if (!path_->Shown(static_cast<int>(p) + 1, columns, shown)) {
        Fail("the layer shows other rows than the table holds",
             "row " + std::to_string(p + 1) + " is shown deleted");
        return;
      }
      for (size_t k = 0; k < selected.size(); ++k) {
        const std::string& cell = seen->second[static_cast<size_t>(selected[k])];
        if (ShowsCell(selected[k], cell, shown[k])) continue;
        // A key a trigger changed, which the path may read back or not.
        const TGenColumn& c = Column(selected[k]);
        if (IsFilledKey(selected[k]) && t_.Fill == TKeyFill::kPlusTrigger && !shown[k].Null &&
            cell != kNullText && shown[k].Text == std::to_string(std::stol(cell) + 100))
          continue;
        // (A shape the path leaves out.)
        if (c.ComputedFrom >= 0 && inserted_.count(id) &&
            ShapeSkipped(engine_, s_.Dataset, "computed column shown after an insert"))
          continue;
        TCells row;
        for (size_t n = 0; n < selected.size(); ++n) row.push_back(ShownText(columns[n], shown[n]));
        Fail("the layer shows other values than the table holds",
             "row " + std::to_string(p + 1) + ", column " + TGenDialect::ColumnName(selected[k]) +
                 ": the layer shows " + Printable(row) + "\nthe model holds " +
                 Printable(seen->second));
        return;
      }
    }
  }

  // --- Steps -----------------------------------------------------------------------

  TModelRow* Find(int id) {
    for (TModelRow& m : model_)
      if (m.Id == id) return &m;
    return nullptr;
  }
  // The place (from 1) the step aims at, or 0 when it aims at none.
  int Place(const TGenStep& step) const {
    int place = step.Row;
    if (place == 0) {
      const auto at = std::find(positions_.begin(), positions_.end(), lastInserted_);
      place = lastInserted_ >= 0 && at != positions_.end()
                  ? static_cast<int>(at - positions_.begin()) + 1
                  : 0;
    }
    if (place < 1 || place > static_cast<int>(positions_.size())) return 0;
    const int id = positions_[static_cast<size_t>(place - 1)];
    if (id < 0) return 0;
    for (const TModelRow& m : model_)
      if (m.Id == id) return place;
    return 0;
  }
  TSets LayerSets(const std::vector<std::pair<int, TGenValue>>& sets) const {
    const std::vector<int> selected = Selected();
    TSets out;
    for (const auto& [column, value] : sets) {
      const auto at = std::find(selected.begin(), selected.end(), column);
      if (at == selected.end() || column >= static_cast<int>(t_.Columns.size())) continue;
      // The program hands the layer texts in the session's code page.
      TGenValue typed = value;
      if (IsText(Column(column).Kind) && !typed.Null && typed.Utf8 != s_.Session.Utf8)
        typed.Text = s_.Session.Utf8 ? Cp1250ToUtf8(typed.Text) : Utf8ToCp1250(typed.Text);
      typed.Utf8 = false;
      out.push_back({static_cast<int>(at - selected.begin()) + 1, Column(column), typed});
    }
    return out;
  }

  void Play(const TGenStep& step) {
    current_ = &step;
    switch (step.Kind) {
      case TStepKind::kRefresh: {
        const TLayerResult result = path_->Refresh();
        if (result.Raised) {
          Fail(result.Unexpected ? "unexpected exception" : "refresh raised", result.Message);
          return;
        }
        MapPositions();
        return;
      }
      case TStepKind::kCancel: {
        const int place = Place(step);
        const TSets sets = LayerSets(step.Sets);
        if (place == 0 || sets.empty()) return;
        const TLayerResult result = path_->Cancel(place, sets);
        // A text past its width may be refused as it is set.
        const bool pastWidth =
            std::any_of(step.Sets.begin(), step.Sets.end(),
                        [&](const auto& set) { return PastWidth(set.first, set.second); });
        if (result.Raised && (result.Unexpected || !pastWidth)) {
          Fail(result.Unexpected ? "unexpected exception" : "cancel raised", result.Message);
          return;
        }
        const std::vector<TCells> after = ReadTable();
        if (!SameRows(after, Cells(model_)))
          Fail("cancel changed the table", Compare(Cells(model_), after));
        return;
      }
      default:
        Post(step);
        return;
    }
  }

  static std::vector<TCells> Cells(const std::vector<TModelRow>& rows) {
    std::vector<TCells> cells;
    for (const TModelRow& m : rows) cells.push_back(m.Cells);
    return cells;
  }
  static bool SameRows(std::vector<TCells> a, std::vector<TCells> b) {
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b;
  }

  // The rule by which the layer must reach the row it shows at `place`
  // (model row `id`).
  void Locate(TExpectation& e, int place, int id) {
    const TModelRow& row = *Find(id);
    if (s_.Query.Join != TJoin::kNone) {
      e.Require(TOutcome::kMustRefuse, "a query over two tables");
      return;
    }
    // The rows of the group the result shows alike.
    std::vector<TCells> seen;
    for (int other : groups_[static_cast<size_t>(place - 1)])
      if (const TModelRow* m = Find(other))
        if (std::find(seen.begin(), seen.end(), m->Cells) == seen.end()) {
          seen.push_back(m->Cells);
          e.Targets.push_back(other);
        }
    if (std::find(e.Targets.begin(), e.Targets.end(), id) == e.Targets.end())
      e.Targets.push_back(id);
    if (e.Targets.size() > 1) e.Require(TOutcome::kEither, "rows the result shows alike");
    if (inserted_.count(id) &&
        (t_.Fill == TKeyFill::kPlusTrigger || t_.Fill == TKeyFill::kGeneratorTrigger) &&
        TriggerKeyUnknown())
      e.Require(TOutcome::kEither, "a new row whose key a trigger set");
    const std::vector<int> selected = Selected();
    const bool keyShown = !t_.Key.empty() && std::all_of(t_.Key.begin(), t_.Key.end(), [&](int k) {
      return std::find(selected.begin(), selected.end(), k) != selected.end();
    });
    if (keyShown) {
      for (int k : t_.Key)
        if (!Exact(k, row.Cells[static_cast<size_t>(k)], true)) {
          e.Require(TOutcome::kEither, "a key value the path may not locate by");
          return;
        }
      return;
    }
    // Located by its values: the exact ones must single the row out.
    std::vector<int> exact;
    for (int i : selected)
      if (Exact(i, row.Cells[static_cast<size_t>(i)], false)) exact.push_back(i);
    if (exact.empty()) {
      e.Require(TOutcome::kEither, "no column of the result locates the row exactly");
    } else if (Count(Equal(exact, row.Cells)) != 1) {
      e.Require(TOutcome::kEither, "the exact columns do not single the row out");
    }
  }
  // Whether the path may not read back a key a trigger set (SQLite's
  // trigger changes the row after it is stored).
  bool TriggerKeyUnknown() const {
    return engine_.Generator.TriggerKeysUnknown || dialect_.Family() == TFamily::kSQLite;
  }
  // Whether a key column holds floats (whose literals the engine may
  // compare otherwise than the values it stores).
  bool InexactKey() const {
    return std::any_of(t_.Key.begin(), t_.Key.end(), [&](int k) {
      return Column(k).Kind == TKind::kDouble || Column(k).Kind == TKind::kSingle;
    });
  }
  // Whether a column's value locates its row on this path; beyond a key,
  // only the plainest kinds count.
  bool Exact(int i, const std::string& cell, bool key) const {
    const TKind kind = Column(i).Kind;
    const auto& inexact = engine_.Generator.InexactKinds;
    if (std::find(inexact.begin(), inexact.end(), kind) != inexact.end()) return false;
    if (cell.find('\0') != std::string::npos && !engine_.TextHoldsZeroByte) return false;
    if (cell.rfind("0000-", 0) == 0) return false;  // a zero date
    if (Column(i).ComputedFrom >= 0) return false;
    switch (kind) {
      case TKind::kInt:
      case TKind::kBigInt:
      case TKind::kVarchar:
      case TKind::kChar:
      case TKind::kDate:
        return true;
      case TKind::kTimestamp:
      case TKind::kOffsetTimestamp:
      case TKind::kDecimal:
        return key;
      default:
        return false;
    }
  }

  // The value of set column i as the engine stores it (into `e`).
  void Change(TExpectation& e, int i, const TGenValue& value) {
    const std::string name = TGenDialect::ColumnName(i);
    const std::optional<std::string> stored = LayerValue(i, value);
    if (stored == kNullText && (Column(i).NotNull || IsKey(i))) {
      e.Require(TOutcome::kMustRefuse, "NULL in NOT NULL column " + name);
      e.Changes.push_back({i, std::nullopt});
      return;
    }
    if (!stored) e.Require(TOutcome::kMustRefuse, "the engine refuses the value of " + name);
    if (IsFilledKey(i) && engine_.Generator.FilledKeysReadOnly)
      e.Require(TOutcome::kEither, "a key the path reports read-only");
    if (PastWidth(i, value)) e.Require(TOutcome::kEither, "a text past the width of " + name);
    e.Changes.push_back({i, stored});
  }

  // The rows another program leaves once the layer read the row.
  void Other(const TGenStep& step, int id) {
    if (step.Other == TOther::kNone) return;
    const TModelRow* row = Find(id);
    if (!row) return;
    const std::string where = " WHERE " + Equal(t_.Key, row->Cells);
    if (step.Other == TOther::kDelete) {
      Exec("DELETE FROM " + names_.Table + where);
    } else {
      const auto& [column, value] = step.OtherSet;
      Exec("UPDATE " + names_.Table + " SET " + TGenDialect::ColumnName(column) + " = " +
           dialect_.Literal(Column(column), value) + where);
    }
    // The model takes the other program's rows.
    const std::vector<TCells> after = ReadTable();
    std::vector<TCells> left = after;
    std::vector<TModelRow> kept;
    std::vector<int> gone;
    for (const TModelRow& m : model_) {
      const auto at = std::find(left.begin(), left.end(), m.Cells);
      if (at != left.end()) {
        left.erase(at);
        kept.push_back(m);
      } else {
        gone.push_back(m.Id);
      }
    }
    if (gone.size() > 1 || (gone.size() == 1 && gone[0] != id) || left.size() > gone.size())
      throw std::runtime_error("another program's statement changed other rows");
    if (!gone.empty() && !left.empty()) kept.push_back({id, left[0]});
    model_ = kept;
  }

  void Post(const TGenStep& step) {
    const bool insert = step.Kind == TStepKind::kInsert;
    int place = 0, id = -1;
    if (!insert) {
      place = Place(step);
      if (place == 0) return;
      id = positions_[static_cast<size_t>(place - 1)];
      // (A shape the path leaves out.)
      if (inserted_.count(id) && ShapeSkipped(engine_, s_.Dataset, "edit of a new row")) return;
    }
    const TSets sets = LayerSets(step.Sets);
    if (step.Kind == TStepKind::kEdit && sets.empty()) return;

    TExpectation e;
    std::vector<TModelRow> before;
    std::string generatorError;
    bool expected = false;
    auto expect = [&] {
      try {
        Other(step, id);
        before = model_;
        e = Expect(step, place, id);
      } catch (const std::exception& error) {
        generatorError = error.what();
      }
      expected = true;
    };
    int newPlace = 0;
    TLayerResult result;
    if (insert)
      result = path_->Insert(sets, expect, newPlace);
    else if (step.Kind == TStepKind::kEdit)
      result = path_->Edit(place, sets, expect);
    else
      result = path_->Delete(place, expect);
    if (!generatorError.empty()) throw std::runtime_error(generatorError);
    if (!expected) {
      // The layer raised before the post: nothing another program did.
      before = model_;
      e = Expect(step, place, id);
    }
    Judge(step, e, result, before, place, newPlace);
  }

  TExpectation Expect(const TGenStep& step, int place, int id) {
    TExpectation e;
    if (step.Kind == TStepKind::kInsert) {
      ExpectInsert(e, step);
      return e;
    }
    // Values the layer holds already: posting them may change nothing.
    std::set<int> held;
    if (step.Kind == TStepKind::kEdit)
      if (const auto seen = seen_.find(id); seen != seen_.end())
        for (const auto& [column, value] : step.Sets)
          if (!LayerSets({{column, value}}).empty() &&
              Holds(column, LayerValue(column, value), seen->second[static_cast<size_t>(column)]))
            held.insert(column);
    e.NoOp = step.Kind == TStepKind::kEdit && !held.empty() &&
             held.size() == LayerSets(step.Sets).size();
    if (!Find(id)) {
      e.Require(e.NoOp ? TOutcome::kEither : TOutcome::kMustRefuse,
                "another program deleted the row");
      e.Targets = {id};
      return e;
    }
    Locate(e, place, id);
    if (step.Kind == TStepKind::kDelete) {
      e.Remove = true;
      return e;
    }
    bool keyChanged = false;
    for (const auto& [column, value] : step.Sets) {
      if (LayerSets({{column, value}}).empty()) continue;
      Change(e, column, value);
      // A value the layer holds already, which another program changed
      // since: it may stay the other program's.
      // So may one the layer cannot tell from the value it holds.
      if (held.count(column) &&
          (Find(id)->Cells[static_cast<size_t>(column)] != seen_[id][static_cast<size_t>(column)] ||
           LayerValue(column, value) != seen_[id][static_cast<size_t>(column)]))
        e.Changes.back().second = std::nullopt;
      keyChanged = keyChanged || IsKey(column);
    }
    // A value of the UNIQUE column another row holds is refused.
    for (const auto& [column, stored] : e.Changes) {
      if (column != t_.Unique || !stored || *stored == kNullText) continue;
      TCells changed = Find(id)->Cells, old = changed;
      changed[static_cast<size_t>(column)] = *stored;
      const bool self = old[static_cast<size_t>(column)] != kNullText &&
                        Count(Equal({column}, changed) + " AND " + Equal({column}, old)) > 0;
      if (Count(Equal({column}, changed)) > (self ? 1 : 0))
        e.Require(TOutcome::kMustRefuse, "another row holds the unique value already");
    }
    if (keyChanged && e.Outcome != TOutcome::kMustRefuse) {
      TCells old = Find(id)->Cells, changed = old;
      bool known = true;
      for (const auto& [column, stored] : e.Changes) {
        if (stored) changed[static_cast<size_t>(column)] = *stored;
        known = known && (stored || !IsKey(column));
      }
      if (InexactKey())
        e.Require(TOutcome::kEither, "a key of inexact values may meet another");
      else if (known && Count(Equal(t_.Key, changed) + " AND NOT (" + Equal(t_.Key, old) + ")") > 0)
        e.Require(TOutcome::kMustRefuse, "the engine holds the new key already");
    }
    return e;
  }

  void ExpectInsert(TExpectation& e, const TGenStep& step) {
    if (s_.Query.Join != TJoin::kNone) e.Require(TOutcome::kMustRefuse, "a query over two tables");
    // A result of computed columns only may not name its table (the ODBC
    // driver of SQLite names none for them): such a query is read-only.
    const std::vector<int> selected = Selected();
    if (std::all_of(selected.begin(), selected.end(),
                    [&](int i) { return Column(i).ComputedFrom >= 0; }))
      e.Require(TOutcome::kEither, "a result of computed columns only");
    std::map<int, TGenValue> set;
    for (const auto& [column, value] : step.Sets)
      if (!LayerSets({{column, value}}).empty()) set[column] = value;
    e.Inserted.assign(t_.Columns.size(), std::nullopt);
    for (int i = 0; i < static_cast<int>(t_.Columns.size()); ++i) {
      const TGenColumn& c = Column(i);
      auto& cell = e.Inserted[static_cast<size_t>(i)];
      if (c.ComputedFrom >= 0) continue;
      if (const auto at = set.find(i); at != set.end()) {
        TExpectation one;
        Change(one, i, at->second);
        e.Require(one.Outcome, one.Why);
        cell = one.Changes.front().second;
        if (cell && IsFilledKey(i) && t_.Fill == TKeyFill::kPlusTrigger && *cell != kNullText)
          cell = std::to_string(std::stol(*cell) + 100);
      } else if (IsFilledKey(i)) {
        if (t_.Fill == TKeyFill::kPlusTrigger)
          e.Require(TOutcome::kMustRefuse, "a NULL key (the trigger adds 100 to NULL)");
        cell = kAnyButNull;
      } else if (c.Default == "now") {
        cell = kAnyButNull;
      } else if (!c.Default.empty()) {
        cell = Stored(i, V(c.Default));
      } else if (c.NotNull || IsKey(i)) {
        e.Require(TOutcome::kEither, "an unset NOT NULL column " + TGenDialect::ColumnName(i));
      } else {
        cell = std::string(kNullText);
      }
    }
    // A value of the UNIQUE column the engine holds already is refused.
    if (t_.Unique >= 0) {
      const auto& cell = e.Inserted[static_cast<size_t>(t_.Unique)];
      TCells unique(t_.Columns.size());
      if (cell && *cell != kNullText && *cell != kAnyButNull) {
        unique[static_cast<size_t>(t_.Unique)] = *cell;
        if (Count(Equal({t_.Unique}, unique)) > 0)
          e.Require(TOutcome::kMustRefuse, "the engine holds the unique value already");
      }
    }
    if (e.Outcome == TOutcome::kMustRefuse || t_.Key.empty()) return;
    // A key the engine holds already is refused.
    TCells key(t_.Columns.size());
    for (int k : t_.Key) {
      const auto& cell = e.Inserted[static_cast<size_t>(k)];
      if (!cell || *cell == kAnyButNull) return;  // the server numbers it
      key[static_cast<size_t>(k)] = *e.Inserted[static_cast<size_t>(k)];
    }
    if (InexactKey()) {
      // (The client's text of a float may name another value.)
      e.Require(TOutcome::kEither, "a key of inexact values may meet another");
      return;
    }
    if (Count(Equal(t_.Key, key)) > 0)
      e.Require(TOutcome::kMustRefuse, "the engine holds the key already");
    // SQLite stores the typed key first and its trigger adds 100 after.
    if (dialect_.Family() == TFamily::kSQLite && t_.Fill == TKeyFill::kPlusTrigger &&
        set.count(t_.Key.front())) {
      const std::optional<std::string> typed = Stored(t_.Key.front(), set[t_.Key.front()]);
      if (typed) {
        key[static_cast<size_t>(t_.Key.front())] = *typed;
        if (Count(Equal(t_.Key, key)) > 0)
          e.Require(TOutcome::kMustRefuse, "the engine holds the typed key already");
      }
    }
  }

  static bool Matches(const TPattern& pattern, const TCells& cells) {
    if (pattern.size() != cells.size()) return false;
    for (size_t i = 0; i < cells.size(); ++i) {
      if (!pattern[i]) continue;
      if (*pattern[i] == kAnyButNull ? cells[i] == kNullText : *pattern[i] != cells[i])
        return false;
    }
    return true;
  }
  // The rows of `after` left once every row of `expected` is taken out
  // (nullopt when one of them is missing).
  static std::optional<std::vector<TCells>> Beyond(std::vector<TCells> after,
                                                   const std::vector<TCells>& expected) {
    for (const TCells& row : expected) {
      const auto at = std::find(after.begin(), after.end(), row);
      if (at == after.end()) return std::nullopt;
      after.erase(at);
    }
    return after;
  }

  void Judge(const TGenStep& step, const TExpectation& e, const TLayerResult& result,
             const std::vector<TModelRow>& before, int place, int newPlace) {
    const std::vector<TCells> after = ReadTable();
    const std::vector<TCells> was = Cells(before);
    if (result.Unexpected) {
      Fail("unexpected exception", result.Message);
      return;
    }
    if (result.Raised) {
      if (e.Outcome == TOutcome::kMustPost) {
        Fail("refused where the post can work", "the layer said: " + result.Message);
        return;
      }
      if (!SameRows(after, was))
        Fail("refused, yet the table changed",
             "the layer said: " + result.Message + "\n" + Compare(was, after));
      model_ = before;
      return;
    }
    if (e.NoOp && SameRows(after, was)) {
      model_ = before;
      return;
    }
    if (e.Outcome == TOutcome::kMustRefuse) {
      Fail("posted where it must be refused", e.Why + "\n" + Compare(was, after));
      return;
    }
    if (step.Kind == TStepKind::kInsert) {
      const auto left = Beyond(after, was);
      if (!left || left->size() != 1 || !Matches(e.Inserted, left->front())) {
        Fail("the table is not as the user's steps made it",
             "expected the rows before and a new row " + Printable(e.Inserted) + "\n" +
                 Compare(was, after));
        return;
      }
      model_ = before;
      const int id = nextId_++;
      model_.push_back({id, left->front()});
      ++logRows_;
      seen_[id] = left->front();
      // A key a trigger changed where the path cannot read it back: the
      // layer holds the key typed.
      const int key = t_.Key.empty() ? -1 : t_.Key.front();
      if (t_.Fill == TKeyFill::kPlusTrigger && TriggerKeyUnknown())
        for (const auto& [column, value] : step.Sets)
          if (column == key)
            if (const auto typed = LayerValue(column, value))
              seen_[id][static_cast<size_t>(column)] = *typed;
      inserted_.insert(id);
      lastInserted_ = id;
      if (s_.Dataset)
        positions_.insert(
            positions_.begin() + std::clamp(newPlace - 1, 0, static_cast<int>(positions_.size())),
            id);
      else
        positions_.push_back(id);
      groups_.insert(
          groups_.begin() + std::clamp(newPlace - 1, 0, static_cast<int>(groups_.size())),
          std::vector<int>{id});
      return;
    }
    for (int target : e.Targets) {
      std::vector<TModelRow> others;
      const TModelRow* aimed = nullptr;
      for (const TModelRow& m : before) {
        if (m.Id == target)
          aimed = &m;
        else
          others.push_back(m);
      }
      if (!aimed) continue;
      const auto left = Beyond(after, Cells(others));
      if (!left) continue;
      if (e.Remove) {
        if (!left->empty()) continue;
        model_ = others;
        Replace(target, -1, place);
        return;
      }
      TPattern pattern(aimed->Cells.begin(), aimed->Cells.end());
      for (const auto& [column, stored] : e.Changes) pattern[static_cast<size_t>(column)] = stored;
      for (size_t i = 0; i < t_.Columns.size(); ++i)
        if (t_.Columns[i].ComputedFrom >= 0) pattern[i] = std::nullopt;
      if (left->size() != 1 || !Matches(pattern, left->front())) continue;
      model_ = before;
      Find(target)->Cells = left->front();
      for (const auto& [column, stored] : e.Changes)
        if (stored) seen_[target][static_cast<size_t>(column)] = *stored;
      Replace(target, target, place);
      return;
    }
    std::string expectedRows;
    if (e.Remove)
      expectedRows = "expected the rows before without the aimed row";
    else
      expectedRows = "expected the aimed row changed by the step";
    if (!e.Targets.empty())
      if (const TModelRow* m = FindIn(before, e.Targets.front()))
        expectedRows += " (" + Printable(m->Cells) + ")";
    Fail("the table is not as the user's steps made it", expectedRows + "\n" + Compare(was, after));
  }

  static const TModelRow* FindIn(const std::vector<TModelRow>& rows, int id) {
    for (const TModelRow& m : rows)
      if (m.Id == id) return &m;
    return nullptr;
  }

  // After a post reached model row `target` (now `replacement`, -1 when
  // deleted) from the layer's row at `place`.
  void Replace(int target, int replacement, int place) {
    const size_t at = static_cast<size_t>(place - 1);
    const int shown = positions_[at];
    if (shown != target) {
      // The post reached another row the result shows alike: they trade
      // places.
      for (int& p : positions_)
        if (p == target) p = shown;
    }
    if (replacement >= 0) {
      positions_[at] = replacement;
    } else if (path_->DeletedRowsStay()) {
      positions_[at] = -1;
    } else {
      positions_.erase(positions_.begin() + static_cast<std::ptrdiff_t>(at));
      groups_.erase(groups_.begin() + static_cast<std::ptrdiff_t>(at));
    }
  }

  std::string Compare(const std::vector<TCells>& model, const std::vector<TCells>& seen) const {
    std::string out = "model:";
    for (const TCells& row : model) out += "\n  " + Printable(row);
    out += "\nthe engine's client reads:";
    for (const TCells& row : seen) out += "\n  " + Printable(row);
    return out;
  }

  void Fail(const std::string& kind, const std::string& detail) {
    if (verdict_.Failed) return;
    verdict_.Failed = true;
    verdict_.Class = kind;
    verdict_.Step = step_;
    std::string where = "query: " + query_;
    if (current_) {
      where += "\nstep " + std::to_string(step_ + 1) + " (" + StepText(*current_) + ")";
    }
    verdict_.Detail = where + "\n" + detail;
  }

  std::string StepText(const TGenStep& step) const {
    static const char* const kinds[] = {"edit", "insert", "delete", "cancel", "refresh"};
    std::string text = kinds[static_cast<int>(step.Kind)];
    if (step.Kind != TStepKind::kInsert && step.Kind != TStepKind::kRefresh)
      text += step.Row == 0 ? " of the new row" : " of row " + std::to_string(step.Row);
    for (const auto& [column, value] : step.Sets)
      text += ", " + TGenDialect::ColumnName(column) + " = " +
              (value.Null ? std::string("NULL") : dialect_.Literal(Column(column), value));
    if (step.Other == TOther::kDelete) text += ", another program deletes the row first";
    if (step.Other == TOther::kChange)
      text += ", another program sets " + TGenDialect::ColumnName(step.OtherSet.first) + " first";
    return text;
  }

  const TEngineProfile& engine_;
  TClientJudge& judge_;
  const TGenDialect& dialect_;
  const TGenNames& names_;
  const TScenario& s_;
  const TGenTable& t_;

  std::vector<TModelRow> model_;
  int nextId_ = 0;
  // The model row each row of the layer's result shows (-1: deleted), and
  // the rows the result shows alike with it.
  std::vector<int> positions_;
  std::vector<std::vector<int>> groups_;
  std::set<int> inserted_;  // rows the layer inserted
  long logRows_ = 0;        // the rows the log trigger's table holds
  int lastInserted_ = -1;
  std::map<std::string, std::optional<std::string>> stored_;
  // The rows as the layer holds them (read, or as it posted them).
  std::map<int, TCells> seen_;

  std::string query_;
  std::unique_ptr<TDbConnection> connection_;
  std::unique_ptr<TLayerPath> path_;

  int step_ = -1;
  const TGenStep* current_ = nullptr;
  TVerdict verdict_;
};

}  // namespace

TGenRunner::TGenRunner(const TEngineProfile& engine, client_judge::TClientJudge& judge,
                       const std::string& tag)
    : engine_(engine), judge_(judge), dialect_(FamilyFor(engine)), names_(tag) {}

TVerdict TGenRunner::Run(const TScenario& scenario) {
  return TScenarioRun(engine_, judge_, dialect_, names_, scenario).Go();
}

void TGenRunner::CleanUp() {
  for (const std::string& sql : dialect_.Drop(names_)) judge_.Exec(sql);
}

namespace {

// The scenario without column `drop` (nothing may depend on it).
std::optional<TScenario> WithoutColumn(const TScenario& s, int drop) {
  const TGenTable& t = s.Table;
  if (std::find(t.Key.begin(), t.Key.end(), drop) != t.Key.end() || t.Unique == drop)
    return std::nullopt;
  for (const TGenColumn& c : t.Columns)
    if (c.ComputedFrom == drop) return std::nullopt;
  auto shift = [drop](int i) { return i > drop ? i - 1 : i; };
  TScenario out = s;
  out.Table.Columns.erase(out.Table.Columns.begin() + drop);
  for (TGenColumn& c : out.Table.Columns)
    if (c.ComputedFrom >= 0) c.ComputedFrom = shift(c.ComputedFrom);
  for (int& k : out.Table.Key) k = shift(k);
  if (out.Table.Unique >= 0) out.Table.Unique = shift(out.Table.Unique);
  for (auto& row : out.Rows)
    if (static_cast<int>(row.size()) > drop) row.erase(row.begin() + drop);
  std::vector<int> columns;
  for (int i : out.Query.Columns)
    if (i != drop) columns.push_back(shift(i));
  out.Query.Columns = columns;
  if (out.Query.OrderBy == drop) {
    out.Query.OrderBy = -1;
    out.Query.Limit = 0;
  } else if (out.Query.OrderBy >= 0) {
    out.Query.OrderBy = shift(out.Query.OrderBy);
  }
  for (TGenStep& step : out.Steps) {
    std::vector<std::pair<int, TGenValue>> sets;
    for (const auto& [column, value] : step.Sets)
      if (column != drop) sets.push_back({shift(column), value});
    step.Sets = sets;
    if (step.Other == TOther::kChange) {
      if (step.OtherSet.first == drop)
        step.Other = TOther::kNone;
      else
        step.OtherSet.first = shift(step.OtherSet.first);
    }
  }
  return out;
}

// The scenarios one simplification away from `s`, the largest cuts first.
std::vector<TScenario> Simpler(const TScenario& s) {
  std::vector<TScenario> out;
  auto add = [&](const std::function<void(TScenario&)>& change) {
    TScenario c = s;
    change(c);
    out.push_back(c);
  };
  for (size_t i = s.Steps.size(); i-- > 0;)
    add([i](TScenario& c) { c.Steps.erase(c.Steps.begin() + static_cast<std::ptrdiff_t>(i)); });
  for (size_t i = s.Rows.size(); i-- > 0;)
    add([i](TScenario& c) { c.Rows.erase(c.Rows.begin() + static_cast<std::ptrdiff_t>(i)); });
  for (int i = static_cast<int>(s.Table.Columns.size()); i-- > 0;)
    if (auto c = WithoutColumn(s, i)) out.push_back(*c);
  for (size_t i = 0; i < s.Steps.size(); ++i) {
    if (s.Steps[i].Other != TOther::kNone)
      add([i](TScenario& c) { c.Steps[i].Other = TOther::kNone; });
    for (size_t k = 0; s.Steps[i].Sets.size() > 1 && k < s.Steps[i].Sets.size(); ++k)
      add([i, k](TScenario& c) {
        c.Steps[i].Sets.erase(c.Steps[i].Sets.begin() + static_cast<std::ptrdiff_t>(k));
      });
  }
  const TGenQuery& q = s.Query;
  if (q.Expression) add([](TScenario& c) { c.Query.Expression = false; });
  if (q.Aliased) add([](TScenario& c) { c.Query.Aliased = false; });
  if (q.Where != TWhere::kAll) add([](TScenario& c) { c.Query.Where = TWhere::kAll; });
  if (q.OrderBy >= 0)
    add([](TScenario& c) {
      c.Query.OrderBy = -1;
      c.Query.Descending = false;
      c.Query.Limit = 0;
    });
  if (q.Limit > 0) add([](TScenario& c) { c.Query.Limit = 0; });
  if (q.With) add([](TScenario& c) { c.Query.With = false; });
  if (!q.Columns.empty()) add([](TScenario& c) { c.Query.Columns.clear(); });
  if (s.Session.StrictMode) add([](TScenario& c) { c.Session.StrictMode = false; });
  if (s.Session.Prague) add([](TScenario& c) { c.Session.Prague = false; });
  if (s.Table.MyISAM) add([](TScenario& c) { c.Table.MyISAM = false; });
  if (s.Table.LogTrigger) add([](TScenario& c) { c.Table.LogTrigger = false; });
  if (s.Table.Unique >= 0) add([](TScenario& c) { c.Table.Unique = -1; });
  if (s.Table.WithoutRowid) add([](TScenario& c) { c.Table.WithoutRowid = false; });
  return out;
}

}  // namespace

TScenario TGenRunner::Shrink(const TScenario& failing, const TVerdict& verdict, int runs,
                             std::chrono::steady_clock::time_point deadline) {
  TScenario best = failing;
  if (verdict.Step >= 0 && static_cast<size_t>(verdict.Step) + 1 < best.Steps.size())
    best.Steps.resize(static_cast<size_t>(verdict.Step) + 1);
  auto stillFails = [&](const TScenario& candidate) {
    if (runs <= 0 || std::chrono::steady_clock::now() > deadline) return false;
    --runs;
    const TVerdict v = Run(candidate);
    return v.Failed && v.Class == verdict.Class;
  };
  for (bool progress = true; progress && runs > 0;) {
    progress = false;
    for (const TScenario& candidate : Simpler(best)) {
      if (runs <= 0 || std::chrono::steady_clock::now() > deadline) break;
      if (stillFails(candidate)) {
        best = candidate;
        progress = true;
        break;
      }
    }
  }
  return best;
}

}  // namespace generator
