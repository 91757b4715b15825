/*
 * Draws the status rows into a test session and compares what the screen then holds, text by row
 * and colour by attribute, with the texts and numbers expected. The inputs are the globals
 * callerInfo and doorConfig, changed after the session is made, and the session's own clock, which
 * starts at 12:00. Some tests draw twice in one session, to show that a change is noticed and that
 * nothing of the earlier drawing stays behind. The later tests check the minute arithmetic and the
 * padding without drawing the rows.
 */
#include "termio/status_line.h"

#include <gtest/gtest.h>

#include <string>

#include "devlib/video.h"
#include "devlib/window.h"
#include "records/caller_info.h"
#include "records/door_config.h"
#include "termio/charset.h"
#include "testsupport/session.h"

namespace {

// A row of the status area as expected: texts placed at their columns.
class Row {
 public:
  // Columns count from 1, so At(40, "(B)") fills indexes 39 to 41. The text replaces as many
  // blanks as it has characters, which keeps later columns in place; column 0 would throw.
  Row& At(int column, const std::string& text) {
    row_.replace(static_cast<size_t>(column - 1), text.size(), text);
    return *this;
  }
  // Column 80 is never written by the status line.
  std::string Text() const { return row_.substr(0, 79); }

 private:
  std::string row_ = std::string(80, ' ');
};

// Cut to the same 79 columns as Row::Text, so that the two can be compared whole.
std::string Shown(TestSession& s, int row) { return s.ScreenRow(row).substr(0, 79); }

TEST(DrawStatusLine, ColumnsOfARemoteCaller) {
  TestSession s(true);
  callerInfo.pageBell = -1;
  callerInfo.minutesLeft = 45;
  DrawStatusLine();
  // The number keeps a place for its sign: 45 stands two blanks after the colon, while a negative
  // number has its minus in the second of them.
  EXPECT_EQ(Shown(s, 24), Row()
                              .At(3, " (2400) JOHN SMITH")
                              .At(40, "(B)")
                              .At(46, "(GR)")
                              .At(62, "Timeleft :  45")
                              .Text());
  EXPECT_EQ(Shown(s, 25), Row()
                              .At(1, " Quennavaril 4.0B")
                              .At(33, "QOR*ZAN DOOR 1.04")
                              .At(68, "12:00")
                              .At(74, "12:00")
                              .Text());
  // An attribute holds the background in its high digit and the foreground in its low one: 0x70 is
  // black on light grey, 0x71 blue on light grey.
  EXPECT_EQ(s.Attribute(24, 1), 0x70);
  EXPECT_EQ(s.Attribute(24, 70), 0x70);
  EXPECT_EQ(s.Attribute(25, 2), 0x71);
  EXPECT_EQ(s.Attribute(25, 40), 0x70);
  EXPECT_EQ(s.Attribute(25, 73), 0x70);
}

TEST(DrawStatusLine, VariantsOfTheFields) {
  TestSession s(false);
  callerInfo.userName = "A VERY LONG NAME OF SOMEBODY WHO CALLS";
  callerInfo.printerOn = -1;
  callerInfo.pageBell = -1;
  callerInfo.callerAlarm = -1;
  callerInfo.ansi = 0;
  callerInfo.minutesLeft = -2;
  callerInfo.exitToDos = -1;
  callerInfo.nodeNumber = 3;
  // The caller's field starts at column 3 and is 9 + 38 = 47 characters long, so it ends in column
  // 49. The two bracketed fields follow at 50 and 55 without a gap, and the time is back at its
  // own column 62.
  DrawStatusLine();
  // The name runs past column 40 and pushes the rest right; node 3 is not
  // shown outside network mode.
  EXPECT_EQ(Shown(s, 24), Row()
                              .At(3, " (Local) A VERY LONG NAME OF SOMEBODY WHO CALLS")
                              .At(50, "(PBA)")
                              .At(55, "(NGR)")
                              .At(62, "Timeleft : -2")
                              .Text());
  // Index 72 is column 73, the mark before the clock: X for exitToDos, N for sysopNext. With
  // neither set it is a blank in the row's plain colour, as the first test shows.
  EXPECT_EQ(s.ScreenRow(25).substr(72, 6), "X12:00");
  EXPECT_EQ(s.Attribute(25, 73), 0x87);  // blinking white on black
  EXPECT_EQ(s.Attribute(25, 74), 0x70);

  // The second drawing goes over the first, so the short name also checks that the rest of the
  // long one is blanked. Node 3, still set from above, now appears in column 1 in yellow on red
  // (0x4E), and column 3 is back in the plain colour.
  doorConfig.networkMode = 1;
  callerInfo.exitToDos = 0;
  callerInfo.sysopNext = -1;
  callerInfo.ansi = 2;
  callerInfo.printerOn = callerInfo.pageBell = callerInfo.callerAlarm = 0;
  callerInfo.userName = "JO";
  DrawStatusLine();
  EXPECT_EQ(s.ScreenRow(24).substr(0, 50), Row().At(1, "3  (Local) JO").At(40, "()").At(46, "(AVT)").Text().substr(0, 50));
  EXPECT_EQ(s.Attribute(24, 1), 0x4E);
  EXPECT_EQ(s.Attribute(24, 3), 0x70);
  EXPECT_EQ(s.ScreenRow(25)[72], 'N');
}

TEST(DrawStatusLine, ShowsAUtf8CallerWithinTheModeColumns) {
  TestSession s(true);
  callerInfo.minutesLeft = 45;
  // No field of callerInfo changes between the two drawings here, so the charset alone must bring
  // about the redraw.
  SetCallerCharset(CallerCharset::kUtf8);
  DrawStatusLine();
  EXPECT_EQ(Shown(s, 24).substr(39), Row().At(40, "()").At(46, "(GR/U8)").At(62, "Timeleft :  45").Text().substr(39));
  SetCallerCharset(CallerCharset::kCp437);
  DrawStatusLine();
  // Eight characters from column 46 reach past the seven of "(GR/U8)", so the blanks show that its
  // tail is gone.
  EXPECT_EQ(Shown(s, 24).substr(45, 8), "(GR)    ");
}

TEST(DrawStatusLine, LeavesTheCallerWindowAsItFoundIt) {
  TestSession s(true);
  int r = 0;
  // SysopKey redraws during a wait for input, so the caller's text must be able to go on at the
  // same place, in the same colour and in the same window.
  WinSetCursor(1, 7, 33, r);
  WinSetAttribute(1, 0x1E, r);
  DrawStatusLine();
  int row = 0, col = 0;
  WinGetCursor(1, row, col, r);
  EXPECT_EQ(row, 7);
  EXPECT_EQ(col, 33);
  EXPECT_EQ(WinGetAttribute(1), 0x1E);
  EXPECT_EQ(doorConfig.currentWindow, 1);
  EXPECT_TRUE(HardwareCursorVisible());
}

TEST(DrawStatusLine, FollowsChangesOfItsFieldsAndOfTheScreen) {
  TestSession s(true);
  DrawStatusLine();
  callerInfo.minutesLeft = 7;
  DrawStatusLine();
  // The last blank is where the 5 of a 45 would stand; a number that gets shorter must not leave a
  // digit there.
  EXPECT_EQ(s.ScreenRow(24).substr(61, 14), "Timeleft :  7 ");
  s.clock().Advance(60);
  DrawStatusLine();
  EXPECT_EQ(s.ScreenRow(25).substr(73, 5), "12:01");
  int r = 0;
  // Clearing window 2 changes no field, yet the next drawing must bring both rows back. Comparing
  // the fields with those last shown is therefore not enough to skip a redraw.
  WinClear(2, r);
  DrawStatusLine();
  EXPECT_EQ(s.ScreenRow(25).substr(0, 17), " Quennavaril 4.0B");
  EXPECT_EQ(s.ScreenRow(24).substr(61, 14), "Timeleft :  7 ");
}

// Clock minute and the caller's end minute: endMinute is not wrapped at
// midnight.
TEST(MinutesLeft, CountsAcrossMidnightAndPastTheEnd) {
  const struct {
    int startMinute, granted, adjust, nowMinute;
    double left;
  } cases[] = {
      {12 * 60, 60, 0, 12 * 60 + 15, 45},
      {12 * 60, 60, 0, 13 * 60, 0},
      {12 * 60, 60, 0, 13 * 60 + 5, -5},   // past the end: over, not a day left
      {23 * 60 + 50, 60, 0, 23 * 60 + 55, 55},
      {23 * 60 + 50, 60, 0, 10, 40},       // across midnight
      {23 * 60 + 50, 60, 0, 50, 0},
      {23 * 60 + 50, 60, 0, 65, -15},
      {23 * 60 + 50, 60, 5, 10, 45},       // chat time given back
      {0, 500, 0, 8 * 60, 20},
  };
  for (const auto& c : cases) {
    TestSession s(true);
    callerInfo.minutesAtStart = c.granted;
    callerInfo.timeAdjust = c.adjust;
    // Worked for a start at 23:50 with 60 minutes: the end is 1430 + 60 = 1490. At 00:10 that
    // leaves 1490 - 10 - 1440 = 40, and at 01:05 it leaves 1490 - 65 - 1440 = -15.
    callerInfo.endMinute = c.startMinute + c.granted + c.adjust;
    // The 59 seconds must not count: 12:15:59 is still minute 735, which leaves 45 of the hour
    // begun at 12:00.
    s.clock().SetTimeOfDay(c.nowMinute * 60.0 + 59);
    EXPECT_EQ(MinutesLeft(), c.left) << c.startMinute << " now " << c.nowMinute;
  }
}

TEST(CreditTime, GivesBackWholeMinutesAlsoAcrossMidnight) {
  TestSession s(true);
  const double end = callerInfo.endMinute;
  // From 86310 to 210 seconds is -86100, and a day more makes it 300, or 5 minutes. The end minute
  // and timeAdjust must both move by that amount, and a second credit adds to the first.
  s.clock().SetTimeOfDay(3 * 60 + 30);  // 00:03:30
  CreditTime(23 * 3600 + 58 * 60 + 30);  // from 23:58:30
  EXPECT_EQ(callerInfo.endMinute, end + 5);
  EXPECT_EQ(callerInfo.timeAdjust, 5);
  s.clock().SetTimeOfDay(10 * 3600 + 119);
  CreditTime(10 * 3600);  // 1:59 is one minute
  EXPECT_EQ(callerInfo.timeAdjust, 6);
}

TEST(LocalHelpers, PadToColumnNeverRemoves) {
  TestSession s(false);
  LocalLocate(5, 10);
  PadToColumn(15);
  LocalPrint("x", 0);
  EXPECT_EQ(s.ScreenRow(5).substr(14, 1), "x");
  // The x went to column 15 and left the cursor at 16, already past column 3, so this call must
  // neither move back nor blank anything; the y then lands at 16.
  PadToColumn(3);
  LocalPrint("y", 1);
  EXPECT_EQ(s.ScreenRow(5).substr(14, 2), "xy");
  int row = 0, col = 0, r = 0;
  WinGetCursor(1, row, col, r);
  EXPECT_EQ(row, 6);
  EXPECT_EQ(col, 1);
}

}  // namespace
