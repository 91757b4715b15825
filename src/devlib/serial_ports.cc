// The port table, the two channels and what sets them up, resets and
// restores them.
#include <unistd.h>

#include <cstdlib>

#include "devlib/idle.h"
#include "devlib/key_path.h"
#include "devlib/serial.h"
#include "devlib/serial_channel.h"

namespace serial_detail {

namespace {

void DefaultPortTable() {
  static const int kBase[4] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
  static const int kIrq[4] = {4, 3, 4, 3};
  for (int i = 0; i < kComPorts; ++i) {
    driver.ports[i].baseAddress = i < 8 ? kBase[i % 4] : 0x3F8;
    driver.ports[i].irq = i < 4 ? kIrq[i] : 4;
    driver.ports[i].channel = kNoChannel;
  }
  // The classic COM1-COM4 addresses stand in for the BIOS data area's words;
  // nothing here is ever a Micro Channel machine.
}

// What the door wrote last still goes out (as far as the line takes it at
// once) before the lines are put back.
void RestoreAtExit() {
  for (Channel& c : driver.channels)
    if (c.isOpen && !c.suspended && !c.hungUp) Transmit(c);
  ComRestoreAll();
}

}  // namespace

KEY_PATH void InstallOnce() {
  if (driver.installed) return;
  driver.installed = true;
  DefaultPortTable();
  for (int i = 0; i < kChannels; ++i) {
    driver.channels[i].area = ringAreas[i];
    driver.channels[i].receiveSize = kComDefaultRing;
    driver.channels[i].AttachRings();
  }
  static bool exitRegistered = false;
  if (!exitRegistered) {
    exitRegistered = true;
    std::atexit(RestoreAtExit);
  }
  // The idle wait sleeps on the lines from now on, and a fatal signal puts
  // them back.
  SetIdleLines({ComPumpForWait, ComLineEvents, ComPollSet, ComPollResult, ComPumpDeadline, ComRestoreAll});
  InstallFatalSignalRestore();
}

KEY_PATH PortRow* CheckedRow(int port, int& result) {
  InstallOnce();
  ServiceBeforeOperation();
  if (!ValidPort(port)) {
    result = kComBadPort;
    return nullptr;
  }
  result = kComOk;
  return &driver.ports[port - 1];
}

KEY_PATH Channel* OpenChannel(int port, int& result) {
  PortRow* row = CheckedRow(port, result);
  if (!row) return nullptr;
  int ch = row->channel;
  if (ch == kNoChannel || !driver.channels[ch].isOpen) {
    result = kComNotOpen;
    return nullptr;
  }
  result = kComOk;
  return &driver.channels[ch];
}

// The ring split, pacing ticks, XON/XOFF characters and XOFF timeout stay as they are;
// ComResetForTests sets those itself.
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
  c.inputMayWait = true;
  c.emptyLook = true;
}

bool ValidFraming(int rate, int parity, int stopBits, int dataBits, int& result) {
  // The first failing check names the error, so rate 2500 with parity 7 reports kComBadRate.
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

// Call only with a rate that ValidFraming has accepted: the table entry is dereferenced at once.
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

}  // namespace serial_detail

using namespace serial_detail;

void ComSetAddress(int port, int baseAddress, int irq, int& result) {
  PortRow* row = CheckedRow(port, result);
  if (!row) return;
  if (irq < 0 || irq > 15) {
    result = kComBadIrq;
    return;
  }
  // Only the low 16 bits are kept: 0x123F8 becomes 0x23F8.
  row->baseAddress = baseAddress & 0xFFFF;
  row->irq = irq;
}

void ComUsePs2Addresses() {
  InstallOnce();
  ComServicePump();
  static const int kPs2[6] = {0x3220, 0x3228, 0x4220, 0x4228, 0x5220, 0x5228};
  for (int i = 0; i < 6; ++i) driver.ports[2 + i].baseAddress = kPs2[i];
  for (int p = 2; p <= kComPorts; ++p) driver.ports[p - 1].irq = 3;
}

void ComGetAddress(int port, int& baseAddress, int& irq, int& result) {
  PortRow* row = CheckedRow(port, result);
  baseAddress = row ? row->baseAddress : 0;
  irq = row ? row->irq : 0;
}

void ComRelease(int port, int& result) {
  PortRow* row = CheckedRow(port, result);
  if (!row) return;
  int ch = row->channel;
  if (ch != kNoChannel && driver.channels[ch].isOpen) {
    result = kComStillOpen;
    return;
  }
  if (ch != kNoChannel) driver.channels[ch].inUse = false;
  row->channel = kNoChannel;
}

void ComRestoreAll() {
  for (Channel& c : driver.channels) {
    if (!c.isOpen) continue;
    LineRestore(&c.line);
    c.isOpen = false;
  }
}

void ComResetForTests() {
  if (driver.installed) {
    for (Channel& c : driver.channels)
      if (c.isOpen) CloseChannel(c, true);
  }
  for (Channel& c : driver.channels) {
    c.inUse = false;
    c.xonChar = 0x11;
    c.xoffChar = 0x13;
    c.xoffTimeout = 546;
    c.pacingTicks = 0;
    c.receiveSize = kComDefaultRing;
    ResetChannelState(c);
  }
  driver.installed = false;
  LineSetCallerLine(LineAddress{});
  InstallOnce();
}

void ComCheckFraming(int rate, int parity, int stopBits, int dataBits, int& result) {
  ValidFraming(rate, parity, stopBits, dataBits, result);
}

LineAddress ComLineSpec(int port) {
  int base = 0, irq = 0, result = 0;
  ComGetAddress(port, base, irq, result);
  return result == 0 ? LineSpecFor(port, base) : LineAddress{};
}

bool ComAnyLineIsStandardError() {
  for (int port = 1; port <= kComPorts; ++port) {
    if (LineSettingIsObjectOf(LineSetting(port), STDERR_FILENO)) return true;
  }
  return false;
}

bool ComAnyLineIsConsole() {
  for (int port = 1; port <= kComPorts; ++port) {
    if (LineSettingIsConsole(LineSetting(port))) return true;
  }
  return false;
}
