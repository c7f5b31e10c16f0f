#include "db/components/dataset_utils.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "db/components/abstract_ro_dataset.h"
#include "db/components/database_error.h"
#include "db/core/exact_text.h"
#include "db/core/expression.h"
#include "db/core/expression_tokenizer.h"
#include "db/core/generic_tokenizer.h"
#include "db/core/messages.h"
#include "db/core/tokenizer.h"
#include "db/core/tokenizer_states.h"
#include "db/core/variant_manager.h"
#include "db/dbc/abstract_cached_result_set.h"
#include "db/dbc/row_accessor.h"
#include "db/dbc/sql_type_dispatch.h"
#include "platform/data/data_set.h"
#include "platform/data/date_time_fields.h"
#include "platform/data/field.h"
#include "platform/data/fields.h"
#include "platform/data/numeric_fields.h"
#include "platform/data/params.h"
#include "platform/rtl/arithmetic.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/collation.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/format.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/string_list.h"
#include "platform/rtl/text.h"
#include "platform/rtl/variant.h"

const Ref<IDbTokenizer>& SharedSqlTokenizer() {
  static const Ref<IDbTokenizer> tokenizer(new TDbGenericSQLTokenizer);
  return tokenizer;
}

namespace {

// Whether the value just read from Column was null. A driver may read a
// TIME of midnight as null in its getters while IsNull knows better;
// midnight is a real time, so for times IsNull decides.
bool ReadWasNull(IDbResultSet* ResultSet, int32_t Column, TFieldType Type) {
  if (!ResultSet->WasNull()) return false;
  return Type != ftTime || ResultSet->IsNull(Column);
}

bool IsLoadedKind(const TField* Field) {
  return Field->FieldKind() == fkData || Field->FieldKind() == fkInternalCalc;
}

// The number of columns of the result set.
int32_t ResultColumnCount(IDbResultSet* ResultSet) {
  return ResultSet->GetMetadata()->GetColumnCount();
}

// The room of a record for a decimal's text when its column states no
// precision, or one beyond it.
constexpr int32_t kDecimalRoom = 255;

// The type a field's value moves by between a result set and a record: a
// decimal the record keeps as a decimal (FieldsToColumnInfos) moves whole,
// every other value by its field's type.
TDbSQLType TransferType(TFieldType Type, TDbRowAccessor* Accessor, int32_t Column) {
  const std::vector<TDbSQLType>& types = Accessor->ColumnTypes();
  const auto index = static_cast<size_t>(Column - 1);
  if (index < types.size() && types[index] == stBigDecimal) return stBigDecimal;
  return FieldTypeToDbcType(Type);
}

}  // namespace

// --- Types and layout ------------------------------------------------------------

TFieldType DbcTypeToFieldType(TDbSQLType Type) {
  switch (Type) {
    case stBoolean:
      return ftBoolean;
    case stByte:
    case stShort:
      return ftSmallint;
    case stInteger:
      return ftInteger;
    case stLong:
      return ftLargeint;
    case stFloat:
    case stDouble:
    case stBigDecimal:
      return ftFloat;
    case stString:
      return ftString;
    case stUnicodeString:
    case stUnicodeStream:
      return ftWideString;
    case stBytes:
      return ftBytes;
    case stDate:
      return ftDate;
    case stTime:
      return ftTime;
    case stTimestamp:
      return ftDateTime;
    case stAsciiStream:
      return ftMemo;
    case stBinaryStream:
      return ftBlob;
    default:
      return ftUnknown;
  }
}

TDbSQLType FieldTypeToDbcType(TFieldType Type) {
  switch (Type) {
    case ftString:
      return stString;
    case ftSmallint:
      return stShort;
    case ftInteger:
    case ftAutoInc:
      return stInteger;
    case ftBoolean:
      return stBoolean;
    case ftFloat:
      return stDouble;
    case ftCurrency:
      return stBigDecimal;
    case ftDate:
      return stDate;
    case ftTime:
      return stTime;
    case ftDateTime:
      return stTimestamp;
    case ftBytes:
      return stBytes;
    case ftBlob:
      return stBinaryStream;
    case ftMemo:
      return stAsciiStream;
    case ftWideString:
      return stUnicodeString;
    case ftLargeint:
      return stLong;
    default:
      return stUnknown;
  }
}

