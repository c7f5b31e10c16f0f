// The query dataset's choice and order of shown rows: the record-type
// filter, client-side master/detail, the filter event and filter text,
// client-side sorting, Lookup and the find operations, and the parameter
// data source that re-opens the dataset. Everything works on rows already
// fetched; only the parameter link runs the query again.

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "db/components/abstract_ro_dataset.h"
#include "db/components/connection.h"
#include "db/components/database_error.h"
#include "db/components/dataset_utils.h"
#include "db/core/expression.h"
#include "db/core/expression_tokenizer.h"
#include "db/core/messages.h"
#include "db/core/variant_conversion.h"
#include "db/dbc/dbc_utils.h"
#include "platform/data/data_source.h"
#include "platform/data/field.h"
#include "platform/data/numeric_fields.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/collation.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/text.h"

namespace {

TRecordBuffer RecordOf(TDbRowBuffer* Buffer) { return reinterpret_cast<TRecordBuffer>(Buffer); }

// Restores a value when the scope ends, also on failure.
template <typename T>
class TRestore {
 public:
  TRestore(T& Target, T Value) : target_(Target), saved_(Target) { target_ = Value; }
  ~TRestore() { target_ = saved_; }
  TRestore(const TRestore&) = delete;
  TRestore& operator=(const TRestore&) = delete;

 private:
  T& target_;
  T saved_;
};

// A text of a UTF-8 session as the wide text of its characters; none for
// a null.
using TSessionText = std::optional<std::u16string>;

// Nulls first, then the Czech collation of the characters.
int CompareSessionTexts(const TSessionText& A, const TSessionText& B) {
  if (!A || !B) return A ? 1 : B ? -1 : 0;
  return WideCompareStr(*A, *B);
}

// A filter text parsed for the session's texts: its names are made of the
// letters of the session's character set, and on a UTF-8 session its text
// constants are wide texts, as LoadFilterVariables gives the rows'.
Ref<IDbExpression> ParseFilter(const std::string& Text, bool Utf8Texts) {
  auto* expression = new TDbExpression();
  Ref<IDbExpression> parsed(expression);
  expression->SetTokenizer(new TDbExpressionTokenizer(Utf8Texts));
  if (Utf8Texts)
    expression->SetUtf8Expression(Text);
  else
    expression->SetExpression(Text);
  return parsed;
}

}  // namespace

// --- Parameter data source ------------------------------------------------------------

void TDbDataLink::ActiveChanged() {
  if (dataset_->Active()) dataset_->ReopenForParamSource();
}

void TDbDataLink::RecordChanged(TField* Field) {
  if (!Field && dataset_->Active()) dataset_->ReopenForParamSource();
}

void TDbAbstractRODataset::ReopenForParamSource() {
  TDataSource* source = paramSourceLink_->DataSource();
  TDataSet* dataset = source ? source->DataSet() : nullptr;
  if (!dataset || !dataset->Active() || dataset->State() == dsSetKey) return;
  DisableControls();
  try {
    Close();
    Open();
  } catch (...) {
    EnableControls();
    throw;
  }
  EnableControls();
}

TDataSource* TDbAbstractRODataset::GetDataSource() {
  if (TDataSource* source = paramSourceLink_->DataSource()) return source;
  return masterLink_->DataSource();
}

bool TDbAbstractRODataset::IsLinkedThrough(TDataSource* Source) {
  // Follows both links of every query dataset on the way; a bounded walk,
  // as a broken chain could loop.
  std::vector<TDataSet*> pending;
  if (Source && Source->DataSet()) pending.push_back(Source->DataSet());
  for (int steps = 0; !pending.empty() && steps < 1000; ++steps) {
    TDataSet* dataset = pending.back();
    pending.pop_back();
    if (dataset == this) return true;
    if (auto* query = dynamic_cast<TDbAbstractRODataset*>(dataset)) {
      for (TDataSource* next : {query->DataSource(), query->MasterSource()})
        if (next && next->DataSet()) pending.push_back(next->DataSet());
    } else if (TDataSource* next = dataset->GetDataSource()) {
      if (next->DataSet()) pending.push_back(next->DataSet());
    }
  }
  return false;
}

// --- Visibility -----------------------------------------------------------------------

