#include "termio/wait_times.h"

#include "devlib/clock.h"
#include "devlib/key_path.h"
#include "devlib/rounding.h"
#include "records/kit_state.h"

KEY_PATH double NextMinuteBoundary() {
  double intoMinute = RemainderOf(TheClock().SecondsSinceMidnight(), 60.0);
  if (intoMinute < 0) intoMinute += 60.0;
  return TheClock().MonotonicSeconds() + (60.0 - intoMinute);
}

double FullAllowance() { return TheClock().MonotonicSeconds() + inputState.keyboardTimeout; }
