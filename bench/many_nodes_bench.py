"""Many nodes of one board in one door directory.

First IDLE_DOORS doors (default 1000), each with its own caller on a
socketpair, wait at the main menu for IDLE_SECONDS (default 10): the CPU time,
the wake-ups (context switches) and the private memory of each door over that
time. Then GAME_DOORS callers (default 64) play a game each and send their
solving guesses at the same moment: every result must be in the top ten as
the rules order it (highest first, among equal scores the earlier result
above), none lost, and the all-time high must be the best of them.
"""

import itertools
import os
import re
import resource
import statistics
import sys
import tempfile
import threading
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "e2e"))

from caller import Caller, DoorDir, door_sys  # noqa: E402
from test_game import KEYS, stars, wait_try_done  # noqa: E402

IDLE_DOORS = int(os.environ.get("IDLE_DOORS", "1000"))
IDLE_SECONDS = float(os.environ.get("IDLE_SECONDS", "10"))
GAME_DOORS = int(os.environ.get("GAME_DOORS", "64"))


def room_for_descriptors():
    """Each door takes three of this process's descriptors (its line and its
    two output files): the soft limit goes up to the hard one."""
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    want = 3 * max(IDLE_DOORS, GAME_DOORS) + 64
    if soft != resource.RLIM_INFINITY and soft < want:
        resource.setrlimit(resource.RLIMIT_NOFILE, (hard if hard != resource.RLIM_INFINITY and hard < want
                                                    else want, hard))


def node_door(door, n):
    door.write_lines("N%dDOOR.SYS" % n, door_sys({10: "CALLER %02d" % n}))
    door.config("ZEDEZU%d.CFG" % n, "N%dDOOR.SYS" % n,
                extra=["3", "ZANBULL.TXT", "ZANBULLC.TXT"])
    return Caller(door, ["ZEDEZU%d.CFG" % n], start=False)


def proc_figures(pid):
    """CPU seconds, context switches, private kB and private dirty kB of a
    process."""
    with open("/proc/%d/schedstat" % pid) as f:
        cpu = int(f.read().split()[0]) / 1e9  # nanoseconds on a CPU
    switches = 0
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                switches += int(line.split()[1])
    private = dirty = 0
    with open("/proc/%d/smaps_rollup" % pid) as f:
        for line in f:
            if line.startswith(("Private_Clean", "Private_Dirty")):
                private += int(line.split()[1])
            if line.startswith("Private_Dirty"):
                dirty += int(line.split()[1])
    return cpu, switches, private, dirty


def summary(values, unit, scale=1.0):
    values = [v * scale for v in values]
    return "mean %.3f %s, max %.3f %s" % (statistics.mean(values), unit, max(values), unit)


def idle_phase(root):
    door = DoorDir(Path(root) / "idle")
    door.copy_examples()
    callers = [node_door(door, n) for n in range(1, IDLE_DOORS + 1)]
    try:
        for c in callers:
            c.start()
        for c in callers:
            c.wait_for("Menu Options:", timeout=30)
        before = {c.proc.pid: proc_figures(c.proc.pid) for c in callers}
        time.sleep(IDLE_SECONDS)
        after = {c.proc.pid: proc_figures(c.proc.pid) for c in callers}
        cpu = [after[p][0] - before[p][0] for p in before]
        wakes = [after[p][1] - before[p][1] for p in before]
        private = [after[p][2] for p in before]
        dirty = [after[p][3] for p in before]
        print("%d doors idle at the main menu for %.0f s:" % (IDLE_DOORS, IDLE_SECONDS))
        print("  CPU per door:            %s" % summary(cpu, "ms", 1000))
        print("  CPU of all doors:        %.3f ms" % (sum(cpu) * 1000))
        print("  wake-ups per door:       %s" % summary(wakes, "", 1).replace(" ,", ","))
        print("  private memory per door: %s" % summary(private, "kB", 1))
        print("  of it dirty:             %s" % summary(dirty, "kB", 1))
        for c in callers:
            c.hangup()
        for c in callers:
            c.wait_exit(timeout=10)
    finally:
        for c in callers:
            c.close()


