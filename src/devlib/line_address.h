// What a line setting names, parsed once where the setting comes in (a
// ZEDEZU_COM<n> value, the caller's line the door's options choose, a device
// of the classic base address): the kind of line, where it is, and how it
// speaks telnet ("+telnet" or "+telnet-passive" at its end).
#pragma once

#include <string>

// How a line speaks telnet: not at all; removing the client's commands and
// doubling 0xFF but saying nothing (a board negotiated already); or fully,
// asking for character mode at open and answering the client.
constexpr int kLineTelnetOff = 0;
constexpr int kLineTelnetPassive = 1;
constexpr int kLineTelnetFull = 2;

enum class LineKind {
  kNone,            // no line ("", or only a telnet suffix)
  kDevice,          // a path: a serial device, a pty, a FIFO
  kDescriptors,     // fd:N, fd:R,W or stdio: descriptors the door inherits
  kBadDescriptors,  // fd: with something that is no descriptor number
  kTcp,             // tcp:HOST:PORT, connected to when the port opens
  kUnix,            // unix:PATH, connected to when the port opens
  kBadConnection,   // tcp: without a host or a port 1-65535, unix: without a path
  kEmpty,           // a setting that is there but empty (ZEDEZU_COM1=): no line, and not the default
};

struct LineAddress {
  LineKind kind = LineKind::kNone;
  std::string written;  // the setting as it was written, suffixes and all
  std::string target;   // the setting without its suffixes; kTcp: HOST:PORT, kUnix: PATH
  int readFd = -1;      // kDescriptors
  int writeFd = -1;
  int telnet = kLineTelnetOff;

  bool empty() const { return written.empty(); }
  bool IsConnection() const { return kind == LineKind::kTcp || kind == LineKind::kUnix; }
};

LineAddress ParseLineAddress(const std::string& setting);
// A setting that is there (a variable set, if to nothing): an empty one is
// kEmpty, not kNone, so that it never stands for the port's own device.
LineAddress ParseLineSetting(const std::string& setting);
// Whether the address is one a port could open or connect to (not kNone and
// no bad or empty setting).
bool LineAddressUsable(const LineAddress& address);
// A port's own line as the caller's line changes it: the caller's line when
// it names one; else the own line (none when there is none) with the caller
// line's telnet suffix added, the fuller telnet of the two winning.
LineAddress WithCallerLine(const LineAddress& own, const LineAddress& caller);
// The line speaking telnet as the mode says (kLineTelnetFull or
// kLineTelnetPassive), its suffix added to what is written; the fuller of the
// two modes wins.
LineAddress WithTelnet(const LineAddress& line, int mode);
