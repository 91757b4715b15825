// The ten-day periods of the top ten: which period a day falls in, and
// whether the period ZEDEZU.HSW holds has ended. Periods end on the 10th, the
// 20th and the 30th of a month (the 1st of the next month where a month has
// no 30th), so the one of the 30th and 31st runs on to the 9th.
#pragma once

#include <compare>
#include <cstdint>

struct CalendarDay {
  int year = 0, month = 0, day = 0;
  auto operator<=>(const CalendarDay&) const = default;
};

// The roll day (10, 20 or 30) of the period that holds `day`: 10 for the 1st
// to the 9th and for the 30th and 31st, 20 for the 10th to the 19th, 30 for
// the 20th to the 29th.
int RollDayOfPeriod(CalendarDay day);
// The first day of the period that holds `day`.
CalendarDay StartOfPeriod(CalendarDay day);

// Whether the period ZEDEZU.HSW holds, with roll day `rollDay`, has ended by
// `today`, the file having been written on `written` (the day a period was
// started or the file last changed): it has when today's period has another
// roll day, or when the file is older than today's period (a door not
// started for a whole number of months). However long the gap, it is one
// period that ends; the next is today's.
bool ScorePeriodEnded(double rollDay, CalendarDay written, CalendarDay today);

// The local calendar day of a moment (seconds since 1970 UTC), and of the
// door's clock's date text (mm-dd-yyyy); false when it does not read so.
CalendarDay LocalCalendarDay(int64_t unixSeconds);
bool CalendarDayOfDateText(const char* mmddyyyy, CalendarDay* day);
