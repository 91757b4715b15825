/*
 * Checks the CALLINFO.BBS reader and its write-back against sample drop files. Callinfo() builds a
 * full 29-line file with chosen lines replaced, the fixture puts it in place, and ReadAtStartup
 * runs ReadCallinfo, which fills the global callerInfo that the checks read. The write-back tests
 * then change callerInfo, the clock or the file on disk before calling WriteBackCallinfo, which
 * relies on that earlier read.
 */
#include <gtest/gtest.h>

#include <map>

#include "records/caller_info.h"
#include "records/door_config.h"
#include "door/close_door.h"
#include "door/drop_files.h"
#include "testsupport/drop_fixture.h"

namespace {

std::vector<std::string> Callinfo(const std::map<int, std::string>& changes = {}) {
  std::vector<std::string> lines = {
      "JOHN SMITH", "0", "SPRINGFIELD, IL", "100", "60", "COLOR", "SECRET", "42", "5",
      "12:00", "LINE ELEVEN, AS IT IS", "1,2", "7", "1.5", "2048", "120", "555-123-4567",
      "12-20-2026", "EXPERT", "Z", "LINE21", "17", "23", "4", "5", "9", "8", "REMOTE",
      "COM1"};
  for (const auto& [line, text] : changes) lines[line - 1] = text;
  return lines;
}

TEST(Callinfo, ReadsEveryLine) {
  DropFixture f;
  f.UseDropLines("CALLINFO.BBS", Callinfo());
  ReadAtStartup(ReadCallinfo);
  const CallerInfo& c = callerInfo;
  EXPECT_EQ(c.userName, "JOHN SMITH");
  EXPECT_EQ(c.userFirstName, "JOHN ");
  EXPECT_EQ(c.userLastName, " SMITH");
  EXPECT_EQ(c.rate, 2400);
  EXPECT_EQ(c.commPort, 1);
  EXPECT_EQ(c.city, "SPRINGFIELD, IL         ");
  EXPECT_EQ(c.securityLevel, 100);
  EXPECT_EQ(c.minutesAtStart, 60);
  EXPECT_EQ(c.ansi, 1);
  EXPECT_EQ(c.userRecord, 42);
  EXPECT_EQ(c.minutesUsed, 5);
  EXPECT_EQ(c.logonTime, "12:00");
  EXPECT_EQ(c.callinfoLine13, 7);
  EXPECT_EQ(c.callinfoLine14, 1.5);
  EXPECT_EQ(c.downloadKLimit, 2048);
  EXPECT_EQ(c.downloadKToday, 120);
  EXPECT_EQ(c.expertMode, "Y");
  EXPECT_EQ(c.callinfoLine21, "LINE21    ");
  EXPECT_EQ(c.timesOn, 17);
  EXPECT_EQ(c.callinfoLine24, 4);
  EXPECT_EQ(c.dataBits, 8);
  EXPECT_EQ(c.nodeNumber, 1);
  EXPECT_EQ(c.pageBell, 0);
  EXPECT_EQ(c.callerAlarm, 0);
  EXPECT_TRUE(DropFixture::PortOpen(1));
}

TEST(Callinfo, RateCodesPortAndModes) {
  struct Case {
    std::map<int, std::string> changes;
    int32_t rate;
    double commPort, ansi, dataBits;
    const char* expertMode;
  } cases[] = {
      {{{2, "1"}}, 300, 1, 1, 8, "Y"},
      {{{2, "2"}, {29, "COM2"}}, 1200, 2, 1, 8, "Y"},
      {{{2, "3"}, {6, "MONO"}}, 9600, 1, 0, 8, "Y"},
      {{{2, "4"}, {27, "7"}}, 19200, 1, 1, 7, "Y"},
      {{{2, "5"}, {19, "NOVICE"}}, 38400, 1, 1, 8, "N"},
      {{{2, "3"}, {28, "LOCAL"}}, 1, 0, 1, 8, "Y"},
  };
  for (const Case& k : cases) {
    DropFixture f;
    f.UseDropLines("CALLINFO.BBS", Callinfo(k.changes));
    ReadAtStartup(ReadCallinfo);
    EXPECT_EQ(callerInfo.rate, k.rate);
    EXPECT_EQ(callerInfo.commPort, k.commPort);
    EXPECT_EQ(callerInfo.ansi, k.ansi);
    EXPECT_EQ(callerInfo.dataBits, k.dataBits);
    EXPECT_EQ(callerInfo.expertMode, k.expertMode);
  }
}

// Code 6 is one past the table's last, so nothing sets the rate and opening the port ends the
// session.
TEST(Callinfo, UnknownRateCodeLeavesRateZeroAndThePortFails) {
  DropFixture f;
  f.UseDropLines("CALLINFO.BBS", Callinfo({{2, "6"}}));
  int code = -1;
  EXPECT_TRUE(EndsSession([] { ReadAtStartup(ReadCallinfo); }, &code));
  EXPECT_EQ(code, 0);
  EXPECT_EQ(callerInfo.rate, 0);
  EXPECT_NE(f.LocalText().find("opening comm port"), std::string::npos) << f.LocalText();
}

TEST(Callinfo, ShortFileEndsTheStart) {
  DropFixture f;
  std::vector<std::string> lines = Callinfo();
  // One line short of the least, so just the port line is missing.
  lines.resize(28);
  f.UseDropLines("CALLINFO.BBS", lines);
  EXPECT_TRUE(EndsSession([] { ReadAtStartup(ReadCallinfo); }));
  EXPECT_NE(f.LocalText().find("ends after line 28; CALLINFO.BBS needs 29 lines!"),
            std::string::npos)
      << f.LocalText();
}

TEST(Callinfo, WriteBackKeepsEveryLineFrom29On) {
  DropFixture f;
  // LOCAL keeps a port out of the test, and 99999 would not survive a 16-bit count.
  std::vector<std::string> lines = Callinfo({{28, "LOCAL"}, {22, "99999"}});
  for (int n = 30; n <= 45; ++n) lines.push_back("EXTRA LINE " + std::to_string(n));
  f.UseDropLines("CALLINFO.BBS", lines);
  ReadAtStartup(ReadCallinfo);
  callerInfo.ansi = 0;
  callerInfo.expertMode = "N";
  f.session().clock().Advance(10 * 60);  // 50 minutes left
  WriteBackCallinfo();

  std::vector<std::string> expected = {
      "JOHN SMITH", " 0 ", "SPRINGFIELD, IL         ", " 100 ", " 50 ", "MONO",
      "SECRET      ", " 42 ", " 5 ", "12:00", "LINE ELEVEN, AS IT IS",
      "1,2", " 7 ", " 1.5 ", " 2048 ", " 120 ", "555-123-4567 ",
      "12-20-2026          ", "NOVICE", "Z    ", "LINE21    ", " 99999 ", " 23 ", " 4 ",
      " 5 ", " 9 ", " 8", "LOCAL", "COM1"};
  for (int n = 30; n <= 45; ++n) expected.push_back("EXTRA LINE " + std::to_string(n));
  EXPECT_EQ(DropFixture::ReadLines("CALLINFO.BBS"), expected);
}

TEST(Callinfo, WriteBackLeavesAGoneFileGone) {
  DropFixture f;
  f.UseDropLines("CALLINFO.BBS", Callinfo({{28, "LOCAL"}}));
  ReadAtStartup(ReadCallinfo);
  // Removed after the read, so the write-back finds no old lines and must not make a new file.
  std::filesystem::remove("CALLINFO.BBS");
  WriteBackCallinfo();
  EXPECT_FALSE(DropFixture::Exists("CALLINFO.BBS"));
  EXPECT_NE(f.LocalText().find("is gone"), std::string::npos) << f.LocalText();
}

}  // namespace
