#include "termio/error_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport/temp_dir.h"

namespace {

// A record is its two lines whatever the notice quotes: a CR LF would forge
// a record, an ESC act on the terminal the log is read on. ERROR.LOG is
// CP437: its letters from 128 up (the caller's name) stay as they are.
TEST(ErrorLog, ARecordIsTwoLinesWithItsControlsShown) {
  TempDirCwd dir;
  std::vector<std::string> problems;
  AppendErrorLog(BuildErrorLogHeader("01-03-2027", "23:40", "J\x8EGER\x1b[2J"),
                 "refused x.pkt\r\n******* 01-01-2027 00:00 SYSOP\r\n       ERROR-forged\x9b" "1m\x07", &problems);
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(TempDirCwd::Read("ERROR.LOG"),
            "******* 01-03-2027 23:40 J\x8EGER^[[2J\r\n"
            "       ERROR-refused x.pkt^M^J******* 01-01-2027 00:00 SYSOP^M^J       ERROR-forged\x9b" "1m^G\r\n");
}

}  // namespace
