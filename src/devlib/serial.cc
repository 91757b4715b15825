#include "devlib/serial.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "devlib/clock.h"
#include "devlib/idle.h"
#include "devlib/serial_line.h"
#include "devlib/serial_ring.h"

namespace {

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

constexpr RateEntry kRates[] = {
    {50, 50, 2304},       {75, 75, 1536},       {110, 110, 1047},     {134, 134, 859},
    {150, 150, 768},      {300, 300, 384},      {600, 600, 192},      {1200, 1200, 96},
    {1800, 1800, 64},     {2000, 2000, 57},     {2400, 2400, 48},     {4800, 4800, 24},
    {9600, 9600, 12},     {14400, 14400, 8},    {19200, 19200, 6},    {-384, 38400, 3},
    {-576, 57600, 2},     {-1152, 115200, 1},
};

const RateEntry* FindRate(int code) {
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
  uint8_t area[kComRingArea];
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

  void AttachRings() {
    rx.Attach(area, receiveSize);
    tx.Attach(area + receiveSize, kComRingArea - receiveSize);
  }
};

bool installed = false;
long lineEvents = 0;
PortRow ports[kComPorts];
Channel channels[kChannels];

void DefaultPortTable() {
  static const int kBase[4] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
  static const int kIrq[4] = {4, 3, 4, 3};
  for (int i = 0; i < kComPorts; ++i) {
    ports[i].baseAddress = i < 8 ? kBase[i % 4] : 0x3F8;
    ports[i].irq = i < 4 ? kIrq[i] : 4;
    ports[i].channel = kNoChannel;
  }
  // The classic COM1-COM4 addresses stand in for the BIOS data area's words;
  // nothing here is ever a Micro Channel machine.
}

void RestoreAtExit() { ComRestoreAll(); }

void InstallOnce() {
  if (installed) return;
  installed = true;
  DefaultPortTable();
  for (Channel& c : channels) {
    c.receiveSize = kComDefaultRing;
    c.AttachRings();
  }
  static bool exitRegistered = false;
  if (!exitRegistered) {
    exitRegistered = true;
    std::atexit(RestoreAtExit);
  }
  InstallFatalSignalRestore();
}

bool ValidPort(int port) { return port >= 1 && port <= kComPorts; }

// The start of every operation: the lines are serviced first, as the
// interrupts would have done meanwhile; then the port's table row, or nullptr
// with result -1 for a port number out of range.
PortRow* CheckedRow(int port, int& result) {
  InstallOnce();
  ComServicePump();
  if (!ValidPort(port)) {
    result = kComBadPort;
    return nullptr;
  }
  result = kComOk;
  return &ports[port - 1];
}

// The channel of an open port, or nullptr with result set.
Channel* OpenChannel(int port, int& result) {
  PortRow* row = CheckedRow(port, result);
  if (!row) return nullptr;
  int ch = row->channel;
  if (ch == kNoChannel || !channels[ch].isOpen) {
    result = kComNotOpen;
    return nullptr;
  }
  result = kComOk;
  return &channels[ch];
}

int AddSaturated(int counter, long n) {
  long v = counter + n;
  return v > 255 ? 255 : static_cast<int>(v);
}

int ModemStatusNow(const Channel& c) {
  if (c.hungUp || HangupSignalled()) return 0;
  int s = 0;
  if (LineModemStatus(c.line, &s)) return s;
  // A line without modem-control lines is there until it hangs up.
  return kMsrDcd | kMsrDsr | kMsrCts;
}

void UpdateModemStatus(Channel& c) {
  int now = ModemStatusNow(c);
  int before = c.lastModemStatus;
  int changed = now ^ before;
  if (changed & kMsrCts) c.modemDeltas |= 0x01;
  if (changed & kMsrDsr) c.modemDeltas |= 0x02;
  if ((before & kMsrRi) && !(now & kMsrRi)) c.modemDeltas |= 0x04;
  if (changed & kMsrDcd) c.modemDeltas |= 0x08;
  c.lastModemStatus = now;
}

void UpdateDeviceErrors(Channel& c) {
  long counts[4];
  if (!LineErrorCounts(c.line, counts)) return;
  static const int kBits[4] = {kLsrBreak, kLsrFraming, kLsrParity, kLsrOverrun};
  for (int i = 0; i < 4; ++i) {
    long n = counts[i] - c.deviceErrorBase[i];
    if (n > 0) {
      c.errors[i] = AddSaturated(c.errors[i], n);
      c.lineErrors |= kBits[i];
    }
    c.deviceErrorBase[i] = counts[i];
  }
}

void HangUp(Channel& c) {
  if (!c.hungUp) ++lineEvents;
  c.hungUp = true;
  UpdateModemStatus(c);
}

bool IsHangupErrno(int e) {
  return e == EIO || e == ECONNRESET || e == EPIPE || e == ENOTCONN || e == EBADF || e == ENXIO;
}

void Receive(Channel& c) {
  uint8_t buf[4096];
  for (int rounds = 0; rounds < 64; ++rounds) {
    ssize_t n = LineRead(c.line, buf, sizeof buf);
    if (n == 0) {
      HangUp(c);
      return;
    }
    if (n < 0) {
      if (errno == EINTR) continue;
      if (IsHangupErrno(errno)) HangUp(c);
      return;
    }
    for (ssize_t i = 0; i < n; ++i) {
      uint8_t b = buf[i];
      if (c.xonXoff && b == c.xoffChar) {
        c.xoffSeen = true;
        c.xoffSince = TheClock().MonotonicSeconds();
        continue;
      }
      if (c.xonXoff && b == c.xonChar) {
        c.xoffSeen = false;
        continue;
      }
      ++lineEvents;
      if (!c.rx.PutByte(b)) {
        c.errors[3] = AddSaturated(c.errors[3], 1);
        c.lineErrors |= kLsrOverrun;
      }
    }
  }
}

// Whether the transmit side may write now; the time it may again when not.
bool TransmitAllowed(Channel& c, double now) {
  if (c.holdOutput) return false;
  if (c.xonXoff && c.xoffSeen) {
    if (now - c.xoffSince >= c.xoffTimeout / kTicksPerSecond)
      c.xoffSeen = false;
    else
      return false;
  }
  if (c.pacingTicks > 0 && now < c.pacingUntil) return false;
  return true;
}

void Transmit(Channel& c) {
  if (c.tx.Empty()) return;
  double now = TheClock().MonotonicSeconds();
  while (!c.tx.Empty() && TransmitAllowed(c, now)) {
    int run = c.tx.FrontRun();
    if (c.pacingTicks > 0) run = 1;
    ssize_t n = LineWrite(c.line, c.tx.Front(), static_cast<size_t>(run));
    if (n < 0) {
      if (errno == EINTR) continue;
      if (IsHangupErrno(errno)) HangUp(c);
      return;
    }
    c.tx.Drop(static_cast<int>(n));
    c.bytesSent += n;
    // Room made in the ring is news for a sender waiting for it.
    if (n > 0) ++lineEvents;
    if (c.pacingTicks > 0) c.pacingUntil = now + c.pacingTicks / kTicksPerSecond;
    if (n < run) return;
  }
}

void PumpChannel(Channel& c) {
  if (!c.isOpen || c.suspended) return;
  if (!c.hungUp) {
    Receive(c);
    if (!c.hungUp) Transmit(c);
    UpdateDeviceErrors(c);
  }
  UpdateModemStatus(c);
  // On a modem line a dropped DCD is a hang-up like any other.
  if (c.line.modemLines && !(c.lastModemStatus & kMsrDcd) && !HangupSignalled()) HangUp(c);
}

void ResetChannelState(Channel& c) {
  c.rx.Clear();
  c.tx.Clear();
  c.bytesSent = 0;
  c.modemDeltas = 0;
  c.lineErrors = 0;
  for (int& e : c.errors) e = 0;
  c.ctsFlow = false;
  c.holdOutput = false;
  c.xonXoff = false;
  c.xoffSeen = false;
  c.pacingUntil = 0;
  c.suspended = false;
  c.hungUp = false;
}

bool ValidFraming(int rate, int parity, int stopBits, int dataBits, int& result) {
  if (rate < -32768 || rate > 32767 || !FindRate(rate)) {
    result = kComBadRate;
  } else if (parity < 0 || parity > 4) {
    result = kComBadParity;
  } else if (stopBits != 1 && stopBits != 2) {
    result = kComBadStopBits;
  } else if (dataBits < 5 || dataBits > 8) {
    result = kComBadDataBits;
  } else {
    result = kComOk;
  }
  return result == kComOk;
}

void Program(Channel& c, int rate, int parity, int stopBits, int dataBits, bool raiseModem) {
  const RateEntry* r = FindRate(rate);
  c.rate = rate;
  c.parity = parity;
  c.stopBits = stopBits;
  c.dataBits = dataBits;
  c.divisor = r->divisor;
  LineProgram(&c.line, r->bitsPerSecond, parity, stopBits, dataBits, c.ctsFlow, raiseModem);
}

void CloseChannel(Channel& c, bool closeInherited) {
  LineClose(&c.line, closeInherited);
  c.isOpen = false;
}

}  // namespace

