// The door's clock: local time of day for the caller's minutes, the status
// line and file dates, and a monotonic clock for every limit that runs for
// seconds (try limits, inactivity, waits). Tests substitute a FakeClock.
#pragma once

#include <cstdint>
#include <string>

class Clock {
 public:
  virtual ~Clock() = default;
  // Local time of day in seconds since midnight, with fractions.
  virtual double SecondsSinceMidnight() = 0;
  // Local date as mm-dd-yyyy.
  virtual std::string DateText() = 0;
  // Local time as hh:mm:ss (24-hour).
  virtual std::string TimeText() = 0;
  // The same moment as seconds since 1970-01-01 00:00 UTC: what the league
  // stamps on a result and the logs on a line.
  virtual int64_t UnixSeconds() = 0;
  // Seconds on a clock that never jumps; only differences mean anything.
  virtual double MonotonicSeconds() = 0;
  // How long (milliseconds, -1 = for ever) the idle wait may sleep in poll()
  // to reach the monotonic deadline; a negative deadline means none.
  virtual int PollBudgetMs(double monotonicDeadline) = 0;
  // Told after poll() returned: wokeByEvent is false when it timed out.
  virtual void AfterPoll(bool wokeByEvent) = 0;
};

// The clock every part of the door reads.
Clock& TheClock();
// Substitutes a clock (nullptr puts the system clock back). Not owned.
void SetClock(Clock* clock);

// Real local time and CLOCK_MONOTONIC.
class SystemClock : public Clock {
 public:
  double SecondsSinceMidnight() override;
  std::string DateText() override;
  std::string TimeText() override;
  int64_t UnixSeconds() override;
  double MonotonicSeconds() override;
  int PollBudgetMs(double monotonicDeadline) override;
  void AfterPoll(bool wokeByEvent) override;
};

// A clock that only moves when told to, or when the idle wait would sleep:
// poll() then only looks (budget 0) and, finding nothing, the fake time jumps
// to the deadline. So a test that waits 300 seconds runs at once.
class FakeClock : public Clock {
 public:
  // Starts at the given local date and time of day.
  FakeClock(int year, int month, int day, double secondsSinceMidnight);
  // Starts at the local date and time of the given moment.
  static FakeClock AtUnixSeconds(int64_t seconds);
  void Advance(double seconds);  // moves both clocks; wraps the date at midnight
  void SetTimeOfDay(double secondsSinceMidnight);  // moves the local clock only
  void SetDate(int year, int month, int day);

  double SecondsSinceMidnight() override;
  std::string DateText() override;
  std::string TimeText() override;
  // The local date and time taken back to UTC through the time zone.
  int64_t UnixSeconds() override;
  double MonotonicSeconds() override;
  int PollBudgetMs(double monotonicDeadline) override;
  void AfterPoll(bool wokeByEvent) override;

 private:
  int year_, month_, day_;
  double secondsOfDay_;
  double monotonic_ = 1000.0;
  double pendingDeadline_ = -1;
};

// The days of a month of the calendar (month 1 to 12).
int DaysInMonth(int year, int month);
// A date and time of day in UTC, as written on a calendar, as seconds since
// 1970-01-01 00:00 UTC.
int64_t UtcSecondsOf(int year, int month, int day, int hour, int minute, int second);

// The door's clock as hh:mm.
std::string ClockHoursMinutes();
// The minute of the door's clock, counted from midnight: it changes when
// ClockHoursMinutes() does, and costs no text.
int ClockMinute();

// Formats for a given local time; shared by both clocks.
std::string FormatDateText(int year, int month, int day);
std::string FormatTimeText(double secondsSinceMidnight);
