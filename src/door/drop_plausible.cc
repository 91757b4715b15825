#include "door/drop_plausible.h"

#include <vector>

#include "devlib/text.h"

namespace {

// The lines, each without its blanks at either end.
std::vector<std::string> Lines(const std::string& contents) {
  std::vector<std::string> lines = SplitLines(contents);
  for (std::string& line : lines) line = Trim(line);
  return lines;
}

// The size test rejects text with nothing after from, which the search alone would accept: "COM"
// fails at 3, "COM12" passes.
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

}  // namespace

bool PcboardLooks(const std::string& contents) {
  if (contents.size() < 128) return false;
  for (size_t at : {0, 2, 4, 6})
    if (!Toggle(contents, at)) return false;
  return true;
}

bool DoorSysLooks(const std::string& contents) {
  const std::vector<std::string> l = Lines(contents);
  return l.size() >= 20 && PortName(l[0]);
}

bool Door32Looks(const std::string& contents) {
  const std::vector<std::string> l = Lines(contents);
  return l.size() >= 11 && (l[0] == "0" || l[0] == "1" || l[0] == "2") && Digits(l[9], 0);
}

bool BbsdevLooks(const std::string& contents) {
  const std::vector<std::string> l = Lines(contents);
  return l.size() == 19 && (l[0] == "1" || l[0].starts_with("1.")) && !l[1].empty();
}

bool DorinfoLooks(const std::string& contents) {
  const std::vector<std::string> l = Lines(contents);
  return l.size() >= 12 && PortName(l[3]) && UpperCase(l[4]).find("BAUD") != std::string::npos;
}

bool CallinfoLooks(const std::string& contents) {
  const std::vector<std::string> l = Lines(contents);
  if (l.size() < 28) return false;
  std::string where = UpperCase(l[27]);
  return where == "LOCAL" || where == "REMOTE";
}
