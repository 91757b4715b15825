"""A board that writes BBSDEV.DRP and names it in BBSDEV_DRP: the file gives
the caller's line (a socket by its number, or standard input and output),
the character set, the screen and the time of logoff; nothing else on the
command line but the configuration."""

import datetime
import subprocess

from caller import Caller, door_binary, door_time, game_door

USER_KEY = "u-7f3A/key"


def bbsdev(comm="socket", params="", alias="Zan Fan", width="80", height="24", ansi="Y",
           logoff="", encoding="UTF-8", display="Y"):
    return ["1.0", comm, params, alias, USER_KEY, width, height, ansi, "N", "", logoff, encoding,
            "en-US", "Test BBS 2026", "The Board", "Sys Op", "20", "2", display]


def write_drop(door, lines):
    door.write("BBSDEV.DRP", "".join(line + "\r\n" for line in lines).encode())


def logoff_in(minutes):
    at = datetime.datetime.fromtimestamp(door_time(), datetime.timezone.utc) + datetime.timedelta(minutes=minutes)
    return at.strftime("%Y-%m-%dT%H:%M:%SZ")


def start(tmp_path, line, **fields):
    """The door on `line` ("fd": an inherited socket the file names,
    "stdio": a pty as standard input and output), not told of it on the
    command line; the caller decodes UTF-8."""
    door = game_door(tmp_path / "door")
    caller = Caller(door, ["ZEDEZU.CFG"], line=line, announce=False, encoding="utf-8", start=False)
    handle = caller.open_line()
    params = str(handle) if line == "fd" else ""
    comm = "socket" if line == "fd" else "stdio"
    write_drop(door, bbsdev(comm, params, **fields))
    caller.extra_env["BBSDEV_DRP"] = str(door.file("BBSDEV.DRP"))
    caller.start()
    return door, caller


def test_a_utf8_caller_plays_on_the_line_the_file_names(tmp_path):
    for line in ("fd", "stdio"):
        door, caller = start(tmp_path / line, line, alias="\u0141ukasz", logoff=logoff_in(30))
        written = door.read("BBSDEV.DRP")
        with caller:
            caller.wait_for("Menu Options:")
            assert b"\x0c" not in caller.received  # a UTF-8 terminal's clear
            assert "\u2588".encode() in caller.received  # blocks as UTF-8
            caller.send("P")
            caller.wait_for("ZAN CHANCE  1")
            caller.send("BBBB" * 10)
            caller.wait_for("SELECT:")
            caller.send("Q")
            caller.wait_for("THANK YOU FOR PLAYING")
            caller.send("x")
            assert caller.wait_exit() == 0
            assert "Lukasz" in caller.text_received()
        # Read, never written back, left for the board to delete.
        assert door.read("BBSDEV.DRP") == written
        assert not door.exists("ERROR.LOG") or "BBSDEV" not in door.read("ERROR.LOG").decode("cp437")


def test_a_logoff_time_gone_by_ends_the_call_as_time_up(tmp_path):
    door, caller = start(tmp_path, "fd", logoff=logoff_in(-5))
    with caller:
        caller.wait_for("your time is up")
        assert caller.wait_exit() == 0


def test_a_file_the_door_cannot_use_is_told_to_the_sysop_only(tmp_path):
    door, caller = start(tmp_path, "fd", encoding="UTF-8", width="wide")
    with caller:
        assert caller.wait_exit() == 0
        assert caller.received == b""
    err = caller.stderr().decode()
    assert 'gives "wide" on line 6' in err, err
    assert USER_KEY not in err


def test_check_reads_it_and_never_shows_the_user_key(tmp_path):
    door = game_door(tmp_path / "door")
    write_drop(door, bbsdev("local", width="60"))
    env = {"BBSDEV_DRP": str(door.file("BBSDEV.DRP")), "PATH": "/usr/bin:/bin"}
    out = subprocess.run([str(door_binary()), "--check", "ZEDEZU.CFG"], cwd=door.path, env=env,
                         capture_output=True, text=True, timeout=10).stdout
    assert "ok       drop file format BBSDEV.DRP, from BBSDEV_DRP" in out, out
    assert 'the drop file reads as a BBSDEV.DRP: caller "Zan Fan", 60 minutes, ANSI' in out, out
    assert "warning  BBSDEV.DRP gives the caller a screen of 60 x 24" in out, out
    assert "cannot be written back" not in out and USER_KEY not in out
    write_drop(door, bbsdev("modem"))
    out = subprocess.run([str(door_binary()), "--check", "ZEDEZU.CFG"], cwd=door.path, env=env,
                         capture_output=True, text=True, timeout=10).stdout
    assert 'PROBLEM  Drop file ( %s ) gives comm type "modem" on line 2' % door.file("BBSDEV.DRP") in out, out
