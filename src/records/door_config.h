// The door configuration and the kit's texts, one instance for the run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "devlib/line_address.h"

struct DoorConfig {
  std::string dropFilePath;   // line 1, used as written
  std::string boardName;      // line 2
  std::string sysopFirstName; // line 3
  std::string sysopLastName;  // line 4
  std::string sysopName;      // first + " " + last
  std::string dropType = "PCB14";  // PCB14 PCB121 PCB122 DOORSYS WILDCAT RBBS DOOR32 BBSDEV LOCAL
  std::string irqOption;      // "IRQ=5" or empty
  std::string addressOption;  // "ADDR=&H2E8" or empty
  int32_t lockedRate = 0;
  double networkMode = 0;
  uint16_t videoSegment = 0xB800;
  int currentWindow = 1;      // 1 caller area, 2 status area
  // The caller's line. The command line may name one (STDIO, SOCKET=n,
  // CONNECT=...) as a line setting ("stdio", "fd:5", "tcp:HOST:PORT",
  // "unix:PATH"); a DOOR32.SYS may name one too, perhaps carrying telnet the
  // board negotiated. TELNET (1) or RAW (-1) decide the telnet on it.
  LineAddress lineOption;  // the line STDIO, SOCKET= or CONNECT= names
  std::string dropLine;
  bool dropLineTelnet = false;
  int telnetOption = 0;
  bool realNameOption = false;  // REALNAME: DOOR32.SYS's real name, not the handle
  // What the command line held that the door does not take (unknown words,
  // values it does not know), one sentence each for the sysop.
  std::vector<std::string> optionNotices;
  // The notice of an unknown word that looks like a line option when no
  // line option was given: the door opens no port nobody named then.
  std::string misspelledLine;
  bool dropPathFromOption = false;  // the drop file's path came from DROP=
  bool dropPathFromEnvironment = false;  // ... or from BBSDEV_DRP
  bool noLocalScreen = false;  // the drop file asks for no local screen
  bool charsetGiven = false;   // CHARSET=CP437 or UTF-8 (or UTF8) was given
  std::string logPath;  // LOG=path as written: the sysop's notices go there
  std::string settingsPath;     // INI=path as written; empty: ZEDEZU.INI
};

extern DoorConfig doorConfig;

// Texts the game hands to the kit after start-up.
struct KitTexts {
  std::string doorName;
  std::string doorVersion;
  std::string closingLine1;
  std::string closingLine2;
  std::string missingFileText = "File not found - Please report to sysop!";
};

extern KitTexts kitTexts;
