#include "app/run_command.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "devlib/text.h"
#include "termio/notice.h"
#include "door/command_options.h"
#include "door/start_door.h"
#include "game/run_loader.h"

namespace {

// A switch the row takes, or INI=path (the settings file, as for the door);
// false for any other word (INI= without a path among them).
bool TakeSwitch(const Command& c, const std::string& w, ToolLine* t) {
  std::string noPath;
  if (w == "--json" && (c.switches & kJsonSwitch)) {
    t->json = true;
  } else if (w == "--all" && (c.switches & kAllSwitch)) {
    t->all = true;
  } else if (w == "--dry-run" && (c.switches & kDryRunSwitch)) {
    t->dryRun = true;
  } else if (!UpperCase(w).starts_with("INI=") || !SettingsPathOfWord(w, &t->settingsPath, &noPath)) {
    return false;
  }
  return true;
}

// The configuration's first four lines, which *config is left open after
// (the board's name, for the web files, as the door reads it).
bool LoadHead(const Command& c, const ToolLine& t, TextReader* config, std::string* err) {
  return !(c.needs & kNeedsConfigHead) || ReadConfigHead(t.config, config, err);
}

// Each piece of the game's run a row may need.
constexpr std::pair<CommandNeed, bool RunNeeds::*> kRunPieces[] = {
    {kNeedsGameConfig, &RunNeeds::gameConfig}, {kNeedsToday, &RunNeeds::today},
    {kNeedsSettings, &RunNeeds::settings},     {kNeedsLeague, &RunNeeds::league},
    {kNeedsScoreListeners, &RunNeeds::scoreListeners},
};

// The game's run as the row needs it, from the configuration open after its
// head; the settings file's findings are told to the sysop (what the league
// lacks is the league's commands' own to tell).
void LoadRun(const Command& c, const ToolLine& t, TextReader* config, GameRun* run) {
  RunNeeds needs;
  for (const auto& [need, piece] : kRunPieces) needs.*piece = (c.needs & need) != 0;
  RunFindings findings;
  LoadGameRun(needs, config, t.settingsPath, run, &findings);
  config->Close();
  for (const std::string& finding : findings.settings) ShowSysopNotice(finding);
}

bool ReadScoreToolWords(const Command& c, const std::vector<std::string>& words, ToolLine* t, TextReader* config,
                        std::string* err) {
  const size_t names = static_cast<size_t>(c.names);
  if (words.size() < 1 + names) {
    *err = t->tool + " needs " + (names == 0 ? std::string("the configuration file") : c.help.usage);
    return false;
  }
  t->config = words[0];
  t->args.assign(words.begin() + 1, words.begin() + 1 + static_cast<long>(names));
  for (size_t i = 1 + names; i < words.size(); ++i) {
    if (!TakeSwitch(c, words[i], t)) {
      *err = t->tool + " does not take \"" + words[i] + "\"";
      return false;
    }
  }
  return LoadHead(c, *t, config, err);
}

// The league's commands read the configuration before the words after it.
bool ReadLeagueWords(const Command& c, const std::vector<std::string>& words, ToolLine* t, TextReader* config,
                     std::string* err) {
  if (words.empty()) {
    *err = t->tool + " needs the configuration file: zedezu " + t->tool + " CONFIG";
    return false;
  }
  t->config = words[0];
  if (!LoadHead(c, *t, config, err)) return false;
  for (size_t i = 1; i < words.size(); ++i) {
    if (TakeSwitch(c, words[i], t)) continue;
    if (c.names != kAnyNames) {
      *err = "unknown word after the configuration file: " + words[i];
      return false;
    }
    t->args.push_back(words[i]);
  }
  return true;
}

// The words into *t, and the head of what the row needs (*config open after
// the configuration's fourth line when it needs that).
bool ReadWords(const Command& c, const std::vector<std::string>& words, ToolLine* t, TextReader* config,
               std::string* err) {
  t->tool = c.name;
  switch (c.words) {
    case WordRule::kCheck:
      if (words.empty()) {
        *err = "--check needs the configuration file: zedezu --check CONFIG [options]";
        return false;
      }
      [[fallthrough]];
    case WordRule::kSession:
    case WordRule::kAlone:
      t->args = words;
      return LoadHead(c, *t, config, err);
    case WordRule::kScoreTool:
      return ReadScoreToolWords(c, words, t, config, err);
    case WordRule::kLeague:
      return ReadLeagueWords(c, words, t, config, err);
  }
  return false;
}

// Flushes standard output: true when all that was written reached it.
bool StandardOutputWritten(std::string* err) {
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0;
  const int flushErrno = errno;
  if (flushed && !std::ferror(stdout)) return true;
  *err = std::string("the output could not be written to standard output (") +
         (flushErrno != 0 ? std::strerror(flushErrno) : "a write failed") + ")";
  return false;
}

}  // namespace

int RunCommandLine(const CommandLine& line, const std::vector<Command>& table) {
  const Command* c = FindCommand(table, line.command);
  if (!c) {
    ToolFail("unknown command " + line.command + "; zedezu --help lists the commands");
    return kUsageStatus;
  }
  std::vector<std::string> words = line.words;
  // --help or --version with more words is a door session, whose first
  // word names the configuration.
  if (c->words == WordRule::kAlone && !words.empty()) {
    words.insert(words.begin(), line.command);
    c = FindCommand(table, "");
  }
  ToolLine tool;
  TextReader config;
  std::string err;
  if (!ReadWords(*c, words, &tool, &config, &err)) return ToolFail(err);
  GameRun run;
  LoadRun(*c, tool, &config, &run);
  const int status = c->run(tool, run);
  // A read-out that did not reach its reader is a failure, whatever the
  // command found: a cron job's "> file" would otherwise publish nothing.
  if (*c->name && !StandardOutputWritten(&err)) return ToolFail(err);
  return status;
}
