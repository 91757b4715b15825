// DORINFOn.DEF: whole lines, with items on lines 6 and 10 to 12.
#include "devlib/text.h"
#include "records/caller_info.h"
#include "records/door_config.h"
#include "termio/status_line.h"
#include "door/close_door.h"
#include "door/drop_files.h"
#include "door/drop_frame.h"

namespace {

constexpr size_t kDorinfoLines = 12;
const char* const kFormat = "DORINFO";

}  // namespace

// Once ReadDropLines has accepted the file, at least twelve lines exist, so line(n) and number(n),
// which count from one as the format does, need no range check of their own.
bool ReadDorinfo(const DropRead& read, std::string* stop) {
  std::vector<std::string> lines;
  if (!BeginDropRead(stop) || !ReadDropLines(kDorinfoLines, kFormat, &lines, stop)) return false;
  auto line = [&](size_t n) { return lines[n - 1]; };
  auto number = [&](size_t n) { return ItemNumber(lines[n - 1]); };

  std::string port = line(4);
  callerInfo.commPort = PortNumberOf(port);
  std::string rateLine = line(5);
  callerInfo.rate = WholeNumber(TextValue(rateLine));
  size_t blank = rateLine.find(' ');
  // The data bits are the character eight places past the first blank: in "2400 BAUD,N,8,1" the
  // blank is at index 4, so index 12 holds the "8". Without a blank, or with a shorter line, the 8
  // set by BeginCallerRecord stays.
  size_t bitsAt = (blank == std::string::npos ? 0 : blank) + 8;
  if (blank != std::string::npos && bitsAt < rateLine.size()) {
    callerInfo.dataBits = TextValue(rateLine.substr(bitsAt, 1));
  }
  callerInfo.userFirstName = line(7);
  callerInfo.userLastName = line(8);
  callerInfo.city = FixedField(line(9), 24);
  callerInfo.ansi = number(10);
  callerInfo.securityLevel = WholeNumber(number(11));
  callerInfo.minutesAtStart = number(12);

  callerInfo.userName = callerInfo.userFirstName + " " + callerInfo.userLastName;
  if (callerInfo.rate == 0) {
    SetLocalSession();
  }
  callerInfo.pageBell = 0;
  callerInfo.callerAlarm = 0;
  callerInfo.nodeNumber = 1;
  return FinishDropRead(read, stop);
}

void WriteBackDorinfo() {
  std::vector<std::string> old;
  if (!ReadDropLinesForWriteBack(kDorinfoLines, kFormat, &old)) return;
  // First name and ANSI flag are taken from the file again, so changes the door made to them don't
  // reach the board.
  callerInfo.userFirstName = old[6];
  callerInfo.ansi = ItemNumber(old[9]);
  const CallerInfo& c = callerInfo;
  std::vector<std::string> lines(old.begin(), old.begin() + 5);
  lines.push_back(NumberLine(ItemNumber(old[5])));
  lines.push_back(c.userFirstName);
  // The last name goes back as the board wrote it, since callerInfo holds only the bounded form.
  lines.push_back(old[7]);
  lines.push_back(FixedField(c.city, 24));
  lines.push_back(NumberLine(c.ansi));
  lines.push_back(NumberLine(c.securityLevel));
  lines.push_back(NumberLine(MinutesLeft()));
  // Lines a board added after the twelfth stay as they were.
  lines.insert(lines.end(), old.begin() + kDorinfoLines, old.end());
  WriteDropLines(lines);
}
