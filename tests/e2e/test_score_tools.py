"""The sysop's score tools on the built door: --scores (text and JSON),
--reset-scores (with its backup), --rename-player and --remove-player, each
on a fixture set in a door directory with [web] set; a tool run while a
caller's result is being recorded; damaged score files."""

import fcntl
import itertools
import json
import os
import subprocess

from caller import Caller, door_binary, roll_day_today
from test_game import KEYS, start_game, stars, wait_try_done
from test_web_scores import web_door

BULLETIN = "ZANBULL.TXT"


def tool(door, *words):
    environment = {k: v for k, v in os.environ.items() if not k.startswith("ZEDEZU_COM")}
    result = subprocess.run([str(door_binary())] + list(words), cwd=door.path, env=environment,
                            stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
    return result.returncode, result.stdout.decode("utf-8"), result.stderr.decode("utf-8")


def names_in(door):
    return door.read_lines("ZEDEZU.SCR")[0::2]


def snapshot(door):
    return {p.relative_to(door.path): p.read_bytes() for p in door.path.rglob("*") if p.is_file()}


def test_scores_as_text_and_as_json_change_nothing(tmp_path):
    door = web_door(tmp_path)
    door.write("ZEDEZU.HSW", "ANN\r\n 3900 \r\n %d \r\n" % roll_day_today())
    before = snapshot(door)
    status, out, err = tool(door, "--scores", "ZEDEZU.CFG")
    assert (status, err) == (0, "")
    lines = out.splitlines()
    assert lines[0] == "QOR*ZAN DOOR scores: THE TEST BOARD"
    assert lines[3:6] == [" 1. <script>alert(1)</script> 4000", ' 2. "><img src=x onerror=alert(2)> 3000',
                          " 3. J\u00c4GER & SON'S             2000"]
    assert lines[-2:] == ["Best of the previous period: ANN (3900)", "All-time high: <b>BOLD</b> (4500, 2026-12-01)"]
    status, out, err = tool(door, "--scores", "ZEDEZU.CFG", "--json")
    assert status == 0
    scores = json.loads(out)
    assert scores["format"] == "zedezu-scores" and [e["rank"] for e in scores["entries"]] == [1, 2, 3]
    assert scores["previous_best"] == {"name": "ANN", "score": 3900, "score_text": "3900"}
    after = snapshot(door)
    assert {k: v for k, v in after.items() if not k.name.startswith("ZEDEZU.LC")} == before


def test_rename_and_remove_change_every_record_and_rewrite_the_web_files_and_bulletins(tmp_path):
    door = web_door(tmp_path)
    door.write("ZEDEZU.HSW", ("j\u00e4ger & son's\r\n 100 \r\n %d \r\n" % roll_day_today()).encode("cp437"))
    status, out, err = tool(door, "--rename-player", "ZEDEZU.CFG", "J\u00e4GER & SON'S", "SMITH")
    assert (status, out, err) == (0, "\"J\u00e4GER & SON'S\" is now \"SMITH\" in 2 records.\n", "")
    assert names_in(door)[:3] == ["<script>alert(1)</script>", "\"><img src=x onerror=alert(2)>", "SMITH"]
    assert door.read_lines("ZEDEZU.HSW")[0] == "SMITH"
    assert "SMITH" in door.read(BULLETIN).decode("cp437")
    assert [e["name"] for e in json.loads(door.read("scores.json"))["entries"]][2] == "SMITH"
    assert ">SMITH</td>" in door.read("site/index.html").decode("utf-8")

    status, out, err = tool(door, "--remove-player", "ZEDEZU.CFG", "<SCRIPT>ALERT(1)</SCRIPT>")
    assert (status, err) == (0, "")
    assert names_in(door)[:3] == ["\"><img src=x onerror=alert(2)>", "SMITH", "ZAN Challenger"]
    assert door.read_lines("ZEDEZU.SCO")[:3] == [" 3000 ", " 2000 ", " 0 "]
    assert "alert(1)" not in door.read("site/top.inc.html").decode("utf-8")

    before = snapshot(door)
    for words in (["--remove-player", "ZEDEZU.CFG", "NOBODY"], ["--rename-player", "ZEDEZU.CFG", "NOBODY", "X"]):
        status, out, err = tool(door, *words)
        assert status == 1 and out == "" and 'no record holds the name "NOBODY"' in err
    assert snapshot(door) == before


def test_reset_keeps_a_dated_backup_and_the_highs_unless_all(tmp_path):
    door = web_door(tmp_path)
    roll = " %d " % roll_day_today()
    door.write("ZEDEZU.HSW", "ANN\r\n3900\r\n%s\r\n" % roll)
    old = {name: door.read(name) for name in ("ZEDEZU.SCO", "ZEDEZU.SCR", "ZEDEZU.HSC", "ZEDEZU.HSW")}
    status, out, err = tool(door, "--reset-scores", "ZEDEZU.CFG")
    assert status == 0 and err == ""
    folder = out.split("the old score files are in ")[1].rstrip(".\n")
    assert folder.startswith("backup-") and len(folder) == len("backup-YYYYMMDD-HHMMSS")
    assert {name: door.read(os.path.join(folder, name)) for name in old} == old
    assert door.read_lines("ZEDEZU.SCO") == [" 0 "] * 10
    assert door.read("ZEDEZU.HSC") == old["ZEDEZU.HSC"]
    assert door.read_lines("ZEDEZU.HSW") == ["ANN", "3900", roll]  # the period's end stays
    assert json.loads(door.read("scores.json"))["entries"] == []

    status, out, err = tool(door, "--reset-scores", "ZEDEZU.CFG", "--all")
    assert status == 0
    second = out.split("the old score files are in ")[1].rstrip(".\n")
    assert second != folder and door.read(os.path.join(second, "ZEDEZU.HSC")) == old["ZEDEZU.HSC"]
    assert door.read_lines("ZEDEZU.HSC")[:2] == ["NEW GAME", "0"]
    assert door.read_lines("ZEDEZU.HSW") == ["NEW GAME", "0", roll]
    scores = json.loads(door.read("scores.json"))
    assert scores["all_time"] is None and scores["previous_best"] is None


def test_damaged_score_files_are_reported_as_the_door_does_and_not_made_worse(tmp_path):
    door = web_door(tmp_path)
    door.write("ZEDEZU.SCO", " 4000 \r\nrubbish\r\n 2000 \r\n" + " 0 \r\n" * 7)
    before = snapshot(door)
    status, out, err = tool(door, "--scores", "ZEDEZU.CFG")
    assert status == 0
    assert "zedezu: ZEDEZU.SCO: line 2 is not a number; such scores are taken from ZEDEZU.SCR" in err
    assert '2. "><img src=x onerror=alert(2)> 3000' in out  # taken from ZEDEZU.SCR, as the door does
    assert {k: v for k, v in snapshot(door).items() if not k.name.startswith("ZEDEZU.LC")} == before

    status, out, err = tool(door, "--rename-player", "ZEDEZU.CFG", "NOBODY", "X")
    assert status == 1 and "the file as found is kept as ZEDEZU.SCO.BAD" in err
    assert door.read("ZEDEZU.SCO") == before[door.file("ZEDEZU.SCO").relative_to(door.path)]
    status, out, err = tool(door, "--remove-player", "ZEDEZU.CFG", "J\u00c4GER & SON'S")
    assert status == 0
    assert door.read_lines("ZEDEZU.SCO")[:3] == [" 4000 ", " 3000 ", " 0 "]  # repaired, nothing lost
    assert door.read("ZEDEZU.SCO.BAD") == before[door.file("ZEDEZU.SCO").relative_to(door.path)]


def next_guess(codes, candidates):
    """The first candidate, except that with a few candidates left the guess is
    the code that cannot win and tells them apart best, so that the game comes
    down to one code before the winning guess (the guess the test holds the
    lock for)."""
    if 1 < len(candidates) <= 60:
        left = set(candidates)
        best, classes = candidates[0], 1
        for code in codes:
            if code in left:
                continue
            n = len({stars(c, code) for c in candidates})
            if n > classes:
                best, classes = code, n
            if n == len(candidates):
                break
        return best
    return candidates[0]


def test_a_tool_and_a_callers_result_at_the_same_moment_are_both_kept(tmp_path):
    """The score lock is held by the test while the caller's winning guess
    and a rename both wait for it; once it is let go both changes land."""
    door = web_door(tmp_path)
    with Caller(door, ["ZEDEZU.CFG"]) as caller:
        renamed = None
        for game in range(1, 4):  # a game that is won before one code is left is played again
            if game == 1:
                start_game(caller)
            else:
                caller.send("P")
                caller.wait_for("Game  %d of 3" % game)
            codes = list(itertools.permutations(KEYS, 4))
            candidates = codes
            for t in range(1, 11):
                guess = next_guess(codes, candidates)
                lock = None
                if len(candidates) == 1:
                    lock = open(door.file("ZEDEZU.LCK"), "a")
                    fcntl.flock(lock, fcntl.LOCK_EX)
                    renamed = subprocess.Popen([str(door_binary()), "--rename-player", "ZEDEZU.CFG", "j\u00e4ger & son's", "JAEGER"],
                                               cwd=door.path, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                caller.send("".join(guess))
                if lock:
                    caller.wait_for("Score:", timeout=10)  # the game is over; its result waits for the lock
                    fcntl.flock(lock, fcntl.LOCK_UN)
                    lock.close()
                exact, colour = wait_try_done(caller, t)
                if exact == 4:
                    break
                candidates = [c for c in candidates if stars(c, guess) == (exact, colour)]
            caller.wait_for("SELECT:")
            if renamed:
                break
        assert renamed, "no game came down to one code"
        out, err = renamed.communicate(timeout=30)
        caller.send("Q")
        caller.wait_for("THANK YOU FOR PLAYING")
        caller.send("x")
        assert caller.wait_exit() == 0
    assert renamed.returncode == 0, err
    names = names_in(door)
    assert "JOHN SMITH" in names and "JAEGER" in names and "J\u00c4GER & SON'S" not in names