std::unique_ptr<TDbColumnInfoList> FieldsToColumnInfos(const TDbFieldTable& Fields,
                                                       IDbResultSetMetadata* Metadata) {
  auto columns = std::make_unique<TDbColumnInfoList>();
  const int32_t resultColumns = Metadata ? Metadata->GetColumnCount() : 0;
  for (TField* field : Fields) {
    auto* column = new TDbColumnInfo;
    column->ColumnType = FieldTypeToDbcType(field->DataType());
    column->ColumnName = field->FieldName();
    column->Precision = field->Size();
    const TFieldType type = field->DataType();
    const int32_t source = field->FieldNo();
    // A text the engine keeps past its column's width is read whole: the
    // record keeps it apart from the row when it is longer than the field.
    if (type == ftString && IsLoadedKind(field) && source >= 1 && source <= resultColumns &&
        !Metadata->IsWidthBound(source))
      column->WidthBound = false;
    // A number field over a decimal column keeps the decimal itself (its
    // exact text, room for its digits, sign, point and a leading zero):
    // its double would round a wide decimal, and the rounded value would
    // go back to the server as if the user had set it. A column of no
    // stated precision (an unconstrained numeric, whose precision is not
    // width bound) gets room for 255 characters; a longer value is refused
    // when read or set, never rounded.
    if ((type == ftFloat || type == ftCurrency) && IsLoadedKind(field) && source >= 1 &&
        source <= resultColumns && Metadata->GetColumnType(source) == stBigDecimal) {
      column->ColumnType = stBigDecimal;
      const int32_t digits = Metadata->IsWidthBound(source) ? Metadata->GetPrecision(source) : 0;
      column->Precision = std::max(
          column->Precision, digits > 0 && digits <= kDecimalRoom - 3 ? digits + 3 : kDecimalRoom);
    }
    column->Scale = 0;
    column->ColumnLabel = field->DisplayName();
    if (column->ColumnType == stUnicodeString && field->Size() > 10240)
      column->ColumnType = stUnicodeStream;
    columns->Add(column);
  }
  return columns;
}

// --- Rows ------------------------------------------------------------------------

// A field's value moves by the column type its field type stands for
// (FieldTypeToDbcType): the result set's getter and the accessor's setter of
// that type, and back. Types without a column type move nothing.

void LoadRowFromResultSet(IDbResultSet* ResultSet, const TDbFieldTable& FieldTable,
                          TDbRowAccessor* Accessor, int32_t ColumnCount) {
  Accessor->RowBuffer()->Index = ResultSet->GetRow();
  const int32_t columnCount = ColumnCount >= 0 ? ColumnCount : ResultColumnCount(ResultSet);
  std::string text, noDate;
  auto* cache = dynamic_cast<TDbAbstractCachedResultSet*>(ResultSet);
  for (size_t i = 0; i < FieldTable.size(); ++i) {
    TField* field = FieldTable[i];
    if (!IsLoadedKind(field)) continue;
    const int32_t column = field->FieldNo();
    if (column < 1 || column > columnCount) continue;
    const auto target = static_cast<int32_t>(i + 1);
    const TFieldType type = field->DataType();
    VisitSqlType(TransferType(type, Accessor, target), [&](auto tag) {
      constexpr TDbSQLType T = decltype(tag)::Type;
      if constexpr (T != stUnknown && T != stUnicodeStream) {
        // A decimal by its text: its float would round it.
        TDbSqlValue<T> value;
        if constexpr (T == stBigDecimal)
          value = GetExactSqlValue<T>(*ResultSet, column, text);
        else
          value = GetSqlValue<T>(*ResultSet, column, text);
        TDbMomentParts parts;
        if (!ReadWasNull(ResultSet, column, type))
          Accessor->Set<T>(target, value);
        else if ((T == stDate || T == stTimestamp) && cache && cache->NoDateText(column, noDate) &&
                 ReadDateTimeText(noDate, parts))
          // A date that is none: null to the field, kept as the row holds it.
          Accessor->PutNoDate(target, parts);
        else
          Accessor->SetNull(target);
      }
    });
  }
}

