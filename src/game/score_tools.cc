#include "game/score_tools.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "devlib/clock.h"
#include "devlib/dos.h"
#include "devlib/files.h"
#include "devlib/text.h"
#include "records/door_config.h"
#include "termio/notice.h"
#include "door/start_door.h"
#include "game/game_config.h"
#include "game/game_state.h"
#include "game/league_setup.h"
#include "game/player_names.h"
#include "game/scoreboard.h"
#include "game/settings_file.h"
#include "game/web_scores.h"

namespace {

const char* const kScoreFiles[] = {"ZEDEZU.SCO", "ZEDEZU.SCR", "ZEDEZU.HSC", "ZEDEZU.HSW"};

// The checked command line. An INI= path is not kept here: ReadToolLine puts it straight into
// doorConfig.
struct ToolLine {
  std::string tool, config;
  std::vector<std::string> args;  // the tool's own words (names)
  bool json = false, all = false;
};

int Fail(const std::string& text) {
  std::fprintf(stderr, "zedezu: %s\n", text.c_str());
  return 1;
}

// The words after the tool's name: CONFIG, the names the tool takes, then
// its options and INI=path.
bool ReadToolLine(const std::vector<std::string>& words, size_t names, ToolLine* line, std::string* err) {
  line->tool = words[0];
  // The tool and CONFIG are two words, so --rename-player with its two names needs at least four.
  if (words.size() < 2 + names) {
    *err = line->tool + " needs " + (names == 0 ? "the configuration file" : names == 1 ? "CONFIG NAME" : "CONFIG OLD NEW");
    return false;
  }
  line->config = words[1];
  // Names are taken by position and not examined, so even a name that looks like an option can be
  // given.
  line->args.assign(words.begin() + 2, words.begin() + 2 + static_cast<long>(names));
  for (size_t i = 2 + names; i < words.size(); ++i) {
    const std::string& w = words[i];
    if (w == "--json" && line->tool == "--scores") {
      line->json = true;
    } else if (w == "--all" && line->tool == "--reset-scores") {
      line->all = true;
    } else if (UpperCase(w).starts_with("INI=") && w.size() > 4) {
      // INI= is known in any case while the path keeps its own; a bare INI= falls through to the
      // error. The path must be set before PrepareTool loads the settings.
      doorConfig.settingsPath = w.substr(4);
    } else {
      *err = line->tool + " does not take \"" + w + "\"";
      return false;
    }
  }
  return true;
}

// The configuration as the door reads it (the board's name, the bulletins),
// today's day and the settings file.
bool PrepareTool(const ToolLine& line, std::string* err) {
  DefineDoorWindows();
  TextReader config;
  if (!ReadConfigHead(line.config, &config, err)) return false;
  ReadGameConfig(config, gameConfig, nullptr);
  config.Close();
  // The date reads MM-DD-YYYY: 12-22-2026 gives day 22.
  gameShellState.dayOfMonth = TextValue(TheClock().DateText().substr(3, 2));
  std::vector<std::string> findings;
  LoadSettings(&settings, &findings);
  for (const std::string& finding : findings) ShowSysopNotice(finding);
  return true;
}

int ShowScores(const ToolLine& line) {
  std::vector<std::string> findings;
  std::string err;
  if (!ReadScoreFilesLocked(&findings, &err)) return Fail("The scores could not be read: " + err);
  // Before the first start there are no score files, and nothing is amiss.
  if (FileIsThere("ZEDEZU.SCO")) {
    for (const std::string& finding : findings) ShowSysopNotice(finding);
  }
  const ScoresView view = CurrentScoresView();
  std::string out = line.json ? ScoresJson(view) : ScoresText(view);
  std::fputs(out.c_str(), stdout);
  // Output is buffered, so a write error may first show at the flush; the tool then answers 1.
  return std::fflush(stdout) == 0 ? 0 : 1;
}

// A fresh folder backup-YYYYMMDD-HHMMSS (a number added when that is taken).
bool MakeBackupFolder(std::string* folder, std::string* err) {
  const std::string date = TheClock().DateText(), time = TheClock().TimeText();
  // 12-22-2026 at 14:05:09 gives backup-20261222-140509, so the folders sort by time.
  const std::string base = "backup-" + date.substr(6, 4) + date.substr(0, 2) + date.substr(3, 2) + "-" +
                           time.substr(0, 2) + time.substr(3, 2) + time.substr(6, 2);
  for (int n = 1; n < 100; ++n) {
    *folder = n == 1 ? base : base + "-" + std::to_string(n);
    // mkdir itself tests whether the name is taken, so two runs in the same second cannot share a
    // folder: the later one gets "-2". Any error other than a taken name ends the search, as
    // another number would not help.
    if (mkdir(folder->c_str(), 0755) == 0) return true;
    if (errno != EEXIST) break;
  }
  *err = "cannot make the backup folder " + *folder + ": " + std::strerror(errno);
  return false;
}

// A backup that fails leaves no folder behind: a backup-* folder always holds
// the whole set.
bool BackUpScoreFiles(std::string* folder, std::string* err) {
  if (!MakeBackupFolder(folder, err)) return false;
  std::vector<std::string> copied;
  for (const char* name : kScoreFiles) {
    std::string contents;
    // A score file that does not exist yet is passed over and does not fail the backup.
    if (!FileIsThere(name)) continue;
    const std::string copy = *folder + "/" + name;
    if (!ReadWholeFile(name, &contents, err) || !WriteFileAtomic(copy, contents, err)) {
      // rmdir removes only an empty folder, so the finished copies have to go first.
      for (const std::string& done : copied) unlink(done.c_str());
      rmdir(folder->c_str());
      *err = "the backup failed (" + *err + ")";
      return false;
    }
    copied.push_back(copy);
  }
  return true;
}

int Finish(const std::string& message) {
  WriteBulletins();
  std::printf("%s\n", message.c_str());
  return 0;
}

int ResetScores(const ToolLine& line) {
  std::string folder, err;
  bool changed = ChangeScoreFiles(
      [&](FileContents*, std::string* why) {
        if (!BackUpScoreFiles(&folder, why)) return false;
        ResetRecords(&scoreRecords, line.all);
        return true;
      },
      &err);
  if (!changed) return Fail("The scores were not reset: " + err);
  return Finish(std::string(line.all ? "The top ten and both highs start" : "The top ten starts") +
                " afresh; the old score files are in " + folder + ".");
}

int ChangeName(const ToolLine& line) {
  const bool rename = line.tool == "--rename-player";
  std::string name, newName, err;
  if (!NameFromArgument(line.args[0], &name, &err) || (rename && !NameFromArgument(line.args[1], &newName, &err)))
    return Fail(err);
  int count = 0, queued = 0;
  bool changed = ChangeScoreFiles(
      [&](FileContents* more, std::string* why) {
        count = rename ? RenameInRecords(&scoreRecords, name, newName) : RemoveFromRecords(&scoreRecords, name);
        // The results not yet handed to the league's mailer follow.
        std::string queueErr;
        queued = ChangeQueuedName(name, rename ? &newName : nullptr, more, &queueErr);
        if (!queueErr.empty()) ShowSysopNotice(queueErr + "; the league's queue is left as it is");
        if (count + queued == 0) *why = "no record holds the name \"" + line.args[0] + "\"";
        return count + queued > 0;
      },
      &err);
  if (!changed) return Fail(std::string(rename ? "Nothing was renamed: " : "Nothing was removed: ") + err);
  std::string where = Counted(static_cast<size_t>(count), "record");
  if (queued > 0) where += " and " + Counted(static_cast<size_t>(queued), "queued league result");
  return Finish(rename ? "\"" + line.args[0] + "\" is now \"" + newName + "\" in " + where + "."
                       : "\"" + line.args[0] + "\" was taken out of " + where + ".");
}

}  // namespace

