// Messages for the sysop alone: in a door session a line on window 1 of the
// local screen (never sent to the caller) in a colour on black (a sysop's
// command has no screen: standard error alone); the same line in the LOG= file
// when one is named, else, when the console is headless, on standard error,
// where a board's log catches it. When standard error is the caller's line
// (a board that runs the door on one pty), or the caller's line is standard
// input and output and standard error is no terminal of its own (a board
// may pass what it reads there on to the caller), the line goes to
// ERROR.LOG instead.
#pragma once

#include <string>

void ShowSysopNotice(const std::string& text, int colour = 12);
// A door session shows the notices on window 1 of its local screen from its
// start on (the start defines the windows); until then they go outside it
// alone, as for every command that shows nothing on the local screen.
void ShowNoticesOnTheDoorScreen(bool on);
// Where a notice goes besides the LOG= file, as the sysop reads it: "the
// local screen", "standard error" or "ERROR.LOG".
std::string NoticeDestination();
// The door session lets the notices that cannot go to standard error go to
// ERROR.LOG; until then (and in the set-up check) they stop at the screen.
void LetNoticesReachErrorLog(bool on);
// Appends a record to ERROR.LOG (header, "ERROR-" + what) and tells the
// sysop, as above, what kept it from being written.
void RecordInErrorLog(const std::string& header, const std::string& what);
// A notice that ERROR.LOG records in any case, under the header given.
void ShowLoggedNotice(const std::string& text, const std::string& header);
// The notice after which the door ends (a start-up failure, a missing
// file): shown as above, and still on the terminal once the door has given it
// back.
void ShowFinalNotice(const std::string& text, int colour = 12);
