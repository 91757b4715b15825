"""What a start and an exit ask of the system, counted from outside (strace):
each file looked at only as often as it must be, the door directory listed
only for names that are not there as spelled, the drop file handed back in
one step without a flush; and what the caller is sent before the score files
are touched."""

import shutil

import pytest

from caller import Caller, door_binary, game_door

pytestmark = pytest.mark.skipif(shutil.which("strace") is None, reason="needs strace")


def tracing_wrapper(tmp_path, trace, options=""):
    """A script that runs the door under strace, writing to `trace`."""
    wrapper = tmp_path / "traced.sh"
    # A sanitizer build's leak check cannot run under a tracer: it is left
    # out there, the rest of the sanitizer's checks stay.
    wrapper.write_text('#!/bin/sh\nASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" '
                       'exec strace -f -qq %s -o "%s" "%s" "$@"\n' % (options, trace, door_binary()))
    wrapper.chmod(0o755)
    return wrapper


def traced_calls(trace):
    return [line.split(None, 1)[1] for line in trace.read_text().splitlines() if " " in line]


def traced_session(tmp_path):
    """A session in a kept door directory (a first one has made the score
    files), its line closed at the first menu: the traced calls before the
    caller's first byte, those before the read that finds the line closed,
    and those from that read on. A thousand other nodes share the directory."""
    door = game_door(tmp_path / "door")
    for n in range(2, 1002):
        (door.path / ("N%dDOOR.SYS" % n)).write_bytes(door.read("DOOR.SYS"))
        (door.path / ("ZEDEZU%d.CFG" % n)).write_bytes(door.read("ZEDEZU.CFG").replace(b"DOOR.SYS", b"N%dDOOR.SYS" % n))
    with Caller(door, ["ZEDEZU.CFG"]) as caller:
        caller.wait_for("Menu Options:")
        caller.hangup()
        assert caller.wait_exit() == 0
    trace = tmp_path / "trace"
    with Caller(door, ["ZEDEZU.CFG"], binary=tracing_wrapper(tmp_path, trace)) as caller:
        caller.wait_for("Menu Options:")
        caller.hangup()
        assert caller.wait_exit() == 0
    calls = traced_calls(trace)
    first = next(i for i, c in enumerate(calls) if c.startswith("sendto("))
    line = calls[first][len("sendto("):].split(",", 1)[0]
    closed = next(i for i, c in enumerate(calls)
                  if i > first and c.startswith('read(%s, ""' % line) and c.endswith("= 0"))
    return door, calls[:first], calls[:closed], calls[closed:]


def naming(calls, name):
    return [c for c in calls if '"%s"' % name in c]


def test_start_and_exit_look_at_each_file_once(tmp_path):
    door, start, to_menu, exit_ = traced_session(tmp_path)
    # One listing answers the whole start, with a thousand other nodes' files
    # as with none: whether ZEDEZU.INI and ZEDEZU.RDO (not there as spelled)
    # are there in another spelling, and whether killed writes left temporary
    # files; ZEDEZU*.CFG is the configuration the door has read.
    listings = [c for c in to_menu if c.startswith("openat(") and "O_DIRECTORY" in c]
    assert len(listings) <= 1, "\n".join(to_menu)
    # DOOR.SYS: is it there, its resolution, the open.
    assert len(naming(start, "DOOR.SYS")) <= 3, "\n".join(start)

    # The exit: is it there, its resolution and open for the old lines, the
    # target of the write, the exchange; no flush, nothing left behind.
    assert len(naming(exit_, "DOOR.SYS")) <= 5, "\n".join(exit_)
    assert [c for c in exit_ if c.startswith(("fsync(", "fdatasync("))] == []
    replaced = [c for c in exit_ if c.startswith(("rename(", "renameat2(")) and '"DOOR.SYS"' in c]
    assert len(replaced) == 1 and "RENAME_EXCHANGE" in replaced[0], "\n".join(exit_)
    assert [p.name for p in door.path.iterdir() if ".zedezu-" in p.name] == []
    assert door.read_lines("DOOR.SYS")[0] == "COM1:"


# The calls that touch the score set: its lock, its files, its redo record,
# a temporary file of a replacement, a flush, a listing of the directory.
SCORE_SET = ("ZEDEZU.LCK", "ZEDEZU.LCQ", "ZEDEZU.SCO", "ZEDEZU.SCR", "ZEDEZU.HSC", "ZEDEZU.HSW",
             "ZEDEZU.RDO", ".zedezu-")


def touches_scores(call, listings=True):
    return (any(name in call for name in SCORE_SET) or call.startswith(("fsync(", "fdatasync("))
            or listings and (call.startswith("getdents") or "O_DIRECTORY" in call))


def test_the_caller_has_the_menu_and_the_game_end_before_the_score_files_are_written(tmp_path):
    """A new door directory: the title and the menu go out before the score
    files are made; the game's last key is answered with the reveal before
    its result is recorded, and the result is still recorded."""
    door = game_door(tmp_path / "door")
    trace = tmp_path / "trace"
    with Caller(door, ["ZEDEZU.CFG"], binary=tracing_wrapper(tmp_path, trace, "-s 65536")) as caller:
        caller.wait_for("Menu Options:")
        caller.send("P")
        caller.wait_for("ZAN CHANCE  1")
        # Four of one colour never solve: every try is played out.
        for t in range(1, 11):
            caller.send("BBBB")
            caller.wait_for("ZAN CHANCE %2d" % t if t < 10 else "SYSOP WINS!!!")
        caller.wait_for("SELECT:")
        caller.send("Q")
        caller.wait_for("THANK YOU FOR PLAYING")
        caller.send("x")
        assert caller.wait_exit() == 0
    calls = traced_calls(trace)

    menu = next(i for i, c in enumerate(calls) if c.startswith("sendto(") and "Menu Options:" in c)
    # (The start's lookups of other names may list the directory.)
    first = next(i for i, c in enumerate(calls) if touches_scores(c, listings=False))
    assert menu < first, "\n".join(calls[:menu + 1])
    assert any(c.startswith("rename(") and '"ZEDEZU.SCO"' in c for c in calls[menu:]), "the files were made"

    reveal = next(i for i, c in enumerate(calls) if c.startswith("sendto(") and "SYSOP WINS" in c)
    line = calls[reveal][len("sendto("):].split(",", 1)[0]
    last_key = max(i for i, c in enumerate(calls[:reveal]) if c.startswith("read(%s, \"B" % line))
    touched = [i for i in range(last_key, reveal) if touches_scores(calls[i])]
    assert touched == [], "\n".join(calls[last_key:reveal + 1])
    recorded = [c for c in calls[reveal:] if c.startswith(("rename(", "renameat2(")) and '"ZEDEZU.SCO"' in c]
    assert recorded, "the result was recorded after the answer"
