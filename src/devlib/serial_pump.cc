// The service pump: bytes between the lines and the rings, flow control,
// modem status and error counts, hang-ups, and what the idle wait asks of
// the lines.
#include <errno.h>
#include <poll.h>

#include "devlib/clock.h"
#include "devlib/idle.h"
#include "devlib/key_path.h"
#include "devlib/serial.h"
#include "devlib/serial_channel.h"

namespace serial_detail {

int AddSaturated(int counter, long n) {
  long v = counter + n;
  return v > 255 ? 255 : static_cast<int>(v);
}

KEY_PATH int ModemStatusNow(const Channel& c) {
  if (c.hungUp || HangupSignalled()) return 0;
  int s = 0;
  if (c.line.modemLines && LineModemStatus(c.line, &s)) return s;
  // A line without modem-control lines is there until it hangs up.
  return kMsrDcd | kMsrDsr | kMsrCts;
}

KEY_PATH void UpdateModemStatus(Channel& c) {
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
  if (!c.hungUp) ++driver.lineEvents;
  c.hungUp = true;
  UpdateModemStatus(c);
}

// A line error is either a moment without room or bytes (tried again at the
// next wake-up) or the end of the line: a descriptor that fails for good
// (a full disk behind standard output, a socket with no peer) would otherwise
// poll ready for ever and the pump spin on it.
bool IsRetryErrno(int e) { return e == EAGAIN || e == EWOULDBLOCK || e == EINTR; }

// A serial device overruns as a UART does when the ring is full; any other
// line (a socket, a pty, a pipe) is read only as far as the ring has room,
// and what does not fit waits in the kernel.
KEY_PATH bool HoldsBacklog(const Channel& c) { return !c.line.errorCounters; }

// Bytes the pump may read from the line now.
KEY_PATH size_t ReadRoom(const Channel& c, size_t most) {
  if (!HoldsBacklog(c)) return most;
  size_t room = static_cast<size_t>(c.rx.Free());
  return room < most ? room : most;
}

// ---- Telnet lines ----

// The most the wire may hold in answers before further ones are dropped: a
// client that floods requests and reads nothing gets no more.
constexpr size_t kMaxWireReplies = 4096;

void AppendWire(Channel& c, const std::string& bytes) {
  if (!c.WirePending()) {
    c.wire.clear();
    c.wireAt = 0;
  }
  c.wire += bytes;
}

void StartTelnet(Channel& c) {
  c.telnet = TelnetState{};
  c.wire.clear();
  c.wireAt = 0;
  c.telnet.answer = c.line.telnet == kLineTelnetFull;
  if (c.telnet.answer) AppendWire(c, TelnetGreeting(c.telnet));
}

// The data bytes of what a telnet client sent, in place; answers go to the
// wire.
ssize_t DecodeTelnet(Channel& c, uint8_t* buf, ssize_t n) {
  c.replies.clear();
  size_t data = TelnetDecode(c.telnet, buf, static_cast<size_t>(n), buf, &c.replies);
  if (!c.replies.empty() && c.wire.size() - c.wireAt < kMaxWireReplies) AppendWire(c, c.replies);
  return static_cast<ssize_t>(data);
}

// The next run of the ring, encoded, when the wire has gone out.
void StageTelnet(Channel& c) {
  if (c.WirePending() || c.tx.Empty()) return;
  c.wire.clear();
  c.wireAt = 0;
  int run = c.pacingTicks > 0 ? 1 : c.tx.FrontRun();
  TelnetEncode(c.tx.Front(), static_cast<size_t>(run), &c.wire);
  c.tx.Drop(run);
  c.bytesSent += run;
  // Room made in the ring is news for a sender waiting for it.
  ++driver.lineEvents;
}

// One write to the line, tried again when a signal cut it short: the bytes
// the line took, or -1 when it takes none (a hang-up is noted). Pacing counts
// from every write.
KEY_PATH ssize_t WriteLine(Channel& c, const void* data, size_t size, double now) {
  ssize_t n;
  do {
    n = LineWrite(c.line, data, size);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    if (!IsRetryErrno(errno)) HangUp(c);
    return -1;
  }
  if (c.pacingTicks > 0) c.pacingUntil = now + c.pacingTicks / kTicksPerSecond;
  return n;
}

KEY_PATH void Receive(Channel& c, bool toTheEnd) {
  uint8_t buf[4096];
  for (int rounds = 0; rounds < 64 && c.inputMayWait; ++rounds) {
    size_t room = ReadRoom(c, sizeof buf);
    if (room == 0) return;
    ++driver.lineReads;
    ssize_t n = LineRead(c.line, buf, room);
    if (n == 0) {
      HangUp(c);
      return;
    }
    if (n < 0) {
      if (errno == EINTR) continue;
      if (IsRetryErrno(errno)) c.inputMayWait = false;
      else HangUp(c);
      return;
    }
    // A read the line could not fill has taken all there was (to the end:
    // read on, to find a hang-up behind the bytes).
    if (static_cast<size_t>(n) < room && !toTheEnd) c.inputMayWait = false;
    if (c.line.telnet != kLineTelnetOff) n = DecodeTelnet(c, buf, n);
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
      ++driver.lineEvents;
      if (!c.rx.PutByte(b)) {
        c.errors[3] = AddSaturated(c.errors[3], 1);
        c.lineErrors |= kLsrOverrun;
      }
    }
  }
}

