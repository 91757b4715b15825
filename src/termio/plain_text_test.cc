#include "termio/plain_text.h"

#include <gtest/gtest.h>

#include <string>

#include "records/caller_info.h"
#include "records/kit_state.h"
#include "termio/display.h"
#include "termio/output.h"
#include "testsupport/session.h"

namespace {

TEST(PlainBytes, KeepsPrintableAsciiAndLineEndsOnly) {
  // Some inputs are split into adjacent literals because a hex escape takes in every hex digit
  // after it: \x07 followed directly by b would read as \x07b.
  struct Case {
    const char* name;
    std::string in, out;
  } cases[] = {
      {"text and line ends", "Try 1:\r\nScore 0.\n", "Try 1:\r\nScore 0.\n"},
      {"colour and cursor sequences", "\x1B[1;33;40mSELECT\x1B[22;4f: \x1B[2J\x1B" "7ok", "SELECT: ok"},
      {"a sequence cut at the end", "go\x1B[1;3", "go"},
      {"controls", "a\x07" "b\x08 \x08" "c\x0C" "d\td\x01" "e\x7F", std::string("ab c") + "dd" + "e"},
      {"CP437 graphics and letters", "\xDB\xDB" "Blue\xDC\xB0 caf\x82 J\x8EGER Stra\xE1" "e \x92on \x9B",
       "Blue cafe JAGER Strasse AEon "},
  };
  for (const Case& c : cases) {
    int column = 0;
    EXPECT_EQ(PlainBytes(c.in, &column), c.out) << c.name;
  }
}

TEST(PlainBytes, BreaksALineAt79AcrossPieces) {
  int column = 0;
  EXPECT_EQ(PlainBytes(std::string(70, 'a'), &column), std::string(70, 'a'));
  // The column stands at 70, so nine b's fill the line to 79 and the other three follow the break.
  EXPECT_EQ(PlainBytes(std::string(12, 'b') + "\r\n" + std::string(3, 'c'), &column),
            std::string(9, 'b') + "\r\n" + "bbb\r\nccc");
  EXPECT_EQ(column, 3);
  column = 0;
  // A break comes only before an 80th character, so a full line with its own CR LF gains no blank
  // line.
  EXPECT_EQ(PlainBytes(std::string(79, 'x') + "\r\n", &column), std::string(79, 'x') + "\r\n");
}

TEST(PlainText, AClearIsABlankLineAndAPromptEndsItsLine) {
  TestSession session(/*remote=*/true, /*ansi=*/true);
  SetPlainText(true);
  ClearScreen();
  PrintText("@X0Ehalf a line", 0);
  ClearScreen();
  MoveCursor(5, 10);
  Bell();
  session.CallerSends("c");
  EXPECT_EQ(KitFunction("MORE"), "C");
  EXPECT_EQ(session.CallerReceived(), "\r\nhalf a line\r\n\r\nMore [Y]es, [N]o, [C]ontinous? c\r\n");
}

TEST(PlainText, TheSysopsScreenShowsWhatTheCallerGets) {
  TestSession session(/*remote=*/true, /*ansi=*/true);
  SetPlainText(true);
  PrintText("@X0E\xDB\xDB How to play \xB0\xB1@X07for @USER@ J\x8EGER", 1);
  EXPECT_EQ(VisibleText(session.CallerReceived()), " How to play for JOHN SMITH JAGER\r\n");
  // The text takes 33 columns; the 34th must be blank.
  EXPECT_EQ(session.ScreenRow(1).substr(0, 34), " How to play for JOHN SMITH JAGER ");
}

}  // namespace
