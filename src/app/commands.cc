#include "app/commands.h"

#include <cstdio>

#include "build_info.h"
#include "door/start_door.h"
#include "game/door_version.h"
#include "tools/game_check.h"
#include "game/game_shell.h"
#include "tools/league_commands.h"
#include "tools/score_tools.h"

namespace {

// What --help says after the commands: the configuration, the session's
// options and the caller's line.
const char* const kAfterCommands =
    "\n"
    "Run it from the door directory; CONFIG is the door's configuration file\n"
    "(line 1 the drop file, 2 the board's name, 3 and 4 the sysop's names,\n"
    "5 games per run, 6 and 7 the plain and the colour bulletin).\n"
    "\n"
    "Options (either case):\n"
    "  LOCAL                 local play at this console; no drop file, no port\n"
    "  PCB121, PCB122        read the drop file as a PCBoard 12 PCBOARD.SYS\n"
    "  DOORSYS, RBBS, WILDCAT  read it as DOOR.SYS, DORINFOn.DEF, CALLINFO.BBS\n"
    "  IRQ=n ADDR=&Hhex      a non-standard port's interrupt and address\n"
    "  PS2                   the PS/2 port addresses\n"
    "  LOCKED:rate           the line runs at a fixed rate\n"
    "  NETWORK               several nodes share the door directory\n"
    "  CHARSET=CP437|UTF-8|AUTO  the caller's character set (default CP437)\n"
    "  CLS=ANSI              clear an ANSI caller's screen with ANSI, not a form feed\n"
    "  DROP=path             the drop file, instead of configuration line 1\n"
    "  INI=path              the settings file, instead of ZEDEZU.INI\n"
    "  DOOR32, REALNAME      read it as DOOR32.SYS; the caller's real name, not the handle\n"
    "  STDIO | SOCKET=n | CONNECT=[host:]port|/unix.socket\n"
    "                        the caller's line: standard input and output, an\n"
    "                        inherited descriptor, or a connection the door makes\n"
    "  TELNET, RAW           speak telnet on that line, or never\n"
    "  LOG=path              the sysop's notices to this file, not standard error\n"
    "\n"
    "The caller's line: ZEDEZU_COM<n>=/dev/ttyS0 | fd:N | fd:R,W | stdio names\n"
    "port n (COM1-COM4 default to /dev/ttyS0-3). The door ends with status 0.\n"
    "See zedezu(6).\n";

// The column a group's summaries start at (two blanks after a longer usage).
size_t SummaryColumn(HelpGroup group) { return group == HelpGroup::kDoor ? 37 : 46; }

int RunSession(const ToolLine& line, GameRun&) {
  GameShell(line.args);
}

int RunCheck(const ToolLine& line, GameRun&) { return RunSetupCheck(line.args, stdout); }

int RunHelp(const ToolLine&, GameRun&) {
  std::fputs(HelpText(Commands()).c_str(), stdout);
  return 0;
}

int RunVersion(const ToolLine&, GameRun&) {
  std::fputs(VersionText().c_str(), stdout);
  return 0;
}

// The score tools work as the door would: the board's name and the
// bulletins, a fresh period from today, the scores shown with the league.
constexpr unsigned kScoreNeeds = kNeedsConfigHead | kNeedsGameConfig | kNeedsToday | kNeedsSettings |
                                 kNeedsLeague | kNeedsScoreListeners;
constexpr unsigned kLeagueNeeds = kNeedsConfigHead | kNeedsSettings | kNeedsLeague | kNeedsScoreListeners;

void AddHelpLine(const std::string& head, const char* summary, size_t column, std::string* out) {
  *out += head + std::string(head.size() + 2 > column ? 2 : column - head.size(), ' ');
  for (const char* p = summary; *p; ++p) {
    *out += *p;
    if (*p == '\n') *out += std::string(column, ' ');
  }
  *out += "\n";
}

}  // namespace