// ---- Operations the door calls ----

void ComSetAddress(int port, int baseAddress, int irq, int& result) {
  PortRow* row = CheckedRow(port, result);
  if (!row) return;
  if (irq < 0 || irq > 15) {
    result = kComBadIrq;
    return;
  }
  row->baseAddress = baseAddress & 0xFFFF;
  row->irq = irq;
}

void ComOpen(int port, int rate, int parity, int stopBits, int dataBits, int& result) {
  PortRow* checked = CheckedRow(port, result);
  if (!checked) return;
  PortRow& row = *checked;
  if (row.channel != kNoChannel && channels[row.channel].isOpen) {
    // Opening an open port programs it afresh; what was saved at the first
    // open stays the state to put back.
    Channel& c = channels[row.channel];
    if (!ValidFraming(rate, parity, stopBits, dataBits, result)) return;
    ResetChannelState(c);
    Program(c, rate, parity, stopBits, dataBits, true);
    UpdateModemStatus(c);
    return;
  }
  int ch = row.channel;
  if (ch == kNoChannel) {
    for (int i = 0; i < kChannels; ++i)
      if (!channels[i].inUse) {
        ch = i;
        break;
      }
    if (ch == kNoChannel) {
      result = kComNoChannel;
      return;
    }
  }
  Channel& c = channels[ch];
  SerialLine line;
  if (!LineOpen(LineSpecFor(port, row.baseAddress), &line)) {
    result = kComNoUart;
    return;
  }
  c.inUse = true;
  row.channel = ch;
  if (!ValidFraming(rate, parity, stopBits, dataBits, result)) {
    LineClose(&line, false);
    return;
  }
  c.line = line;
  ResetChannelState(c);
  long counts[4];
  if (LineErrorCounts(c.line, counts))
    for (int i = 0; i < 4; ++i) c.deviceErrorBase[i] = counts[i];
  Program(c, rate, parity, stopBits, dataBits, true);
  c.lastModemStatus = ModemStatusNow(c);
  c.isOpen = true;
  result = kComOk;
}

