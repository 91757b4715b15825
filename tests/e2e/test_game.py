"""Whole games through a remote caller: the door runs as a board would start
it, with a DOOR.SYS and the example door directory."""

import itertools

import pytest

from caller import Caller, game_door

# Key letters in the order of the colour legend.
KEYS = "BCGOPRSVWY"
SCORE_COLUMN = 71


def door_dir(tmp_path, games="3"):
    return game_door(tmp_path, games)


def start_game(caller):
    caller.wait_for("Menu Options:")
    caller.send("P")
    caller.wait_for("ZAN CHANCE  1")


def try_row(t):
    return 8 + t


def wait_try_done(caller, t):
    """Waits until try t shows its running score; answers (exact, colour)."""
    row = try_row(t)
    caller._until(lambda: caller.row(row)[SCORE_COLUMN - 1:].strip() != "", 10,
                  "the score of try %d" % t)
    exact = colour = 0
    for col in range(57, 70):
        cell = caller.cell(row, col)
        if cell.data == "*":
            if cell.fg == "red":
                exact += 1
            elif cell.fg == "green":
                colour += 1
    return exact, colour


def stars(code, guess):
    exact = sum(1 for g, c in zip(guess, code) if g == c)
    return exact, len(set(guess) & set(code)) - exact


def test_a_full_game_is_scored_recorded_and_written_to_the_bulletins(tmp_path):
    door = door_dir(tmp_path)
    with Caller(door, ["ZEDEZU.CFG"]) as caller:
        start_game(caller)
        assert "Game  1 of 3" in caller.row(6)
        # Play by keeping only the codes that agree with every answer so far.
        candidates = list(itertools.permutations(KEYS, 4))
        score, solved_on = 0, None
        for t in range(1, 11):
            guess = candidates[0]
            caller.send("".join(guess).lower() if t % 2 else "".join(guess))
            exact, colour = wait_try_done(caller, t)
            row = caller.row(try_row(t))
            assert row[17] == str(t % 10) and row[:15] == "     ZAN CHANCE"
            if exact == 4:
                score += 500 * (11 - t)
                solved_on = t
            else:
                score += 100 * exact + 25 * colour
            assert row[SCORE_COLUMN - 1:].rstrip() == " %d" % score
            if solved_on:
                break
            candidates = [c for c in candidates if stars(c, guess) == (exact, colour)]
        if solved_on:
            caller.wait_for("Score:  %d" % score)
            expected = score
        else:
            caller.wait_for("SYSOP WINS!!!")
            expected = 0
        caller.wait_for("SELECT:")
        caller.send("Q")
        caller.wait_for("THANK YOU FOR PLAYING")
        caller.send("x")
        assert caller.wait_exit() == 0
    assert "Thank you for using QOR Software..." in caller.text_received()
    scores = door.read_lines("ZEDEZU.SCO")
    assert scores[0] == " %d " % expected
    if expected:
        assert door.read_lines("ZEDEZU.SCR")[:2] == ["JOHN SMITH", "%4d" % expected]
        assert "JOHN SMITH" in door.read("ZANBULL.TXT").decode("cp437")
    assert door.read("ZANBULLC.TXT").startswith(b"@CLS@@X07")


# A caller may type far ahead (a paste, a script): more than the receive ring
# holds must wait on the line, not be lost.
@pytest.mark.parametrize("ahead", ["RG", "RG" + "x" * 8192], ids=["typed", "pasted"])
def test_the_quit_key_ends_the_door_without_recording(tmp_path, ahead):
    door = door_dir(tmp_path)
    with Caller(door, ["ZEDEZU.CFG"]) as caller:
        start_game(caller)
        caller.send(ahead + "!")
        caller.wait_for("THANK YOU FOR PLAYING")
        assert "SysOp's Choice" not in caller.text_received()
        caller.send("x")
        assert caller.wait_exit() == 0
    assert door.read_lines("ZEDEZU.SCO") == [" 0 "] * 10
    assert not door.exists("ZANBULL.TXT")
    assert not door.exists("ZANBULLC.TXT")


def solve_game(caller):
    """Starts a game and solves it (nine tries at the most); answers the
    score the game ends with."""
    start_game(caller)
    candidates = list(itertools.permutations(KEYS, 4))
    score = 0
    for t in range(1, 11):
        guess = candidates[0]
        caller.send("".join(guess))
        exact, colour = wait_try_done(caller, t)
        if exact == 4:
            score += 500 * (11 - t)
            break
        score += 100 * exact + 25 * colour
        candidates = [c for c in candidates if stars(c, guess) == (exact, colour)]
    return score


# The end of a game reaches the caller before its result is recorded: a
# caller who goes the moment the score shows still has it in the top ten.
@pytest.mark.parametrize("how", ["line closed", "SIGHUP"])
def test_a_result_is_recorded_when_the_caller_goes_as_the_score_shows(tmp_path, how):
    door = door_dir(tmp_path)
    with Caller(door, ["ZEDEZU.CFG"]) as caller:
        score = solve_game(caller)
        caller.wait_for("Score:  %d" % score)
        if how == "SIGHUP":
            caller.signal()
        else:
            caller.hangup()
        assert caller.wait_exit() == 0
    assert door.read_lines("ZEDEZU.SCO")[0] == " %d " % score
    assert door.read_lines("ZEDEZU.SCR")[:2] == ["JOHN SMITH", "%4d" % score]


@pytest.mark.parametrize("configured,allowed", [("0", 0), ("2.5", 2)])
def test_the_games_limit(tmp_path, configured, allowed):
    door = door_dir(tmp_path, games=configured)
    with Caller(door, ["ZEDEZU.CFG"]) as caller:
        caller.wait_for("Menu Options:")
        for game in range(1, allowed + 1):
            caller.send("P")
            caller.wait_for("Game  %d of %s" % (game, configured))
            caller.send("BBBB" * 10)  # ten rejected guesses end the game
            caller.wait_for("SYSOP WINS!!!")
            caller.wait_for("SELECT:")
        caller.send("P")
        caller.wait_for("You have played the maximum number of games allowed today")
        assert "ZAN GAME BOARD" not in caller.screen_text()
        caller.send("x")
        caller.wait_for("THANK YOU FOR PLAYING")
        caller.send("x")
        assert caller.wait_exit() == 0
    assert not door.exists("ZANBULL.TXT")
