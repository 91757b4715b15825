"""From the start of zedezu to the caller's first byte.

Starts the door RUNS times in a scratch door directory (the example game
files, a DOOR.SYS for a remote caller on a socketpair) and prints the median
and the spread of the time from just before the process is started until the
first byte reaches the caller. Target: a median of 20 ms or less.
"""

import os
import statistics
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "e2e"))

from caller import Caller, DoorDir, door_sys  # noqa: E402

RUNS = int(os.environ.get("STARTUP_RUNS", "30"))
TARGET_MS = 20.0


def one_start(root, n):
    door = DoorDir(Path(root) / ("run%d" % n))
    door.copy_examples()
    door.write_lines("DOOR.SYS", door_sys())
    door.config("ZEDEZU.CFG", "DOOR.SYS")
    with Caller(door, ["ZEDEZU.CFG"]) as caller:
        seconds = caller.wait_first_byte(timeout=10)
        caller.hangup()
        caller.wait_exit(timeout=10)
    return seconds * 1000.0


def main():
    with tempfile.TemporaryDirectory() as root:
        one_start(root, -1)  # warm the page cache
        times = sorted(one_start(root, n) for n in range(RUNS))
    median = statistics.median(times)
    print("startup to the caller's first byte over %d runs: median %.2f ms, "
          "min %.2f ms, p90 %.2f ms, max %.2f ms (target %.0f ms)"
          % (RUNS, median, times[0], times[int(0.9 * (RUNS - 1))], times[-1], TARGET_MS))
    return 0


if __name__ == "__main__":
    sys.exit(main())
