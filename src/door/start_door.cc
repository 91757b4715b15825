// Door start-up: the two local windows, the command line and its options,
// the configuration file's first four lines, the drop-file type, the network
// step and the session defaults; then the console and the reader.
#include "door/start_door.h"

#include <unistd.h>

#include <cstdio>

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
#include "termio/notice.h"
#include "termio/output.h"
#include "door/close_door.h"
#include "door/drop_files.h"
#include "door/drop_frame.h"
#include "door/local_login.h"

namespace {

std::string commandLine;
TextReader configFile;


const char* const kExample1 = "Example: DOOR DOORCONF.CFG        (for local or remote use)";
const char* const kExample2 = "         DOOR DOORCONF.CFG LOCAL  (for local mode use)";

// A line on the plain console output, in a colour on black; used before the
// console is taken.
void ConsoleLine(const std::string& text, int colour) {
  std::string line = AnsiColourSequence(colour, 0) + text + "\x1b[0m\n";
  WriteWithin(STDOUT_FILENO, line.data(), line.size(), kLogWaitMs);
}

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

// Cuts the word that begins with `option` (up to the next blank) out of the
// rest of the command line; answers the word, or "" when it is absent.
std::string CutWord(std::string& rest, const std::string& option) {
  size_t at = rest.find(option);
  if (at == std::string::npos) return "";
  size_t end = rest.find(' ', at);
  if (end == std::string::npos) end = rest.size();
  std::string word = rest.substr(at, end - at);
  rest = RemoveRange(rest, static_cast<int>(at) + 1, static_cast<int>(end));
  return word;
}

// Cuts exactly the option's characters; true when it was there.
bool CutOption(std::string& rest, const std::string& option) {
  size_t at = rest.find(option);
  if (at == std::string::npos) return false;
  rest = RemoveRange(rest, static_cast<int>(at) + 1, static_cast<int>(at + option.size()));
  return true;
}

void ReadConfigLines(const std::string& name) {
  configFile.Close();
  std::string err;
  if (!ReadConfigHead(name, &configFile, &err)) {
    if (configFile.IsOpen()) {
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
  for (int c = 1; c <= 255; ++c) inputState.allKeys.push_back(static_cast<char>(c));
  inputState.allowedKeys = inputState.allKeys;
  kitTexts.missingFileText = "File not found - Please report to sysop!";
}

// The caller's character set: CHARSET=CP437, UTF-8 (or UTF8) or AUTO, and
// UTF8 on its own. A value the door does not know leaves CP437 and says so.
void CutCharsetOption(std::string& rest) {
  CallerCharset charset = CallerCharset::kCp437;
  const std::string word = CutWord(rest, "CHARSET=");
  std::string err;
  if (!word.empty() && !ParseCharset(word.substr(8), &charset, &err)) {
    ShowSysopNotice(err);
  } else if (word.empty() && CutOption(rest, "UTF8")) {
    charset = CallerCharset::kUtf8;
  }
  SetCallerCharset(charset);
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

std::string DropTypeForPath(const std::string& path) {
  std::string type = "PCB14";
  if (path.ends_with("PCBOARD.SYS")) type = "PCB14";
  if (path.ends_with("DOOR.SYS")) type = "DOORSYS";
  if (path.ends_with("CALLINFO.BBS")) type = "WILDCAT";
  if (path.find("DORINFO") != std::string::npos) type = "RBBS";
  return type;
}

void SplitCommandLine(const std::string& words, std::string* configName, std::string* rest) {
  size_t start = words.find_first_not_of(' ');
  std::string line = UpperCase(start == std::string::npos ? "" : words.substr(start));
  size_t blank = line.find(' ');
  size_t p = blank == std::string::npos ? line.size() : blank;
  *configName = line.substr(0, p);
  *rest = RemoveRange(line, 1, static_cast<int>(p));
}

void ApplyCommandLineOptions(std::string rest) {
  doorConfig.dropType = DropTypeForPath(doorConfig.dropFilePath);

  doorConfig.irqOption = CutWord(rest, "IRQ=");
  doorConfig.addressOption = CutWord(rest, "ADDR=&H");
  if (CutOption(rest, "PS2")) ComUsePs2Addresses();
  std::string locked = CutWord(rest, "LOCKED:");
  doorConfig.lockedRate = locked.empty() ? 0 : WholeNumber(TextValue(locked.substr(7)));
  for (const char* type : {"LOCAL", "PCB121", "PCB122", "DOORSYS", "RBBS", "WILDCAT"}) {
    if (CutOption(rest, type)) doorConfig.dropType = type;
  }

  int share = 0;
  ShareInstalled(share);
  if (share == -1) {
    doorConfig.networkMode = 1;
    SetNetworkRetry(5, 2);
  } else {
    doorConfig.networkMode = 0;
  }
  if (CutOption(rest, "NETWORK")) doorConfig.networkMode = 1;
  CutCharsetOption(rest);
  rest = Trim(rest);  // whatever is left is not used
}

void RunDropReader() {
  const std::string& type = doorConfig.dropType;
  const std::string& irq = doorConfig.irqOption;
  const std::string& address = doorConfig.addressOption;
  if (type == "LOCAL") {
    LocalLogin();
  } else if (type == "PCB121" || type == "PCB122") {
    ReadPcboard12(irq, address);
  } else if (type == "DOORSYS") {
    ReadDoorSys(irq, address);
  } else if (type == "RBBS") {
    ReadDorinfo(irq, address);
  } else if (type == "WILDCAT") {
    ReadCallinfo(irq, address);
  } else {
    ReadPcboard14(irq, address);
  }
}

void SetCommandLine(const std::string& line) { commandLine = line; }

void SetCommandLineFromArgs(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  SetCommandLine(line);
}

TextReader& ConfigFile() { return configFile; }

void StartDoorResetForTests() {
  commandLine.clear();
  configFile.Close();
}

void DefineDoorWindows() {
  int result = 0;
  WinDefine(1, 0, 1, 1, 23, 80, result);
  WinAnsiOn(1, result);
  WinDefine(2, 0, 24, 1, 25, 80, result);
  WinAnsiOn(2, result);
}

void StartDoor() {
  SetSessionEnd(CloseDoor);
  doorConfig.videoSegment = MonochromeAdapter() ? kMonoSegment : kColourSegment;

  DefineDoorWindows();
  doorConfig.currentWindow = 1;

  doorConfig.dropType = "PCB14";

  std::string configName, rest;
  SplitCommandLine(commandLine, &configName, &rest);

  if (configName.empty()) UsageFailure("No configuration file given!");
  if (configName == "LOCAL") {
    UsageFailure("Must still include a configuration file for local mode use!");
  }
  if (FileExists(configName) != -1) {
    ConsoleLine("Configuration file ( " + configName + " ) not found!", 12);
    EndStartup();
  }

  ReadConfigLines(configName);
  ApplyCommandLineOptions(rest);

  SessionDefaults();

  std::fflush(stdout);
  InstallProcessSignals();
  ConsoleOpen(!ComAnyLineIsConsole());

  RunDropReader();
  if (CallerCharsetSetting() == CallerCharset::kAuto) ProbeCallerCharset();
}