void ComClose(int port, int& result) {
  PortRow* row = CheckedRow(port, result);
  if (!row) return;
  int ch = row->channel;
  if (ch == kNoChannel || !channels[ch].isOpen) return;
  CloseChannel(channels[ch], false);
}

void ComSend(int port, const std::string& text, int& result) {
  Channel* c = OpenChannel(port, result);
  if (!c) return;
  if (c->tx.count + static_cast<long>(text.size()) > c->tx.size) {
    result = kComTxFull;
    return;
  }
  bool wasEmpty = c->tx.Empty();
  c->tx.Put(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int>(text.size()));
  // The first byte leaves at once, as it would from an idle UART.
  if (wasEmpty && !c->suspended && !c->hungUp) Transmit(*c);
}

std::string ComReadString(int port, int maximum, int& result) {
  Channel* c = OpenChannel(port, result);
  std::string out;
  if (!c || maximum <= 0) return out;
  if (maximum > kComMaxRead) maximum = kComMaxRead;
  uint8_t buf[kComMaxRead];
  int n = c->rx.Take(buf, maximum);
  out.assign(reinterpret_cast<const char*>(buf), static_cast<size_t>(n));
  return out;
}

void ComRxCount(int port, int& count, int& result) {
  Channel* c = OpenChannel(port, result);
  count = c ? c->rx.count : 0;
}

