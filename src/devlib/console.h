// The sysop's local console: shows page 0 of video memory on the terminal the
// door was started from (ncursesw), and reads the local keyboard. Without such
// a terminal, or when the terminal is the caller's line, the console is
// headless: video memory still exists, nothing is drawn, no local key arrives
// (except keys pushed by tests).
#pragma once

#include <string>

#include "devlib/keys.h"

// Takes the terminal when stdin and stdout are a terminal and `allowed` is
// true (the caller's line is not stdin/stdout/the controlling terminal).
// Returns true when a live console was opened, false when headless.
bool ConsoleOpen(bool allowed);
// Restores the terminal (also run at exit and on fatal signals), then writes
// the lines kept by ConsoleKeepAfterClose on it. Idempotent.
void ConsoleClose();
// A line the sysop must still read once the console has given the terminal
// back (the reason the door ends): written on the terminal after it is
// restored, and on standard error too when that is not a terminal (a log).
// Nothing while the console is not live.
void ConsoleKeepAfterClose(const std::string& line);
// Leaves console mode for a shell and takes it again afterwards.
void ConsoleSuspend();
void ConsoleResume();
// True while a live console is open (also while it is suspended).
bool ConsoleActive();
// Draws what changed on page 0 since the last refresh; places the cursor.
void ConsoleRefresh();
// Rings the terminal bell (nothing when headless).
void ConsoleBell();
// The descriptor the idle wait polls for local keys, or -1 (also while
// suspended, and once the terminal has gone away).
int ConsoleKeyFd();

// One local key without waiting: "" when none; a normal key is one CP437
// character; an extended key is NUL followed by the scan code.
std::string ConsoleReadKey();
// The first waiting local key that `wanted` accepts, taken out of turn: the
// keys before it stay waiting, in order. "" when there is none.
std::string ConsoleTakeKey(bool (*wanted)(const std::string& key));
// True once the live console's terminal has gone away (closed, or at end of
// file): no key will come from it again.
bool ConsoleKeyboardGone();
// True when a local key is waiting (pushed or typed).
bool ConsoleKeyWaiting();
// Tests: queue local keys (each string one key) as if the sysop typed them.
void LocalKeyboardPush(const std::string& key);
void LocalKeyboardClear();

