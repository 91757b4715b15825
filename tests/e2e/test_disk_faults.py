"""Writes that fail and files that are not what they should be, on the built
door as a board runs it: a file-size limit (writes fail as on a full disk), a
door directory that takes no new file, a bulletin in a missing folder, a FIFO
or an endless device where a file should be. Every time the old files stay
whole, the sysop reads why on standard error, and the door ends normally."""

import itertools
import os
import shutil
import stat
import tempfile
import time
from pathlib import Path

import pytest

from caller import Caller, DoorDir, door_binary, door_sys, roll_day_today
from test_game import KEYS, start_game, stars, wait_try_done

NOBODY = 65534
# A table already in the files, so that "unchanged" means something.
OLD_SCORES = {
    "ZEDEZU.SCO": " 700 \r\n" + " 0 \r\n" * 9,
    "ZEDEZU.SCR": "OLD TIMER\r\n 700\r\n" + "ZAN Challenger\r\n0\r\n" * 9,
    "ZEDEZU.HSC": "OLD TIMER\r\n 700\r\n01-02-2025\r\n",
}


def make_door(path, bulletin="ZANBULL.TXT"):
    door = DoorDir(path)
    door.copy_examples()
    # Extra lines past the 31 are kept by the write-back, and make DOOR.SYS
    # larger than the file-size limit below.
    door.write_lines("DOOR.SYS", door_sys(extra=["KEPT LINE %02d" % n + " " * 60 for n in range(40)]))
    door.config("ZEDEZU.CFG", "DOOR.SYS", extra=["3", bulletin, "ZANBULLC.TXT"])
    for name, text in OLD_SCORES.items():
        door.write(name, text)
    door.write("ZEDEZU.HSW", "NEW GAME\r\n0\r\n %d \r\n" % roll_day_today())
    return door


def limited(size):
    """The door under a file-size limit. Its standard error goes through a
    pipe (no limit there) so that the notices are not cut by the limit."""
    script = 'exec prlimit --fsize=%d "$@" 2> >(exec cat >&2)' % size
    return "/bin/bash", ["-c", script, "bash", str(door_binary())]


def unprivileged():
    """The door as an ordinary user (root would write anywhere)."""
    if os.geteuid() != 0:
        return str(door_binary()), []
    return shutil.which("setpriv"), ["--reuid=%d" % NOBODY, "--regid=%d" % NOBODY, "--clear-groups",
                                str(door_binary())]


def play_a_winning_game(caller):
    """Solves a game by keeping the codes that agree with every answer (nine
    tries at the most for any code)."""
    start_game(caller)
    candidates = list(itertools.permutations(KEYS, 4))
    for t in range(1, 11):
        guess = candidates[0]
        caller.send("".join(guess))
        exact, colour = wait_try_done(caller, t)
        if exact == 4:
            break
        candidates = [c for c in candidates if stars(c, guess) == (exact, colour)]
    caller.wait_for("SELECT:")
    caller.send("Q")
    caller.wait_for("THANK YOU FOR PLAYING")
    caller.send("x")


def stderr_text(caller, expected=(), timeout=3.0):
    """What the door told the sysop (its standard error, and its standard
    output for the lines before its console opens) once it holds every
    expected text (a pipe may deliver the last of it just after the door
    ends)."""
    deadline = time.monotonic() + timeout
    while True:
        text = (caller.stderr() + caller.stdout()).decode("cp437")
        if all(e in text for e in expected) or time.monotonic() > deadline:
            return text
        time.sleep(0.02)


def strays(door):
    """Files the door left that are no part of it: temporary files above all."""
    ours = {".stdout", ".stderr"}
    return sorted(p.name for p in door.path.iterdir() if p.name.startswith(".") and p.name not in ours)


def test_a_full_disk_keeps_the_old_files_and_tells_the_sysop(tmp_path):
    door = make_door(tmp_path)
    before = {name: door.read(name) for name in list(OLD_SCORES) + ["DOOR.SYS"]}
    binary, args = limited(150)
    expected = [
        "The score files could not be written (cannot write ZEDEZU.SCR: File too large); "
        "JOHN SMITH's score of",
        "The plain bulletin could not be written to ZANBULL.TXT (cannot write ZANBULL.TXT: File too large)",
        "Could not write drop file ( DOOR.SYS ) back: cannot write DOOR.SYS: File too large",
    ]
    with Caller(door, args + ["ZEDEZU.CFG"], binary=binary) as caller:
        play_a_winning_game(caller)
        assert caller.wait_exit() == 0
        assert "Thank you for using QOR Software..." in caller.text_received()
        told = stderr_text(caller, expected)
    for text in expected:
        assert text in told, told
    for name, data in before.items():
        assert door.read(name) == data, name
    assert not door.exists("ZANBULL.TXT")
    assert strays(door) == []


