// Output for the sysop that another process drains: standard error (a
// board's log, a terminal). The door never hangs on it: a reader that stops
// taking bytes costs a notice, not the caller's session.
#pragma once

#include <cstddef>
#include <string>

// How long one notice may wait for the reader in all.
constexpr int kLogWaitMs = 1000;

// Writes what fd takes within `ms` milliseconds, in pieces small enough that
// no single write blocks; true when all of it was written. Only system
// calls: safe in a signal handler.
bool WriteWithin(int fd, const char* data, size_t n, int ms);
// "zedezu: <text>" as one line on standard error (or the LOG= file), within kLogWaitMs (no
// wait at all after a line the log did not take).
void LogLine(const std::string& text);

// LOG=path: notices go to this file instead of standard error, appended one
// whole line at a time (a line the disk does not take whole is taken back),
// within kLogWaitMs when it is a FIFO. False with the reason when it cannot
// be opened; standard error stays then.
bool SetLogFile(const std::string& path, std::string* err);
bool LogFileSet();
// Tests: back to standard error.
void CloseLogFile();
