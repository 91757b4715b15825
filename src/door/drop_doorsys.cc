// DOOR.SYS: 31 text lines, one item each (line 11 whole).
#include "devlib/text.h"
#include "records/caller_info.h"
#include "records/door_config.h"
#include "termio/status_line.h"
#include "door/close_door.h"
#include "door/drop_files.h"
#include "door/drop_frame.h"

namespace {

constexpr size_t kDoorSysLines = 31;
const char* const kFormat = "DOOR.SYS";

// Toggles are -1 for on and 0 for off; any text other than Y counts as off.
double YesToggle(const std::string& text) { return text == "Y" ? -1 : 0; }
std::string ToggleLetter(double toggle) { return toggle == -1 ? "Y" : "N"; }

}  // namespace

bool ReadDoorSys(const DropRead& read, std::string* stop) {
  std::vector<std::string> lines;
  if (!BeginDropRead(stop) || !ReadDropLines(kDoorSysLines, kFormat, &lines, stop)) return false;
  auto item = [&](size_t n) { return ItemText(lines[n - 1]); };
  auto number = [&](size_t n) { return ItemNumber(lines[n - 1]); };

  std::string port = item(1);
  callerInfo.commPort = PortNumberOf(port);
  if (port.starts_with("COM0")) {
    SetLocalSession();
  } else {
    callerInfo.rate = WholeNumber(number(2));
  }
  callerInfo.dataBits = number(3);
  callerInfo.nodeNumber = number(4);
  std::string locked = item(5);
  // Runs after the local check and skips rate 1, because raising that to 19200 would make a local
  // call look remote.
  if (callerInfo.rate != 1 && (locked == "Y" || locked == " Y")) callerInfo.rate = 19200;
  callerInfo.screenOn = YesToggle(item(6));
  callerInfo.printerOn = YesToggle(item(7));
  callerInfo.pageBell = YesToggle(item(8));
  callerInfo.callerAlarm = YesToggle(item(9));
  callerInfo.userName = item(10);
  callerInfo.city = FixedField(lines[10], 24);
  callerInfo.homePhone = FixedField(item(12), 13);
  callerInfo.dataPhone = FixedField(item(13), 13);
  callerInfo.password = FixedField(item(14), 12);
  callerInfo.securityLevel = WholeNumber(number(15));
  callerInfo.timesOn = WholeNumber(number(16));
  callerInfo.lastDateOn = FixedField(item(17), 20);
  callerInfo.minutesAtStart = number(19);
  callerInfo.ansi = item(20) == "GR" ? 1 : 0;
  callerInfo.pageLength = WholeNumber(number(21));
  callerInfo.expertMode = FixedField(item(22), 1);
  callerInfo.conferencesJoined = FixedField(item(23), 50);
  callerInfo.conference = WholeNumber(number(24));
  callerInfo.expirationDate = FixedField(item(25), 10);
  callerInfo.userRecord = number(26);
  callerInfo.protocol = FixedField(item(27), 5);
  callerInfo.uploads = WholeNumber(number(28));
  callerInfo.downloads = WholeNumber(number(29));
  callerInfo.downloadKToday = number(30);
  callerInfo.downloadKLimit = number(31);

  SplitNameKeepingBlank();
  return FinishDropRead(read, stop);
}

void WriteBackDoorSys() {
  std::vector<std::string> old;
  // The file is read again, so the lines kept from it are those that stand there now. With fewer
  // than 31 nothing is written.
  if (!ReadDropLinesForWriteBack(kDoorSysLines, kFormat, &old)) return;
  callerInfo.dataBits = ItemNumber(old[2]);
  double left = MinutesLeft();
  const CallerInfo& c = callerInfo;
  std::string graphics = c.ansi == 1 ? "GR" : (c.dataBits == 7 ? "7E" : "NG");
  auto field = [&](size_t n, const std::string& value, size_t width) {
    return ItemWrittenWhole(old[n - 1], value, width);
  };

  std::vector<std::string> lines = {
      ItemText(old[0]),
      NumberLine(WholeNumber(ItemNumber(old[1]))),
      NumberLine(c.dataBits),
      NumberLine(c.nodeNumber),
      ItemText(old[4]),
      ToggleLetter(c.screenOn),
      ToggleLetter(c.printerOn),
      ToggleLetter(c.pageBell),
      ToggleLetter(c.callerAlarm),
      WrittenWhole(old[9], BoundedName(ItemText(old[9])), c.userName),
      WrittenWhole(old[10], FixedField(old[10], 24), FixedField(c.city, 24)),
      field(12, c.homePhone, 13),
      field(13, c.dataPhone, 13),
      field(14, c.password, 12),
      NumberLine(c.securityLevel),
      NumberLine(c.timesOn),
      field(17, c.lastDateOn, 20),
      NumberLine(left * 60),
      NumberLine(left),
      graphics,
      NumberLine(c.pageLength),
      field(22, c.expertMode, 1),
      field(23, c.conferencesJoined, 50),
      NumberLine(c.conference),
      field(25, c.expirationDate, 10),
      NumberLine(c.userRecord),
      field(27, c.protocol, 5),
      NumberLine(c.uploads),
      NumberLine(c.downloads),
      NumberLine(c.downloadKToday),
      NumberLine(c.downloadKLimit),
  };
  // Boards that write the longer DOOR.SYS keep their further lines.
  lines.insert(lines.end(), old.begin() + kDoorSysLines, old.end());
  WriteDropLines(lines);
}
