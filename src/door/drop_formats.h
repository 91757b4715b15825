// The drop-file formats the door reads: for each, its word (doorConfig.dropType
// and the command line's option), how a drop file's path selects it, its name
// for the sysop, its reader, its write-back and the markers its bytes carry.
#pragma once

#include <string>

#include "door/drop_frame.h"

// How a path picks a format by its name.
enum class PathPick {
  kNever,           // only the command line's word selects it
  kEnds,            // the path ends with the text, as written
  kHolds,           // the path holds the text, as written
  kEndsInAnyCase,   // the path ends with the text in any case
};

struct DropFormat {
  const char* word;       // PCB14, PCB121, PCB122, DOORSYS, WILDCAT, RBBS, DOOR32, BBSDEV, LOCAL
  PathPick pick;
  const char* pathText;   // what pick looks for in the path
  const char* sysopName;  // as the set-up check names it
  DropReader read;
  void (*writeBack)();    // null: nothing is written back
  // Whether a drop file's bytes carry the format's markers (null: any bytes
  // do), and what a marker is, for the sysop.
  bool (*looks)(const std::string& contents);
  const char* marker;
};

// The format of a word; an unknown word is PCB14, the door's default.
const DropFormat& DropFormatOf(const std::string& word);
// The word of the format a drop file's path selects by its name: the last
// row whose name test the path passes, PCB14 when none does.
std::string DropTypeForPath(const std::string& path);

// True when the contents carry the markers of the format of the word.
bool LooksLike(const std::string& contents, const std::string& word);
// The first format whose markers the contents carry, or "" for none.
std::string FormatTheBytesLookLike(const std::string& contents);
// What a marker of the format is, for the sysop: "line 1 is the port ...".
std::string MarkerText(const std::string& word);
