"""Time from a hang-up to the door's exit, for every line kind, state and
ending of the hang-up table (tests/e2e/hangups.py).

Each case runs RUNS times (HANGUP_RUNS, default 3); the table shows the
median milliseconds from the ending (the caller closing the line, SIGHUP,
SIGTERM; for the shell, the sysop leaving it) to the door's exit, or the
reason a case failed. "n/a": the door's own terminal is the line, so there is
no sysop console to shell from.

Then the stalled caller (who stops reading and keeps typing, with one minute
to play), once per line kind and state, side by side: the milliseconds from
the moment the call's time ran out to the door's exit.
"""

import os
import statistics
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "e2e"))

from hangups import ENDINGS, LINE_KINDS, STALLED, STATES, all_cases, applies, run_case  # noqa: E402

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
    shown = [e for e in ENDINGS if e != STALLED]
    print("%-*s" % (width, "line / state") + "".join("%14s" % e for e in shown))
    failures = 0
    for kind in LINE_KINDS:
        for state in STATES:
            row = "%-*s" % (width, kind + " / " + state)
            for ending in shown:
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
    return 1 if failures + stalled_table() else 0


def stalled_table():
    cases = all_cases([STALLED])
    with tempfile.TemporaryDirectory() as root:
        with ThreadPoolExecutor(max_workers=len(cases)) as pool:
            outcomes = list(pool.map(
                lambda n_case: run_case(Path(root) / ("s%d" % n_case[0]), *n_case[1]),
                enumerate(cases)))
    print()
    print("stalled caller: ms from the end of the call's time to the exit")
    width = max(len(k) for k in LINE_KINDS) + 2
    print("%-*s" % (width, "line") + "".join("%20s" % s for s in STATES))
    failures = 0
    cells = {(o.kind, o.state): o for o in outcomes}
    for kind in LINE_KINDS:
        row = "%-*s" % (width, kind)
        for state in STATES:
            o = cells.get((kind, state))
            if o is None:
                row += "%20s" % "n/a"
            elif not o.ok:
                failures += 1
                row += "%20s" % "FAILED"
                print(o.describe(), file=sys.stderr)
            else:
                row += "%20.1f" % (o.after_limit * 1000)
        print(row)
    return failures


if __name__ == "__main__":
    sys.exit(main())
