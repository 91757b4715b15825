// The moments the waits for the caller wake at: the next minute of the time
// of day, and the inactivity deadline that every key moves forward.
#pragma once

// Monotonic moment of the next minute boundary of the time of day, when the
// status line's clock and the caller's minutes left change.
double NextMinuteBoundary();
// The inactivity deadline a wait for the caller starts with, and that every
// key moves forward: now plus the keyboard limit, on the monotonic clock.
double FullAllowance();
