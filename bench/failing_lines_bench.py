"""CPU per second of a door on each line that fails for good
(tests/e2e/failing_lines.py), over the time it ran before it ended (or was
ended after the hold), and how long that was.

Each case runs RUNS times (FAILING_RUNS, default 5); the table shows the
median.
"""

import os
import statistics
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "e2e"))

from failing_lines import CASES, run_case  # noqa: E402

RUNS = int(os.environ.get("FAILING_RUNS", "5"))
HOLD = 8.0


def main():
    print("failing line: median of %d runs (held up to %.0f s)" % (RUNS, HOLD))
    print("%-28s%14s%16s%10s" % ("line", "ran (ms)", "CPU per second", "exit"))
    bad = 0
    with tempfile.TemporaryDirectory() as root:
        for name in CASES:
            runs = [run_case(Path(root) / ("%s-%d" % (name.replace(" ", "_"), n)), name, HOLD)
                    for n in range(RUNS)]
            wall = statistics.median(o.wall for o in runs)
            share = statistics.median(o.cpu / o.wall for o in runs if o.wall > 0)
            codes = sorted({str(o.exit_code) for o in runs})
            bad += sum(1 for o in runs if o.exit_code != 0)
            print("%-28s%14.1f%16.3f%10s" % (name, wall * 1000, share, ",".join(codes)))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
