#include "termio/shell.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "devlib/clock.h"
#include "devlib/console.h"
#include "devlib/video.h"
#include "records/door_config.h"
#include "records/kit_state.h"
#include "termio/input.h"
#include "termio/key_wait.h"
#include "termio/output.h"
#include "testsupport/file_faults.h"
#include "testsupport/scripted_clock.h"
#include "testsupport/session.h"
#include "testsupport/temp_dir.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string PageBytes(uint16_t segment) {
  const uint8_t* m = VideoSegmentMemory(segment);
  return std::string(reinterpret_cast<const char*>(m), kScreenBytes);
}

int RowWith(TestSession& s, const std::string& text) {
  for (int r = 1; r <= 25; ++r) {
    if (s.ScreenRow(r).find(text) != std::string::npos) return r;
  }
  return 0;
}

// Each test runs in a directory of its own, where "QV40.BSV" is written.
class Shell : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = fs::current_path();
    char tmpl[] = "/tmp/zedezu-shell-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    fs::current_path(dir_);
    oldShell_ = std::getenv("SHELL") ? std::getenv("SHELL") : "";
  }
  void TearDown() override {
    fs::current_path(saved_);
    fs::remove_all(dir_);
    setenv("SHELL", oldShell_.c_str(), 1);
  }
  void UseShell(const std::string& body) {
    fs::path script = dir_ / "shell.sh";
    std::ofstream(script) << "#!/bin/sh\n" << body;
    fs::permissions(script, fs::perms::owner_all);
    setenv("SHELL", script.c_str(), 1);
  }

  fs::path saved_, dir_;
  std::string oldShell_;
};

TEST_F(Shell, SavesTheScreenForTheVisitAndBringsItBack) {
  TestSession s(/*remote=*/true);
  // The sysop's session copies the image, marks its first cell, and looks
  // whether the caller's line reached it.
  UseShell(
      "cp QV40.BSV seen.bsv\n"
      "printf Z | dd of=QV40.BSV bs=1 seek=7 conv=notrunc 2>/dev/null\n"
      "n=${ZEDEZU_COM1#fd:}\n"
      "if [ -e /proc/$$/fd/$n ]; then echo leaked > leak.txt; fi\n");
  PrintText("Menu line", 1);
  double deadline = TheClock().MonotonicSeconds() + 10;

  DosShell(deadline);

  EXPECT_FALSE(fs::exists("QV40.BSV"));
  EXPECT_FALSE(fs::exists("leak.txt"));
  std::string image = ReadFile("seen.bsv");
  ASSERT_EQ(image.size(), 4007u);
  EXPECT_EQ(image.substr(0, 7), std::string("\xFD\x00\xB8\x00\x00\xA0\x0F", 7));

  // The screen as it was saved (the wait message included), with the mark
  // made in the file: it came back from the file.
  int waitRow = RowWith(s, "Sysop has exited to DOS, please wait...");
  ASSERT_GT(waitRow, 0);
  std::string body = image.substr(7);
  body[0] = 'Z';
  EXPECT_EQ(PageBytes(kColourSegment).substr(0, waitRow * 160), body.substr(0, waitRow * 160));
  EXPECT_EQ(s.ScreenRow(1).substr(0, 9), "Zenu line");
  EXPECT_GT(RowWith(s, "Thank you for waiting!"), waitRow);

  EXPECT_DOUBLE_EQ(deadline, TheClock().MonotonicSeconds() + 300);
  std::string got = s.CallerReceived();
  EXPECT_NE(got.find("\r\n\r\n\x1b[1;36;40mSysop has exited to DOS, please wait...\r\n"), std::string::npos);
  EXPECT_NE(got.find("\r\n\r\n\x1b[1;36;40mThank you for waiting!\r\n"), std::string::npos);
}

TEST_F(Shell, F5DuringAWaitGivesTheFullAllowanceAgain) {
  TestSession s;
  UseShell("exit 0\n");
  ScriptedClock clock;
  kitTexts.closingLine1 = "Bye";  // a goodbye without pauses
  clock.At(290, [&] { s.SysopTypes(ExtendedKey(kScanF5)); });
  EXPECT_TRUE(EndsSession([] { GetInput("? ", 0, 0, 7); }));
  EXPECT_DOUBLE_EQ(clock.Elapsed(), 590);
  EXPECT_FALSE(fs::exists("QV40.BSV"));
}

