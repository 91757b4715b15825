"""The scoreboard on the web ([web] in ZEDEZU.INI): a caller solves a game
and the page, the fragment and the JSON show the new entry at once. The HTML
is checked by Debian's validators (tidy and html5lib), the JSON against its
schema, and a sysop's template keeps every byte that is not a field."""

import json
import os
import re
import subprocess

import html5lib

from caller import Caller, door_binary, game_door, source_dir
from test_game import solve_game

# Names that must come out as text, and a CP437 letter (0x8E, A with
# diaeresis) that must come out as UTF-8.
FIXTURE = {
    "ZEDEZU.SCO": " 4000 \r\n 3000 \r\n 2000 \r\n" + " 0 \r\n" * 7,
    "ZEDEZU.SCR": ("<script>alert(1)</script>\r\n4000\r\n"
                   "\"><img src=x onerror=alert(2)>\r\n3000\r\n"
                   "J\u00c4GER & SON'S\r\n2000\r\n" + "ZAN Challenger\r\n0\r\n" * 7),
    "ZEDEZU.HSC": "<b>BOLD</b>\r\n4500\r\n12-01-2026\r\n",
}
SETTINGS = "[web]\r\nhtml = site/index.html\r\nfragment = site/top.inc.html\r\njson = scores.json\r\n"


def web_door(tmp_path, settings=SETTINGS):
    door = game_door(tmp_path)
    for name, text in FIXTURE.items():
        door.write(name, text.encode("cp437"))
    door.file("site").mkdir()
    door.write("ZEDEZU.INI", settings)
    return door


def solve(caller):
    """Solves the game (nine tries at the most) and waits for the prompt
    after it; answers the score."""
    score = solve_game(caller)
    caller.wait_for("SELECT:")
    return score


def leave(caller):
    caller.send("Q")
    caller.wait_for("THANK YOU FOR PLAYING")
    caller.send("x")
    assert caller.wait_exit() == 0


def assert_valid_page(path):
    result = subprocess.run(["tidy", "-errors", "-quiet", str(path)], capture_output=True, text=True)
    assert result.returncode == 0, result.stderr  # 1 is warnings, 2 errors
    html5lib.HTMLParser(strict=True).parse(path.read_bytes())


def assert_names_are_text(html):
    assert "<script" not in html and "<img" not in html and "<b>" not in html
    assert "&lt;script&gt;alert(1)&lt;/script&gt;" in html
    assert "&quot;&gt;&lt;img src=x onerror=alert(2)&gt;" in html
    assert "J\u00c4GER &amp; SON&#39;S" in html


def test_a_solved_game_shows_at_once_in_the_page_the_fragment_and_the_json(tmp_path):
    door = web_door(tmp_path)
    with Caller(door, ["ZEDEZU.CFG"]) as caller:
        caller.wait_for("Menu Options:")
        # Written at the start, while the caller reads the menu.
        caller._until(lambda: door.file("site/index.html").exists(), 10, "the page")
        page = door.read("site/index.html").decode("utf-8")
        assert "JOHN SMITH" not in page
        score = solve(caller)
        page = door.read("site/index.html").decode("utf-8")
        fragment = door.read("site/top.inc.html").decode("utf-8")
        scores = json.loads(door.read("scores.json"))
        leave(caller)

    assert_valid_page(door.file("site/index.html"))
    html5lib.HTMLParser(strict=True).parseFragment(fragment)
    assert not re.search(r"<(html|head|body)\b", fragment)
    for html in (page, fragment):
        assert_names_are_text(html)
        assert ">JOHN SMITH</td>" in html
    assert '<meta name="viewport"' in page
    assert not re.search(r"<script|<link|src=\"|url\(", page)  # no script, nothing from outside

    assert set(scores) == {"format", "version", "board", "updated", "period_end", "entries",
                           "previous_best", "all_time"}
    assert scores["format"] == "zedezu-scores" and scores["version"] == 1
    assert scores["board"] == "THE TEST BOARD"
    assert re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ", scores["updated"])
    assert re.fullmatch(r"\d{4}-\d\d-(10|20|28|29|30)", scores["period_end"])
    names = [e["name"] for e in scores["entries"]]
    assert "JOHN SMITH" in names and "J\u00c4GER & SON'S" in names and len(names) == 4
    for rank, entry in enumerate(scores["entries"], 1):
        assert set(entry) == {"rank", "name", "score", "score_text"} and entry["rank"] == rank
        assert isinstance(entry["score"], int) and entry["score_text"].strip() == str(entry["score"])
    assert {"name": "JOHN SMITH", "score": score} in [{k: e[k] for k in ("name", "score")}
                                                      for e in scores["entries"]]
    assert scores["previous_best"] is None
    assert scores["all_time"]["name"] == "<b>BOLD</b>" and scores["all_time"]["date"] == "2026-12-01"