void StoreRowToResultSet(IDbResultSet* ResultSet, const TDbFieldTable& FieldTable,
                         TDbRowAccessor* Accessor, int32_t ColumnCount) {
  Accessor->RowBuffer()->Index = ResultSet->GetRow();
  const int32_t columnCount = ColumnCount >= 0 ? ColumnCount : ResultColumnCount(ResultSet);
  std::string noDate;
  for (size_t i = 0; i < FieldTable.size(); ++i) {
    TField* field = FieldTable[i];
    if (field->FieldKind() != fkData) continue;
    const int32_t column = field->FieldNo();
    if (column < 1 || column > columnCount) continue;
    const auto source = static_cast<int32_t>(i + 1);
    // A date the server holds that is no date shows as null; left as it
    // was read, the result's row keeps it as the server holds it.
    if (Accessor->NoDateText(source, noDate)) continue;
    // A column the record never set (null, not made null) is left as the
    // row holds it: a new row leaves it to the server's DEFAULT.
    if (Accessor->IsUnset(source)) continue;
    VisitSqlType(TransferType(field->DataType(), Accessor, source), [&](auto tag) {
      constexpr TDbSQLType T = decltype(tag)::Type;
      if constexpr (T != stUnknown && T != stUnicodeStream) {
        bool isNull = false;
        const TDbSqlValue<T> value = Accessor->Get<T>(source, isNull);
        if (isNull)
          ResultSet->UpdateNull(column);
        else
          UpdateSqlValue<T>(*ResultSet, column, value);
      }
    });
  }
}

// --- Field lists ---------------------------------------------------------------

namespace {

// The generic SQL tokenizer whose names hold the letters a filter's names
// hold (SetExpressionNameLetters) in UTF-8 or in cp1250 texts: a field named
// in Czech reads as one name in either, and a cp1250 sign ends a name.
Ref<IDbTokenizer> MakeFieldListTokenizer(bool Utf8) {
  auto* made = new TDbGenericSQLTokenizer;
  SetExpressionNameLetters(*made, Utf8);
  return Ref<IDbTokenizer>(made);
}

const Ref<IDbTokenizer>& FieldListTokenizer(bool Utf8) {
  static const Ref<IDbTokenizer> tokenizers[2] = {MakeFieldListTokenizer(false),
                                                  MakeFieldListTokenizer(true)};
  return tokenizers[Utf8 ? 1 : 0];
}

// Whether the dataset's texts, field lists among them, are UTF-8: those of
// a query dataset on a UTF-8 session, and any other dataset's (whose
// names may be either).
bool Utf8FieldLists(TDataSet* Dataset) {
  const auto* query = dynamic_cast<const TDbAbstractRODataset*>(Dataset);
  return !query || query->Utf8Texts();
}

// The tokens of a field or sort list: no whitespace, no end token, numbers
// unified, quoted names decoded.
TDbTokenDynArray FieldListTokens(TDataSet* Dataset, const std::string& Text) {
  return FieldListTokenizer(Utf8FieldLists(Dataset))
      ->TokenizeText(Text, tzoSkipWhitespace | tzoSkipEndToken | tzoUnifyNumbers | tzoDecodeQuoted);
}

// The field a token names, null for a separator; anything else raises.
TField* FieldOfToken(TDataSet* Dataset, const TDbToken& Token) {
  switch (Token.TokenType) {
    case tkQuoted:
    case tkWord:
      return Dataset->FieldByName(Token.Value);
    case tkNumber: {
      const int index = StrToIntDef(Token.Value, 0);
      if (index >= 0 && index < Dataset->FieldCount()) return Dataset->Fields()->Fields(index);
      break;
    }
    default:
      if (Token.Value == "," || Token.Value == ";") return nullptr;
      break;
  }
  throw EDbDatabaseError(Format(SIncorrectSymbolInFieldList, {Token.Value}));
}

}  // namespace

std::vector<TField*> ParseFieldList(TDataSet* Dataset, const std::string& Text,
                                    bool& OnlyDataFields) {
  OnlyDataFields = true;
  std::vector<TField*> fields;
  for (const TDbToken& token : FieldListTokens(Dataset, Text)) {
    TField* field = FieldOfToken(Dataset, token);
    if (!field) continue;
    fields.push_back(field);
    if (field->FieldKind() != fkData) OnlyDataFields = false;
  }
  return fields;
}

void ParseSortSpec(TDataSet* Dataset, const std::string& Text, std::vector<TField*>& Fields,
                   bool& OnlyDataFields, std::vector<bool>& Ascending) {
  OnlyDataFields = true;
  Fields.clear();
  Ascending.clear();
  for (const TDbToken& token : FieldListTokens(Dataset, Text)) {
    const std::string upper = UpperCase(token.Value);
    if (!Fields.empty() && (upper == "DESC" || upper == "ASC")) {
      Ascending.back() = upper != "DESC";
      continue;
    }
    TField* field = FieldOfToken(Dataset, token);
    if (!field) continue;
    Fields.push_back(field);
    Ascending.push_back(true);
    if (field->FieldKind() != fkData) OnlyDataFields = false;
  }
}

