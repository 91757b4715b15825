// CALLINFO.BBS: text lines, one item each (line 3 whole). The write-back
// keeps every line from 29 on, however many the board wrote.
#include "devlib/text.h"
#include "records/caller_info.h"
#include "records/door_config.h"
#include "termio/status_line.h"
#include "door/close_door.h"
#include "door/drop_files.h"
#include "door/drop_frame.h"

namespace {

constexpr size_t kCallinfoLines = 29;
const char* const kFormat = "CALLINFO.BBS";

}  // namespace

bool ReadCallinfo(const DropRead& read, std::string* stop) {
  std::vector<std::string> lines;
  if (!BeginDropRead(stop) || !ReadDropLines(kCallinfoLines, kFormat, &lines, stop)) return false;
  auto item = [&](size_t n) { return ItemText(lines[n - 1]); };
  auto number = [&](size_t n) { return ItemNumber(lines[n - 1]); };

  callerInfo.userName = item(1);
  static const int32_t kRates[] = {2400, 300, 1200, 9600, 19200, 38400};
  double code = number(2);
  for (int i = 0; i < 6; ++i) {
    if (code == i) callerInfo.rate = kRates[i];
  }
  // Taken from the whole line, since ItemText would end the city at its comma.
  callerInfo.city = FixedField(lines[2], 24);
  callerInfo.securityLevel = WholeNumber(number(4));
  callerInfo.minutesAtStart = number(5);
  callerInfo.ansi = item(6) == "COLOR" ? 1 : 0;
  callerInfo.password = FixedField(item(7), 12);
  callerInfo.userRecord = number(8);
  callerInfo.minutesUsed = WholeNumber(number(9));
  callerInfo.logonTime = FixedField(item(10), 5);
  callerInfo.conferencesJoined = FixedField(item(12), 50);
  callerInfo.callinfoLine13 = WholeNumber(number(13));
  callerInfo.callinfoLine14 = number(14);
  callerInfo.downloadKLimit = number(15);
  callerInfo.downloadKToday = number(16);
  callerInfo.homePhone = FixedField(item(17), 13);
  callerInfo.lastDateOn = FixedField(item(18), 20);
  callerInfo.expertMode = item(19) == "NOVICE" ? "N" : "Y";
  callerInfo.protocol = FixedField(item(20), 5);
  callerInfo.callinfoLine21 = FixedField(item(21), 10);
  callerInfo.timesOn = WholeNumber(number(22));
  callerInfo.pageLength = WholeNumber(number(23));
  callerInfo.callinfoLine24 = WholeNumber(number(24));
  callerInfo.uploads = WholeNumber(number(25));
  callerInfo.downloads = WholeNumber(number(26));
  callerInfo.dataBits = item(27) == "7" ? 7 : 8;
  if (item(28) == "LOCAL") {
    SetLocalSession();
  } else {
    std::string port = item(29);
    // The last character is the port, so COM2 gives 2. The test for empty keeps size() - 1 from
    // wrapping round.
    callerInfo.commPort = port.empty() ? 0 : TextValue(port.substr(port.size() - 1));
  }

  SplitNameKeepingBlank();
  callerInfo.pageBell = 0;
  callerInfo.callerAlarm = 0;
  callerInfo.nodeNumber = 1;
  return FinishDropRead(read, stop);
}

void WriteBackCallinfo() {
  std::vector<std::string> old;
  if (!ReadDropLinesForWriteBack(kCallinfoLines, kFormat, &old)) return;
  const CallerInfo& c = callerInfo;
  // Hands over the old line with the value, so that text the reader cut short can go back whole.
  auto field = [&](size_t n, const std::string& value, size_t width) {
    return ItemWrittenWhole(old[n - 1], value, width);
  };
  // Entry n - 1 becomes line n, so the order and number of the 28 entries matter. The rate code
  // comes from the old file, as callerInfo holds the rate and not its code.
  std::vector<std::string> lines = {
      WrittenWhole(old[0], BoundedName(ItemText(old[0])), c.userName),
      NumberLine(ItemNumber(old[1])),
      WrittenWhole(old[2], FixedField(old[2], 24), FixedField(c.city, 24)),
      NumberLine(c.securityLevel),
      NumberLine(MinutesLeft()),
      c.ansi == 1 ? "COLOR" : "MONO",
      field(7, c.password, 12),
      NumberLine(c.userRecord),
      NumberLine(c.minutesUsed),
      field(10, c.logonTime, 5),
      old[10],
      field(12, c.conferencesJoined, 50),
      NumberLine(c.callinfoLine13),
      NumberLine(c.callinfoLine14),
      NumberLine(c.downloadKLimit),
      NumberLine(c.downloadKToday),
      field(17, c.homePhone, 13),
      field(18, c.lastDateOn, 20),
      c.expertMode == "N" ? "NOVICE" : "EXPERT",
      field(20, c.protocol, 5),
      field(21, c.callinfoLine21, 10),
      NumberLine(c.timesOn),
      NumberLine(c.pageLength),
      NumberLine(c.callinfoLine24),
      NumberLine(c.uploads),
      NumberLine(c.downloads),
      NumberText(c.dataBits),
      c.rate != 1 ? "REMOTE" : "LOCAL",
  };
  lines.insert(lines.end(), old.begin() + (kCallinfoLines - 1), old.end());
  WriteDropLines(lines);
}
