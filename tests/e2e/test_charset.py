"""Callers on UTF-8 terminals: CHARSET=UTF-8 draws the same screens as a
CP437 caller sees, a real UTF-8 terminal (a tmux pane) shows each screen on a
clean page, and CHARSET=AUTO asks the caller's terminal which it is."""

import re
import time

import pytest

from caller import Caller, DoorDir, LocalConsole, door_sys, game_door, probe

SCREENS = ("title", "board", "scoreboard")


def cells(caller):
    """Every cell of the caller's screen: character and attributes."""
    screen = caller.term.screen
    return [[tuple(screen.buffer[row][col]) for col in range(screen.columns)]
            for row in range(screen.lines)]


def play_through(caller):
    """The title, a board, a lost game and the scoreboard; answers the
    caller's screen at each of the three, then leaves the door."""
    shots = {}
    caller.wait_for("Menu Options:")
    time.sleep(0.2)  # the whole screen, not just its last row
    caller.pump(0.1)
    shots["title"] = cells(caller)
    caller.send("P")
    caller.wait_for("ZAN CHANCE  1")
    caller.pump(0.2)
    shots["board"] = cells(caller)
    caller.send("BBBB" * 10)
    caller.wait_for("SELECT:")
    caller.send("S")
    caller.wait_for("ZAN SCOREBOARD")
    caller.wait_for("SELECT:")
    caller.pump(0.2)
    shots["scoreboard"] = cells(caller)
    caller.send("Q")
    caller.wait_for("THANK YOU FOR PLAYING")
    caller.send("x")
    assert caller.wait_exit() == 0
    return shots


def test_a_utf8_caller_sees_every_screen_as_a_cp437_caller_does(tmp_path):
    with Caller(game_door(tmp_path / "cp437"), ["ZEDEZU.CFG"]) as caller:
        cp437 = play_through(caller)
        cp437_bytes = caller.received
    with Caller(game_door(tmp_path / "utf8"), ["ZEDEZU.CFG", "CHARSET=UTF-8"],
                encoding="utf-8") as caller:
        utf8 = play_through(caller)
        utf8_bytes = caller.received
    for name in SCREENS:
        for row, (want, got) in enumerate(zip(cp437[name], utf8[name]), 1):
            assert got == want, "%s, row %d" % (name, row)
    # The screens are drawn with blocks and frames, and no form feed is sent.
    assert any(cell[0] == "\u2588" for row in cp437["title"] for cell in row)
    assert any(cell[0] == "\u2580" for row in cp437["board"] for cell in row)
    assert any(cell[0] == "\u2550" for row in cp437["scoreboard"] for cell in row)
    assert b"\x0c" in cp437_bytes and b"\x0c" not in utf8_bytes
    assert utf8_bytes.count(b"\x1b[2J\x1b[H") == cp437_bytes.count(b"\x0c")
    assert max(cp437_bytes) >= 0x80  # CP437 bytes as they always were
    utf8_bytes.decode("utf-8")  # and nothing but UTF-8 for the other


def test_utf8_keys_are_read_as_cp437_and_hostile_bytes_do_nothing(tmp_path):
    door = DoorDir(tmp_path)
    door.write_lines("DOOR.SYS", door_sys())
    door.config("DOOR.CFG", "DOOR.SYS")
    with probe(door, ["DOOR.CFG", "CHARSET=UTF8"], encoding="utf-8") as caller:
        caller.wait_for("Command?")
        # Malformed, overlong, unmapped and 4-byte sequences, then the
        # glyphs of Escape and Enter: none of them is a key.
        caller.send(b"\xc0\x80\xe0\x80\xaf\xed\xa0\x80\x80\xbf\xf4\x90\x80\x80\xf0\x9f\x98\x80"
                    b"\xfe\xff\xe2\x86\x90\xe2\x99\xaa\xe2\x82\xac")
        caller.send(b"\xe2\x96")  # a key cut in two reads
        time.sleep(0.2)
        caller.send(b"\x88")
        caller.wait_for("OK \u2588")
        screen = caller.wait_for("Command?")
        assert screen.count("OK") == 1
        caller.send("q")
        assert caller.wait_exit() == 0


@pytest.mark.parametrize("encoding,answers,chosen", [
    ("utf-8", True, "UTF-8"),   # reports column 2 after the zero-width space
    ("cp437", True, "CP437"),   # showed three glyphs: column 4
    ("cp437", False, "CP437"),  # never answers: CP437 after a second
])
def test_the_probe_asks_the_terminal(tmp_path, encoding, answers, chosen):
    door = DoorDir(tmp_path)
    door.write_lines("DOOR.SYS", door_sys())
    door.config("DOOR.CFG", "DOOR.SYS")
    with probe(door, ["DOOR.CFG", "CHARSET=AUTO"], encoding=encoding, answers=answers) as caller:
        # Typed while the probe waits (what came before the door's first
        # bytes was typed for the board, and is dropped).
        caller.wait_for_bytes(b"\x1b[6n")
        caller.send("p")
        started = time.monotonic()
        caller.wait_for("OK P")
        waited = time.monotonic() - started
        assert door.probe_state()["charset"] == chosen
        assert caller.received.startswith(b"\r\xef\xbb\xbf\x1b[6n\r   \r")
        assert "\u2229" not in caller.screen_text()  # the probe's glyphs are erased
        assert "R" not in caller.screen_text().replace("Command?", "").replace("OK P", "")
        assert waited >= 0.9 if not answers else waited < 0.9
        caller.send("q")
        assert caller.wait_exit() == 0


def tmux_caller(door, args):
    """The door's line is the standard input and output of a tmux pane: the
    pane is the caller's (UTF-8) terminal."""
    return LocalConsole(door, args, env={"ZEDEZU_COM1": "stdio"})


def assert_clean_board(screen):
    """The board's frame and first try on an otherwise empty page."""
    lines = screen.split("\n")
    assert lines[0].startswith("\u2588Blue\u2588")
    assert re.fullmatch("\u2588\u2580{70,}\u2588", lines[1]), lines[1]
    assert "ZAN GAME BOARD" in lines[2]
    assert re.fullmatch("\u2588\u2584{70,}\u2588", lines[3]), lines[3]
    assert lines[8] == "     ZAN CHANCE  1"
    assert not any(lines[9:]), screen


@pytest.mark.parametrize("charset", ["CHARSET=UTF-8", "CHARSET=AUTO"])
def test_a_utf8_terminal_shows_a_clean_board_after_each_clear(tmp_path, charset):
    door = game_door(tmp_path)
    with tmux_caller(door, ["ZEDEZU.CFG", charset]) as pane:
        title = pane.wait_for("Menu Options:")
        assert "\u2588" in title and "\u00e2" not in title
        pane.type("P")
        assert_clean_board(pane.wait_for("ZAN CHANCE  1"))
        pane.type("BBBB" * 10)
        pane.wait_for("SELECT:")
        pane.type("P")
        board = pane.wait_for("Game  2 of 3")
        assert_clean_board(board)
        assert "SYSOP WINS" not in board
        pane.type("BBBB" * 10)
        pane.wait_for("SELECT:")
        pane.type("Q")
        pane.wait_for("THANK YOU FOR PLAYING")
        pane.type("x")
        assert pane.wait_exit() == 0
