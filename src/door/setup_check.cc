// The set-up check's door part. The readers run on the real drop file in
// check-only mode (DropRead::checkOnly), so the findings are the door's own.
#include "door/setup_check.h"

#include <unistd.h>

#include <cstdlib>

#include "devlib/dos.h"
#include "devlib/files.h"
#include "devlib/serial.h"
#include "devlib/serial_line.h"
#include "devlib/terminal_type.h"
#include "records/caller_info.h"
#include "records/door_config.h"
#include "termio/utf8.h"
#include "door/comm_port.h"
#include "door/drop_bbsdev.h"
#include "door/drop_formats.h"
#include "door/drop_frame.h"
#include "door/start_door.h"

namespace {

std::string FormatName(const std::string& type) { return DropFormatOf(type).sysopName; }

// Where the drop file's name came from, as the sysop wrote it.
std::string NameSource() {
  if (doorConfig.dropPathFromEnvironment) return "BBSDEV_DRP";
  return doorConfig.dropPathFromOption ? "DROP=" : "line 1";
}

// The option that makes a drop file read as its format, "" for PCBOARD.SYS.
std::string OptionFor(const std::string& type) { return type == "PCB14" ? "" : type; }

// Trimmed so that the number can stand inside a sentence.
std::string Number(double value) { return Trim(NumberText(value)); }

void CheckConfigLines(SetupReport* report) {
  const char* what[] = {"the drop file", "the board's name", "the sysop's first name",
                        "the sysop's last name"};
  const std::string* fields[] = {&doorConfig.dropFilePath, &doorConfig.boardName,
                                 &doorConfig.sysopFirstName, &doorConfig.sysopLastName};
  // The two arrays run in parallel, entry i describing line i + 1. Only an empty first line is a
  // problem, because it names the drop file; the others earn a warning.
  for (int i = 0; i < 4; ++i) {
    std::string head = "line " + std::to_string(i + 1) + ", " + what[i];
    if (Trim(*fields[i]).empty()) {
      (i == 0 ? report->Problem(head + ", is empty") : report->Warning(head + ", is empty"));
    } else {
      report->Ok(head + ": " + *fields[i]);
    }
  }
}

void CheckFormat(SetupReport* report) {
  const std::string& path = doorConfig.dropFilePath;
  std::string byName = DropTypeForPath(path);
  std::string type = doorConfig.dropType;
  if (type == "LOCAL") {
    report->Ok("LOCAL: local play at this console; no drop file is read and no port is opened");
    return;
  }
  if (doorConfig.dropPathFromEnvironment) {
    report->Ok("drop file format " + FormatName(type) + ", from BBSDEV_DRP (" + path + ")");
    return;
  }
  std::string capitals = DropTypeForPath(UpperCase(path));
  if (capitals != byName && type == byName) {
    report->Warning(NameSource() + " names a " + FormatName(capitals) + " only in capitals; as written it is read as " +
                    FormatName(byName) + ": write the name in capitals or add " + OptionFor(capitals));
  }
  report->Ok("drop file format " + FormatName(type) +
             (type == byName ? ", from its name" : ", from the command line (its name gives " + FormatName(byName) + ")"));
}

// Why a drop file may not look like its format, and what to change.
std::string LikelyCause(const std::string& seems) {
  // The order of the tests decides the advice. Unrecognised bytes come first, then a format forced
  // by an option, then one taken from the name.
  const std::string& type = doorConfig.dropType;
  const std::string byName = DropTypeForPath(doorConfig.dropFilePath);
  const std::string option = OptionFor(seems);
  if (seems.empty()) return "check the drop file type the board writes, and " + NameSource();
  std::string looks = "it looks like a " + FormatName(seems) + ": ";
  // An option overrode the name. If the name alone would have been right, dropping the option is
  // enough: with DOOR32 given for a file whose name and bytes both say PCB14, the advice is to
  // leave DOOR32 out.
  if (type != byName) {
    if (byName == seems) return looks + "leave " + type + " out";
    return looks + (option.empty() ? "leave " + type + " out and name it ...PCBOARD.SYS" : "give " + option + " instead of " + type);
  }
  // PCBOARD.SYS has no option of its own, so the file's name is the only thing to change.
  if (option.empty()) return looks + NameSource() + " names it as a " + FormatName(type) + "; name it ...PCBOARD.SYS";
  if (DropTypeForPath(UpperCase(doorConfig.dropFilePath)) == seems)
    return looks + NameSource() + " names it in small letters, so it reads as " + FormatName(type) + ": add " + option;
  return looks + "its name reads as " + FormatName(type) + ": add " + option;
}

// A reader's stop on bytes that look like another format: why, as above.
std::string StopCause() {
  // Gives an empty text when the file cannot be read, when its bytes match no known format, or
  // when they do match the one in use. The reader's own message then stands alone.
  std::string contents, err;
  if (!ReadWholeFile(ResolveName(doorConfig.dropFilePath), &contents, &err)) return "";
  std::string seems = FormatTheBytesLookLike(contents);
  if (seems.empty() || LooksLike(contents, doorConfig.dropType)) return "";
  return " (" + LikelyCause(seems) + ")";
}

// A reader takes whatever bytes it finds; the check doubts them first: the
// format's own markers, a caller's name without control bytes, minutes
// within two days. False (with the problem) when the result is not to be
// believed; nothing read from such a file is shown.
bool Plausible(SetupReport* report) {
  std::string contents, err;
  if (!ReadWholeFile(ResolveName(doorConfig.dropFilePath), &contents, &err)) return true;
  const std::string& type = doorConfig.dropType;
  const std::string head = "the drop file ( " + doorConfig.dropFilePath + " ) ";
  if (!LooksLike(contents, type)) {
    report->Problem(head + "does not read as a " + FormatName(type) + " (" + MarkerText(type) +
                    "); " + LikelyCause(FormatTheBytesLookLike(contents)));
    return false;
  }
  const std::string& name = callerInfo.userName;
  if (Trim(name).empty() || BlankControls(name) != name) {
    report->Problem(head + "gives a caller's name that is empty or holds control bytes: \"" + name + "\"");
    return false;
  }
  if (callerInfo.minutesAtStart > 2880 || callerInfo.minutesAtStart < -1440) {
    report->Problem(head + "gives the caller " + Number(callerInfo.minutesAtStart) +
                    " minutes, more than two days: it does not read as a " + FormatName(type));
    return false;
  }
  return true;
}

void CheckLine(int port, SetupReport* report) {
  std::string head = "the caller's line, COM" + std::to_string(port);
  if (port < 1 || port > 16) {
    report->Problem(head + ": the door has ports COM1 to COM16 only");
    return;
  }
  const LineAddress setting = LineSetting(port);
  std::string from = setting.empty() && setting.kind != LineKind::kEmpty
                         ? " (the port's standard device)"
                         : " (ZEDEZU_COM" + std::to_string(port) + "=" + setting.written + ")";
  const LineAddress chosen = CallerLine();
  if (chosen.kind != LineKind::kNone) from = " (" + chosen.written + ", from the command line or the drop file)";
  std::string what;
  const LineAddress line = ComLineSpec(port);
  // Standard input and output are the check's own (its report may go to a
  // file): what they are now says nothing of the session's.
  const bool checksOwn = line.kind == LineKind::kDescriptors && (line.readFd <= 1 || line.writeFd <= 1);
  if (LineProbe(line, &what)) {
    report->Ok(head + ": " + what + from);
  } else if (checksOwn) {
    report->Warning(head + ": " + what + from + "; this is the check's own standard input or output, at a start it must be the caller's line");
  } else {
    report->Problem(head + ": " + what + from);
  }
}

// Without a drop file the port is not known: every line that is set.
void CheckLinesSet(SetupReport* report) {
  // A line the command line names stands in for every port.
  if (!doorConfig.lineOption.empty()) {
    CheckLine(1, report);
    return;
  }
  bool any = false;
  for (int port = 1; port <= 16; ++port) {
    const LineAddress setting = LineSetting(port);
    if (setting.empty() && setting.kind != LineKind::kEmpty) continue;
    any = true;
    CheckLine(port, report);
  }
  if (!any) report->Ok("no ZEDEZU_COM<n> is set: COM1 to COM4 are /dev/ttyS0 to /dev/ttyS3");
}

void CheckCaller(SetupReport* report) {
  const std::string kind = FormatName(doorConfig.dropType);
  // The name is CP437, as the board wrote it; the sysop's terminal is read in UTF-8.
  std::string summary = "the drop file reads as a " + kind + ": caller \"" + Cp437ToUtf8(callerInfo.userName, false) + "\", " +
                        Number(callerInfo.minutesAtStart) + " minutes, " +
                        (callerInfo.ansi == 0 ? "no ANSI" : "ANSI");
  if (callerInfo.rate == 1) {
    report->Ok(summary + ", a local caller (no port is opened)");
  } else {
    report->Ok(summary + ", on COM" + Number(callerInfo.commPort) + " at " + Number(callerInfo.rate) + " bps" +
               (doorConfig.lockedRate != 0 ? " (LOCKED)" : ""));
  }
  if (callerInfo.ansi == 0) {
    report->Warning("the caller has no ANSI: the game shows the ANSI-required screen and ends");
  }
  if (callerInfo.minutesAtStart <= 0) report->Warning("the caller has no time left");
  // DOOR32.SYS and BBSDEV.DRP are never written back.
  if (DropFormatOf(doorConfig.dropType).writeBack && access(ResolveName(doorConfig.dropFilePath).c_str(), W_OK) != 0) {
    report->Warning("the drop file cannot be written back (no write permission)");
  }
  if (doorConfig.dropType == "BBSDEV") {
    for (const std::string& note : BbsdevNotes()) report->Warning(note);
    if (doorConfig.noLocalScreen) report->Ok("the drop file asks for no local screen: the door draws none");
  }
  if (callerInfo.rate != 1) CheckLine(static_cast<int>(callerInfo.commPort), report);
}

void CheckDropFile(SetupReport* report) {
  const std::string& path = doorConfig.dropFilePath;
  // Only a warning, as the board may write the file just before it starts the door.
  if (!FileIsThere(path)) {
    report->Warning("the drop file ( " + path + " ) is not there now; the board must write it before it starts the door");
    CheckLinesSet(report);
    return;
  }
  // Cleared because the code after a failed read looks at rate and commPort; values left from
  // before would send it to the wrong line.
  callerInfo = CallerInfo{};
  DropRead read{doorConfig.irqOption, doorConfig.addressOption, /*checkOnly=*/true};
  std::string stop;
  if (DropFormatOf(doorConfig.dropType).read(read, &stop)) {
    // When the result is not plausible, the problem is already in the report, and the caller's
    // details are held back.
    if (Plausible(report)) CheckCaller(report);
    return;
  }
  report->Problem(stop + StopCause());
  // A stop at the port: the caller's line is still worth a look.
  if (callerInfo.rate != 1 && callerInfo.commPort != 0) CheckLine(static_cast<int>(callerInfo.commPort), report);
}

// LOG=path: a file that can be appended to, or one its folder can take.
void CheckLogFile(SetupReport* report) {
  const std::string& path = doorConfig.logPath;
  size_t slash = path.rfind('/');
  // The folder of "door.log" is ".", that of "/door.log" is "/" and that of "/var/log/door.log" is
  // "/var/log". The root needs its own case, since cutting at position 0 would leave an empty
  // name.
  std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  bool there = access(path.c_str(), F_OK) == 0;
  // An existing log must be writable itself. A new one needs write and search permission on its
  // folder, and nothing is created to find out.
  if (there ? access(path.c_str(), W_OK) == 0 : access(dir.c_str(), W_OK | X_OK) == 0) {
    report->Ok("the sysop's notices go to " + path + (there ? "" : " (it will be created)"));
  } else {
    report->Problem("LOG=" + path + " cannot be written" +
                    (there ? "" : ": the folder " + dir + " does not exist or takes no writes"));
  }
}

void CheckTerminal(SetupReport* report) {
  // Local play cannot do without the local screen, so what is a problem there is at most a warning
  // for a remote caller.
  bool local = doorConfig.dropType == "LOCAL";
  bool terminal = isatty(0) && isatty(1);
  const char* term = std::getenv("TERM");
  std::string termText = term && *term ? term : "";
  // The branches run from the strongest reason for having no local screen to the weakest, and only
  // the first that applies is reported.
  if (ComAnyLineIsConsole()) {
    std::string text = "a caller's line is this terminal: the door runs without a local screen";
    (local ? report->Problem(text) : report->Ok(text));
  } else if (!terminal) {
    std::string text = "no terminal on standard input and output: the door runs without a local "
                       "screen and tells the sysop on standard error";
    (local ? report->Problem(text + "; local mode needs one") : report->Ok(text));
  } else if (!TerminalTypeKnown(termText)) {
    std::string text = "the local screen needs a terminal type the terminal database knows: TERM is " +
                       (termText.empty() ? std::string("not set") : termText);
    (local ? report->Problem(text) : report->Warning(text + "; the door runs without a local screen"));
  } else {
    const char* name = ttyname(1);
    // ttyname can return null, which must not reach the string.
    report->Ok(std::string("local screen on ") + (name ? name : "this terminal") + ", TERM=" + termText);
  }
}

}  // namespace

bool CheckDoorSetup(const std::vector<std::string>& words, TextReader* config, SetupReport* report) {
  const CommandTail tail = ReadCommandTail(words);
  const std::string& name = tail.configName;
  if (name.empty() || name == "LOCAL") {
    report->Problem("no configuration file given: zedezu --check CONFIG [options]");
    return false;
  }
  if (!FileIsThere(name)) {
    report->Problem("Configuration file ( " + name + " ) not found!");
    return false;
  }
  std::string err;
  if (!ReadConfigHead(name, config, &err)) {
    report->Problem(err);
    return false;
  }
  report->Ok("configuration file " + ResolveName(name));
  CheckConfigLines(report);
  if (!ApplyCommandLineOptions(tail, &err)) {
    report->Problem(err);
    return false;
  }
  for (const std::string& notice : doorConfig.optionNotices) report->Problem(notice);
  if (!doorConfig.logPath.empty()) CheckLogFile(report);
  ChooseLineBeforeTheConsole();
  CheckFormat(report);
  if (doorConfig.dropType != "LOCAL") CheckDropFile(report);
  CheckTerminal(report);
  return true;
}