namespace {

// Whether a field list names the field by its bare name: the name reads as
// one word, also in cp1250, whose names hold fewer bytes than UTF-8's. A
// name with a blank, a "-", a bracket, a sign or a keyword's spelling must
// be quoted, or reading the list back fails ("count(*)" would be read as a
// name and three symbols).
bool IsPlainFieldName(const std::string& Name) {
  const TDbTokenDynArray tokens = FieldListTokenizer(false)->TokenizeText(Name, tzoSkipEndToken);
  return tokens.size() == 1 && tokens[0].TokenType == tkWord && tokens[0].Value == Name;
}

}  // namespace

std::string BuildKeyFieldList(const std::vector<TField*>& Fields) {
  std::string result;
  for (TField* field : Fields) {
    if (field->FieldKind() != fkData) continue;
    const TFieldType type = field->DataType();
    if (type == ftBytes || type == ftBlob || type == ftMemo) continue;
    std::string name = field->FieldName();
    if (!IsPlainFieldName(name))
      name = FieldListTokenizer(false)->GetQuoteState()->EncodeQuoted(name, '"');
    if (!result.empty()) result += ',';
    result += name;
  }
  return result;
}

// --- Key and search values -------------------------------------------------------

namespace {

// The exact text of a decimal column's value in the result set's current
// row; empty for a null value or one that is no decimal number.
std::string ExactDecimalText(IDbResultSet* ResultSet, int32_t Column) {
  std::string text;
  const TDbDecimal value = GetExactSqlValue<stBigDecimal>(*ResultSet, Column, text);
  if (ResultSet->WasNull()) return std::string();
  std::string exact = value.ExactText();
  return IsDecimalNumberText(exact) ? exact : std::string();
}

// The decimal text a search value names exactly, or "" when it names no
// number: a decimal text as given, an integer whole, a float as the
// shortest text of its double (the number a program set), an extended
// float by all its digits.
std::string SearchNumberText(const TDbVariant& Value) {
  switch (Value.Kind) {
    case vkInteger:
      return IntToStr(Value.Integer);
    case vkString:
      return IsDecimalNumberText(Value.String) ? Value.String : std::string();
    case vkUnicodeString: {
      const std::string text = Utf16ToCp1250(Value.UnicodeString);
      return IsDecimalNumberText(text) ? text : std::string();
    }
    case vkFloat: {
      const auto narrow = static_cast<double>(Value.Float);
      if (static_cast<long double>(narrow) == Value.Float) return ShortestFloatText(narrow);
      return DecimalTextOf(Value.Float);
    }
    default:
      return std::string();
  }
}

// A field's value as a tagged value, read by the field's type through
// Reader (the result set's current row or a row buffer); null stays to the
// caller.
template <class Reader>
TDbVariant FieldValueOf(TFieldType Type, Reader& Read) {
  switch (Type) {
    case ftSmallint:
    case ftInteger:
    case ftAutoInc:
      return DbInteger(Read.Int());
    case ftBoolean:
      return DbBoolean(Read.Boolean());
    case ftFloat:
      return DbFloat(Read.Double());
    case ftCurrency:
      return DbFloat(Read.BigDecimal());
    case ftDate:
    case ftDateTime:
      return DbDateTime(Read.Timestamp());
    case ftTime:
      return DbDateTime(Read.Time());
    case ftWideString:
      return DbUnicodeString(Read.Wide());
    case ftLargeint:
      return DbInteger(Read.Long());
    default:
      return DbString(Read.String());
  }
}

// Reads one column of a result set's current row.
struct TResultSetReader {
  IDbResultSet* ResultSet;
  int32_t Column;
  int32_t Int() { return ResultSet->GetInt(Column); }
  bool Boolean() { return ResultSet->GetBoolean(Column); }
  double Double() { return ResultSet->GetDouble(Column); }
  long double BigDecimal() { return ResultSet->GetBigDecimal(Column); }
  TDateTime Timestamp() { return ResultSet->GetTimestamp(Column); }
  TDateTime Time() { return ResultSet->GetTime(Column); }
  std::u16string Wide() { return ResultSet->GetUnicodeString(Column); }
  int64_t Long() { return ResultSet->GetLong(Column); }
  std::string String() { return ResultSet->GetString(Column); }
};

// Reads one column of a row buffer; IsNull tells whether it was null.
struct TRowReader {
  TDbRowAccessor* Accessor;
  int32_t Column;
  bool IsNull = false;
  int32_t Int() { return Accessor->GetInt(Column, IsNull); }
  bool Boolean() { return Accessor->GetBoolean(Column, IsNull); }
  double Double() { return Accessor->GetDouble(Column, IsNull); }
  long double BigDecimal() { return Accessor->GetBigDecimal(Column, IsNull); }
  TDateTime Timestamp() { return Accessor->GetTimestamp(Column, IsNull); }
  TDateTime Time() { return Accessor->GetTime(Column, IsNull); }
  std::u16string Wide() { return Accessor->GetUnicodeString(Column, IsNull); }
  int64_t Long() { return Accessor->GetLong(Column, IsNull); }
  std::string String() { return Accessor->GetString(Column, IsNull); }
};

}  // namespace

