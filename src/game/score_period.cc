#include "game/score_period.h"

#include <cstdio>
#include <ctime>

namespace {

CalendarDay MonthBefore(CalendarDay d) {
  return d.month == 1 ? CalendarDay{d.year - 1, 12, 1} : CalendarDay{d.year, d.month - 1, 1};
}

}  // namespace

int RollDayOfPeriod(CalendarDay day) {
  if (day.day >= 30 || day.day <= 9) return 10;
  return day.day >= 20 ? 30 : 20;
}

CalendarDay StartOfPeriod(CalendarDay day) {
  if (day.day >= 30) return {day.year, day.month, 30};
  if (day.day >= 20) return {day.year, day.month, 20};
  if (day.day >= 10) return {day.year, day.month, 10};
  // The 1st to the 9th: the period began on the 30th of the month before,
  // or on the 1st where that month had no 30th.
  const CalendarDay before = MonthBefore(day);
  if (before.month != 2) return {before.year, before.month, 30};
  return {day.year, day.month, 1};
}

bool ScorePeriodEnded(double rollDay, CalendarDay written, CalendarDay today) {
  if (rollDay != RollDayOfPeriod(today)) return true;
  return written < StartOfPeriod(today);
}

CalendarDay LocalCalendarDay(int64_t unixSeconds) {
  const time_t t = static_cast<time_t>(unixSeconds);
  struct tm local {};
  if (localtime_r(&t, &local) == nullptr) return {};
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

bool CalendarDayOfDateText(const char* mmddyyyy, CalendarDay* day) {
  char end = 0;
  if (std::sscanf(mmddyyyy, "%2d-%2d-%4d%c", &day->month, &day->day, &day->year, &end) != 3) return false;
  return day->month >= 1 && day->month <= 12 && day->day >= 1 && day->day <= 31;
}
