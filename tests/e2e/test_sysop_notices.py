"""The sysop's notices never reach the caller.

A board that runs the door on one pty gives it that pty as standard error
too: a notice written there would be drawn over the caller's game. A board
that runs it on standard input and output may read its standard error and
pass it on to the caller as well. So with the caller on standard input and
output the notices go to ERROR.LOG, unless standard error is a terminal of
its own; with LOG=path they go to that file in every mode.
Two notices are provoked: an unknown word on the command line (always
recorded in ERROR.LOG) and a missing score file beside ZEDEZU.SCO (a notice only).
"""

import os

import pytest

from caller import Caller, game_door, read_pty

SCORE_NOTICE = "ZEDEZU.HSW is missing or unreadable"
WORD_NOTICE = "unknown option BOGUS"


def door_with_notices(tmp_path):
    door = game_door(tmp_path / "door")
    door.write_lines("ZEDEZU.SCO", ["x"])
    return door


def play_to_the_menu_and_hang_up(door, args, line, stderr_is_line=False, stderr=None):
    caller = Caller(door, args, line=line, start=False, stderr=stderr)
    caller.open_line()
    if stderr_is_line:
        caller.stderr_target = caller.handle  # the pty's slave, as the board gives it
    caller.start()
    with caller:
        caller.wait_for("Menu Options:")
        caller.hangup()
        assert caller.wait_exit() == 0
        return caller.text_received(), door.read(".stderr").decode("cp437")


def error_log(door):
    return door.read("ERROR.LOG").decode("cp437") if door.exists("ERROR.LOG") else ""


def test_standard_error_on_the_callers_pty_goes_to_error_log(tmp_path):
    door = door_with_notices(tmp_path)
    screen, _ = play_to_the_menu_and_hang_up(door, ["ZEDEZU.CFG", "BOGUS"], "stdio",
                                             stderr_is_line=True)
    assert "zedezu" not in screen and "ZEDEZU.HSW" not in screen and "BOGUS" not in screen
    log = error_log(door)
    assert log.count("ERROR-" + WORD_NOTICE) == 1, log
    assert "ERROR-" + SCORE_NOTICE in log, log


def test_standard_error_a_pipe_or_file_under_stdio_goes_to_error_log(tmp_path):
    door = door_with_notices(tmp_path)
    screen, err = play_to_the_menu_and_hang_up(door, ["ZEDEZU.CFG", "BOGUS"], "stdio")
    assert err == "" and "BOGUS" not in screen
    log = error_log(door)
    assert log.count("ERROR-" + WORD_NOTICE) == 1, log
    assert "ERROR-" + SCORE_NOTICE in log, log


def test_standard_error_a_terminal_of_its_own_keeps_the_notices(tmp_path):
    door = door_with_notices(tmp_path)
    master, slave = os.openpty()
    try:
        screen, _ = play_to_the_menu_and_hang_up(door, ["ZEDEZU.CFG", "BOGUS"], "stdio", stderr=slave)
        os.close(slave)
        slave = None
        err = read_pty(master)
    finally:
        if slave is not None:
            os.close(slave)
        os.close(master)
    assert "zedezu: " + WORD_NOTICE in err.decode("cp437"), err
    assert "zedezu: " + SCORE_NOTICE in err.decode("cp437")
    assert "BOGUS" not in screen
    assert SCORE_NOTICE not in error_log(door)


def test_standard_error_apart_from_a_socket_line_keeps_the_notices(tmp_path):
    door = door_with_notices(tmp_path)
    _, err = play_to_the_menu_and_hang_up(door, ["ZEDEZU.CFG", "BOGUS"], "env")
    assert "zedezu: " + WORD_NOTICE in err.splitlines()
    assert "zedezu: " + SCORE_NOTICE in err
    assert SCORE_NOTICE not in error_log(door)


@pytest.mark.parametrize("line, stderr_is_line", [("stdio", True), ("stdio", False), ("env", False)])
def test_log_option_takes_the_notices_in_each_mode(tmp_path, line, stderr_is_line):
    door = door_with_notices(tmp_path)
    log_path = tmp_path / "notices.log"
    log_path.write_text("an earlier line\n")
    screen, err = play_to_the_menu_and_hang_up(
        door, ["ZEDEZU.CFG", "BOGUS", "LOG=" + str(log_path)], line, stderr_is_line)
    lines = log_path.read_text().splitlines()
    assert lines[0] == "an earlier line"
    for notice in (WORD_NOTICE, SCORE_NOTICE):
        assert any(("] zedezu: " + notice) in l for l in lines[1:]), lines
    assert "zedezu" not in err and "zedezu" not in screen
    assert SCORE_NOTICE not in error_log(door)
    assert error_log(door).count("ERROR-" + WORD_NOTICE) == 1


# A LOG= file that cannot be opened: the notice says where the notices go
# instead, which depends on the line and on what standard error is.
@pytest.mark.parametrize("line, stderr_is_line, destination",
                         [("stdio", True, "ERROR.LOG"), ("stdio", False, "ERROR.LOG"),
                          ("env", False, "standard error")])
def test_a_log_file_that_cannot_be_opened_names_where_notices_go(tmp_path, line, stderr_is_line, destination):
    door = door_with_notices(tmp_path)
    log_path = tmp_path / "no-such-folder" / "notices.log"
    screen, err = play_to_the_menu_and_hang_up(
        door, ["ZEDEZU.CFG", "LOG=" + str(log_path)], line, stderr_is_line)
    log = error_log(door)
    told = [l for l in log.splitlines() if str(log_path) in l]
    assert len(told) == 1 and told[0].endswith("; notices go to " + destination), log
    assert (SCORE_NOTICE in err) == (destination == "standard error")
    assert str(log_path) not in screen