TEST_F(Shell, MonochromeImageRoundTrip) {
  TestSession s;
  doorConfig.videoSegment = kMonoSegment;
  uint8_t* mono = VideoSegmentMemory(kMonoSegment);
  for (int i = 0; i < kScreenBytes; ++i) mono[i] = static_cast<uint8_t>(i * 7);
  std::string before = PageBytes(kMonoSegment);
  std::string colour = PageBytes(kColourSegment);

  ASSERT_TRUE(SaveScreen());
  EXPECT_EQ(ReadFile("QV40.BSV").substr(1, 2), std::string("\x00\xB0", 2));
  for (int i = 0; i < kScreenBytes; ++i) mono[i] = 0;
  EXPECT_TRUE(RestoreScreen());

  EXPECT_EQ(PageBytes(kMonoSegment), before);
  EXPECT_EQ(PageBytes(kColourSegment), colour);
  EXPECT_FALSE(fs::exists("QV40.BSV"));
}

// A file altered or cut short while the shell ran is refused: nothing is
// copied anywhere, and the file is gone all the same.
TEST_F(Shell, RestoreRefusesABadImage) {
  TestSession s;
  std::string body(kScreenBytes, 'q');
  const std::vector<std::pair<const char*, std::string>> files = {
      {"signature", std::string("\xFC\x00\xB8\x00\x00\xA0\x0F", 7) + body},
      {"past the segment", std::string("\xFD\x00\xB8\x00\x3F\xA0\x0F", 7) + body},
      {"short body", std::string("\xFD\x00\xB8\x00\x00\xA0\x0F", 7) + body.substr(0, 100)},
      {"not video memory", std::string("\xFD\x00\x00\x00\x00\xA0\x0F", 7) + body},
      {"header cut", std::string("\xFD\x00\xB8", 3)},
  };
  for (const auto& [name, contents] : files) {
    SCOPED_TRACE(name);
    std::ofstream("QV40.BSV", std::ios::binary) << contents;
    std::string colour = PageBytes(kColourSegment), mono = PageBytes(kMonoSegment);
    EXPECT_FALSE(RestoreScreen());
    EXPECT_EQ(PageBytes(kColourSegment), colour);
    EXPECT_EQ(PageBytes(kMonoSegment), mono);
    EXPECT_FALSE(fs::exists("QV40.BSV"));
  }
  EXPECT_FALSE(RestoreScreen());  // no file at all
}

TEST_F(Shell, AnUnwritableImageKeepsTheScreenInMemory) {
  TestSession s;
  UseShell("exit 0\n");
  fs::create_directory("QV40.BSV");  // cannot be opened for writing, even by root
  PrintText("Menu line", 1);
  double deadline = 0;

  DosShell(deadline);

  EXPECT_EQ(s.ScreenRow(1).substr(0, 9), "Menu line");
  EXPECT_GT(RowWith(s, "QV40.BSV could not be written (cannot write QV40.BSV: Is a directory)"), 0);
  EXPECT_GT(RowWith(s, "Thank you for waiting!"), 0);
  EXPECT_DOUBLE_EQ(deadline, TheClock().MonotonicSeconds() + 300);
}

// A full disk (here a file-size limit) while the screen is saved: the sysop
// is told why, the screen comes back from memory, an old image stays whole.
TEST_F(Shell, AFullDiskKeepsTheScreenInMemoryAndTheOldImageWhole) {
  TestSession s;
  UseShell("exit 0\n");
  const std::string old(32, 'o');
  TempDirCwd::Write("QV40.BSV", old);
  PrintText("Menu line", 1);
  double deadline = 0;
  {
    FileSizeLimit limit(1000);
    DosShell(deadline);
  }
  EXPECT_EQ(s.ScreenRow(1).substr(0, 9), "Menu line");
  EXPECT_GT(RowWith(s, "QV40.BSV could not be written (cannot write QV40.BSV: File too large)"), 0);
  EXPECT_EQ(TempDirCwd::Read("QV40.BSV"), old);
}

}  // namespace