TDbVariantDynArray ReadKeyValuesFromResultSet(const std::vector<TField*>& Fields,
                                              IDbResultSet* ResultSet) {
  TDbVariantDynArray values(Fields.size());
  const Ref<IDbResultSetMetadata> metadata = ResultSet->GetMetadata();
  for (size_t i = 0; i < Fields.size(); ++i) {
    const TFieldType type = Fields[i]->DataType();
    TResultSetReader reader{ResultSet, Fields[i]->FieldNo()};
    // A decimal as its exact text: a key read back to find its row again
    // must name that row, not the one nearest its double.
    TDbVariant value = (type == ftFloat || type == ftCurrency) &&
                               metadata->GetColumnType(reader.Column) == stBigDecimal
                           ? DbString(ExactDecimalText(ResultSet, reader.Column))
                           : FieldValueOf(type, reader);
    if (!ReadWasNull(ResultSet, reader.Column, type)) values[i] = std::move(value);
  }
  return values;
}

TDbVariantDynArray ReadKeyValuesFromRowAccessor(const std::vector<TField*>& Fields,
                                                const std::vector<int32_t>& Columns,
                                                TDbRowAccessor* Accessor) {
  TDbVariantDynArray values(Fields.size());
  for (size_t i = 0; i < Fields.size(); ++i) {
    TRowReader reader{Accessor, Columns[i]};
    TDbVariant value = FieldValueOf(Fields[i]->DataType(), reader);
    if (!reader.IsNull) values[i] = std::move(value);
  }
  return values;
}

namespace {

// A text upper-cased by the session's characters.
std::string SessionUpperCase(const std::string& Text, bool Utf8Texts) {
  return Utf8Texts ? Utf8UpperCase(Text) : AnsiUpperCase(Text);
}

// A value as a text of the session: on a UTF-8 session a wide text becomes
// its UTF-8 bytes (the system's cp1250 would lose the characters it lacks
// and no longer be the bytes the rows hold).
std::string SessionText(const TDbVariant& Value, bool Utf8Texts) {
  if (Utf8Texts && Value.Kind == vkUnicodeString) return Utf16ToUtf8(Value.UnicodeString);
  return LenientVariantManager()->ToString(Value);
}

}  // namespace

bool IsSessionTextField(TFieldType Type) { return Type == ftString || Type == ftMemo; }

void PrepareSearchValues(const std::vector<TField*>& Fields, TDbVariantDynArray& Values,
                         IDbResultSet* ResultSet, bool PartialKey, bool CaseInsensitive,
                         bool Utf8Texts) {
  const Ref<IDbVariantManager>& manager = LenientVariantManager();
  const Ref<IDbResultSetMetadata> metadata = ResultSet->GetMetadata();
  for (size_t i = 0; i < Fields.size() && i < Values.size(); ++i) {
    TDbVariant& value = Values[i];
    if (manager->IsNull(value)) continue;
    const TDbSQLType columnType = metadata->GetColumnType(Fields[i]->FieldNo());
    if (PartialKey) {
      if (columnType == stUnicodeString) {
        value = manager->Convert(value, vkUnicodeString);
        if (CaseInsensitive) value.UnicodeString = WideUpperCase(value.UnicodeString);
      } else {
        value = DbString(SessionText(value, Utf8Texts));
        if (CaseInsensitive) value.String = SessionUpperCase(value.String, Utf8Texts);
      }
      continue;
    }
    switch (columnType) {
      case stBoolean:
        value = manager->Convert(value, vkBoolean);
        break;
      case stByte:
      case stShort:
      case stInteger:
      case stLong:
        // A decimal text stays text and is compared by its value: read as
        // a 64-bit integer it could be cut or overflow and name another row.
        if (value.Kind == vkString && IsDecimalNumberText(value.String)) break;
        value = manager->Convert(value, vkInteger);
        break;
      case stBigDecimal: {
        // A decimal is found by its exact value (see SearchNumberText).
        std::string text = SearchNumberText(value);
        if (text.empty()) text = SearchNumberText(manager->Convert(value, vkFloat));
        value = DbString(std::move(text));
        break;
      }
      case stFloat:
      case stDouble:
        value = manager->Convert(value, vkFloat);
        break;
      case stUnicodeString:
        if (CaseInsensitive) {
          // The value keeps its kind; its wide text is upper-cased.
          value.UnicodeString = WideUpperCase(manager->ToUnicodeString(value));
        } else {
          value = manager->Convert(value, vkUnicodeString);
        }
        break;
      case stDate:
      case stTime:
      case stTimestamp:
        value = manager->Convert(value, vkDateTime);
        break;
      default:
        value = DbString(SessionText(value, Utf8Texts));
        if (CaseInsensitive) value.String = SessionUpperCase(value.String, Utf8Texts);
        break;
    }
  }
}

