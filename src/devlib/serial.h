// The serial port driver: logical ports 1..16, two channels, receive and
// transmit rings, result codes in the last argument. On Linux a port opens the
// device or descriptors that ZEDEZU_COM<n> names (or /dev/ttyS0..3 from the
// classic base addresses); a service pump moves bytes between the descriptor
// and the rings with non-blocking read()/write().
#pragma once

#include <string>

#include "devlib/line_address.h"

// Result codes.
constexpr int kComOk = 0;
constexpr int kComBadPort = -1;
constexpr int kComBadRate = -2;
constexpr int kComBadParity = -3;
constexpr int kComBadStopBits = -4;
constexpr int kComBadDataBits = -5;
constexpr int kComNotOpen = -7;
constexpr int kComTxFull = -8;
constexpr int kComNoUart = -9;
constexpr int kComBusy = -12;
constexpr int kComNoAddress = -13;
constexpr int kComBadIrq = -14;
constexpr int kComBadSplit = -19;
constexpr int kComNoChannel = -26;
constexpr int kComStillOpen = -27;

constexpr int kComPorts = 16;
constexpr int kComRingArea = 16384;
constexpr int kComDefaultRing = 8192;
constexpr int kComMinRing = 128;
constexpr int kComMaxRead = 1024;

// Operations the door calls.
void ComSetAddress(int port, int baseAddress, int irq, int& result);
void ComOpen(int port, int rate, int parity, int stopBits, int dataBits, int& result);
// The answer ComOpen gives for a rate word and framing it cannot use, or 0;
// nothing is opened.
void ComCheckFraming(int rate, int parity, int stopBits, int dataBits, int& result);
void ComClose(int port, int& result);
void ComSend(int port, const std::string& text, int& result);
std::string ComReadString(int port, int maximum, int& result);
void ComRxCount(int port, int& count, int& result);
void ComTxStatus(int port, int& sentSinceLast, int& pending, int& result);
void ComModemBits(int port, int& dcd, int& ri, int& dsr, int& cts, int& deltaDcd,
                  int& trailingRi, int& deltaDsr, int& deltaCts, int& result);
void ComSetCtsFlow(int port, bool on, int& result);
void ComSuspend(int port, int& result);
void ComResume(int port, int& result);
void ComUsePs2Addresses();

// Further operations, and what each means on a Linux line:
// - ComGetAddress: the port table's base address and IRQ (no hardware read).
// - ComGetParams, ComGetDivisor: the framing and rate of the last open or
//   re-initialise, and its divisor latch value (115200 / rate).
// - ComRelease: gives the channel back; -27 while the port is still open.
// - ComLineBits: the 8250 line-status bits. Data ready and the two
//   transmitter-empty bits come from the rings and the kernel's output queue
//   (TIOCOUTQ); break, framing, parity and overrun from the serial device's
//   counters (TIOCGICOUNT), so they stay 0 on a pty, a socket or a pipe.
//   Reading clears the error bits, as reading the register would.
// - ComDtr, ComRts: TIOCMBIS/TIOCMBIC on a device with modem lines; nothing
//   elsewhere; -13 for a port without a base address.
// - ComReinit: empties both rings and programs the framing again (termios on
//   a terminal device; only the recorded values elsewhere).
// - ComFlushRx, ComFlushTx: empty one ring; what the kernel holds stays.
// - ComXonXoff, ComSetXonXoffChars, ComSetXoffTimeout: software flow control
//   in the pump. An XOFF from the caller holds the transmit ring until XON or
//   until the timeout (ticks of 1/18.2 s) runs out; neither byte is stored.
// - ComHoldOutput: keeps the transmit ring from the line until released.
// - ComSetPacing, ComGetPacing: a pause after each byte sent, in tenths of a
//   second given and ticks kept; the idle wait wakes for the next byte.
// - ComErrorCounters: the break, framing, parity and overrun counts since the
//   last call (device counters, as for ComLineBits), then cleared.
// - ComSearchRx: 1-based position of a byte in the receive ring, 0 if none.
// - ComSetBufferSplit, ComGetBufferSplit, ComRingSizes, ComTotalRingSize:
//   the 16,384-byte ring area split between receive and transmit, each side
//   at least 128 bytes; what the rings hold is kept across a split (-19 when
//   it would not fit).
void ComGetAddress(int port, int& baseAddress, int& irq, int& result);
void ComGetParams(int port, int& rate, int& parity, int& stopBits, int& dataBits, int& result);
void ComRelease(int port, int& result);
void ComLineBits(int port, int& b7, int& b6, int& b5, int& b4, int& b3, int& b2, int& b1,
                 int& b0, int& result);
