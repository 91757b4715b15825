/*
 * Runs the DORINFO reader and its write-back against a drop file that a fixture puts in place, and
 * checks the results in callerInfo, in the local notice and in the rewritten file. Each test
 * builds its lines from one valid twelve-line sample, changing just what it is about. The fixture
 * must exist before the reader runs, and the write-back is tested after a read because it uses the
 * state the read left behind.
 */
#include <gtest/gtest.h>

#include <map>

#include "records/caller_info.h"
#include "records/door_config.h"
#include "door/close_door.h"
#include "door/drop_files.h"
#include "testsupport/drop_fixture.h"

namespace {

// The keys of `changes` are line numbers counted from one, so {5, "0 BAUD,N,8,1"} replaces
// lines[4]. A key outside 1 to 12 would index past the sample.
std::vector<std::string> Dorinfo(const std::map<int, std::string>& changes = {}) {
  std::vector<std::string> lines = {
      "THE TEST BOARD", "SYS", "OP", "COM1", "2400 BAUD,N,8,1", " 0", "JOHN", "SMITH",
      "SPRINGFIELD, IL", "1", "100", "60"};
  for (const auto& [line, text] : changes) lines[line - 1] = text;
  return lines;
}

TEST(Dorinfo, ReadsTheCaller) {
  struct Case {
    const char* what;
    std::map<int, std::string> changes;
    int32_t rate;
    double commPort, dataBits, ansi;
  } cases[] = {
      {"remote", {}, 2400, 1, 8, 1},
      {"7 bits on COM2", {{4, "COM2"}, {5, "9600 BAUD,E,7,1"}}, 9600, 2, 7, 1},
      {"rate 0 is local", {{5, "0 BAUD,N,8,1"}, {10, "0"}}, 1, 0, 8, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    DropFixture f;
    f.UseDropLines("DORINFO1.DEF", Dorinfo(k.changes));
    ReadAtStartup(ReadDorinfo);
    EXPECT_EQ(callerInfo.rate, k.rate);
    EXPECT_EQ(callerInfo.commPort, k.commPort);
    EXPECT_EQ(callerInfo.dataBits, k.dataBits);
    EXPECT_EQ(callerInfo.ansi, k.ansi);
    EXPECT_EQ(callerInfo.userName, "JOHN SMITH");
    EXPECT_EQ(callerInfo.userFirstName, "JOHN");
    EXPECT_EQ(callerInfo.userLastName, "SMITH");
    // The fifteen characters of the city are padded with nine blanks to the field's 24.
    EXPECT_EQ(callerInfo.city, "SPRINGFIELD, IL         ");
    EXPECT_EQ(callerInfo.securityLevel, 100);
    EXPECT_EQ(callerInfo.minutesAtStart, 60);
    EXPECT_EQ(callerInfo.nodeNumber, 1);
    // Rate 1 stands for a local session, so the port is expected open in just the two remote
    // cases.
    EXPECT_EQ(DropFixture::PortOpen(static_cast<int>(k.commPort)), k.rate != 1);
  }
}

TEST(Dorinfo, ShortFileEndsTheStart) {
  DropFixture f;
  std::vector<std::string> lines = Dorinfo();
  lines.resize(9);
  f.UseDropLines("DORINFO1.DEF", lines);
  EXPECT_TRUE(EndsSession([] { ReadAtStartup(ReadDorinfo); }));
  EXPECT_NE(f.LocalText().find("ends after line 9; DORINFO needs 12 lines!"), std::string::npos)
      << f.LocalText();
}

TEST(Dorinfo, WriteBack) {
  DropFixture f;
  std::vector<std::string> lines = Dorinfo({{5, "0 BAUD,N,8,1"}, {8, "SMITH JR"}});
  lines.push_back("A THIRTEENTH LINE");
  f.UseDropLines("DORINFO1.DEF", lines);
  ReadAtStartup(ReadDorinfo);
  f.session().clock().Advance(15 * 60);
  WriteBackDorinfo();
  std::vector<std::string> expected = {
      "THE TEST BOARD", "SYS", "OP", "COM1", "0 BAUD,N,8,1", " 0 ", "JOHN", "SMITH JR",
      "SPRINGFIELD, IL         ", " 1 ", " 100 ", " 45 ", "A THIRTEENTH LINE"};
  EXPECT_EQ(DropFixture::ReadLines("DORINFO1.DEF"), expected);
}

}  // namespace
