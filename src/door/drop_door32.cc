// DOOR32.SYS: 11 text lines, one value each; the line it names may be a
// descriptor the board hands over. Nothing is written back.
#include <algorithm>
#include <cmath>

#include "devlib/serial.h"
#include "devlib/text.h"
#include "records/caller_info.h"
#include "records/door_config.h"
#include "door/drop_files.h"
#include "door/drop_frame.h"

namespace {

constexpr size_t kDoor32Lines = 11;
const char* const kFormat = "DOOR32.SYS";
constexpr int kLocal = 0, kSerial = 1, kTelnet = 2;
constexpr double kMinutesInADay = 1440;

struct Door32Line {
  bool remote = false;
  std::string setting;  // "" for the port's own line
  bool telnet = false;  // the board negotiated telnet on it
};

// What the comm type and handle say of the caller's line.
Door32Line LineFor(int type, int handle, bool lineOption) {
  Door32Line l;
  std::string descriptor = "fd:" + std::to_string(handle);
  if (type == kTelnet) {
    l.remote = true;
    // A negative handle stands for standard input and output, without the telnet flag: -1 gives
    // stdio, 7 gives fd:7.
    l.setting = handle >= 0 ? descriptor : "stdio";
    l.telnet = handle >= 0;
  } else if (type == kSerial) {
    l.remote = true;
    // A handle that is no open descriptor leaves the setting empty: the port's own line is used
    // and the caller still counts as remote.
    if (ComDescriptorOpen(handle)) l.setting = descriptor;
  } else if (lineOption) {
    l.remote = true;
  } else if (ComDescriptorIsSocket(handle)) {
    // A board that writes "local" with a live socket.
    l.remote = true;
    l.setting = descriptor;
    l.telnet = true;
  }
  return l;
}

void Apply(const Door32Line& l) {
  doorConfig.dropLine = l.setting;
  doorConfig.dropLineTelnet = l.telnet;
}

int LineNumber(const std::string& line) { return WholeNumber(ItemNumber(line)); }

std::string Name(const std::string& line) { return Trim(line); }

}  // namespace

// Settles the line from the first two lines alone, through the same LineFor as ReadDoor32, so both
// agree for one file and option. lineOption must be set before the call. A file that cannot be
// opened or is too short changes nothing and is not reported here. A comm type outside 0 to 2 goes
// the way of 0; ReadDoor32 is what refuses it.
void PeekDoor32Line() {
  TextReader reader;
  if (!reader.Open(doorConfig.dropFilePath)) return;
  std::string type, handle;
  bool complete = reader.ReadLine(&type) && reader.ReadLine(&handle);
  reader.Close();
  if (!complete) return;
  Apply(LineFor(LineNumber(type), LineNumber(handle), !doorConfig.lineOption.empty()));
}

bool ReadDoor32(const DropRead& read, std::string* stop) {
  std::vector<std::string> lines;
  if (!BeginDropRead(stop) || !ReadDropLines(kDoor32Lines, kFormat, &lines, stop)) return false;
  auto number = [&](size_t n) { return ItemNumber(lines[n - 1]); };

  int type = LineNumber(lines[0]);
  // Refused before Apply, so this call leaves doorConfig's line settings as they were.
  if (type < kLocal || type > kTelnet) {
    *stop = "Drop file ( " + doorConfig.dropFilePath + " ) gives comm type " + Trim(lines[0]) +
            " on line 1; DOOR32.SYS knows 0, 1 and 2!";
    return false;
  }
  Door32Line line = LineFor(type, LineNumber(lines[1]), !doorConfig.lineOption.empty());
  Apply(line);
  if (line.remote) {
    callerInfo.commPort = 1;
    int32_t rate = WholeNumber(number(3));
    // Rate 1 marks a local session, so 0 or 1 from the file becomes 38400 for a remote caller.
    callerInfo.rate = rate > 1 ? rate : 38400;
  } else {
    SetLocalSession();
  }
  callerInfo.userRecord = number(5);
  std::string real = Name(lines[5]), handle = Name(lines[6]);
  callerInfo.userName = doorConfig.realNameOption ? real : handle;
  // A blank handle gives way to the real name, or the other way round; if both are blank the name
  // stays empty.
  if (callerInfo.userName.empty()) callerInfo.userName = doorConfig.realNameOption ? handle : real;
  callerInfo.securityLevel = WholeNumber(number(8));
  // Negative minutes become 0. More than 1440 is taken as seconds: 5400 gives 90, while 1440
  // itself stays a whole day.
  double minutes = std::max(0.0, number(9));
  // One board writes seconds there.
  if (minutes > kMinutesInADay) minutes = std::floor(minutes / 60);
  callerInfo.minutesAtStart = minutes;
  int emulation = LineNumber(lines[9]);
  // 2 is kept as 2; 1, 3 and 4 become 1, and other numbers, 0 among them, become 0.
  callerInfo.ansi = emulation == 2 ? 2 : (emulation == 1 || emulation == 3 || emulation == 4);
  callerInfo.nodeNumber = number(11);
  callerInfo.pageLength = 24;
  callerInfo.screenOn = -1;

  SplitNameAtBlank();
  return FinishDropRead(read, stop);
}
