// The caller's line: the port the drop file names, its carrier, and the
// caller's bytes in the order they came, those read ahead of the receive ring
// (by the start-up character set probe) first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The port number of the caller's line (callerInfo.commPort).
int CallerPort();
// present: 1 while the line holds its carrier (always in local mode), else 0.
void CarrierPresent(int& present);
// Tells the sysop, marks the hang-up and ends the session.
[[noreturn]] void CarrierLost();
// The carrier test of every send and receive: loss ends the session through
// CarrierLost, presence clears hangUpFlag.
void CheckCarrier();
// count: the caller's bytes waiting (ring and read-ahead), after the carrier
// test; 0 in local mode, where the board's hang-up signal still ends the session.
void RemoteWaiting(int& count);
// key: the caller's next key as one CP437 character, left as it was when no
// whole key has arrived.
void ReadRemoteChar(std::string& key);
// The caller's next key, or "" when none is waiting (RemoteWaiting, then
// ReadRemoteChar, with one carrier test). With `take` false only the carrier
// is tested and a waiting key stays for the next look.
std::string RemoteKey(bool take = true);

// Drops what the caller sent before the door has shown anything: it was
// typed for the board (the Enter after the menu choice that started the
// door, which a board may hand on to the door's line). Nothing in local mode.
void DropEarlyInput();

// Everything waiting in the receive ring, taken out of it.
std::string TakeWaitingBytes();
// Hands the bytes a reader took out of the ring back to the line, to be served
// before the ring. lateAnswerPossible: a cursor report may still arrive, and is
// cut out of the bytes that follow until it has.
void KeepReadAhead(const std::string& bytes, bool lateAnswerPossible);
// The next byte read ahead of the ring; false when there is none.
bool TakeReadAheadByte(uint8_t* byte);
// The bytes still read ahead of the ring.
size_t ReadAheadCount();

void CallerLineResetForTests();