def test_a_template_keeps_every_other_byte(tmp_path):
    template = ("<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>{{board}}</title>"
                "</head>\n<body class=\"x\">{{unknown}} \u00e9t\u00e9\r\n{{scores}}<p>{{period_end}}|"
                "{{previous_best}}|{{all_time}}|{{updated}}</p></body></html>\n")
    door = web_door(tmp_path, SETTINGS + "template = page.tpl\r\n")
    door.file("page.tpl").write_bytes(template.encode("utf-8"))
    with Caller(door, ["ZEDEZU.CFG"]) as caller:
        caller.wait_for("Menu Options:")
        caller.send("Q")
        caller.wait_for("THANK YOU FOR PLAYING")
        caller.send("x")
        assert caller.wait_exit() == 0
    page = door.read("site/index.html").decode("utf-8")
    fragment = door.read("site/top.inc.html").decode("utf-8")
    head, _, rest = page.partition(fragment)
    assert head == ("<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>THE TEST BOARD"
                    "</title></head>\n<body class=\"x\">{{unknown}} \u00e9t\u00e9\r\n")
    assert re.fullmatch(r"<p>\d{4}-\d\d-\d\d\|nobody yet\|&lt;b&gt;BOLD&lt;/b&gt; \(4500, 2026-12-01\)\|"
                        r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ</p></body></html>\n", rest), rest
    assert_valid_page(door.file("site/index.html"))


def test_web_files_are_readable_by_others_whatever_the_umask(tmp_path):
    """A board with umask 077 (Synchronet's default) still writes files a
    web server running as another user can read; [web] mode sets another."""
    names = ("site/index.html", "site/top.inc.html", "scores.json")
    for settings, mode in ((SETTINGS, 0o644), (SETTINGS + "mode = 0640\r\n", 0o640),
                           (SETTINGS + "mode = 0200\r\n", 0o644)):
        door = web_door(tmp_path / oct(mode) / settings[-6:-2], settings)
        door.write(names[2], "old")
        door.file(names[2]).chmod(0o600)
        old = os.umask(0o077)
        try:
            caller = Caller(door, ["ZEDEZU.CFG"])
        finally:
            os.umask(old)
        with caller:
            caller.wait_for("Menu Options:")
            leave(caller)
        for name in names:
            assert door.file(name).stat().st_mode & 0o7777 == mode, (settings, name)
        if "0200" in settings:
            log = door.read("ERROR.LOG").decode("cp437")
            assert '"0200" is no file mode' in log, log


def run_door(door, *words):
    return subprocess.run([str(door_binary()), *words], cwd=door.path, capture_output=True, text=True, timeout=60)


def test_the_example_settings_and_template_run_as_shipped(tmp_path):
    """The shipped ZEDEZU.INI changes nothing as it is; with every line taken
    out of its comment (paths put in this machine's scratch folder, a real
    roster line) the door reads every key of it, and the shipped template
    makes a valid page."""
    examples = source_dir() / "examples" / "settings"
    shipped = (examples / "ZEDEZU.INI").read_text()
    door = web_door(tmp_path / "door", settings=shipped)
    findings = lambda check: [l for l in check.stdout.splitlines()
                              if l.startswith(("PROBLEM", "warning")) and "ZEDEZU.HSW" not in l]
    check = run_door(door, "--check", "ZEDEZU.CFG")
    assert findings(check) == [] and "[web]" not in check.stdout and "[league]" not in check.stdout, check.stdout
    door.write("page.tpl", (examples / "page.tpl").read_bytes())
    web, ftn = tmp_path / "www", tmp_path / "ftn"
    web.mkdir()
    for d in ("outb", "inb", "inb-insecure"):
        (ftn / d).mkdir(parents=True)
    live = re.sub(r"(?m)^; (\[|\w+ = )", r"\1", shipped)
    live = live.replace("/var/www/html/zedezu", str(web)).replace("/bbs/ftn", str(ftn))
    door.write("ZEDEZU.INI", live.replace("member = 21:1/100 PUBLICKEY= ZAN CENTRAL", ""))
    line = run_door(door, "--league-key", "ZEDEZU.CFG").stdout.strip()
    assert line.startswith("member = 21:1/102 "), line
    door.write("ZEDEZU.INI", live.replace("member = 21:1/100 PUBLICKEY= ZAN CENTRAL",
                                          line.replace("21:1/102", "21:1/100", 1)))
    check = run_door(door, "--check", "ZEDEZU.CFG")
    assert findings(check) == [] and "ok       [league] ZANLEAGUE" in check.stdout, check.stdout
    assert run_door(door, "--write-web", "ZEDEZU.CFG").returncode == 0
    page = web / "index.html"
    assert "<h1>THE TEST BOARD</h1>" in page.read_text(), page.read_text()
    assert_valid_page(page)
