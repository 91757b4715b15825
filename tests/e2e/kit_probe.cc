// zedezu_kit_probe: starts the door exactly as zedezu does, writes what the
// kit learned about the caller to KITPROBE.TXT in the working directory, and
// then obeys one-key commands from the caller (or the sysop) so that a test
// can change the session's state and end it in every way the door ends.
//
//   P S B A   toggle printerOn, screenOn, pageBell, callerAlarm
//   N X       sysop next / exit to DOS
//   +         five minutes given back (as after a chat)
//   C         set the game's two closing lines
//   T         keyboard inactivity limit 2 seconds
//   W         wait 30 seconds (WaitSeconds)
//   D         write KITPROBE.TXT again
//   Q         close the door
// Every command is answered with "OK <key>".
#include <cstdio>
#include <string>
#include <vector>

#include "devlib/text.h"
#include "records/caller_info.h"
#include "records/door_config.h"
#include "records/kit_state.h"
#include "termio/charset.h"
#include "termio/display.h"
#include "termio/input.h"
#include "termio/output.h"
#include "door/close_door.h"
#include "door/start_door.h"

namespace {

void Field(std::FILE* f, const char* name, const std::string& value) {
  std::fprintf(f, "%s=%s\n", name, value.c_str());
}

void Field(std::FILE* f, const char* name, double value) {
  Field(f, name, Trim(NumberText(value)));
}

// Everything but the caller's password.
void DumpState(TextReader& config) {
  std::FILE* f = std::fopen("KITPROBE.TXT", "w");
  if (!f) return;
  const CallerInfo& c = callerInfo;
  Field(f, "userName", c.userName);
  Field(f, "userFirstName", c.userFirstName);
  Field(f, "userLastName", c.userLastName);
  Field(f, "rate", c.rate);
  Field(f, "commPort", c.commPort);
  Field(f, "comPortName", c.comPortName);
  Field(f, "ansi", c.ansi);
  Field(f, "dataBits", c.dataBits);
  Field(f, "minutesAtStart", c.minutesAtStart);
  Field(f, "endMinute", c.endMinute);
  Field(f, "minutesLeft", c.minutesLeft);
  Field(f, "doorStartTime", c.doorStartTime);
  Field(f, "nodeNumber", c.nodeNumber);
  Field(f, "userRecord", c.userRecord);
  Field(f, "screenOn", c.screenOn);
  Field(f, "printerOn", c.printerOn);
  Field(f, "pageBell", c.pageBell);
  Field(f, "callerAlarm", c.callerAlarm);
  Field(f, "sysopNext", c.sysopNext);
  Field(f, "exitToDos", c.exitToDos);
  Field(f, "city", c.city);
  Field(f, "securityLevel", c.securityLevel);
  Field(f, "timesOn", c.timesOn);
  Field(f, "pageLength", c.pageLength);
  Field(f, "uploads", c.uploads);
  Field(f, "downloads", c.downloads);
  Field(f, "conference", c.conference);
  Field(f, "downloadKLimit", c.downloadKLimit);
  Field(f, "dropType", doorConfig.dropType);
  Field(f, "dropFilePath", doorConfig.dropFilePath);
  Field(f, "boardName", doorConfig.boardName);
  Field(f, "sysopName", doorConfig.sysopName);
  Field(f, "irqOption", doorConfig.irqOption);
  Field(f, "addressOption", doorConfig.addressOption);
  Field(f, "lockedRate", doorConfig.lockedRate);
  Field(f, "networkMode", doorConfig.networkMode);
  Field(f, "charset", CallerSpeaksUtf8() ? "UTF-8" : "CP437");
  std::string line;
  Field(f, "configLine5", config.ReadLine(&line) ? line : "<end>");
  std::fclose(f);
}

void Toggle(double& flag) { flag = flag == -1 ? 0 : -1; }

}  // namespace

int main(int argc, char** argv) {
  TextReader config;
  StartDoor(std::vector<std::string>(argv + 1, argv + argc), &config);
  kitTexts.doorName = "KIT PROBE";
  kitTexts.doorVersion = "1.0";
  DumpState(config);
  ClearScreen();
  PrintMessage("Kit probe ready for " + callerInfo.userName, 0, 1, 14);
  for (;;) {
    GetInput("Command? ", 0, -1, 10);
    std::string key = UpperCase(inputState.inputBuffer);
    char k = key.empty() ? ' ' : key[0];
    switch (k) {
      case 'P': Toggle(callerInfo.printerOn); break;
      case 'S': Toggle(callerInfo.screenOn); break;
      case 'B': Toggle(callerInfo.pageBell); break;
      case 'A': Toggle(callerInfo.callerAlarm); break;
      case 'N': callerInfo.sysopNext = -1; callerInfo.exitToDos = 0; break;
      case 'X': callerInfo.exitToDos = -1; callerInfo.sysopNext = 0; break;
      case '+': callerInfo.endMinute += 5; callerInfo.timeAdjust += 5; break;
      case 'C':
        kitTexts.closingLine1 = "Thank you for probing the kit.";
        kitTexts.closingLine2 = "Back to @BOARDNAME@...";
        break;
      case 'T': inputState.keyboardTimeout = 2; break;
      case 'W': PrintMessage("Waiting", 0, 1, 11); WaitSeconds(30); break;
      case 'D': DumpState(config); break;
      case 'Q': CloseDoor();
      default: break;
    }
    PrintMessage(std::string("OK ") + k, 0, 1, 11);
  }
}