void ComTxStatus(int port, int& sentSinceLast, int& pending, int& result) {
  Channel* c = OpenChannel(port, result);
  sentSinceLast = 0;
  pending = 0;
  if (!c) return;
  sentSinceLast = c->bytesSent > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(c->bytesSent);
  c->bytesSent = 0;
  pending = c->tx.count;
}

void ComModemBits(int port, int& dcd, int& ri, int& dsr, int& cts, int& deltaDcd, int& trailingRi,
                  int& deltaDsr, int& deltaCts, int& result) {
  Channel* c = OpenChannel(port, result);
  int v = 0;
  if (c) {
    // The pump has just read the modem lines, except on a suspended port.
    if (c->suspended) UpdateModemStatus(*c);
    v = c->lastModemStatus | c->modemDeltas;
    c->modemDeltas = 0;
  }
  dcd = (v >> 7) & 1;
  ri = (v >> 6) & 1;
  dsr = (v >> 5) & 1;
  cts = (v >> 4) & 1;
  deltaDcd = (v >> 3) & 1;
  trailingRi = (v >> 2) & 1;
  deltaDsr = (v >> 1) & 1;
  deltaCts = v & 1;
}

void ComSetCtsFlow(int port, bool on, int& result) {
  Channel* c = OpenChannel(port, result);
  if (!c) return;
  c->ctsFlow = on;
  LineSetCtsFlow(&c->line, on);
}

void ComSuspend(int port, int& result) {
  Channel* c = OpenChannel(port, result);
  if (c) c->suspended = true;
}

void ComResume(int port, int& result) {
  Channel* c = OpenChannel(port, result);
  if (!c) return;
  c->suspended = false;
  PumpChannel(*c);
}

void ComUsePs2Addresses() {
  InstallOnce();
  ComServicePump();
  static const int kPs2[6] = {0x3220, 0x3228, 0x4220, 0x4228, 0x5220, 0x5228};
  for (int i = 0; i < 6; ++i) ports[2 + i].baseAddress = kPs2[i];
  for (int p = 2; p <= kComPorts; ++p) ports[p - 1].irq = 3;
}

// ---- Further operations ----

void ComGetAddress(int port, int& baseAddress, int& irq, int& result) {
  PortRow* row = CheckedRow(port, result);
  baseAddress = row ? row->baseAddress : 0;
  irq = row ? row->irq : 0;
}

void ComGetParams(int port, int& rate, int& parity, int& stopBits, int& dataBits, int& result) {
  Channel* c = OpenChannel(port, result);
  rate = c ? c->rate : 0;
  parity = c ? c->parity : 0;
  stopBits = c ? c->stopBits : 0;
  dataBits = c ? c->dataBits : 0;
}

void ComGetDivisor(int port, int& divisor, int& result) {
  Channel* c = OpenChannel(port, result);
  divisor = c ? c->divisor : 0;
}

void ComRelease(int port, int& result) {
  PortRow* row = CheckedRow(port, result);
  if (!row) return;
  int ch = row->channel;
  if (ch != kNoChannel && channels[ch].isOpen) {
    result = kComStillOpen;
    return;
  }
  if (ch != kNoChannel) channels[ch].inUse = false;
  row->channel = kNoChannel;
}

void ComLineBits(int port, int& b7, int& b6, int& b5, int& b4, int& b3, int& b2, int& b1, int& b0,
                 int& result) {
  Channel* c = OpenChannel(port, result);
  int v = 0;
  if (c) {
    v = c->lineErrors;
    c->lineErrors = 0;
    if (!c->rx.Empty()) v |= kLsrDataReady;
    if (c->tx.Empty()) {
      v |= kLsrTxEmpty;
      if (LineOutputQueued(c->line) == 0) v |= kLsrShiftEmpty;
    }
  }
  b7 = (v >> 7) & 1;
  b6 = (v >> 6) & 1;
  b5 = (v >> 5) & 1;
  b4 = (v >> 4) & 1;
  b3 = (v >> 3) & 1;
  b2 = (v >> 2) & 1;
  b1 = (v >> 1) & 1;
  b0 = v & 1;
}

