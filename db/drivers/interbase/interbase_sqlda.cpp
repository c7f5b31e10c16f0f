/*
 * Moves values between the layer's own types and the variables of an XSQLDA, the descriptor area
 * through which the InterBase and Firebird client library exchanges parameters and columns.
 * TDbSQLDA owns the area and its buffers: the client describes a statement into it, FitToDescribed
 * resizes it to the described count, and LayOutBuffers then allocates the data and null
 * indicators. TDbParamsSQLDA writes parameters, often redeclaring a variable to suit the value,
 * while TDbResultSQLDA converts fetched columns by their stored type. Blobs travel separately,
 * through the shared database and transaction handles, and the variable holds just their id.
 * BindParameters runs the whole sequence for a statement's input values.
 */
#include "db/drivers/interbase/interbase_sqlda.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "db/core/exact_text.h"
#include "db/core/messages.h"
#include "db/core/text_utils.h"
#include "db/core/variant_manager.h"
#include "db/dbc/sql_exception.h"
#include "db/drivers/interbase/interbase_utils.h"
#include "platform/rtl/arithmetic.h"
#include "platform/rtl/format.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/collation.h"
#include "platform/rtl/text.h"

namespace {

// Indexed by the number of decimal places. It ends at 10^18 because 10^19 no longer fits a signed
// 64-bit integer.
constexpr int64_t kPowersOfTen[] = {1,
                                    10,
                                    100,
                                    1000,
                                    10000,
                                    100000,
                                    1000000,
                                    10000000,
                                    100000000,
                                    1000000000,
                                    10000000000LL,
                                    100000000000LL,
                                    1000000000000LL,
                                    10000000000000LL,
                                    100000000000000LL,
                                    1000000000000000LL,
                                    10000000000000000LL,
                                    100000000000000000LL,
                                    1000000000000000000LL};

// 10 to the power of the scale's digits (the scale is 0 or negative).
int64_t ScaleFactor(int scale) {
  const int digits = -scale;
  // A positive scale gives negative digits and is refused like one below -18, so the table is read
  // within its bounds. Scale -2 gives 100.
  if (digits < 0 || digits >= static_cast<int>(std::size(kPowersOfTen))) RaiseRangeError();
  return kPowersOfTen[digits];
}

// The segment calls take their lengths as unsigned short, so a piece must stay below 65536 bytes.
// PutBlob and ReadBlob both cut their data by this size.
constexpr int kSegmentSize = 16384;
// Room for this many variables from the start: most statements need no
// second description.
constexpr int kInitialVariables = 16;
constexpr int kDaysFromClientEpoch = 15018;  // 1858-11-17 to 1899-12-30
// 864,000,000 ticks of 1/10000 s. A double, so that dividing a tick count by it gives a fraction
// of a day.
constexpr double kTicksPerDay = 86400.0 * ISC_TIME_SECONDS_PRECISION;

// The lowest bit of sqltype is the nullable flag, not part of the type: 449 is a nullable
// SQL_VARYING (448). Type comparisons need it masked off.
int BaseType(const XSQLVAR& var) { return var.sqltype & ~1; }

std::string VarName(const char* text, short length) {
  // The descriptor's names are fixed arrays whose length is kept apart, with no terminator to rely
  // on. Clamping to 0..32 keeps the copy inside the array and turns a negative length into an
  // empty name.
  return std::string(text, static_cast<size_t>(std::max<short>(0, std::min<short>(length, 32))));
}

// The exact decimal text of a scaled integer ("-12.50").
std::string ScaledText(int64_t value, int scale) {
  if (scale >= 0) return std::to_string(value);
  // Scales up to this limit are written into a stack buffer; the string operations below serve the
  // longer ones.
  if (-scale <= kMaxScaleDigits) {
    char buffer[24];
    return std::string(ScaledIntegerText(value, -scale, buffer));
  }
  const bool negative = value < 0;
  // Negated as unsigned, since the smallest 64-bit integer has no positive signed counterpart.
  const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  std::string digits = std::to_string(magnitude);
  const size_t places = static_cast<size_t>(-scale);
  // Zeros are added until one digit remains before the point: "5" with 3 places becomes "0005" and
  // then "0.005".
  if (digits.size() <= places) digits.insert(0, places - digits.size() + 1, '0');
  digits.insert(digits.size() - places, ".");
  return negative ? "-" + digits : digits;
}

// Appends the decimal digits of `value`, at least `digits` of them
// (leading zeros), as printf's "%.<digits>d" writes a non-negative value.
void AppendDigits(std::string& text, unsigned value, int digits) {
  char buffer[16];
  char* at = buffer + sizeof buffer;
  // Digits are produced from the last to the first, so they are written backwards from the
  // buffer's end. The loop body runs at least once, which gives 0 a digit, and goes on until the
  // width is reached: 7 with width 2 is "07".
  do {
    *--at = static_cast<char>('0' + value % 10);
    value /= 10;
    --digits;
  } while (value != 0 || digits > 0);
  text.append(at, static_cast<size_t>(buffer + sizeof buffer - at));
}

// "yyyy-mm-dd" of a client date.
std::string DateText(ISC_DATE date) {
  int year, month, day;
  // Widened to 64 bits before the subtraction, so that a date near the lower end of ISC_DATE can't
  // overflow.
  DecodeDate(static_cast<TDateTime>(static_cast<int64_t>(date) - kDaysFromClientEpoch), year,
             month, day);
  // AppendDigits takes unsigned values, so a negative year goes through Format.
  if (year < 0) return Format("%.4d-%.2d-%.2d", year, month, day);
  std::string text;
  text.reserve(10);
  AppendDigits(text, static_cast<unsigned>(year), 4);
  text += '-';
  AppendDigits(text, static_cast<unsigned>(month), 2);
  text += '-';
  AppendDigits(text, static_cast<unsigned>(day), 2);
  return text;
}

// "hh:nn:ss" of a client time, with its fraction of a second (to 1/10000 s,
// without trailing zeros) when it has one.
std::string TimeText(ISC_TIME time) {
  // An ISC_TIME counts ticks of 1/10000 s since midnight. The hours are not wrapped at 24, so a
  // count beyond one day shows as 24 or more.
  const unsigned seconds = time / ISC_TIME_SECONDS_PRECISION;
  unsigned fraction = time % ISC_TIME_SECONDS_PRECISION;
  std::string text;
  text.reserve(13);
  AppendDigits(text, seconds / 3600, 2);
  text += ':';
  AppendDigits(text, seconds / 60 % 60, 2);
  text += ':';
  AppendDigits(text, seconds % 60, 2);
  if (fraction != 0) {
    int digits = 4;
    // The loop ends because the fraction isn't zero. Each dropped zero also narrows the width,
    // which keeps the leading zeros right: 2500 ticks become 25 in 2 digits (".25"), 50 ticks
    // become 5 in 3 digits (".005").
    while (fraction % 10 == 0) {
      fraction /= 10;
      --digits;
    }
    text += '.';
    AppendDigits(text, fraction, digits);
  }
  return text;
}

// The scaled integer of a decimal number text ("-12.345" at scale -2 is
// -1235); false for another text or one beyond 64 bits.
bool ScaledFromText(const std::string& text, int scale, int64_t& scaled) {
  size_t at = 0;
  const bool negative = at < text.size() && text[at] == '-';
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
  uint64_t magnitude = 0;
  // Above 0 it counts the decimal places still to fill, at 0 the next decimal decides the
  // rounding, and at -1 further decimals are merely checked. "1.255" at scale -2 collects 125,
  // sees the second 5 with no place left, and ends as 126.
  int places = -scale;
  bool digits = false, point = false, roundUp = false;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    // Blanks, a second point and an exponent end here too, so callers with an exponent must first
    // go through WithoutExponent.
    if (c < '0' || c > '9') return false;
    digits = true;
    if (point) {
      if (places == 0) {
        // The first digit beyond the scale decides the rounding; the rest
        // must still be digits.
        roundUp = c >= '5';
        places = -1;
        continue;
      }
      if (places < 0) continue;
      --places;
    }
    // Digits gather in an unsigned magnitude, and the sign is applied last. Overflow makes the
    // text unusable instead of wrapping around.
    if (__builtin_mul_overflow(magnitude, 10u, &magnitude) ||
        __builtin_add_overflow(magnitude, static_cast<uint64_t>(c - '0'), &magnitude))
      return false;
  }
  // Refuses an empty text, a lone sign and a lone point.
  if (!digits) return false;
  // Fills the places the text didn't give: "3" at scale -2 becomes 300.
  for (; places > 0; --places)
    if (__builtin_mul_overflow(magnitude, 10u, &magnitude)) return false;
  // Rounding acts on the magnitude, so halves move away from zero: "-1.255" at scale -2 is -126.
  if (roundUp && __builtin_add_overflow(magnitude, 1u, &magnitude)) return false;
  // The negative range reaches one further than the positive: 9223372036854775808 is accepted with
  // a minus sign and refused without one.
  if (magnitude > static_cast<uint64_t>(INT64_MAX) + (negative ? 1 : 0)) return false;
  scaled = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
  return true;
}

