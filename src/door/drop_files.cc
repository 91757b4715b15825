// The frame shared by the drop-file readers and their write-backs.
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

#include "devlib/clock.h"
#include "devlib/dos.h"
#include "devlib/files.h"
#include "devlib/process_exit.h"
#include "devlib/text.h"
#include "records/caller_info.h"
#include "records/door_config.h"
#include "records/kit_state.h"
#include "termio/notice.h"
#include "termio/status_line.h"
#include "door/comm_port.h"
#include "door/drop_frame.h"

namespace {

std::string DropName() { return "( " + doorConfig.dropFilePath + " )"; }

std::string Count(size_t n) { return std::to_string(n); }

// The lines of the drop file, or false (with err) when it cannot be read.
bool LoadLines(std::vector<std::string>* lines, std::string* err) {
  TextReader reader;
  if (!reader.Open(doorConfig.dropFilePath, err)) return false;
  lines->clear();
  std::string line;
  while (reader.ReadLine(&line)) lines->push_back(line);
  reader.Close();
  return true;
}

std::string ShortFileText(size_t have, size_t needed, const std::string& format) {
  std::string where = have == 0 ? "is empty" : "ends after line " + Count(have);
  return "Drop file " + DropName() + " " + where + "; " + format + " needs " + Count(needed) +
         " lines!";
}

std::string ShortRecordText(size_t have) {
  return "Drop file " + DropName() + " is only " + Count(have) + " bytes long; PCBOARD.SYS needs 128!";
}

std::string UnreadableText(const std::string& err) {
  return "Could not read drop file " + DropName() + " (" + err + ")";
}

// Before a write-back: a drop file that has gone meanwhile is told of and
// left gone.
bool DropFileStillThere() {
  if (FileIsThere(doorConfig.dropFilePath)) return true;
  ShowSysopNotice("Drop file " + DropName() + " is gone; the caller's state was not written back!");
  return false;
}

}  // namespace

// The exit code is 0 although the start failed; the notice is what tells the sysop of the failure.
void StopAtStartup(const std::string& text) {
  ShowFinalNotice(text);
  ProcessExit(0);
}

// checkOnly keeps its default of false here, so the reader goes on to open the port and start the
// clock.
void ReadAtStartup(DropReader reader) {
  std::string stop;
  if (!reader(DropRead{doorConfig.irqOption, doorConfig.addressOption}, &stop)) StopAtStartup(stop);
}

// Runs before a reader looks at the drop file, so a format that carries data bits can replace the
// 8 afterwards.
void BeginCallerRecord() {
  callerInfo.dataBits = 8;
  doorConfig.sysopName = doorConfig.sysopFirstName + " " + doorConfig.sysopLastName;
}

bool BeginDropRead(std::string* stop) {
  BeginCallerRecord();
  if (FileIsThere(doorConfig.dropFilePath)) return true;
  *stop = "Could not find " + DropName() + "!";
  return false;
}

bool ReadDropLines(size_t needed, const std::string& format, std::vector<std::string>* lines,
                   std::string* stop) {
  std::string err;
  if (!LoadLines(lines, &err)) {
    *stop = UnreadableText(err) + "!";
    return false;
  }
  // Extra lines are no error and stay in *lines; a write-back can therefore carry them over.
  if (lines->size() < needed) {
    *stop = ShortFileText(lines->size(), needed, format);
    return false;
  }
  return true;
}

bool ReadDropRecord(std::string* record, std::string* stop) {
  std::string contents, err;
  if (!ReadWholeFile(doorConfig.dropFilePath, &contents, &err)) {
    *stop = UnreadableText(err) + "!";
    return false;
  }
  // Longer files are accepted, and just their first 128 bytes are handed on, so a reader may use
  // any offset below 128 unchecked.
  if (contents.size() < kPcboardRecord) {
    *stop = ShortRecordText(contents.size());
    return false;
  }
  *record = contents.substr(0, kPcboardRecord);
  return true;
}

