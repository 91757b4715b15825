// The wait for one peg of a guess at a try's prompt.
#pragma once

#include "devlib/idle.h"

// What ReadPeg returns besides a colour number.
constexpr int kPegQuit = -1;
constexpr int kPegTimedOut = 0;
constexpr int kPegExtraKey = -2;

// Waits for one of the accepted keys: a colour number, kPegQuit for the quit
// key, kPegTimedOut once the monotonic deadline has passed, or kPegExtraKey
// for extraKey (in either case) when one is given. Other keys are ignored
// silently. Sleeps in the idle wait between keys.
int ReadPeg(double monotonicDeadline = kNoDeadline, char extraKey = 0);
