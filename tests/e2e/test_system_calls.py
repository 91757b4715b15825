"""What a start and an exit ask of the system, counted from outside (strace):
each file looked at only as often as it must be, the door directory listed
only for names that are not there as spelled, the drop file handed back in
one step without a flush."""

import shutil

import pytest

from caller import Caller, door_binary, game_door

pytestmark = pytest.mark.skipif(shutil.which("strace") is None, reason="needs strace")


def traced_session(tmp_path):
    """A session in a kept door directory (a first one has made the score
    files), its line closed at the first menu: the traced calls before the
    caller's first byte, and those from the read that finds the line closed."""
    door = game_door(tmp_path / "door")
    with Caller(door, ["ZEDEZU.CFG"]) as caller:
        caller.wait_for("Menu Options:")
        caller.hangup()
        assert caller.wait_exit() == 0
    trace = tmp_path / "trace"
    wrapper = tmp_path / "traced.sh"
    # A sanitizer build's leak check cannot run under a tracer: it is left
    # out there, the rest of the sanitizer's checks stay.
    wrapper.write_text('#!/bin/sh\nASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" '
                       'exec strace -f -qq -o "%s" "%s" "$@"\n' % (trace, door_binary()))
    wrapper.chmod(0o755)
    with Caller(door, ["ZEDEZU.CFG"], binary=wrapper) as caller:
        caller.wait_for("Menu Options:")
        caller.hangup()
        assert caller.wait_exit() == 0
    calls = [line.split(None, 1)[1] for line in trace.read_text().splitlines() if " " in line]
    first = next(i for i, c in enumerate(calls) if c.startswith("sendto("))
    line = calls[first][len("sendto("):].split(",", 1)[0]
    closed = next(i for i, c in enumerate(calls)
                  if i > first and c.startswith('read(%s, ""' % line) and c.endswith("= 0"))
    return door, calls[:first], calls[closed:]


def naming(calls, name):
    return [c for c in calls if '"%s"' % name in c]


def test_start_and_exit_look_at_each_file_once(tmp_path):
    door, start, exit_ = traced_session(tmp_path)
    listings = [c for c in start if c.startswith("openat(") and "O_DIRECTORY" in c]
    # ZEDEZU.INI and ZEDEZU.RDO (not there: their case variants are looked
    # for), ZEDEZU*.CFG and the sweep of killed writes' temporary files.
    assert len(listings) <= 5, "\n".join(start)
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