bool MatchResultSetRow(const std::vector<TField*>& Fields, const TDbVariantDynArray& Values,
                       IDbResultSet* ResultSet, bool PartialKey, bool CaseInsensitive,
                       bool Utf8Texts) {
  const Ref<IDbVariantManager>& manager = DefaultVariantManager();
  const Ref<IDbResultSetMetadata> metadata = ResultSet->GetMetadata();
  for (size_t i = 0; i < Fields.size(); ++i) {
    const int32_t column = Fields[i]->FieldNo();
    const TDbVariant& key = Values[i];
    if (manager->IsNull(key)) {
      if (!ResultSet->IsNull(column)) return false;
      continue;
    }
    const TDbSQLType columnType = metadata->GetColumnType(column);
    bool matched;
    if (PartialKey) {
      // The row's text begins with the key's characters.
      if (columnType == stUnicodeString) {
        std::u16string rowText = ResultSet->GetUnicodeString(column);
        if (CaseInsensitive) rowText = WideUpperCase(rowText);
        matched = rowText.compare(0, key.UnicodeString.size(), key.UnicodeString) == 0;
      } else {
        std::string rowText = ResultSet->GetString(column);
        if (CaseInsensitive) rowText = SessionUpperCase(rowText, Utf8Texts);
        matched = rowText.compare(0, key.String.size(), key.String) == 0;
      }
    } else {
      switch (columnType) {
        case stBoolean:
          matched = ResultSet->GetBoolean(column) == key.Boolean;
          break;
        case stByte:
        case stShort:
        case stInteger:
        case stLong:
          matched =
              key.Kind == vkString
                  ? CompareDecimalNumberTexts(key.String, IntToStr(ResultSet->GetLong(column))) == 0
                  : ResultSet->GetLong(column) == key.Integer;
          break;
        case stBigDecimal: {
          // Exactly: two decimals a double cannot tell apart are two rows.
          const std::string text = ExactDecimalText(ResultSet, column);
          matched = !text.empty() && !key.String.empty() &&
                    CompareDecimalNumberTexts(key.String, text) == 0;
          break;
        }
        case stFloat:
        case stDouble:
          matched = std::fabs(key.Float - ResultSet->GetBigDecimal(column)) < 0.00001L;
          break;
        case stUnicodeString: {
          std::u16string text = ResultSet->GetUnicodeString(column);
          if (CaseInsensitive) text = WideUpperCase(text);
          matched = text == key.UnicodeString;
          break;
        }
        case stDate:
        case stTime:
        case stTimestamp:
          matched = ResultSet->GetTimestamp(column) == key.DateTime;
          break;
        default: {
          std::string text = ResultSet->GetString(column);
          if (CaseInsensitive) text = SessionUpperCase(text, Utf8Texts);
          matched = text == key.String;
          break;
        }
      }
    }
    if (!matched || ReadWasNull(ResultSet, column, Fields[i]->DataType())) return false;
  }
  return true;
}

