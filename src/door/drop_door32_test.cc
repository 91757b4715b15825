#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "records/caller_info.h"
#include "records/door_config.h"
#include "door/drop_files.h"
#include "testsupport/drop_fixture.h"

namespace {

// Unchanged, the lines describe a telnet caller without a handle. Keys count lines from 1 to 11.
std::vector<std::string> Door32(const std::map<int, std::string>& changes = {}) {
  std::vector<std::string> lines = {"2",      "-1",      "38400", "Test BBS", "42", "John Smith",
                                    "Zan Fan", "100",    "60",    "1",        "3"};
  for (const auto& [line, text] : changes) lines[line - 1] = text;
  return lines;
}

// The descriptor behind ZEDEZU_COM1 in the fixture: an open socket.
std::string FixtureSocket() { return std::string(getenv("ZEDEZU_COM1")).substr(3); }

// Comm type, handle and line option are varied together. Handle 900 stands for a descriptor that
// is not open, and rate 0 in the last case shows the fallback to 38400.
TEST(Door32, CommTypeAndHandleChooseTheLine) {
  struct Case {
    const char* what;
    std::map<int, std::string> changes;
    std::string lineOption;
    bool remote;
    std::string dropLine;  // "@" for the fixture's socket
    bool telnet;
    int32_t rate;
  } cases[] = {
      {"telnet, a handle", {{2, "@"}}, "", true, "fd:@", true, 38400},
      {"telnet, no handle: stdio", {}, "", true, "stdio", false, 38400},
      {"serial, an open descriptor", {{1, "1"}, {2, "@"}, {3, "19200"}}, "", true, "fd:@", false,
       19200},
      {"serial, no descriptor: the port's own line", {{1, "1"}, {2, "900"}, {3, "2400"}}, "",
       true, "", false, 2400},
      {"local", {{1, "0"}}, "", false, "", false, 1},
      {"local with a live socket", {{1, "0"}, {2, "@"}}, "", true, "fd:@", true, 38400},
      {"local, a line option", {{1, "0"}, {3, "0"}}, "fd:@", true, "", false, 38400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DropFixture f;
    std::string fd = FixtureSocket();
    // Copied because the case is const and the socket's number is known only at run time.
    auto changes = c.changes;
    for (auto& [line, text] : changes)
      if (text == "@") text = fd;
    // Set before the peek, as both readers weigh the line option when the file says local.
    doorConfig.lineOption = ParseLineAddress(c.lineOption == "fd:@" ? "fd:" + fd : c.lineOption);
    f.UseDropLines("door32.sys", Door32(changes));
    PeekDoor32Line();
    // Saved now, since ReadDoor32 writes dropLine again.
    std::string peeked = doorConfig.dropLine;
    // The stdio line would be the test's own output: not opened here.
    if (c.dropLine == "stdio") {
      EXPECT_EQ(peeked, "stdio");
      continue;
    }
    ReadAtStartup(ReadDoor32);
    std::string expected = c.dropLine == "fd:@" ? "fd:" + fd : c.dropLine;
    EXPECT_EQ(peeked, expected);
    EXPECT_EQ(doorConfig.dropLine, expected);
    EXPECT_EQ(doorConfig.dropLineTelnet, c.telnet);
    EXPECT_EQ(callerInfo.rate, c.rate);
    EXPECT_EQ(DropFixture::PortOpen(1), c.remote);
    EXPECT_EQ(callerInfo.commPort, c.remote ? 1 : 0);
  }
}

TEST(Door32, NamesMinutesAndEmulation) {
  struct Case {
    std::map<int, std::string> changes;
    bool realName;
    const char* name;
    const char* first;
    double minutes;
    double ansi;
  } cases[] = {
      {{}, false, "Zan Fan", "Zan", 60, 1},
      {{}, true, "John Smith", "John", 60, 1},
      {{{7, "  "}}, false, "John Smith", "John", 60, 1},  // no handle: the real name
      {{{9, "5400"}, {10, "0"}}, false, "Zan Fan", "Zan", 90, 0},  // seconds
      {{{9, "1440"}, {10, "2"}}, false, "Zan Fan", "Zan", 1440, 2},
      {{{9, "-5"}, {10, "3"}}, false, "Zan Fan", "Zan", 0, 1},
      {{{10, "4"}}, false, "Zan Fan", "Zan", 60, 1},
      // A handle of any length the board holds: the door keeps 40 characters.
      {{{7, "Zan " + std::string(40000, 'F')}}, false, "Zan FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", "Zan", 60, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DropFixture f;
    doorConfig.realNameOption = c.realName;
    // The fixture's socket as the line, not the test's own standard I/O
    // (a file when the output is kept, and a file is no caller's line).
    std::map<int, std::string> changes = c.changes;
    changes.emplace(2, FixtureSocket());
    f.UseDropLines("DOOR32.SYS", Door32(changes));
    ReadAtStartup(ReadDoor32);
    EXPECT_EQ(callerInfo.userName, c.name);
    EXPECT_EQ(callerInfo.userFirstName, c.first);
    EXPECT_EQ(callerInfo.minutesAtStart, c.minutes);
    EXPECT_EQ(callerInfo.ansi, c.ansi);
    EXPECT_EQ(callerInfo.securityLevel, 100);
    EXPECT_EQ(callerInfo.userRecord, 42);
    EXPECT_EQ(callerInfo.nodeNumber, 3);
  }
}

// One file ends too early; the other is complete but names comm type 5, so they stop at different
// checks in ReadDoor32.
TEST(Door32, AShortFileOrAnUnknownCommTypeStopsWithALine) {
  struct Case {
    std::vector<std::string> lines;
    const char* text;
  } cases[] = {
      {{"2", "-1", "38400"}, "ends after line 3; DOOR32.SYS needs 11 lines!"},
      {Door32({{1, "5"}}), "gives comm type 5 on line 1; DOOR32.SYS knows 0, 1 and 2!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    DropFixture f;
    f.UseDropLines("door32.sys", c.lines);
    // Starts at -1 so that the 0 checked below must come from the ended session.
    int code = -1;
    EXPECT_TRUE(EndsSession([] { ReadAtStartup(ReadDoor32); }, &code));
    EXPECT_EQ(code, 0);
    EXPECT_NE(f.LocalText().find(c.text), std::string::npos) << f.LocalText();
  }
}

}  // namespace
