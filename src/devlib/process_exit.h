// How the door's process ends. Every ending of the door's own goes through
// ProcessExit, which restores the line and the terminal and exits. Tests
// install a hook that throws, so a whole session can run in-process. An
// exception nothing catches is told on standard error before the abort
// (process_exit.cc holds the handler, in place of the C++ runtime's).
#pragma once

struct ProcessExitRequested {
  int code;
};

using ExitHook = void (*)(int code);
// nullptr: the real exit.
void SetExitHook(ExitHook hook);
// Runs the hook (if it returns, or there is none, exits for real).
[[noreturn]] void ProcessExit(int code);
// A hook for tests: throws ProcessExitRequested{code}.
void ThrowingExitHook(int code);
