// A fresh door session for in-process tests: every shared record reset, the
// two windows defined as the door defines them, a fake clock, a headless
// console, and ProcessExit turned into a ProcessExitRequested exception.
// Remote sessions talk to the test over a socketpair opened as port 1.
#pragma once

#include <functional>
#include <string>

#include "devlib/clock.h"

class TestSession {
 public:
  // remote: the caller is on a socketpair (port 1, 2400 bps); otherwise local.
  // lineSuffix is added to the line's setting ("+telnet").
  explicit TestSession(bool remote = false, bool ansi = true, const std::string& lineSuffix = "");
  ~TestSession();
  TestSession(const TestSession&) = delete;
  TestSession& operator=(const TestSession&) = delete;

  FakeClock& clock() { return clock_; }

  // Everything the caller has received so far (the rings are pumped first).
  std::string CallerReceived();
  // Bytes the caller types.
  void CallerSends(const std::string& bytes);
  // The caller's side of the line goes away.
  void CallerHangsUp();
  // Keys the sysop types (each string one key; see ExtendedKey).
  void SysopTypes(const std::string& key);

  // Page 0 of the local screen: a row's 80 glyphs, and one cell's attribute
  // (rows and columns 1-based).
  std::string ScreenRow(int row) const;
  int Attribute(int row, int col) const;

 private:
  FakeClock clock_;
  int peerFd_ = -1;
};

// Runs fn; true when it ended the session through ProcessExit (CloseDoor and
// friends), with the exit code in *code when given.
bool EndsSession(const std::function<void()>& fn, int* code = nullptr);

// What a caller's terminal shows of bytes it received: the text with every
// ANSI sequence taken out.
std::string VisibleText(const std::string& bytes);

// Resets every shared record and module of the door to its start state.
void ResetDoorForTests();
