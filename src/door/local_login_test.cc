/*
 * Queues keys on the local keyboard, runs LocalLogin through ReadAtStartup and checks the global
 * callerInfo and the screen. Both answers are queued beforehand because the reader asks both
 * questions in one call. Tests that look at callerInfo reset it first, so nothing from an earlier
 * log-in can pass for a result. The last test queues no keys, to see the reader give up.
 */
#include "door/local_login.h"

#include <gtest/gtest.h>

#include "devlib/console.h"
#include "devlib/keys.h"
#include "records/caller_info.h"
#include "records/door_config.h"
#include "testsupport/session.h"

namespace {

// Each character goes in as a key of its own, because the log-in ignores keys longer than one
// byte.
void Type(const std::string& keys) {
  for (char c : keys) LocalKeyboardPush(std::string(1, c));
}

// The bytes a UTF-8 local terminal sends for a typed text, as the console
// decodes them into keys.
void TypeUtf8(std::string bytes) {
  // Decodes one key at a time from the front. Bytes that yield no key are dropped without a push,
  // and the loop ends only because each pass uses up at least one byte.
  while (!bytes.empty()) {
    DecodedKey d = DecodeKey(bytes, true, true);
    if (d.kind == KeyDecode::kKey) LocalKeyboardPush(d.key);
    bytes.erase(0, d.used);
  }
}

// A name typed on a UTF-8 terminal keeps its shape: what the caller record
// (and so the score files) holds.
TEST(LocalLogin, ANameTypedInUtf8KeepsItsLetters) {
  // The first literal is split before "ak" because 'a' is a hex digit and would otherwise be read
  // as part of the escape.
  const struct {
    const char* typed;
    std::string name;
  } cases[] = {
      {"\xC5\x81ukasz \xC5\xBB" "ak", "LUKASZ ZAK"},
      {"Jos\xC3\xA9 Mu\xC3\xB1oz", "JOS\x82 MU\xA4OZ"},  // é and ñ are CP437's own
      {"S\xC3\xB8ren \xE2\x82\xAC" "x", "SOREN X"},        // the euro has no letter
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    TestSession s(/*remote=*/true);
    callerInfo = CallerInfo{};
    TypeUtf8(std::string(c.typed) + "\r");
    Type("y\r");
    ReadAtStartup(LocalLogin);
    EXPECT_EQ(callerInfo.userName, c.name);
  }
}

TEST(LocalLogin, AsksAtTheConsoleAndFillsTheRest) {
  TestSession s(/*remote=*/true);  // nothing of the log-in may reach a line
  callerInfo = CallerInfo{};
  Type("john smith\r");
  // Arrives while the graphics question is open, so it must not count as that answer.
  LocalKeyboardPush(ExtendedKey(kScanF1));  // ignored
  Type("y\r");
  ReadAtStartup(LocalLogin);
  const CallerInfo& c = callerInfo;
  EXPECT_EQ(c.userName, "JOHN SMITH");
  EXPECT_EQ(c.userFirstName, "JOHN");
  EXPECT_EQ(c.userLastName, "SMITH");
  EXPECT_EQ(c.ansi, 1);
  EXPECT_EQ(c.rate, 1);
  EXPECT_EQ(c.commPort, 0);
  EXPECT_EQ(c.dataBits, 8);
  EXPECT_EQ(c.minutesAtStart, 500);
  // Noon is minute 720, so 500 minutes end at 1220.
  EXPECT_EQ(c.endMinute, 12 * 60 + 500);
  EXPECT_EQ(c.minutesLeft, 500);
  EXPECT_EQ(c.doorStartTime, "12:00");
  EXPECT_EQ(c.downloadKLimit, 999);
  EXPECT_EQ(c.pageBell, -1);
  EXPECT_EQ(c.callerAlarm, -1);
  EXPECT_EQ(c.screenOn, 0);
  EXPECT_EQ(c.printerOn, 0);
  EXPECT_EQ(c.nodeNumber, 1);
  EXPECT_EQ(doorConfig.sysopName, "SYS OP");

  EXPECT_EQ(s.ScreenRow(1).substr(0, 48), "Please enter your full complete name? john smith");
  EXPECT_EQ(s.Attribute(1, 1), 14);
  EXPECT_EQ(s.ScreenRow(2).substr(0, 34), "Do you want ANSI graphics (Y/N)? y");
  EXPECT_EQ(s.Attribute(2, 1), 10);
  EXPECT_EQ(s.CallerReceived(), "");
}

TEST(LocalLogin, Answers) {
  // The rows cover erasing back to an empty answer, Backspace with nothing to erase, leading
  // blanks, and a comma, which ends the answer. With two blanks in the name, the split takes the
  // first and the second stays in front of the last name.
  struct Case {
    const char* name;
    const char* graphics;
    const char* userName;
    const char* first;
    const char* last;
    double ansi;
  } cases[] = {
      {"sysop\r", "n\r", "SYSOP", "SYSOP", "", 0},
      {"jx\b\bjohn  doe\r", "Yes\r", "JOHN  DOE", "JOHN", " DOE", 1},
      {"  kim, lee\r", "\r", "KIM", "KIM", "", 0},
      {"\b\bann lee\r", " y\r", "ANN LEE", "ANN", "LEE", 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TestSession s;
    callerInfo = CallerInfo{};
    Type(k.name);
    Type(k.graphics);
    ReadAtStartup(LocalLogin);
    EXPECT_EQ(callerInfo.userName, k.userName);
    EXPECT_EQ(callerInfo.userFirstName, k.first);
    EXPECT_EQ(callerInfo.userLastName, k.last);
    EXPECT_EQ(callerInfo.ansi, k.ansi);
  }
}

TEST(LocalLogin, BackspaceErasesOnTheScreen) {
  TestSession s;
  // Two erasures leave "a", and "x" then takes the place of "b"; the cell of "c" must be blank
  // again. The second Enter answers the graphics question with nothing.
  Type("abc\b\bx\r\r");
  ReadAtStartup(LocalLogin);
  EXPECT_EQ(s.ScreenRow(1).substr(0, 42), "Please enter your full complete name? ax  ");
}

TEST(LocalLogin, WithoutAConsoleItEndsInsteadOfWaitingForever) {
  TestSession s;
  // Any value but 0 will do, so that the check below proves a code was stored.
  int code = -1;
  EXPECT_TRUE(EndsSession([] { ReadAtStartup(LocalLogin); }, &code));
  EXPECT_EQ(code, 0);
  std::string screen = s.ScreenRow(1) + s.ScreenRow(2) + s.ScreenRow(3);
  EXPECT_NE(screen.find("Local mode needs the local console"), std::string::npos) << screen;
}

}  // namespace
