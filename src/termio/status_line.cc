#include "termio/status_line.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <tuple>
#include <type_traits>

#include "devlib/clock.h"
#include "devlib/dos.h"
#include "devlib/key_path.h"
#include "devlib/rounding.h"
#include "devlib/text.h"
#include "devlib/video.h"
#include "devlib/window.h"
#include "records/caller_info.h"
#include "records/door_config.h"
#include "termio/charset.h"

namespace {

constexpr int kMinutesPerDay = 1440;
constexpr double kSecondsPerDay = 86400;
constexpr int kStatusWindow = 2;
constexpr int kCallerWindow = 1;
constexpr int kTopRow = 24;
constexpr int kBottomRow = 25;
constexpr const char* kKitName = " Quennavaril 4.0B";

std::string Digits(double value) {
  return std::to_string(RoundHalfAway(value));
}

// Writes on the status window without letting a long field run off the end
// of its row: row 24 may reach column 80; row 25 stops at 79, since a
// character in its last cell would scroll the window.
void Put(const std::string& text) {
  int row = 0, col = 0, result = 0;
  WinGetCursor(kStatusWindow, row, col, result);
  const int last = row >= kBottomRow ? 79 : 80;
  const int room = last - col + 1;
  if (room <= 0) return;
  if (static_cast<int>(text.size()) <= room) {
    LocalPrint(text, 0);
  } else {
    LocalPrint(text.substr(0, static_cast<size_t>(room)), 0);
  }
}

void Pad(int column) {
  int row = 0, col = 0, result = 0;
  WinGetCursor(doorConfig.currentWindow, row, col, result);
  if (column > col) Put(std::string(static_cast<size_t>(column - col), ' '));
}

// Everything the two rows show, as they are now (references, so every print's
// look at them copies no text). A redraw that would put the same cells on the
// screen again is left out: every print asks for one.
KEY_PATH auto LiveFields(const int& clockMinute, const bool& utf8) {
  return std::tie(callerInfo.rate, callerInfo.nodeNumber, doorConfig.networkMode, callerInfo.printerOn,
                  callerInfo.pageBell, callerInfo.callerAlarm, callerInfo.ansi, callerInfo.minutesLeft,
                  callerInfo.exitToDos, callerInfo.sysopNext, clockMinute, callerInfo.userName,
                  kitTexts.doorName, kitTexts.doorVersion, callerInfo.doorStartTime, utf8);
}

// The same fields as values: what the rows showed when last drawn.
template <typename Tied>
struct ValuesOf;
template <typename... T>
struct ValuesOf<std::tuple<T...>> {
  using type = std::tuple<std::remove_cvref_t<T>...>;
};
using StatusFields = ValuesOf<decltype(LiveFields(0, false))>::type;

constexpr int kStatusBytes = 2 * kScreenCols * 2;
constexpr int kStatusOffset = (kTopRow - 1) * kScreenCols * 2;

struct StatusCache {
  bool valid = false;
  StatusFields fields;
  uint8_t cells[kStatusBytes] = {};
};

StatusCache cache;

// The status rows as the sysop's screen holds them now.
KEY_PATH const uint8_t* StatusCells() { return VideoSegmentMemory(DisplayedSegment()) + kStatusOffset; }

}  // namespace

void StatusLineResetForTests() { cache = StatusCache{}; }

KEY_PATH double MinutesLeft() {
  // endMinute runs on past midnight (a call from 23:50 with an hour ends at
  // minute 1490), so the clock minute is carried over midnight the same way,
  // counted from the minute the call started. Calls last under a day.
  const double endMinute = callerInfo.endMinute;
  double start = endMinute - callerInfo.minutesAtStart - callerInfo.timeAdjust;
  // (Asked at every look of a key wait: the division only when the minute is
  // not already one of the day.)
  if (!(start >= 0 && start < kMinutesPerDay)) start = RemainderOf(start, kMinutesPerDay);
  if (start < 0) start += kMinutesPerDay;
  double now = ClockMinute();
  if (now < start) now += kMinutesPerDay;
  return endMinute - now;
}

