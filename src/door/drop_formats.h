// The drop-file formats the door reads: for each, its word (doorConfig.dropType
// and the command line's option), how a drop file's path selects it, its name
// for the sysop, its reader and its write-back.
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
  const char* word;       // PCB14, PCB121, PCB122, DOORSYS, WILDCAT, RBBS, DOOR32, LOCAL
  PathPick pick;
  const char* pathText;   // what pick looks for in the path
  const char* sysopName;  // as the set-up check names it
  DropReader read;
  void (*writeBack)();    // null: nothing is written back
};

// The format of a word; an unknown word is PCB14, the door's default.
const DropFormat& DropFormatOf(const std::string& word);
// The word of the format a drop file's path selects by its name: the last
// row whose name test the path passes, PCB14 when none does.
std::string DropTypeForPath(const std::string& path);
