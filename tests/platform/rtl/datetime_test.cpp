/*
 * Checks the conversions between calendar fields, TDateTime, time stamps and text. A TDateTime
 * counts days from 1899-12-30, with the time of day as a fraction. Most tests loop over a table of
 * cases and, where a conversion has an inverse, run it both ways. The raising functions are
 * checked for their messages, and the Try variants for leaving their output alone on failure. The
 * test of the global settings changes FormatSettings and puts it back at its end.
 */
#include "platform/rtl/datetime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/format_settings.h"

namespace {

TEST(DateTimeTest, EncodeKnownDates) {
  struct Case {
    int year, month, day;
    double value;
  };
  const Case cases[] = {
      {1899, 12, 30, 0},     {1899, 12, 31, 1},   {1900, 1, 1, 2},
      {1899, 12, 29, -1},    {1970, 1, 1, 25569}, {2000, 2, 29, 36585},
      {2026, 12, 12, 46368}, {1, 1, 1, -693593},  {9999, 12, 31, 2958465},
  };
  for (const Case& c : cases) {
    // Whole days are exact in a double, so plain equality holds here.
    EXPECT_EQ(EncodeDate(c.year, c.month, c.day), c.value) << c.year << "-" << c.month;
    int y, m, d;
    DecodeDate(c.value, y, m, d);
    EXPECT_EQ(y, c.year);
    EXPECT_EQ(m, c.month);
    EXPECT_EQ(d, c.day);
  }
}

TEST(DateTimeTest, InvalidDatesAndTimesRaise) {
  // 1900 is divisible by 100 but not by 400, so it has no 29 February, while 2000 has one. Years
  // run from 1 to 9999.
  const int badDates[][3] = {{2023, 2, 29}, {1900, 2, 29}, {2024, 4, 31}, {2024, 13, 1},
                             {2024, 0, 1},  {2024, 1, 0},  {0, 1, 1},     {10000, 1, 1}};
  for (const auto& d : badDates) {
    // A marker value that shows the failed call did not write to its output.
    TDateTime v = 123;
    EXPECT_FALSE(TryEncodeDate(d[0], d[1], d[2], v));
    EXPECT_EQ(v, 123);
    try {
      EncodeDate(d[0], d[1], d[2]);
      ADD_FAILURE() << d[0] << "-" << d[1] << "-" << d[2];
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), "Invalid argument to date encode");
    }
  }
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_EQ(DaysInAMonth(2024, 2), 29);
  EXPECT_EQ(DaysInMonth(EncodeDate(2023, 2, 10)), 28);

  const int badTimes[][4] = {
      {24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000}, {-1, 0, 0, 0}};
  for (const auto& t : badTimes) {
    EXPECT_THROW(EncodeTime(t[0], t[1], t[2], t[3]), EConvertError);
  }
  EXPECT_EQ(EncodeTime(6, 0, 0, 0), 0.25);
  // The last millisecond of a day: 86399999 of 86400000.
  EXPECT_EQ(EncodeTime(23, 59, 59, 999), (MSecsPerDay - 1.0) / MSecsPerDay);
}

TEST(DateTimeTest, NegativeDaysAddTheTimeAwayFromZero) {
  // Day -1 and a quarter day give -1.25. Plain addition would give -0.75, which stands for a
  // different moment.
  const TDateTime v = ComposeDateTime(EncodeDate(1899, 12, 29), EncodeTime(6, 0, 0, 0));
  EXPECT_EQ(v, -1.25);
  int y, m, d, h, n, s, z;
  DecodeDateTime(-1.25, y, m, d, h, n, s, z);
  // Packs the date into one number, so 1899-12-29 compares as 18991229.
  EXPECT_EQ(y * 10000 + m * 100 + d, 18991229);
  EXPECT_EQ(h, 6);
  EXPECT_EQ(ComposeDateTime(EncodeDate(2024, 1, 1), EncodeTime(12, 0, 0, 0)), 45292.5);
  // The day part is cut towards zero; rounding down would give -2. The time part comes back
  // positive.
  EXPECT_EQ(DateOf(-1.25), -1);
  EXPECT_EQ(TimeOf(-1.25), 0.25);
  // Unlike the TDateTime, a stamp holds its time as a positive count from midnight, here 21600000
  // ms on the day before DateDelta.
  const TTimeStamp stamp = DateTimeToTimeStamp(-1.25);
  EXPECT_EQ(stamp.Date, DateDelta - 1);
  EXPECT_EQ(stamp.Time, 6 * 3600000);
  EXPECT_EQ(TimeStampToDateTime(stamp), -1.25);
}

