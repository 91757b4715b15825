// Door start-up: the two local windows, the command line and its options,
// the configuration file's first four lines, the drop-file type, the network
// step and the session defaults; then the console and the reader.
#include "door/start_door.h"

#include <unistd.h>

#include <cstdio>
#include <vector>

#include "devlib/console.h"
#include "devlib/dos.h"
#include "devlib/idle.h"
#include "devlib/log_output.h"
#include "devlib/process_exit.h"
#include "devlib/serial.h"
#include "devlib/video.h"
#include "devlib/window.h"
#include "records/caller_info.h"
#include "records/door_config.h"
#include "records/kit_state.h"
#include "records/session_end.h"
#include "termio/charset.h"
#include "termio/caller_line.h"
#include "termio/charset_probe.h"
#include "termio/error_log.h"
#include "termio/notice.h"
#include "termio/output.h"
#include "termio/output_hooks.h"
#include "door/close_door.h"
#include "door/command_options.h"
#include "door/comm_port.h"
#include "door/drop_bbsdev.h"
#include "door/drop_files.h"
#include "door/drop_formats.h"
#include "door/drop_frame.h"

namespace {

const char* const kExample1 = "Example: DOOR DOORCONF.CFG        (for local or remote use)";
const char* const kExample2 = "         DOOR DOORCONF.CFG LOCAL  (for local mode use)";

// A line on the plain console output, in a colour on black when that is a
// terminal (plain text into a file or a pipe); used before the console is
// taken.
void ConsoleLine(const std::string& text, int colour) {
  // Captured or redirected output makes isatty answer something other than 1, and then no escape
  // sequence is written.
  const bool terminal = isatty(STDOUT_FILENO) == 1;
  std::string line = terminal ? AnsiColourSequence(colour, 0) + text + "\x1b[0m\n" : text + "\n";
  WriteWithin(STDOUT_FILENO, line.data(), line.size(), kLogWaitMs);
}

// The exit status is 0 after a failure too, so the message already shown is what tells the user
// why the door ended.
[[noreturn]] void EndStartup() {
  std::fflush(stdout);
  ProcessExit(0);
}

[[noreturn]] void UsageFailure(const std::string& text) {
  ConsoleLine(text, 12);
  ConsoleLine(kExample1, 14);
  ConsoleLine(kExample2, 14);
  EndStartup();
}

void ReadConfigLines(const std::string& name, TextReader* config) {
  config->Close();
  std::string err;
  if (!ReadConfigHead(name, config, &err)) {
    if (config->IsOpen()) {
      ShowFinalNotice(err);
    } else {
      ConsoleLine(err, 12);
    }
    EndStartup();
  }
}

void SessionDefaults() {
  inputState.inputColour = 11;
  inputState.echoMask.clear();
  inputState.keyboardTimeout = 300;
  inputState.allKeys.clear();
  // The counter is an int because a signed char could not reach 255. Byte 0 is left out, which
  // gives 255 keys.
  for (int c = 1; c <= 255; ++c) inputState.allKeys.push_back(static_cast<char>(c));
  // Copied after the loop, so that every key in the full set is allowed at first.
  inputState.allowedKeys = inputState.allKeys;
  kitTexts.missingFileText = "File not found - Please report to sysop!";
}

// The caller's character set: CHARSET=CP437, UTF-8 (or UTF8) or AUTO, and
// UTF8 on its own. A value the door does not know leaves CP437 and says so.
void ApplyCharset(const OptionWords& words) {
  CallerCharset charset = CallerCharset::kCp437;
  std::string err;
  if (!words.charset.empty() && !ParseCharset(words.charset, &charset, &err)) {
    charset = CallerCharset::kCp437;
    doorConfig.optionNotices.push_back(ShownText(err));
  } else if (words.charset.empty() && words.utf8Word) {
    charset = CallerCharset::kUtf8;
  }
  SetCallerCharset(charset);
  doorConfig.charsetGiven = charset != CallerCharset::kAuto && (!words.charset.empty() || words.utf8Word);
}

// A board that sets BBSDEV_DRP has written that file for this caller: it is
// the drop file, before line 1 and DROP=, whatever format they name; only
// LOCAL (no drop file at all) stands.
void TakeBbsdevFromEnvironment(const OptionWords& words) {
  const std::string path = BbsdevPathFromEnvironment();
  if (path.empty() || doorConfig.dropType == "LOCAL") return;
  const std::string word = words.door32 ? "DOOR32" : words.dropType;
  if (!word.empty() && word != "BBSDEV")
    doorConfig.optionNotices.push_back("BBSDEV_DRP names the drop file, a BBSDEV.DRP: " + word + " is not used");
  doorConfig.dropFilePath = path;
  doorConfig.dropType = "BBSDEV";
  doorConfig.dropPathFromEnvironment = true;
}

// CLS=ANSI or CLS=FF (the form feed, as without the option).
void ApplyClear(const std::string& value) {
  SetAnsiClear(value == "ANSI");
  if (!value.empty() && value != "ANSI" && value != "FF")
    doorConfig.optionNotices.push_back("CLS=" + ShownText(value) + " is not known (ANSI or FF); the screen is cleared by a form feed");
}

// Sharing reported as -1 turns network mode on with the retry settings 5 and 2. The NETWORK word
// can only turn the mode on; it leaves the retry settings alone.
void ApplyNetwork(bool networkWord) {
  int share = 0;
  ShareInstalled(share);
  if (share == -1) {
    doorConfig.networkMode = 1;
    SetNetworkRetry(5, 2);
  } else {
    doorConfig.networkMode = 0;
  }
  if (networkWord) doorConfig.networkMode = 1;
}

// LOG=path: the sysop's notices from now on; "" or why it cannot be opened.
std::string OpenSysopLog() {
  std::string err;
  if (!doorConfig.logPath.empty() && !SetLogFile(doorConfig.logPath, &err)) return err;
  return "";
}

// What the start-up has to tell the sysop about the command line: on the
// local screen (or standard error) and in ERROR.LOG.
void TellOptionNotices() {
  // Each shows what it quotes of the command line (a value, a path): no
  // control byte reaches ERROR.LOG.
  for (const std::string& notice : doorConfig.optionNotices) {
    ShowLoggedNotice(notice, ErrorLogHeaderNow());
  }
}

}  // namespace

