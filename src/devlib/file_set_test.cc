#include "devlib/file_set.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "testsupport/file_faults.h"
#include "testsupport/temp_dir.h"

namespace {

namespace fs = std::filesystem;

int Entries() {
  return static_cast<int>(std::distance(fs::directory_iterator("."), fs::directory_iterator()));
}

TEST(FileSet, ReplacesAllOrNothing) {
  TempDirCwd dir;
  TempDirCwd::Write("A", "old a");
  TempDirCwd::Write("B", "old b");
  std::string err;
  ASSERT_TRUE(ReplaceFileSet({{"A", "new a"}, {"B", "new b"}, {"C", "new c"}}, "SET.RDO", &err)) << err;
  EXPECT_EQ(TempDirCwd::Read("A"), "new a");
  EXPECT_EQ(TempDirCwd::Read("C"), "new c");
  EXPECT_EQ(Entries(), 3);  // no record, no temporary file

  // The last one cannot be written: none of them changes.
  fs::create_directory("D");
  EXPECT_FALSE(ReplaceFileSet({{"A", "newer a"}, {"D", "d"}}, "SET.RDO", &err));
  EXPECT_EQ(err, "cannot write D: Is a directory");
  EXPECT_EQ(TempDirCwd::Read("A"), "new a");
  EXPECT_EQ(Entries(), 4);
}

// What a change killed after its record was in place leaves: the record,
// the temporary files not yet renamed, the files already renamed.
TEST(FileSet, ReplayFinishesARecordedChangeOfTheNamedFilesOnly) {
  TempDirCwd dir;
  TempDirCwd::Write("A", "new a");  // renamed before the kill
  TempDirCwd::Write("B", "old b");
  TempDirCwd::Write(".B.zedezu-Xy12ab", "new b");
  TempDirCwd::Write("C", "old c");
  TempDirCwd::Write(".C.zedezu-Zz99zz", "not ours");
  TempDirCwd::Write("SET.RDO",
                    "ZEDEZU REDO 1\r\nA\t.A.zedezu-Gone00\r\nB\t.B.zedezu-Xy12ab\r\nC\t.C.zedezu-Zz99zz\r\n"
                    "B\t../B\r\n");
  bool replayed = false;
  std::string err;
  ASSERT_TRUE(ReplayFileSet("SET.RDO", {"A", "B"}, &replayed, &err)) << err;
  EXPECT_TRUE(replayed);
  EXPECT_EQ(TempDirCwd::Read("A"), "new a");
  EXPECT_EQ(TempDirCwd::Read("B"), "new b");
  EXPECT_EQ(TempDirCwd::Read("C"), "old c");
  EXPECT_FALSE(TempDirCwd::Exists("SET.RDO"));

  // Nothing to do; and a record that is not one is removed with a word.
  ASSERT_TRUE(ReplayFileSet("SET.RDO", {"A", "B"}, &replayed, &err));
  EXPECT_FALSE(replayed);
  TempDirCwd::Write("SET.RDO", "garbage\r\nA\t.C.zedezu-Zz99zz\r\n");
  EXPECT_FALSE(ReplayFileSet("SET.RDO", {"A", "B"}, &replayed, &err));
  EXPECT_EQ(err, "SET.RDO is no record of an unfinished change; it was removed");
  EXPECT_FALSE(TempDirCwd::Exists("SET.RDO"));
  EXPECT_EQ(TempDirCwd::Read("A"), "new a");
}

// A rename the directory refuses (no write permission) leaves the record and
// its temporary file; once the directory takes it, the next replay finishes.
TEST(FileSet, ReplayKeepsTheRecordOfARenameThatFails) {
  TempDirCwd dir;
  TempDirCwd::Write("B", "old b");
  TempDirCwd::Write(".B.zedezu-Xy12ab", "new b");
  TempDirCwd::Write("SET.RDO", "ZEDEZU REDO 1\r\nB\t.B.zedezu-Xy12ab\r\n");
  chmod(".", 0555);
  bool replayed = false;
  std::string err;
  {
    Unprivileged nobody;
    EXPECT_FALSE(ReplayFileSet("SET.RDO", {"B"}, &replayed, &err));
  }
  chmod(".", 0700);
  EXPECT_EQ(err, "cannot finish the change of B: Permission denied");
  EXPECT_TRUE(TempDirCwd::Exists("SET.RDO"));
  EXPECT_EQ(TempDirCwd::Read("B"), "old b");
  EXPECT_TRUE(TempDirCwd::Exists(".B.zedezu-Xy12ab"));

  ASSERT_TRUE(ReplayFileSet("SET.RDO", {"B"}, &replayed, &err)) << err;
  EXPECT_TRUE(replayed);
  EXPECT_EQ(TempDirCwd::Read("B"), "new b");
  EXPECT_FALSE(TempDirCwd::Exists("SET.RDO"));
}

// A created set is there once its marker is: a creation that fails puts no
// marker in place, whatever files before it it has written.
TEST(FileSet, CreationPutsTheMarkerLastAndOnlyWhenAllTheOthersAreIn) {
  TempDirCwd dir;
  std::string err;
  ASSERT_TRUE(CreateFileSet({{"A", "a"}, {"B", "b"}, {"MARK", "m"}}, &err)) << err;
  EXPECT_EQ(TempDirCwd::Read("A"), "a");
  EXPECT_EQ(TempDirCwd::Read("MARK"), "m");
  EXPECT_EQ(Entries(), 3);

  fs::remove("MARK");
  fs::create_directory("D");
  EXPECT_FALSE(CreateFileSet({{"A", "again"}, {"D", "d"}, {"MARK", "m"}}, &err));
  EXPECT_EQ(err, "cannot write D: Is a directory");
  EXPECT_FALSE(TempDirCwd::Exists("MARK"));
  EXPECT_EQ(Entries(), 3);  // A, B and D: no temporary file is left
}

}  // namespace