// Readers call this last, once names, rate, port and minutes are in callerInfo. It depends on rate
// 1 meaning a local session: any other rate leads to OpenCommPort, whose failure ends the read
// before the clock is started.
bool FinishDropRead(const DropRead& read, std::string* stop) {
  // Names are bounded where they come in, so that nothing the door shows or
  // writes holds more of them than its screens and files can.
  callerInfo.userName = BoundedName(callerInfo.userName);
  callerInfo.userFirstName = BoundedName(callerInfo.userFirstName);
  callerInfo.userLastName = BoundedName(callerInfo.userLastName);
  // A caller's line named on the command line makes a drop file's local
  // session one on that line.
  if (LocalMode() && !doorConfig.lineOption.empty() && doorConfig.dropType != "LOCAL") {
    // Any rate other than 1 makes the session remote, so these values have to be set before the
    // test below that decides on opening the port.
    callerInfo.rate = 38400;
    callerInfo.commPort = 1;
    if (callerInfo.comPortName == "COM0:") callerInfo.comPortName = "COM1:";
  }
  if (callerInfo.rate != 1 && !OpenCommPort(read, stop)) return false;
  // The set-up check ends here, after the port step but before the caller's clock, echo and colour
  // are touched.
  if (read.checkOnly) return true;
  Clock& clock = TheClock();
  // The end is kept as a minute of the day: a start at 14:30:20 is minute 870, and 60 minutes give
  // 930. It isn't wrapped at midnight, so 23:50 plus 60 minutes gives 1490.
  callerInfo.endMinute = std::floor(clock.SecondsSinceMidnight() / 60) + callerInfo.minutesAtStart;
  callerInfo.minutesLeft = MinutesLeft();
  callerInfo.doorStartTime = ClockHoursMinutes();
  inputState.localEcho = true;
  outputState.currentForeground = 7;
  return true;
}

// If the line was "SMITH, JOHN" and the reader took just "SMITH", an unchanged value returns the
// whole old line. Once the door changes the value, the new field is written instead. Lines that
// differ from the field only in outer blanks also take the padded field.
std::string WrittenWhole(const std::string& oldLine, const std::string& asRead, const std::string& written) {
  return written == asRead && Trim(written) != Trim(oldLine) ? oldLine : written;
}

// Rebuilds what the reader saw by reading the old line as an item again, so old and new value are
// compared in the same width.
std::string ItemWrittenWhole(const std::string& oldLine, const std::string& value, size_t width) {
  return WrittenWhole(oldLine, FixedField(ItemText(oldLine), width), FixedField(value, width));
}

std::string ItemText(const std::string& line) {
  TextReader reader;
  reader.OpenText(line);
  std::string item;
  if (!reader.ReadItem(&item)) return "";
  return item;
}

// A line with no item to read counts as 0, so callers can't tell it from a written zero.
double ItemNumber(const std::string& line) {
  TextReader reader;
  reader.OpenText(line);
  double value = 0;
  if (!reader.ReadItem(&value)) return 0;
  return value;
}

// Rate 1 is the mark FinishDropRead tests to leave the port closed; port 0 goes with it.
void SetLocalSession() {
  callerInfo.rate = 1;
  callerInfo.commPort = 0;
}

double PortNumberOf(const std::string& portName) {
  return portName.size() >= 4 ? TextValue(portName.substr(3, 1)) : 0;
}

// Splits at the first blank only: "MARY ANN LEE" becomes "MARY" and "ANN LEE". A name without a
// blank leaves userLastName as it was, which lets a value set earlier stand.
void SplitNameAtBlank() {
  const std::string& name = callerInfo.userName;
  size_t blank = name.find(' ');
  if (blank == std::string::npos) {
    callerInfo.userFirstName = name;
    return;
  }
  callerInfo.userFirstName = name.substr(0, blank);
  callerInfo.userLastName = name.substr(blank + 1);
}

// The blank goes into both halves: "MARY ANN LEE" becomes "MARY " and " ANN LEE". A single word
// fills both names.
void SplitNameKeepingBlank() {
  const std::string& name = callerInfo.userName;
  size_t blank = name.find(' ');
  if (blank == std::string::npos) {
    callerInfo.userFirstName = name;
    callerInfo.userLastName = name;
    return;
  }
  callerInfo.userFirstName = name.substr(0, blank + 1);
  callerInfo.userLastName = name.substr(blank);
}

// The number's text is trimmed before it is fitted, since a leading blank would take one of the
// two bytes and push out the digit.
std::string ToggleField(double toggle) { return FixedField(Trim(NumberText(toggle)), 2); }