// A decimal number text with its exponent worked into the digits
// ("1.5e-3": "0.0015", "2e3": "2000"); any other text as it is.
std::string WithoutExponent(const std::string& text) {
  const size_t e = text.find_first_of("eE");
  if (e == std::string::npos) return text;
  int exponent = 0;
  try {
    // A missing or too large exponent makes stoi throw. The text is then returned with its "e",
    // and ScaledFromText refuses it.
    exponent = std::stoi(text.substr(e + 1));
  } catch (const std::exception&) {
    return text;
  }
  // Bounds the zeros added below, so a short text can't grow into a huge string.
  if (exponent < -400 || exponent > 400) return text;
  std::string mantissa = text.substr(0, e);
  std::string sign;
  if (!mantissa.empty() && (mantissa[0] == '-' || mantissa[0] == '+')) {
    // A plus sign is dropped; a minus is set aside and put back once the digits are in place.
    if (mantissa[0] == '-') sign = "-";
    mantissa.erase(0, 1);
  }
  size_t point = mantissa.find('.');
  if (point == std::string::npos) point = mantissa.size();
  std::string digits = mantissa;
  if (point < digits.size()) digits.erase(point, 1);
  // The point's new place among the digits, padded with zeros either way.
  long at = static_cast<long>(point) + exponent;
  // The point falls before the first digit, so zeros are put in front until one stands left of it.
  // For "1.5e-3" the digits are "15" and the place is 1 - 3 = -2: three zeros give "00015", and
  // the point after the first digit gives "0.0015".
  if (at <= 0) {
    digits.insert(0, static_cast<size_t>(1 - at), '0');
    at = 1;
  }
  // The point falls beyond the last digit: "2e3" has place 4 and one digit, so three zeros follow
  // and no point is written.
  if (static_cast<size_t>(at) > digits.size()) digits.append(static_cast<size_t>(at) - digits.size(), '0');
  if (static_cast<size_t>(at) < digits.size()) digits.insert(static_cast<size_t>(at), ".");
  return sign + digits;
}

// The shortest text that reads back as the same float, "-0" for a
// negative zero.
template <class F>
std::string FloatText(F value) {
  if (value == 0 && std::signbit(value)) return "-0";
  return ShortestFloatText(value);
}

}  // namespace

// The result is a view into the caller's buffer, which must hold 24 characters and outlive it. The
// text sits at the buffer's end, not its start. Callers pass at least one digit, since zero digits
// would leave a trailing point. With -1250 and 2 digits, "0" and "5" are written first, then the
// point, "2", "1" and the sign: "-12.50".
std::string_view ScaledIntegerText(int64_t value, int digits, char* buffer) {
  const bool negative = value < 0;
  // Unsigned negation also handles the smallest 64-bit integer.
  uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  // Written backwards from the end: the fraction's digits, the point, the
  // whole part (at least "0"), the sign.
  char* const end = buffer + 24;
  char* at = end;
  for (int i = 0; i < digits; ++i) {
    *--at = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  }
  *--at = '.';
  do {
    *--at = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (negative) *--at = '-';
  return std::string_view(at, static_cast<size_t>(end - at));
}

// The digits must lie in 0..18, the range of kPowers, which is not checked here; ReadDouble has
// ScaleFactor refuse other scales first.
double ScaledIntegerToDouble(int64_t value, int digits) {
  // Both operands are exact (an integer of at most 53 bits, a power of ten
  // up to 10^22), so the one rounding of the division gives the nearest
  // double; a wider integer is read from its text.
  static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,
                                       1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13,
                                       1e14, 1e15, 1e16, 1e17, 1e18};
  constexpr int64_t kExactLimit = int64_t{1} << 53;
  if (digits == 0) return static_cast<double>(value);
  // Up to 2^53 (9007199254740992) the cast to double is exact. Beyond it the cast would round once
  // and the division again, which could miss the nearest double.
  if (value >= -kExactLimit && value <= kExactLimit)
    return static_cast<double>(value) / kPowers[digits];
  char buffer[24];
  double result = 0;
  DecimalTextToFloat(ScaledIntegerText(value, digits, buffer), result);
  return result;
}

// As in ScaledIntegerToDouble, the digits must lie in 0..18. ReadBigDecimal has the scale checked
// before it calls.
long double ScaledIntegerToExtended(int64_t value, int digits) {
  // Every 64-bit integer and every power of ten up to 10^27 is exact in the
  // extended format: the division rounds once, to the nearest.
  static constexpr long double kPowers[] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,
                                            1e7L,  1e8L,  1e9L,  1e10L, 1e11L, 1e12L, 1e13L,
                                            1e14L, 1e15L, 1e16L, 1e17L, 1e18L};
  return static_cast<long double>(value) / kPowers[digits];
}

namespace {
// The client dates of 0001-01-01 and 9999-12-31.
constexpr ISC_DATE kFirstReadableDate = -693593 + kDaysFromClientEpoch;
constexpr ISC_DATE kLastReadableDate = 2958465 + kDaysFromClientEpoch;
// 86400 seconds of 1,000,000 microseconds. Times are counted in whole microseconds, 100 to a tick,
// before the one division by the day.
constexpr long double kMicrosPerDay = 86400000000.0L;
// Microseconds per tick of the client's time (1/10000 s).
constexpr int64_t kMicrosPerTick = 1000000 / ISC_TIME_SECONDS_PRECISION;
// Whether a client date lies in years 1..9999 (its text reads).
bool IbDateReadable(ISC_DATE date) {
  return date >= kFirstReadableDate && date <= kLastReadableDate;
}
}  // namespace

// Returns false and leaves `days` untouched when the date lies outside years 1..9999 or the time
// reaches 24:00 (864,000,000 ticks).
bool IbTimestampDays(const ISC_TIMESTAMP& stamp, long double& days) {
  if (!IbDateReadable(stamp.timestamp_date) ||
      stamp.timestamp_time >= static_cast<ISC_TIME>(86400 * ISC_TIME_SECONDS_PRECISION))
    return false;
  // As the layer composes a date-time of its parts: the whole days, and
  // the time of day away from day 0 (backwards before it).
  const TDateTime date = DecodeIbDate(stamp.timestamp_date);
  const long double time =
      static_cast<long double>(static_cast<int64_t>(stamp.timestamp_time) * kMicrosPerTick) /
      kMicrosPerDay;
  // The fraction always counts the time since midnight, so it grows away from zero on either side:
  // 06:00 on day 2 is 2.25, and on day -2 it is -2.25.
  days = date >= 0 ? date + time : date - time;
  return true;
}

