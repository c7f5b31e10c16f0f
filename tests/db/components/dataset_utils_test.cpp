// The dataset utilities that need no server: type mapping both ways, the
// record column layout, field and sort lists, key-field lists, matching of
// buffered values, the fields' native date-time buffers and field
// positions.

#include "db/components/dataset_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/components/database_error.h"
#include "db/components/read_only_query.h"
#include "db/core/variant_manager.h"
#include "platform/data/field.h"
#include "platform/data/field_defs.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/datetime.h"

namespace {

// The two directions are checked by separate tables because they are not inverses. stByte and
// stShort both become ftSmallint, which goes back as stShort, and stFloat, stDouble and
// stBigDecimal all become ftFloat, which goes back as stDouble.
TEST(DatasetUtils, TypesMapBothWays) {
  struct Case {
    TDbSQLType SqlType;
    TFieldType FieldType;
  };
  const Case toField[] = {
      {stBoolean, ftBoolean},
      {stByte, ftSmallint},
      {stShort, ftSmallint},
      {stInteger, ftInteger},
      {stLong, ftLargeint},
      {stFloat, ftFloat},
      {stDouble, ftFloat},
      {stBigDecimal, ftFloat},
      {stString, ftString},
      {stUnicodeString, ftWideString},
      {stUnicodeStream, ftWideString},
      {stBytes, ftBytes},
      {stDate, ftDate},
      {stTime, ftTime},
      {stTimestamp, ftDateTime},
      {stAsciiStream, ftMemo},
      {stBinaryStream, ftBlob},
      {stUnknown, ftUnknown},
  };
  for (const Case& c : toField) EXPECT_EQ(DbcTypeToFieldType(c.SqlType), c.FieldType) << c.SqlType;
  // The SQL type still stands first, but here it is the expected result and the field type is the
  // input. Field types without a counterpart, such as ftWord or ftBCD, must give stUnknown.
  const Case toSql[] = {
      {stString, ftString},       {stShort, ftSmallint},
      {stInteger, ftInteger},     {stInteger, ftAutoInc},
      {stBoolean, ftBoolean},     {stDouble, ftFloat},
      {stBigDecimal, ftCurrency}, {stDate, ftDate},
      {stTime, ftTime},           {stTimestamp, ftDateTime},
      {stBytes, ftBytes},         {stBinaryStream, ftBlob},
      {stAsciiStream, ftMemo},    {stUnicodeString, ftWideString},
      {stLong, ftLargeint},       {stUnknown, ftWord},
      {stUnknown, ftBCD},         {stUnknown, ftTimeStamp},
      {stUnknown, ftFmtMemo},
  };
  for (const Case& c : toSql) EXPECT_EQ(FieldTypeToDbcType(c.FieldType), c.SqlType) << c.FieldType;
}

// A query with persistent fields of the given types and names; the fields
// can be listed while the query is closed.
class DatasetUtilsFields : public testing::Test {
 protected:
  // Attaches the field last, once its name, size and kind are set. A size of 0 keeps whatever
  // CreateFieldOfType gave it. The order of the Add calls matters, since field lists may name a
  // field by its position.
  TField* Add(TFieldType type, const std::string& name, int size = 0, TFieldKind kind = fkData) {
    TField* field = CreateFieldOfType(type, &query_);
    field->SetFieldName(name);
    if (size) field->SetSize(size);
    field->SetFieldKind(kind);
    field->SetDataSet(&query_);
    return field;
  }
  std::vector<std::string> Names(const std::vector<TField*>& fields) {
    std::vector<std::string> names;
    for (TField* field : fields) names.push_back(field->FieldName());
    return names;
  }
  TDbReadOnlyQuery query_{nullptr};
};

TEST_F(DatasetUtilsFields, WideTextsOverTenThousandCharactersAreKeptAsBlobs) {
  // 10240 is the last size still mapped to stUnicodeString; one more character turns the column
  // into stUnicodeStream.
  TDbFieldTable fields = {Add(ftWideString, "a", 10240), Add(ftWideString, "b", 10241),
                          Add(ftString, "c", 30)};
  const auto columns = FieldsToColumnInfos(fields);
  // Stops the test here on a wrong count, before the columns are read by index. These indexes
  // start at 0, unlike the positions that FieldIndexOf returns.
  ASSERT_EQ(columns->Count(), 3);
  EXPECT_EQ(columns->Column(0)->ColumnType, stUnicodeString);
  EXPECT_EQ(columns->Column(1)->ColumnType, stUnicodeStream);
  EXPECT_EQ(columns->Column(2)->ColumnType, stString);
  EXPECT_EQ(columns->Column(2)->Precision, 30);
  EXPECT_EQ(columns->Column(2)->ColumnName, "c");
}

TEST_F(DatasetUtilsFields, FieldAndSortLists) {
  Add(ftString, "ico", 12);
  Add(ftString, "druh", 10);
  Add(ftFloat, "cena", 0, fkCalculated);
  struct Case {
    const char* Text;
    std::vector<std::string> Fields;
    bool OnlyData;
  };
  // Semicolon, comma and blank all separate fields, and a bare number is a position counted from
  // 0. So "DRUH" 2 gives druh, matched without regard to case, and then cena, whose calculated
  // kind makes the flag false. An empty list gives no fields and a true flag.
  const Case cases[] = {
      {"ico;druh", {"ico", "druh"}, true},     {"ico, druh", {"ico", "druh"}, true},
      {"ico druh", {"ico", "druh"}, true},     {"0", {"ico"}, true},
      {"\"DRUH\" 2", {"druh", "cena"}, false}, {"", {}, true},
  };
  for (const Case& c : cases) {
    // Starts false, so a true afterwards can only have come from ParseFieldList.
    bool onlyData = false;
    EXPECT_EQ(Names(ParseFieldList(&query_, c.Text, onlyData)), c.Fields) << c.Text;
    EXPECT_EQ(onlyData, c.OnlyData) << c.Text;
  }
  // With three fields the positions run from 0 to 2, so 3 is the first one out of range. The
  // message must quote just the offending symbol, not the whole list.
  for (const auto& [text, symbol] :
       {std::pair{"3", "3"}, std::pair{"ico + druh", "+"}, std::pair{"ico or druh", "or"}}) {
    bool onlyData = false;
    try {
      ParseFieldList(&query_, text, onlyData);
      ADD_FAILURE() << text;
    } catch (const EDbDatabaseError& e) {
      EXPECT_EQ(e.Message(), std::string("Incorrect symbol in field list \"") + symbol + "\".");
    }
  }
  bool onlyData = true;
  EXPECT_THROW(ParseFieldList(&query_, "nosuch", onlyData), EDatabaseError);

  std::vector<TField*> fields;
  std::vector<bool> ascending;
  // A direction belongs to the field before it, in either letter case, and a field without one
  // sorts ascending. No comma is needed after ASC: cena starts a new entry there. The names and
  // the directions come back as parallel lists.
  ParseSortSpec(&query_, "druh desc, 0 ASC cena", fields, onlyData, ascending);
  EXPECT_EQ(Names(fields), (std::vector<std::string>{"druh", "ico", "cena"}));
  EXPECT_EQ(ascending, (std::vector<bool>{false, true, true}));
  EXPECT_FALSE(onlyData);
}

// Key lists name the data fields that can be keys, quoted where the bare
// name would not read back as one name.
TEST_F(DatasetUtilsFields, KeyFieldListsReadBack) {
  std::vector<TField*> fields = {
      Add(ftString, "ico", 12),
      Add(ftMemo, "poznamka"),
      Add(ftFloat, "cena s dph"),
      Add(ftLargeint, "count(*)"),
      Add(ftInteger, "a-b"),
      Add(ftBlob, "obrazek"),
      Add(ftInteger, "calc", 0, fkCalculated),
      Add(ftString, "say \"hi\"", 5),
  };
  const std::string list = BuildKeyFieldList(fields);
  // The memo, the blob and the calculated field are left out. A blank, a parenthesis or a hyphen
  // in the name calls for quotes, and a quote inside it is doubled.
  EXPECT_EQ(list, "ico,\"cena s dph\",\"count(*)\",\"a-b\",\"say \"\"hi\"\"\"");
  bool onlyData = false;
  // Reading the list back must give the same five names in the same order, with the doubled quotes
  // single again.
  EXPECT_EQ(Names(ParseFieldList(&query_, list, onlyData)),
            (std::vector<std::string>{"ico", "cena s dph", "count(*)", "a-b", "say \"hi\""}));
}

TEST(DatasetUtils, BufferedValuesMatch) {
  struct Case {
    TDbVariant Key;
    TDbVariant Row;
    bool Partial;
    bool CaseInsensitive;
    bool Matches;
    bool Utf8 = false;  // the values are a UTF-8 session's texts
  };
  // The literals are taken as code page 1250 bytes and converted, so these values hold the same
  // letters in another encoding.
  const auto utf8 = [](const char* text) { return DbString(Cp1250ToUtf8(text)); };
  // A partial key must be the beginning of the row's value, and numbers take part as text: 12
  // begins 123. Without it, values of different types still compare by value, as 5 and 5.0 do.
  // Ignoring case does not ignore accents: the last letters ý and á keep ŠŤASTNÝ and šťastná
  // apart.
  const Case cases[] = {
      {DbString("Žito"), DbString("žito ozimé"), true, true, true},
      {DbString("Žito"), DbString("žito ozimé"), true, false, false},
      {DbString("žito"), DbString("žito ozimé"), true, false, true},
      {DbString("ŽITO OZIMÉ"), DbString("žito ozimé"), false, true, true},
      {DbInteger(5), DbFloat(5.0), false, false, true},
      {DbInteger(5), DbInteger(6), false, false, false},
      {DbString("12"), DbInteger(123), true, false, true},
      // UTF-8 texts by their characters: Č and č are two bytes each.
      {utf8("ČÁP"), utf8("Čáp"), false, true, true, true},
      {utf8("ČÁP"), utf8("Čáp"), false, false, false, true},
      {utf8("žluťOUČ"), utf8("Žluťoučký kůň"), true, true, true, true},
      {utf8("ŠŤASTNÝ"), utf8("šťastná"), false, true, false, true},
      {DbUnicodeString(u"Čáp"), utf8("Čáp"), false, false, true, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MatchKeyValues({c.Key}, {c.Row}, c.Partial, c.CaseInsensitive, c.Utf8), c.Matches)
        << LenientVariantManager()->ToString(c.Key) << " / "
        << LenientVariantManager()->ToString(c.Row);
}

TEST(DatasetUtils, NativeDateTimeBuffersRoundTrip) {
  TDateTime moment = 0;
  ASSERT_TRUE(TryEncodeDate(2005, 3, 15, moment));
  TDateTime time = 0;
  ASSERT_TRUE(TryEncodeTime(12, 30, 45, 500, time));
  // A date is a whole number of days and a time a fraction of one, so adding them gives the full
  // moment.
  moment += time;
  struct Case {
    TFieldType Type;
    TDateTime In;
    TDateTime Out;
  };
  // ftDate drops the fraction and ftTime drops the day. Before day 0 the fraction still counts
  // forward within its day: -1.25 is day -1 plus a quarter of a day, not a day and a quarter back.
  const Case cases[] = {
      {ftDateTime, moment, moment},
      {ftDate, moment, static_cast<TDateTime>(static_cast<int>(moment))},
      {ftTime, moment, time},
      {ftTime, 0.0, 0.0},
      {ftDateTime, -1.25, -1.25},  // 29 Dec 1899, 6:00
  };
  for (const Case& c : cases) {
    char buffer[8] = {};
    DateTimeToFieldBuffer(c.Type, buffer, c.In);
    // The tolerance of 1e-9 day is about 0.09 milliseconds, so an error of one whole millisecond
    // would fail.
    EXPECT_NEAR(FieldBufferToDateTime(c.Type, buffer), c.Out, 1e-9) << c.Type << " " << c.In;
  }
  // A date-time buffer that holds no valid moment reads as day 0.
  const double nonsense = -5.0;
  // The buffer counts from the start of year 1 and TDateTime from 30 Dec 1899, so day 0 of the
  // buffer lies 693594 days before TDateTime's zero.
  EXPECT_EQ(FieldBufferToDateTime(ftDateTime, &nonsense), -693594.0);
}

TEST_F(DatasetUtilsFields, FieldPositions) {
  TField* a = Add(ftInteger, "a");
  TField* b = Add(ftInteger, "b");
  TField* c = Add(ftInteger, "c");
  // c belongs to the same query but is left out of the table, so a lookup has to go by the table
  // and not by the dataset.
  const TDbFieldTable table = BuildFieldIndexTable({a, b});
  EXPECT_EQ(FieldIndexOf(table, b), 2);
  EXPECT_EQ(FieldIndexOf(table, c), -1);
  EXPECT_EQ(FieldIndexOf(TDbFieldTable(), a), -1);
  // The result keeps the order and length of the request, with -1 in the place of a missing field.
  // Positions start at 1.
  EXPECT_EQ(FieldIndexesOf(table, {b, c, a}), (std::vector<int32_t>{2, -1, 1}));
}

}  // namespace

namespace {

// Text crosses to and from the OEM code page only with doOemTranslate.
TEST(DatasetUtils, TranslateToTheOemCodePageOnlyWhenAsked) {
  TDbReadOnlyQuery query(nullptr);
  const std::string czech = "Žluťoučký kůň";
  // The filler is not zero, so the comparison below holds only if Translate writes the terminator
  // itself. The extra byte makes room for it.
  std::string out(czech.size() + 1, '\x7f');
  EXPECT_EQ(query.Translate(czech.c_str(), out.data(), true), static_cast<int>(czech.size()));
  EXPECT_EQ(std::string(out.c_str()), czech);
  query.SetOptions(TDbDatasetOptions{doOemTranslate});
  EXPECT_EQ(query.Translate(czech.c_str(), out.data(), true), static_cast<int>(czech.size()));
  const std::string oem = out.c_str();
  EXPECT_EQ(oem, AnsiToOem(czech));
  // Shows that the text really changed; otherwise a translation that did nothing could pass the
  // check above.
  EXPECT_NE(oem, czech);
  std::string back(oem.size() + 1, '\0');
  query.Translate(oem.c_str(), back.data(), false);
  EXPECT_EQ(std::string(back.c_str()), czech);
  // A null source counts as empty text and gives length 0.
  EXPECT_EQ(query.Translate(nullptr, back.data(), false), 0);
}

}  // namespace