void ComDtr(int port, bool on, int& result);
void ComRts(int port, bool on, int& result);
void ComReinit(int port, int rate, int parity, int stopBits, int dataBits, int& result);
void ComFlushRx(int port, int& result);
void ComFlushTx(int port, int& result);
void ComSetXonXoffChars(int port, int xonChar, int xoffChar, int& result);
void ComXonXoff(int port, bool on, int& result);
void ComHoldOutput(int port, bool on, int& result);
void ComSetXoffTimeout(int port, int ticks, int& result);
void ComSetPacing(int port, int tenths, int& result);
void ComGetPacing(int port, int& ticks, int& result);
void ComErrorCounters(int port, int& breaks, int& framing, int& parity, int& overruns, int& result);
void ComSearchRx(int port, int byte, int& position, int& result);
void ComSetBufferSplit(int port, int receiveSize, int& result);
void ComGetBufferSplit(int port, int& receiveSize, int& result);
void ComRingSizes(int port, int& receiveSize, int& transmitSize, int& result);
int ComTotalRingSize();
void ComGetDivisor(int port, int& divisor, int& result);

// The caller's line as the rest of the door and the idle wait see it.
// True once the line of an open port has hung up (EOF, EIO, ECONNRESET, EPIPE,
// POLLHUP, DCD dropped on a modem line) or SIGHUP/SIGTERM arrived.
bool ComCarrierLost(int port);
// Moves bytes between every open, unsuspended line and its rings: reads
// every line, writes what the transmit rings hold.
void ComServicePump();
// The same for the idle wait, around its poll(): a line is read only where
// poll() reported input, or where no read has yet found it empty.
void ComPumpForWait();
// Reads made on the lines so far (for the key path's tests and benchmarks).
long ComLineReads();
// Descriptors the idle wait polls: fills up to max entries of fd/events.
int ComPollSet(struct pollfd* fds, int max);
// The idle wait hands back what poll() reported (hang-ups are noticed here).
void ComPollResult(const struct pollfd* fds, int count);
// Counts what the pump has done on the lines (bytes received, bytes sent on,
// hang-ups): the idle wait does not sleep when its own first pump did
// something, so a waiter for input or for room in the transmit ring always
// looks again before it sleeps.
long ComLineEvents();
// The monotonic time the pump next has work that no descriptor announces
// (pacing, an XOFF timing out), or kNoDeadline.
double ComPumpDeadline();
// Puts every line back as it was found (normal exit and fatal signals).
void ComRestoreAll();
// Tests: closes everything and forgets all driver state.
void ComResetForTests();
// True when any line ZEDEZU_COM<n> names is the door's standard input or
// output or its controlling terminal: then there must be no local console.
bool ComAnyLineIsConsole();
// True when any such line is what the door's standard error refers to: a
// notice written there would reach the caller.
bool ComAnyLineIsStandardError();

// The caller's line as the door's options name it, a ZEDEZU_COM<n> value
// ("stdio", "fd:N", "tcp:HOST:PORT", "unix:PATH", perhaps with "+telnet" or
// "+telnet-passive") that every port opens instead of its own; a value that
// is only such a suffix adds it to the port's own line. "" for none.
void ComSetCallerLine(const LineAddress& line);
// Why the last ComOpen could not open its line, when it knows ("" else).
std::string ComLineOpenError();
// Whether ComOpen takes the rate word.
bool ComValidRate(int rate);
// Whether descriptor fd is open, and whether it is a socket.
bool ComDescriptorOpen(int fd);
bool ComDescriptorIsSocket(int fd);
// The line a port would open: its ZEDEZU_COM<n>, else the device of its base
// address in the port table, else none (also for a port outside 1..16).
LineAddress ComLineSpec(int port);