// Divides in extended precision and rounds to double at the end: 216,000,000 ticks (06:00) give
// 0.25.
TDateTime IbTimeDays(ISC_TIME time) {
  return static_cast<double>(static_cast<long double>(static_cast<int64_t>(time) * kMicrosPerTick) /
                             kMicrosPerDay);
}

int CharsetBytesPerCharacter(int subtype) {
  // The low byte of a text variable's subtype is its character set and the high byte its
  // collation. Subtype 260 (0x0104) is therefore set 4, with 4 bytes a character.
  switch (subtype & 0xFF) {
    case 3:  // UNICODE_FSS
      return 3;
    case 4:   // UTF8
    case 69:  // GB18030
      return 4;
    case 5: case 6: case 44: case 56: case 57: case 67: case 68:  // SJIS, EUCJ, KSC, BIG5, GB, GBK, CP943C
      return 2;
    // A set not listed counts as one byte a character, so PutString declares its texts at their
    // plain byte length.
    default:
      return 1;
  }
}

size_t XsqldaLength(int n) {
  // The area keeps its counts in signed 16-bit fields, so a larger count could not be stored in
  // sqln.
  if (n < 0 || n > 32767) RaiseIntOverflow();
  return XSQLDA_LENGTH(n);
}

// The time of day is cut off before the epochs are aligned: 2.75 gives 2 + 15018 = 15020.
ISC_DATE EncodeIbDate(TDateTime value) {
  return static_cast<ISC_DATE>(std::trunc(DateOf(value)) + kDaysFromClientEpoch);
}

ISC_TIME EncodeIbTime(TDateTime value) {
  // Before day 0 the time part of a TDateTime is negative, while an ISC_TIME has no sign.
  const double fraction = std::fabs(TimeOf(value));
  const double ticks = std::round(fraction * kTicksPerDay);
  // Rounding can reach a full day: 23:59:59.99996 rounds to 864,000,000 ticks. It is held at the
  // last tick, because the date is encoded separately and would not move on with it.
  return static_cast<ISC_TIME>(std::min(ticks, kTicksPerDay - 1));
}

// The inverse of EncodeIbDate for whole days: client date 15018 is day 0.
TDateTime DecodeIbDate(ISC_DATE date) {
  return static_cast<TDateTime>(static_cast<int64_t>(date) - kDaysFromClientEpoch);
}

TDateTime DecodeIbTime(ISC_TIME time) { return static_cast<TDateTime>(time) / kTicksPerDay; }

// ---------------------------------------------------------------------------
// TDbSQLDA

TDbSQLDA::TDbSQLDA(const Ref<IDbInterbasePlainDriver>& plainDriver, isc_db_handle* database,
                   isc_tr_handle* transaction)
    : PlainDriver(plainDriver), Database(database), Transaction(transaction) {
  // Zeroed memory leaves the buffer pointers null, which LayOutBuffers and ReleaseBuffers rely on
  // when they free them.
  area_ = static_cast<XSQLDA*>(std::calloc(1, XsqldaLength(kInitialVariables)));
  area_->version = SQLDA_VERSION1;
  // Tells the client library how many variables it may fill, so it has to be set before the first
  // describe.
  area_->sqln = kInitialVariables;
}

TDbSQLDA::~TDbSQLDA() {
  // The buffers are reached through the area, so they must be freed before it.
  ReleaseBuffers();
  std::free(area_);
}

XSQLVAR& TDbSQLDA::Var(int index) {
  // The bound is the allocated count, not the described one, so an index past sqld but below sqln
  // is accepted. The reference returned points into the area and no longer holds once
  // FitToDescribed has moved it.
  if (index < 0 || index >= area_->sqln) throw Exception("Out of Range.");
  return area_->sqlvar[index];
}

// Grows or shrinks the area to exactly the described count and returns that count. After growing,
// the statement has to be described again, as BindParameters does, because the new entries are
// still blank.
int TDbSQLDA::FitToDescribed() {
  const int described = area_->sqld;
  const int allocated = area_->sqln;
  // When the area shrinks, the entries cut off take their pointers with them, so their buffers are
  // freed first. When it grows, this loop does nothing.
  for (int i = described; i < allocated; ++i) {
    std::free(area_->sqlvar[i].sqldata);
    std::free(area_->sqlvar[i].sqlind);
  }
  auto* grown = static_cast<XSQLDA*>(std::realloc(area_, XsqldaLength(described)));
  if (!grown) throw std::bad_alloc();
  area_ = grown;
  // realloc leaves the added part undefined. With 40 variables described and 16 allocated, entries
  // 16 to 39 are zeroed, so that later frees see null pointers.
  if (described > allocated)
    std::memset(&area_->sqlvar[allocated], 0,
                sizeof(XSQLVAR) * static_cast<size_t>(described - allocated));
  area_->sqln = static_cast<ISC_SHORT>(described);
  return described;
}

void TDbSQLDA::ReleaseBuffers() {
  for (int i = 0; i < area_->sqln; ++i) {
    std::free(area_->sqlvar[i].sqldata);
    std::free(area_->sqlvar[i].sqlind);
    // Nulled so that a second release, such as the destructor's after an explicit call, frees
    // nothing twice.
    area_->sqlvar[i].sqldata = nullptr;
    area_->sqlvar[i].sqlind = nullptr;
  }
}

// Takes each buffer's size from the described type and length, so it must follow the final
// describe. It may be repeated, since earlier buffers are freed as it goes.
void TDbSQLDA::LayOutBuffers(bool asParameters) {
  for (int i = 0; i < std::min<int>(area_->sqld, area_->sqln); ++i) {
    XSQLVAR& var = area_->sqlvar[i];
    int size = 0;
    switch (BaseType(var)) {
      case SQL_VARYING:
        // A varying text starts with its length in 2 bytes: a sqllen of 10 needs 12.
        size = var.sqllen + 2;
        break;
      case SQL_TEXT: case SQL_DOUBLE: case SQL_FLOAT: case SQL_LONG: case SQL_SHORT:
      case SQL_TIMESTAMP: case SQL_BLOB: case SQL_D_FLOAT: case SQL_ARRAY: case SQL_QUAD:
      case SQL_TYPE_TIME: case SQL_TYPE_DATE: case SQL_INT64: case kSqlBoolean:
      case kSqlBooleanOld:
        // At least one byte, so that a variable of length 0 still has a buffer to point to.
        size = std::max<int>(1, var.sqllen);
        break;
      default:
        // A type unknown here gets no buffer: its size stays 0 and sqldata becomes null.
        break;
    }
    std::free(var.sqldata);
    var.sqldata = size > 0 ? static_cast<ISC_SCHAR*>(std::calloc(1, static_cast<size_t>(size)))
                           : nullptr;
    std::free(var.sqlind);
    var.sqlind = nullptr;
    if (asParameters) {
      // A parameter is made nullable whatever the server described, so that PutNull finds an
      // indicator to set. Result columns get one just when the server marks them nullable. The
      // indicator starts at 0, meaning not null.
      var.sqltype = static_cast<ISC_SHORT>(var.sqltype | 1);
      var.sqlind = static_cast<ISC_SHORT*>(std::calloc(1, sizeof(ISC_SHORT)));
    } else if (var.sqltype & 1) {
      var.sqlind = static_cast<ISC_SHORT*>(std::calloc(1, sizeof(ISC_SHORT)));
    }
  }
}