TEST(DateTimeTest, DecodeRoundsToTheMillisecond) {
  // Plain addition is enough for days from zero on; only negative days need ComposeDateTime.
  const TDateTime v = EncodeDate(2024, 3, 15) + EncodeTime(13, 45, 30, 123);
  int y, m, d, h, n, s, z;
  DecodeDateTime(v, y, m, d, h, n, s, z);
  EXPECT_EQ(y * 10000 + m * 100 + d, 20240315);
  EXPECT_EQ(h * 10000000 + n * 100000 + s * 1000 + z, 134530123);
  // 23:59:59.9996 rounds up into the next day.
  DecodeDateTime(EncodeDate(2024, 3, 15) + (MSecsPerDay - 0.4) / MSecsPerDay, y, m, d, h, n, s, z);
  EXPECT_EQ(y * 10000 + m * 100 + d, 20240316);
  EXPECT_EQ(h + n + s + z, 0);
  // Day 46368 is 7 x 6624, so it falls on the same weekday as day 0, the next case. The third case
  // is day -6, where a bare C++ remainder would be negative.
  EXPECT_EQ(DayOfWeek(EncodeDate(2026, 12, 12)), 7);  // Saturday
  EXPECT_EQ(DayOfWeek(EncodeDate(1899, 12, 30)), 7);
  EXPECT_EQ(DayOfWeek(EncodeDate(1899, 12, 24)), 1);  // Sunday
}

TEST(DateTimeTest, FormatDateTimeTokens) {
  const TFormatSettings inv = TFormatSettings::Invariant();
  const TDateTime v = EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 45);
  struct Case {
    const char* format;
    const char* expected;
  };
  // The value is 2024-03-05 14:07:09.045. One letter writes a number without padding and two
  // letters pad it, three and four letters of d or m give short and long names, and quoted text is
  // copied as it stands. An am/pm token anywhere in the format switches the hours to the 12-hour
  // clock, and its case is kept in the output.
  const Case cases[] = {
      {"yyyy-mm-dd hh:nn:ss", "2024-03-05 14:07:09"},
      {"yyyy-mm-dd", "2024-03-05"},
      {"hh:nn:ss", "14:07:09"},
      {"hh:mm:ss", "14:07:09"},  // mm right after hh is minutes
      {"d.m.yy", "5.3.24"},
      {"dd/mm/yyyy", "05-03-2024"},  // "/" is the date separator
      {"h:n:s.zzz", "14:7:9.045"},
      {"h:nn am/pm", "2:07 pm"},
      {"hh AM/PM", "02 PM"},
      {"h a/p", "2 p"},
      {"h ampm", "2 PM"},
      {"ddd dddd", "Tue Tuesday"},
      {"mmm mmmm", "Mar March"},
      {"ddddd", "2024-03-05"},
      {"t|tt", "14:07|14:07:09"},
      {"c", "2024-03-05 14:07:09"},
      {"\"day\" d 'of' m", "day 5 of 3"},
      {"yyyymmddhhnnss", "20240305140709"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatDateTime(c.format, v, inv), c.expected) << c.format;
  // With no time of day, "c" leaves the time out altogether.
  EXPECT_EQ(FormatDateTime("c", EncodeDate(2024, 3, 5), inv), "2024-03-05");
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd", EncodeDate(987, 6, 1), inv), "0987-06-01");
  // Hour 0 is written as 12 on the 12-hour clock.
  EXPECT_EQ(FormatDateTime("h:nn am/pm", EncodeTime(0, 30, 0, 0), inv), "12:30 am");
  EXPECT_EQ(
      FormatDateTime("d. mmmm yyyy, dddd", EncodeDate(2024, 4, 20), TFormatSettings::Default()),
      "20. duben 2024, sobota");
}