static void ModemControl(int port, int lines, bool on, int& result) {
  InstallOnce();
  if (ValidPort(port) && ports[port - 1].baseAddress == 0) {
    ComServicePump();
    result = kComNoAddress;
    return;
  }
  Channel* c = OpenChannel(port, result);
  if (c) LineSetModem(&c->line, lines, on);
}

void ComDtr(int port, bool on, int& result) { ModemControl(port, kLineDtr, on, result); }
void ComRts(int port, bool on, int& result) { ModemControl(port, kLineRts, on, result); }

void ComReinit(int port, int rate, int parity, int stopBits, int dataBits, int& result) {
  Channel* c = OpenChannel(port, result);
  if (!c || !ValidFraming(rate, parity, stopBits, dataBits, result)) return;
  c->rx.Clear();
  c->tx.Clear();
  Program(*c, rate, parity, stopBits, dataBits, false);
}

void ComFlushRx(int port, int& result) {
  Channel* c = OpenChannel(port, result);
  if (c) c->rx.Clear();
}

void ComFlushTx(int port, int& result) {
  Channel* c = OpenChannel(port, result);
  if (c) c->tx.Clear();
}

void ComSetXonXoffChars(int port, int xonChar, int xoffChar, int& result) {
  Channel* c = OpenChannel(port, result);
  if (!c) return;
  c->xonChar = xonChar & 0xFF;
  c->xoffChar = xoffChar & 0xFF;
}

void ComXonXoff(int port, bool on, int& result) {
  Channel* c = OpenChannel(port, result);
  if (!c) return;
  c->xonXoff = on;
  if (!on) c->xoffSeen = false;
  PumpChannel(*c);
}

void ComHoldOutput(int port, bool on, int& result) {
  Channel* c = OpenChannel(port, result);
  if (!c) return;
  c->holdOutput = on;
  PumpChannel(*c);
}

void ComSetXoffTimeout(int port, int ticks, int& result) {
  Channel* c = OpenChannel(port, result);
  if (c) c->xoffTimeout = ticks & 0xFFFF;
}

void ComSetPacing(int port, int tenths, int& result) {
  Channel* c = OpenChannel(port, result);
  if (!c) return;
  if (tenths < 0) tenths = 0;
  if (tenths > 100000) tenths = 100000;
  c->pacingTicks = (tenths * 182 + 50) / 100;
}

void ComGetPacing(int port, int& ticks, int& result) {
  Channel* c = OpenChannel(port, result);
  ticks = c ? c->pacingTicks : 0;
}

void ComErrorCounters(int port, int& breaks, int& framing, int& parity, int& overruns,
                      int& result) {
  Channel* c = OpenChannel(port, result);
  breaks = framing = parity = overruns = 0;
  if (!c) return;
  breaks = c->errors[0];
  framing = c->errors[1];
  parity = c->errors[2];
  overruns = c->errors[3];
  for (int& e : c->errors) e = 0;
}

void ComSearchRx(int port, int byte, int& position, int& result) {
  Channel* c = OpenChannel(port, result);
  position = c ? c->rx.Find(static_cast<uint8_t>(byte & 0xFF)) + 1 : 0;
}

void ComSetBufferSplit(int port, int receiveSize, int& result) {
  Channel* c = OpenChannel(port, result);
  if (!c) return;
  if (receiveSize < kComMinRing || receiveSize > kComRingArea - kComMinRing ||
      c->rx.count > receiveSize || c->tx.count > kComRingArea - receiveSize) {
    result = kComBadSplit;
    return;
  }
  // Whatever the rings hold moves into the new layout.
  uint8_t held[kComRingArea];
  int rxHeld = c->rx.Peek(held, c->rx.count);
  int txHeld = c->tx.Peek(held + rxHeld, c->tx.count);
  c->receiveSize = receiveSize;
  c->AttachRings();
  c->rx.Put(held, rxHeld);
  c->tx.Put(held + rxHeld, txHeld);
}

