#include "league/league_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include <string>

#include "league/league_keys.h"
#include "testsupport/temp_dir.h"

namespace {

TEST(FidoAddresses, ReadAndWriteBack) {
  for (const char* good : {"1:153/7", "2:5020/1042.3", "21:1/100"}) {
    FidoAddress a;
    std::string err;
    ASSERT_TRUE(ParseFidoAddress(good, &a, &err)) << good;
    EXPECT_EQ(AddressText(a), good);
  }
  // Among these are a missing separator, zone 0, a point without digits, characters left over and
  // a net of more than six digits.
  for (const char* bad : {"", "1:153", "153/7", "0:1/1", "1:153/7.", "1:153/7 ", "1:1/1x", "1:99999999/1"}) {
    FidoAddress a;
    std::string err;
    EXPECT_FALSE(ParseFidoAddress(bad, &a, &err)) << bad;
  }
}

TEST(LeagueValues, AreCheckedAsTheyAreTaken) {
  const std::string key = "s4vJJu2LBZ16TZJCUn3GzGV4hsj4lLwO8Du6zgvs9aE=";
  LeagueSettings s;
  std::string err;
  const std::pair<std::string, std::string> good[] = {
      {"Name", "fsx-League1"}, {"address", "21:1/100"},   {"COORDINATOR", "21:1/1"},
      {"board", "THE BOARD"},  {"outbound", "/var/out"},  {"inbound", "/in/secure"},
      {"inbound", "/in/insecure"}, {"member", "21:1/1 " + key + " COORD BBS"}};
  for (const auto& [k, v] : good)
    EXPECT_TRUE(SetLeagueValue(&s, k, v, &err)) << k << ": " << err;
  EXPECT_EQ(s.inbound.size(), 2u);
  ASSERT_EQ(s.members.size(), 1u);
  EXPECT_EQ(s.members[0].board, "COORD BBS");
  EXPECT_TRUE(LeagueSettingsProblems(s).empty());
  EXPECT_FALSE(s.IsCoordinator());

  struct Bad {
    std::string key, value, reason;
  } bad[] = {
      {"name", "far-too-long-a-league", "at most 16"}, {"name", "a b", "letters"},
      {"address", "1/2", "FidoNet"},                    {"inbound", "", "empty"},
      {"member", "21:1/1 tooshort X", "44"},            {"member", "21:1/1 " + key, "ADDRESS PUBLICKEY"},
      // The URL alphabet, and 44 characters of 33 bytes: every packet would be refused.
      {"member", "21:1/1 s4vJJu2LBZ16TZJCUn3GzGV4hsj4lLwO8Du6zgv_9aE= X", "standard base64"},
      {"member", "21:1/1 " + std::string(44, 'A') + " X", "32 bytes"},
      {"member", "21:1/1 " + key + " AGAIN", "twice"}, {"colour", "red", "unknown key"},
  };
  for (const Bad& b : bad) {
    EXPECT_FALSE(SetLeagueValue(&s, b.key, b.value, &err)) << b.key << " " << b.value;
    EXPECT_NE(err.find(b.reason), std::string::npos) << err;
  }
  EXPECT_EQ(s.name, "fsx-League1");
  EXPECT_EQ(s.members.size(), 1u);
}

TEST(LeagueValues, AnIncompleteSectionSaysWhatIsMissing) {
  LeagueSettings s;
  std::string err;
  SetLeagueValue(&s, "coordinator", "1:1/1", &err);
  auto problems = LeagueSettingsProblems(s);
  // Name, address, board, outbound and inbound are missing, and the coordinator is not in the
  // empty roster, which is reported last.
  EXPECT_EQ(problems.size(), 6u);
  EXPECT_NE(problems.back().find("not in the roster"), std::string::npos);
}

TEST(LeagueKeys, AreMadePrivateOnceAndRefusedWhenOthersMayReadThem) {
  TempDirCwd dir;
  LeagueKey first, second;
  std::string err;
  // Without create, a missing file is an error.
  EXPECT_FALSE(LoadLeagueKey("ZEDEZU.KEY", false, &first, &err));
  ASSERT_TRUE(LoadLeagueKey("ZEDEZU.KEY", true, &first, &err)) << err;
  struct stat st;
  ASSERT_EQ(stat("ZEDEZU.KEY", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // With create set again, the file already there must be read and not replaced, so both public
  // keys agree.
  ASSERT_TRUE(LoadLeagueKey("ZEDEZU.KEY", true, &second, &err)) << err;
  EXPECT_EQ(PublicKeyText(first), PublicKeyText(second));
  EXPECT_EQ(PublicKeyText(first).size(), 44u);

  const std::string sig = SignBytes(first, "standings");
  std::string pk;
  ASSERT_TRUE(PublicKeyFromText(PublicKeyText(first), &pk));
  EXPECT_TRUE(SignatureMatches(pk, "standings", sig));
  EXPECT_FALSE(SignatureMatches(pk, "standingz", sig));

  // 0640 lets the group read, which is enough for a refusal, and create must not lead to a new key
  // either.
  chmod("ZEDEZU.KEY", 0640);
  EXPECT_FALSE(LoadLeagueKey("ZEDEZU.KEY", true, &second, &err));
  EXPECT_NE(err.find("chmod 600"), std::string::npos) << err;
  TempDirCwd::Write("OTHER.KEY", "not a key\n");
  // Made private so that the mode check passes and the refusal comes from the contents.
  chmod("OTHER.KEY", 0600);
  EXPECT_FALSE(LoadLeagueKey("OTHER.KEY", true, &second, &err));
  EXPECT_NE(err.find("holds no league key"), std::string::npos) << err;
}

// What is checked is the file the key is read from, not the name: a link is
// followed and its target must pass as a key file itself would.
TEST(LeagueKeys, AreCheckedAsTheFileOpenedNotAsTheName) {
  TempDirCwd dir;
  LeagueKey key;
  std::string err;
  ASSERT_TRUE(LoadLeagueKey("PRIVATE.KEY", true, &key, &err)) << err;
  const std::string text = TempDirCwd::Read("PRIVATE.KEY");
  TempDirCwd::Write("OPEN.KEY", text);
  chmod("OPEN.KEY", 0644);
  TempDirCwd::Write("THEIRS.KEY", text);
  chmod("THEIRS.KEY", 0600);
  ASSERT_EQ(chown("THEIRS.KEY", 65534, 65534), geteuid() == 0 ? 0 : -1);
  mkfifo("FIFO.KEY", 0600);
  struct Case {
    const char* link;
    const char* target;
    const char* reason;  // nullptr: taken
  } cases[] = {
      {"LINK-PRIVATE", "PRIVATE.KEY", nullptr},
      {"LINK-OPEN", "OPEN.KEY", "may be read by others (mode 644)"},
      {"LINK-THEIRS", "THEIRS.KEY", "belongs to another user (uid 65534, mode 600); the user who runs the door (uid 0) must own it (as root: chown 0 LINK-THEIRS)"},
      {"LINK-FIFO", "FIFO.KEY", "is not a regular file"},
      {"LINK-NOWHERE", "MISSING.KEY", "cannot make the key file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    if (geteuid() != 0 && std::string(c.target) == "THEIRS.KEY") continue;
    ASSERT_EQ(symlink(c.target, c.link), 0);
    LeagueKey got;
    const bool taken = LoadLeagueKey(c.link, /*create=*/true, &got, &err);
    EXPECT_EQ(taken, c.reason == nullptr) << err;
    if (taken) {
      EXPECT_EQ(PublicKeyText(got), PublicKeyText(key));
    } else {
      EXPECT_NE(err.find(c.reason), std::string::npos) << err;
    }
  }
  EXPECT_FALSE(std::filesystem::exists("MISSING.KEY"));
}

// A key made by root is one the board's user cannot open: the message says
// whose it is, its mode and how to mend it, and --league-key cannot make a
// new one over it.
TEST(LeagueKeys, OneTheDoorsUserCannotReadSaysWhoseItIsAndHowToMendIt) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make a key another user cannot read";
  TempDirCwd dir;
  chmod(dir.path().c_str(), 0755);
  LeagueKey key;
  std::string err;
  ASSERT_TRUE(LoadLeagueKey("ZEDEZU.KEY", true, &key, &err)) << err;
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    LoadLeagueKey("ZEDEZU.KEY", true, &key, &err);
    if (write(pipe_fds[1], err.data(), err.size()) < 0) _exit(3);
    _exit(0);
  }
  close(pipe_fds[1]);
  std::string said;
  char buf[512];
  for (ssize_t n; (n = read(pipe_fds[0], buf, sizeof buf)) > 0;) said.append(buf, static_cast<size_t>(n));
  close(pipe_fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(said,
            "the key file ZEDEZU.KEY cannot be read: Permission denied (it belongs to uid 0, mode 600, and the door "
            "runs as uid 65534; as root: chown 65534 ZEDEZU.KEY && chmod 600 ZEDEZU.KEY)");
}

}  // namespace