TEST(DateTimeTest, TimeStamps) {
  // Day 0 of a TDateTime is day DateDelta of a stamp.
  TTimeStamp s = DateTimeToTimeStamp(0.5);
  EXPECT_EQ(s.Date, DateDelta);
  EXPECT_EQ(s.Time, MSecsPerDay / 2);
  // Stamps count 0001-01-01 as day 1. Its TDateTime is -693593, so DateDelta is 693594.
  EXPECT_EQ(DateTimeToTimeStamp(EncodeDate(1, 1, 1)).Date, 1);

  const TDateTime v = EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 45);
  const double ms = TimeStampToMSecs(DateTimeToTimeStamp(v));
  // The date is day 45356, and 45356 + 693594 = 738950.
  EXPECT_EQ(ms, (738950.0 * MSecsPerDay) + ((14 * 60 + 7) * 60 + 9) * 1000.0 + 45);
  const TTimeStamp back = MSecsToTimeStamp(ms);
  EXPECT_EQ(TimeStampToDateTime(back), v);

  EXPECT_THROW(MSecsToTimeStamp(0), EConvertError);  // day 0
  EXPECT_THROW(MSecsToTimeStamp(-5), EConvertError);
  EXPECT_THROW(MSecsToTimeStamp(NAN), EConvertError);
  EXPECT_THROW(MSecsToTimeStamp(1e30), EConvertError);
  // The first member is the time and the second the date, as the check of Date below shows.
  TTimeStamp untouched{1, 2};
  EXPECT_FALSE(TryMSecsToTimeStamp(-1, untouched));
  EXPECT_EQ(untouched.Date, 2);

  try {
    TimeStampToDateTime(TTimeStamp{-1, 5});
    ADD_FAILURE();
  } catch (const EConvertError& e) {
    // The message puts the date before the time, the reverse of the member order.
    EXPECT_EQ(e.Message(), "'5.-1' is not a valid timestamp");
  }
  EXPECT_THROW(TimeStampToDateTime(TTimeStamp{0, 0}), EConvertError);
  // The time must stay below a full day, so MSecsPerDay itself is already out of range.
  EXPECT_THROW(TimeStampToDateTime(TTimeStamp{MSecsPerDay, 1}), EConvertError);
}

