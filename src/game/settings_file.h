// The door's settings file (ZEDEZU.INI in the door directory, or the file
// INI=path names): everything the seven configuration lines cannot carry.
// Optional: without it every setting is empty and the door behaves as it
// always has.
//
// Each key the file may hold is one row of a table (settings_file.cc): its
// section, its name, its kind, whether it may be repeated, and the field of
// Settings it fills. A key that is not in the table, a section no row names,
// a value its kind refuses: each is one finding (a sentence for the sysop
// naming the file, the line and the key), and the setting is left out.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// [web]: the scoreboard published as files for a web server. Empty: not
// written.
struct WebSettings {
  std::string html;
  std::string fragment;
  std::string json;
  std::string templatePath;  // the key "template"
  // The files' mode in octal, whatever the umask: a web server running as
  // another user must read them.
  std::string mode = "0644";
};

// [play]: plain play (plain = off | allow) and the letters in the board's
// peg cells (letters = off | on), as the file words them.
struct PlaySettings {
  std::string plain = "off";
  std::string letters = "off";
};

// [league]: the league across boards, as the file words it; the league's
// own reader (game/league_setup.h) makes typed settings of it.
struct LeagueSection {
  std::string name, address, board, coordinator, outbound;
  std::string key = "ZEDEZU.KEY";
  std::vector<std::string> inbound, member;
};

struct Settings {
  WebSettings web;
  PlaySettings play;
  LeagueSection league;
};

// What a value must be.
enum class SettingKind {
  kPath,    // a file the door writes: not empty, not a folder, in a folder that exists
  kFile,    // a file the door reads: it exists and is a regular file
  kFolder,  // a folder that exists
  kWord,    // one of the row's words (any case; kept in lower case)
  kText,    // any text that is not empty
};

struct SettingRow {
  const char* section;  // lower case
  const char* key;      // lower case
  SettingKind kind;
  // Exactly one of the two: the field a single value goes into (given twice,
  // the later one counts) or the list a repeated key adds to.
  std::string* (*one)(Settings&) = nullptr;
  std::vector<std::string>* (*many)(Settings&) = nullptr;
  const char* words = nullptr;  // kWord: the words allowed, "off|allow"
  // More that a value must be (a league's name, an address): false with the
  // reason (after "[section] key: ") when it is not. Runs after the kind's
  // own check.
  bool (*check)(const std::string& value, std::string* why) = nullptr;
};

// [web] mode as a number: false when it is no mode the files can have.
bool WebFileMode(const std::string& text, unsigned* mode);

// Every key of every section.
const std::vector<SettingRow>& SettingRows();

// The settings file's name: `path` (INI= as written) when it is not empty,
// else ZEDEZU.INI.
std::string SettingsFileName(const std::string& path);

// A file of thousands of bad lines costs a few lines of findings at each
// start: at most this many of one kind (unknown keys, values left out, ...)
// and this many in all; each kind with more ends in one line "and N more
// unknown keys (to line M), not each told.".
constexpr size_t kFindingsPerKind = 5;
constexpr size_t kFindingsInAll = 20;
// The kinds of finding, so at most kFindingsInAll + this many lines.
constexpr size_t kFindingKinds = 6;

// Reads the file's text (named `name` in the findings) into *out, which
// starts empty. Each finding is one sentence for the sysop, naming the line.
void ParseSettings(const std::string& text, const std::string& name, Settings* out,
                   std::vector<std::string>* findings);
// The same with another table (tests).
void ParseSettings(const std::string& text, const std::string& name, const std::vector<SettingRow>& rows,
                   Settings* out, std::vector<std::string>* findings);

// Reads the settings file at `path` (INI= as written; empty: ZEDEZU.INI)
// into *out. A missing ZEDEZU.INI is no finding (the file is optional); a
// file named by INI= that is missing, or a file refused (not a regular file,
// larger than 64 KB) is one, and *out stays empty. *found tells whether a
// file was read.
void LoadSettings(const std::string& path, Settings* out, std::vector<std::string>* findings,
                  bool* found = nullptr);
