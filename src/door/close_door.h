// Closing the door: goodbye, drop-file write-back, retry count, port close,
// exit code 0. Never returns.
#pragma once

[[noreturn]] void CloseDoor();
void WriteBackPcboard14();
void WriteBackPcboard12();
void WriteBackDoorSys();
void WriteBackCallinfo();
void WriteBackDorinfo();
// Tests: a new session may close again.
void CloseDoorResetForTests();
