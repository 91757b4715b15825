#include "devlib/directory_reader.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <string>

#include "testsupport/temp_dir.h"

namespace {

// More names than one buffer of the reader holds: every one comes back once,
// with "." and "..", whatever the number of reads it takes.
TEST(DirectoryReader, ListsEveryEntryAcrossManyReads) {
  TempDirCwd dir;
  std::set<std::string> made;
  for (int i = 0; i < 300; ++i) {
    std::string name = "a-rather-long-file-name-for-the-listing-" + std::to_string(i);
    TempDirCwd::Write(name, "");
    made.insert(name);
  }
  made.insert(".");
  made.insert("..");
  DirectoryReader d("");
  ASSERT_TRUE(d.Open());
  std::multiset<std::string> seen;
  while (const char* name = d.Next()) seen.insert(name);
  EXPECT_EQ(std::set<std::string>(seen.begin(), seen.end()), made);
  EXPECT_EQ(seen.size(), made.size());
  EXPECT_EQ(d.Next(), nullptr);
  // The small buffer once, then the large one, which the 300 entries (19 kB)
  // fit: about as many reads as readdir's 32 KiB buffer takes, where the
  // small buffer alone would take ten.
  EXPECT_LE(d.Reads(), 4);
}

TEST(DirectoryReader, ASmallDirectoryTakesOneReadAndTheEnd) {
  TempDirCwd dir;
  for (int i = 0; i < 10; ++i) TempDirCwd::Write("FILE" + std::to_string(i), "");
  DirectoryReader d("");
  int names = 0;
  while (d.Next()) ++names;
  EXPECT_EQ(names, 12);
  EXPECT_EQ(d.Reads(), 2);
}

TEST(DirectoryReader, AMissingDirectoryDoesNotOpen) {
  TempDirCwd dir;
  DirectoryReader d("no-such-directory");
  EXPECT_FALSE(d.Open());
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(d.Next(), nullptr);
}

}  // namespace
