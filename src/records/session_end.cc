#include "records/session_end.h"

#include "devlib/process_exit.h"

namespace {
SessionEndHandler sessionEnd = nullptr;
}  // namespace

void SetSessionEnd(SessionEndHandler handler) { sessionEnd = handler; }

void EndSession() {
  if (sessionEnd != nullptr) sessionEnd();
  // The closing never returns; should a handler do so, the door still ends
  // as every ending of its own does.
  ProcessExit(0);
}
