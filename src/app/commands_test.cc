#include "app/commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/run_command.h"
#include "testsupport/session.h"
#include "testsupport/temp_dir.h"

namespace {

// The line and the run the last command ran on: the rows' functions are
// swapped for this.
ToolLine ran;
GameRun ranWith;
int Record(const ToolLine& line, GameRun& run) {
  ran = line;
  ranWith = run;
  return 7;
}

class CommandTable : public ::testing::Test {
 protected:
  CommandTable() {
    TempDirCwd::Write("ZEDEZU.CFG", "DOOR.SYS\r\nTHE BOARD\r\nS\r\nO\r\n3\r\nB.TXT\r\nC.TXT\r\n");
    for (Command& c : table_) c.run = Record;
    ran = ToolLine{};
    ran.tool = "(nothing ran)";
  }
  int Run(const std::vector<std::string>& words) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = RunCommandLine(ReadCommandLine(words), table_);
    out_ = testing::internal::GetCapturedStdout();
    err_ = testing::internal::GetCapturedStderr();
    return status;
  }
  TestSession session_{/*remote=*/false};
  TempDirCwd dir_;
  std::vector<Command> table_ = Commands();
  std::string out_, err_;
};

TEST(CommandHelp, NamesEveryRowWithItsUsage) {
  const std::string help = HelpText(Commands());
  for (const Command& c : Commands()) {
    SCOPED_TRACE(c.name);
    // A command told in another's summary is named there without "zedezu".
    const std::string head = *c.name ? std::string(c.name) + " " : "zedezu ";
    if (*c.help.usage) {
      EXPECT_NE(help.find(head + c.help.usage), std::string::npos);
    } else {
      EXPECT_NE(help.find(c.name), std::string::npos);
    }
    if (c.also.usage) {
      EXPECT_NE(help.find(head + c.also.usage), std::string::npos);
    }
  }
}

TEST_F(CommandTable, EachRowRunsItsOwnFunctionOnItsWords) {
  for (const Command& c : table_) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> words;
    if (*c.name) words.push_back(c.name);
    if (c.words != WordRule::kAlone) words.push_back("ZEDEZU.CFG");
    for (int i = 0; i < c.names; ++i) words.push_back("NAME" + std::to_string(i));
    ASSERT_EQ(Run(words), 7) << err_;
    EXPECT_EQ(ran.tool, c.name);
    EXPECT_EQ(err_, "");
    const bool sessionWords = c.words == WordRule::kSession || c.words == WordRule::kCheck;
    EXPECT_EQ(ran.config, sessionWords || c.words == WordRule::kAlone ? "" : "ZEDEZU.CFG");
    EXPECT_EQ(ran.args.size(), sessionWords ? 1 : static_cast<size_t>(std::max(c.names, 0)));
    // The run as the row's needs load it: configuration line 6 only where
    // the row reads lines 5 to 7.
    EXPECT_EQ(ranWith.game.plainBulletinPath, (c.needs & kNeedsGameConfig) ? "B.TXT" : "");
  }
}

TEST_F(CommandTable, AnUnknownCommandIsOneUsageError) {
  EXPECT_EQ(Run({"--frobnicate", "ZEDEZU.CFG"}), kUsageStatus);
  EXPECT_EQ(err_, "zedezu: unknown command --frobnicate; zedezu --help lists the commands\n");
  EXPECT_EQ(out_, "");
  EXPECT_EQ(ran.tool, "(nothing ran)");
}

// Words that fit a command, or do not: what it ran on, or the one message.
TEST_F(CommandTable, WordsReadByEachRule) {
  struct Case {
    std::vector<std::string> words;
    const char* err;  // "" when it ran
    std::vector<std::string> args;
  } cases[] = {
      // --help and --version with more words start a session, whose first
      // word names the configuration.
      {{"--help", "LOCAL"}, "", {"--help", "LOCAL"}},
      {{"ZEDEZU.CFG", "LOCAL", "ini=x.ini"}, "", {"ZEDEZU.CFG", "LOCAL", "ini=x.ini"}},
      {{"--check"}, "zedezu: --check needs the configuration file: zedezu --check CONFIG [options]\n", {}},
      {{"--league-in"}, "zedezu: --league-in needs the configuration file: zedezu --league-in CONFIG\n", {}},
      {{"--league", "ZEDEZU.CFG", "--all"}, "zedezu: unknown word after the configuration file: --all\n", {}},
      // The league reads the configuration before the words after it.
      {{"--league", "NONE.CFG", "--all"},
       "zedezu: Configuration file ( NONE.CFG ) could not be read (cannot open NONE.CFG: No such file or "
       "directory)!\n",
       {}},
      {{"--league-remove", "ZEDEZU.CFG", "--board", "INI=L.INI", "1:2/3"}, "", {"--board", "1:2/3"}},
      {{"--restore-scores", "ZEDEZU.CFG", "B", "--json"}, "zedezu: --restore-scores does not take \"--json\"\n", {}},
      {{"--scores", "ZEDEZU.CFG", "ini="}, "zedezu: --scores does not take \"ini=\"\n", {}},
      {{"--reset-scores", "ZEDEZU.CFG", "--dry-run", "--all", "Ini=s.ini"}, "", {}},
  };
  TempDirCwd::Write("s.ini", "");
  TempDirCwd::Write("L.INI", "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words[0] + " " + (c.words.size() > 1 ? c.words[1] : ""));
    ran = ToolLine{};
    const int status = Run(c.words);
    EXPECT_EQ(err_, c.err);
    EXPECT_EQ(status, *c.err ? 1 : 7);
    if (!*c.err) {
      EXPECT_EQ(ran.args, c.args);
    }
  }
  EXPECT_TRUE(ran.all && ran.dryRun && !ran.json);
  EXPECT_EQ(ran.settingsPath, "s.ini");
}

}  // namespace
