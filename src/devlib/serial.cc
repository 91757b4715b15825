#include "devlib/serial.h"

#include <time.h>

#include <cstdint>
#include <string>

#include "devlib/clock.h"
#include "devlib/idle.h"
#include "devlib/key_path.h"
#include "devlib/serial_channel.h"

using namespace serial_detail;

namespace {

// A look for input: what the door wrote goes out first, then the line is
// read when `read` says so.
KEY_PATH void LookForInput(Channel& c, bool read) {
  if (c.suspended || c.hungUp) return;
  Transmit(c);
  if (read) {
    c.inputMayWait = true;
    Receive(c);
  }
}

double RealSeconds() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

// What the door wrote last (the goodbye) goes out before the line closes, as
// fast as the line takes it; on a terminal line the door also waits until
// the other end (a telnet server in front of a pty, a modem's UART) has read
// it from the line's own buffer, so a reader that stops when the door ends
// still gets all of it.
// For at most a second of real time: a line that takes nothing (a caller who
// stopped reading) holds the close up no longer. A line that has gone, or
// output held back (XOFF, held, paced), is not waited for.
constexpr double kCloseDrainSeconds = 1.0;
// The line's buffer gives no event when the other end has read it: it is
// looked at this often.
constexpr int kQueueLookMs = 2;

// A reader that passes the bytes on from a terminal line (a telnet server
// holding the pty the door runs on) may stop the moment the door ends: once
// it has read the last of them it is given this long to send them on. A
// socket's or a pipe's reader keeps what it has read whenever the door ends.
constexpr int kPassOnMs = 10;

void SendWhatIsLeft(Channel& c) {
  const double end = RealSeconds() + kCloseDrainSeconds;
  const bool anything = c.HasOutput() || LineOutputQueued(c.line) > 0;
  for (;;) {
    if (c.hungUp || HangupSignalled()) return;
    Transmit(c);
    if (c.hungUp || !TransmitAllowed(c, TheClock().MonotonicSeconds())) return;
    const bool ringOut = !c.HasOutput();
    // Only a terminal line's reader is waited for; a socket's or a pipe's
    // reader finds what is queued there after the door has let the line go.
    const bool terminal = c.line.ctlFd >= 0;
    if (ringOut && (!terminal || LineOutputQueued(c.line) <= 0)) {
      if (anything && terminal) IdleNap(kPassOnMs);
      return;
    }
    const double left = end - RealSeconds();
    if (left <= 0) return;
    const int ms = static_cast<int>(left * 1000) + 1;
    IdleNap(ringOut && ms > kQueueLookMs ? kQueueLookMs : ms);
  }
}

}  // namespace

void ComSetCallerLine(const LineAddress& line) { LineSetCallerLine(line); }

std::string ComLineOpenError() { return driver.lineOpenError; }

bool ComDescriptorOpen(int fd) { return LineDescriptorOpen(fd); }

bool ComDescriptorIsSocket(int fd) { return LineDescriptorIsSocket(fd); }

bool ComValidRate(int rate) { return rate >= -32768 && rate <= 32767 && FindRate(rate); }

// ---- Operations the door calls ----