bool TDbSQLDA::IsBlobColumn(int index) { return BaseType(Var(index)) == SQL_BLOB; }
bool TDbSQLDA::IsNullableColumn(int index) { return (Var(index).sqltype & 1) != 0; }
std::string TDbSQLDA::GetSqlName(int index) {
  return VarName(Var(index).sqlname, Var(index).sqlname_length);
}
std::string TDbSQLDA::GetRelationName(int index) {
  return VarName(Var(index).relname, Var(index).relname_length);
}
std::string TDbSQLDA::GetOwnerName(int index) {
  return VarName(Var(index).ownname, Var(index).ownname_length);
}
std::string TDbSQLDA::GetAliasName(int index) {
  return VarName(Var(index).aliasname, Var(index).aliasname_length);
}

// Searches the described variables in order, so the first of several equal aliases wins. An
// unknown name raises instead of returning a marker.
int TDbSQLDA::IndexOfAlias(const std::string& name) {
  for (int i = 0; i < std::min<int>(area_->sqld, area_->sqln); ++i)
    if (SameText(GetAliasName(i), name)) return i;
  throw Exception(Format(SFieldWasNotFound, name));
}

// Scales are stored as negative powers of ten: NUMERIC(9,2) has scale -2 and gives 2.
int TDbSQLDA::GetScaleDigits(int index) { return std::abs(Var(index).sqlscale); }
int TDbSQLDA::GetDeclaredLength(int index) { return Var(index).sqllen; }
int TDbSQLDA::GetServerType(int index) { return BaseType(Var(index)); }
int TDbSQLDA::GetServerSubType(int index) { return Var(index).sqlsubtype; }
int TDbSQLDA::GetServerLength(int index) { return Var(index).sqllen; }

// Picks the type by what the variable stores and its scale, not by the declared SQL name:
// NUMERIC(9,2) held in a LONG becomes stDouble, NUMERIC(18,4) held in an INT64 becomes
// stBigDecimal.
TDbSQLType TDbSQLDA::GetColumnSqlType(int index) {
  XSQLVAR& var = Var(index);
  const int scale = var.sqlscale;
  switch (BaseType(var)) {
    case SQL_VARYING: case SQL_TEXT:
      // A text of the character set OCTETS holds bytes.
      return var.sqlsubtype == kCharsetOctets ? stBytes : stString;
    // A scaled SHORT or LONG is read as a double: a single-precision float
    // would lose digits of NUMERIC(9,2) values (1234567.89).
    case SQL_LONG:
      return scale == 0 ? stInteger : stDouble;
    case SQL_SHORT:
      return scale == 0 ? stShort : stDouble;
    case SQL_FLOAT:
      return stFloat;
    case SQL_DOUBLE:
      return stDouble;
    // A scaled INT64 (NUMERIC and DECIMAL of 10 to 18 digits) is held
    // exactly: a double has too few digits for it.
    case SQL_INT64:
      return scale == 0 ? stLong : stBigDecimal;
    case SQL_TIMESTAMP:
      return stTimestamp;
    case SQL_TYPE_TIME:
      return stTime;
    case SQL_TYPE_DATE:
      return stDate;
    case SQL_BLOB: case SQL_ARRAY: case SQL_QUAD:
      // Blob subtype 1 is text; the others are handled as raw bytes.
      return var.sqlsubtype == 1 ? stAsciiStream : stBinaryStream;
    case kSqlBoolean: case kSqlBooleanOld:
      return stBoolean;
    default:
      return stString;
  }
}

// Redeclares a variable as nullable with a new type and replaces its buffer by a zeroed one, so
// anything stored before is lost. The null indicator and the subtype stay as they were. `length`
// is the buffer's size in bytes, which for a varying text includes the 2-byte prefix.
void TDbSQLDA::SetDeclared(XSQLVAR& var, int type, int length, int scale) {
  var.sqltype = static_cast<ISC_SHORT>(type | 1);
  // A positive scale means "keep the present one"; PutFloat passes 1 for that.
  if (scale <= 0) var.sqlscale = static_cast<ISC_SHORT>(scale);
  var.sqllen = static_cast<ISC_SHORT>(length);
  std::free(var.sqldata);
  var.sqldata =
      length > 0 ? static_cast<ISC_SCHAR*>(std::calloc(1, static_cast<size_t>(length))) : nullptr;
}

// ---------------------------------------------------------------------------
// TDbParamsSQLDA

bool TDbParamsSQLDA::MarkedNull(XSQLVAR& var) { return var.sqlind && *var.sqlind == -1; }

void TDbParamsSQLDA::Present(XSQLVAR& var) {
  // Clears the null mark once a value is stored; with -1 left there, the server would ignore the
  // data.
  if (var.sqlind) *var.sqlind = 0;
}

// A null mark is sticky: the other Put methods test it and store nothing, until this method is
// called with false. Without an indicator the call has no effect.
void TDbParamsSQLDA::PutNull(int index, bool isNull) {
  XSQLVAR& var = Var(index);
  if (var.sqlind) *var.sqlind = isNull ? -1 : 0;
}

// Stores by the variable's present type. The integer Put methods redeclare the variable with scale
// 0 first, while PutBoolean comes with the type the server described.
void TDbParamsSQLDA::StoreInteger(XSQLVAR& var, int64_t value) {
  const int scale = var.sqlscale;
  switch (BaseType(var)) {
    case SQL_SHORT: case SQL_LONG: case SQL_INT64: case SQL_QUAD: {
      int64_t scaled = value;
      // The buffer holds the value times its power of ten, so 1 for a variable of scale -2 is
      // stored as 100.
      if (scale < 0 && __builtin_mul_overflow(value, ScaleFactor(scale), &scaled))
        RaiseIntOverflow();
      // The narrower types are range-checked after scaling, since the scaled number is the one
      // that has to fit.
      if (BaseType(var) == SQL_SHORT) {
        *reinterpret_cast<ISC_SHORT*>(var.sqldata) = RangeChecked<ISC_SHORT>(scaled);
      } else if (BaseType(var) == SQL_LONG) {
        *reinterpret_cast<ISC_LONG*>(var.sqldata) = RangeChecked<ISC_LONG>(scaled);
      } else {
        *reinterpret_cast<ISC_INT64*>(var.sqldata) = scaled;
      }
      break;
    }
    case kSqlBoolean:
      // Firebird 3 keeps a BOOLEAN in one byte.
      *reinterpret_cast<FB_BOOLEAN*>(var.sqldata) = value != 0 ? FB_TRUE : FB_FALSE;
      break;
    case kSqlBooleanOld:
      *reinterpret_cast<ISC_SHORT*>(var.sqldata) = value != 0;
      break;
    case SQL_DOUBLE: case SQL_D_FLOAT:
      *reinterpret_cast<double*>(var.sqldata) = static_cast<double>(value);
      break;
    case SQL_FLOAT:
      *reinterpret_cast<float*>(var.sqldata) = static_cast<float>(value);
      break;
    case SQL_VARYING: case SQL_TEXT:
      // The index is worked out from the variable's position, so `var` must be an element of this
      // object's area. PutString redeclares the variable and clears the null mark itself, hence
      // the return past the final Present.
      PutString(static_cast<int>(&var - GetArea()->sqlvar), std::to_string(value));
      return;
    default:
      throw EDbIBConvertError(SUnsupportedParameterType);
  }
  Present(var);
}