def test_a_door_directory_that_takes_no_new_file(tmp_path):
    # A directory of its own: the test's own folders are closed to others.
    path = Path(tempfile.mkdtemp(prefix="zedezu-ro-", dir="/tmp"))
    try:
        door = make_door(path)
        for entry in path.iterdir():
            entry.chmod(0o666)
        before = {name: door.read(name) for name in OLD_SCORES}
        drop_before = door.read("DOOR.SYS")
        binary, args = unprivileged()
        path.chmod(0o555)
        expected = [
            "The score files could not be locked (cannot open lock file ZEDEZU.LCQ: Permission denied); "
            "JOHN SMITH's score of",
            "The plain bulletin could not be written to ZANBULL.TXT (cannot write ZANBULL.TXT: no new file can be "
            "made in the working directory (Permission denied))",
        ]
        with Caller(door, args + ["ZEDEZU.CFG"], binary=binary) as caller:
            play_a_winning_game(caller)
            assert caller.wait_exit() == 0
            told = stderr_text(caller, expected)
        for text in expected:
            assert text in told, told
        assert "another node" not in told
        assert "Could not write drop file" not in told
        for name, data in before.items():
            assert door.read(name) == data, name
        # The caller's state went back into the drop file, rewritten in place.
        after = door.read_lines("DOOR.SYS")
        assert door.read("DOOR.SYS") != drop_before
        assert after[9] == "JOHN SMITH" and after[-1].startswith("KEPT LINE 39")
        assert strays(door) == []
    finally:
        path.chmod(0o755)
        shutil.rmtree(path)


def test_a_bulletin_in_a_missing_folder_is_reported_and_the_rest_goes_on(tmp_path):
    door = make_door(tmp_path, bulletin="NO/SUCH/ZANBULL.TXT")
    with Caller(door, ["ZEDEZU.CFG"]) as caller:
        play_a_winning_game(caller)
        assert caller.wait_exit() == 0
        told = stderr_text(caller)
    assert ("The plain bulletin could not be written to NO/SUCH/ZANBULL.TXT (cannot write NO/SUCH/ZANBULL.TXT: "
            "No such file or directory)") in told, told
    assert door.read_lines("ZEDEZU.SCR")[0] == "JOHN SMITH"
    assert door.exists("ZANBULLC.TXT")
    assert not door.path.joinpath("NO").exists()


def fifo(door, name):
    os.mkfifo(door.file(name))


def endless(door, name):
    door.file(name).unlink(missing_ok=True)
    door.file(name).symlink_to("/dev/zero")


@pytest.mark.parametrize("make,name,message", [
    (fifo, "DOOR.SYS",
     "Could not read drop file ( DOOR.SYS ) (cannot read DOOR.SYS: not a regular file)!"),
    (endless, "DOOR.SYS",
     "Could not read drop file ( DOOR.SYS ) (cannot read DOOR.SYS: not a regular file)!"),
    (endless, "ZEDEZU.CFG",
     "Configuration file ( ZEDEZU.CFG ) could not be read (cannot read ZEDEZU.CFG: not a regular file)!"),
])
def test_a_fifo_or_device_for_a_start_up_file_ends_the_door_at_once(tmp_path, make, name, message):
    door = make_door(tmp_path)
    door.file(name).unlink()
    make(door, name)
    with Caller(door, ["ZEDEZU.CFG"]) as caller:
        assert caller.wait_exit(timeout=5) == 0
        told = stderr_text(caller, [message])
    assert message in told, told
    assert stat.S_ISFIFO(os.lstat(door.file(name)).st_mode) or door.file(name).is_symlink()


def test_an_error_record_that_does_not_fit_leaves_the_log_as_it_was(tmp_path):
    door = make_door(tmp_path)
    door.file("ZEDEZU.INS").unlink()  # a set-up error: one record for ERROR.LOG
    door.write("ERROR.LOG", "earlier record".ljust(250) + "\r\n")
    before = door.read("ERROR.LOG")
    binary, args = limited(270)
    with Caller(door, args + ["ZEDEZU.CFG"], binary=binary) as caller:
        assert caller.wait_exit() == 0
        told = stderr_text(caller, ["Could not write ERROR.LOG (File too large)"])
    assert "Could not write ERROR.LOG (File too large)" in told, told
    assert door.read("ERROR.LOG") == before
