// The set-up check, the door's part: what a start with a command line would
// find, looked at without starting. It writes no file and opens no port.
#pragma once

#include <string>
#include <vector>

#include "devlib/text.h"

// The findings, one line each. Any problem means the door cannot run.
class SetupReport {
 public:
  void Ok(const std::string& text) { Add("ok       ", text); }
  void Warning(const std::string& text) { Add("warning  ", text); }
  void Problem(const std::string& text) {
    Add("PROBLEM  ", text);
    ++problems_;
  }
  const std::vector<std::string>& lines() const { return lines_; }
  int problems() const { return problems_; }

 private:
  // What a finding quotes from a file is shown escaped: no control byte
  // reaches the terminal.
  void Add(const char* tag, const std::string& text) { lines_.push_back(tag + ShownText(text)); }
  std::vector<std::string> lines_;
  int problems_ = 0;
};

// A session's words (CONFIG [options]), read as the door reads them: the configuration
// file and its first four lines, the drop-file format, the drop file as its
// reader would take it, the caller's line and the local terminal. True when
// the configuration file's first four lines were read; *config is then left
// open after them, for the game's items.
bool CheckDoorSetup(const std::vector<std::string>& words, TextReader* config, SetupReport* report);
