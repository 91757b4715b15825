"""The command line and the start-up failures, seen from outside."""

import os
import subprocess

import pytest

from caller import DoorDir, LocalConsole, callinfo, door_sys, probe, probe_binary, read_pty

RED, YELLOW, RESET = b"\x1b[1;31;40m", b"\x1b[1;33;40m", b"\x1b[0m\n"
EXAMPLES = (YELLOW + b"Example: DOOR DOORCONF.CFG        (for local or remote use)" + RESET +
            YELLOW + b"         DOOR DOORCONF.CFG LOCAL  (for local mode use)" + RESET)


@pytest.fixture
def door(tmp_path):
    return DoorDir(tmp_path)


def started(door, args, port=1):
    """Starts the probe, answers its record of the session, and quits."""
    with probe(door, args, port=port) as caller:
        caller.wait_for("Command?")
        state = door.probe_state()
        caller.send("CQ")
        assert caller.wait_exit() == 0
        return state


def test_dos_paths_and_case(door):
    (door.path / "bbs").mkdir()
    door.write_lines("bbs/door.sys", door_sys())
    door.config("door.cfg", "C:BBS\\DOOR.SYS")
    state = started(door, ["door.cfg", "irq=5", "addr=&h2e8", "locked:38400"])
    assert state["dropType"] == "DOORSYS"
    assert (state["irqOption"], state["addressOption"]) == ("IRQ=5", "ADDR=&H2E8")
    assert (state["lockedRate"], state["rate"]) == ("38400", "38400")
    assert state["networkMode"] == "1"
    assert door.read_lines("bbs/door.sys")[1] == " 2400 "  # line 2 as the board wrote it


def test_type_option_wins_over_the_name(door):
    door.write_lines("DOOR.SYS", callinfo())
    door.config("X.CFG", "DOOR.SYS")
    state = started(door, ["X.CFG", "WILDCAT"])
    assert state["dropType"] == "WILDCAT"
    assert door.read_lines("DOOR.SYS")[27] == "REMOTE"


def test_configuration_line_five_is_left_for_the_game(door):
    door.write_lines("DOOR.SYS", door_sys())
    door.config("X.CFG", "DOOR.SYS", extra=["GAME ITEM, WITH A COMMA"])
    assert started(door, ["X.CFG"])["configLine5"] == "GAME ITEM, WITH A COMMA"


@pytest.mark.parametrize("args, out", [
    ([], RED + b"No configuration file given!" + RESET + EXAMPLES),
    (["local"], RED + b"Must still include a configuration file for local mode use!" + RESET +
     EXAMPLES),
    (["none.cfg", "LOCAL"], RED + b"Configuration file ( NONE.CFG ) not found!" + RESET),
])
def test_usage_failures_on_the_plain_console(door, args, out):
    # On a terminal in colour; into a file (a board's log) as plain lines.
    master, slave = os.openpty()
    try:
        proc = subprocess.run([str(probe_binary())] + args, cwd=door.path, stdin=subprocess.DEVNULL,
                              stdout=slave, stderr=subprocess.DEVNULL, timeout=20)
        os.close(slave)
        slave = -1
        shown = read_pty(master)
    finally:
        os.close(master)
        if slave >= 0:
            os.close(slave)
    assert proc.returncode == 0
    assert shown == out.replace(b"\n", b"\r\n")
    with probe(door, args) as caller:
        assert caller.wait_exit() == 0
        assert caller.stdout() == out.replace(RED, b"").replace(YELLOW, b"").replace(RESET, b"\n")
        assert caller.received == b""


@pytest.mark.parametrize("setup, args, notice", [
    (lambda d: d.config("X.CFG", "C:\\BBS\\DOOR.SYS"), ["X.CFG"],
     "Could not find ( C:\\BBS\\DOOR.SYS )!"),
    (lambda d: d.write_lines("X.CFG", ["DOOR.SYS", "BOARD"]), ["X.CFG"],
     "Configuration file ( X.CFG ) ends after line 2; line 3 must give the sysop's first name!"),
    (lambda d: (d.write_lines("DOOR.SYS", door_sys()[:20]), d.config("X.CFG", "DOOR.SYS")),
     ["X.CFG"], "ends after line 20; DOOR.SYS needs 31 lines!"),
    (lambda d: (d.write_lines("DOOR.SYS", door_sys()), d.config("X.CFG", "DOOR.SYS")),
     ["X.CFG", "IRQ=16", "ADDR=&H2E8"], "Not able to set new IRQ and Address"),
    (lambda d: (d.write_lines("DOOR.SYS", door_sys({2: "0"})), d.config("X.CFG", "DOOR.SYS")),
     ["X.CFG"], "Error -2 opening comm port"),
])
def test_failures_tell_the_sysop_and_end_normally(door, setup, args, notice):
    setup(door)
    before = {p.name: p.read_bytes() for p in door.path.iterdir() if p.is_file()}
    with probe(door, args) as caller:
        assert caller.wait_exit() == 0
        assert notice in caller.stderr().decode("cp437")
        assert caller.received == b""
    for name, data in before.items():
        assert door.read(name) == data


def drop_file_and_config(overrides=None):
    return lambda d: (d.write_lines("DOOR.SYS", door_sys(overrides)), d.config("X.CFG", "DOOR.SYS"))


# A sysop who starts the door at a terminal: once the door has given the
# terminal back, the reason it ended is still there to read.
@pytest.mark.parametrize("setup, args, line, notice", [
    (lambda d: d.config("X.CFG", "C:\\BBS\\DOOR.SYS"), ["X.CFG"], None,
     "Could not find ( C:\\BBS\\DOOR.SYS )!"),
    (lambda d: d.write_lines("X.CFG", ["DOOR.SYS", "BOARD"]), ["X.CFG"], None,
     "Configuration file ( X.CFG ) ends after line 2; line 3 must give the sysop's first name!"),
    (drop_file_and_config(), ["X.CFG", "IRQ=16", "ADDR=&H2E8"], None,
     "Not able to set new IRQ and Address"),
    (drop_file_and_config({2: "0"}), ["X.CFG"], "/dev/null", "Error -2 opening comm port"),
    (drop_file_and_config(), ["X.CFG"], "/nonexistent/tty", "Error -9 opening comm port"),
    (lambda d: (d.write_lines("DOOR.SYS", door_sys()), d.config("ZEDEZU.CFG", "DOOR.SYS")),
     ["ZEDEZU.CFG", "GAME"], "pty",
     "Missing ZEDEZU.INS in the door directory; see ERROR.LOG."),
], ids=["drop file", "configuration", "irq", "rate", "no line", "game file"])
def test_the_reason_stays_on_the_terminal(door, setup, args, line, notice):
    setup(door)
    env = {"ZEDEZU_COM1": line} if line else {}
    if line == "pty":  # a caller's line that stays up
        pty = os.openpty()
        env["ZEDEZU_COM1"] = os.ttyname(pty[1])
    binary = None if args[-1] == "GAME" else probe_binary()
    with LocalConsole(door, args[:-1] if binary is None else args, binary=binary, env=env,
                      hold=True) as console:
        assert console.wait_exit() == 0
        shown = "".join(console.screen_text().split())  # long lines wrap
        assert "".join(("zedezu: " + notice).split()) in shown
    if line == "pty":
        for fd in pty:
            os.close(fd)