def play_to_the_last_guess(caller, barrier, results, n):
    """Narrows the code down try by try; the guess that should solve it waits
    for every other caller, then all are sent at once."""
    caller.wait_for("Menu Options:", timeout=30)
    caller.send("P")
    caller.wait_for("ZAN CHANCE  1", timeout=30)
    candidates = list(itertools.permutations(KEYS, 4))
    waited = False
    for t in range(1, 11):
        guess = candidates[0]
        if len(candidates) == 1 or t == 10:
            barrier.wait()
            waited = True
        caller.send("".join(guess))
        exact, colour = wait_try_done(caller, t)
        if exact == 4 or waited:
            break
        candidates = [c for c in candidates if stars(c, guess) == (exact, colour)]
    if not waited:  # solved by luck before the others were ready
        barrier.wait()
    screen = caller.wait_for("SELECT:", timeout=60)
    solved = re.search(r"Score:\s+(\d+)", screen)
    results[n] = int(solved.group(1)) if solved else 0
    caller.send("Q")
    caller.wait_for("THANK YOU FOR PLAYING", timeout=30)
    caller.send("x")
    caller.wait_exit(timeout=30)


def game_phase(root):
    door = DoorDir(Path(root) / "games")
    door.copy_examples()
    callers = {n: node_door(door, n) for n in range(1, GAME_DOORS + 1)}
    barrier = threading.Barrier(GAME_DOORS + 1)
    results, errors = {}, {}

    def run(n):
        try:
            play_to_the_last_guess(callers[n], barrier, results, n)
        except Exception as e:  # noqa: BLE001 - reported below
            errors[n] = e
            barrier.abort()

    threads = [threading.Thread(target=run, args=(n,)) for n in callers]
    try:
        for c in callers.values():
            c.start()
        for t in threads:
            t.start()
        barrier.wait(timeout=300)
        sent = time.monotonic()
        for t in threads:
            t.join(timeout=120)
        done = time.monotonic() - sent
    finally:
        for c in callers.values():
            c.close()
    if errors:
        print("callers failed: %s" % errors)
        return False

    table = list(zip(door.read_lines("ZEDEZU.SCO"),
                     door.read_lines("ZEDEZU.SCR")[0::2]))
    scores = [int(float(s)) for s, _ in table]
    by_score = {}
    for n, score in results.items():
        by_score.setdefault(score, set()).add("CALLER %02d" % n)
    expected = sorted((s for s in results.values() if s > 0), reverse=True)[:10]
    expected += [0] * (10 - len(expected))
    ok = scores == expected
    for (s, name), score in zip(table, scores):
        if score > 0:
            ok = ok and name.strip() in by_score.get(score, ())
    names = [name.strip() for (_, name), score in zip(table, scores) if score > 0]
    ok = ok and len(names) == len(set(names))
    best = int(float(door.read_lines("ZEDEZU.HSC")[1])) if door.exists("ZEDEZU.HSC") else None
    print("%d callers sent their solving guesses at once; all %d doors ended %.2f s later"
          % (GAME_DOORS, GAME_DOORS, done))
    print("  results: %s" % sorted(results.values(), reverse=True))
    print("  top ten: %s" % ", ".join("%d %s" % (sc, nm.strip()) for sc, (_, nm) in zip(scores, table)))
    print("  top ten as the rules order it, none lost: %s; all-time high %s (best %d)"
          % ("yes" if ok else "NO", best, max(results.values())))
    return ok and best == max(results.values())


def main():
    room_for_descriptors()
    with tempfile.TemporaryDirectory() as root:
        idle_phase(root)
        return 0 if game_phase(root) else 1


if __name__ == "__main__":
    sys.exit(main())
