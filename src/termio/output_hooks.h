// What printing calls up to, bound for a session: the macros of a coded
// text, the caller's time before every message, and what stays live while
// the caller's line takes nothing (the end of the time, the sysop's keys).
// The output itself knows none of them (termio/output.h's OutputHooks).
#pragma once

// Binds the session's hooks; the door's start and the test session call it.
void BindOutputHooks();