void ComOpen(int port, int rate, int parity, int stopBits, int dataBits, int& result) {
  PortRow* checked = CheckedRow(port, result);
  if (!checked) return;
  PortRow& row = *checked;
  if (row.channel != kNoChannel && driver.channels[row.channel].isOpen) {
    // Opening an open port programs it afresh; what was saved at the first
    // open stays the state to put back.
    Channel& c = driver.channels[row.channel];
    if (!ValidFraming(rate, parity, stopBits, dataBits, result)) return;
    ResetChannelState(c);
    Program(c, rate, parity, stopBits, dataBits, true);
    UpdateModemStatus(c);
    return;
  }
  int ch = row.channel;
  if (ch == kNoChannel) {
    for (int i = 0; i < kChannels; ++i)
      if (!driver.channels[i].inUse) {
        ch = i;
        break;
      }
    if (ch == kNoChannel) {
      result = kComNoChannel;
      return;
    }
  }
  Channel& c = driver.channels[ch];
  SerialLine line;
  driver.lineOpenError.clear();
  if (!LineOpen(LineSpecFor(port, row.baseAddress), &line, &driver.lineOpenError)) {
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
  StartTelnet(c);
  Transmit(c);
  result = kComOk;
}

bool ComCarrierLost(int port) {
  InstallOnce();
  ComServicePump();
  if (HangupSignalled()) return true;
  if (!ValidPort(port)) return true;
  int ch = driver.ports[port - 1].channel;
  if (ch == kNoChannel || !driver.channels[ch].isOpen) return true;
  return driver.channels[ch].hungUp;
}

void ComClose(int port, int& result) {
  PortRow* row = CheckedRow(port, result);
  if (!row) return;
  int ch = row->channel;
  if (ch == kNoChannel || !driver.channels[ch].isOpen) return;
  if (!driver.channels[ch].suspended) SendWhatIsLeft(driver.channels[ch]);
  CloseChannel(driver.channels[ch], false);
}

KEY_PATH void ComSend(int port, const std::string& text, int& result) {
  Channel* c = OpenChannel(port, result);
  if (!c) return;
  if (c->tx.count + static_cast<long>(text.size()) > c->tx.size) {
    result = kComTxFull;
    return;
  }
  // The bytes leave at the door's next look for keys or its next wait, with
  // whatever else it writes until then.
  c->tx.Put(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int>(text.size()));
}

KEY_PATH std::string ComReadString(int port, int maximum, int& result) {
  Channel* c = OpenChannel(port, result);
  std::string out;
  if (!c || maximum <= 0) return out;
  if (c->rx.Empty()) {
    LookForInput(*c, true);
    c->emptyLook = c->rx.Empty();
  }
  if (maximum > kComMaxRead) maximum = kComMaxRead;
  uint8_t buf[kComMaxRead];
  int n = c->rx.Take(buf, maximum);
  out.assign(reinterpret_cast<const char*>(buf), static_cast<size_t>(n));
  return out;
}


KEY_PATH void ComRxCount(int port, int& count, int& result) {
  Channel* c = OpenChannel(port, result);
  count = 0;
  if (!c) return;
  // The count of waiting keys the door's key waits ask for: with an empty
  // ring the line is read, unless the count before found keys (the door has
  // answered them since, and the wait that follows polls the line).
  LookForInput(*c, c->rx.Empty() && c->emptyLook);
  count = c->rx.count;
  c->emptyLook = count == 0;
}

void ComTxStatus(int port, int& sentSinceLast, int& pending, int& result) {
  Channel* c = OpenChannel(port, result);
  sentSinceLast = 0;
  pending = 0;
  if (!c) return;
  sentSinceLast = c->bytesSent > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(c->bytesSent);
  c->bytesSent = 0;
  pending = c->tx.count + static_cast<int>(c->wire.size() - c->wireAt);
}

KEY_PATH void ComModemBits(int port, int& dcd, int& ri, int& dsr, int& cts, int& deltaDcd, int& trailingRi,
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
  if (!c) return;
  // What the caller was last told goes out before the line is left alone.
  if (!c->suspended) SendWhatIsLeft(*c);
  c->suspended = true;
}

void ComResume(int port, int& result) {
  Channel* c = OpenChannel(port, result);
  if (!c) return;
  c->suspended = false;
  PumpChannel(*c);
}

// ---- Further operations ----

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

void ComLineBits(int port, int& b7, int& b6, int& b5, int& b4, int& b3, int& b2, int& b1, int& b0,
                 int& result) {
  Channel* c = OpenChannel(port, result);
  int v = 0;
  if (c) {
    LookForInput(*c, true);
    v = c->lineErrors;
    c->lineErrors = 0;
    if (!c->rx.Empty()) v |= kLsrDataReady;
    if (!c->HasOutput()) {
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
  if (ValidPort(port) && driver.ports[port - 1].baseAddress == 0) {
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
  if (c) LookForInput(*c, true);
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
