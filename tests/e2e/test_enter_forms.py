"""Enter as boards pass it on: CR, LF (a board's pty maps CR to LF until the
door makes it raw), CR LF and CR NUL are each one Enter at the main menu
and at a "SELECT:" prompt, on a socket and on a pty as standard input and
output. Enter plays there; any other key would open the instructions (main
menu) or leave the door (under the scoreboard)."""

import pytest

from caller import Caller, game_door

FORMS = {"CR": b"\r", "LF": b"\n", "CR LF": b"\r\n", "CR NUL": b"\r\x00"}


@pytest.mark.parametrize("line", ["env", "stdio"])
@pytest.mark.parametrize("form", sorted(FORMS))
@pytest.mark.parametrize("prompt", ["main menu", "SELECT:"])
def test_each_form_of_enter_starts_one_game(tmp_path, line, form, prompt):
    door = game_door(tmp_path / "door")
    with Caller(door, ["ZEDEZU.CFG"], line=line) as caller:
        caller.wait_for("Menu Options:")
        if prompt == "SELECT:":
            caller.send("S")
            caller.wait_for("SELECT:")
        caller.sock.sendall(FORMS[form])
        caller.wait_for("ZAN CHANCE  1")
        caller.pump(0.3)
        text = caller.text_received()
        assert "THE IDEA" not in text  # no instructions
        assert "THANK YOU FOR PLAYING" not in text
        assert caller.proc.poll() is None
        assert "ZAN CHANCE  1" in caller.screen_text()
        caller.hangup()
        assert caller.wait_exit() == 0


@pytest.mark.parametrize("line", ["env", "stdio"])
def test_an_enter_typed_for_the_board_before_the_door_starts_is_dropped(tmp_path, line):
    """A board that starts the door on its menu's digit hands the Enter typed
    after it on to the door's line: the caller still gets the main menu."""
    door = game_door(tmp_path / "door")
    caller = Caller(door, ["ZEDEZU.CFG"], line=line, start=False)
    caller.open_line()
    caller.sock.sendall(b"\r\n")
    caller.start()
    with caller:
        caller.wait_for("Menu Options:")
        caller.pump(0.5)
        assert "ZAN CHANCE" not in caller.text_received()
        caller.sock.sendall(b"\r")
        caller.wait_for("ZAN CHANCE  1")
