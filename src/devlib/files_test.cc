#include "devlib/files.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "testsupport/file_faults.h"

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
  void Put(const std::string& name, const std::string& contents) const {
    std::ofstream(At(name), std::ios::binary) << contents;
  }
  std::string Get(const std::string& name) const {
    std::string got, err;
    EXPECT_TRUE(ReadWholeFile(At(name), &got, &err)) << err;
    return got;
  }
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
  ASSERT_TRUE(ReadWholeFile(At("zedezu.sco"), &got, &err, big.size()));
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

// A replacement that only this machine's readers need (no flush): made or
// replaced whole as above, the old file gone from the directory, a reader
// that had the old one open still reading all of it.
TEST_F(FilesDir, AReplacementForReadersIsWholeAndLeavesNothingBehind) {
  std::string err;
  ASSERT_TRUE(WriteFileAtomicOrInPlace(At("DOOR.SYS"), "first\r\n", &err, Flush::kForReaders)) << err;
  EXPECT_EQ(Get("DOOR.SYS"), "first\r\n");
  chmod(At("DOOR.SYS").c_str(), 0640);
  std::ifstream reader(At("DOOR.SYS"), std::ios::binary);
  fs::create_symlink(At("DOOR.SYS"), At("LINK.SYS"));
  ASSERT_TRUE(WriteFileAtomicOrInPlace(At("LINK.SYS"), "second\r\n", &err, Flush::kForReaders)) << err;
  EXPECT_EQ(Get("DOOR.SYS"), "second\r\n");
  EXPECT_TRUE(fs::is_symlink(At("LINK.SYS")));
  struct stat st;
  ASSERT_EQ(stat(At("DOOR.SYS").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Entries(), 2);
  std::string old((std::istreambuf_iterator<char>(reader)), std::istreambuf_iterator<char>());
  EXPECT_EQ(old, "first\r\n");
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

// Whatever sits under a name: a FIFO or a device is refused at once (never
// waited on), a file past the bound is reported, not read whole.
TEST_F(FilesDir, ReadsOnlyRegularFilesWithinTheirBound) {
  alarm(10);  // a read that waits on the FIFO fails the test instead of hanging it
  ASSERT_EQ(mkfifo(At("DOOR.SYS").c_str(), 0666), 0);
  fs::create_symlink("/dev/zero", At("ZEDEZU.CFG"));
  Put("ZEDEZU.SCR", std::string(kSmallFileLimit + 1, 'x'));
  struct {
    const char* name;
    std::string error;
  } cases[] = {
      {"DOOR.SYS", "cannot read " + At("DOOR.SYS") + ": not a regular file"},
      {"ZEDEZU.CFG", "cannot read " + At("ZEDEZU.CFG") + ": not a regular file"},
      {"ZEDEZU.SCR", "cannot read " + At("ZEDEZU.SCR") + ": larger than 65536 bytes"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    std::string got = "untouched", err;
    EXPECT_FALSE(ReadWholeFile(At(k.name), &got, &err));
    EXPECT_EQ(err, k.error);
    EXPECT_EQ(got, "untouched");
  }
  std::string got, err;
  EXPECT_TRUE(ReadWholeFile(At("ZEDEZU.SCR"), &got, &err, kSmallFileLimit + 1)) << err;
  alarm(0);
}

// A link is followed to a regular file, or to nothing (the file is made
// there); a FIFO or device at its end is never replaced.
TEST_F(FilesDir, WritesThroughLinksOnlyIntoRegularFiles) {
  std::string err;
  ASSERT_EQ(mkfifo(At("fifo").c_str(), 0666), 0);
  fs::create_symlink(At("fifo"), At("ZANBULL.TXT"));
  EXPECT_FALSE(WriteFileAtomic(At("ZANBULL.TXT"), "bulletin", &err));
  EXPECT_EQ(err, "cannot write " + At("ZANBULL.TXT") + ": not a regular file");
  EXPECT_TRUE(fs::is_fifo(At("fifo")));
  EXPECT_FALSE(WriteFileAtomic(At("fifo"), "bulletin", &err));
  EXPECT_TRUE(fs::is_fifo(At("fifo")));

  // A chain of relative links to a file not made yet in another folder.
  fs::create_directory(At("text"));
  fs::create_symlink("text/BULL.TXT", At("middle"));
  fs::create_symlink("middle", At("ZANBULLC.TXT"));
  ASSERT_TRUE(WriteFileAtomic(At("ZANBULLC.TXT"), "first", &err)) << err;
  ASSERT_TRUE(WriteFileAtomic(At("ZANBULLC.TXT"), "second", &err)) << err;
  EXPECT_TRUE(fs::is_symlink(At("ZANBULLC.TXT")));
  EXPECT_EQ(Get("text/BULL.TXT"), "second");

  fs::create_symlink("loop", At("loop"));
  EXPECT_FALSE(WriteFileAtomic(At("loop"), "x", &err));
  EXPECT_EQ(err, "cannot write " + At("loop") + ": Too many levels of symbolic links");
}

// Temporary files that a killed write left are removed by the next write of
// the same file; one that a live writer holds is not.
TEST_F(FilesDir, LeftoverTemporaryFilesGoButHeldOnesStay) {
  Put(".ZEDEZU.SCO.zedezu-Ab3dE9", "killed");
  Put(".ZEDEZU.SCR.zedezu-Qq1234", "killed too");
  Put(".profile.zedezu", "the sysop's");
  PendingFile live;
  std::string err;
  ASSERT_TRUE(PrepareFile(At("ZEDEZU.HSC"), "live", &live, &err)) << err;

  ASSERT_TRUE(WriteFileAtomic(At("ZEDEZU.SCO"), "new", &err)) << err;
  EXPECT_FALSE(fs::exists(At(".ZEDEZU.SCO.zedezu-Ab3dE9")));
  EXPECT_TRUE(fs::exists(At(".ZEDEZU.SCR.zedezu-Qq1234")));  // another file's
  RemoveStaleTemporaries(dir_);
  EXPECT_FALSE(fs::exists(At(".ZEDEZU.SCR.zedezu-Qq1234")));
  EXPECT_TRUE(fs::exists(live.temp));
  EXPECT_TRUE(fs::exists(At(".profile.zedezu")));
  ASSERT_TRUE(CommitFile(&live, &err)) << err;
  EXPECT_EQ(Get("ZEDEZU.HSC"), "live");
  EXPECT_EQ(Entries(), 3);
}

// A write that meets the file-size limit fails with EFBIG like a full disk:
// the old file stays whole and nothing is left behind.
TEST_F(FilesDir, AWritePastTheFileSizeLimitFailsAndKeepsTheOldFile) {
  Put("DOOR.SYS", "old contents");
  std::string err;
  {
    FileSizeLimit limit(64);
    EXPECT_FALSE(WriteFileAtomic(At("DOOR.SYS"), std::string(100, 'n'), &err));
    EXPECT_EQ(err, "cannot write " + At("DOOR.SYS") + ": File too large");
  }
  EXPECT_EQ(Get("DOOR.SYS"), "old contents");
  EXPECT_EQ(Entries(), 1);
}

// A directory that takes no new file: a text file is rewritten in place
// instead, and put back as it was when even that fails part-way.
TEST_F(FilesDir, ADirectoryWithoutRoomForNewFilesIsRewrittenInPlace) {
  Put("DOOR.SYS", "old contents\r\n");
  chmod(At("DOOR.SYS").c_str(), 0666);
  chmod(dir_.c_str(), 0555);
  std::string err;
  {
    Unprivileged nobody;
    EXPECT_FALSE(WriteFileAtomic(At("DOOR.SYS"), "new", &err));
    EXPECT_EQ(err, "cannot write " + At("DOOR.SYS") + ": no new file can be made in " + dir_ +
                       " (Permission denied)");
    ASSERT_TRUE(WriteFileAtomicOrInPlace(At("DOOR.SYS"), "new\r\n", &err)) << err;
    EXPECT_EQ(Get("DOOR.SYS"), "new\r\n");
    ASSERT_TRUE(WriteFileAtomicOrInPlace(At("DOOR.SYS"), "longer contents\r\n", &err)) << err;
    EXPECT_EQ(Get("DOOR.SYS"), "longer contents\r\n");
    {
      FileSizeLimit limit(32);
      EXPECT_FALSE(WriteFileAtomicOrInPlace(At("DOOR.SYS"), std::string(40, 'n'), &err));
      EXPECT_EQ(err, "cannot write " + At("DOOR.SYS") + ": no new file can be made in " + dir_ +
                         " (Permission denied); cannot rewrite " + At("DOOR.SYS") + " in place: File too large");
    }
    EXPECT_EQ(Get("DOOR.SYS"), "longer contents\r\n");
    // A file that is not there cannot be rewritten.
    EXPECT_FALSE(WriteFileAtomicOrInPlace(At("NEW.TXT"), "x", &err));
    EXPECT_EQ(err, "cannot write " + At("NEW.TXT") + ": no new file can be made in " + dir_ + " (Permission denied)");
  }
  chmod(dir_.c_str(), 0700);
  EXPECT_EQ(Entries(), 1);
}

// A lock file that may not be made is a failure at once, not another node's
// lock; one that exists but may not be written still locks.
TEST_F(FilesDir, ALockFileThatCannotBeMadeIsNoContention) {
  Put("OLD.LCK", "");
  chmod(At("OLD.LCK").c_str(), 0444);
  chmod(dir_.c_str(), 0555);
  std::string err;
  {
    Unprivileged nobody;
    FileLock lock;
    EXPECT_FALSE(lock.Acquire(At("ZEDEZU.LCK"), 100, 10, &err));
    EXPECT_FALSE(lock.Contended());
    EXPECT_EQ(err, "cannot open lock file " + At("ZEDEZU.LCK") + ": Permission denied");
    EXPECT_TRUE(lock.Acquire(At("OLD.LCK"), 1, 0, &err)) << err;
  }
  chmod(dir_.c_str(), 0700);
  ASSERT_EQ(mkfifo(At("FIFO.LCK").c_str(), 0666), 0);
  FileLock fifo;
  EXPECT_FALSE(fifo.Acquire(At("FIFO.LCK"), 1, 0, &err));
  EXPECT_EQ(err, "cannot open lock file " + At("FIFO.LCK") + ": not a regular file");
}

}  // namespace
