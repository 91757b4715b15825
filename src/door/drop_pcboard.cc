// PCBOARD.SYS: one 128-byte record, in the 14.x layout (type "PCB14") and
// the 12.x layout ("PCB121" on COM1, "PCB122" on COM2). The write-backs
// change the first record in place.
#include <algorithm>
#include <cmath>

#include "devlib/text.h"
#include "records/caller_info.h"
#include "records/door_config.h"
#include "termio/status_line.h"
#include "door/close_door.h"
#include "door/drop_files.h"
#include "door/drop_frame.h"

namespace {

// Offsets shared by both layouts.
constexpr size_t kScreenOn = 0;
constexpr size_t kPrinterOn = 2;
constexpr size_t kPageBell = 4;
constexpr size_t kCallerAlarm = 6;
// One byte in the 14.x write-back, two in the 12.x one; both readers look at the first byte alone.
constexpr size_t kSysopFlag = 8;

// The 14.x layout.
constexpr size_t kGraphics14 = 11;
constexpr size_t kDteRate14 = 13;
// Serves two purposes: an "L" as its first character marks a local caller, otherwise it holds the
// rate used when the DTE rate is 0.
constexpr size_t kConnectRate14 = 18;
constexpr size_t kUserRecord14 = 23;
constexpr size_t kPassword14 = 40;
constexpr size_t kDownloadLimit14 = 63;
constexpr size_t kTimeAdded14 = 78;
constexpr size_t kUserName14 = 84;
constexpr size_t kMinutes14 = 109;
constexpr size_t kNode14 = 111;
constexpr size_t kPort14 = 125;

// The 12.x layout.
constexpr size_t kRate12 = 10;
constexpr size_t kUserName12 = 14;
constexpr size_t kGraphics12 = 56;
constexpr size_t kUserRecord12 = 70;
constexpr size_t kSecondsLeft12 = 76;

// Goes through RecordText so that a field padded with NULs is read as if padded with blanks.
double TextNumberAt(const std::string& record, size_t offset, size_t width) {
  return TextValue(RecordText(record, offset, width));
}

void ReadToggles(const std::string& record) {
  callerInfo.screenOn = TextNumberAt(record, kScreenOn, 2);
  callerInfo.printerOn = TextNumberAt(record, kPrinterOn, 2);
  callerInfo.pageBell = TextNumberAt(record, kPageBell, 2);
  callerInfo.callerAlarm = TextNumberAt(record, kCallerAlarm, 2);
  // Both layouts: the first character of the sysop field decides.
  char flag = record[kSysopFlag];
  // The flags are only set here, never cleared: any other character leaves both as they were.
  if (flag == 'N') callerInfo.sysopNext = -1;
  if (flag == 'X') callerInfo.exitToDos = -1;
}

// Each replacement is exactly two characters for two bytes; another length would shift the fields
// behind it.
void WriteToggles(std::string& record) {
  record.replace(kScreenOn, 2, ToggleField(callerInfo.screenOn));
  record.replace(kPrinterOn, 2, ToggleField(callerInfo.printerOn));
  record.replace(kPageBell, 2, ToggleField(callerInfo.pageBell));
  record.replace(kCallerAlarm, 2, ToggleField(callerInfo.callerAlarm));
}

// When both flags are set, "N" wins, since the record has room for one of them.
std::string SysopFlag() {
  if (callerInfo.sysopNext == -1) return "N";
  if (callerInfo.exitToDos == -1) return "X";
  return " ";
}

// Limits the value before narrowing it, so 40000 is stored as 32767 instead of wrapping to a
// negative number.
int16_t ClampInt16(double value) { return static_cast<int16_t>(std::clamp(WholeNumber(value), -32768, 32767)); }

}  // namespace