bool MatchKeyValues(const TDbVariantDynArray& KeyValues, const TDbVariantDynArray& RowValues,
                    bool PartialKey, bool CaseInsensitive, bool Utf8Texts) {
  const Ref<IDbVariantManager>& manager = LenientVariantManager();
  const auto isText = [](const TDbVariant& value) {
    return value.Kind == vkString || value.Kind == vkUnicodeString;
  };
  for (size_t i = 0; i < KeyValues.size() && i < RowValues.size(); ++i) {
    bool matched;
    // Two texts of a UTF-8 session are compared as its bytes: a wide key
    // as its UTF-8.
    const bool sessionTexts = Utf8Texts && isText(KeyValues[i]) && isText(RowValues[i]);
    if (CaseInsensitive || PartialKey || sessionTexts) {
      std::string keyText = SessionText(KeyValues[i], Utf8Texts);
      std::string rowText = SessionText(RowValues[i], Utf8Texts);
      if (CaseInsensitive) {
        keyText = SessionUpperCase(keyText, Utf8Texts);
        rowText = SessionUpperCase(rowText, Utf8Texts);
      }
      matched = PartialKey ? rowText.compare(0, keyText.size(), keyText) == 0 : rowText == keyText;
    } else {
      matched = manager->Compare(KeyValues[i], RowValues[i]) == 0;
    }
    if (!matched) return false;
  }
  return true;
}

bool MatchMasterField(TField* DetailField, IDbResultSet* ResultSet, TField* MasterField) {
  const int32_t column = DetailField->FieldNo();
  if (column < 1) return false;
  switch (DetailField->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftAutoInc:
      return ResultSet->GetInt(column) == MasterField->AsInteger();
    case ftBoolean:
      return ResultSet->GetBoolean(column) == MasterField->AsBoolean();
    case ftFloat:
      // Read in double precision: a single-precision reading of 1234.56 is
      // off by more than the tolerance and would match no master.
      return std::fabs(ResultSet->GetDouble(column) - MasterField->AsFloat()) < 0.00001;
    case ftCurrency:
      return std::fabs(ResultSet->GetBigDecimal(column) - MasterField->AsCurrency()) < 0.00001L;
    case ftDate:
      return ResultSet->GetDate(column) == MasterField->AsDateTime();
    case ftTime:
      return ResultSet->GetTime(column) == MasterField->AsDateTime();
    case ftDateTime:
      return ResultSet->GetTimestamp(column) == MasterField->AsDateTime();
    case ftWideString:
      return Variant(ResultSet->GetUnicodeString(column)) == MasterField->Value();
    case ftLargeint:
      if (auto* master = dynamic_cast<TLargeintField*>(MasterField))
        return ResultSet->GetLong(column) == master->AsLargeInt();
      return ResultSet->GetInt(column) == MasterField->AsInteger();
    default:
      return ResultSet->GetString(column) == MasterField->AsString();
  }
}

std::string FieldNumberText(TField* Field) {
  if (Field->IsNull()) return std::string();
  std::string text;
  if (auto* query = dynamic_cast<TDbAbstractRODataset*>(Field->DataSet());
      query && query->GetExactNumberText(Field, text))
    return text;
  switch (Field->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftAutoInc:
      return IntToStr(Field->AsInteger());
    case ftLargeint:
      if (auto* large = dynamic_cast<TLargeintField*>(Field)) return IntToStr(large->AsLargeInt());
      return IntToStr(Field->AsInteger());
    case ftFloat:
    case ftCurrency:
      return ShortestFloatText(Field->AsFloat());
    default:
      text = Field->AsString();
      return IsDecimalNumberText(text) ? text : std::string();
  }
}

bool MatchDecimalColumn(IDbResultSet* ResultSet, int32_t Column, const std::string& Text) {
  const std::string row = ExactDecimalText(ResultSet, Column);
  return !row.empty() && IsDecimalNumberText(Text) && CompareDecimalNumberTexts(row, Text) == 0;
}

// --- Parameters ------------------------------------------------------------------

