// BBSDEV.DRP: 19 lines of UTF-8 that a board writes before it starts the
// door and deletes after it ends. They name the caller's line, character
// set and screen and the time the caller must log off. Nothing is written
// back.
#pragma once

#include <string>
#include <vector>

#include "door/drop_frame.h"

constexpr size_t kBbsdevLines = 19;

// What a BBSDEV.DRP says, as the door uses it.
struct BbsdevDrop {
  std::string commType;      // local, stdio, socket or serial, in small letters
  std::string line;          // the caller's line: "", "stdio", "fd:N" or a device path
  int32_t serialRate = 0;    // serial: a rate after the device path, 0 for none
  std::string alias;         // as written, in UTF-8
  std::string userKey;       // opaque: never folded or parsed
  int32_t width = 80, height = 24;
  bool ansi = true;
  bool logoffGiven = false;  // false: no forced logoff
  double logoffUtc = 0;      // seconds since 1970 UTC
  std::string encoding;      // as written
  int32_t accessLevel = 0;   // sysop 255, cosysop 254
  int32_t node = 0;
  bool localDisplay = true;
};

// The file's bytes as a BBSDEV.DRP; false with what is wrong, naming the
// line ("gives comm type modem on line 2; ..."), in *err.
bool ParseBbsdev(const std::string& contents, BbsdevDrop* drop, std::string* err);

// The reader (DropReader). At start-up what the sysop should hear of (an
// encoding the door does not speak, a small screen) is recorded in
// ERROR.LOG; the set-up check finds it in BbsdevNotes().
bool ReadBbsdev(const DropRead& read, std::string* stop);
const std::vector<std::string>& BbsdevNotes();

// The caller's line and whether a local screen is wanted, into doorConfig
// before the console opens; quietly nothing when the file does not read
// (its reader tells of it).
void PeekBbsdev();

// The path the board gives in BBSDEV_DRP, "" when it gives none.
std::string BbsdevPathFromEnvironment();
