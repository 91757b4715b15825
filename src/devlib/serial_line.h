// The Linux side of a logical port: what ZEDEZU_COM<n> (or the classic base
// address) names, opened, programmed with termios and put back exactly as it
// was found. Used by the serial driver, and by the set-up check to look at a
// line without opening it.
#pragma once

#include <sys/types.h>

#include <string>

#include "devlib/line_address.h"

// Modem-control lines a port may raise or drop.
constexpr int kLineDtr = 0x01;
constexpr int kLineRts = 0x02;

struct SerialLine {
  bool open = false;
  int telnet = kLineTelnetOff;
  int readFd = -1;
  int writeFd = -1;
  bool ownsFds = false;     // opened from a path here (closed again at close)
  int ctlFd = -1;           // the terminal device programmed, or -1
  bool modemLines = false;  // the device reports modem-status lines
  bool errorCounters = false;  // the device keeps break/framing/parity/overrun counts
  bool writeIsSocket = false;
  int savedReadFlags = -1, savedWriteFlags = -1;
  int savedModem = 0;
  bool termiosSaved = false;
  alignas(8) unsigned char savedTermios[64] = {};
};

// The caller's line named for every port (none for none): the line a port
// opens instead of its own. One that is only a telnet suffix ("+telnet")
// adds to the port's own line.
void LineSetCallerLine(const LineAddress& line);
// ZEDEZU_COM<port>, none when it is not set, as the caller's line changes it
// (WithCallerLine).
LineAddress LineSetting(int port);
// The line a port opens: LineSetting when set, else the device of the
// classic base address, else none.
LineAddress LineSpecFor(int port, int baseAddress);

// Opens (path), connects (tcp:HOST:PORT, unix:PATH; a few seconds at most) or
// adopts (fd:N, fd:R,W, stdio) the line, saving its descriptor flags,
// termios settings and modem lines and making it non-blocking; it speaks
// telnet as the address says. False when nothing can be opened there, with
// the reason in `why` when one is known.
bool LineOpen(const LineAddress& address, SerialLine* line, std::string* why = nullptr);
// Programs framing and rate (exactly) on a terminal device; raw mode, CTS
// flow by CRTSCTS. Raises DTR and RTS when raiseModem. A no-op elsewhere.
void LineProgram(SerialLine* line, int bitsPerSecond, int parity, int stopBits, int dataBits,
                 bool ctsFlow, bool raiseModem);
// Switches CRTSCTS on a terminal device.
void LineSetCtsFlow(SerialLine* line, bool on);
// Writes back what LineOpen saved. Only system calls: safe in a signal
// handler. Idempotent.
void LineRestore(SerialLine* line);
// Restores, then closes what LineOpen opened (inherited descriptors stay open
// unless closeInherited).
void LineClose(SerialLine* line, bool closeInherited);

// The modem-status lines as 8250 bits (DCD 0x80, RI 0x40, DSR 0x20, CTS
// 0x10); false when the device has none.
bool LineModemStatus(const SerialLine& line, int* status);
void LineSetModem(SerialLine* line, int lines, bool on);
// Cumulative break, framing, parity and overrun counts of a serial device;
// false when the device keeps none.
bool LineErrorCounts(const SerialLine& line, long counts[4]);
// Bytes the kernel still holds for transmission (0 when unknown).
int LineOutputQueued(const SerialLine& line);

ssize_t LineRead(const SerialLine& line, void* buf, size_t n);
ssize_t LineWrite(const SerialLine& line, const void* buf, size_t n);

// What the line an address names is, looked at without opening or changing
// it: true when LineOpen would take it. *what says what it is ("descriptor 0
// (a socket)", "/dev/ttyS0 (a terminal device)") or why it cannot be used.
bool LineProbe(const LineAddress& address, std::string* what);

// True when the line the address names is the process's standard input or
// output or its controlling terminal.
bool LineSettingIsConsole(const LineAddress& address);
// True when the line the address names is what descriptor fd refers to (the
// same terminal, socket or pipe).
bool LineSettingIsObjectOf(const LineAddress& address, int fd);

// Whether descriptor fd is open, and whether it is a socket.
bool LineDescriptorOpen(int fd);
bool LineDescriptorIsSocket(int fd);
