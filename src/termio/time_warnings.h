// Warnings at 5, 3 and 1 minutes left, and the ending when the time is up.
#pragma once

void TimeWarnings(double minutes);