// Keeps the described type, so true becomes a flag, a number or the text "1", whichever the
// parameter holds.
void TDbParamsSQLDA::PutBoolean(int index, bool value) {
  XSQLVAR& var = Var(index);
  if (MarkedNull(var)) return;
  StoreInteger(var, value ? 1 : 0);
}

// 16 bits hold the whole unsigned range, so 200 stays 200.
void TDbParamsSQLDA::PutByte(int index, uint8_t value) { PutShort(index, value); }

void TDbParamsSQLDA::PutShort(int index, int16_t value) {
  XSQLVAR& var = Var(index);
  // The type is declared before the null test, so a null parameter is sent with the value's type
  // as well. Scale 0 makes StoreInteger keep the number as it is and leaves the fitting to the
  // column to the server.
  SetDeclared(var, SQL_SHORT, 2, 0);
  if (MarkedNull(var)) return;
  StoreInteger(var, value);
}

void TDbParamsSQLDA::PutInt(int index, int32_t value) {
  XSQLVAR& var = Var(index);
  SetDeclared(var, SQL_LONG, 4, 0);
  if (MarkedNull(var)) return;
  StoreInteger(var, value);
}

void TDbParamsSQLDA::PutLong(int index, int64_t value) {
  XSQLVAR& var = Var(index);
  SetDeclared(var, SQL_INT64, 8, 0);
  if (MarkedNull(var)) return;
  StoreInteger(var, value);
}

// Returns true when the parameter is settled, also when it is marked null. On false, which means
// no scaled integer parameter or a text that doesn't fit, the variable is unchanged and the caller
// picks another form.
bool TDbParamsSQLDA::PutScaledFromText(XSQLVAR& var, const std::string& text) {
  const int type = BaseType(var);
  const int scale = var.sqlscale;
  if (!((type == SQL_SHORT || type == SQL_LONG || type == SQL_INT64) && scale < 0)) return false;
  int64_t scaled = 0;
  if (!ScaledFromText(WithoutExponent(text), scale, scaled)) return false;
  // Widened to 64 bits at the same scale, so a value too large for a described SHORT can still be
  // sent.
  SetDeclared(var, SQL_INT64, 8, scale);
  if (MarkedNull(var)) return true;
  *reinterpret_cast<ISC_INT64*>(var.sqldata) = scaled;
  Present(var);
  return true;
}

void TDbParamsSQLDA::PutFloat(int index, float value) {
  XSQLVAR& var = Var(index);
  // Going through the shortest text rounds the decimal number the caller sees, not its binary
  // neighbour. Infinities and NaN have no digits and are sent as floats.
  if (std::isfinite(value) && PutScaledFromText(var, FloatText(value))) return;
  SetDeclared(var, SQL_FLOAT, 4, 1);
  if (MarkedNull(var)) return;
  *reinterpret_cast<float*>(var.sqldata) = value;
  Present(var);
}

void TDbParamsSQLDA::PutDouble(int index, double value) {
  XSQLVAR& var = Var(index);
  // 1.005 is held in binary slightly below 1.005, so multiplying and rounding could give 1.00 at
  // scale -2. Its text "1.005" gives 101, that is 1.01.
  if (std::isfinite(value) && PutScaledFromText(var, FloatText(value))) return;
  SetDeclared(var, SQL_DOUBLE, 8, 0);
  if (MarkedNull(var)) return;
  *reinterpret_cast<double*>(var.sqldata) = value;
  Present(var);
}

void TDbParamsSQLDA::PutBigDecimal(int index, long double value, const std::string& exact) {
  XSQLVAR& var = Var(index);
  const int type = BaseType(var);
  const int scale = var.sqlscale;
  // A scaled integer parameter keeps its own scale (the value rounded to
  // it); any other takes the value as a double.
  if ((type == SQL_SHORT || type == SQL_LONG || type == SQL_INT64) && scale < 0) {
    // Type and scale were read above, because this call replaces the described type.
    SetDeclared(var, SQL_INT64, 8, scale);
    if (MarkedNull(var)) return;
    int64_t fromText = 0;
    // The exact text comes first. When it is empty, has an exponent or overflows 64 bits, the
    // extended value below is used instead.
    if (!exact.empty() && ScaledFromText(exact, scale, fromText)) {
      *reinterpret_cast<ISC_INT64*>(var.sqldata) = fromText;
      Present(var);
      return;
    }
    // std::round moves halves away from zero: 1.25 at scale -1 becomes 12.5 and then 13.
    const long double scaled = std::round(value * static_cast<long double>(ScaleFactor(scale)));
    // Written as a negated range test so that NaN, for which both comparisons are false, raises as
    // well.
    if (!(scaled >= -9223372036854775808.0L && scaled <= 9223372036854775807.0L))
      RaiseIntOverflow();
    *reinterpret_cast<ISC_INT64*>(var.sqldata) = static_cast<ISC_INT64>(scaled);
    Present(var);
    return;
  }
  PutDouble(index, static_cast<double>(value));
}

void TDbParamsSQLDA::PutString(int index, const std::string& value) {
  XSQLVAR& var = Var(index);
  switch (BaseType(var)) {
    case SQL_VARYING:
    case SQL_TEXT: {
      // 32765 bytes and the 2-byte length prefix make 32767, the most that the 16-bit sqllen can
      // state.
      if (value.size() > 32765) RaiseRangeError();
      const int length = static_cast<int>(value.size());
      // The server reads a text variable's width in characters as its
      // declared bytes over the character set's widest character. Declared
      // as long in bytes as the text, a text of a multi-byte set would look
      // narrower than it is: one as wide in bytes as its column (UTF8 'A'
      // and three blanks into VARCHAR(1)) is then copied as it is, past the
      // column's width. Declared as if every byte were a character, it is
      // measured and cut as the server's rule wants (blanks past the width
      // dropped, other characters refused). A VARCHAR, also for a CHAR
      // parameter: it takes no padding.
      const int declared =
          std::min(32765, std::max(length, length * CharsetBytesPerCharacter(var.sqlsubtype)));
      // The buffer needs the prefix on top of the declared width: "abc" for a UTF8 parameter is
      // declared as 12 bytes, gets a buffer of 14, and has 3 in its prefix.
      SetDeclared(var, SQL_VARYING, declared + 2, var.sqlscale);
      // SetDeclared has just put the buffer's size here, but the sqllen of a varying text doesn't
      // count the prefix.
      var.sqllen = static_cast<ISC_SHORT>(declared);
      if (MarkedNull(var)) return;
      *reinterpret_cast<ISC_USHORT*>(var.sqldata) = static_cast<ISC_USHORT>(length);
      std::memcpy(var.sqldata + 2, value.data(), value.size());
      Present(var);
      return;
    }
    case SQL_BLOB:
      PutBlob(index, value);
      return;
    case SQL_SHORT: case SQL_LONG: case SQL_INT64: case SQL_FLOAT: case SQL_DOUBLE:
    case SQL_D_FLOAT: case SQL_TIMESTAMP: case SQL_TYPE_DATE: case SQL_TYPE_TIME:
    case kSqlBoolean: case kSqlBooleanOld: {
      // A number, a date or a flag the text names: the server reads the text
      // by the column's type, as it reads a literal ("42", "1.5",
      // "2024-02-29"), and refuses one that names none.
      if (value.size() > 32765) RaiseRangeError();
      const int length = static_cast<int>(value.size());
      SetDeclared(var, SQL_VARYING, length + 2, 0);
      var.sqllen = static_cast<ISC_SHORT>(length);
      var.sqlscale = 0;
      // For a number this field tells NUMERIC from DECIMAL; on a varying text it would be taken
      // for a character set.
      var.sqlsubtype = 0;
      if (MarkedNull(var)) return;
      *reinterpret_cast<ISC_USHORT*>(var.sqldata) = static_cast<ISC_USHORT>(length);
      std::memcpy(var.sqldata + 2, value.data(), value.size());
      Present(var);
      return;
    }
    // Arrays and quads land here, as no text form is sent for them.
    default:
      throw EDbIBConvertError(SConvertionError);
  }
}

