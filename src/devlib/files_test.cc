#include "devlib/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class FilesDir : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/files_test.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string At(const std::string& name) const { return dir_ + "/" + name; }
  int Entries() const {
    return static_cast<int>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
  }
  std::string dir_;
};

TEST_F(FilesDir, WriteFileAtomicCreatesAndReplacesWholeFiles) {
  std::string err;
  ASSERT_TRUE(WriteFileAtomic(At("ZEDEZU.SCO"), "first\r\n", &err)) << err;
  std::string got;
  ASSERT_TRUE(ReadWholeFile(At("zedezu.sco"), &got, &err)) << err;
  EXPECT_EQ(got, "first\r\n");

  // An existing file is found by its DOS name, replaced in place and keeps
  // its permission bits; no temporary file is left behind.
  fs::rename(At("ZEDEZU.SCO"), At("zedezu.sco"));
  chmod(At("zedezu.sco").c_str(), 0640);
  std::string big(100000, '\xDB');
  ASSERT_TRUE(WriteFileAtomic(At("ZEDEZU.SCO"), big, &err)) << err;
  ASSERT_TRUE(ReadWholeFile(At("zedezu.sco"), &got, &err));
  EXPECT_EQ(got, big);
  struct stat st;
  ASSERT_EQ(stat(At("zedezu.sco").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Entries(), 1);

  // Through a symbolic link the target is replaced and the link stays.
  fs::create_symlink(At("zedezu.sco"), At("LINK.SCO"));
  ASSERT_TRUE(WriteFileAtomic(At("LINK.SCO"), "third", &err)) << err;
  EXPECT_TRUE(fs::is_symlink(At("LINK.SCO")));
  ASSERT_TRUE(ReadWholeFile(At("zedezu.sco"), &got, &err));
  EXPECT_EQ(got, "third");
}

TEST_F(FilesDir, FailuresSayWhichFileAndLeaveNothing) {
  std::string err;
  EXPECT_FALSE(WriteFileAtomic(At("NODIR/X.SCO"), "data", &err));
  EXPECT_EQ(err, "cannot write " + At("NODIR/X.SCO") + ": No such file or directory");
  EXPECT_FALSE(WriteFileAtomic(dir_, "data", &err));
  EXPECT_EQ(err, "cannot write " + dir_ + ": Is a directory");
  EXPECT_EQ(Entries(), 0);

  std::string got = "untouched";
  EXPECT_FALSE(ReadWholeFile(At("MISSING.TXT"), &got, &err));
  EXPECT_EQ(err, "cannot open " + At("MISSING.TXT") + ": No such file or directory");
  EXPECT_EQ(got, "untouched");
  EXPECT_FALSE(ReadWholeFile(dir_, &got, &err));
  EXPECT_EQ(err, "cannot read " + dir_ + ": Is a directory");
}

TEST_F(FilesDir, FileLockExcludesASecondHolderUntilReleased) {
  std::string err;
  FileLock first;
  ASSERT_TRUE(first.Acquire(At("ZEDEZU.LCK"), 1, 0, &err)) << err;
  EXPECT_TRUE(first.Held());
  {
    // flock locks belong to the open file, so a second open conflicts even
    // within one process, as another node's would.
    FileLock second;
    EXPECT_FALSE(second.Acquire(At("zedezu.lck"), 3, 1, &err));
    EXPECT_FALSE(second.Held());
    EXPECT_EQ(err, At("zedezu.lck") + " is held by another node");
    first.Release();
    EXPECT_TRUE(second.Acquire(At("zedezu.lck"), 1, 0, &err)) << err;
  }  // released when it goes
  EXPECT_TRUE(first.Acquire(At("ZEDEZU.LCK"), 1, 0, &err)) << err;
  EXPECT_EQ(Entries(), 1);

  FileLock nowhere;
  EXPECT_FALSE(nowhere.Acquire(At("NODIR/X.LCK"), 1, 0, &err));
  EXPECT_EQ(err, "cannot open lock file " + At("NODIR/X.LCK") + ": No such file or directory");
}

}  // namespace
