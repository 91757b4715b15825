"""Plain play through a remote caller: a caller without ANSI, a door that
allows plain play, and a solver that reads only the text the caller received
(the feedback lines), never the screen's cells or colours."""

import itertools
import re

from caller import Caller, door_sys, game_door
from test_game import KEYS, stars

NAMES = {"B": "Blue", "C": "Cyan", "G": "Green", "O": "Orange", "P": "Pink", "R": "Red",
         "S": "Silver", "V": "Violet", "W": "White", "Y": "Yellow"}
LETTERS = {name: key for key, name in NAMES.items()}
TRY_LINE = re.compile(r"^Try (\d+): ([A-Za-z ]+): (\d) placed, (\d) colour only\. Score (\d+)\.$")
REVEAL = re.compile(r"^SysOp's Choice: ([A-Za-z ]+)\. (Score: (\d+)\.|SYSOP WINS!!!)$")


def plain_door(tmp_path, ini="[play]\r\nplain = allow\r\n", graphics="NG"):
    door = game_door(tmp_path)
    door.write_lines("DOOR.SYS", door_sys({20: graphics}))
    if ini is not None:
        door.write("ZEDEZU.INI", ini)
    return door


class Reader:
    """The caller's received text as lines, read from where it was last read."""

    def __init__(self, caller):
        self.caller = caller
        self.at = 0

    def lines(self):
        text = self.caller.received.decode("ascii", errors="replace")
        return text.split("\r\n")[:-1]  # the last piece is not a whole line yet

    def next_match(self, pattern):
        """Waits for the next whole line matching pattern; answers its match."""
        found = []

        def seen():
            lines = self.lines()
            for i in range(self.at, len(lines)):
                m = pattern.match(lines[i])
                if m:
                    found.append(m)
                    self.at = i + 1
                    return True
            return False

        self.caller._until(seen, 10, "a line matching %s" % pattern.pattern)
        return found[0]


def assert_plain(data):
    """Printable ASCII, CR and LF only, and no line longer than 79."""
    bad = sorted({b for b in data if not (32 <= b <= 126 or b in (10, 13))})
    assert not bad, "bytes outside plain text: %r" % bad
    for line in data.split(b"\r\n"):
        assert len(line) <= 79, line


def test_a_plain_game_is_won_by_reading_the_feedback_lines(tmp_path):
    door = plain_door(tmp_path)
    with Caller(door, ["ZEDEZU.CFG"]) as caller:
        reader = Reader(caller)
        caller.wait_for_bytes(b"Menu Options:")
        caller.send("P")
        candidates = list(itertools.permutations(KEYS, 4))
        score, solved_on = 0, None
        for t in range(1, 11):
            guess = candidates[0]
            caller.send("".join(guess))
            m = reader.next_match(TRY_LINE)
            assert int(m.group(1)) == t
            assert m.group(2).split() == [NAMES[k] for k in guess]
            exact, colour = int(m.group(3)), int(m.group(4))
            assert (exact, colour) != (3, 1)
            score += 500 * (11 - t) if exact == 4 else 100 * exact + 25 * colour
            assert int(m.group(5)) == score
            if exact == 4:
                solved_on = t
                break
            candidates = [c for c in candidates if stars(c, guess) == (exact, colour)]
        assert solved_on, "a consistent guesser solves within ten tries"
        reveal = reader.next_match(REVEAL)
        assert [LETTERS[n] for n in reveal.group(1).split()] == list(candidates[0])
        assert int(reveal.group(3)) == score
        caller.wait_for_bytes(b"SELECT:")
        caller.send("S")
        caller.wait_for_bytes(b" 1. JOHN SMITH, %d\r\n" % score)
        caller.send("Q")
        caller.wait_for_bytes(b"THANK YOU FOR PLAYING")
        caller.send("x")
        assert caller.wait_exit() == 0
        assert_plain(caller.received)
    assert door.read_lines("ZEDEZU.SCO")[0] == " %d " % score
    assert door.read_lines("ZEDEZU.SCR")[:2] == ["JOHN SMITH", "%4d" % score]
    assert door.read_lines("DOOR.SYS")[19] == "NG"  # the board's flag goes back unchanged


def test_a_lost_plain_game_scores_nothing_and_the_tries_can_be_heard_again(tmp_path):
    door = plain_door(tmp_path)
    with Caller(door, ["ZEDEZU.CFG"]) as caller:
        reader = Reader(caller)
        caller.wait_for_bytes(b"Menu Options:")
        caller.send("P")
        caller.send("BBGR" * 9 + "RG?")
        caller.wait_for_bytes(b"Try 10 so far: Red Green.\r\n")
        lines = reader.lines()
        heard = lines[lines.index("Try 10 of 10, peg 3: ") + 1:]
        assert heard[:9] == ["Try %d: Blue Blue Green Red: DUPE COLORS, no points. Score 0." % t
                             for t in range(1, 10)]
        caller.send("RG")
        reveal = reader.next_match(REVEAL)
        assert reveal.group(2) == "SYSOP WINS!!!"
        assert len(reveal.group(1).split()) == 4
        caller.wait_for_bytes(b"SELECT:")
        caller.send("Q")
        caller.wait_for_bytes(b"THANK YOU FOR PLAYING")
        caller.send("x")
        assert caller.wait_exit() == 0
        assert_plain(caller.received)
    assert door.read_lines("ZEDEZU.SCO") == [" 0 "] * 10


def turned_away(tmp_path, ini):
    door = plain_door(tmp_path, ini=ini)
    with Caller(door, ["ZEDEZU.CFG"]) as caller:
        caller.wait_for_bytes(b"ANSI Color is required")
        caller.send("x")
        caller.wait_for_bytes(b"THANK YOU FOR PLAYING")
        caller.send("y")
        assert caller.wait_exit() == 0
        return caller.received


def test_without_plain_play_a_caller_without_ansi_is_turned_away_byte_for_byte(tmp_path):
    without = turned_away(tmp_path / "none", None)
    assert b"ERROR:  ANSI Color is required for this door..." in without
    assert b"Thank you for using QOR Software" not in without
    for ini in ("[play]\r\n", "[play]\r\nplain = off\r\nletters = on\r\n"):
        assert turned_away(tmp_path / str(len(ini)), ini) == without
