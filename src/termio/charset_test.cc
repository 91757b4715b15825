/*
 * Runs the character set code at two levels: ParseCharset and CutCursorReport as plain functions
 * over tables, and the translation itself through a remote TestSession. In the session tests text
 * goes out by PrintText or LineBytes, and keys come back by GetInput or GetKey, so decoder,
 * read-ahead and line input are tried together. The charset is set after the session is built and
 * before any bytes move.
 */
#include "termio/charset.h"

#include <gtest/gtest.h>

#include <string>

#include "records/caller_info.h"
#include "records/kit_state.h"
#include "termio/caller_line.h"
#include "termio/input.h"
#include "termio/key_wait.h"
#include "termio/output.h"
#include "testsupport/session.h"

namespace {

TEST(ParseCharset, ValuesAndTheMessageForAnUnknownOne) {
  const struct {
    const char* value;
    CallerCharset charset;
  } cases[] = {{"CP437", CallerCharset::kCp437},
               {"UTF-8", CallerCharset::kUtf8},
               {"UTF8", CallerCharset::kUtf8},
               {"AUTO", CallerCharset::kAuto}};
  for (const auto& c : cases) {
    CallerCharset got = CallerCharset::kCp437;
    std::string err;
    EXPECT_TRUE(ParseCharset(c.value, &got, &err)) << c.value;
    EXPECT_EQ(got, c.charset) << c.value;
  }
  CallerCharset got = CallerCharset::kUtf8;
  std::string err;
  EXPECT_FALSE(ParseCharset("LATIN1", &got, &err));
  EXPECT_EQ(err, "CHARSET=LATIN1 is not known (CP437, UTF-8 or AUTO); the caller gets CP437");
}

TEST(CutCursorReport, FindsTheAnswerAmongKeys) {
  // The column is the second number, so ESC [ 24 ; 80 R gives 80. A report lacking a digit group
  // or its final R is no report, and a number too long for an int is held at 9999.
  const struct {
    std::string bytes;
    bool found;
    int column;
    std::string left;
  } cases[] = {
      {"\x1B[1;1R", true, 1, ""},
      {"ab\x1B[24;80Rcd", true, 80, "abcd"},
      {"\x1B[A\x1B[3;4R\x1B[B", true, 4, "\x1B[A\x1B[B"},  // arrows around it
      {"\x1B\x1B[2;2R", true, 2, "\x1B"},
      {"\x1B[1;R", false, 0, "\x1B[1;R"},
      {"\x1B[;1R", false, 0, "\x1B[;1R"},
      {"\x1B[1;1", false, 0, "\x1B[1;1"},
      {"\x1B[99999999999;99999999999R", true, 9999, ""},
  };
  for (const auto& c : cases) {
    std::string bytes = c.bytes;
    int column = 0;
    EXPECT_EQ(CutCursorReport(bytes, &column), c.found) << c.bytes;
    if (c.found) {
      EXPECT_EQ(column, c.column) << c.bytes;
    }
    // Checked for failures too: a call that finds nothing must leave the bytes whole, since they
    // may be keys.
    EXPECT_EQ(bytes, c.left) << c.bytes;
  }
}

TEST(Utf8Caller, ScreensGoOutAsUtf8AndKeysComeBackAsCp437) {
  TestSession s(/*remote=*/true);
  SetCallerCharset(CallerCharset::kUtf8);
  // C9, CD and BB are box-drawing glyphs and 82 is e acute in CP437; the @X0B in front only sets
  // the colour, so VisibleText shows nothing for it.
  PrintText("@X0B\xC9\xCD\xBB \x82", 1);
  EXPECT_EQ(VisibleText(s.CallerReceived()), "\u2554\u2550\u2557 \u00E9\r\n");

  s.CallerSends("Jos\xC3\xA9\xE2\x82\xAC\xFF\r");  // the euro and FF give nothing
  GetInput("Name? ", 0, 20, 14);
  EXPECT_EQ(inputState.inputBuffer, "Jos\x82");
  EXPECT_EQ(VisibleText(s.CallerReceived()), "Name? Jos\u00E9\r\n");
}

// CLS=ANSI: the ANSI clear in place of the form feed for a CP437 caller with
// ANSI; a caller without ANSI keeps the form feed, the only clear it has.
TEST(AnsiClear, TakesTheFormFeedsPlaceForAnAnsiCaller) {
  TestSession s(/*remote=*/true);
  SetAnsiClear(true);
  callerInfo.ansi = 1;
  EXPECT_TRUE(LineTranslated());
  EXPECT_EQ(LineBytes("a\fb\xDB"), "a\x1B[2J\x1B[Hb\xDB");
  callerInfo.ansi = 0;
  EXPECT_FALSE(LineTranslated());
  EXPECT_EQ(LineBytes("a\fb"), "a\fb");
  // The switch goes off before ANSI comes back, so the last check shows that ANSI alone does not
  // replace the form feed.
  SetAnsiClear(false);
  callerInfo.ansi = 1;
  EXPECT_EQ(LineBytes("a\fb"), "a\fb");
}

TEST(Utf8Caller, AKeySplitOverReadsWaitsForItsLastByte) {
  TestSession s(/*remote=*/true);
  SetCallerCharset(CallerCharset::kUtf8);
  // E2 96 88 is the full block, DB in CP437. Two of its three bytes make no key yet.
  s.CallerSends("\xE2\x96");
  EXPECT_EQ(GetKey(), "");
  int waiting = -1;
  RemoteWaiting(waiting);
  EXPECT_EQ(waiting, 0);  // the first bytes are in the decoder, not left in the ring
  s.CallerSends("\x88");
  EXPECT_EQ(GetKey(), "\xDB");
}

}  // namespace
