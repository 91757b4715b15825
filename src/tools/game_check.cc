#include "tools/game_check.h"

#include <unistd.h>

#include <string>
#include <vector>

#include "devlib/dos.h"
#include "records/door_config.h"
#include "game/game_config.h"
#include "game/games_limit.h"
#include "tools/league_check.h"
#include "game/score_files.h"
#include "game/settings_file.h"
#include "game/web_targets.h"

namespace {

std::string Number(double value) { return Trim(NumberText(value)); }

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Files are replaced through a new file beside them, so it is the directory
// that must take writes.
bool DirectoryWritable(const std::string& dir) { return access(dir.c_str(), W_OK | X_OK) == 0; }

std::string CurrentDirectory() {
  char buf[4096];
  return getcwd(buf, sizeof buf) ? buf : ".";
}

void CheckGamesPerRun(const GameConfig& config, SetupReport* report) {
  double bounded = BoundGamesPerRun(config.gamesPerRun);
  std::string text = "line 5, games per run: " + Number(bounded);
  if (bounded != config.gamesPerRun) text += " (" + Number(config.gamesPerRun) + " counts as 10)";
  if (bounded <= 0) {
    report->Warning(text + ": no caller can start a game");
  } else {
    report->Ok(text);
  }
}

void CheckBulletin(const std::string& path, const char* which, SetupReport* report) {
  if (path.empty()) return;
  std::string dir = DirectoryOf(ResolveName(path));
  std::string head = std::string(which) + ": " + path;
  if (DirectoryWritable(dir)) {
    report->Ok(head + " (can be written)");
  } else {
    report->Warning(head + " cannot be written: the directory " + dir +
                    " does not exist or takes no writes; that bulletin will not be written");
  }
}

// Whether a finding is about one of the files named at the start of the
// unusable ones.
bool AboutUnusable(const std::string& finding, const std::vector<std::string>& unusable) {
  for (const std::string& u : unusable) {
    const std::string name = u.substr(0, u.find(' '));
    if (finding.compare(0, name.size(), name) == 0) return true;
  }
  return false;
}

void CheckScores(SetupReport* report) {
  // A file of the set that is no regular file is nothing the door repairs:
  // no score could be recorded.
  const std::vector<std::string> unusable = UnusableScoreFiles();
  for (const std::string& u : unusable) report->Problem(u);
  if (!unusable.empty()) {
    for (const std::string& finding : ScoreFileFindings())
      if (!AboutUnusable(finding, unusable)) report->Warning(finding + " (the door repairs it)");
    return;
  }
  if (!FileIsThere("ZEDEZU.SCO")) {
    report->Ok("no ZEDEZU.SCO yet: the score files will be created at the first start");
    return;
  }
  std::vector<std::string> findings = ScoreFileFindings();
  for (const std::string& finding : findings) report->Warning(finding + " (the door repairs it)");
  if (findings.empty()) report->Ok("score files ZEDEZU.SCO, .SCR, .HSW and .HSC present and sound");
}

void CheckDoorDirectory(SetupReport* report) {
  std::string dir = CurrentDirectory();
  if (DirectoryWritable(".")) {
    report->Ok("the door directory " + dir + " can be written");
  } else {
    report->Problem("the door directory " + dir +
                    " takes no writes: the score files, their lock and ERROR.LOG are written there");
  }
  if (FileIsThere("ERROR.LOG") && access(ResolveName("ERROR.LOG").c_str(), W_OK) != 0) {
    report->Warning("ERROR.LOG cannot be written");
  }
}

// [web]: each file's folder must take the door's writes; a template is
// only used for the page.
void CheckWebSetup(const WebSettings& web, const std::vector<GuardedFile>& guarded, SetupReport* report) {
  std::vector<std::string> refused;
  const std::vector<WebTarget> writable = WritableWebFiles(web, guarded, &refused);
  for (const std::string& r : refused) report->Problem(r);
  for (const WebTarget& t : writable) {
    const std::string& path = t.name;
    std::string head = std::string("[web] ") + t.key + ": " + path;
    std::string dir = DirectoryOf(ResolveName(path));
    if (DirectoryWritable(dir)) {
      report->Ok(head + " (can be written; rewritten whenever the scores change)");
    } else {
      report->Warning(head + " cannot be written: the folder " + dir + " takes no writes");
    }
  }
  if (!web.templatePath.empty() && web.html.empty())
    report->Warning("[web] template: " + web.templatePath + " is not used without html");
}

// The settings file the options name: every finding in it (the door goes
// on without each setting, so none stops a run).
void CheckSettingsFile(const GameConfig& game, SetupReport* report) {
  const std::string& path = doorConfig.settingsPath;
  const std::string name = SettingsFileName(path);
  Settings read;
  std::vector<std::string> findings;
  bool found = false;
  LoadSettings(path, &read, &findings, &found);
  for (const std::string& finding : findings) report->Warning(finding);
  if (!found && findings.empty()) {
    report->Ok("no " + name + ": nothing is set beyond the configuration file");
  } else if (found && findings.empty()) {
    report->Ok("settings file " + name + " read");
  }
  CheckLeagueSetup(read, name, report);
  CheckWebSetup(read.web, GuardedFiles(game, name), report);
}

}  // namespace

void CheckGameSetup(TextReader& config, SetupReport* report) {
  GameConfig game;
  std::vector<std::string> problems;
  ReadGameConfig(config, game, &problems);
  config.Close();
  for (const std::string& problem : problems) report->Warning(problem);
  CheckGamesPerRun(game, report);
  CheckBulletin(game.plainBulletinPath, "line 6, the plain bulletin", report);
  CheckBulletin(game.colourBulletinPath, "line 7, the colour bulletin", report);

  std::string missing;
  if (CheckRequiredFiles(&missing)) {
    report->Ok("ZEDEZU.INS and a ZEDEZU*.CFG are in the door directory");
  } else {
    report->Problem("Missing " + missing +
                    " in the door directory: the door logs it in ERROR.LOG and sends the caller back");
  }
  CheckSettingsFile(game, report);
  CheckScores(report);
  CheckDoorDirectory(report);
}

int RunSetupCheck(const std::vector<std::string>& words, std::FILE* out) {
  SetupReport report;
  TextReader config;
  if (CheckDoorSetup(words, &config, &report)) CheckGameSetup(config, &report);
  for (const std::string& line : report.lines()) std::fprintf(out, "%s\n", line.c_str());
  int problems = report.problems();
  if (problems == 0) {
    std::fprintf(out, "The door can run.\n");
  } else {
    std::fprintf(out, "The door cannot run: %d problem%s above.\n", problems, problems == 1 ? "" : "s");
  }
  // The caller flushes *out and tells a write that failed.
  return problems == 0 ? 0 : 1;
}
