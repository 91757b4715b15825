#include "app/run_command.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "devlib/text.h"
#include "records/door_config.h"
#include "door/command_options.h"
#include "door/start_door.h"
#include "game/score_tools.h"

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
  } else if (std::string path; UpperCase(w).starts_with("INI=") && SettingsPathOfWord(w, &path, &noPath)) {
    doorConfig.settingsPath = path;
  } else {
    return false;
  }
  return true;
}

bool LoadNeeds(const Command& c, const ToolLine& t, std::string* err) {
  if (c.needs & kNeedsConfigHead) {
    // The board's name (for the web files) from the configuration, as the
    // door reads it.
    TextReader config;
    if (!ReadConfigHead(t.config, &config, err)) return false;
    config.Close();
  }
  return !(c.needs & kNeedsGameSetup) || LoadScoreToolSetup(t, err);
}

bool ReadScoreToolWords(const Command& c, const std::vector<std::string>& words, ToolLine* t, std::string* err) {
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
  return LoadNeeds(c, *t, err);
}

// The league's commands read the configuration before the words after it.
bool ReadLeagueWords(const Command& c, const std::vector<std::string>& words, ToolLine* t, std::string* err) {
  if (words.empty()) {
    *err = t->tool + " needs the configuration file: zedezu " + t->tool + " CONFIG";
    return false;
  }
  t->config = words[0];
  if (!LoadNeeds(c, *t, err)) return false;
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

bool ReadWords(const Command& c, const std::vector<std::string>& words, ToolLine* t, std::string* err) {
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
      return LoadNeeds(c, *t, err);
    case WordRule::kScoreTool:
      return ReadScoreToolWords(c, words, t, err);
    case WordRule::kLeague:
      return ReadLeagueWords(c, words, t, err);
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
  std::string err;
  if (!ReadWords(*c, words, &tool, &err)) return ToolFail(err);
  const int status = c->run(tool);
  // A read-out that did not reach its reader is a failure, whatever the
  // command found: a cron job's "> file" would otherwise publish nothing.
  if (*c->name && !StandardOutputWritten(&err)) return ToolFail(err);
  return status;
}
