#include "devlib/file_move.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "testsupport/other_file_system.h"
#include "testsupport/temp_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(MoveFileTo, MovesWithinAndAcrossFileSystemsAndNeverReplaces) {
  TempDirCwd dir;
  OtherFileSystemDir other(dir.path());
  if (other.path().empty()) GTEST_SKIP() << "no second file system here";
  TempDirCwd::Write("taken", "already here");
  struct Case {
    const char* what;
    std::string from, to;
    bool moved;
    const char* reason;
  } cases[] = {
      {"a rename", dir.path() + "/a", dir.path() + "/a.moved", true, ""},
      {"onto another file system", other.path() + "/b", dir.path() + "/b.moved", true, ""},
      {"to a name that is taken", other.path() + "/c", dir.path() + "/taken", false, "File exists"},
      {"a FIFO", other.path() + "/fifo", dir.path() + "/fifo.moved", false, "not a regular file"},
      {"into a folder that is no folder", other.path() + "/d", dir.path() + "/taken/d", false, "Not a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.from.ends_with("fifo")) {
      ASSERT_EQ(mkfifo(c.from.c_str(), 0600), 0);
    } else {
      TempDirCwd::Write(c.from, std::string(200'000, 'x') + c.what);
      chmod(c.from.c_str(), 0640);
    }
    std::string err;
    EXPECT_EQ(MoveFileTo(c.from, c.to, &err), c.moved) << err;
    EXPECT_NE(err.find(c.reason), std::string::npos) << err;
    EXPECT_EQ(fs::exists(c.from), !c.moved);
    if (c.moved) {
      EXPECT_EQ(TempDirCwd::Read(c.to), std::string(200'000, 'x') + c.what);
      struct stat st;
      ASSERT_EQ(stat(c.to.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, 0640u);
    } else if (!c.to.ends_with("taken")) {
      EXPECT_FALSE(fs::exists(c.to));
    }
  }
  EXPECT_EQ(TempDirCwd::Read("taken"), "already here");
}

}  // namespace
