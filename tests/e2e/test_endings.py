"""Every way a session ends: each exits 0 with the drop file written back."""

import os
import signal
import time

import pytest

from caller import Caller, DoorDir, door_sys, probe


@pytest.fixture
def door(tmp_path):
    d = DoorDir(tmp_path)
    d.write_lines("DOOR.SYS", door_sys())
    d.config("DOOR.CFG", "DOOR.SYS")
    return d


def printer_toggled(caller):
    caller.wait_for("Command?")
    caller.send("P")
    caller.wait_for("OK P")


def assert_written_back(door):
    lines = door.read_lines("DOOR.SYS")
    assert len(lines) == 31
    assert lines[6] == "Y"  # the printer toggle of this session


def test_quit_with_the_kits_own_goodbye(door):
    with probe(door, ["DOOR.CFG"]) as caller:
        printer_toggled(caller)
        started = time.monotonic()
        caller.send("Q")
        assert caller.wait_exit() == 0
        assert time.monotonic() - started >= 3.0  # three one-second waits
        screen = caller.screen_text()
        assert "Closing Door . . . Click!" in screen
        assert "Returning you to THE TEST BOARD . . . Please wait . . ." in screen
    assert_written_back(door)


# Every signal that would end the process is a lost carrier, as SIGHUP is.
ENDING_SIGNALS = [signal.SIGHUP, signal.SIGTERM, signal.SIGINT, signal.SIGQUIT, signal.SIGUSR1,
                  signal.SIGUSR2, signal.SIGALRM, signal.SIGXCPU]


@pytest.mark.parametrize("how", ["hangup"] + ENDING_SIGNALS,
                         ids=lambda how: getattr(how, "name", how))
def test_line_lost_in_the_middle_of_a_wait(door, how):
    with probe(door, ["DOOR.CFG"]) as caller:
        printer_toggled(caller)
        caller.send("W")
        caller.wait_for("Waiting")
        if how == "hangup":
            caller.hangup()
        else:
            caller.signal(how)
        assert caller.wait_exit(timeout=5) == 0
        if how != "hangup":
            assert "Closing Door" not in caller.screen_text()
    assert_written_back(door)


def test_hangup_while_the_goodbye_is_printed(door):
    with probe(door, ["DOOR.CFG"]) as caller:
        printer_toggled(caller)
        caller.send("Q")
        caller.wait_for("Closing Door")
        caller.hangup()
        assert caller.wait_exit(timeout=5) == 0
    assert_written_back(door)


def test_keyboard_inactivity(door):
    with probe(door, ["DOOR.CFG"]) as caller:
        printer_toggled(caller)
        caller.send("T")
        caller.wait_for("OK T")
        caller.send("C")
        caller.wait_for("Sorry, but your keyboard time has expired!", timeout=6)
        assert caller.wait_exit() == 0
        assert "Thank you for probing the kit." in caller.screen_text()
    assert_written_back(door)


def test_a_log_that_takes_nothing_holds_up_nothing(tmp_path):
    # The board's log (the door's standard error) is a pipe that nobody
    # reads and that is already full; the door's notices must not wait on it.
    door = DoorDir(tmp_path)
    door.copy_examples()
    door.write_lines("DOOR.SYS", door_sys())
    door.config("ZEDEZU.CFG", "DOOR.SYS", extra=[])  # lines 5 to 7 missing: three notices
    log_read, log_write = os.pipe()
    os.set_blocking(log_write, False)
    try:
        while True:
            os.write(log_write, b"x" * 4096)
    except BlockingIOError:
        pass
    os.set_blocking(log_write, True)
    try:
        with Caller(door, ["ZEDEZU.CFG"], stderr=log_write) as caller:
            caller.wait_for("Menu Options:", timeout=8)
            caller.hangup()
            assert caller.wait_exit(timeout=5) == 0
    finally:
        os.close(log_read)
        os.close(log_write)
    assert "Configuration line 5" in door.read("ERROR.LOG").decode("cp437")
