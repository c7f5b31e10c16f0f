/*
 * Turns a local time into the GMT date text of a mail header, with the English names fixed here
 * and UtcOffset supplying the system's offset.
 */
#include "net/mail_date.h"

#include "platform/os/system_info.h"
#include "platform/rtl/format.h"

int UtcOffset() {
  TIME_ZONE_INFORMATION info;
  const std::uint32_t id = GetTimeZoneInformation(info);
  return info.Bias + (id == TIME_ZONE_ID_DAYLIGHT ? info.DaylightBias : info.StandardBias);
}

std::string MailDateText(TDateTime LocalTime, int UtcOffsetMinutes) {
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // An offset of -60 takes 00:30 on 1 January to 23:30 on 31 December, so weekday, month and year
  // are read from the moved time.
  const TDateTime utc = LocalTime + UtcOffsetMinutes / 1440.0;
  int year, month, day, hour, minute, second, msec;
  DecodeDateTime(utc, year, month, day, hour, minute, second, msec);
  return Format("%s, %d %s %4d %02.2d:%02.2d:%02.2d GMT",
                {kDays[DayOfWeek(utc) - 1], day, kMonths[month - 1], year, hour, minute, second});
}