int RenameInRecords(ScoreRecords* records, const std::string& oldName, const std::string& newName) {
  int count = 0;
  auto rename = [&](std::string& name, bool placeholder) {
    if (placeholder || !SameName(name, oldName)) return;
    name = newName;
    ++count;
  };
  for (int i = 1; i <= 10; ++i) rename(records->table[i].name, IsPlaceholderEntry(records->table[i]));
  AllTimeHigh& high = records->allTimeHigh;
  rename(high.name, IsPlaceholderHigh(high.name, high.scoreText));
  PeriodHigh& previous = records->periodHigh;
  rename(previous.name, IsPlaceholderHigh(previous.name, previous.scoreText));
  return count;
}

int RemoveFromRecords(ScoreRecords* records, const std::string& name) {
  int count = 0, kept = 1;
  ScoreEntry* table = records->table;
  for (int i = 1; i <= 10; ++i) {
    if (!IsPlaceholderEntry(table[i]) && SameName(table[i].name, name)) {
      ++count;
    } else {
      table[kept++] = table[i];
    }
  }
  for (; kept <= 11; ++kept) table[kept] = PlaceholderEntry();
  const AllTimeHigh& high = records->allTimeHigh;
  if (!IsPlaceholderHigh(high.name, high.scoreText) && SameName(high.name, name)) {
    records->allTimeHigh = FreshAllTimeHigh();
    ++count;
  }
  const PeriodHigh& previous = records->periodHigh;
  if (!IsPlaceholderHigh(previous.name, previous.scoreText) && SameName(previous.name, name)) {
    records->periodHigh = FreshPeriodHigh(records->periodHigh.nextRollDay);
    ++count;
  }
  return count;
}

void ResetRecords(ScoreRecords* records, bool all) {
  for (int i = 1; i <= 11; ++i) records->table[i] = PlaceholderEntry();
  if (!all) return;
  records->allTimeHigh = FreshAllTimeHigh();
  records->periodHigh = FreshPeriodHigh(records->periodHigh.nextRollDay);
}

// Answers nothing, rather than a failure, when the first word is no tool, so the caller can tell
// the two apart.
std::optional<int> RunScoreTool(const std::vector<std::string>& words) {
  if (words.empty()) return std::nullopt;
  const std::string& tool = words[0];
  size_t names = 0;
  if (tool == "--rename-player") {
    names = 2;
  } else if (tool == "--remove-player") {
    names = 1;
  } else if (tool != "--scores" && tool != "--reset-scores") {
    return std::nullopt;
  }
  ToolLine line;
  std::string err;
  if (!ReadToolLine(words, names, &line, &err) || !PrepareTool(line, &err)) return Fail(err);
  if (tool == "--scores") return ShowScores(line);
  if (tool == "--reset-scores") return ResetScores(line);
  // Only the two name tools get this far.
  return ChangeName(line);
}
