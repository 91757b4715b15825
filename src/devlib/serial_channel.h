// The driver's own state, shared by its parts, each of which reaches it from
// above (serial_state.cc defines it): the service pump that moves bytes
// between the lines and the rings (serial_pump.cc), the port table and the
// two channels (serial_ports.cc), and the operations the door calls
// (serial.cc), in that order from the bottom. Nothing outside the driver
// includes this.
#pragma once

#include <cstdint>
#include <string>

#include "devlib/serial.h"
#include "devlib/serial_line.h"
#include "devlib/serial_ring.h"
#include "devlib/telnet.h"

namespace serial_detail {

constexpr double kTicksPerSecond = 18.2;
constexpr int kNoChannel = -1;
constexpr int kChannels = 2;

// Line-status bits.
constexpr int kLsrDataReady = 0x01;
constexpr int kLsrOverrun = 0x02;
constexpr int kLsrParity = 0x04;
constexpr int kLsrFraming = 0x08;
constexpr int kLsrBreak = 0x10;
constexpr int kLsrTxEmpty = 0x20;
constexpr int kLsrShiftEmpty = 0x40;
// Modem-status bits kept in lastModemStatus.
constexpr int kMsrDcd = 0x80;
constexpr int kMsrRi = 0x40;
constexpr int kMsrDsr = 0x20;
constexpr int kMsrCts = 0x10;

struct RateEntry {
  int code;  // the rate word ComOpen takes
  int bitsPerSecond;
  int divisor;
};

inline constexpr RateEntry kRates[] = {
    {50, 50, 2304},       {75, 75, 1536},       {110, 110, 1047},     {134, 134, 859},
    {150, 150, 768},      {300, 300, 384},      {600, 600, 192},      {1200, 1200, 96},
    {1800, 1800, 64},     {2000, 2000, 57},     {2400, 2400, 48},     {4800, 4800, 24},
    {9600, 9600, 12},     {14400, 14400, 8},    {19200, 19200, 6},    {-384, 38400, 3},
    {-576, 57600, 2},     {-1152, 115200, 1},
};

inline const RateEntry* FindRate(int code) {
  for (const RateEntry& r : kRates)
    if (r.code == code) return &r;
  return nullptr;
}

struct PortRow {
  int baseAddress;
  int irq;
  int channel;
};

struct Channel {
  bool inUse = false;  // assigned to a port (until ComRelease)
  bool isOpen = false;
  SerialLine line;
  int rate = 0, parity = 0, stopBits = 1, dataBits = 8;
  int divisor = 0;
  uint8_t* area = nullptr;  // its kComRingArea bytes of ringAreas
  int receiveSize = kComDefaultRing;
  SerialRing rx, tx;
  long bytesSent = 0;
  int lastModemStatus = 0;
  int modemDeltas = 0;  // delta bits gathered since the last ComModemBits
  int lineErrors = 0;   // error bits gathered since the last ComLineBits
  int errors[4] = {};   // breaks, framing, parity, overruns (0..255)
  long deviceErrorBase[4] = {};
  bool ctsFlow = false, holdOutput = false;
  bool xonXoff = false, xoffSeen = false;
  int xonChar = 0x11, xoffChar = 0x13;
  int xoffTimeout = 546;
  double xoffSince = 0;
  int pacingTicks = 0;
  double pacingUntil = 0;
  bool suspended = false;
  bool hungUp = false;
  // What the driver knows of the line's input, so that it reads only where a
  // read can find something: inputMayWait is false once a read came back
  // short (the line held no more), until poll() reports input or a look for
  // keys arms the next read; emptyLook tells that the last look for keys
  // found none. A look that follows one which took a key does not read: the
  // idle wait that comes next polls the line anyway.
  bool inputMayWait = true;
  bool emptyLook = true;
  // A telnet line: the decoder's state, and the bytes on their way to the
  // wire (encoded data taken from the ring, answers to the client); the rings
  // hold data bytes only.
  TelnetState telnet;
  std::string wire;
  size_t wireAt = 0;
  std::string replies;  // scratch for the decoder's answers

  bool WirePending() const { return wireAt < wire.size(); }
  bool HasOutput() const { return !tx.Empty() || WirePending(); }

  void AttachRings() {
    rx.Attach(area, receiveSize);
    tx.Attach(area + receiveSize, kComRingArea - receiveSize);
  }
};

// The driver's state for the process (serial_state.cc).
struct SerialDriver {
  bool installed = false;
  long lineEvents = 0;  // bytes in, room made, hang-ups: news for the idle wait
  long lineReads = 0;   // reads made on the lines (for the key path's tests)
  PortRow ports[kComPorts] = {};
  Channel channels[kChannels];
  std::string lineOpenError;  // why the last ComOpen found no line
};

extern SerialDriver driver;
// The channels' ring storage, apart from the rest of their state and each
// ring on memory pages of its own: only the pages a ring has held bytes in
// take memory.
extern uint8_t ringAreas[kChannels][kComRingArea];

// The port table and the channels (serial_ports.cc).
void InstallOnce();
inline bool ValidPort(int port) { return port >= 1 && port <= kComPorts; }
// The start of every operation: the lines are serviced first, as the
// interrupts would have done meanwhile; then the port's table row, or nullptr
// with result -1 for a port number out of range.
PortRow* CheckedRow(int port, int& result);
// The channel of an open port, or nullptr with result set.
Channel* OpenChannel(int port, int& result);
void ResetChannelState(Channel& c);
bool ValidFraming(int rate, int parity, int stopBits, int dataBits, int& result);
void Program(Channel& c, int rate, int parity, int stopBits, int dataBits, bool raiseModem);
void CloseChannel(Channel& c, bool closeInherited);

// The service pump (serial_pump.cc).
int ModemStatusNow(const Channel& c);
void UpdateModemStatus(Channel& c);
// A telnet line starts with its greeting (or with nothing, passively).
void StartTelnet(Channel& c);
void Transmit(Channel& c);
// Whether the transmit side may write now (not held, no XOFF, pacing done).
bool TransmitAllowed(Channel& c, double now);
// Takes in what the line holds, where a read can find something; toTheEnd
// reads until the line has nothing more (or has hung up), not only until a
// read comes back short.
void Receive(Channel& c, bool toTheEnd = false);
// Services one channel: input as Receive takes it, and with `transmit` the
// transmit ring goes out.
void PumpChannel(Channel& c, bool transmit = true, bool toTheEnd = false);
// The service at the start of every operation: input and modem status only.
// The transmit ring goes out at the door's next look for keys, its next wait
// or the port's close, so all the door writes in between leaves in one write.
void ServiceBeforeOperation();

}  // namespace serial_detail
