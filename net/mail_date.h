#pragma once
// The date of a mail header: the local time moved to UTC and written as
// "Tue, 8 Dec 2026 17:05:09 GMT" (English day and month names, the day
// without a leading zero).
// Thread rule: the routines keep no state between calls; any thread may
// call them.

#include <string>

#include "platform/rtl/datetime.h"

// Minutes to add to the local time to get UTC, from the system's time-zone
// information (summer time included while it is in force); 0 when it cannot
// be read.
int UtcOffset();
// The header text of a local time with that offset.
std::string MailDateText(TDateTime LocalTime, int UtcOffsetMinutes);
