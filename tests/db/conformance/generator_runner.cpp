// Playing a scenario: the client judge makes the table, the layer plays the
// script, the model says what each post must leave.

#include "tests/db/conformance/generator_runner.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

#include "db/components/connection.h"
#include "db/components/query.h"
#include "db/dbc/abstract_cached_result_set.h"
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
    case TKind::kTime: {
      // (The dataset shows a time of day in the long time format, its
      // hour without a leading zero.)
      const size_t digits = text.rfind('-', 0) == 0 ? 1 : 0;
      while (text.size() > digits + 2 && text[digits] == '0' && text[digits + 1] != ':')
        text.erase(digits, 1);
      return text;
    }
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
  // Cached updates: writes the held posts, or drops them.
  virtual TLayerResult ApplyUpdates() = 0;
  virtual TLayerResult CancelUpdates() = 0;
  // Whether a deleted row keeps its place (the cached result set).
  virtual bool DeletedRowsStay() const = 0;
};

class TResultSetPath : public TLayerPath {
 public:
  TResultSetPath(TDbConnection& connection, std::string select, const TGenModes& modes)
      : connection_(connection), select_(std::move(select)), modes_(modes) {}
  ~TResultSetPath() override {
    try {
      if (rs_) rs_->Close();
    } catch (...) {
    }
  }