// Whether the transmit side may write now; the time it may again when not.
KEY_PATH bool TransmitAllowed(Channel& c, double now) {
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

// Writes what the line takes of the ring (on a telnet line, of the wire the
// ring's runs are encoded into), one run at a time, a byte at a time when
// paced.
KEY_PATH void Transmit(Channel& c) {
  if (!c.HasOutput()) return;
  double now = TheClock().MonotonicSeconds();
  const bool telnet = c.line.telnet != kLineTelnetOff;
  while (c.HasOutput() && TransmitAllowed(c, now)) {
    if (telnet) StageTelnet(c);
    const size_t size = telnet ? c.wire.size() - c.wireAt
                               : static_cast<size_t>(c.pacingTicks > 0 ? 1 : c.tx.FrontRun());
    ssize_t n = WriteLine(c, telnet ? static_cast<const void*>(c.wire.data() + c.wireAt) : c.tx.Front(),
                          size, now);
    if (n < 0) return;
    if (telnet) {
      c.wireAt += static_cast<size_t>(n);
    } else {
      c.tx.Drop(static_cast<int>(n));
      c.bytesSent += n;
      // Room made in the ring is news for a sender waiting for it.
      if (n > 0) ++driver.lineEvents;
    }
    if (static_cast<size_t>(n) < size) return;
  }
}

// Every Com* call services the lines first, so the common case (no input
// may wait, no output, a line without modem lines or error counters: a
// socket, a pipe, a pty) costs no calls beyond the modem status.
KEY_PATH void PumpChannel(Channel& c, bool transmit, bool toTheEnd) {
  if (!c.isOpen || c.suspended) return;
  if (!c.hungUp) {
    if (c.inputMayWait) Receive(c, toTheEnd);
    if (!c.hungUp && transmit) Transmit(c);
    if (c.line.errorCounters) UpdateDeviceErrors(c);
  }
  UpdateModemStatus(c);
  // On a modem line a dropped DCD is a hang-up like any other.
  if (c.line.modemLines && !(c.lastModemStatus & kMsrDcd) && !HangupSignalled()) HangUp(c);
}

KEY_PATH void ServiceBeforeOperation() {
  if (!driver.installed) return;
  for (Channel& c : driver.channels) PumpChannel(c, false);
}

}  // namespace serial_detail

using namespace serial_detail;

void ComServicePump() {
  if (!driver.installed) return;
  for (Channel& c : driver.channels) {
    c.inputMayWait = true;
    PumpChannel(c, true, true);
  }
}

KEY_PATH void ComPumpForWait() {
  if (!driver.installed) return;
  for (Channel& c : driver.channels) PumpChannel(c);
}

KEY_PATH int ComPollSet(struct pollfd* fds, int max) {
  int n = 0;
  if (!driver.installed) return 0;
  double now = TheClock().MonotonicSeconds();
  for (Channel& c : driver.channels) {
    if (!c.isOpen || c.suspended || c.hungUp) continue;
    bool wantOut = c.HasOutput() && TransmitAllowed(c, now);
    // With no room in the ring, input is no news (the line is still watched
    // for a hang-up).
    short in = ReadRoom(c, 1) > 0 ? POLLIN : 0;
    if (c.line.readFd == c.line.writeFd) {
      if (n >= max) break;
      fds[n++] = {c.line.readFd, static_cast<short>(in | (wantOut ? POLLOUT : 0)), 0};
    } else {
      if (n >= max) break;
      fds[n++] = {c.line.readFd, in, 0};
      if (wantOut && n < max) fds[n++] = {c.line.writeFd, POLLOUT, 0};
    }
  }
  return n;
}

KEY_PATH void ComPollResult(const struct pollfd* fds, int count) {
  for (int i = 0; i < count; ++i) {
    if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) {
      for (Channel& c : driver.channels)
        if (c.isOpen && fds[i].fd == c.line.readFd) c.inputMayWait = true;
    }
    if (!(fds[i].revents & (POLLHUP | POLLERR | POLLNVAL))) continue;
    for (Channel& c : driver.channels) {
      if (!c.isOpen || c.suspended) continue;
      if (fds[i].fd != c.line.readFd && fds[i].fd != c.line.writeFd) continue;
      // Whatever the peer sent before it went is still taken in.
      if (fds[i].revents & POLLIN) Receive(c);
      HangUp(c);
    }
  }
}

KEY_PATH long ComLineEvents() { return driver.lineEvents; }

long ComLineReads() { return driver.lineReads; }

KEY_PATH double ComPumpDeadline() {
  if (!driver.installed) return kNoDeadline;
  double best = kNoDeadline;
  auto consider = [&best](double t) {
    if (best < 0 || t < best) best = t;
  };
  for (Channel& c : driver.channels) {
    if (!c.isOpen || c.suspended || c.hungUp || !c.HasOutput() || c.holdOutput) continue;
    if (c.xonXoff && c.xoffSeen) consider(c.xoffSince + c.xoffTimeout / kTicksPerSecond);
    else if (c.pacingTicks > 0) consider(c.pacingUntil);
  }
  return best;
}