// Reads the file anew instead of relying on what was kept from the start. Problems are shown at
// once and answered with false, unlike at start-up, where the text is handed back and can end the
// program.
bool ReadDropLinesForWriteBack(size_t needed, const std::string& format,
                               std::vector<std::string>* lines) {
  if (!DropFileStillThere()) return false;
  std::string err;
  if (!LoadLines(lines, &err)) {
    ShowSysopNotice(UnreadableText(err) + "; it was not written back!");
    return false;
  }
  if (lines->size() < needed) {
    ShowSysopNotice(ShortFileText(lines->size(), needed, format) + " It was not written back.");
    return false;
  }
  return true;
}

// Checks in the same order as the line version: the file exists, can be read, and is long enough.
// On false, *record may hold a partial or short record and must not be used.
bool ReadDropRecordForWriteBack(std::string* record) {
  std::string err;
  if (!DropFileStillThere()) return false;
  if (!ReadWholeFile(doorConfig.dropFilePath, record, &err)) {
    ShowSysopNotice(UnreadableText(err) + "; it was not written back!");
    return false;
  }
  if (record->size() < kPcboardRecord) {
    ShowSysopNotice(ShortRecordText(record->size()) + " It was not written back.");
    return false;
  }
  // Cutting to 128 bytes keeps the later write to the first record; what follows it in the file is
  // not part of the buffer.
  record->resize(kPcboardRecord);
  return true;
}

// The board reads the drop file back as soon as the door has ended, from the
// same machine: it is replaced atomically (the board never finds half of
// it) but not flushed to the disk, which would only keep it for a board that
// has gone down with the machine and starts no session from it.
void WriteDropLines(const std::vector<std::string>& lines) {
  std::string contents;
  for (const std::string& line : lines) contents += line + kCrLf;
  std::string err;
  if (!WriteFileAtomicOrInPlace(doorConfig.dropFilePath, contents, &err, Flush::kForReaders)) {
    ShowSysopNotice("Could not write drop file " + DropName() + " back: " + err);
  }
}

// Expects the full record from ReadDropRecordForWriteBack with fields changed at their fixed
// offsets. A failed write is shown to the sysop, not returned to the caller.
void WriteDropRecord(const std::string& record) {
  std::string err;
  if (!OverwriteFileStart(doorConfig.dropFilePath, record, &err, Flush::kForReaders))
    ShowSysopNotice("Could not write drop file " + DropName() + " back: " + err);
}

std::string RecordText(const std::string& record, size_t offset, size_t width) {
  std::string field = record.substr(offset, width);
  // Walks back from the end and stops at the first byte that is neither NUL nor blank. "AB", NUL,
  // blank, NUL becomes "AB" and three blanks, while a NUL between letters stays.
  for (size_t i = field.size(); i > 0 && (field[i - 1] == '\0' || field[i - 1] == ' '); --i) field[i - 1] = ' ';
  return field;
}

// The bytes go through uint8_t because a plain char may be signed, and a low byte of 0x80 or more
// would then spread ones over the high byte. Bytes 2C 01 give 300, FF FF give -1. Both offset and
// offset + 1 must lie inside the record.
int16_t RecordInt(const std::string& record, size_t offset) {
  auto lo = static_cast<uint8_t>(record[offset]);
  auto hi = static_cast<uint8_t>(record[offset + 1]);
  return static_cast<int16_t>(static_cast<uint16_t>(lo | (hi << 8)));
}

// Overwrites two bytes in place, low byte first, so the record keeps its length and the other
// fields their offsets.
void SetRecordInt(std::string& record, size_t offset, int16_t value) {
  auto bits = static_cast<uint16_t>(value);
  record[offset] = static_cast<char>(bits & 0xFF);
  record[offset + 1] = static_cast<char>(bits >> 8);
}

// Collects the bytes from the highest down, so the result doesn't depend on the machine's byte
// order, then copies the bits into a float with memcpy, as a pointer cast would break the aliasing
// rules. Bytes 00 00 61 45 form 0x45610000, which is 3600. All four bytes must lie inside the
// record.
float RecordSingle(const std::string& record, size_t offset) {
  uint32_t bits = 0;
  for (int i = 3; i >= 0; --i) bits = (bits << 8) | static_cast<uint8_t>(record[offset + i]);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// The reverse of RecordSingle: shifts by 0, 8, 16 and 24 put the lowest byte first.
void SetRecordSingle(std::string& record, size_t offset, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  for (int i = 0; i < 4; ++i) record[offset + i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
}