bool ReadPcboard14(const DropRead& read, std::string* stop) {
  std::string record;
  if (!BeginDropRead(stop) || !ReadDropRecord(&record, stop)) return false;
  ReadToggles(record);

  char graphics = record[kGraphics14];
  callerInfo.ansi = graphics == 'Y' ? 1 : 0;
  // A "7" means no ANSI and seven data bits; this replaces the 8 that BeginDropRead set, so it
  // must come after that call.
  if (graphics == '7') {
    callerInfo.ansi = 0;
    callerInfo.dataBits = 7;
  }

  double dteRate = TextNumberAt(record, kDteRate14, 5);
  if (dteRate == 0) dteRate = TextNumberAt(record, kConnectRate14, 5);
  // The "L" is tested before the number counts, so a local caller gets rate 1 even if the DTE
  // field holds a rate.
  callerInfo.rate = record[kConnectRate14] == 'L' ? 1 : WholeNumber(dteRate);

  callerInfo.userRecord = RecordInt(record, kUserRecord14);
  callerInfo.password = RecordText(record, kPassword14, 12);
  callerInfo.downloadKLimit = RecordInt(record, kDownloadLimit14);
  callerInfo.userName = TrimRight(RecordText(record, kUserName14, 25));
  callerInfo.minutesAtStart = RecordInt(record, kMinutes14);
  // Read as unsigned, so node 200 stays 200 where char is signed.
  callerInfo.nodeNumber = static_cast<uint8_t>(record[kNode14]);

  std::string portChar = RecordText(record, kPort14, 1);
  callerInfo.comPortName = "COM" + portChar + ":";
  callerInfo.commPort = TextValue(portChar);
  // RecordText turns a NUL into a blank, so a NUL, a blank and a "0" all end as a local session.
  // The name itself is kept, and FinishDropRead can still change "COM0:" to "COM1:".
  if (callerInfo.comPortName == "COM0:" || callerInfo.comPortName == "COM :") {
    SetLocalSession();
  }

  // The split works on the full name and comes before FinishDropRead, which then bounds each part
  // by itself.
  SplitNameAtBlank();
  return FinishDropRead(read, stop);
}

bool ReadPcboard12(const DropRead& read, std::string* stop) {
  std::string record;
  if (!BeginDropRead(stop) || !ReadDropRecord(&record, stop)) return false;
  ReadToggles(record);

  callerInfo.rate = record[kRate12] == 'L' ? 1 : WholeNumber(TextNumberAt(record, kRate12, 4));
  callerInfo.userName = TrimRight(RecordText(record, kUserName12, 27));
  callerInfo.userRecord = RecordInt(record, kUserRecord12);
  double seconds = RecordSingle(record, kSecondsLeft12);
  // Four arbitrary bytes can form an infinity or a NaN, which would spoil the clock arithmetic;
  // these count as 0 minutes. Part minutes are dropped: 754.9 seconds give 12.
  callerInfo.minutesAtStart = std::isfinite(seconds) ? std::floor(seconds / 60) : 0;
  // The graphics field: its first character "Y" means an ANSI caller.
  callerInfo.ansi = record[kGraphics12] == 'Y' ? 1 : 0;

  // The port comes from the format word, not from the record. A local caller keeps this port
  // number, but rate 1 leaves the port closed.
  callerInfo.comPortName = doorConfig.dropType == "PCB121" ? "COM1:" : "COM2:";
  callerInfo.commPort = callerInfo.comPortName == "COM1:" ? 1 : 2;

  SplitNameAtBlank();
  return FinishDropRead(read, stop);
}

void WriteBackPcboard14() {
  std::string record;
  if (!ReadDropRecordForWriteBack(&record)) return;
  WriteToggles(record);
  record[kSysopFlag] = SysopFlag()[0];
  // The adjustment is added to what the board already had in the field: 10 in the record and an
  // adjustment of -5 store 5.
  SetRecordInt(record, kTimeAdded14,
               ClampInt16(RecordInt(record, kTimeAdded14) + callerInfo.timeAdjust));
  WriteDropRecord(record);
}

void WriteBackPcboard12() {
  std::string record;
  if (!ReadDropRecordForWriteBack(&record)) return;
  WriteToggles(record);
  record.replace(kSysopFlag, 2, FixedField(SysopFlag(), 2));
  double left = MinutesLeft();
  // Overrun time counts as 0 before the adjustment is added: 3 minutes over with 10 added gives 10
  // minutes, stored as 600 seconds. The sum itself has no lower limit, and callerInfo.minutesLeft
  // keeps it too.
  callerInfo.minutesLeft = (left > 0 ? left : 0) + callerInfo.timeAdjust;
  SetRecordSingle(record, kSecondsLeft12, static_cast<float>(callerInfo.minutesLeft * 60));
  WriteDropRecord(record);
}
