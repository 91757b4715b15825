// Opening the local console on a terminal other than the door's own
// standard input and output (benchmarks and hand checks).
#pragma once

#include <cstdio>

// Takes the terminal `term` (nullptr: $TERM) writing to `out` and reading
// keys from `in`. True when the console is live.
bool ConsoleOpenOn(FILE* out, FILE* in, const char* term);
