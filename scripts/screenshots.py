#!/usr/bin/python3
"""Plays a caller through the built door and keeps what the caller received
at three moments: the title screen, a game in progress and the scoreboard.
Each is the bytes from the screen's last clear (form feed) on, as .ans
files, rendered to PNG by ansilove.

Usage: scripts/screenshots.py [--bytes-only] [--examples DIR] path/to/zedezu OUTPUT_DIR

--bytes-only writes the .ans files and renders nothing, and --examples takes
the door directory's files from DIR instead of examples/door (CI uses both to
play through an installed door).
"""

import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "e2e"))
from caller import Caller, DoorDir, door_sys  # noqa: E402

FORM_FEED = b"\x0c"
GUESSES = ["BCGO", "PRSV", "WYBG", "GOPY"]
TOP_TEN = [("ZAN MASTER", 4500), ("JOHN SMITH", 3500), ("PEG QUEEN", 2250),
           ("NIGHT OWL", 1100), ("SYSOP", 475)]


def screen_since_clear(received):
    """The bytes of the current screen: from after the last form feed."""
    return received[received.rfind(FORM_FEED) + 1:]


def door_dir(path, examples):
    door = DoorDir(path)
    for entry in Path(examples).iterdir():
        if entry.is_file():
            shutil.copy(entry, door.path / entry.name)
    door.write_lines("DOOR.SYS", door_sys())
    door.config("ZEDEZU.CFG", "DOOR.SYS", extra=["3", "ZANBULL.TXT", "ZANBULLC.TXT"])
    entries = TOP_TEN + [("ZAN Challenger", 0)] * (10 - len(TOP_TEN))
    door.write_lines("ZEDEZU.SCO", [" %d " % score for _, score in entries])
    door.write_lines("ZEDEZU.SCR", [line for name, score in entries for line in (name, str(score))])
    return door


def play(binary, examples):
    """Answers the three screens, by name, as the bytes the caller saw."""
    shots = {}
    with tempfile.TemporaryDirectory() as scratch:
        door = door_dir(scratch, examples)
        with Caller(door, ["ZEDEZU.CFG"], binary=binary) as caller:
            caller.wait_for("Menu Options:")
            shots["title"] = screen_since_clear(caller.received)
            caller.send("P")
            caller.wait_for("ZAN CHANCE  1")
            for t, guess in enumerate(GUESSES, start=1):
                caller.send(guess)
                row = 8 + t
                caller._until(lambda: caller.row(row)[70:].strip() != "", 10, "try %d" % t)
            shots["game"] = screen_since_clear(caller.received)
            caller.send("BBBB" * (10 - len(GUESSES)))  # rejected tries end the game
            caller.wait_for("SELECT:")
            start = len(caller.received)
            caller.send("S")
            caller._until(lambda: b"SELECT:" in caller.received[start:], 10, "the scoreboard")
            caller.pump(0.2)
            shots["scoreboard"] = screen_since_clear(caller.received)
            caller.send("Q")
            caller.wait_for("THANK YOU FOR PLAYING")
            caller.send("x")
            status = caller.wait_exit()
            if status != 0:
                raise SystemExit("screenshots: the door ended with status %d" % status)
    return shots


def main(argv):
    args = list(argv)
    bytes_only = "--bytes-only" in args
    if bytes_only:
        args.remove("--bytes-only")
    examples = Path(__file__).resolve().parents[1] / "examples" / "door"
    if "--examples" in args:
        at = args.index("--examples")
        examples = Path(args[at + 1])
        del args[at:at + 2]
    if len(args) != 2:
        raise SystemExit(__doc__)
    binary, out = Path(args[0]).resolve(), Path(args[1])
    out.mkdir(parents=True, exist_ok=True)
    for name, data in play(binary, examples).items():
        ans = out / (name + ".ans")
        ans.write_bytes(data)
        if bytes_only:
            print(ans)
            continue
        png = out / (name + ".png")
        subprocess.run(["ansilove", "-q", "-c", "80", "-o", str(png), str(ans)], check=True)
        ans.unlink()
        print("%s (%d bytes)" % (png, png.stat().st_size))


if __name__ == "__main__":
    main(sys.argv[1:])
