#include "devlib/line_address.h"

#include <algorithm>
#include <cstring>

namespace {

// Cuts the "+telnet" and "+telnet-passive" suffixes off the setting (a
// variable's and the command line's may both be there); the fullest wins.
int CutTelnetSuffix(std::string* setting) {
  static const struct {
    const char* suffix;
    int mode;
  } kSuffixes[] = {{"+telnet-passive", kLineTelnetPassive}, {"+telnet", kLineTelnetFull}};
  int mode = kLineTelnetOff;
  // Repeats until a pass cuts nothing: "fd:3+telnet-passive+telnet" loses "+telnet" first, then
  // "+telnet-passive", and leaves "fd:3".
  for (bool cut = true; cut;) {
    cut = false;
    for (const auto& s : kSuffixes) {
      if (!setting->ends_with(s.suffix)) continue;
      setting->resize(setting->size() - std::strlen(s.suffix));
      mode = std::max(mode, s.mode);
      cut = true;
    }
  }
  return mode;
}

// Digits only, no sign, no blanks; false otherwise.
bool ParseFd(const std::string& text, int* fd) {
  // Six digits at most keep the value within an int.
  if (text.empty() || text.size() > 6) return false;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  *fd = v;
  return true;
}

// "fd:N", "fd:R,W" or "stdio" into two descriptors; false for anything else.
bool ParseDescriptors(const std::string& setting, int* readFd, int* writeFd, bool* valid) {
  *valid = false;
  if (setting == "stdio") {
    *readFd = 0;
    *writeFd = 1;
    *valid = true;
    return true;
  }
  // From here on the result is true even when the numbers are bad; `valid` carries that, so "fd:x"
  // becomes kBadDescriptors and not a device name.
  if (!setting.starts_with("fd:")) return false;
  std::string rest = setting.substr(3);
  size_t comma = rest.find(',');
  if (comma == std::string::npos) {
    *valid = ParseFd(rest, readFd);
    *writeFd = *readFd;
  } else {
    *valid = ParseFd(rest.substr(0, comma), readFd) && ParseFd(rest.substr(comma + 1), writeFd);
  }
  return true;
}

// HOST:PORT with a host (a name, an address, [v6]) and a port 1-65535.
bool ValidTcpTarget(const std::string& target) {
  size_t colon = target.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  std::string host = target.substr(0, colon);
  if (host == "[]") return false;
  int port = 0;
  return ParseFd(target.substr(colon + 1), &port) && port >= 1 && port <= 65535;
}

}  // namespace

LineAddress ParseLineSetting(const std::string& setting) {
  LineAddress a = ParseLineAddress(setting);
  if (setting.empty()) a.kind = LineKind::kEmpty;
  return a;
}

bool LineAddressUsable(const LineAddress& a) {
  return a.kind != LineKind::kNone && a.kind != LineKind::kBadDescriptors && a.kind != LineKind::kBadConnection &&
         a.kind != LineKind::kEmpty;
}

LineAddress ParseLineAddress(const std::string& setting) {
  LineAddress a;
  a.written = setting;
  a.target = setting;
  a.telnet = CutTelnetSuffix(&a.target);
  bool valid = false;
  if (a.target.empty()) {
    a.kind = LineKind::kNone;
  } else if (a.target.starts_with("tcp:")) {
    a.target.erase(0, 4);
    a.kind = ValidTcpTarget(a.target) ? LineKind::kTcp : LineKind::kBadConnection;
  } else if (a.target.starts_with("unix:")) {
    a.target.erase(0, 5);
    a.kind = a.target.empty() ? LineKind::kBadConnection : LineKind::kUnix;
  } else if (ParseDescriptors(a.target, &a.readFd, &a.writeFd, &valid)) {
    a.kind = valid ? LineKind::kDescriptors : LineKind::kBadDescriptors;
  } else {
    a.kind = LineKind::kDevice;
  }
  return a;
}

LineAddress WithTelnet(const LineAddress& line, int mode) {
  LineAddress with = line;
  with.written += mode == kLineTelnetFull ? "+telnet" : "+telnet-passive";
  with.telnet = std::max(line.telnet, mode);
  return with;
}

LineAddress WithCallerLine(const LineAddress& own, const LineAddress& caller) {
  // A caller's setting that names a line replaces the own one whole, telnet mode included.
  if (caller.kind != LineKind::kNone) return caller;
  if (own.empty()) return own;
  LineAddress line = own;
  // With no line named, what the caller wrote is at most suffixes: "fd:3" and "+telnet" give
  // "fd:3+telnet".
  line.written += caller.written;
  line.telnet = std::max(own.telnet, caller.telnet);
  return line;
}
