// What the fuzz targets share: one input cut into parts, a scratch door
// directory for the whole run, and a run of door code to its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Parts of an input are separated by the byte 0x1E (record separator), so a
// seed stays readable: "part one\x1Epart two". Exactly `count` parts come
// back; missing ones are empty and the last one keeps any further separators.
constexpr char kPartSeparator = '\x1E';
std::vector<std::string> SplitInput(const uint8_t* data, size_t size, size_t count);

// The byte at `at`, or 0 past the end.
uint8_t ByteAt(const uint8_t* data, size_t size, size_t at);

// Makes a fresh scratch directory the working directory, once per process
// (later calls do nothing); it is removed when the process exits.
void EnterScratchDirectory();
// Removes every file in the working directory (the scratch directory).
void EmptyScratchDirectory();

// Runs door code that may end the door through ProcessExit (the tests' hook
// throws). The door ends only with exit code 0; any other code aborts the run
// so that the fuzzer reports it. True when the code ended the door.
bool RunUntilDoorEnds(const std::function<void()>& fn);

// What must hold whatever the input: otherwise says what failed and aborts,
// which the fuzzer reports as a finding.
void Require(bool ok, const std::string& what);
