#include "door/drop_plausible.h"

#include <vector>

#include "devlib/text.h"

namespace {

std::vector<std::string> Lines(const std::string& contents) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < contents.size()) {
    size_t end = contents.find('\n', start);
    if (end == std::string::npos) end = contents.size();
    std::string line = contents.substr(start, end - start);
    if (line.ends_with('\r')) line.pop_back();
    lines.push_back(Trim(line));
    start = end + 1;
  }
  return lines;
}

bool Digits(const std::string& text, size_t from) {
  return text.size() > from && text.find_first_not_of("0123456789", from) == std::string::npos;
}

// "COM1:", "COM0" (the colon is optional: boards differ).
bool PortName(const std::string& line) {
  std::string name = UpperCase(line);
  if (name.ends_with(':')) name.pop_back();
  return name.starts_with("COM") && Digits(name, 3);
}

// A 2-byte PCBOARD.SYS toggle: "-1", "0 ", " 0" or blanks.
bool Toggle(const std::string& record, size_t at) {
  std::string field = record.substr(at, 2);
  return field == "-1" || field == "0 " || field == " 0" || field == "  " || field == "00";
}

bool PcboardLike(const std::string& contents) {
  if (contents.size() < 128) return false;
  for (size_t at : {0, 2, 4, 6})
    if (!Toggle(contents, at)) return false;
  return true;
}

bool DoorSysLike(const std::vector<std::string>& l) { return l.size() >= 20 && PortName(l[0]); }

bool Door32Like(const std::vector<std::string>& l) {
  return l.size() >= 11 && (l[0] == "0" || l[0] == "1" || l[0] == "2") && Digits(l[9], 0);
}

bool DorinfoLike(const std::vector<std::string>& l) {
  return l.size() >= 12 && PortName(l[3]) && UpperCase(l[4]).find("BAUD") != std::string::npos;
}

bool CallinfoLike(const std::vector<std::string>& l) {
  if (l.size() < 28) return false;
  std::string where = UpperCase(l[27]);
  return where == "LOCAL" || where == "REMOTE";
}

}  // namespace

bool LooksLike(const std::string& contents, const std::string& type) {
  if (type == "PCB14" || type == "PCB121" || type == "PCB122") return PcboardLike(contents);
  std::vector<std::string> lines = Lines(contents);
  if (type == "DOORSYS") return DoorSysLike(lines);
  if (type == "DOOR32") return Door32Like(lines);
  if (type == "RBBS") return DorinfoLike(lines);
  if (type == "WILDCAT") return CallinfoLike(lines);
  return true;
}

std::string FormatTheBytesLookLike(const std::string& contents) {
  for (const char* type : {"DOORSYS", "DOOR32", "RBBS", "WILDCAT", "PCB14"})
    if (LooksLike(contents, type)) return type;
  return "";
}

std::string MarkerText(const std::string& type) {
  if (type == "PCB14" || type == "PCB121" || type == "PCB122")
    return "its first bytes are the screen, printer, page-bell and alarm toggles (-1 or 0)";
  if (type == "DOORSYS") return "line 1 is the port (COM0: to COMn:)";
  if (type == "DOOR32") return "line 1 is the comm type (0, 1 or 2) and line 10 the emulation";
  if (type == "RBBS") return "line 4 is the port (COMn) and line 5 the rate (\"... BAUD,...\")";
  if (type == "WILDCAT") return "line 28 is LOCAL or REMOTE";
  return "";
}
