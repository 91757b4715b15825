// Asking the caller's terminal which character set it speaks.
#pragma once

// CHARSET=AUTO at start-up: sends CR, the UTF-8 zero-width no-break space
// and a cursor position request, and waits up to a second for the answer. A
// terminal that showed the space as nothing (column 1 or 2) speaks UTF-8;
// any other answer, or none, means CP437, as does a caller without ANSI or
// local mode. What the probe showed is erased, the answer is taken out of
// what the caller sent, and keys typed meanwhile are kept for the game (the
// caller line's read-ahead).
void ProbeCallerCharset();
