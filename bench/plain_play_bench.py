"""One game on the ANSI board against the same game in plain text.

For each form, RUNS times: a door for a remote caller on a socketpair (the
example game files; a DOOR.SYS with ANSI, or without ANSI and a ZEDEZU.INI
allowing plain play), the caller presses P at the main menu and keys the
same ten guesses, and the bytes and the time from the P to the "SELECT:"
prompt after the game are measured. Prints the median of each and the ratio.
"""

import os
import statistics
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "e2e"))

from caller import Caller, door_sys, game_door  # noqa: E402

RUNS = int(os.environ.get("PLAIN_RUNS", "10"))
# Ten guesses without a repeated colour: the game goes its full length unless
# one of them happens to be the hidden code.
GUESSES = ["BCGO", "PRSV", "WYBC", "GOPR", "SVWY", "BGPS", "CORV", "WBGY", "CPSO", "RVYW"]


def one_game(root, n, plain):
    door = game_door(Path(root) / ("%s%d" % ("plain" if plain else "ansi", n)))
    if plain:
        door.write_lines("DOOR.SYS", door_sys({20: "NG"}))
        door.write("ZEDEZU.INI", "[play]\r\nplain = allow\r\n")
    with Caller(door, ["ZEDEZU.CFG"]) as caller:
        caller.wait_for_bytes(b"Menu Options:")
        before = len(caller.received)
        start = time.monotonic()
        caller.send("P" + "".join(GUESSES))
        caller.wait_for_bytes(b"SELECT:")
        seconds = time.monotonic() - start
        sent = len(caller.received) - before
        caller.hangup()
        caller.wait_exit(timeout=10)
    return sent, seconds * 1000.0


def figures(root, plain):
    one_game(root, -1, plain)  # warm the page cache
    runs = [one_game(root, n, plain) for n in range(RUNS)]
    return statistics.median(b for b, _ in runs), statistics.median(ms for _, ms in runs)


def main():
    with tempfile.TemporaryDirectory() as root:
        ansi_bytes, ansi_ms = figures(root, plain=False)
        plain_bytes, plain_ms = figures(root, plain=True)
    print("one game, P to the SELECT: prompt, median of %d runs:" % RUNS)
    print("  ANSI board: %6d bytes, %7.2f ms" % (ansi_bytes, ansi_ms))
    print("  plain text: %6d bytes, %7.2f ms" % (plain_bytes, plain_ms))
    print("  plain / ANSI: %.2f of the bytes, %.2f of the time"
          % (plain_bytes / ansi_bytes, plain_ms / ansi_ms))
    return 0


if __name__ == "__main__":
    sys.exit(main())
