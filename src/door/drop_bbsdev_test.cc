#include "door/drop_bbsdev.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <map>

#include "devlib/clock.h"
#include "devlib/serial.h"
#include "records/caller_info.h"
#include "records/door_config.h"
#include "termio/charset.h"
#include "door/start_door.h"
#include "testsupport/drop_fixture.h"

namespace {

std::vector<std::string> Bbsdev(const std::map<int, std::string>& changes = {}) {
  std::vector<std::string> lines = {
      "1.0", "local", "", "Zan Fan", "user-Key/42", "80", "24", "Y", "N", "", "", "IBM437",
      "en-US", "Test BBS 1.2", "The Board", "Sys Op", "100", "3", "Y"};
  for (const auto& [line, text] : changes) lines[static_cast<size_t>(line - 1)] = text;
  return lines;
}

std::string WithEnds(const std::vector<std::string>& lines, const char* end) {
  std::string out;
  for (const std::string& line : lines) out += line + end;
  return out;
}

// An RFC 3339 time `minutes` (and 30 seconds) from the fake clock's now, in
// UTC or as the time two hours east of it.
std::string LogoffIn(double minutes, bool eastOffset = false) {
  time_t t = static_cast<time_t>(static_cast<double>(TheClock().UnixSeconds()) + minutes * 60 + 30 + (eastOffset ? 7200 : 0));
  struct tm utc {};
  gmtime_r(&t, &utc);
  char text[32];
  strftime(text, sizeof text, eastOffset ? "%Y-%m-%dT%H:%M:%S.25+02:00" : "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

std::string FixtureSocket() { return std::string(getenv("ZEDEZU_COM1")).substr(3); }

TEST(Bbsdev, CommTypesChooseTheLine) {
  struct Case {
    const char* what;
    std::map<int, std::string> changes;
    const char* end;
    bool remote;
    std::string dropLine;  // "fd:@" for the fixture's socket
    int32_t rate;
  } cases[] = {
      {"local, CR LF", {}, "\r\n", false, "", 1},
      {"local, LF", {}, "\n", false, "", 1},
      {"socket", {{2, "socket"}, {3, "@"}}, "\r\n", true, "fd:@", 38400},
      {"socket in capitals, LF", {{2, "SOCKET"}, {3, " @ "}}, "\n", true, "fd:@", 38400},
      // The fixture's port 1 is the socketpair whatever the device: only the
      // setting is looked at.
      {"serial with a rate", {{2, "serial"}, {3, "/dev/ttyS7,19200,8N1"}}, "\r\n", true, "/dev/ttyS7", 19200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DropFixture f;
    const std::string fd = FixtureSocket();
    auto lines = Bbsdev(c.changes);
    if (lines[2].find('@') != std::string::npos) lines[2].replace(lines[2].find('@'), 1, fd);
    f.UseDropFile("BBSDEV.DRP", WithEnds(lines, c.end));
    PeekBbsdev();
    const std::string expected = c.dropLine == "fd:@" ? "fd:" + fd : c.dropLine;
    EXPECT_EQ(doorConfig.dropLine, expected);
    if (c.dropLine.starts_with('/')) continue;  // no such device here
    ReadAtStartup(ReadBbsdev);
    EXPECT_EQ(doorConfig.dropLine, expected);
    EXPECT_FALSE(doorConfig.dropLineTelnet);
    EXPECT_EQ(callerInfo.rate, c.rate);
    EXPECT_EQ(DropFixture::PortOpen(1), c.remote);
    EXPECT_EQ(callerInfo.userName, "Zan Fan");
    EXPECT_EQ(callerInfo.userFirstName, "Zan");
    EXPECT_EQ(callerInfo.nodeNumber, 3);
    EXPECT_EQ(callerInfo.securityLevel, 100);
  }
  // stdio: the line is the test's own output, so only peeked.
  DropFixture f;
  f.UseDropLines("bbsdev.drp", Bbsdev({{2, "stdio"}}));
  PeekBbsdev();
  EXPECT_EQ(doorConfig.dropLine, "stdio");
}

TEST(Bbsdev, WhatTheFileTellsIsUsed) {
  struct Case {
    const char* what;
    std::map<int, std::string> changes;
    double logoffMinutes;  // NAN: line 11 as changed (or empty)
    double minutes;
    CallerCharset charset;
    double ansi;
    bool small;
    const char* name;
    int32_t level;
    const char* note;  // in ERROR.LOG, or ""
  } cases[] = {
      {"empty logoff: the door's own hour", {}, NAN, 60, CallerCharset::kCp437, 1, false, "Zan Fan", 100, ""},
      {"logoff in 25 minutes", {}, 25, 25, CallerCharset::kCp437, 1, false, "Zan Fan", 100, ""},
      {"logoff past", {}, -10, 0, CallerCharset::kCp437, 1, false, "Zan Fan", 100, ""},
      {"logoff two days on: a day", {}, 2880, 1440, CallerCharset::kCp437, 1, false, "Zan Fan", 100, ""},
      {"a fraction and an offset in place of Z", {{11, "+"}}, 15, 15, CallerCharset::kCp437, 1, false, "Zan Fan",
       100, ""},
      {"UTF-8, a UTF-8 alias folded", {{12, "UTF-8"}, {4, "\xC5\x81ukasz \xC3\xA9t\xE2\x82\xAC"}}, NAN, 60,
       CallerCharset::kUtf8, 1, false, "Lukasz \x82t", 100, ""},
      {"utf8 in small letters", {{12, "utf8"}}, NAN, 60, CallerCharset::kUtf8, 1, false, "Zan Fan", 100, ""},
      {"CP437", {{12, "cp437"}}, NAN, 60, CallerCharset::kCp437, 1, false, "Zan Fan", 100, ""},
      {"an encoding the door does not speak", {{12, "ISO-8859-1"}}, NAN, 60, CallerCharset::kCp437, 1, false,
       "Zan Fan", 100, "gives the encoding \"ISO-8859-1\" on line 12, which the door does not speak"},
      {"no ANSI", {{8, "N"}}, NAN, 60, CallerCharset::kCp437, 0, false, "Zan Fan", 100, ""},
      {"a narrow screen", {{6, "40"}}, NAN, 60, CallerCharset::kCp437, 1, true, "Zan Fan", 100,
       "a screen of 40 x 24, smaller than 80 x 24"},
      {"a short screen", {{7, "20"}}, NAN, 60, CallerCharset::kCp437, 1, true, "Zan Fan", 100,
       "a screen of 80 x 20"},
      {"the sysop", {{17, "Sysop"}}, NAN, 60, CallerCharset::kCp437, 1, false, "Zan Fan", 255, ""},
      {"a co-sysop", {{17, "cosysop"}}, NAN, 60, CallerCharset::kCp437, 1, false, "Zan Fan", 254, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DropFixture f;
    auto changes = c.changes;
    if (!std::isnan(c.logoffMinutes)) changes[11] = LogoffIn(c.logoffMinutes, changes[11] == "+");
    f.UseDropLines("BBSDEV.DRP", Bbsdev(changes));
    ReadAtStartup(ReadBbsdev);
    EXPECT_EQ(callerInfo.minutesAtStart, c.minutes);
    EXPECT_EQ(CallerCharsetSetting(), c.charset);
    EXPECT_EQ(callerInfo.ansi, c.ansi);
    EXPECT_EQ(callerInfo.smallScreen, c.small);
    EXPECT_EQ(callerInfo.userName, c.name);
    EXPECT_EQ(callerInfo.securityLevel, c.level);
    const std::string log = DropFixture::Exists("ERROR.LOG") ? DropFixture::Read("ERROR.LOG") : "";
    if (*c.note) {
      EXPECT_NE(log.find(c.note), std::string::npos) << log;
    } else {
      EXPECT_EQ(log, "");
    }
    // Nothing is written back, and the file is the board's to delete.
    EXPECT_EQ(DropFixture::Read("BBSDEV.DRP"), DropFixture::Joined(Bbsdev(changes)));
  }
}

TEST(Bbsdev, ACharsetOnTheCommandLineStands) {
  DropFixture f;
  SetCallerCharset(CallerCharset::kCp437);
  doorConfig.charsetGiven = true;
  f.UseDropLines("BBSDEV.DRP", Bbsdev({{12, "UTF-8"}}));
  ReadAtStartup(ReadBbsdev);
  EXPECT_EQ(CallerCharsetSetting(), CallerCharset::kCp437);
}

TEST(Bbsdev, WhatTheDoorCannotUseIsRefusedNamingTheLine) {
  std::vector<std::string> bad = Bbsdev();
  bad[3] = "Zan \xFF";
  std::vector<std::string> tooMany = Bbsdev();
  tooMany.push_back("");
  struct Case {
    std::string contents;
    const char* text;
  } cases[] = {
      {"", "is empty; BBSDEV.DRP needs 19 lines!"},
      {DropFixture::Joined({"1.0", "local"}), "ends after line 2; BBSDEV.DRP needs 19 lines!"},
      {DropFixture::Joined(tooMany), "has a line 20; BBSDEV.DRP has 19 lines only!"},
      {DropFixture::Joined(bad), "holds bytes that are not UTF-8 on line 4"},
      {DropFixture::Joined(Bbsdev({{1, "2.0"}})), "gives version \"2.0\" on line 1"},
      {DropFixture::Joined(Bbsdev({{1, "one"}})), "gives version \"one\" on line 1"},
      {DropFixture::Joined(Bbsdev({{2, "telnet"}})), "gives comm type \"telnet\" on line 2; the door takes local"},
      {DropFixture::Joined(Bbsdev({{2, ""}})), "gives comm type \"\" on line 2"},
      {DropFixture::Joined(Bbsdev({{2, "socket"}, {3, ""}})), "gives no descriptor number for the socket on line 3"},
      {DropFixture::Joined(Bbsdev({{2, "serial"}, {3, "COM1"}})), "gives no device path for the serial line on line 3"},
      {DropFixture::Joined(Bbsdev({{6, "wide"}})), "gives \"wide\" on line 6, where the screen's width must be!"},
      {DropFixture::Joined(Bbsdev({{8, "yes"}})), "on line 8, where Y or N (ANSI) must be!"},
      {DropFixture::Joined(Bbsdev({{11, "21:30"}})), "on line 11, where the time of logoff"},
      {DropFixture::Joined(Bbsdev({{11, "2027-13-03T21:30:00Z"}})), "on line 11"},
      {DropFixture::Joined(Bbsdev({{17, "admin"}})), "on line 17, where the access level"},
      {DropFixture::Joined(Bbsdev({{19, ""}})), "on line 19, where Y or N (a local display) must be!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    DropFixture f;
    f.UseDropFile("BBSDEV.DRP", c.contents);
    int code = -1;
    EXPECT_TRUE(EndsSession([] { ReadAtStartup(ReadBbsdev); }, &code));
    EXPECT_EQ(code, 0);
    EXPECT_NE(f.LocalText().find(c.text), std::string::npos) << f.LocalText();
    EXPECT_EQ(f.LocalText().find("user-Key"), std::string::npos);
  }
}

// Through the start: BBSDEV_DRP names the file before line 1 and DROP=,
// and line 19 keeps the local screen dark.
TEST(Bbsdev, TheEnvironmentNamesTheFileAtTheStart) {
  DropFixture f;
  const std::string fd = FixtureSocket();
  DropFixture::Write("DOOR.SYS", "not read");
  DropFixture::Write("X.CFG", DropFixture::Joined({"DOOR.SYS", "THE BOARD", "SYS", "OP", "3"}));
  DropFixture::Write("node.drp",
                     DropFixture::Joined(Bbsdev({{2, "socket"}, {3, fd}, {12, "UTF-8"}, {19, "N"}})));
  setenv("BBSDEV_DRP", (f.dir() + "/node.drp").c_str(), 1);
  bool ended = EndsSession([] {
    TextReader config;
    StartDoor({"X.CFG", "DROP=OTHER.SYS", "DOORSYS", "CHARSET=AUTO"}, &config);
  });
  unsetenv("BBSDEV_DRP");
  EXPECT_FALSE(ended) << f.LocalText();
  EXPECT_EQ(doorConfig.dropType, "BBSDEV");
  EXPECT_EQ(doorConfig.dropFilePath, f.dir() + "/node.drp");
  EXPECT_TRUE(doorConfig.noLocalScreen);
  EXPECT_EQ(doorConfig.dropLine, "fd:" + fd);
  EXPECT_EQ(CallerCharsetSetting(), CallerCharset::kUtf8);  // asked of nobody
  EXPECT_EQ(callerInfo.userName, "Zan Fan");
  const std::string log = DropFixture::Read("ERROR.LOG");
  EXPECT_NE(log.find("BBSDEV_DRP names the drop file, a BBSDEV.DRP: DOORSYS is not used"), std::string::npos) << log;
}

}  // namespace
