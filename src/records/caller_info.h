// The caller record, filled by a drop-file reader or the local log-in and
// shared by the whole kit for the run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct CallerInfo {
  std::string userName;
  std::string userFirstName;
  std::string userLastName;
  int32_t rate = 0;           // 1 means local mode: nothing goes to a port
  double commPort = 0;        // logical port (1 = COM1); 0 in local mode
  std::string comPortName;    // "COM" + port character + ":" (PCBOARD.SYS)
  double ansi = 0;            // 0 plain, 1 ANSI, 2 AVATAR (shown only)
  double dataBits = 0;        // 8, or 7 for 7-bit even parity
  double minutesAtStart = 0;
  double endMinute = 0;       // minute of the day the time runs out (not wrapped)
  double minutesLeft = 0;     // as last computed
  std::string doorStartTime;  // hh:mm
  double timeAdjust = 0;      // minutes given back for chat
  double nodeNumber = 0;
  double userRecord = 0;
  double screenOn = 0, printerOn = 0, pageBell = 0, callerAlarm = 0;  // -1 on, 0 off
  double sysopNext = 0, exitToDos = 0;                                // -1 set
  std::string city;            // fixed 24
  std::string password;        // fixed 12
  std::string dataPhone;       // fixed 13
  std::string homePhone;       // fixed 13
  std::string lastDateOn;      // fixed 20
  std::string expertMode;      // fixed 1
  std::string protocol;        // fixed 5
  int32_t securityLevel = 0;
  // The drop file gives a screen smaller than 80 x 24 (BBSDEV.DRP).
  bool smallScreen = false;
  // 16-bit fields of the board; kept as read (values outside 16 bits are
  // written back unchanged rather than wrapped).
  int32_t timesOn = 0, pageLength = 0, uploads = 0, downloads = 0, conference = 0;
  std::string conferencesJoined;  // fixed 50
  double downloadKToday = 0, downloadKLimit = 0;
  std::string expirationDate;  // fixed 10
  int32_t minutesUsed = 0;     // CALLINFO.BBS line 9
  std::string logonTime;       // fixed 5, CALLINFO.BBS line 10
  int32_t callinfoLine13 = 0, callinfoLine24 = 0;
  double callinfoLine14 = 0;
  std::string callinfoLine21;  // fixed 10
};

extern CallerInfo callerInfo;

// The most characters of a caller's name the door keeps. A drop file gives
// whatever the board holds (a DOOR32.SYS or DOOR.SYS line has no width), but
// every name the door shows or stores must fit its screens and its score
// files; 40 is more than any board's real names and handles take (the old
// drop files' name fields are 25 to 30 wide).
constexpr size_t kNameMostChars = 40;
// A name cut to that bound.
inline std::string BoundedName(const std::string& name) { return name.substr(0, kNameMostChars); }

// True in local mode (rate 1): nothing is sent to a port.
inline bool LocalMode() { return callerInfo.rate == 1; }