void CreditTime(double startSecond) {
  double now = std::floor(TheClock().SecondsSinceMidnight());
  if (startSecond > now) now += kSecondsPerDay;
  const double minutes = std::floor((now - startSecond) / 60);
  callerInfo.endMinute += minutes;
  callerInfo.timeAdjust += minutes;
}

void LocalLocate(int row, int column) {
  int result = 0;
  WinSetCursor(doorConfig.currentWindow, row, column, result);
}

KEY_PATH void LocalColour(int foreground, int background) {
  int result = 0;
  WinSetAttribute(doorConfig.currentWindow, ColourAttribute(foreground, background), result);
}

KEY_PATH void LocalPrint(const std::string& text, int lineEnd) {
  int result = 0;
  if (lineEnd == 1) {
    WinWrite(doorConfig.currentWindow, text + kCrLf, result);
  } else {
    WinWrite(doorConfig.currentWindow, text, result);
  }
}

void PadToColumn(int column) {
  int row = 0, col = 0, result = 0;
  WinGetCursor(doorConfig.currentWindow, row, col, result);
  if (column > col) LocalPrint(std::string(static_cast<size_t>(column - col), ' '), 0);
}

KEY_PATH void DrawStatusLine() {
  const int clockMinute = ClockMinute();
  const bool utf8 = CallerSpeaksUtf8();  // the caller's line speaks UTF-8
  if (cache.valid && cache.fields == LiveFields(clockMinute, utf8) &&
      std::memcmp(cache.cells, StatusCells(), kStatusBytes) == 0) {
    SetHardwareCursorVisible(true);
    doorConfig.currentWindow = kCallerWindow;
    return;
  }
  int row = 1, col = 1, result = 0;
  WinGetCursor(kCallerWindow, row, col, result);
  SetHardwareCursorVisible(false);
  doorConfig.currentWindow = kStatusWindow;

  const std::string rateText = callerInfo.rate == 1 ? "Local" : Digits(callerInfo.rate);
  std::string nodeText = Digits(callerInfo.nodeNumber);
  if (nodeText.size() == 1) nodeText += ' ';

  LocalLocate(kTopRow, 1);
  if (doorConfig.networkMode == 1) {
    LocalColour(14, 4);
    Put(nodeText);
  } else {
    LocalColour(0, 7);
    Put("  ");
  }
  LocalLocate(kTopRow, 3);
  LocalColour(0, 7);
  Put(" (" + rateText + ") " + callerInfo.userName);
  Pad(40);
  std::string toggles = "(";
  if (callerInfo.printerOn == -1) toggles += 'P';
  if (callerInfo.pageBell == -1) toggles += 'B';
  if (callerInfo.callerAlarm == -1) toggles += 'A';
  Put(toggles + ")");
  Pad(46);
  const char* mode = callerInfo.ansi == 2 ? "AVT" : callerInfo.ansi == 1 ? "GR" : callerInfo.ansi == 0 ? "NGR" : "";
  Put(std::string("(") + mode + (utf8 ? "/U8" : "") + ")");
  Pad(62);
  Put("Timeleft : " + NumberText(callerInfo.minutesLeft));
  Pad(80);

  LocalLocate(kBottomRow, 1);
  LocalColour(1, 7);
  Put(kKitName);
  LocalColour(0, 7);
  const std::string title = kitTexts.doorName + " " + kitTexts.doorVersion;
  const int lead = (48 - static_cast<int>(title.size())) / 2;
  if (lead > 0) Put(std::string(static_cast<size_t>(lead), ' '));
  Put(title);
  Pad(68);
  Put(callerInfo.doorStartTime);
  const bool exitFlag = callerInfo.exitToDos == -1, nextFlag = callerInfo.sysopNext == -1;
  if (exitFlag || nextFlag) {
    LocalColour(23, 0);
    if (exitFlag) Put("X");
    if (nextFlag) Put("N");
    LocalColour(0, 7);
  } else {
    Put(" ");
  }
  Put(ClockHoursMinutes());
  Pad(80);

  SetHardwareCursorVisible(true);
  doorConfig.currentWindow = kCallerWindow;
  LocalLocate(row, col);

  cache.valid = true;
  cache.fields = LiveFields(clockMinute, utf8);
  std::memcpy(cache.cells, StatusCells(), kStatusBytes);
}