void TDbParamsSQLDA::PutBytes(int index, const std::string& value) {
  // A text parameter carries the bytes as they are (its character set
  // decides what the server keeps); a blob parameter stores them.
  PutString(index, value);
}

void TDbParamsSQLDA::PutDate(int index, TDateTime value) {
  XSQLVAR& var = Var(index);
  SetDeclared(var, SQL_TYPE_DATE, 4, 0);
  if (MarkedNull(var)) return;
  *reinterpret_cast<ISC_DATE*>(var.sqldata) = EncodeIbDate(value);
  Present(var);
}

void TDbParamsSQLDA::PutTime(int index, TDateTime value) {
  XSQLVAR& var = Var(index);
  SetDeclared(var, SQL_TYPE_TIME, 4, 0);
  if (MarkedNull(var)) return;
  *reinterpret_cast<ISC_TIME*>(var.sqldata) = EncodeIbTime(value);
  Present(var);
}

// Date and time are encoded apart. A time that would round up to midnight stays at the last tick
// of its own date, so the two halves agree.
void TDbParamsSQLDA::PutTimestamp(int index, TDateTime value) {
  XSQLVAR& var = Var(index);
  SetDeclared(var, SQL_TIMESTAMP, 8, 0);
  if (MarkedNull(var)) return;
  auto* stamp = reinterpret_cast<ISC_TIMESTAMP*>(var.sqldata);
  stamp->timestamp_date = EncodeIbDate(value);
  stamp->timestamp_time = EncodeIbTime(value);
  Present(var);
}

void TDbParamsSQLDA::PutQuad(int index, const ISC_QUAD& value) {
  XSQLVAR& var = Var(index);
  // A blob parameter stays declared as a blob; any other becomes a plain 8-byte quad.
  const int type = BaseType(var) == SQL_BLOB ? SQL_BLOB : SQL_QUAD;
  const int subType = var.sqlsubtype;
  SetDeclared(var, type, 8, 0);
  var.sqlsubtype = static_cast<ISC_SHORT>(subType);
  // Unlike the other Put methods, this one raises on a parameter marked null instead of leaving it
  // null.
  if (MarkedNull(var)) throw EDbIBConvertError(SUnsupportedDataType);
  std::memcpy(var.sqldata, &value, sizeof value);
  Present(var);
}

void TDbParamsSQLDA::PutBlob(int index, const std::string& bytes) {
  XSQLVAR& check = Var(index);
  // Tested before anything is created, so a null parameter leaves no unused blob in the database.
  if (MarkedNull(check)) return;
  IDbInterbasePlainDriver* plain = PlainDriver.Get();
  ISC_STATUS_ARRAY status = {};
  isc_blob_handle blob = 0;
  ISC_QUAD id = {};
  plain->isc_create_blob2(status, Database, Transaction, &blob, &id, 0, nullptr);
  CheckStatusVector(plain, status, lgOther, "");
  // 40000 bytes go out as segments of 16384, 16384 and 7232. An empty text writes no segment and
  // gives an empty blob, not null.
  for (size_t at = 0; at < bytes.size(); at += kSegmentSize) {
    const auto piece = static_cast<unsigned short>(std::min<size_t>(kSegmentSize, bytes.size() - at));
    if (plain->isc_put_segment(status, &blob, piece, bytes.data() + at) > 0) {
      // The cancel call writes to a status vector of its own, because `status` still holds the
      // error that is raised next.
      ISC_STATUS_ARRAY ignored = {};
      plain->isc_cancel_blob(ignored, &blob);
      CheckStatusVector(plain, status, lgOther, "");
    }
  }
  plain->isc_close_blob(status, &blob);
  CheckStatusVector(plain, status, lgOther, "");
  // The id reaches the parameter once the blob has been closed without error.
  PutQuad(index, id);
}

void TDbParamsSQLDA::PutStream(int index, TStream* stream) {
  std::string bytes;
  if (stream) {
    // Reads the whole stream whatever its position was, and leaves it rewound. A null stream is
    // stored as an empty blob.
    stream->SetPosition(0);
    const int64_t size = stream->Size();
    // ReadBuffer is given a 32-bit count, so a larger stream is refused before memory is reserved
    // for it.
    if (size > INT32_MAX) RaiseRangeError();
    bytes.resize(static_cast<size_t>(size));
    if (size > 0) stream->ReadBuffer(bytes.data(), static_cast<int32_t>(size));
    stream->SetPosition(0);
  }
  PutBlob(index, bytes);
}

// ---------------------------------------------------------------------------
// TDbResultSQLDA

bool TDbResultSQLDA::IsNullValue(int index) {
  XSQLVAR& var = Var(index);
  // Only -1 counts as null. A variable without an indicator belongs to a column that can't be
  // null.
  return var.sqlind && *var.sqlind == -1;
}

// Names the column by its alias, together with its stored type. It always throws, so the read
// methods can end in it without returning a value.
void TDbResultSQLDA::RaiseConversion(XSQLVAR& var) {
  throw EDbIBConvertError(Format(SFieldConversionError,
                                 VarName(var.aliasname, var.aliasname_length),
                                 SqlTypeName(BaseType(var))));
}

// Returns the raw number before its scale is applied. The read width has to match the type, as a
// SHORT's buffer has just 2 bytes; the default branch takes the 8-byte types, INT64 and QUAD.
int64_t TDbResultSQLDA::StoredInteger(XSQLVAR& var) {
  switch (BaseType(var)) {
    case kSqlBoolean:
      return *reinterpret_cast<FB_BOOLEAN*>(var.sqldata);
    case SQL_SHORT: case kSqlBooleanOld:
      return *reinterpret_cast<ISC_SHORT*>(var.sqldata);
    case SQL_LONG:
      return *reinterpret_cast<ISC_LONG*>(var.sqldata);
    default:
      return *reinterpret_cast<ISC_INT64*>(var.sqldata);
  }
}

// The pointer leads into the variable's own buffer and the text has no terminator, so callers must
// use `length` and copy the text before the buffer changes.
const char* TDbResultSQLDA::TextData(int index, size_t& length) {
  XSQLVAR& var = Var(index);
  if (BaseType(var) == SQL_VARYING) {
    length = *reinterpret_cast<ISC_USHORT*>(var.sqldata);
    return var.sqldata + 2;
  }
  // A fixed CHAR comes padded to its full length: "ab" in a CHAR(5) has sqllen 5 and is cut to 2,
  // and one of nothing but blanks becomes empty. Varying texts return above with their blanks
  // kept.
  length = static_cast<size_t>(var.sqllen);
  // Bytes (OCTETS) keep every byte; texts lose their padding blanks.
  if (var.sqlsubtype != kCharsetOctets)
    while (length > 0 && var.sqldata[length - 1] == ' ') --length;
  return var.sqldata;
}

