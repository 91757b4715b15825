// Caller input: the caller's line and the sysop's keyboard as one keyboard,
// with the carrier watch, the inactivity limit, time checks and sysop keys.
#pragma once

#include <string>

std::string GetKey();
// Sleeps in the idle wait until GetKey has a key or the monotonic deadline
// passes (kNoDeadline: no deadline); returns the key or "" at the deadline.
std::string WaitKey(double monotonicDeadline);
void GetInput(const std::string& prompt, int lineEnds, int maxLength, int colour);
// The inactivity deadline a wait for the caller starts with, and that every
// key moves forward: now plus the keyboard limit, on the monotonic clock.
double FullAllowance();
// Monotonic moment of the next minute boundary of the time of day, when the
// status line's clock changes and the caller's minutes left may run out.
double NextMinuteBoundary();
// The time checks of every wait for the caller: the minutes left, the time
// warnings, and the end of the session once the monotonic inactivity deadline
// has passed.
void CheckCallerTime(double inactivityDeadline);
// The time part of it alone, for waits that keep no inactivity limit of their
// own (a peg prompt has its try limit instead).
void CheckTimeLeft();
void EchoKey(const std::string& key);
void EraseLastChar(std::string& text);
