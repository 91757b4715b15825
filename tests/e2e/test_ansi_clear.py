"""CLS=ANSI behind a board that translates glyphs but not the form feed.

Such a board (Synchronet's Standard I/O, ENiGMA½ declared CP437, each with a
UTF-8 caller) turns every CP437 glyph into UTF-8 and passes control bytes on
as they are, so the door's form feed reaches a terminal that takes it for a
line feed, and each screen is drawn under the last. With CLS=ANSI the door
clears with ESC [2J ESC [H instead, which every ANSI terminal obeys.
"""

import pyte
import pytest

from caller import COLS, ROWS, Caller, game_door


def behind_the_translator(received):
    """The caller's UTF-8 screen: CP437 glyphs as Unicode (Python's cp437
    keeps bytes below 32 as the same controls), then a terminal that takes a
    form feed for a line feed, as pyte and xterm do."""
    screen = pyte.Screen(COLS, ROWS)
    pyte.Stream(screen).feed(received.decode("cp437").encode("utf-8").decode("utf-8"))
    return "\n".join(screen.display)


@pytest.mark.parametrize("cls, cleared", [([], False), (["CLS=ANSI"], True), (["cls=ff"], False)])
def test_each_screen_is_cleared_only_with_the_ansi_clear(tmp_path, cls, cleared):
    door = game_door(tmp_path / "door")
    with Caller(door, ["ZEDEZU.CFG"] + cls) as caller:
        caller.wait_for("Menu Options:")
        caller.send("S")  # the scoreboard, a screen of its own
        caller.wait_for("SELECT:")
        received = caller.received
        caller.hangup()
        assert caller.wait_exit() == 0
    assert (b"\x1b[2J\x1b[H" in received) == cleared
    assert (b"\x0c" in received) != cleared
    screen = behind_the_translator(received)
    assert "SELECT:" in screen
    # The title screen's menu line is gone from the scoreboard's screen only
    # when the clear worked.
    assert ("Menu Options:" not in screen) == cleared, screen