TEST(DateTimeTest, TextToDateAndTime) {
  TFormatSettings dmy = TFormatSettings::Invariant();
  dmy.DateSeparator = '.';
  dmy.ShortDateFormat = "d.m.yyyy";
  TFormatSettings mdy = dmy;
  mdy.DateSeparator = '/';
  mdy.ShortDateFormat = "mm/dd/yy";
  enum Kind { kDateTime, kDate, kTime };
  struct Case {
    const TFormatSettings* settings;
    Kind kind;
    const char* text;
    bool valid;
    TDateTime value;
  };
  // The settings decide the order of day and month: "2/1/2000" is 1 February (36557) under mdy,
  // and "2.1.2000" is 2 January (36527) under dmy. The year-first form with dashes is read under
  // dmy too. Two-digit years land in either century, 00 in 2000 and 99 in 1999. Fractions of a
  // second stop at three digits, and a date-only or time-only reader refuses text holding the
  // other part.
  const Case cases[] = {
      {&dmy, kDateTime, "31.12.1899", true, 1},
      {&dmy, kDateTime, " 1.1.2000 12:00 ", true, 36526.5},
      {&dmy, kDateTime, "2000-01-01 06:00:00", true, 36526.25},
      {&dmy, kDateTime, "1. 1. 2000", true, 36526},
      {&dmy, kDateTime, "1.1.00", true, 36526},
      {&dmy, kDateTime, "1.1.99", true, 36161},
      {&dmy, kDateTime, "29.12.1899 06:00", true, -1.25},
      {&dmy, kDateTime, "18:00", true, 0.75},
      {&dmy, kDateTime, "0:00:01.5", true, 500.0 / MSecsPerDay + 1.0 / SecsPerDay},
      {&dmy, kDateTime, "31.2.2000", false, 0},
      {&dmy, kDateTime, "1.1-2000", false, 0},
      {&dmy, kDateTime, "1.1.2000 x", false, 0},
      {&dmy, kDateTime, "24:00", false, 0},
      {&dmy, kDateTime, "0:00:00.1234", false, 0},
      {&dmy, kDateTime, "36526.5", false, 0},
      {&dmy, kDateTime, "", false, 0},
      {&mdy, kDateTime, "12/31/99 18:00", true, 36525.75},
      {&mdy, kDate, "2/1/2000", true, 36557},
      {&dmy, kDate, "2.1.2000", true, 36527},
      {&dmy, kDate, "2.1.2000 10:00", false, 0},
      {&dmy, kDate, "10:00", false, 0},
      {&dmy, kTime, "6:30", true, 6.5 / 24},
      {&dmy, kTime, "1.1.2000", false, 0},
      {&dmy, kTime, "1.1.2000 6:30", false, 0},
  };
  for (const Case& c : cases) {
    TDateTime value = 123;
    bool ok = false;
    switch (c.kind) {
      case kDateTime:
        ok = TryStrToDateTime(c.text, value, *c.settings);
        break;
      case kDate:
        ok = TryStrToDate(c.text, value, *c.settings);
        break;
      case kTime:
        ok = TryStrToTime(c.text, value, *c.settings);
        break;
    }
    EXPECT_EQ(ok, c.valid) << c.text;
    // A rejected text must leave the 123 in place. The tolerance of 1e-9 day is about 0.09 ms,
    // finer than the millisecond the times are given in.
    EXPECT_NEAR(value, c.valid ? c.value : 123, 1e-9) << c.text;
  }
}

TEST(DateTimeTest, TextToDateAndTimeRaiseAndUseTheGlobalSettings) {
  // The settings are global to the process, so the old ones are restored at the end for whatever
  // test runs next.
  const TFormatSettings saved = FormatSettings;
  FormatSettings.DateSeparator = '.';
  FormatSettings.ShortDateFormat = "d.m.yyyy";
  EXPECT_EQ(StrToDateTime("1.1.2000 12:00"), 36526.5);
  EXPECT_EQ(StrToDate("31.12.1899"), 1);
  EXPECT_EQ(StrToTime("18:00"), 0.75);
  TDateTime value;
  EXPECT_TRUE(TryStrToDateTime("2.1.2000", value));
  EXPECT_EQ(value, 36527);
  EXPECT_TRUE(TryStrToDate("2.1.2000", value));
  EXPECT_TRUE(TryStrToTime("6:00", value));
  EXPECT_EQ(value, 0.25);
  struct Case {
    // Lambdas without captures convert to this pointer type. Each wraps a call that passes no
    // settings, so the global ones apply.
    TDateTime (*convert)(std::string_view);
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {[](std::string_view s) { return StrToDateTime(s); }, "x",
       "'x' is not a valid date and time"},
      {[](std::string_view s) { return StrToDate(s); }, "10:00", "'10:00' is not a valid date"},
      {[](std::string_view s) { return StrToTime(s); }, "1.1.2000",
       "'1.1.2000' is not a valid time"},
  };
  for (const Case& c : cases) {
    try {
      c.convert(c.text);
      ADD_FAILURE() << c.text;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
  FormatSettings = saved;
}

TEST(DateTimeTest, NowIsTheLocalClock) {
  const std::time_t t = std::time(nullptr);
  std::tm local;
  localtime_r(&t, &local);
  // std::tm counts years from 1900 and months from 0.
  const TDateTime expected = EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
                             EncodeTime(local.tm_hour, local.tm_min, local.tm_sec, 0);
  const TDateTime now = Now();
  // The clock moves on between the two readings, so up to five seconds of difference are allowed.
  EXPECT_NEAR(now, expected, 5.0 / SecsPerDay);
  EXPECT_EQ(Date(), std::trunc(Now()));
  EXPECT_LT(Time(), 1.0);
}

}  // namespace
