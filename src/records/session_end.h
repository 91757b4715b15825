// The end of the caller's session, as the conversation layer asks for it
// (carrier lost, keyboard time expired, time up, the sysop's F8). The session
// layer binds the real closing (goodbye, drop-file write-back, port, exit)
// at start-up; the layers below only ever call EndSession.
#pragma once

using SessionEndHandler = void (*)();

// nullptr: EndSession exits with code 0 without a goodbye.
void SetSessionEnd(SessionEndHandler handler);
// Runs the bound closing; never returns.
[[noreturn]] void EndSession();