bool ReadConfigHead(const std::string& name, TextReader* file, std::string* err) {
  std::string openErr;
  if (!file->Open(name, &openErr)) {
    *err = "Configuration file ( " + name + " ) could not be read (" + openErr + ")!";
    return false;
  }
  static const char* const kWhat[] = {"the drop file's path", "the board's name",
                                      "the sysop's first name", "the sysop's last name"};
  // Runs parallel to kWhat: index i picks both the field to fill and its name in the message, so
  // the two lists must keep the same order.
  std::string* fields[] = {&doorConfig.dropFilePath, &doorConfig.boardName,
                           &doorConfig.sysopFirstName, &doorConfig.sysopLastName};
  for (int i = 0; i < 4; ++i) {
    if (!file->ReadLine(fields[i])) {
      *err = "Configuration file ( " + name + " ) ends after line " + std::to_string(i) +
             "; line " + std::to_string(i + 1) + " must give " + kWhat[i] + "!";
      return false;
    }
  }
  return true;
}

CommandTail ReadCommandTail(const std::vector<std::string>& words) {
  const std::string tail = JoinWords(words);
  size_t start = tail.find_first_not_of(' ');
  std::string asWritten = start == std::string::npos ? "" : tail.substr(start);
  std::string line = UpperCase(asWritten);
  size_t blank = line.find(' ');
  size_t p = blank == std::string::npos ? line.size() : blank;
  CommandTail t;
  t.configName = line.substr(0, p);
  t.options = RemoveRange(line, 1, static_cast<int>(p));
  t.optionsWritten = RemoveRange(asWritten, 1, static_cast<int>(p));
  return t;
}

