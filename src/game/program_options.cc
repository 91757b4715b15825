#include "game/program_options.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "build_info.h"
#include "devlib/text.h"
#include "game/game_check.h"
#include "game/league_commands.h"
#include "game/score_tools.h"

namespace {

const char* const kHelp =
    "Usage: zedezu CONFIG [options]       start the door for one caller\n"
    "       zedezu --check CONFIG [options]  check a door set-up (changes nothing)\n"
    "       zedezu --scores CONFIG [--json]        the scoreboard as text or JSON\n"
    "       zedezu --reset-scores CONFIG [--all]   the top ten afresh (--all: the highs too),\n"
    "                                              the old files kept in backup-DATE-TIME;\n"
    "                                              --dry-run: what it would reset\n"
    "       zedezu --restore-scores CONFIG BACKUP  a backup-DATE-TIME folder put back\n"
    "       zedezu --write-web CONFIG              the web files and bulletins written now\n"
    "       zedezu --rename-player CONFIG OLD NEW  a caller's name changed in every record\n"
    "       zedezu --remove-player CONFIG NAME     a caller taken out of every record\n"
    "       zedezu --league-key CONFIG             make the league key, print the roster line\n"
    "       zedezu --league-in CONFIG              take the league's received packets\n"
    "       zedezu --league-out CONFIG             hand the league's packets to the mailer\n"
    "       zedezu --league-retry CONFIG           read the refused packets of league-bad again\n"
    "       zedezu --league CONFIG [--json]        the league's standings\n"
    "       zedezu --league-remove CONFIG NAME     (coordinator) a cheat out of the league,\n"
    "                                              kept out until --league-allow CONFIG NAME\n"
    "       zedezu --league-remove CONFIG --board ADDRESS  a board's entries out of it\n"
    "       zedezu --league-rename CONFIG OLD NEW  (coordinator) a name changed in the league\n"
    "       zedezu --help | --version\n"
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

}  // namespace

std::string HelpText() { return kHelp; }

std::string VersionText() {
  // The first operand is made a std::string because two character pointers cannot be added. The
  // result is two lines, the first being "zedezu (QOR*ZAN DOOR) 1.04".
  return std::string("zedezu (") + kDoorName + ") " + kDoorVersion + "\nbuild " + ZEDEZU_BUILD + "\n";
}

namespace {

std::optional<int> RunOption(const std::vector<std::string>& words) {
  if (words.size() == 1 && (words[0] == "--help" || words[0] == "--version")) {
    std::string text = words[0] == "--help" ? HelpText() : VersionText();
    std::fputs(text.c_str(), stdout);
    return 0;
  }
  if (auto status = RunLeagueOption(words)) return status;
  if (auto status = RunScoreTool(words)) return status;
  if (words.empty() || words[0] != "--check") return std::nullopt;
  if (words.size() < 2) {
    std::fputs("zedezu: --check needs the configuration file: zedezu --check CONFIG [options]\n", stderr);
    return 1;
  }
  return RunSetupCheck(JoinWords(std::vector<std::string>(words.begin() + 1, words.end())), stdout);
}

}  // namespace

bool StandardOutputWritten(std::FILE* out, std::string* err) {
  errno = 0;
  const bool flushed = std::fflush(out) == 0;
  const int flushErrno = errno;
  if (flushed && !std::ferror(out)) return true;
  *err = std::string("the output could not be written to standard output (") +
         (flushErrno != 0 ? std::strerror(flushErrno) : "a write failed") + ")";
  return false;
}

std::optional<int> RunProgramOption(const std::vector<std::string>& words) {
  std::optional<int> status = RunOption(words);
  // A read-out that did not reach its reader is a failure, whatever the
  // command found: a cron job's "> file" would otherwise publish nothing.
  std::string err;
  if (status && !StandardOutputWritten(stdout, &err)) {
    std::fprintf(stderr, "zedezu: %s\n", err.c_str());
    return 1;
  }
  return status;
}
