#include "door/drop_formats.h"

#include <iterator>

#include "devlib/text.h"
#include "door/close_door.h"
#include "door/drop_bbsdev.h"
#include "door/drop_files.h"
#include "door/drop_plausible.h"
#include "door/local_login.h"

namespace {

// In the order the names are tested: a later row's name wins over an
// earlier one's (DORINFO1.DOOR.SYS is an RBBS file).
const char* const kPcboardMarker =
    "its first bytes are the screen, printer, page-bell and alarm toggles (-1 or 0)";

const DropFormat kFormats[] = {
    {"PCB14", PathPick::kEnds, "PCBOARD.SYS", "PCBOARD.SYS (PCBoard 14)", ReadPcboard14,
     WriteBackPcboard14, PcboardLooks, kPcboardMarker},
    {"PCB121", PathPick::kNever, "", "PCBOARD.SYS (PCBoard 12, COM1)", ReadPcboard12,
     WriteBackPcboard12, PcboardLooks, kPcboardMarker},
    {"PCB122", PathPick::kNever, "", "PCBOARD.SYS (PCBoard 12, COM2)", ReadPcboard12,
     WriteBackPcboard12, PcboardLooks, kPcboardMarker},
    {"DOORSYS", PathPick::kEnds, "DOOR.SYS", "DOOR.SYS", ReadDoorSys, WriteBackDoorSys,
     DoorSysLooks, "line 1 is the port (COM0: to COMn:)"},
    {"WILDCAT", PathPick::kEnds, "CALLINFO.BBS", "CALLINFO.BBS (Wildcat)", ReadCallinfo,
     WriteBackCallinfo, CallinfoLooks, "line 28 is LOCAL or REMOTE"},
    {"RBBS", PathPick::kHolds, "DORINFO", "DORINFOn.DEF (RBBS)", ReadDorinfo, WriteBackDorinfo,
     DorinfoLooks, "line 4 is the port (COMn) and line 5 the rate (\"... BAUD,...\")"},
    // DOOR32.SYS is read only, never written back.
    {"DOOR32", PathPick::kEndsInAnyCase, "DOOR32.SYS", "DOOR32.SYS", ReadDoor32, nullptr,
     Door32Looks, "line 1 is the comm type (0, 1 or 2) and line 10 the emulation"},
    // BBSDEV.DRP is read only; the board deletes it after the door.
    {"BBSDEV", PathPick::kEndsInAnyCase, "BBSDEV.DRP", "BBSDEV.DRP", ReadBbsdev, nullptr,
     BbsdevLooks, "19 lines, line 1 the version (1.0) and line 2 the comm type"},
    // No drop file is read, none is written.
    {"LOCAL", PathPick::kNever, "", "LOCAL", LocalLogin, nullptr, nullptr, ""},
};

bool Picks(const DropFormat& format, const std::string& path) {
  switch (format.pick) {
    case PathPick::kNever:
      return false;
    case PathPick::kEnds:
      return path.ends_with(format.pathText);
    case PathPick::kHolds:
      return path.find(format.pathText) != std::string::npos;
    case PathPick::kEndsInAnyCase:
      // Only the path is turned to upper case, so pathText of such a row must itself be upper
      // case.
      return UpperCase(path).ends_with(format.pathText);
  }
  return false;
}

}  // namespace

// The reference points into the static table, so callers may keep it.
const DropFormat& DropFormatOf(const std::string& word) {
  for (const DropFormat& format : kFormats) {
    if (word == format.word) return format;
  }
  return kFormats[0];
}

std::string DropTypeForPath(const std::string& path) {
  // Going backwards makes the later row win: a path that ends in DOOR.SYS but also holds DORINFO
  // reaches RBBS first.
  for (auto row = std::rbegin(kFormats); row != std::rend(kFormats); ++row) {
    if (Picks(*row, path)) return row->word;
  }
  return kFormats[0].word;
}

bool LooksLike(const std::string& contents, const std::string& word) {
  const DropFormat& format = DropFormatOf(word);
  // A format without a marker test, such as LOCAL, accepts any contents. An unknown word is judged
  // by the markers of PCB14.
  return !format.looks || format.looks(contents);
}

std::string FormatTheBytesLookLike(const std::string& contents) {
  // Tried in this order; the first whose markers the bytes carry is named.
  for (const char* word : {"BBSDEV", "DOORSYS", "DOOR32", "RBBS", "WILDCAT", "PCB14"})
    if (LooksLike(contents, word)) return word;
  return "";
}

std::string MarkerText(const std::string& word) { return DropFormatOf(word).marker; }
