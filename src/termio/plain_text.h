// Plain text for callers who read the door as lines (a screen reader, a
// terminal without ANSI): no colour, no cursor moves, no screen clears, no
// bell, only printable ASCII, CR and LF, and no line longer than 79.
#pragma once

#include <string>

constexpr int kPlainLineWidth = 79;

bool PlainText();
void SetPlainText(bool on);

// What of a kit text may reach a plain caller: printable ASCII, CR and LF.
// A CP437 letter with an accent becomes its plain letter (\x8E "A", \xE1
// "ss"); control characters, CP437 graphics and whole ANSI sequences are left out,
// and a line that would pass kPlainLineWidth is broken there. *column is the
// count of characters already on the caller's line, kept across calls.
std::string PlainBytes(const std::string& kitText, int* column);

// The same text for the sysop's screen: the letters as the caller gets them,
// without the CP437 graphics (line ends and the other controls stay for
// the local window).
std::string PlainLocalText(const std::string& kitText);