bool ApplyCommandLineOptions(const CommandTail& tail, std::string* err) {
  OptionWords words;
  doorConfig.irqOption.clear();
  doorConfig.addressOption.clear();
  doorConfig.lockedRate = 0;
  doorConfig.realNameOption = false;
  doorConfig.dropPathFromOption = false;
  doorConfig.dropPathFromEnvironment = false;
  doorConfig.noLocalScreen = false;
  if (!ReadOptionWords(tail.options, tail.optionsWritten, &words, err)) return false;
  if (words.lines.size() > 1) {
    *err = "Only one of STDIO, SOCKET= and CONNECT= may be given!";
    return false;
  }
  doorConfig.settingsPath = words.settingsPath;
  doorConfig.optionNotices = words.notices;
  doorConfig.misspelledLine = words.misspelledLine;
  doorConfig.lineOption = words.lines.empty() ? LineAddress{} : ParseLineAddress(words.lines[0]);
  doorConfig.telnetOption = words.raw ? -1 : (words.telnet ? 1 : 0);
  doorConfig.dropType = DropTypeForPath(doorConfig.dropFilePath);
  if (!words.dropType.empty()) doorConfig.dropType = words.dropType;
  if (words.door32 && doorConfig.dropType != "LOCAL") doorConfig.dropType = "DOOR32";
  TakeBbsdevFromEnvironment(words);
  // A local log-in has no caller's line: the console stays the sysop's.
  if (doorConfig.dropType == "LOCAL") {
    doorConfig.lineOption = LineAddress{};
    doorConfig.misspelledLine.clear();
  }
  doorConfig.logPath = words.logPath;
  ApplyNetwork(words.network);
  ApplyCharset(words);
  ApplyClear(words.clear);
  return true;
}

void ChooseLineBeforeTheConsole() {
  if (doorConfig.dropType == "DOOR32") PeekDoor32Line();
  if (doorConfig.dropType == "BBSDEV") PeekBbsdev();
  ChooseCallerLine();
}

void RunDropReader() { ReadAtStartup(DropFormatOf(doorConfig.dropType).read); }

void DefineDoorWindows() {
  int result = 0;
  WinDefine(1, 0, 1, 1, 23, 80, result);
  WinAnsiOn(1, result);
  WinDefine(2, 0, 24, 1, 25, 80, result);
  WinAnsiOn(2, result);
}

void StartDoor(const std::vector<std::string>& words, TextReader* config) {
  SetSessionEnd(CloseDoor);
  BindOutputHooks();
  doorConfig.videoSegment = MonochromeAdapter() ? kMonoSegment : kColourSegment;

  DefineDoorWindows();
  ShowNoticesOnTheDoorScreen(true);
  doorConfig.currentWindow = 1;

  doorConfig.dropType = "PCB14";

  const CommandTail tail = ReadCommandTail(words);
  const std::string& configName = tail.configName;
  if (configName.empty()) UsageFailure("No configuration file given!");
  if (configName == "LOCAL") {
    UsageFailure("Must still include a configuration file for local mode use!");
  }
  if (!FileIsThere(configName)) {
    ConsoleLine("Configuration file ( " + configName + " ) not found!", 12);
    EndStartup();
  }

  ReadConfigLines(configName, config);
  std::string err;
  if (!ApplyCommandLineOptions(tail, &err)) {
    ConsoleLine(err, 12);
    EndStartup();
  }
  const std::string logRefused = OpenSysopLog();
  ChooseLineBeforeTheConsole();

  SessionDefaults();

  std::fflush(stdout);
  InstallProcessSignals();
  ConsoleOpen(!ComAnyLineIsConsole() && !doorConfig.noLocalScreen);
  // Where the notices go instead is known once the line and the screen are.
  if (!logRefused.empty()) doorConfig.optionNotices.push_back(ShownText(logRefused) + "; notices go to " + NoticeDestination());
  LetNoticesReachErrorLog(true);
  TellOptionNotices();

  RunDropReader();
  DropEarlyInput();
  if (CallerCharsetSetting() == CallerCharset::kAuto) ProbeCallerCharset();
}
