// Waiting for a key from either keyboard: the caller's line and the sysop's
// keyboard read as one, and the one wait every prompt sleeps in, with what
// stays live while it sleeps (the caller's time, the status line, and, as the
// prompt allows, the sysop's function keys, chat and the inactivity limit).
#pragma once

#include <string>

#include "termio/wait_times.h"  // the moments the waits wake at, for the waits above

struct ChatState;

// The next key, the sysop's first (so that the caller's byte waits in the
// ring for the next call), or "" when neither typed. fromSysop (may be null)
// tells which keyboard gave it. Tests the carrier every time.
std::string NextKey(bool* fromSysop);
// NextKey, kept in inputState.inputBuffer as well.
std::string GetKey();
// Sleeps in the idle wait until GetKey has a key or the monotonic deadline
// passes (kNoDeadline: no deadline); returns the key or "" at the deadline.
// Nothing else is live: no time check, no status line, no sysop keys.
std::string WaitKey(double monotonicDeadline);

// What a prompt lets run while WaitForKey sleeps. The caller's time (minutes
// left, the warnings, the end when it is up) and the status line are always live.
struct KeyWaitLive {
  // The sysop's function keys (NUL + scan code) run during the wait and are
  // never returned.
  bool sysopKeys = false;
  // The inactivity deadline (monotonic seconds): the session ends once it has
  // passed. The sysop's shell moves it on. Null: no inactivity limit.
  double* inactivity = nullptr;
  // A line input the sysop may interrupt with chat: F10 (while not chatting)
  // and the chat end key (while chatting) come back to the caller, and a chat
  // line is wrapped by word at its last column. Null: no chat.
  ChatState* chat = nullptr;

  // What the status line showed when this prompt's wait last drew it: it is
  // drawn at the first wait and again when the clock or the minutes left change.
  struct StatusShown {
    bool drawn = false;
    int clockMinute = 0;
    double minutesLeft = 0;
  } shown;
};

struct WaitedKey {
  std::string key;  // "" once the deadline has passed
  bool fromSysop = false;
  bool chatKey = false;  // the sysop's F10 or chat end key (only with live.chat)
};

// Sleeps in the idle wait until a key that the live set does not take, or
// until the monotonic deadline (kNoDeadline: none). Wakes at each minute of
// the clock to look at the caller's time and redraw the status line.
// One prompt keeps one KeyWaitLive for all its waits.
WaitedKey WaitForKey(double monotonicDeadline, KeyWaitLive& live);

// The time checks of every wait for the caller: the minutes left, the time
// warnings, and the end of the session once the monotonic inactivity deadline
// has passed.
void CheckCallerTime(double inactivityDeadline);
// The time part of it alone, for waits that keep no inactivity limit of their
// own (a peg prompt has its try limit instead).
void CheckTimeLeft();
// What stays live while a piece of output waits for room on a caller's line
// that takes nothing (the output's hook): the end of the caller's time and
// the sysop's keys. Returns the moment of its next look, the next minute.
double LookWhileLineStalled();
