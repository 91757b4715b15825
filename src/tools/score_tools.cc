#include "tools/score_tools.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "devlib/clock.h"
#include "devlib/dos.h"
#include "devlib/files.h"
#include "devlib/text.h"
#include "termio/notice.h"
#include "termio/utf8.h"
#include "game/league_setup.h"
#include "game/player_names.h"
#include "game/run_loader.h"
#include "game/scoreboard.h"
#include "game/web_scores.h"

namespace {

const char* const kScoreFiles[] = {"ZEDEZU.SCO", "ZEDEZU.SCR", "ZEDEZU.HSC", "ZEDEZU.HSW"};

}  // namespace

int ShowScores(const ToolLine& line, GameRun& run) {
  ScoreRecords records;
  std::vector<std::string> findings;
  std::string err;
  if (!ReadScoreFilesLocked(&records, &findings, &err)) return ToolFail("The scores could not be read: " + err);
  // Before the first start there are no score files, and nothing is amiss.
  if (FileIsThere("ZEDEZU.SCO")) {
    for (const std::string& finding : findings) ShowSysopNotice(finding);
  }
  const ScoresView view = CurrentScoresView(records, run.shownLeague);
  std::string out = line.json ? ScoresJson(view) : ScoresText(view);
  std::fputs(out.c_str(), stdout);
  return 0;  // a failed write is told as the program ends
}

namespace {

// A fresh folder backup-YYYYMMDD-HHMMSS (a number added when that is taken).
bool MakeBackupFolder(std::string* folder, std::string* err) {
  const std::string date = TheClock().DateText(), time = TheClock().TimeText();
  const std::string base = "backup-" + date.substr(6, 4) + date.substr(0, 2) + date.substr(3, 2) + "-" +
                           time.substr(0, 2) + time.substr(3, 2) + time.substr(6, 2);
  for (int n = 1; n < 100; ++n) {
    *folder = n == 1 ? base : base + "-" + std::to_string(n);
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
    if (!FileIsThere(name)) continue;
    const std::string copy = *folder + "/" + name;
    if (!ReadWholeFile(name, &contents, err) || !WriteFileAtomic(copy, contents, err)) {
      for (const std::string& done : copied) unlink(done.c_str());
      rmdir(folder->c_str());
      *err = "the backup failed (" + *err + ")";
      return false;
    }
    copied.push_back(copy);
  }
  return true;
}

int Finish(const GameRun& run, const std::string& message) {
  WriteBulletins(run.game.plainBulletinPath, run.game.colourBulletinPath);
  std::printf("%s\n", message.c_str());
  return 0;
}

// What a reset would take away, for --dry-run: a line per record.
std::string WhatAResetTakes(const ScoreRecords& records, bool all) {
  std::string out;
  int entries = 0;
  for (int i = 1; i <= 10; ++i) {
    const ScoreEntry& e = records.table[i];
    if (IsPlaceholderEntry(e)) continue;
    ++entries;
    out += "  " + std::to_string(i) + ". " + Cp437ToUtf8(e.name, false) + " " + e.scoreText + "\n";
  }
  std::string head = "--reset-scores would empty the top ten (" + Counted(static_cast<size_t>(entries), "entry", "entries") + ")";
  if (all) {
    const AllTimeHigh& h = records.allTimeHigh;
    const PeriodHigh& p = records.periodHigh;
    out += "  the all-time high: " +
           (IsPlaceholderHigh(h.name, h.scoreText) ? std::string("nobody's yet")
                                                   : Cp437ToUtf8(h.name, false) + " " + h.scoreText + " on " + h.date) +
           "\n";
    out += "  the previous period's best: " +
           (IsPlaceholderHigh(p.name, p.scoreText) ? std::string("nobody's yet")
                                                   : Cp437ToUtf8(p.name, false) + " " + p.scoreText) +
           "\n";
    head += " and start both highs afresh";
  } else {
    head += "; the all-time high and the previous period's best stay";
  }
  return head + ":\n" + out + "Nothing was changed (--dry-run).\n";
}

}  // namespace