  void Open() override {
    TStringList properties;
    properties.SetValues("update", modes_.Update == TUpdateMode::kAll ? "all" : "changed");
    properties.SetValues("where", modes_.Where == TWhereMode::kAll ? "all" : "keyonly");
    Ref<IDbStatement> statement =
        connection_.DbcConnection()->CreateStatementWithParams(&properties);
    statement->SetResultSetConcurrency(raUpdatable);
    rs_ = statement->ExecuteQuery(select_);
    if (modes_.Cached) Cached().SetCachedUpdates(true);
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
  TLayerResult ApplyUpdates() override {
    return Guarded([&] { Cached().PostUpdates(); }, [] {});
  }
  TLayerResult CancelUpdates() override {
    return Guarded([&] { Cached().CancelUpdates(); }, [] {});
  }
  bool DeletedRowsStay() const override { return true; }

 private:
  void Reach(int row) {
    if (!rs_->MoveAbsolute(row))
      throw std::runtime_error("the result has no row " + std::to_string(row));
  }
  IDbCachedResultSet& Cached() {
    Ref<IDbCachedResultSet> cached = RefCast<IDbCachedResultSet>(rs_);
    if (!cached) throw std::runtime_error("the result set holds no cached updates");
    return *cached;
  }
  TDbConnection& connection_;
  std::string select_;
  TGenModes modes_;
  Ref<IDbResultSet> rs_;
};

class TDatasetPath : public TLayerPath {
 public:
  TDatasetPath(TDbConnection& connection, std::string select, const TGenModes& modes)
      : connection_(connection), select_(std::move(select)), modes_(modes) {}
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
    query_->SetUpdateMode(modes_.Update == TUpdateMode::kAll ? umUpdateAll : umUpdateChanged);
    query_->SetWhereMode(modes_.Where == TWhereMode::kAll ? wmWhereAll : wmWhereKeyOnly);
    query_->Open();
    if (modes_.Cached) query_->SetCachedUpdates(true);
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
  TLayerResult ApplyUpdates() override {
    return Guarded([&] { query_->ApplyUpdates(); }, [] {});
  }
  TLayerResult CancelUpdates() override {
    return Guarded([&] { query_->CancelUpdates(); }, [] {});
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
  TGenModes modes_;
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

enum class TBlock : uint8_t { kNone, kTransaction, kCached };

// A row as the posts of a block leave it.
struct TPendingRow {
  int Id;
  TPattern Cells;
};

// A post of a block: what it must do, and the rows once it is written.
struct THeld {
  TOutcome Outcome;
  std::string Why;
  std::vector<TPendingRow> After;
  bool Loose;   // the rows are not known exactly
  bool Insert;  // the post inserts a row (the log trigger writes one)
  bool Edit;    // the post edits row Target
  int Target;
  bool KeyEdit = false;  // the edit sets a key column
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
      if (!verdict_.Failed && s_.Modes.Cached) BeginBlock(TBlock::kCached);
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
          (where.empty() ? "" : " AND ") + dialect_.Column(t_, i) +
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
    const std::string column = dialect_.Column(t_, i);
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


  // --- Modes: transactions and cached updates -----------------------------------

  // A block of posts begins: a transaction, or the posts held as cached
  // updates since the last apply or cancel. Inside it model_ stays the
  // rows the client reads (the committed ones); pending_ follows the
  // posts as patterns.
  void BeginBlock(TBlock block) {
    block_ = block;
    // A table that keeps no transactions takes every post at once.
    holding_ = block == TBlock::kCached || !t_.MyISAM;
    pending_.clear();
    for (const TModelRow& m : model_) pending_.push_back({m.Id, TPattern(m.Cells.begin(), m.Cells.end())});
    held_.clear();
    touched_.clear();
    loose_ = false;
    pendingLog_ = 0;
    startPositions_ = positions_;
    startGroups_ = groups_;
    startSeen_ = seen_;
    startInserted_ = inserted_;
    startLastInserted_ = lastInserted_;
  }
  // After an apply or a cancel of held posts: the query read again, its
  // rows mapped to the model, and posts held anew.
  void RereadAndHoldAgain() {
    const TLayerResult refresh = path_->Refresh();
    if (refresh.Raised) {
      Fail(refresh.Unexpected ? "unexpected exception" : "refresh raised", refresh.Message);
      return;
    }
    MapPositions();
    if (!verdict_.Failed) BeginBlock(TBlock::kCached);
  }
  void EndBlock() {
    block_ = TBlock::kNone;
    holding_ = false;
    pending_.clear();
    held_.clear();
    touched_.clear();
    pendingLog_ = 0;
    if (s_.Modes.Cached) BeginBlock(TBlock::kCached);
  }
  // Whether the rows the client counts may differ from those the layer's
  // post meets (a post of the block changed rows the client cannot see
  // yet): an outcome counted from them may go either way.
  bool Unseen() const { return holding_ && !held_.empty(); }

  void StartTransaction(bool autoCommitOff) {
    if (block_ != TBlock::kNone) return;
    // The values the client tries in the scratch table while no
    // transaction of the layer holds a lock (SQLite's locks the file).
    for (size_t at = static_cast<size_t>(step_) + 1; at < s_.Steps.size(); ++at) {
      const TGenStep& step = s_.Steps[at];
      if (step.Kind == TStepKind::kCommit || step.Kind == TStepKind::kRollback) break;
      for (const auto& [column, value] : step.Sets)
        if (column < static_cast<int>(t_.Columns.size())) LayerValue(column, value);
    }
    for (int i = 0; i < static_cast<int>(t_.Columns.size()); ++i)
      if (!Column(i).Default.empty() && Column(i).Default != "now") Stored(i, V(Column(i).Default));
    const TLayerResult result = Guarded(
        [&] {
          if (autoCommitOff)
            connection_->SetAutoCommit(false);
          else
            connection_->StartTransaction();
        },
        [] {});
    if (result.Raised) {
      Fail(result.Unexpected ? "unexpected exception" : "the transaction did not start",
           result.Message);
      return;
    }
    autoCommitOff_ = autoCommitOff;
    BeginBlock(TBlock::kTransaction);
  }

  void EndTransaction(bool commit) {
    if (block_ != TBlock::kTransaction) return;
    const TLayerResult result = Guarded(
        [&] {
          if (commit)
            connection_->Commit();
          else
            connection_->Rollback();
          if (autoCommitOff_) connection_->SetAutoCommit(true);
        },
        [] {});
    if (result.Raised) {
      Fail(result.Unexpected ? "unexpected exception"
                             : commit ? "commit raised" : "rollback raised",
           result.Message);
      return;
    }
    const std::vector<TCells> after = ReadTable();
    if (!commit) {
      // Rolled back: the table is as the last commit left it (a table
      // that keeps no transactions holds every post).
      if (!SameRows(after, Cells(model_)))
        Fail("the rollback left the table other than the transaction found it",
             Compare(Cells(model_), after));
    } else if (!holding_) {
      if (!SameRows(after, Cells(model_)))
        Fail("the commit changed the table", Compare(Cells(model_), after));
    } else {
      TakeRows(pending_, after, "the commit", loose_);
    }
    if (verdict_.Failed) return;
    // The log trigger's rows (its table keeps transactions).
    if (commit) logRows_ += pendingLog_;
    EndBlock();
    // The layer shows what it posted; read again, what the table holds.
    CheckShown();
    if (verdict_.Failed) return;
    const TLayerResult refresh = path_->Refresh();
    if (refresh.Raised) {
      Fail(refresh.Unexpected ? "unexpected exception" : "refresh raised", refresh.Message);
      return;
    }
    MapPositions();
  }

  void ApplyUpdates() {
    if (block_ != TBlock::kCached) return;
    const TLayerResult result = path_->ApplyUpdates();
    const std::vector<TCells> after = ReadTable();
    if (result.Unexpected) {
      Fail("unexpected exception", result.Message);
      return;
    }
    const size_t n = held_.size();
    size_t mustRefuse = n;  // the first held post that must be refused
    bool mayRefuse = false;
    for (size_t k = n; k-- > 0;) {
      if (held_[k].Outcome == TOutcome::kMustRefuse) mustRefuse = k;
      mayRefuse = mayRefuse || held_[k].Outcome != TOutcome::kMustPost;
    }
    if (result.Raised && !mayRefuse) {
      Fail("apply refused where every held post can work",
           "the layer said: " + result.Message + "\n" + Compare(Cells(model_), after));
      return;
    }
    if (!result.Raised && mustRefuse < n) {
      Fail("applied where a held post must be refused",
           held_[mustRefuse].Why + "\n" + Compare(Cells(model_), after));
      return;
    }
    // The held posts written: all; or, refused, none where the dataset
    // writes them in one transaction (on a table that keeps them), else
    // those before the one refused.
    const bool unit = s_.Dataset && !t_.MyISAM;
    std::vector<size_t> written;
    if (!result.Raised) {
      written = {n};
    } else {
      written.push_back(0);
      if (!unit)
        for (size_t k = 1; k < n && k <= mustRefuse; ++k)
          if (held_[k].Outcome != TOutcome::kMustPost) written.push_back(k);
    }
    bool taken = false;
    size_t wrote = 0;
    const bool loose = loose_;
    if (loose && result.Raised) {
      // (Rows not known exactly: the table is taken as it is.)
      TakeRows(held_.back().After, after, "", true);
      if (t_.LogTrigger) logRows_ = LogRows();
      taken = true;
      written.clear();
    }
    for (size_t k : written) {
      wrote = k;
      if (k == 0) {
        taken = SameRows(after, Cells(model_));
      } else if (held_[k - 1].Loose) {
        TakeRows(held_[k - 1].After, after, "", true);
        taken = true;
      } else {
        taken = Matching(held_[k - 1].After, after).has_value();
        if (taken) TakeRows(held_[k - 1].After, after, "", false);
      }
      if (taken) {
        // The log trigger's rows go with the apply's transaction (a table
        // that keeps none keeps its rows written).
        if (!(result.Raised && s_.Dataset))
          for (size_t i = 0; i < k; ++i) logRows_ += held_[i].Insert ? 1 : 0;
        break;
      }
    }
    if (!taken) {
      std::string detail = result.Raised ? "the layer said: " + result.Message + "\n" : "";
      Fail("the table is not as the user's steps made it",
           detail + "after the apply, expected the held posts written" +
               (result.Raised ? " (none, or those before the refused one)" : "") + ":" +
               PrintPatterns(held_.empty() ? Patterns(model_) : held_.back().After) + "\n" +
               Compare(Cells(model_), after));
      return;
    }
    if (!result.Raised) {
      const bool loose = n > 0 && held_.back().Loose;
      EndBlock();
      if (loose) {
        // (Rows not known exactly: the query read again.)
        RereadAndHoldAgain();
      }
      return;
    }
    // Refused: what is still held is dropped, and the query read again.
    const TLayerResult cancel = path_->CancelUpdates();
    if (cancel.Raised) {
      Fail(cancel.Unexpected ? "unexpected exception" : "cancel of the held posts raised",
           cancel.Message);
      return;
    }
    // The dataset shows the rows as before the first held post but those
    // the posts written edited, as written (where they only edited rows
    // and the table keeps transactions: a dataset over one that keeps
    // none holds what it wrote as still held).
    const bool edits = std::all_of(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(wrote),
                                   [](const THeld& h) { return h.Edit && !h.Loose; });
    if (s_.Dataset && !t_.MyISAM && edits && !loose) {
      std::vector<int> edited;
      for (size_t k = 0; k < wrote; ++k) edited.push_back(held_[k].Target);
      positions_ = startPositions_;
      groups_ = startGroups_;
      seen_ = startSeen_;
      inserted_ = startInserted_;
      lastInserted_ = startLastInserted_;
      for (int id : edited)
        if (const TModelRow* m = Find(id); m && seen_.count(id)) {
          // (A computed column shows what was read: the layer reads it
          // again only with the query, as after any edit.)
          TCells shown = Held(m->Cells);
          for (size_t i = 0; i < t_.Columns.size(); ++i)
            if (t_.Columns[i].ComputedFrom >= 0) shown[i] = seen_[id][i];
          seen_[id] = shown;
        }
      EndBlock();
      CheckShown();
      if (verdict_.Failed) return;
    } else {
      EndBlock();
    }
    RereadAndHoldAgain();
  }

  void CancelUpdates() {
    if (block_ != TBlock::kCached) return;
    const TLayerResult result = path_->CancelUpdates();
    if (result.Raised) {
      Fail(result.Unexpected ? "unexpected exception" : "cancel of the held posts raised",
           result.Message);
      return;
    }
    const std::vector<TCells> after = ReadTable();
    if (!SameRows(after, Cells(model_))) {
      Fail("the cancel of the held posts changed the table", Compare(Cells(model_), after));
      return;
    }
    // The layer shows the rows as before the first held post; the cached
    // result set keeps a new row in its place, deleted.
    int inserts = 0;
    for (const THeld& h : held_) inserts += h.Insert ? 1 : 0;
    positions_ = startPositions_;
    groups_ = startGroups_;
    seen_ = startSeen_;
    inserted_ = startInserted_;
    lastInserted_ = startLastInserted_;
    if (path_->DeletedRowsStay())
      for (int k = 0; k < inserts; ++k) {
        positions_.push_back(-1);
        groups_.push_back({});
      }
    EndBlock();
  }

  // A post inside a block: the client reads the table as before; the
  // pending rows take the post.
  void Hold(const TGenStep& step, TExpectation e, const TLayerResult& result, int place, int id,
            int newPlace) {
    if (result.Unexpected) {
      Fail("unexpected exception", result.Message);
      return;
    }
    const std::vector<TCells> after = ReadTable();
    if (!SameRows(after, Cells(model_))) {
      Fail(block_ == TBlock::kCached ? "a held post reached the table"
                                     : "a post in a transaction reached the table before the commit",
           (result.Raised ? "the layer said: " + result.Message + "\n" : std::string()) +
               Compare(Cells(model_), after));
      return;
    }
    if (result.Raised) {
      // Refused at once: nothing is pending.
      if (e.Outcome == TOutcome::kMustPost)
        Fail("refused where the post can work", "the layer said: " + result.Message);
      return;
    }
    if (block_ == TBlock::kTransaction && e.Outcome == TOutcome::kMustRefuse && !e.NoOp) {
      Fail("posted where it must be refused", e.Why);
      return;
    }
    // A post of values the layer holds may send nothing: the held rows
    // are not told exactly then.
    bool loose = e.NoOp;
    // (Require never lowers a refusal: the outcome is set here.)
    if (e.NoOp && e.Outcome == TOutcome::kMustRefuse) e.Outcome = TOutcome::kEither;
    if (step.Kind == TStepKind::kInsert) {
      const int newId = nextId_++;
      pending_.push_back({newId, e.Inserted});
      ++pendingLog_;
      inserted_.insert(newId);
      lastInserted_ = newId;
      if (s_.Dataset)
        positions_.insert(positions_.begin() + std::clamp(newPlace - 1, 0,
                                                          static_cast<int>(positions_.size())),
                          newId);
      else
        positions_.push_back(newId);
      groups_.insert(
          groups_.begin() + std::clamp(newPlace - 1, 0, static_cast<int>(groups_.size())),
          std::vector<int>{newId});
      touched_.insert(newId);
    } else {
      // Rows the result shows alike: which one the post reaches is not
      // known.
      loose = loose || e.Targets.size() != 1;
      // The layer shows the post on the row the user posted, whichever of
      // the rows alike it reaches when written (not judged then).
      const int target =
          e.Targets.empty() || std::find(e.Targets.begin(), e.Targets.end(), id) != e.Targets.end()
              ? id
              : e.Targets.front();
      auto at = std::find_if(pending_.begin(), pending_.end(),
                             [&](const TPendingRow& row) { return row.Id == target; });
      if (touched_.count(target) && block_ == TBlock::kCached) {
        // The cache holds one change of a row: a second post of it is
        // merged with the first (a delete takes an edit's place), which
        // then need not be refused; the rows are written in the order
        // they first changed.
        loose = true;
        for (THeld& h : held_)
          if (h.Target == target) h.Outcome = TOutcome::kEither;
      }
      touched_.insert(target);
      if (at == pending_.end()) {
        // (A row another program deleted: the layer holds the post, its
        // values not judged.)
        loose = true;
        seen_.erase(id);
        if (step.Kind == TStepKind::kDelete) Replace(id, -1, place);
      } else if (step.Kind == TStepKind::kDelete) {
        pending_.erase(at);
        Replace(target, -1, place);
      } else {
        for (const auto& [column, stored] : e.Changes) at->Cells[static_cast<size_t>(column)] = stored;
        for (size_t i = 0; i < t_.Columns.size(); ++i)
          if (t_.Columns[i].ComputedFrom >= 0) at->Cells[i] = std::nullopt;
        for (const auto& [column, stored] : e.Changes)
          if (stored && seen_.count(target)) seen_[target][static_cast<size_t>(column)] = *stored;
        Replace(target, target, place);
        // What the layer shows of the row is not judged until it is read
        // again where the result shows it more than once (a join), and
        // where it holds a text past its width as typed (not yet cut).
        // So where a held post is to be refused or stores a value not
        // known: the layer holds it as typed.
        const bool typed =
            block_ == TBlock::kCached &&
            (e.Outcome != TOutcome::kMustPost ||
             std::any_of(e.Changes.begin(), e.Changes.end(),
                         [](const auto& change) { return !change.second; }) ||
             std::any_of(step.Sets.begin(), step.Sets.end(),
                         [&](const auto& set) { return PastWidth(set.first, set.second); }));
        if (typed || std::count(positions_.begin(), positions_.end(), target) > 1) {
          seen_.erase(target);
          loose = true;
        }
      }
    }
    loose_ = loose_ || loose;
    held_.push_back(
        {e.Outcome, e.Why, pending_, loose_, step.Kind == TStepKind::kInsert,
         step.Kind == TStepKind::kEdit,
         e.Targets.empty() || std::find(e.Targets.begin(), e.Targets.end(), id) != e.Targets.end()
             ? id
             : e.Targets.front(),
         step.Kind == TStepKind::kEdit &&
             std::any_of(step.Sets.begin(), step.Sets.end(),
                         [&](const auto& set) { return IsKey(set.first); })});
  }

  static std::vector<TPendingRow> Patterns(const std::vector<TModelRow>& rows) {
    std::vector<TPendingRow> out;
    for (const TModelRow& m : rows) out.push_back({m.Id, TPattern(m.Cells.begin(), m.Cells.end())});
    return out;
  }
  static std::string PrintPatterns(const std::vector<TPendingRow>& rows) {
    std::string out;
    for (const TPendingRow& row : rows) out += "\n  " + Printable(row.Cells);
    return out;
  }
  // Which row of `after` each pending row is (by place in `rows`), every
  // row taken once; nullopt when they do not pair off.
  static std::optional<std::vector<size_t>> Matching(const std::vector<TPendingRow>& rows,
                                                     const std::vector<TCells>& after) {
    if (rows.size() != after.size()) return std::nullopt;
    std::vector<size_t> chosen(rows.size());
    std::vector<bool> used(after.size(), false);
    // (Few rows: a search that tries each free row in turn is bounded.)
    long budget = 100000;
    std::function<bool(size_t)> pair = [&](size_t r) {
      if (r == rows.size()) return true;
      for (size_t a = 0; a < after.size(); ++a) {
        if (used[a] || !Matches(rows[r].Cells, after[a])) continue;
        if (--budget < 0) return false;
        used[a] = true;
        chosen[r] = a;
        if (pair(r + 1)) return true;
        used[a] = false;
      }
      return false;
    };
    if (!pair(0)) return std::nullopt;
    return chosen;
  }
  // The model takes the rows the client reads at the end of a block, each
  // as the pending row it pairs with; `what` names the end when they must
  // pair ("": taken as they are when they do not).
  void TakeRows(const std::vector<TPendingRow>& rows, const std::vector<TCells>& after,
                const std::string& what, bool loose) {
    const auto chosen = loose ? std::nullopt : Matching(rows, after);
    if (!chosen) {
      if (!what.empty() && !loose) {
        Fail("the table is not as the user's steps made it",
             "after " + what + ", expected:" + PrintPatterns(rows) + "\n" +
                 Compare(Cells(model_), after));
        return;
      }
      // Rows the block's posts left unknown: the rows read are the model.
      model_.clear();
      seen_.clear();
      for (const TCells& cells : after) model_.push_back({nextId_++, cells});
      for (const TModelRow& m : model_) seen_[m.Id] = Held(m.Cells);
      positions_.assign(positions_.size(), -1);
      return;
    }
    model_.clear();
    for (size_t r = 0; r < rows.size(); ++r) {
      const int id = rows[r].Id;
      const TCells& cells = after[(*chosen)[r]];
      model_.push_back({id, cells});
      // A new row: the layer holds what the server stored (a key a
      // trigger changed where the path cannot read it back aside).
      if (!seen_.count(id) && !(t_.Fill == TKeyFill::kPlusTrigger && TriggerKeyUnknown()))
        seen_[id] = Held(cells);
    }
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
    if (!names_.Twin.empty()) {
      const std::vector<TCells> twin =
          Read("SELECT " + dialect_.Read(TGenColumn{}, "COUNT(*)") + " FROM " + names_.Twin);
      if (twin.size() != 1 || twin[0].size() != 1 || twin[0][0] != "0")
        Fail("another table is not as the user's steps made it",
             "the table of the same name in the default schema is no longer empty");
    }
    const std::vector<TCells> second =
        Read("SELECT " + dialect_.Read(TGenColumn{}, "n") + " FROM " + names_.Second);
    if (second.size() != 1 || second[0].size() != 1 || second[0][0] != "1")
      Fail("another table is not as the user's steps made it",
           "the second table of the join holds " + std::to_string(second.size()) +
               " rows, not its one row");
  }

  // The path's code page the session runs under (null: the profile's own):
  // the scenario's where the path takes it, else the path's first whose
  // texts are UTF-8 where the scenario's are.
  const TCodePage* SessionCodePage() const {
    for (const TCodePage& page : engine_.Generator.CodePages)
      if (s_.Session.CodePage && page.Name == *s_.Session.CodePage) return &page;
    return s_.Session.Utf8 ? CodePageOf(engine_, true) : nullptr;
  }

  void OpenLayer() {
    // (The program's texts are cp1250 but in a UTF-8 session; so is the
    // query with its names.)
    query_ = dialect_.Select(t_, s_.Query, names_, false);
    if (!s_.Session.Utf8) query_ = Utf8ToCp1250(query_);
    try {
      connection_ = std::make_unique<TDbConnection>(nullptr);
      engine_.SetUpComponent(*connection_);
      if (s_.Modes.Level == TLevel::kReadCommitted)
        connection_->SetTransactIsolationLevel(tiReadCommitted);
      if (const TCodePage* page = SessionCodePage()) SetCodePage(*connection_, *page);
      connection_->Connect();
      std::vector<std::string> session;
      if (s_.Session.StrictMode) session.push_back("SET SESSION sql_mode = 'STRICT_ALL_TABLES'");
      if (s_.Session.Prague) session.push_back("SET TimeZone = 'Europe/Prague'");
      for (const std::string& sql : session)
        connection_->DbcConnection()->CreateStatement()->ExecuteUpdate(sql);
      if (s_.Dataset)
        path_ = std::make_unique<TDatasetPath>(*connection_, query_, s_.Modes);
      else
        path_ = std::make_unique<TResultSetPath>(*connection_, query_, s_.Modes);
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
    stale_.clear();
    hidden_.clear();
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
      groups_.push_back(matches);
    }
    // Each place is given a row of its own where the rows allow it: a row
    // whose value is not judged (a date no TDateTime holds) matches more
    // than one place, and the place that took it first may have to yield
    // it to the place it alone matches (augmenting paths; a few rows).
    std::map<int, size_t> owner;  // row id -> place index
    std::function<bool(size_t, std::set<int>&)> assign = [&](size_t place,
                                                             std::set<int>& visited) {
      for (int id : groups_[place]) {
        if (!visited.insert(id).second) continue;
        const auto at = owner.find(id);
        if (at == owner.end() || assign(at->second, visited)) {
          owner[id] = place;
          return true;
        }
      }
      return false;
    };
    for (size_t place = 0; place < groups_.size(); ++place) {
      std::set<int> visited;
      assign(place, visited);
    }
    positions_.assign(groups_.size(), 0);
    for (size_t place = 0; place < groups_.size(); ++place) positions_[place] = groups_[place].front();
    for (const auto& [id, place] : owner) positions_[place] = id;
  }

  // --- What the layer shows ------------------------------------------------------

  // Whether the layer's value of column i shows the cell the model holds
  // for it (as the client reads it).
  bool ShowsCell(int i, const std::string& cell, const TShown& shown) const {
    const TGenColumn& c = Column(i);
    // (A zero date is shown as none: a row that holds one is not shown
    // alike a row with a date there.)
    if (cell.rfind("0000-", 0) == 0 && !IsText(c.Kind)) return shown.Null;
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
        double number = std::strtod(cell.c_str(), nullptr);
        // (Firebird's client reads the largest doubles as a text of 16
        // digits past the largest one, "1.797693134862316e+308": a number
        // that ends in a digit is no infinity.)
        if (std::isinf(number) && !cell.empty() &&
            std::isdigit(static_cast<unsigned char>(cell.back())))
          number = std::copysign(std::numeric_limits<double>::max(), number);
        // (NaN is no number equal to itself; an infinity is no number
        // near another, nor is another number near it.)
        if (std::isnan(number) || std::isnan(shown.Number))
          return std::isnan(number) && std::isnan(shown.Number);
        if (std::isinf(number) || std::isinf(shown.Number)) return shown.Number == number;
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
        // Inside a transaction the layer reads rows the client cannot.
        if (block_ == TBlock::kTransaction && holding_) return;
        if (block_ == TBlock::kCached && !held_.empty()) {
          // The dataset refuses to drop what is held; the result set
          // path's refresh is a new result.
          if (!s_.Dataset) return;
          const TLayerResult result = path_->Refresh();
          if (!result.Raised || result.Unexpected)
            Fail(result.Unexpected ? "unexpected exception" : "refresh dropped the held posts",
                 result.Message);
          return;
        }
        const TLayerResult result = path_->Refresh();
        if (result.Raised) {
          Fail(result.Unexpected ? "unexpected exception" : "refresh raised", result.Message);
          return;
        }
        MapPositions();
        if (block_ == TBlock::kCached) BeginBlock(TBlock::kCached);
        return;
      }
      case TStepKind::kStartTransaction:
      case TStepKind::kAutoCommitOff:
        StartTransaction(step.Kind == TStepKind::kAutoCommitOff);
        return;
      case TStepKind::kCommit:
      case TStepKind::kRollback:
        EndTransaction(step.Kind == TStepKind::kCommit);
        return;
      case TStepKind::kApplyUpdates:
        ApplyUpdates();
        return;
      case TStepKind::kCancelUpdates:
        CancelUpdates();
        return;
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
    // The rows of the group the result shows alike (not one a held post
    // changed: the cache shows it as the post left it).
    std::vector<TCells> seen;
    for (int other : groups_[static_cast<size_t>(place - 1)])
      if (const TModelRow* m = Find(other);
          m && (other == id || block_ != TBlock::kCached || !touched_.count(other)))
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
    // (A view tells no key: the layer names its rows by their values.)
    const bool keyShown = !t_.Key.empty() && !t_.View &&
                          std::all_of(t_.Key.begin(), t_.Key.end(), [&](int k) {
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
    } else if (Unseen()) {
      e.Require(TOutcome::kEither, "rows the block's posts changed may meet the row's values");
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

  // The columns of the result (none computed) whose value in row `id`
  // another program changed since the layer read it.
  std::vector<int> Stale(int id) {
    std::vector<int> out;
    const TModelRow* row = Find(id);
    const auto seen = seen_.find(id);
    if (!row || seen == seen_.end()) return out;
    const auto changed = stale_.find(id);
    if (changed == stale_.end()) return out;
    const TCells held = Held(row->Cells);
    const std::vector<int> selected = Selected();
    for (int column : changed->second)
      if (std::find(selected.begin(), selected.end(), column) != selected.end() &&
          Column(column).ComputedFrom < 0 &&
          (held[static_cast<size_t>(column)] != seen->second[static_cast<size_t>(column)] ||
           Hidden(id, column)))
        out.push_back(column);
    return out;
  }
  // Whether another program's change of a column of row `id` differs from
  // the value before it only past a zero byte, where the path may end the
  // texts it reads: the layer may hold either value.
  bool Hidden(int id, int column) const {
    const auto at = hidden_.find(id);
    return at != hidden_.end() && at->second.count(column) > 0;
  }
  // Where the WHERE names every column (every mode through a view, which
  // tells no key): a row another program changed in
  // a column the result holds is no longer found (unless the engine's
  // comparison cannot tell the values apart).
  void OtherUnderModes(TExpectation& e, const TGenStep& step, int id) {
    if (s_.Modes.Where != TWhereMode::kAll && !t_.View) return;
    // (A change the path reads alike, as a text past a zero byte, the
    // engine still tells apart; so a double the engine's client reads
    // alike, as Firebird's of 16 digits does.)
    const std::vector<int> selected = Selected();
    const int changed = step.OtherSet.first;
    if (step.Other == TOther::kChange && Stale(id).empty() &&
        (t_.View || (!Exact(changed, "", false) &&
                     std::find(selected.begin(), selected.end(), changed) != selected.end())))
      e.Require(TOutcome::kEither, "another program changed a value the path may read alike");
    for (int column : Stale(id)) {
      const std::string& held = seen_[id][static_cast<size_t>(column)];
      // (A text with a zero byte may be left out of the WHERE.)
      if (Exact(column, held, false) && held.find('\0') == std::string::npos &&
          !Hidden(id, column) &&
          !t_.Key.empty() && !Unseen() &&
          Count(Equal(t_.Key, Find(id)->Cells) + " AND " + Equal({column}, seen_[id])) == 0)
        e.Require(TOutcome::kMustRefuse,
                  "another program changed " + TGenDialect::ColumnName(column) +
                      ", which the WHERE of every column names");
      else
        e.Require(TOutcome::kEither, "another program changed a column the WHERE may name");
    }
  }
  // Whether a cell read is a text at its column's full width (a CHAR's
  // blanks, which the layer may hold trimmed).
  bool PastWidthCell(int i, const std::string& cell) const {
    return Column(i).Kind == TKind::kChar && !cell.empty() && cell.back() == ' ';
  }

  // The rows another program leaves once the layer read the row.
  void Other(const TGenStep& step, int id) {
    if (!OtherActs(step, id)) return;
    const TModelRow* row = Find(id);
    if (!row) return;
    const std::string where = " WHERE " + Equal(t_.Key, row->Cells);
    const TCells before = row->Cells;
    if (step.Other == TOther::kDelete) {
      Exec("DELETE FROM " + names_.Table + where);
    } else {
      const auto& [column, value] = step.OtherSet;
      Exec("UPDATE " + names_.Table + " SET " + dialect_.Column(t_, column) + " = " +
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
    if (step.Other == TOther::kChange) {
      const int column = step.OtherSet.first;
      stale_[id].insert(column);
      if (const TModelRow* now = Find(id)) {
        const size_t i = static_cast<size_t>(column);
        if (now->Cells[i] != before[i] && Held(now->Cells)[i] == Held(before)[i])
          hidden_[id].insert(column);
      }
    }
    // Held posts of other rows are written over the other program's rows.
    auto take = [&](std::vector<TPendingRow>& rows) {
      for (size_t at = 0; at < rows.size(); ++at)
        if (rows[at].Id == id) {
          if (const TModelRow* now = Find(id))
            rows[at].Cells = TPattern(now->Cells.begin(), now->Cells.end());
          else
            rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(at));
          break;
        }
    };
    if (holding_) {
      take(pending_);
      // A refusal counted before another program's change may no longer
      // hold once the posts are written (it deleted a row whose key a
      // held insert takes).
      for (THeld& h : held_) {
        take(h.After);
        if (h.Outcome == TOutcome::kMustRefuse) h.Outcome = TOutcome::kEither;
      }
    }
  }
  // Whether another program's statement runs for the step: never in a
  // transaction (it would wait for the transaction's locks), nor for a
  // row a held post changed already.
  bool OtherActs(const TGenStep& step, int id) const {
    if (step.Other == TOther::kNone || step.Kind == TStepKind::kInsert) return false;
    if (block_ == TBlock::kTransaction) return false;
    if (block_ == TBlock::kCached) return !touched_.count(id);
    return true;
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
    if (holding_)
      Hold(step, e, result, place, id, newPlace);
    else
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
      // (A held insert or key edit written before the post may take the
      // row's key, one the user gave it or the server numbers.)
      const bool keyRetaken =
          Unseen() && std::any_of(held_.begin(), held_.end(),
                                  [](const THeld& h) { return h.Insert || h.KeyEdit; });
      e.Require(e.NoOp || keyRetaken ? TOutcome::kEither : TOutcome::kMustRefuse,
                "another program deleted the row");
      e.Targets = {id};
      return e;
    }
    Locate(e, place, id);
    OtherUnderModes(e, step, id);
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
    // Every writable column goes back: one another program changed since
    // the layer read it is written over with the value the layer holds,
    // unless the layer does not hold it exactly.
    if (s_.Modes.Update == TUpdateMode::kAll)
      for (int column : Stale(id)) {
        const bool set = std::any_of(step.Sets.begin(), step.Sets.end(),
                                     [&](const auto& one) { return one.first == column; });
        if (set) continue;
        const std::string& held = seen_[id][static_cast<size_t>(column)];
        e.Changes.push_back(
            {column, Exact(column, held, false) && !PastWidthCell(column, held) &&
                             !Hidden(id, column)
                         ? std::optional<std::string>(held)
                         : std::nullopt});
      }
    // A value of the UNIQUE column another row holds is refused.
    for (const auto& [column, stored] : e.Changes) {
      if (column != t_.Unique || !stored || *stored == kNullText) continue;
      TCells changed = Find(id)->Cells, old = changed;
      changed[static_cast<size_t>(column)] = *stored;
      const bool self = old[static_cast<size_t>(column)] != kNullText &&
                        Count(Equal({column}, changed) + " AND " + Equal({column}, old)) > 0;
      if (Unseen())
        e.Require(TOutcome::kEither, "the block's posts may hold the unique value");
      else if (Count(Equal({column}, changed)) > (self ? 1 : 0))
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
      else if (Unseen())
        e.Require(TOutcome::kEither, "the block's posts may hold the new key");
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
        if (Unseen())
          e.Require(TOutcome::kEither, "the block's posts may hold the unique value");
        else if (Count(Equal({t_.Unique}, unique)) > 0)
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
    if (Unseen()) {
      e.Require(TOutcome::kEither, "the block's posts may hold the key");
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
      // (Inside a transaction the log trigger's row waits for the commit.)
      if (block_ == TBlock::kTransaction)
        ++pendingLog_;
      else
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
      for (const auto& change : e.Changes) {
        stale_[target].erase(change.first);
        hidden_[target].erase(change.first);
      }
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
    static const char* const kinds[] = {"edit",          "insert",          "delete",
                                        "cancel",        "refresh",         "start transaction",
                                        "auto-commit off", "commit",        "rollback",
                                        "apply updates", "cancel updates"};
    std::string text = kinds[static_cast<int>(step.Kind)];
    if (step.Kind == TStepKind::kEdit || step.Kind == TStepKind::kDelete ||
        step.Kind == TStepKind::kCancel)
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
  // The columns of a row another program changed since the layer read it.
  std::map<int, std::set<int>> stale_;
  // Those of them whose change the layer may not tell (see Hidden).
  std::map<int, std::set<int>> hidden_;

  std::string query_;
  std::unique_ptr<TDbConnection> connection_;
  std::unique_ptr<TLayerPath> path_;

  // The block of posts running (a transaction, or cached updates).
  TBlock block_ = TBlock::kNone;
  // The block's posts wait for its end (else they reach the table at once).
  bool holding_ = false;
  bool autoCommitOff_ = false;
  // The rows the block's posts make.
  std::vector<TPendingRow> pending_;
  // The block's posts, each with what it must do and the pending rows
  // once it is written.
  std::vector<THeld> held_;
  // The rows a post of the block reached (another program leaves them).
  std::set<int> touched_;
  // A post of the block reached a row not known exactly.
  bool loose_ = false;
  // The rows the log trigger wrote in the block.
  long pendingLog_ = 0;
  // What the layer showed as the block began.
  std::vector<int> startPositions_;
  std::vector<std::vector<int>> startGroups_;
  std::map<int, TCells> startSeen_;
  std::set<int> startInserted_;
  int startLastInserted_ = -1;

  int step_ = -1;
  const TGenStep* current_ = nullptr;
  TVerdict verdict_;
};

}  // namespace

TGenRunner::TGenRunner(const TEngineProfile& engine, client_judge::TClientJudge& judge,
                       const std::string& tag)
    : engine_(engine), judge_(judge), dialect_(FamilyFor(engine)), names_(tag) {}

TVerdict TGenRunner::Run(const TScenario& scenario) {
  const TGenNames names = names_.For(scenario.Table, dialect_.Family());
  return TScenarioRun(engine_, judge_, dialect_, names, scenario).Go();
}

void TGenRunner::CleanUp() {
  for (const std::string& sql : dialect_.Drop(names_)) judge_.Exec(sql);
}

namespace {

// The scenario without column `drop` (nothing may depend on it).
std::optional<TScenario> WithoutColumn(const TScenario& s, int drop) {
  const TGenTable& t = s.Table;
  // (A table keeps a column: no engine makes one without.)
  if (t.Columns.size() <= 1) return std::nullopt;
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
  const TGenModes& m = s.Modes;
  if (m.Cached) add([](TScenario& c) { c.Modes.Cached = false; });
  if (m.Update != TUpdateMode::kChanged)
    add([](TScenario& c) { c.Modes.Update = TUpdateMode::kChanged; });
  if (m.Where != TWhereMode::kKeyOnly)
    add([](TScenario& c) { c.Modes.Where = TWhereMode::kKeyOnly; });
  if (m.Level != TLevel::kNone) add([](TScenario& c) { c.Modes.Level = TLevel::kNone; });
  if (s.Table.Unique >= 0) add([](TScenario& c) { c.Table.Unique = -1; });
  if (s.Table.WithoutRowid) add([](TScenario& c) { c.Table.WithoutRowid = false; });
  if (s.Table.Naming != TNaming::kPlain) add([](TScenario& c) { c.Table.Naming = TNaming::kPlain; });
  if (s.Table.View) add([](TScenario& c) { c.Table.View = false; });
  if (s.Table.Qualified) add([](TScenario& c) { c.Table.Qualified = false; });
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
