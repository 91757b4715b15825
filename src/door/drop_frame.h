// The steps every drop-file reader and write-back shares: the missing-file
// check, line and item reading with a clear stop for a short file, the end of
// a reader (port, clock, echo), name splits, and the number-line form of the
// text drop files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// How a reader runs. At start-up it opens the port for a remote caller and
// starts the caller's clock; for the set-up check (checkOnly) it does
// neither: the port's arguments are only checked.
struct DropRead {
  std::string irqOption;      // the command line's IRQ= word, or ""
  std::string addressOption;  // its ADDR=&H word, or ""
  bool checkOnly = false;
};
// A reader fills callerInfo from the drop file; false, with the line for the
// sysop that tells what stopped it in *stop, when the door cannot start.
using DropReader = bool (*)(const DropRead& read, std::string* stop);

// The start of every caller record (readers and the local log-in): data bits
// 8 and the sysop's full name.
void BeginCallerRecord();
// Step 1 and 2 of every reader: BeginCallerRecord, and a stop when the drop
// file named on line 1 does not exist.
bool BeginDropRead(std::string* stop);

// The lines of the drop file (CR LF or LF ends). Fewer than `needed` lines, or
// a file that cannot be read, is a stop with one line naming the file and
// what is missing.
bool ReadDropLines(size_t needed, const std::string& format, std::vector<std::string>* lines,
                   std::string* stop);

// The first 128-byte record of a PCBOARD.SYS; a stop as above when the file
// is shorter or cannot be read.
bool ReadDropRecord(std::string* record, std::string* stop);

// Steps 5 to 7, also the end of the local log-in: opens the port for a remote
// caller, starts the caller's clock, local echo on, foreground 7.
bool FinishDropRead(const DropRead& read, std::string* stop);

// A start-up failure: one line for the sysop, then the end of the program.
[[noreturn]] void StopAtStartup(const std::string& text);
// The start-up's run of a reader, with the command line's port options in
// doorConfig: what stops it ends the program (StopAtStartup).
void ReadAtStartup(DropReader reader);

// One item of a line by the item rules (leading blanks skipped, a comma ends
// it, double quotes enclose it), as text and as a number.
std::string ItemText(const std::string& line);
double ItemNumber(const std::string& line);

// A local session: nothing goes to a port.
void SetLocalSession();
// The port number of a name such as "COM2": the value of its fourth
// character, 0 for a shorter name.
double PortNumberOf(const std::string& portName);

// userFirstName/userLastName from userName: the PCBOARD.SYS split (blank
// dropped) and the DOOR.SYS split (blank kept on both sides).
void SplitNameAtBlank();
void SplitNameKeepingBlank();

// "-1" or "0 ": a board toggle in a 2-byte PCBOARD.SYS field.
std::string ToggleField(double toggle);
// A number line of a text drop file: NumberText and one blank.

// Write-back helpers. Each shows a clear local line and answers false when
// the drop file is gone, cannot be read or holds fewer than `needed` lines;
// nothing is written then.
bool ReadDropLinesForWriteBack(size_t needed, const std::string& format,
                               std::vector<std::string>* lines);
bool ReadDropRecordForWriteBack(std::string* record);
// A text field as a write-back puts it: `written` (the field in its width),
// or the board's whole line when the reader cut the line short (an item
// ended by a comma, a text longer than its field) and the door left the
// value as it was read (`asRead`), so nothing the board wrote is lost.
std::string WrittenWhole(const std::string& oldLine, const std::string& asRead, const std::string& written);
// The same for a line read as one item into a field of `width`.
std::string ItemWrittenWhole(const std::string& oldLine, const std::string& value, size_t width);
// Replaces the drop file with the lines (each ended by CR LF) in one step.
void WriteDropLines(const std::vector<std::string>& lines);
// Puts a changed 128-byte record back over the first record, in place.
void WriteDropRecord(const std::string& record);

// A fixed text field of a PCBOARD.SYS record. Some boards pad with NUL
// bytes instead of blanks: NULs at the end of the field (among blanks or
// not) are padding and read as blanks.
std::string RecordText(const std::string& record, size_t offset, size_t width);

// Little-endian fields of a PCBOARD.SYS record.
int16_t RecordInt(const std::string& record, size_t offset);
void SetRecordInt(std::string& record, size_t offset, int16_t value);
float RecordSingle(const std::string& record, size_t offset);
void SetRecordSingle(std::string& record, size_t offset, float value);

constexpr size_t kPcboardRecord = 128;
