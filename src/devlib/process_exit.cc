#include "devlib/process_exit.h"

#include <cstdlib>

namespace {
ExitHook hook = nullptr;
}

void SetExitHook(ExitHook h) { hook = h; }

void ProcessExit(int code) {
  if (hook) hook(code);
  // The line and the console are put back by their own exit handlers.
  std::exit(code);
}

void ThrowingExitHook(int code) { throw ProcessExitRequested{code}; }
