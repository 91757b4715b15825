#include "door/comm_port.h"

#include <cmath>
#include <cstdint>

#include "devlib/serial.h"
#include "devlib/text.h"
#include "records/caller_info.h"
#include "records/door_config.h"
#include "door/drop_frame.h"

namespace {

// A number as the options write it: decimal, or hexadecimal after "&H".
double OptionValue(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i + 1 < text.size() && text[i] == '&' && (text[i + 1] == 'H' || text[i + 1] == 'h')) {
    double v = 0;
    for (i += 2; i < text.size(); ++i) {
      char c = text[i];
      int d;
      if (c >= '0' && c <= '9')
        d = c - '0';
      else if (c >= 'A' && c <= 'F')
        d = c - 'A' + 10;
      else if (c >= 'a' && c <= 'f')
        d = c - 'a' + 10;
      else
        break;
      v = v * 16 + d;
    }
    return v;
  }
  return TextValue(text);
}

// The rate as the driver takes it: a signed 16-bit word, the three high
// rates as the rate in hundreds, negated.
int RateWord(int32_t rate) {
  switch (rate) {
    case 38400: return -384;
    case 57600: return -576;
    case 115200: return -1152;
    default: return static_cast<int16_t>(static_cast<uint16_t>(rate & 0xFFFF));
  }
}

// A line the options or the drop file chose: a socket, pty or pipe whose
// rate means nothing; a rate the driver does not take is opened as 38400.
bool LineChosen() { return !doorConfig.lineOption.empty() || !doorConfig.dropLine.empty(); }

// A misspelled line option leaves the drop file's port, a serial device
// (its own or the one ZEDEZU_COM<n> names), which the sysop plainly did not
// mean: the door stops rather than play the session to that device.
bool RefuseAnUnnamedPort(int port, std::string* stop) {
  if (doorConfig.misspelledLine.empty() || LineChosen()) return true;
  const LineAddress device = ComLineSpec(port);
  if (device.kind != LineKind::kDevice || !device.target.starts_with('/')) return true;
  *stop = doorConfig.misspelledLine + ": no caller's line is named, so the door does not open COM" +
          std::to_string(port) + " (" + device.written + ")";
  return false;
}

}  // namespace

LineAddress CallerLine() {
  // A line option stands in for the drop file's line and its telnet.
  const bool own = doorConfig.lineOption.empty();
  const LineAddress line = own ? ParseLineAddress(doorConfig.dropLine) : doorConfig.lineOption;
  if (doorConfig.telnetOption == 1) return WithTelnet(line, kLineTelnetFull);
  if (doorConfig.telnetOption == 0 && own && doorConfig.dropLineTelnet)
    return WithTelnet(line, kLineTelnetPassive);
  return line;
}

void ChooseCallerLine() { ComSetCallerLine(CallerLine()); }

bool OpenCommPort(const DropRead& read, std::string* stop) {
  int port = WholeNumber(callerInfo.commPort);
  // "IRQ=" and "ADDR=" are skipped; what follows is the number.
  int irq = read.irqOption.empty() ? 0 : WholeNumber(OptionValue(RemoveRange(read.irqOption, 1, 4)));
  int address =
      read.addressOption.empty() ? 0 : WholeNumber(OptionValue(RemoveRange(read.addressOption, 1, 5)));
  int result = 0;
  if (irq != 0 && address != 0) {
    ComSetAddress(port, address, irq, result);
    if (result != kComOk) {
      *stop = "Not able to set new IRQ and Address";
      return false;
    }
  }
  if (doorConfig.lockedRate != 0) callerInfo.rate = doorConfig.lockedRate;
  int parity = 0, stopBits = 1, dataBits = 8;
  if (callerInfo.dataBits == 7) {
    parity = 2;
    dataBits = 7;
  }
  if (!RefuseAnUnnamedPort(port, stop)) return false;
  int rate = RateWord(callerInfo.rate);
  if (LineChosen() && !ComValidRate(rate)) rate = RateWord(38400);
  ChooseCallerLine();
  if (read.checkOnly) {
    // The set-up check: the arguments only; the line is looked at apart.
    ComCheckFraming(rate, parity, stopBits, dataBits, result);
  } else {
    ComOpen(port, rate, parity, stopBits, dataBits, result);
    int ignored = 0;
    ComSetCtsFlow(port, true, ignored);
  }
  if (result == kComOk) return true;
  std::string why = read.checkOnly ? "" : ComLineOpenError();
  *stop = "Error " + NumberText(result) + " opening comm port" + (why.empty() ? "" : ": " + why);
  return false;
}