const std::vector<Command>& Commands() {
  using enum HelpGroup;
  using enum WordRule;
  static const std::vector<Command> kCommands = {
      {"", {"CONFIG [options]", "start the door for one caller"}, {}, kDoor, kSession, 0, 0, 0, RunSession},
      {"--check", {"CONFIG [options]", "check a door set-up (changes nothing)"}, {}, kDoor, kCheck, 0, 0, 0,
       RunCheck},
      {"--scores", {"CONFIG [--json]", "the scoreboard as text or JSON"}, {}, kTool, kScoreTool, 0, kJsonSwitch,
       kScoreNeeds, ShowScores},
      {"--reset-scores",
       {"CONFIG [--all]",
        "the top ten afresh (--all: the highs too),\nthe old files kept in backup-DATE-TIME;\n"
        "--dry-run: what it would reset"},
       {}, kTool, kScoreTool, 0, kAllSwitch | kDryRunSwitch, kScoreNeeds, ResetScores},
      {"--restore-scores", {"CONFIG BACKUP", "a backup-DATE-TIME folder put back"}, {}, kTool, kScoreTool, 1, 0,
       kScoreNeeds, RestoreScores},
      {"--write-web", {"CONFIG", "the web files and bulletins written now"}, {}, kTool, kScoreTool, 0, 0,
       kScoreNeeds, WriteWeb},
      {"--rename-player", {"CONFIG OLD NEW", "a caller's name changed in every record"}, {}, kTool, kScoreTool, 2,
       0, kScoreNeeds, ChangeName},
      {"--remove-player", {"CONFIG NAME", "a caller taken out of every record"}, {}, kTool, kScoreTool, 1, 0,
       kScoreNeeds, ChangeName},
      {"--league-key", {"CONFIG", "make the league key, print the roster line"}, {}, kTool, kLeague, 0, 0,
       kLeagueNeeds, LeagueKeyCommand},
      {"--league-in", {"CONFIG", "take the league's received packets"}, {}, kTool, kLeague, 0, 0, kLeagueNeeds,
       LeagueInCommand},
      {"--league-out", {"CONFIG", "hand the league's packets to the mailer"}, {}, kTool, kLeague, 0, 0,
       kLeagueNeeds, LeagueOutCommand},
      {"--league-retry", {"CONFIG", "read the refused packets of league-bad again"}, {}, kTool, kLeague, 0, 0,
       kLeagueNeeds, LeagueRetryCommand},
      {"--league", {"CONFIG [--json]", "the league's standings"}, {}, kTool, kLeague, 0, kJsonSwitch, kLeagueNeeds,
       LeagueStandingsCommand},
      {"--league-remove",
       {"CONFIG NAME", "(coordinator) a cheat out of the league,\nkept out until --league-allow CONFIG NAME"},
       {"CONFIG --board ADDRESS", "a board's entries out of it"}, kTool, kLeague, kAnyNames, 0, kLeagueNeeds,
       LeagueModerationCommand},
      {"--league-rename", {"CONFIG OLD NEW", "(coordinator) a name changed in the league"}, {}, kTool, kLeague,
       kAnyNames, 0, kLeagueNeeds, LeagueModerationCommand},
      // Told in --league-remove's summary.
      {"--league-allow", {"CONFIG NAME", ""}, {}, kTool, kLeague, kAnyNames, 0, kLeagueNeeds,
       LeagueModerationCommand},
      {"--help", {"", ""}, {}, kProgram, kAlone, 0, 0, 0, RunHelp},
      {"--version", {"", ""}, {}, kProgram, kAlone, 0, 0, 0, RunVersion},
  };
  return kCommands;
}

const Command* FindCommand(const std::vector<Command>& table, const std::string& name) {
  for (const Command& c : table)
    if (name == c.name) return &c;
  return nullptr;
}

std::string HelpText(const std::vector<Command>& table) {
  std::string out, program;
  for (const Command& c : table) {
    if (c.group == HelpGroup::kProgram) {
      program += (program.empty() ? "" : " | ") + std::string(c.name);
      continue;
    }
    if (*c.help.summary == '\0') continue;
    const std::string head = std::string(out.empty() ? "Usage: " : "       ") + "zedezu " +
                             (*c.name ? std::string(c.name) + " " : "");
    const size_t column = SummaryColumn(c.group);
    AddHelpLine(head + c.help.usage, c.help.summary, column, &out);
    if (c.also.usage) AddHelpLine("       zedezu " + std::string(c.name) + " " + c.also.usage, c.also.summary, column, &out);
  }
  if (!program.empty()) out += "       zedezu " + program + "\n";
  return out + kAfterCommands;
}

std::string VersionText() {
  return std::string("zedezu (") + kDoorName + ") " + kDoorVersion + "\nbuild " + ZEDEZU_BUILD + "\n";
}