std::string TDbResultSQLDA::ReadString(int index) {
  XSQLVAR& var = Var(index);
  if (IsNullValue(index)) return std::string();
  const int scale = var.sqlscale;
  switch (BaseType(var)) {
    case SQL_VARYING: case SQL_TEXT: {
      size_t length;
      const char* text = TextData(index, length);
      return std::string(text, length);
    }
    case SQL_SHORT: case SQL_LONG: case SQL_INT64:
      // Keeps every decimal place of the scale: 1250 at scale -2 reads as "12.50".
      return ScaledText(StoredInteger(var), scale);
    case SQL_QUAD:
      return std::to_string(StoredInteger(var));
    case SQL_DOUBLE: case SQL_D_FLOAT:
      return FloatText(*reinterpret_cast<double*>(var.sqldata));
    case SQL_FLOAT:
      return FloatText(*reinterpret_cast<float*>(var.sqldata));
    case kSqlBoolean: case kSqlBooleanOld:
      // Just the low byte is looked at, for the one-byte and the two-byte flag alike.
      return (StoredInteger(var) & 0xFF) == 1 ? "YES" : "NO";
    case SQL_BLOB:
      return ReadBlobText(index);
    case SQL_TYPE_DATE:
      return DateText(*reinterpret_cast<ISC_DATE*>(var.sqldata));
    case SQL_TYPE_TIME:
      return TimeText(*reinterpret_cast<ISC_TIME*>(var.sqldata));
    case SQL_TIMESTAMP: {
      const auto* stamp = reinterpret_cast<ISC_TIMESTAMP*>(var.sqldata);
      return DateText(stamp->timestamp_date) + " " + TimeText(stamp->timestamp_time);
    }
    default:
      RaiseConversion(var);
  }
}

// Null reads as 0, so callers that must tell the two apart need IsNullValue.
int64_t TDbResultSQLDA::ReadLong(int index) {
  XSQLVAR& var = Var(index);
  if (IsNullValue(index)) return 0;
  switch (BaseType(var)) {
    case SQL_SHORT: case SQL_LONG: case SQL_INT64: case SQL_QUAD: case kSqlBoolean:
    case kSqlBooleanOld: {
      const int64_t stored = StoredInteger(var);
      // Integer division drops the decimals towards zero: -1250 at scale -2 gives -12. The
      // floating types below are truncated the same way.
      return var.sqlscale < 0 ? stored / ScaleFactor(var.sqlscale) : stored;
    }
    case SQL_DOUBLE: case SQL_D_FLOAT:
      return static_cast<int64_t>(std::trunc(*reinterpret_cast<double*>(var.sqldata)));
    case SQL_FLOAT:
      return static_cast<int64_t>(std::trunc(*reinterpret_cast<float*>(var.sqldata)));
    case SQL_VARYING: case SQL_TEXT:
      return StrToInt64(Trim(ReadString(index)));
    default:
      RaiseConversion(var);
  }
}

int32_t TDbResultSQLDA::ReadInt(int index) { return static_cast<int32_t>(ReadLong(index)); }
int16_t TDbResultSQLDA::ReadShort(int index) { return static_cast<int16_t>(ReadLong(index)); }
int8_t TDbResultSQLDA::ReadByte(int index) { return static_cast<int8_t>(ReadLong(index)); }

bool TDbResultSQLDA::ReadBoolean(int index) {
  XSQLVAR& var = Var(index);
  if (IsNullValue(index)) return false;
  switch (BaseType(var)) {
    case SQL_DOUBLE: case SQL_D_FLOAT: case SQL_FLOAT:
      // Compared as a double, because ReadLong would truncate 0.5 to 0 and report false.
      return ReadDouble(index) != 0;
    case SQL_VARYING: case SQL_TEXT:
      return TextToBoolean(ReadString(index));
    default:
      return ReadLong(index) != 0;
  }
}

double TDbResultSQLDA::ReadDouble(int index) {
  XSQLVAR& var = Var(index);
  if (IsNullValue(index)) return 0;
  switch (BaseType(var)) {
    case SQL_SHORT: case SQL_LONG: case SQL_INT64: case SQL_QUAD: case kSqlBoolean:
    case kSqlBooleanOld: {
      const int64_t stored = StoredInteger(var);
      if (var.sqlscale >= 0) return static_cast<double>(stored);
      // The double nearest to the exact value (1250 at scale -2 reads as
      // 12.5, 922337203685477.5807 as the double nearest to it).
      ScaleFactor(var.sqlscale);
      // The ScaleFactor call above is made for its range check, not its result: a scale beyond 18
      // digits raises there instead of reading past the table of powers.
      return ScaledIntegerToDouble(stored, -var.sqlscale);
    }
    case SQL_DOUBLE: case SQL_D_FLOAT:
      return *reinterpret_cast<double*>(var.sqldata);
    case SQL_FLOAT:
      return *reinterpret_cast<float*>(var.sqldata);
    case SQL_VARYING: case SQL_TEXT:
      return static_cast<double>(SqlTextToFloat(Trim(ReadString(index))));
    default:
      RaiseConversion(var);
  }
}

float TDbResultSQLDA::ReadFloat(int index) { return static_cast<float>(ReadDouble(index)); }

long double TDbResultSQLDA::ReadBigDecimal(int index) {
  XSQLVAR& var = Var(index);
  if (IsNullValue(index)) return 0;
  const int type = BaseType(var);
  if ((type == SQL_SHORT || type == SQL_LONG || type == SQL_INT64) && var.sqlscale < 0) {
    // The nearest extended float to the exact value (its exact text is
    // ReadString's).
    ScaleFactor(var.sqlscale);
    return ScaledIntegerToExtended(StoredInteger(var), -var.sqlscale);
  }
  // Whole numbers skip ReadDouble, which would round an INT64 beyond 2^53, such as
  // 9007199254740993.
  if (type == SQL_SHORT || type == SQL_LONG || type == SQL_INT64)
    return static_cast<long double>(StoredInteger(var));
  return ReadDouble(index);
}

std::string TDbResultSQLDA::ReadBytes(int index) {
  XSQLVAR& var = Var(index);
  if (IsNullValue(index)) return std::string();
  if (BaseType(var) == SQL_BLOB) return ReadBlobText(index);
  return ReadString(index);
}

// Null reads as 0, the same value as midnight of 1899-12-30. A time column gives just a fraction
// of a day, a date column a whole number of days.
TDateTime TDbResultSQLDA::ReadTimestamp(int index) {
  XSQLVAR& var = Var(index);
  if (IsNullValue(index)) return 0;
  switch (BaseType(var)) {
    case SQL_TIMESTAMP: {
      const auto* stamp = reinterpret_cast<ISC_TIMESTAMP*>(var.sqldata);
      return ComposeDateTime(DecodeIbDate(stamp->timestamp_date),
                             DecodeIbTime(stamp->timestamp_time));
    }
    case SQL_TYPE_TIME:
      return DecodeIbTime(*reinterpret_cast<ISC_TIME*>(var.sqldata));
    case SQL_TYPE_DATE:
      return DecodeIbDate(*reinterpret_cast<ISC_DATE*>(var.sqldata));
    case SQL_VARYING: case SQL_TEXT:
      return AnsiSqlTextToDateTime(ReadString(index));
    default:
      // A number is taken as a count of days and loses its fraction: 45000.75 reads as 45000.
      // Types that ReadDouble can't convert raise there.
      return std::trunc(ReadDouble(index));
  }
}

TDateTime TDbResultSQLDA::ReadDate(int index) { return DateOf(ReadTimestamp(index)); }
TDateTime TDbResultSQLDA::ReadTime(int index) { return TimeOf(ReadTimestamp(index)); }

