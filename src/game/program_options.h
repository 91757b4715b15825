// The program's own options, each the only word of the command line (or,
// for --check, the first): --help, --version and --check CONFIG [options].
// Every other command line starts a session.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

inline constexpr char kDoorName[] = "QOR*ZAN DOOR";
inline constexpr char kDoorVersion[] = "1.04";

std::string HelpText();
// The door's version and the build's (git describe where it was built from
// a checkout).
std::string VersionText();

// Runs --help, --version, --check or a tool when the words (the arguments
// after the program name) ask for one and answers its exit status; nothing
// otherwise. What the command wrote on standard output that could not be
// written (a full disk, a closed descriptor) makes the status 1, with a
// message on standard error.
std::optional<int> RunProgramOption(const std::vector<std::string>& words);

// Flushes *out: true when all that was written to it reached it; false with
// the reason otherwise.
bool StandardOutputWritten(std::FILE* out, std::string* err);
