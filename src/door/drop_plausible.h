// Whether a drop file's bytes look like the format it is read as: the
// record's own markers (a DOOR.SYS's "COMn:" line, a PCBOARD.SYS's toggle
// fields, a DOOR32.SYS's comm type), and which format they look like.
#pragma once

#include <string>

// True when the contents carry the markers of the format (a drop type:
// PCB14, PCB121, PCB122, DOORSYS, WILDCAT, RBBS, DOOR32).
bool LooksLike(const std::string& contents, const std::string& type);
// The first format whose markers the contents carry, or "" for none.
std::string FormatTheBytesLookLike(const std::string& contents);
// What a marker of the format is, for the sysop: "line 1 is \"COMn:\"".
std::string MarkerText(const std::string& type);