void ComGetBufferSplit(int port, int& receiveSize, int& result) {
  Channel* c = OpenChannel(port, result);
  receiveSize = c ? c->rx.size : 0;
}

void ComRingSizes(int port, int& receiveSize, int& transmitSize, int& result) {
  Channel* c = OpenChannel(port, result);
  receiveSize = c ? c->rx.size : 0;
  transmitSize = c ? c->tx.size : 0;
}

int ComTotalRingSize() { return kComRingArea; }

// ---- The line as the door and the idle wait see it ----

bool ComCarrierLost(int port) {
  InstallOnce();
  ComServicePump();
  if (HangupSignalled()) return true;
  if (!ValidPort(port)) return true;
  int ch = ports[port - 1].channel;
  if (ch == kNoChannel || !channels[ch].isOpen) return true;
  return channels[ch].hungUp;
}

void ComServicePump() {
  if (!installed) return;
  for (Channel& c : channels) PumpChannel(c);
}

int ComPollSet(struct pollfd* fds, int max) {
  int n = 0;
  if (!installed) return 0;
  double now = TheClock().MonotonicSeconds();
  for (Channel& c : channels) {
    if (!c.isOpen || c.suspended || c.hungUp) continue;
    bool wantOut = !c.tx.Empty() && TransmitAllowed(c, now);
    if (c.line.readFd == c.line.writeFd) {
      if (n >= max) break;
      fds[n++] = {c.line.readFd, static_cast<short>(POLLIN | (wantOut ? POLLOUT : 0)), 0};
    } else {
      if (n >= max) break;
      fds[n++] = {c.line.readFd, POLLIN, 0};
      if (wantOut && n < max) fds[n++] = {c.line.writeFd, POLLOUT, 0};
    }
  }
  return n;
}

void ComPollResult(const struct pollfd* fds, int count) {
  for (int i = 0; i < count; ++i) {
    if (!(fds[i].revents & (POLLHUP | POLLERR | POLLNVAL))) continue;
    for (Channel& c : channels) {
      if (!c.isOpen || c.suspended) continue;
      if (fds[i].fd != c.line.readFd && fds[i].fd != c.line.writeFd) continue;
      // Whatever the peer sent before it went is still taken in.
      if (fds[i].revents & POLLIN) Receive(c);
      HangUp(c);
    }
  }
}

long ComLineEvents() { return lineEvents; }

double ComPumpDeadline() {
  if (!installed) return kNoDeadline;
  double best = kNoDeadline;
  auto consider = [&best](double t) {
    if (best < 0 || t < best) best = t;
  };
  for (Channel& c : channels) {
    if (!c.isOpen || c.suspended || c.hungUp || c.tx.Empty() || c.holdOutput) continue;
    if (c.xonXoff && c.xoffSeen) consider(c.xoffSince + c.xoffTimeout / kTicksPerSecond);
    else if (c.pacingTicks > 0) consider(c.pacingUntil);
  }
  return best;
}

void ComRestoreAll() {
  for (Channel& c : channels) {
    if (!c.isOpen) continue;
    LineRestore(&c.line);
    c.isOpen = false;
  }
}

void ComResetForTests() {
  if (installed) {
    for (Channel& c : channels)
      if (c.isOpen) CloseChannel(c, true);
  }
  for (Channel& c : channels) {
    c.inUse = false;
    c.xonChar = 0x11;
    c.xoffChar = 0x13;
    c.xoffTimeout = 546;
    c.pacingTicks = 0;
    c.receiveSize = kComDefaultRing;
    ResetChannelState(c);
  }
  installed = false;
  InstallOnce();
}

bool ComAnyLineIsConsole() {
  for (int port = 1; port <= kComPorts; ++port) {
    if (LineSettingIsConsole(LineSetting(port))) return true;
  }
  return false;
}