void SetStatementParam(IDbPreparedStatement* Statement, int32_t Index, const TParam& Param) {
  if (Param.IsNull()) {
    Statement->SetNull(Index, FieldTypeToDbcType(Param.DataType()));
    return;
  }
  switch (Param.DataType()) {
    case ftString:
    case ftBytes:
      Statement->SetString(Index, Param.AsString());
      break;
    case ftSmallint: {
      const int32_t value = Param.AsInteger();
      Statement->SetShort(Index, RangeChecked<int16_t>(value));
      break;
    }
    case ftInteger:
    case ftAutoInc:
      Statement->SetInt(Index, Param.AsInteger());
      break;
    case ftBoolean:
      Statement->SetBoolean(Index, Param.AsBoolean());
      break;
    case ftFloat:
      Statement->SetDouble(Index, Param.AsFloat());
      break;
    case ftCurrency:
      Statement->SetBigDecimal(Index, Param.AsCurrency());
      break;
    case ftDate:
      Statement->SetDate(Index, Param.AsDateTime());
      break;
    case ftTime:
      Statement->SetTime(Index, Param.AsDateTime());
      break;
    case ftDateTime:
    case ftTimeStamp:
      Statement->SetTimestamp(Index, Param.AsDateTime());
      break;
    case ftMemo: {
      TStringStream stream(Param.AsMemo());
      Statement->SetAsciiStream(Index, &stream);
      break;
    }
    case ftBlob:
    case ftGraphic: {
      TStringStream stream(Param.AsBlob());
      Statement->SetBinaryStream(Index, &stream);
      break;
    }
    case ftLargeint:
      Statement->SetLong(Index, StrToInt64(Param.AsString()));
      break;
    default:
      break;
  }
}

// --- Filters ---------------------------------------------------------------------

std::vector<TField*> BindFilterFields(TDataSet* Dataset, IDbExpression* Expression) {
  std::vector<TField*> fields;
  if (Expression->GetExpression().empty()) return fields;
  const Ref<IDbVariablesList> variables = Expression->GetDefaultVariables();
  for (int i = 0; i < variables->Count(); ++i)
    fields.push_back(Dataset->FindField(variables->NameAt(i)));
  return fields;
}

void LoadFilterVariables(const std::vector<TField*>& BoundFields, IDbResultSet* ResultSet,
                         IDbVariablesList* Variables, bool Utf8Texts) {
  for (size_t i = 0; i < BoundFields.size(); ++i) {
    TField* field = BoundFields[i];
    if (!field) continue;
    TResultSetReader reader{ResultSet, field->FieldNo()};
    TDbVariant value;
    if (ResultSet->IsNull(reader.Column))
      value = TDbVariant();
    else if (Utf8Texts && IsSessionTextField(field->DataType()))
      value = DbUnicodeString(Utf8ToUtf16(reader.String()));
    else
      value = FieldValueOf(field->DataType(), reader);
    Variables->SetValueAt(static_cast<int>(i), value);
  }
}

// --- Native date-time buffers ----------------------------------------------------

void DateTimeToFieldBuffer(TFieldType Type, void* Buffer, TDateTime Value) {
  if (Type == ftTime) {
    const double msecs = TimeFieldMSecs(Value);
    std::memcpy(Buffer, &msecs, sizeof msecs);
    return;
  }
  const TTimeStamp stamp = DateTimeToTimeStamp(Value);
  if (Type == ftDate) {
    std::memcpy(Buffer, &stamp.Date, sizeof stamp.Date);
  } else {
    const double msecs = TimeStampToMSecs(stamp);
    std::memcpy(Buffer, &msecs, sizeof msecs);
  }
}

TDateTime FieldBufferToDateTime(TFieldType Type, const void* Buffer) {
  if (Type == ftTime) {
    double msecs;
    std::memcpy(&msecs, Buffer, sizeof msecs);
    return TimeFieldValue(msecs);
  }
  TTimeStamp stamp{0, 0};
  if (Type == ftDate) {
    std::memcpy(&stamp.Date, Buffer, sizeof stamp.Date);
    stamp.Time = 0;
  } else {
    double msecs;
    std::memcpy(&msecs, Buffer, sizeof msecs);
    // No valid moment: day 0, time 0 (the day before 1 January 0001).
    if (!TryMSecsToTimeStamp(std::round(msecs), stamp)) return -static_cast<double>(DateDelta);
  }
  return TimeStampToDateTime(stamp);
}

// --- Field positions -------------------------------------------------------------

TDbFieldTable BuildFieldIndexTable(const TDbFieldTable& Fields) { return Fields; }

int32_t FieldIndexOf(const TDbFieldTable& Table, const TField* Field) {
  const int32_t number = Field->FieldNo();
  if (number >= 1 && static_cast<size_t>(number) <= Table.size() && Table[number - 1] == Field)
    return number;
  for (size_t i = 0; i < Table.size(); ++i)
    if (Table[i] == Field) return static_cast<int32_t>(i + 1);
  return -1;
}

std::vector<int32_t> FieldIndexesOf(const TDbFieldTable& Table,
                                    const std::vector<TField*>& Fields) {
  std::vector<int32_t> indexes;
  indexes.reserve(Fields.size());
  for (TField* field : Fields) indexes.push_back(FieldIndexOf(Table, field));
  return indexes;
}
