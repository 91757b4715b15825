// The one idle wait of the door. Whenever the door waits for anything (a key,
// a deadline, room in the transmit ring) it calls IdleWait, which runs the
// service pump, refreshes the local console and sleeps in poll() on the open
// lines, the local keyboard and the deadline. It returns after one wake-up;
// callers loop and test their own condition.
#pragma once

struct pollfd;

// No deadline: sleep until a byte or a key arrives (or a signal).
constexpr double kNoDeadline = -1.0;

// The lines the idle wait sleeps on, as their driver serves them. The serial
// driver binds itself when it installs (devlib/serial.h says what each does);
// until then the wait has no lines.
struct IdleLines {
  // Moves bytes between the lines and their rings, before and after poll().
  void (*pump)();
  // Line events so far (bytes in, room made, hang-ups): a pump that changed
  // them means the wait does not sleep.
  long (*events)();
  // The descriptors to poll (up to max), and what poll() reported of them.
  int (*pollSet)(struct pollfd* fds, int max);
  void (*pollResult)(const struct pollfd* fds, int count);
  // When the pump next has work that no descriptor announces, or kNoDeadline.
  double (*pumpDeadline)();
  // Puts every line back as it was found (a fatal signal).
  void (*restoreAll)();
};

void SetIdleLines(const IdleLines& lines);

// monotonicDeadline is on TheClock().MonotonicSeconds().
void IdleWait(double monotonicDeadline);
// The same wait for at most `milliseconds` of real time, whatever clock the
// door runs on: for pauses that another process ends (a node letting go of a
// lock), which a substituted clock cannot stand in for.
void IdleNap(int milliseconds);
// What the door has written goes out now, not at its next wait: the lines'
// transmit rings are pumped and the local screen is refreshed. For an answer
// that slow work (writing files) follows before the door waits again.
void SendWrittenNow();
// Installs the signal handling of the process (SIGHUP, SIGTERM, SIGINT,
// SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM and SIGXCPU become carrier loss, SIGPIPE
// ignored, fatal signals restore the line and the terminal).
void InstallProcessSignals();
// While the sysop's shell runs: interrupt and quit typed at the terminal are
// the shell's and end nothing; sent by a process they still end the door.
void LeaveTerminalKeysToShell(bool on);
// Only the fatal-signal part of it (the driver installs it at its first call):
// the line and the terminal are put back, then the signal takes its course;
// SIGPIPE is ignored, so a peer that goes away is carrier loss.
void InstallFatalSignalRestore();
// Wakes the idle wait from anywhere (a helper thread that has finished, a
// signal handler): only a write to the wait's own pipe. IdleWakeable opens
// that pipe (InstallProcessSignals does too); call it before a helper may
// call IdleWake.
void IdleWakeable();
void IdleWake();
// True once one of the ending signals arrived.
bool HangupSignalled();
// Tests: forget a signal that arrived.
void ClearHangupSignal();
// Number of times poll() has been entered (for the idle benchmarks).
long IdleWakeCount();
