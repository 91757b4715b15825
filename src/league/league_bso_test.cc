/*
 * Runs the hand-over against real files in a temporary working directory and compares the flow
 * files byte for byte. The cases cover the path made from an address, adding to a flow file that
 * has lines already, a flag held by someone else, and folders that are made or missing.
 */
#include "league/league_bso.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "testsupport/temp_dir.h"

namespace {

// In hex 153 is 99, 10 is a, 21 is 15 and 100 is 64. The slash after "out" must not show in the
// result.
TEST(FlowBase, NamesTheNodeInHexBesideItsZoneAndPoint) {
  struct Case {
    FidoAddress to;
    const char* base;
  } cases[] = {
      {{1, 153, 10, 0}, "out/0099000a"},
      {{1, 153, 10, 2}, "out/0099000a.pnt/00000002"},
      {{21, 1, 100, 0}, "out.015/00010064"},
  };
  for (const Case& c : cases) EXPECT_EQ(FlowBase("out/", 1, c.to), c.base);
}

class HandOver : public ::testing::Test {
 protected:
  // dir_ is a member and so is constructed before this body runs, which puts "out" inside the
  // temporary directory.
  HandOver() { mkdir("out", 0755); }
  std::string Absolute(const std::string& name) { return dir_.path() + "/" + name; }
  TempDirCwd dir_;
  std::string err_;
};

TEST_F(HandOver, AddsALineBesideWhatTheFlowFileHeldAndReleasesTheFlag) {
  // A tosser's line without its line end, already there.
  TempDirCwd::Write("out/00010002.flo", "^/var/spool/ftn/out/0000abcd.pkt");
  const FidoAddress to{1, 1, 2, 0};
  ASSERT_EQ(HandOverFile("out", 1, to, Flavour::kNormal, "p1.zlp", "one", &err_), HandOverStatus::kDone) << err_;
  // The same name with new contents: the file must change while the flow file keeps a single line
  // for it.
  ASSERT_EQ(HandOverFile("out", 1, to, Flavour::kNormal, "p1.zlp", "one again", &err_), HandOverStatus::kDone);
  // The hold flavour has a flow file of its own, so p2 must not appear in the .flo.
  ASSERT_EQ(HandOverFile("out", 1, to, Flavour::kHold, "p2.zlp", "two", &err_), HandOverStatus::kDone);
  EXPECT_EQ(TempDirCwd::Read("out/00010002.flo"),
            "^/var/spool/ftn/out/0000abcd.pkt\n^" + Absolute("out/p1.zlp") + "\n");
  EXPECT_EQ(TempDirCwd::Read("out/00010002.hlo"), "^" + Absolute("out/p2.zlp") + "\n");
  EXPECT_EQ(TempDirCwd::Read("out/p1.zlp"), "one again");
  EXPECT_FALSE(TempDirCwd::Exists("out/00010002.bsy"));
}

TEST_F(HandOver, ABusyFlagLeavesEverythingAsFound) {
  TempDirCwd::Write("out/00010002.bsy", "binkd");
  TempDirCwd::Write("out/00010002.flo", "^/x/y.pkt\n");
  EXPECT_EQ(HandOverFile("out", 1, {1, 1, 2, 0}, Flavour::kNormal, "p1.zlp", "one", &err_), HandOverStatus::kBusy);
  EXPECT_EQ(TempDirCwd::Read("out/00010002.flo"), "^/x/y.pkt\n");
  // A flag that the call did not take must stay, with its contents.
  EXPECT_EQ(TempDirCwd::Read("out/00010002.bsy"), "binkd");
  EXPECT_FALSE(TempDirCwd::Exists("out/p1.zlp"));
}

TEST_F(HandOver, MakesAPointsFolderButNeedsTheOutbound) {
  ASSERT_EQ(HandOverFile("out", 1, {1, 1, 2, 5}, Flavour::kHold, "p.zlp", "x", &err_), HandOverStatus::kDone) << err_;
  EXPECT_EQ(TempDirCwd::Read("out/00010002.pnt/00000005.hlo"), "^" + Absolute("out/00010002.pnt/p.zlp") + "\n");
  // The outbound of the own zone is not made on demand, so taking the busy flag fails, and the
  // reason names the path.
  EXPECT_EQ(HandOverFile("missing", 1, {1, 1, 2, 0}, Flavour::kNormal, "p.zlp", "x", &err_), HandOverStatus::kFailed);
  EXPECT_NE(err_.find("missing"), std::string::npos) << err_;
}

}  // namespace
