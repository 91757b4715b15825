#include "door/setup_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devlib/serial.h"
#include "records/caller_info.h"
#include "testsupport/drop_fixture.h"
#include "testsupport/run_program.h"

namespace {

// The full list has 31 lines and resize cuts from the end, so DoorSys(30) lacks only the closing
// 2048. A count above 31 would add empty lines.
std::vector<std::string> DoorSys(size_t lines = 31) {
  std::vector<std::string> all = {
      "COM1:", "2400", "8", "2", "N", "Y", "N", "Y", "N", "JOHN SMITH", "TOWN", "555", "555",
      "PW", "100", "17", "12-20-2026", "3600", "60", "GR", "23", "Y", "1", "2", "12-31-2027",
      "42", "Z", "5", "9", "120", "2048"};
  all.resize(lines);
  return all;
}

// The reader runs for real, but in check-only mode: the caller record is
// filled, no port is opened, and a stop comes back as a finding while the
// process goes on.
TEST(SetupCheck, ReadsTheDropFileWithoutOpeningThePort) {
  DropFixture f;
  f.UseDropLines("DOOR.SYS", DoorSys());
  f.Write("ZEDEZU.CFG", DropFixture::Joined({"DOOR.SYS", "BOARD", "SYS", "OP"}));
  SetupReport report;
  TextReader config;
  ASSERT_TRUE(CheckDoorSetup({"ZEDEZU.CFG"}, &config, &report));
  EXPECT_EQ(report.problems(), 0);
  EXPECT_EQ(callerInfo.userName, "JOHN SMITH");
  int count = 0, result = 0;
  ComRxCount(1, count, result);
  EXPECT_NE(result, 0) << "the port was opened";
  EXPECT_TRUE(config.IsOpen());
}

TEST(SetupCheck, AReaderStopIsAProblemAndTheCheckGoesOn) {
  DropFixture f;
  f.UseDropLines("DOOR.SYS", DoorSys(30));
  f.Write("ZEDEZU.CFG", DropFixture::Joined({"DOOR.SYS", "BOARD", "SYS", "OP"}));
  SetupReport report;
  TextReader config;
  ASSERT_TRUE(CheckDoorSetup({"ZEDEZU.CFG"}, &config, &report));
  EXPECT_EQ(report.problems(), 1);
  std::vector<std::string> expected = {
      "PROBLEM  Drop file ( DOOR.SYS ) ends after line 30; DOOR.SYS needs 31 lines!"};
  std::vector<std::string> problems;
  for (const std::string& line : report.lines())
    if (line.starts_with("PROBLEM")) problems.push_back(line);
  EXPECT_EQ(problems, expected);
}

// The lines of the report that hold `text`.
std::vector<std::string> Findings(const SetupReport& report, const std::string& text) {
  std::vector<std::string> found;
  for (const std::string& line : report.lines())
    if (line.find(text) != std::string::npos) found.push_back(line);
  return found;
}

TEST(SetupCheck, TheCallersLineFromTheCommandLineOrADoor32SysIsNamedNotOpened) {
  struct Case {
    const char* options;
    std::string line;  // the finding about the caller's line
  } cases[] = {
      {" CONNECT=4000 TELNET",
       "ok       the caller's line, COM1: a connection to 127.0.0.1:4000, made when the door "
       "starts, speaking telnet (tcp:127.0.0.1:4000+telnet, from the command line or the drop "
       "file)"},
      {" DROP=door32.sys",
       "ok       the caller's line, COM1: descriptor @ (a socket), telnet commands removed "
       "(fd:@+telnet-passive, from the command line or the drop file)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    DropFixture f;
    std::string fd = std::string(getenv("ZEDEZU_COM1")).substr(3);
    f.Write("door32.sys", DropFixture::Joined({"2", fd, "0", "BBS", "1", "REAL", "HANDLE", "10",
                                               "60", "1", "1"}));
    f.UseDropLines("DOOR.SYS", DoorSys());
    f.Write("ZEDEZU.CFG", DropFixture::Joined({"DOOR.SYS", "BOARD", "SYS", "OP"}));
    SetupReport report;
    TextReader config;
    ASSERT_TRUE(CheckDoorSetup(WordsOf(std::string("ZEDEZU.CFG") + c.options), &config, &report));
    std::string expected = c.line;
    size_t at = expected.find('@');
    while (at != std::string::npos) {
      expected.replace(at, 1, fd);
      at = expected.find('@');
    }
    EXPECT_EQ(Findings(report, "the caller's line"), std::vector<std::string>{expected});
    int count = 0, result = 0;
    ComRxCount(1, count, result);
    EXPECT_NE(result, 0) << "the port was opened";
  }
}

// What the check quotes reaches the sysop's terminal: a C1 byte (0x9B is
// CSI to the Linux console) is shown, a CP437 name comes as its UTF-8 letters.
TEST(SetupCheck, QuotedBytesAreShownAndTheCallersNameIsUtf8) {
  DropFixture f;
  std::vector<std::string> lines = DoorSys();
  lines[9] = "M\x81LLER";
  f.UseDropLines("DOOR.SYS", lines);
  f.Write("ZEDEZU.CFG", DropFixture::Joined({"DOOR.SYS", "BOARD", "SYS", "OP"}));
  SetupReport report;
  TextReader config;
  ASSERT_TRUE(CheckDoorSetup({"ZEDEZU.CFG", "A\x9b" "2J"}, &config, &report));
  EXPECT_EQ(Findings(report, "unknown option"),
            std::vector<std::string>{"PROBLEM  unknown option A\\x9B2J"});
  EXPECT_EQ(Findings(report, "caller \"M\xc3\xbcLLER\"").size(), 1u);
}

TEST(SetupCheck, AWrongLineOptionIsAProblem) {
  DropFixture f;
  f.UseDropLines("DOOR.SYS", DoorSys());
  f.Write("ZEDEZU.CFG", DropFixture::Joined({"DOOR.SYS", "BOARD", "SYS", "OP"}));
  SetupReport report;
  TextReader config;
  EXPECT_FALSE(CheckDoorSetup({"ZEDEZU.CFG", "SOCKET=x"}, &config, &report));
  EXPECT_EQ(Findings(report, "PROBLEM"),
            std::vector<std::string>{"PROBLEM  SOCKET=x names no descriptor number!"});
}

}  // namespace