int ResetScores(const ToolLine& line, GameRun& run) {
  std::string folder, err;
  if (line.dryRun) {
    ScoreRecords records;
    std::vector<std::string> findings;
    if (!ReadScoreFilesLocked(&records, &findings, &err)) return ToolFail("The scores could not be read: " + err);
    for (const std::string& finding : findings) ShowSysopNotice(finding);
    std::fputs(WhatAResetTakes(records, line.all).c_str(), stdout);
    return 0;  // a failed write is told as the program ends
  }
  bool changed = ChangeScoreFiles(
      [&](ScoreRecords* records, FileContents*, std::string* why) {
        if (!BackUpScoreFiles(&folder, why)) return false;
        ResetRecords(records, line.all);
        return true;
      },
      &err);
  if (!changed) return ToolFail("The scores were not reset: " + err);
  return Finish(run, std::string(line.all ? "The top ten and both highs start" : "The top ten starts") +
                " afresh; the old score files are in " + folder + ".");
}

// A backup of --reset-scores (a folder with the four score files) put back
// as one change, after a backup of the files it replaces.
int RestoreScores(const ToolLine& line, GameRun& run) {
  const std::string& from = line.args[0];
  struct stat st;
  if (stat(from.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return ToolFail("Nothing was restored: " + from + " is no folder (give a backup-YYYYMMDD-HHMMSS folder)");
  std::string folder, err;
  bool changed = ChangeScoreFiles(
      [&](ScoreRecords* records, FileContents*, std::string* why) {
        ScoreRecords restored;
        std::vector<std::string> findings;
        if (!LoadScoreFilesFrom(from, &restored, &findings, why)) return false;
        if (!findings.empty()) {
          *why = from + " is no whole backup: " + findings[0];
          return false;
        }
        if (!BackUpScoreFiles(&folder, why)) return false;
        *records = restored;
        return true;
      },
      &err);
  if (!changed) return ToolFail("Nothing was restored: " + err);
  return Finish(run, "The score files of " + from + " are back; the ones they replaced are in " + folder + ".");
}

int WriteWeb(const ToolLine&, GameRun& run) {
  std::string err;
  if (!WriteWebFilesNow(&err)) return ToolFail("The web files were not written: " + err);
  std::vector<std::string> names = WebFileNames(WebSetupOf(run));
  return Finish(run, names.empty() ? "No web files are set ([web] in " + run.settingsFile + "); the bulletins were written."
                                   : "Written: " + JoinWords(names) + " and the bulletins.");
}

int ChangeName(const ToolLine& line, GameRun& run) {
  const bool rename = line.tool == "--rename-player";
  std::string name, newName, err;
  if (!NameFromArgument(line.args[0], &name, &err) || (rename && !NameFromArgument(line.args[1], &newName, &err)))
    return ToolFail(err);
  int count = 0, queued = 0;
  bool changed = ChangeScoreFiles(
      [&](ScoreRecords* records, FileContents* more, std::string* why) {
        count = rename ? RenameInRecords(records, name, newName) : RemoveFromRecords(records, name);
        // The results not yet handed to the league's mailer follow.
        std::string queueErr;
        queued = ChangeQueuedName(name, rename ? &newName : nullptr, more, &queueErr);
        if (!queueErr.empty()) ShowSysopNotice(queueErr + "; the league's queue is left as it is");
        if (count + queued == 0) *why = "no record holds the name \"" + line.args[0] + "\"";
        return count + queued > 0;
      },
      &err);
  if (!changed) return ToolFail(std::string(rename ? "Nothing was renamed: " : "Nothing was removed: ") + err);
  std::string where = Counted(static_cast<size_t>(count), "record");
  if (queued > 0) where += " and " + Counted(static_cast<size_t>(queued), "queued league result");
  return Finish(run, rename ? "\"" + line.args[0] + "\" is now \"" + Cp437ToUtf8(newName, false) + "\" in " + where + "."
                       : "\"" + line.args[0] + "\" was taken out of " + where + ".");
}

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
