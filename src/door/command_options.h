// The door's command-line options as one table: each known word, how it is
// found in the words after the configuration name, and what it sets in
// doorConfig. A word that no row takes is an unknown option, told to the
// sysop with the nearest known option.
#pragma once

#include <string>
#include <vector>

// How a row's word is found in the rest of the command line (upper case).
enum class OptionMatch {
  kWord,      // a whole blank-separated word: TELNET
  kValued,    // a whole word beginning with it, the value after: DROP=path
  kAnywhere,  // its letters anywhere, cut alone: PCB121, NETWORK
  kToBlank,   // its letters anywhere, cut up to the next blank: IRQ=5
};

// What the rows have found, for the steps that weigh one option against
// another (one line option, TELNET against RAW, the drop-file type after
// the drop file's name). Rows write everything else straight into
// doorConfig.
struct OptionWords {
  std::vector<std::string> lines;  // line settings, one per line option given
  bool telnet = false;
  bool raw = false;
  bool door32 = false;
  std::string dropType;            // the last of LOCAL, PCB121, ... WILDCAT
  bool network = false;
  std::string charset;             // CHARSET='s value, in capitals
  bool utf8Word = false;
  std::string logPath;             // LOG='s path as written
  std::string settingsPath;        // INI='s path as written
  std::string clear;               // CLS='s value, in capitals
  // What the sysop should hear about: unknown words, values that name
  // nothing the door knows. The door goes on after each.
  std::vector<std::string> notices;
  // An unknown word that looks like a line option, while none was given.
  std::string misspelledLine;
};

struct OptionRow {
  const char* word;  // in capitals; a valued word ends in '=' or ':'
  OptionMatch match;
  bool namesLine;    // one of the caller's line options
  // Takes the word as written (its value keeps its case); false with the
  // sysop's message when the value names nothing, which stops the start.
  bool (*take)(const std::string& written, OptionWords* words, std::string* err);
};

// The table, in the order the rows are searched.
const std::vector<OptionRow>& OptionTable();

// Runs every row over the rest of the command line (rest in capitals,
// written the same text as written), then names each word left over in
// words->notices. False with the message of a row that refused its value.
bool ReadOptionWords(const std::string& rest, const std::string& written, OptionWords* words,
                     std::string* err);

// The known option nearest to a word (one or two letters off), as the table
// writes it, or "" when none is close; *line: that option names the line.
std::string NearestOption(const std::string& word, bool* line = nullptr);

// INI=path as written (INI= in either case): the settings file's path, for
// the door's option and the sysop's commands alike; false with the sysop's
// message when it names no file.
bool SettingsPathOfWord(const std::string& written, std::string* path, std::string* err);
