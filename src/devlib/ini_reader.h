// The syntax of an INI file as board sysops write it: `[section]` headers,
// `key = value` lines, `;` and `#` comments, blank lines. Names of sections
// and keys are compared without regard to case (they come back in lower
// case); values are kept byte for byte, blanks around them trimmed.
//
// A comment is a line whose first non-blank character is `;` or `#`, or the
// rest of a line from a `;` or `#` that follows a blank (so "a#b" is a
// value, "a #b" is "a"). Lines may end in CR LF or LF; a UTF-8 byte-order
// mark at the start is skipped. What it means is left to the caller: a
// section given twice is simply two headers, a key given twice two entries.
#pragma once

#include <string>
#include <vector>

struct IniEntry {
  int line = 0;         // 1-based
  std::string section;  // lower case; "" before the first header
  std::string key;      // lower case
  std::string value;
};

struct IniHeader {
  int line = 0;
  std::string section;  // lower case
};

// A line that is none of the above.
struct IniSyntaxProblem {
  int line = 0;
  std::string text;  // what is wrong, for the sysop
};

struct IniText {
  std::vector<IniHeader> headers;
  std::vector<IniEntry> entries;
  std::vector<IniSyntaxProblem> problems;
};

IniText ParseIniText(const std::string& text);