ISC_QUAD TDbResultSQLDA::ReadQuad(int index) {
  XSQLVAR& var = Var(index);
  // There is no id to return for a null, so blob readers such as ReadString test for null before
  // they come here.
  if (IsNullValue(index)) throw EDbIBConvertError("Invalid State.");
  switch (BaseType(var)) {
    // These types all fill 8 bytes, the size of a quad, so the copy stays within the buffer.
    case SQL_DOUBLE: case SQL_BLOB: case SQL_ARRAY: case SQL_QUAD: case SQL_INT64: {
      ISC_QUAD quad;
      std::memcpy(&quad, var.sqldata, sizeof quad);
      return quad;
    }
    default:
      throw EDbIBConvertError(std::string(SUnsupportedDataType) + " " +
                              std::to_string(BaseType(var)));
  }
}

std::string TDbResultSQLDA::ReadBlobText(int index) {
  return ReadBlob(PlainDriver.Get(), Database, Transaction, ReadQuad(index));
}

// ---------------------------------------------------------------------------

std::string ReadBlob(IDbInterbasePlainDriver* plainDriver, isc_db_handle* database,
                     isc_tr_handle* transaction, const ISC_QUAD& blobId) {
  ISC_STATUS_ARRAY status = {};
  isc_blob_handle blob = 0;
  // The open call takes a pointer to a changeable id, so it gets a copy of the caller's.
  ISC_QUAD id = blobId;
  plainDriver->isc_open_blob2(status, database, transaction, &blob, &id, 0, nullptr);
  CheckStatusVector(plainDriver, status, lgOther, "");
  // The total length, from the blob's information items.
  const char items[] = {isc_info_blob_num_segments, isc_info_blob_max_segment,
                        isc_info_blob_total_length, isc_info_blob_type};
  // Holds the reply to the four items above; the walk below doesn't go past its end.
  char answer[100] = {};
  if (plainDriver->isc_blob_info(status, &blob, sizeof items, items, sizeof answer, answer) > 0)
    CheckStatusVector(plainDriver, status, lgOther, "");
  int64_t total = 0;
  // The reply is a run of entries, each an item byte, a 2-byte length and the value, closed by
  // isc_info_end. An entry with a 4-byte value takes 7 bytes, so the next one starts 7 further on.
  for (int at = 0; at + 3 <= static_cast<int>(sizeof answer) && answer[at] != isc_info_end;) {
    const int item = static_cast<unsigned char>(answer[at]);
    const int length = static_cast<int>(plainDriver->isc_vax_integer(answer + at + 1, 2));
    // An entry that claims to reach past the answer ends the walk. If no total length was found by
    // then, it stays 0 and an empty string is returned.
    if (length < 0 || at + 3 + length > static_cast<int>(sizeof answer)) break;
    if (item == isc_info_blob_total_length)
      total = plainDriver->isc_vax_integer(answer + at + 3, static_cast<short>(length));
    at += 3 + length;
  }
  std::string bytes(static_cast<size_t>(std::max<int64_t>(0, total)), '\0');
  size_t done = 0;
  while (done < bytes.size()) {
    unsigned short got = 0;
    const auto wanted = static_cast<unsigned short>(std::min<size_t>(kSegmentSize, bytes.size() - done));
    const ISC_STATUS result =
        plainDriver->isc_get_segment(status, &blob, &got, wanted, bytes.data() + done);
    // isc_segment is no failure: the segment is longer than the piece asked for, and the next call
    // delivers its rest.
    if (result != 0 && result != isc_segment) {
      // As in PutBlob, a separate status vector keeps the read error intact while the blob is
      // closed.
      ISC_STATUS_ARRAY ignored = {};
      plainDriver->isc_close_blob(ignored, &blob);
      CheckStatusVector(plainDriver, status, lgOther, "");
      break;
    }
    if (got == 0) break;
    done += got;
  }
  // Cut to the bytes that arrived, in case the segments ended before the stated total.
  bytes.resize(done);
  plainDriver->isc_close_blob(status, &blob);
  CheckStatusVector(plainDriver, status, lgOther, "");
  return bytes;
}

// `values` and `types` must hold at least `expected` entries, matched to the parameters by
// position. `exactTexts` may be null or shorter than that.
void BindParameters(IDbInterbasePlainDriver* plainDriver, const std::string& sql,
                    const TDbVariantDynArray& values, const TDbSQLTypeArray& types,
                    int32_t expected, TDbParamsSQLDA& params, isc_stmt_handle* statement,
                    uint16_t dialect, const std::vector<std::string>* exactTexts) {
  ISC_STATUS_ARRAY status = {};
  plainDriver->isc_dsql_describe_bind(status, statement, dialect, params.GetArea());
  CheckStatusVector(plainDriver, status, lgExecute, sql);
  // The first describe fills no more than sqln variables but reports the full count in sqld. With
  // more parameters than room, the area is resized and described a second time to fill the new
  // entries.
  if (params.GetArea()->sqld > params.GetArea()->sqln) {
    params.FitToDescribed();
    plainDriver->isc_dsql_describe_bind(status, statement, dialect, params.GetArea());
    CheckStatusVector(plainDriver, status, lgExecute, sql);
  }
  params.LayOutBuffers(true);
  // Checked before the loop, so that a wrong number of values raises here and not halfway through
  // the binding.
  if (params.DescribedCount() != expected) throw EDbSQLException(SInvalidInputParameterCount);
  const Ref<IDbVariantManager>& strict = DefaultVariantManager();
  const Ref<IDbVariantManager>& lenient = LenientVariantManager();
  for (int i = 0; i < expected; ++i) {
    const TDbVariant& value = values[static_cast<size_t>(i)];
    if (strict->IsNull(value)) {
      // A null keeps the type the server described, as no value is there to redeclare it.
      params.PutNull(i, true);
      continue;
    }
    switch (types[static_cast<size_t>(i)]) {
      case stBoolean: params.PutBoolean(i, lenient->ToBoolean(value)); break;
      case stByte: params.PutByte(i, static_cast<uint8_t>(lenient->ToInteger(value))); break;
      case stShort: params.PutShort(i, static_cast<int16_t>(lenient->ToInteger(value))); break;
      case stInteger: params.PutInt(i, static_cast<int32_t>(lenient->ToInteger(value))); break;
      case stLong: params.PutLong(i, lenient->ToInteger(value)); break;
      case stFloat: params.PutFloat(i, static_cast<float>(lenient->ToFloat(value))); break;
      case stDouble: params.PutDouble(i, static_cast<double>(lenient->ToFloat(value))); break;
      case stBigDecimal:
        // An empty string stands for "no exact text" and makes PutBigDecimal round the extended
        // value instead.
        params.PutBigDecimal(i, lenient->ToFloat(value),
                             exactTexts && static_cast<size_t>(i) < exactTexts->size()
                                 ? (*exactTexts)[static_cast<size_t>(i)]
                                 : std::string());
        break;
      case stString: params.PutString(i, lenient->ToString(value)); break;
      case stUnicodeString: params.PutString(i, lenient->ToString(value)); break;
      case stBytes: params.PutBytes(i, lenient->ToString(value)); break;
      case stDate: params.PutDate(i, lenient->ToDateTime(value)); break;
      case stTime: params.PutTime(i, lenient->ToDateTime(value)); break;
      case stTimestamp: params.PutTimestamp(i, lenient->ToDateTime(value)); break;
      case stAsciiStream: case stUnicodeStream: case stBinaryStream: {
        // Stream values carry their data as an IDbBlob behind the variant's interface; a missing
        // one is bound as null, like an empty one.
        Ref<IDbBlob> blob = RefCast<IDbBlob>(value.Interface);
        if (blob && !blob->IsEmpty()) {
          params.PutBlob(i, blob->GetString());
        } else {
          // An empty blob stores nothing: the parameter stays null.
          params.PutNull(i, true);
        }
        break;
      }
      default:
        throw EDbIBConvertError(SUnsupportedParameterType);
    }
  }
}