bool TDbAbstractRODataset::MatchesMaster() {
  const std::vector<TField*>& masterFields = masterLink_->Fields();
  const size_t count = std::min(masterFields.size(), detailKeyFields_.size());
  for (size_t i = 0; i < count; ++i) {
    TField* detail = detailKeyFields_[i];
    TField* master = masterFields[i];
    // A missing key belongs to no master record.
    if (detail->FieldNo() < 1 || queryResult_->IsNull(detail->FieldNo()) || master->IsNull())
      return false;
    // A decimal detail key by the master's exact number: a tolerance, or
    // the master's double, would take in the rows of a near master.
    if (IsExactDecimalColumn(detail)) {
      const std::string text = FieldNumberText(master);
      if (!text.empty()) {
        if (!MatchDecimalColumn(queryResult_.Get(), detail->FieldNo(), text)) return false;
        continue;
      }
    }
    if (!MatchMasterField(detail, queryResult_.Get(), master)) return false;
  }
  return true;
}

bool TDbAbstractRODataset::FilterEventAccepts(int32_t RowNumber) {
  // The handler reads the row's fields through the new-value state, with
  // the row as the only visible one.
  std::vector<int32_t> saved{RowNumber};
  saved.swap(VisibleRows);
  const int32_t savedPosition = CurrentPosition;
  CurrentPosition = 1;
  if (NewValueBuffer) NewValueBuffer->Index = -1;
  const TDataSetState savedState = SetTempState(dsNewValue);
  bool accept = true;
  try {
    OnFilterRecord(this, accept);
  } catch (const Exception& e) {
    // A failing handler does not stop the listing; it is reported and the
    // flag keeps its value.
    std::fprintf(stderr, "%s\n", Cp1250ToUtf8(e.Message()).c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
  }
  RestoreState(savedState);
  VisibleRows.swap(saved);
  CurrentPosition = savedPosition;
  if (NewValueBuffer) NewValueBuffer->Index = -1;
  return accept;
}

bool TDbAbstractRODataset::FilterTextAccepts(int32_t) {
  if (!filterFieldsBound_) {
    if (filterUtf8_ != utf8Texts_) {
      filterExpression_ = ParseFilter(Filter(), utf8Texts_);
      filterUtf8_ = utf8Texts_;
    }
    filterFields_ = BindFilterFields(this, filterExpression_.Get());
    filterFieldsBound_ = true;
  }
  const Ref<IDbVariablesList> variables = filterExpression_->GetDefaultVariables();
  LoadFilterVariables(filterFields_, queryResult_.Get(), variables.Get(), utf8Texts_);
  const TDbVariant result = filterExpression_->EvaluateOnStack(
      variables, filterExpression_->GetDefaultFunctions(), filterStack_);
  return filterExpression_->GetVariantManager()->ToBoolean(result);
}

int32_t TDbAbstractRODataset::CurrentRowNumber() const {
  if (CurrentPosition < 1 || CurrentPosition > static_cast<int32_t>(VisibleRows.size())) return 0;
  return VisibleRows[static_cast<size_t>(CurrentPosition - 1)];
}

void TDbAbstractRODataset::PlaceAfterChange(int32_t Row) {
  const int32_t position = Row ? PositionOfRow(VisibleRows, Row) : -1;
  CurrentPosition =
      std::min<int32_t>(position >= 0 ? position + 1 : 1, static_cast<int32_t>(VisibleRows.size()));
  if (State() == dsInactive) return;
  const int32_t placed = CurrentPosition;
  Resync({});
  // Filling the window moved the cursor; the model places it again.
  CurrentPosition = placed;
  CursorPosChanged();
}

void TDbAbstractRODataset::RebuildVisibleRows() {
  if (!Active() || IsUniDirectional() || !queryResult_) return;
  if (State() == dsBrowse && !IsEmpty()) UpdateCursorPos();
  const int32_t current = CurrentRowNumber();
  VisibleRows.clear();
  for (int32_t row = 1; row <= FetchedRowCount; ++row)
    if (RowIsVisible(row)) VisibleRows.push_back(row);
  if (!sortedFields_.empty()) {
    SortVisibleRows(current);
    return;
  }
  PlaceAfterChange(current);
}

void TDbAbstractRODataset::SetShowRecordTypes(TUpdateStatusSet Value) {
  if (Value == showRecordTypes_) return;
  if (Active()) CheckBrowseMode();
  showRecordTypes_ = Value;
  RebuildVisibleRows();
}

// --- Filter ---------------------------------------------------------------------------

void TDbAbstractRODataset::SetFilterText(const std::string& Value) {
  if (Active()) CheckBrowseMode();
  // Parsed first: a text that does not parse changes nothing. Before the
  // opening the connection tells the session's texts as far as it knows
  // them; the opening reads the filter again by the texts it finds.
  const bool utf8 = Active() ? utf8Texts_ : connection_ && connection_->ReadsUtf8Names();
  Ref<IDbExpression> parsed = ParseFilter(Value, utf8);
  TDataSet::SetFilterText(Value);
  filterExpression_ = parsed;
  filterUtf8_ = utf8;
  filterFields_.clear();
  filterFieldsBound_ = false;
  if (FilterActive) RebuildVisibleRows();
}

void TDbAbstractRODataset::SetFiltered(bool Value) {
  if (Value == FilterActive) return;
  if (Active()) CheckBrowseMode();
  FilterActive = Value;
  TDataSet::SetFiltered(Value);
  RebuildVisibleRows();
}

// --- Master/detail --------------------------------------------------------------------

void TDbAbstractRODataset::SetMasterSource(TDataSource* Value) {
  if (Value == masterLink_->DataSource()) return;
  if (IsLinkedThrough(Value)) throw EDbDatabaseError(SCircularLink);
  if (TDataSource* old = masterLink_->DataSource()) old->RemoveFreeNotification(this);
  masterLink_->SetDataSource(Value);
  if (Value) Value->FreeNotification(this);
  RebuildVisibleRows();
}

void TDbAbstractRODataset::SetMasterFields(const std::string& Value) {
  if (Value == masterLink_->FieldNames()) return;
  masterLink_->SetFieldNames(Value);
  RebuildVisibleRows();
}

void TDbAbstractRODataset::BindDetailKeyFields() {
  detailKeyFields_.clear();
  if (!indexFieldNames_.empty()) GetFieldList(detailKeyFields_, indexFieldNames_);
}

void TDbAbstractRODataset::SetIndexFieldNames(const std::string& Value) {
  if (Value == indexFieldNames_) return;
  indexFieldNames_ = Value;
  detailKeyFields_.clear();
  if (State() == dsInactive) return;
  BindDetailKeyFields();
  RebuildVisibleRows();
}

void TDbAbstractRODataset::MasterRecordChanged() {
  if (!Active()) return;
  CheckBrowseMode();
  TDataSet* master = masterLink_->DataSet();
  if (options_.Contains(doAlwaysDetailResync) || !master ||
      (master->State() != dsEdit && master->State() != dsInsert))
    RebuildVisibleRows();
}

void TDbAbstractRODataset::MasterLinkDisabled() { RebuildVisibleRows(); }

void TDbAbstractRODataset::DoOnNewRecord() {
  const std::vector<TField*>& masterFields = masterLink_->Fields();
  if (masterLink_->Active()) {
    const size_t count = std::min(masterFields.size(), detailKeyFields_.size());
    for (size_t i = 0; i < count; ++i) {
      TField* master = masterFields[i];
      TField* detail = detailKeyFields_[i];
      if (master->IsNull()) {
        detail->Clear();
        continue;
      }
      auto* masterLarge = dynamic_cast<TLargeintField*>(master);
      auto* detailLarge = dynamic_cast<TLargeintField*>(detail);
      if (masterLarge || detailLarge) {
        const int64_t value = masterLarge ? masterLarge->AsLargeInt() : master->AsInteger();
        if (detailLarge)
          detailLarge->SetAsLargeInt(value);
        else
          detail->SetAsString(IntToStr(value));
      } else {
        detail->SetValue(master->Value());
      }
      // A decimal key takes the master's exact number, not its double.
      if (IsExactDecimalColumn(detail)) {
        const std::string text = FieldNumberText(master);
        if (!text.empty()) SetExactNumberText(detail, text);
      }
    }
  }
  TDataSet::DoOnNewRecord();
}

// --- Sorting ----------------------------------------------------------------------------

void TDbAbstractRODataset::SetSortedFields(const std::string& Value) {
  if (Value == sortedFields_) return;
  if (Active()) CheckBrowseMode();
  sortedFields_ = Value;
  if (Active()) ApplySort();
}

void TDbAbstractRODataset::ApplySort() {
  if (!queryResult_ || IsUniDirectional()) return;
  if (State() == dsBrowse && !IsEmpty()) UpdateCursorPos();
  SortVisibleRows(CurrentRowNumber());
}

void TDbAbstractRODataset::SortVisibleRows(int32_t KeepRow) {
  if (!queryResult_ || IsUniDirectional()) return;
  sortedFields_ = Trim(sortedFields_);
  std::vector<TField*> fields;
  bool onlyDataFields = true;
  std::vector<bool> ascending;
  ParseSortSpec(this, sortedFields_, fields, onlyDataFields, ascending);
  // On a UTF-8 session a text is ordered by its characters (the Czech
  // collation of its wide text), not by its bytes read as cp1250.
  std::vector<bool> byCharacters(fields.size());
  bool anyByCharacters = false;
  for (size_t k = 0; k < fields.size(); ++k) {
    byCharacters[k] = utf8Texts_ && IsSessionTextField(fields[k]->DataType());
    anyByCharacters = anyByCharacters || byCharacters[k];
  }
  if (fields.empty()) {
    std::sort(VisibleRows.begin(), VisibleRows.end());
  } else {
    FetchUpTo(0);
    const TDbBooleanDynArray directions(ascending.begin(), ascending.end());
    // Whether the first of two rows goes before the second, field by field:
    // `texts(k, first)` gives field k's text of the first or the second row
    // where it is compared by its characters, `compareOne(k)` compares the
    // rows by any other field.
    auto ordered = [&](auto&& texts, auto&& compareOne) {
      for (size_t k = 0; k < fields.size(); ++k) {
        int result;
        if (byCharacters[k]) {
          result = CompareSessionTexts(texts(k, true), texts(k, false));
          if (!ascending[k]) result = -result;
        } else {
          result = compareOne(k);
        }
        if (result != 0) return result < 0;
      }
      return false;
    };
    if (onlyDataFields) {
      TDbIntegerDynArray columns;
      for (TField* field : fields) columns.push_back(field->FieldNo());
      IDbResultSet* result = queryResult_.Get();
      if (!anyByCharacters) {
        std::stable_sort(VisibleRows.begin(), VisibleRows.end(), [&](int32_t a, int32_t b) {
          return result->CompareRows(a, b, columns, directions) < 0;
        });
      } else {
        // Each row's texts are read once, by row number.
        const int32_t last =
            VisibleRows.empty() ? 0 : *std::max_element(VisibleRows.begin(), VisibleRows.end());
        std::vector<std::vector<TSessionText>> rowTexts(static_cast<size_t>(last) + 1);
        for (int32_t row : VisibleRows) {
          std::vector<TSessionText>& texts = rowTexts[static_cast<size_t>(row)];
          texts.resize(fields.size());
          if (!MoveResultTo(row)) continue;
          for (size_t k = 0; k < fields.size(); ++k)
            if (byCharacters[k] && !result->IsNull(columns[k]))
              texts[k] = Utf8ToUtf16(result->GetString(columns[k]));
        }
        std::stable_sort(VisibleRows.begin(), VisibleRows.end(), [&](int32_t a, int32_t b) {
          return ordered(
              [&](size_t k, bool first) -> const TSessionText& {
                return rowTexts[static_cast<size_t>(first ? a : b)][k];
              },
              [&](size_t k) { return result->CompareRows(a, b, {columns[k]}, {directions[k]}); });
        });
      }
    } else {
      // Calculated or lookup fields: both rows are loaded and computed for
      // every comparison.
      const TDbIntegerDynArray columns = FieldIndexesOf(fieldTable_, fields);
      TDbRowBuffer* saved = RecordAccessor->RowBuffer();
      TDbRowBuffer* bufferA = RecordAccessor->AllocateBuffer();
      TDbRowBuffer* bufferB = RecordAccessor->AllocateBuffer();
      auto load = [&](TDbRowBuffer* buffer, int32_t row) {
        MoveResultTo(row);
        RecordAccessor->SetRowBuffer(buffer);
        buffer->Index = row;
        LoadCurrentRow();
        GetCalcFields(RecordOf(buffer));
      };
      // A text of a loaded buffer.
      TSessionText textA, textB;
      auto bufferText = [&](TDbRowBuffer* buffer, int32_t column) {
        RecordAccessor->SetRowBuffer(buffer);
        bool isNull = false;
        const std::string text = RecordAccessor->GetString(column, isNull);
        return isNull ? TSessionText() : TSessionText(Utf8ToUtf16(text));
      };
      try {
        std::stable_sort(VisibleRows.begin(), VisibleRows.end(), [&](int32_t a, int32_t b) {
          load(bufferA, a);
          load(bufferB, b);
          if (!anyByCharacters)
            return RecordAccessor->CompareBuffers(bufferA, bufferB, columns, directions) < 0;
          return ordered(
              [&](size_t k, bool first) -> const TSessionText& {
                TSessionText& text = first ? textA : textB;
                text = bufferText(first ? bufferA : bufferB, columns[k]);
                return text;
              },
              [&](size_t k) {
                return RecordAccessor->CompareBuffers(bufferA, bufferB, {columns[k]},
                                                      {directions[k]});
              });
        });
      } catch (...) {
        RecordAccessor->DisposeBuffer(bufferA);
        RecordAccessor->DisposeBuffer(bufferB);
        RecordAccessor->SetRowBuffer(saved);
        throw;
      }
      RecordAccessor->DisposeBuffer(bufferA);
      RecordAccessor->DisposeBuffer(bufferB);
      RecordAccessor->SetRowBuffer(saved);
    }
  }
  PlaceAfterChange(KeepRow);
}

// --- Lookup and find ----------------------------------------------------------------------

Variant TDbAbstractRODataset::Lookup(const std::string& KeyFields, const Variant& KeyValues,
                                     const std::string& ResultFields) {
  const int32_t position = FindMatchingRow(KeyFields, KeyValues, TLocateOptions());
  if (position < 1) return Null();
  bool onlyDataFields = true;
  const std::vector<TField*> fields = ParseFieldList(this, ResultFields, onlyDataFields);
  const std::vector<int32_t> columns = FieldIndexesOf(fieldTable_, fields);
  TDbRowBuffer* saved = RecordAccessor->RowBuffer();
  TDbRowBuffer* scratch = RecordAccessor->AllocateBuffer();
  TDbVariantDynArray values;
  try {
    const int32_t row = VisibleRows[static_cast<size_t>(position - 1)];
    MoveResultTo(row);
    RecordAccessor->SetRowBuffer(scratch);
    scratch->Index = row;
    LoadCurrentRow();
    if (hasCalcFields_) GetCalcFields(RecordOf(scratch));
    RecordAccessor->SetRowBuffer(scratch);
    values = ReadKeyValuesFromRowAccessor(fields, columns, RecordAccessor.get());
  } catch (...) {
    RecordAccessor->DisposeBuffer(scratch);
    RecordAccessor->SetRowBuffer(saved);
    throw;
  }
  RecordAccessor->DisposeBuffer(scratch);
  RecordAccessor->SetRowBuffer(saved);
  if (values.size() == 1) return DbVariantToVariant(values[0]);
  return DbVariantsToVariantArray(values);
}

bool TDbAbstractRODataset::FindRecord(bool Restart, bool GoForward) {
  CheckBrowseMode();
  DoBeforeScroll();
  if (!IsEmpty()) UpdateCursorPos();
  auto count = [this] { return static_cast<int32_t>(VisibleRows.size()); };
  int32_t position;
  if (Restart) {
    if (!GoForward) FetchUpTo(0);
    position = GoForward ? 1 : count();
  } else {
    position = CurrentPosition + (GoForward ? 1 : -1);
  }
  if (GoForward && position > count()) FetchNextRow();
  bool found = false;
  while (position >= 1 && position <= count()) {
    bool passes;
    {
      // The filter applies to the test even while Filtered is off; rows
      // fetched on the way are listed by the dataset's own setting.
      TRestore<bool> filterOn(FilterActive, true);
      passes = RowIsVisible(VisibleRows[static_cast<size_t>(position - 1)]);
    }
    if (passes) {
      found = true;
      break;
    }
    position += GoForward ? 1 : -1;
    if (GoForward && position > count()) FetchNextRow();
  }
  SetFound(found);
  if (found) {
    GoToPosition(position);
    DoAfterScroll();
  }
  return found;
}
