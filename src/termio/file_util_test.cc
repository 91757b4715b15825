#include "termio/file_util.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "records/door_config.h"
#include "testsupport/session.h"

namespace {

namespace fs = std::filesystem;

// A remote session working in a scratch directory.
class FileUtil : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/file_util_test.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    old_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  static std::string Contents(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
  TestSession s_{/*remote=*/true};
  fs::path dir_, old_;
};

TEST_F(FileUtil, InputOfAMissingFileSaysSoOnceAndOpensNothing) {
  kitTexts.missingFileText = "File Not Found...";
  int n = 99;
  OpenFile("ZEDEZU.SCO", "I", 0, 0, n);
  EXPECT_EQ(n, -1);
  std::string received = s_.CallerReceived();
  EXPECT_EQ(Count(received, "File Not Found..."), 1);
  EXPECT_NE(received.find('\a'), std::string::npos);
  EXPECT_FALSE(fs::exists("ZEDEZU.SCO"));
  OpenFile("ERROR.LOG", "A", 0, 0, n);
  EXPECT_EQ(n, 1);  // the failed open took no number
}

TEST_F(FileUtil, ModesOpenUnderTheLowestFreeNumber) {
  int out = 0, app = 0;
  OpenFile("ERROR.LOG", "O", 0, 0, out);
  ASSERT_EQ(out, 1);
  std::fputs("ONE\r\n", FileStream(out));
  CloseFile(out);
  EXPECT_EQ(FileStream(out), nullptr);

  OpenFile("error.log", "A", 1, 0, app);  // shared: the same open on Linux
  ASSERT_EQ(app, 1);
  std::fputs("TWO\r\n", FileStream(app));

  int in = 0;
  doorConfig.networkMode = 1;
  OpenFile("Error.Log", "I", 1, 0, in);
  ASSERT_EQ(in, 2);
  CloseFile(app);
  char line[16] = {};
  ASSERT_NE(std::fgets(line, sizeof line, FileStream(in)), nullptr);
  EXPECT_STREQ(line, "ONE\r\n");
  EXPECT_EQ(Contents("ERROR.LOG"), "ONE\r\nTWO\r\n");
  EXPECT_FALSE(fs::exists("error.log"));  // found by its DOS name, not created anew

  int rnd = 0, more = 0;
  OpenFile("ZEDEZU.HSC", "R", 0, 64, rnd);  // missing: created for reading and writing
  EXPECT_EQ(rnd, 1);
  std::fputs("RECORD", FileStream(rnd));
  std::rewind(FileStream(rnd));
  ASSERT_NE(std::fgets(line, sizeof line, FileStream(rnd)), nullptr);
  EXPECT_STREQ(line, "RECORD");
  OpenFile("ZEDEZU.HSC", "B", 0, 1, more);  // an existing file is not emptied
  EXPECT_EQ(more, 3);
  EXPECT_EQ(Contents("ZEDEZU.HSC"), "RECORD");

  int odd = 0;
  OpenFile("ODD.DAT", "X", 0, 0, odd);  // no such mode: the free number, nothing open
  EXPECT_EQ(odd, 4);
  EXPECT_EQ(FileStream(odd), nullptr);
  EXPECT_FALSE(fs::exists("ODD.DAT"));

  FileUtilResetForTests();
  OpenFile("ZEDEZU.HSC", "I", 0, 0, odd);
  EXPECT_EQ(odd, 1);
}

TEST_F(FileUtil, AnOpenTheSystemRefusesGivesNoNumber) {
  int n = 0;
  OpenFile("NODIR\\ERROR.LOG", "A", 0, 0, n);
  EXPECT_EQ(n, -1);
  fs::create_directory("SCORES");
  OpenFile("scores", "I", 0, 0, n);  // a directory is no data file
  EXPECT_EQ(n, -1);
  bool shown = false;
  for (int row = 1; row <= 23; ++row) {
    shown = shown || s_.ScreenRow(row).find("Cannot open NODIR\\ERROR.LOG") != std::string::npos;
  }
  EXPECT_TRUE(shown);
  EXPECT_EQ(s_.CallerReceived().find("Cannot open"), std::string::npos);  // sysop only
}

}  // namespace
