/*
 * Takes the text apart in one pass, line by line, and files each line that holds more than blanks
 * and comments under the headers, entries or problems of the result. The current section is kept
 * by the loop and handed to each line, so an entry belongs to the last well-formed header above
 * it. A malformed line is noted and parsing goes on.
 */
#include "devlib/ini_reader.h"

#include <string_view>

#include "devlib/text.h"

namespace {

bool Blank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimView(std::string_view s) {
  while (!s.empty() && (Blank(s.front()) || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (Blank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

std::string Lower(std::string_view s) { return LowerCase(std::string(s)); }

// The line without its comment: from a ';' or '#' that begins it or follows
// a blank.
std::string_view WithoutComment(std::string_view line) {
  for (size_t i = 0; i < line.size(); ++i) {
    if ((line[i] == ';' || line[i] == '#') && (i == 0 || Blank(line[i - 1]))) return line.substr(0, i);
  }
  return line;
}

void ParseLine(std::string_view raw, int number, std::string* section, IniText* out) {
  // The outer trim removes the blank that a cut comment leaves behind: "[w] ; the web" must end in
  // ']' to pass as a header.
  std::string_view line = TrimView(WithoutComment(TrimView(raw)));
  if (line.empty()) return;
  if (line.front() == '[') {
    if (line.back() != ']') {
      out->problems.push_back({number, "a section header must end in ']'"});
      return;
    }
    // A lone '[' has already failed the test above, so the size is at least 2 and the length
    // cannot wrap below zero.
    std::string_view name = TrimView(line.substr(1, line.size() - 2));
    if (name.empty()) {
      out->problems.push_back({number, "a section header without a name"});
      return;
    }
    *section = Lower(name);
    out->headers.push_back({number, *section});
    return;
  }
  // The first '=' splits the line, so "t = a=b" has the value "a=b".
  size_t eq = line.find('=');
  if (eq == std::string_view::npos) {
    out->problems.push_back({number, "neither a [section] header nor a key = value line"});
    return;
  }
  std::string_view key = TrimView(line.substr(0, eq));
  if (key.empty()) {
    out->problems.push_back({number, "no key before the '='"});
    return;
  }
  out->entries.push_back({number, *section, Lower(key), std::string(TrimView(line.substr(eq + 1)))});
}

}  // namespace

IniText ParseIniText(const std::string& text) {
  IniText out;
  std::string_view rest(text);
  if (rest.starts_with("\xEF\xBB\xBF")) rest.remove_prefix(3);
  std::string section;
  int number = 0;
  while (!rest.empty()) {
    size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    // A last line without '\n' takes all that is left; npos + 1 would be 0 and the loop would
    // never end.
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    ParseLine(line, ++number, &section, &out);
  }
  return out;
}
