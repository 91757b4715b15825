// Warnings at 5, 3 and 1 minutes left, and the ending when the time is up.
#pragma once

// The warnings print without the output's hook before them, so that a
// warning never starts another check.
void TimeWarnings(double minutes);
// The check before every message (the output's hook): the minutes left
// looked at and given to TimeWarnings; true when a warning was printed.
bool TimeWarningsBeforeMessage();
