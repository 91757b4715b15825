"""Time from a hang-up to the door's exit, for every line kind, state and
ending of the hang-up table (tests/e2e/hangups.py).

Each case runs RUNS times (HANGUP_RUNS, default 3); the table shows the
median milliseconds from the ending (the caller closing the line, SIGHUP,
SIGTERM; for the shell, the sysop leaving it) to the door's exit, or the
reason a case failed. "n/a": the door's own terminal is the line, so there is
no sysop console to shell from.
"""

import os
import statistics
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "e2e"))

from hangups import ENDINGS, LINE_KINDS, STATES, all_cases, applies, run_case  # noqa: E402

RUNS = int(os.environ.get("HANGUP_RUNS", "3"))


def main():
    with tempfile.TemporaryDirectory() as root:
        jobs = [(n, case) for case in all_cases() for n in range(RUNS)]
        with ThreadPoolExecutor(max_workers=4) as pool:
            outcomes = list(pool.map(
                lambda job: run_case(Path(root) / ("c%d" % id(job)), *job[1]), jobs))
    cells = {}
    for o in outcomes:
        cells.setdefault((o.kind, o.state, o.ending), []).append(o)
    width = max(len(k) + len(s) for k in LINE_KINDS for s in STATES) + 3
    print("hang-up to exit, median ms of %d runs" % RUNS)
    print("%-*s" % (width, "line / state") + "".join("%14s" % e for e in ENDINGS))
    failures = 0
    for kind in LINE_KINDS:
        for state in STATES:
            row = "%-*s" % (width, kind + " / " + state)
            for ending in ENDINGS:
                if not applies(kind, state):
                    row += "%14s" % "n/a"
                    continue
                runs = cells[(kind, state, ending)]
                bad = [o for o in runs if not o.ok]
                if bad:
                    failures += 1
                    row += "%14s" % "FAILED"
                    print(bad[0].describe(), file=sys.stderr)
                else:
                    row += "%14.1f" % (statistics.median(o.seconds for o in runs) * 1000)
            print(row)
    worst = max(o.seconds for o in outcomes if o.ok)
    print("slowest exit: %.1f ms; failed cells: %d" % (worst * 1000, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
