#include "devlib/clock.h"
#include "devlib/rounding.h"

#include "devlib/key_path.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace {

// The machine's clock, unless a test has set another.
struct ClockChoice {
  SystemClock system;
  Clock* set = nullptr;
};
ClockChoice clocks;

}  // namespace

int DaysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[(month - 1) % 12];
}

int64_t UtcSecondsOf(int year, int month, int day, int hour, int minute, int second) {
  struct tm tm {};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  return static_cast<int64_t>(timegm(&tm));
}

KEY_PATH Clock& TheClock() { return clocks.set ? *clocks.set : clocks.system; }

void SetClock(Clock* clock) { clocks.set = clock; }

std::string FormatDateText(int year, int month, int day) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", month % 100, day % 100, year % 10000);
  return buf;
}

std::string ClockHoursMinutes() { return TheClock().TimeText().substr(0, 5); }

KEY_PATH int ClockMinute() { return static_cast<int>(std::floor(TheClock().SecondsSinceMidnight() / 60)); }

std::string FormatTimeText(double secondsSinceMidnight) {
  long s = static_cast<long>(FloorOf(secondsSinceMidnight) % 86400);
  if (s < 0) s += 86400;
  // Each field is below 100: two digits, as "%02ld" would give them.
  const long fields[3] = {s / 3600, s / 60 % 60, s % 60};
  char text[8];
  for (int i = 0; i < 3; ++i) {
    text[3 * i] = static_cast<char>('0' + fields[i] / 10);
    text[3 * i + 1] = static_cast<char>('0' + fields[i] % 10);
    if (i < 2) text[3 * i + 2] = ':';
  }
  return std::string(text, 8);
}

// ---- SystemClock ----

// The local time of day changes once a second: it is worked out (time zone
// rules and all) at most once per second, however often the key waits ask.
// The fields of the second, or all zero when the local time cannot be had.
KEY_PATH static const struct tm& LocalNow(double* fraction) {
  static time_t workedOut = -1;
  static struct tm local {};
  static const struct tm none {};
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  time_t t = ts.tv_sec;
  if (fraction) *fraction = ts.tv_nsec / 1e9;
  if (t != workedOut) {
    if (localtime_r(&t, &local) == nullptr) {
      workedOut = -1;
      return none;
    }
    workedOut = t;
  }
  return local;
}

KEY_PATH double SystemClock::SecondsSinceMidnight() {
  double fraction = 0;
  const struct tm& tm = LocalNow(&fraction);
  return tm.tm_hour * 3600.0 + tm.tm_min * 60.0 + tm.tm_sec + fraction;
}

std::string SystemClock::DateText() {
  const struct tm& tm = LocalNow(nullptr);
  return FormatDateText(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

std::string SystemClock::TimeText() {
  const struct tm& tm = LocalNow(nullptr);
  return FormatTimeText(tm.tm_hour * 3600.0 + tm.tm_min * 60.0 + tm.tm_sec);
}

int64_t SystemClock::UnixSeconds() { return static_cast<int64_t>(time(nullptr)); }

KEY_PATH double SystemClock::MonotonicSeconds() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

KEY_PATH int SystemClock::PollBudgetMs(double monotonicDeadline) {
  if (monotonicDeadline < 0) return -1;
  double left = monotonicDeadline - MonotonicSeconds();
  if (left <= 0) return 0;
  double ms = std::ceil(left * 1000.0);
  return ms > 86400000.0 ? 86400000 : static_cast<int>(ms);
}

KEY_PATH void SystemClock::AfterPoll(bool) {}

// ---- FakeClock ----

FakeClock::FakeClock(int year, int month, int day, double secondsSinceMidnight)
    : year_(year), month_(month), day_(day), secondsOfDay_(secondsSinceMidnight) {}

FakeClock FakeClock::AtUnixSeconds(int64_t seconds) {
  const time_t t = static_cast<time_t>(seconds);
  struct tm local {};
  localtime_r(&t, &local);
  return FakeClock(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                   local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec);
}

void FakeClock::Advance(double seconds) {
  monotonic_ += seconds;
  secondsOfDay_ += seconds;
  while (secondsOfDay_ >= 86400.0) {
    secondsOfDay_ -= 86400.0;
    if (++day_ > DaysInMonth(year_, month_)) {
      day_ = 1;
      if (++month_ > 12) {
        month_ = 1;
        ++year_;
      }
    }
  }
}

void FakeClock::SetTimeOfDay(double secondsSinceMidnight) { secondsOfDay_ = secondsSinceMidnight; }

void FakeClock::SetDate(int year, int month, int day) {
  year_ = year;
  month_ = month;
  day_ = day;
}

double FakeClock::SecondsSinceMidnight() { return secondsOfDay_; }
std::string FakeClock::DateText() { return FormatDateText(year_, month_, day_); }
std::string FakeClock::TimeText() { return FormatTimeText(secondsOfDay_); }
double FakeClock::MonotonicSeconds() { return monotonic_; }

int64_t FakeClock::UnixSeconds() {
  const long whole = static_cast<long>(FloorOf(secondsOfDay_));
  struct tm local {};
  local.tm_year = year_ - 1900;
  local.tm_mon = month_ - 1;
  local.tm_mday = day_;
  local.tm_hour = static_cast<int>(whole / 3600);
  local.tm_min = static_cast<int>(whole / 60 % 60);
  local.tm_sec = static_cast<int>(whole % 60);
  local.tm_isdst = -1;
  return static_cast<int64_t>(mktime(&local));
}

int FakeClock::PollBudgetMs(double monotonicDeadline) {
  pendingDeadline_ = monotonicDeadline;
  return 0;
}

void FakeClock::AfterPoll(bool wokeByEvent) {
  if (!wokeByEvent) {
    // Nothing arrived: time passes up to the deadline, or one second when the
    // wait has none (so a test that forgot input cannot hang for ever).
    double step = pendingDeadline_ < 0 ? 1.0 : pendingDeadline_ - monotonic_;
    if (step > 0) Advance(step);
  }
  pendingDeadline_ = -1;
}
