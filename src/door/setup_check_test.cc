#include "door/setup_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devlib/serial.h"
#include "records/caller_info.h"
#include "testsupport/drop_fixture.h"

namespace {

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
  ASSERT_TRUE(CheckDoorSetup("ZEDEZU.CFG", &config, &report));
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
  ASSERT_TRUE(CheckDoorSetup("ZEDEZU.CFG", &config, &report));
  EXPECT_EQ(report.problems(), 1);
  std::vector<std::string> expected = {
      "PROBLEM  Drop file ( DOOR.SYS ) ends after line 30; DOOR.SYS needs 31 lines!"};
  std::vector<std::string> problems;
  for (const std::string& line : report.lines())
    if (line.starts_with("PROBLEM")) problems.push_back(line);
  EXPECT_EQ(problems, expected);
}

}  // namespace
