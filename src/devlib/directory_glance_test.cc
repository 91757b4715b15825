#include "devlib/directory_glance.h"

#include <gtest/gtest.h>
#include <sys/file.h>

#include <string>

#include "devlib/directory_reader.h"
#include "devlib/dos.h"
#include "devlib/files.h"
#include "testsupport/temp_dir.h"

namespace {

// A door directory that a thousand nodes share, with a file the sysop gave
// in small letters.
void ManyNodes() {
  for (int n = 1; n <= 1000; ++n) {
    TempDirCwd::Write("N" + std::to_string(n) + "DOOR.SYS", "");
    TempDirCwd::Write("ZEDEZU" + std::to_string(n) + ".CFG", "");
  }
  TempDirCwd::Write("ZEDEZU.CFG", "");
  TempDirCwd::Write("zedezu.ini", "");
}

// What a start looks up, and the listings it takes.
int StartLookups() {
  const int before = DirectoryReader::Listings();
  EXPECT_EQ(ResolveName("ZEDEZU.CFG"), "ZEDEZU.CFG");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ResolveName("ZEDEZU.RDO"), "ZEDEZU.RDO");
  EXPECT_TRUE(FileIsThere("ZEDEZU*.CFG"));
  EXPECT_FALSE(FileIsThere("ZEDEZU.LCQ"));
  RemoveStaleTemporaries(".");
  return DirectoryReader::Listings() - before;
}

TEST(DirectoryGlance, OneListingAnswersTheNamesThatAreNotThere) {
  TempDirCwd dir;
  ManyNodes();
  EXPECT_GE(StartLookups(), 5);
  {
    DirectoryGlanceScope glance;
    EXPECT_EQ(StartLookups(), 1);
    // A name there in another spelling is still found (by a listing).
    EXPECT_EQ(ResolveName("ZEDEZU.INI"), "zedezu.ini");
  }
  EXPECT_GE(StartLookups(), 5);  // closed with its scope
}

TEST(DirectoryGlance, AKilledWritesTemporaryFileIsStillSweptAway) {
  TempDirCwd dir;
  ManyNodes();
  const std::string stale = ".ZEDEZU.SCO.zedezu-AbC123";
  TempDirCwd::Write(stale, "half");
  DirectoryGlanceScope glance;
  EXPECT_EQ(ResolveName("ZEDEZU.RDO"), "ZEDEZU.RDO");
  RemoveStaleTemporaries(".");
  EXPECT_FALSE(FileIsThere(stale));
}

}  // namespace
