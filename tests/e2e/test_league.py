"""The league across boards end to end, with Debian's binkd as every board's
mailer, set up from the shipped recipe (examples/league: the binkd.cfg of
the coordinator and of a member, their crontabs), with only the paths, the
port and the coordinator's host put in: three door directories on this
machine, a coordinator whose binkd listens on 127.0.0.1 (a port free at the
time) and two members whose binkd polls it with a session password each."""

import json
import os
import re
import socket
import subprocess
import time
from pathlib import Path

import pytest

from caller import Caller, door_binary, game_door, source_dir
from test_disk_faults import play_a_winning_game

BINKD = "/usr/sbin/binkd"
COORD, MEMBER_A, MEMBER_B = "21:1/100", "21:1/102", "21:1/103"
# The recipe as shipped in the tree, or as installed ($ZEDEZU_LEAGUE_RECIPE,
# /usr/share/zedezu/league in the package check).
RECIPE = Path(os.environ.get("ZEDEZU_LEAGUE_RECIPE") or source_dir() / "examples" / "league")

pytestmark = pytest.mark.skipif(not os.path.exists(BINKD), reason="binkd is not installed")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Board:
    def __init__(self, root, name, address, board_name):
        self.door = game_door(root / name / "door")
        self.path = Path(self.door.path)
        self.ftn = root / name / "ftn"
        self.address = address
        self.board_name = board_name
        for d in ("outb", "inb", "inb-insecure"):
            (self.ftn / d).mkdir(parents=True)
        self.out, self.inbound = self.ftn / "outb", self.ftn / "inb"
        self.roster = []

    def write_settings(self):
        lines = ["[web]", "json = scores.json", "html = scores.html", "[league]", "name = QZL", "address = " + self.address, "board = " + self.board_name,
                 "coordinator = " + COORD, "outbound = %s/outb" % self.ftn, "inbound = %s/inb" % self.ftn,
                 "inbound = %s/inb-insecure" % self.ftn]
        lines += ["member = " + m for m in self.roster]
        self.door.write("ZEDEZU.INI", ("\n".join(lines) + "\n").encode())

    def zedezu(self, *words, check=True):
        run = subprocess.run([str(door_binary()), *words], cwd=self.path, capture_output=True, text=True,
                             timeout=60)
        if check:
            assert run.returncode == 0, run.stderr
        return run

    def as_installed(self, text, port):
        """A shipped file with this board's paths, the port and the host."""
        for shipped, here in (("/bbs/ftn", str(self.ftn)), ("/bbs/doors/zedezu", str(self.path)),
                              ("/usr/games/zedezu", str(door_binary())), ("hub.example.org", "127.0.0.1"),
                              ("24554", str(port))):
            text = text.replace(shipped, here)
        return text

    def binkd_config(self, shipped, port, hooks):
        """The shipped binkd.cfg as this board installs it; without `hooks`
        its exec lines are left out (the test runs the door's commands)."""
        text = self.as_installed((RECIPE / shipped).read_text(), port)
        if self.address == MEMBER_B:
            text = text.replace("21:1/102@", "21:1/103@").replace("SECRET102", "SECRET103")
            text = text.replace('sysname "THE DEMO BOARD"', 'sysname "BOARD B"')
        if not hooks:
            text = "".join(l for l in text.splitlines(True) if not l.startswith("exec "))
        cfg = self.ftn / shipped
        cfg.write_text(text)
        return cfg

    def poll(self, cfg, timeout=30):
        run = subprocess.run([BINKD, "-p", "-P", COORD, str(cfg)], cwd=self.path, capture_output=True,
                             text=True, timeout=timeout)
        return run


def solve_a_game(board):
    """Wins a game on the board (the caller is JOHN SMITH) and leaves."""
    with Caller(board.door, ["ZEDEZU.CFG"]) as caller:
        play_a_winning_game(caller)  # it ends with the closing screen's key
        assert caller.wait_exit() == 0


def start_league(tmp_path, hooks):
    boards = [Board(tmp_path, "coord", COORD, "COORD BBS"), Board(tmp_path, "a", MEMBER_A, "BOARD A"),
              Board(tmp_path, "b", MEMBER_B, "BOARD B")]
    for b in boards:
        b.write_settings()
    lines = [b.zedezu("--league-key", "ZEDEZU.CFG").stdout.strip() for b in boards]
    for line in lines:
        assert line.startswith("member = ")
    boards[0].roster = [l[len("member = "):] for l in lines]
    for b in boards[1:]:
        b.roster = [lines[0][len("member = "):]]
    for b in boards:
        b.write_settings()
    port = free_port()
    configs = [boards[0].binkd_config("binkd-coordinator.cfg", port, hooks)]
    configs += [b.binkd_config("binkd-member.cfg", port, hooks) for b in boards[1:]]
    server = subprocess.Popen([BINKD, "-s", str(configs[0])], cwd=boards[0].path,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + 10
    while True:
        try:
            socket.create_connection(("127.0.0.1", port), timeout=1).close()
            break
        except OSError:
            assert time.monotonic() < deadline, "the coordinator's binkd does not listen"
            time.sleep(0.05)
    return boards, configs, server, port


@pytest.fixture
def league(tmp_path):
    boards, configs, server, _ = start_league(tmp_path, hooks=False)
    yield boards, configs
    server.terminate()
    server.wait(timeout=10)


def test_a_game_on_one_member_reaches_the_other_through_the_mailers(league):
    (coord, a, b), (_, cfg_a, cfg_b) = league
    solve_a_game(a)
    out = a.zedezu("--league-out", "ZEDEZU.CFG")
    assert "handed over" in out.stdout
    poll = a.poll(cfg_a)
    assert poll.returncode == 0, (poll.stderr, (a.ftn / "binkd.log").read_text())
    took = coord.zedezu("--league-in", "ZEDEZU.CFG")
    assert "1 result from %s, 1 new" % MEMBER_A in took.stdout, (took.stdout, took.stderr)
    coord.zedezu("--league-out", "ZEDEZU.CFG")
    b.poll(cfg_b)
    took = b.zedezu("--league-in", "ZEDEZU.CFG")
    assert "standings version" in took.stdout, took.stderr
    shown = b.zedezu("--league", "ZEDEZU.CFG").stdout
    assert "JOHN SMITH" in shown and "BOARD A (%s)" % MEMBER_A in shown
    # The web files carry the league's table.
    web = json.loads(b.door.read("scores.json"))
    [entry] = web["league"]["standings"]["entries"]
    assert (entry["rank"], entry["name"], entry["board"], entry["address"]) == (1, "JOHN SMITH", "BOARD A", MEMBER_A)
    assert web["league"]["name"] == "QZL"
    # --league --json is the web JSON's league member with its own marks.
    mine = json.loads(b.zedezu("--league", "ZEDEZU.CFG", "--json").stdout)
    assert (mine.pop("format"), mine.pop("version")) == ("zedezu-league", 1)
    assert mine == web["league"]
    assert re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ", mine["standings"]["made"])
    page = b.door.read("scores.html").decode()
    assert "League QZL: top ten of" in page and "Standings made <time datetime=" in page and "<td class=\"name\">BOARD A</td>" in page
    tidy = subprocess.run(["tidy", "-errors", "-quiet", str(b.path / "scores.html")], capture_output=True, text=True)
    assert tidy.returncode == 0, tidy.stderr
    with Caller(b.door, ["ZEDEZU.CFG"]) as caller:
        caller.wait_for("<L>eague")
        caller.send("L")
        caller.wait_for("ZAN LEAGUE")
        caller.wait_for("JOHN SMITH")
        assert "BOARD A" in caller.screen_text()
        caller.send("Q")
        caller.wait_for("THANK YOU FOR PLAYING")
        caller.send("x")
        assert caller.wait_exit() == 0


def test_a_cheat_taken_out_on_the_coordinator_leaves_every_board(league):
    """Moderation through the mailers: the coordinator takes a name out of
    the league after its standings went out; the next standings reach the
    members without it, and a later result under the name is set aside."""
    (coord, a, b), (_, cfg_a, cfg_b) = league
    solve_a_game(a)  # JOHN SMITH
    a.zedezu("--league-out", "ZEDEZU.CFG")
    assert a.poll(cfg_a).returncode == 0
    coord.zedezu("--league-in", "ZEDEZU.CFG")
    coord.zedezu("--league-out", "ZEDEZU.CFG")
    assert b.poll(cfg_b).returncode == 0
    b.zedezu("--league-in", "ZEDEZU.CFG")
    assert "JOHN SMITH" in b.zedezu("--league", "ZEDEZU.CFG").stdout
    out = coord.zedezu("--league-remove", "ZEDEZU.CFG", "john smith").stdout
    assert '"john smith" is out of the league: 1 entry taken out' in out, out
    assert "handed over" in coord.zedezu("--league-out", "ZEDEZU.CFG").stdout
    for member, cfg in ((a, cfg_a), (b, cfg_b)):
        assert member.poll(cfg).returncode == 0
        member.zedezu("--league-in", "ZEDEZU.CFG")
        shown = member.zedezu("--league", "ZEDEZU.CFG").stdout
        assert "JOHN SMITH" not in shown and "No results in this period yet" in shown, shown
    solve_a_game(b)  # JOHN SMITH again, on the other member
    b.zedezu("--league-out", "ZEDEZU.CFG")
    assert b.poll(cfg_b).returncode == 0
    took = coord.zedezu("--league-in", "ZEDEZU.CFG").stdout
    assert "1 result from %s, 0 new, 1 set aside under a name kept out of the league" % MEMBER_B in took, took


def packets_in(folder):
    return sorted(p for p in Path(folder).iterdir() if p.suffix == ".zlp")


def test_a_changed_packet_is_refused_at_the_coordinator(league):
    (coord, a, _), (_, cfg_a, _) = league
    solve_a_game(a)
    a.zedezu("--league-out", "ZEDEZU.CFG")
    [packet] = packets_in(a.out)
    packet.write_bytes(packet.read_bytes().replace(b"JOHN SMITH", b"JOHN SMYTH"))
    assert a.poll(cfg_a).returncode == 0
    took = coord.zedezu("--league-in", "ZEDEZU.CFG")
    assert "refused %s: the signature is not %s's" % (packet.name, MEMBER_A) in took.stderr
    assert (coord.path / "league-bad" / packet.name).exists()
    assert "the signature is not %s's" % MEMBER_A in coord.door.read("ERROR.LOG").decode()
    coord.zedezu("--league-out", "ZEDEZU.CFG")
    shown = coord.zedezu("--league", "ZEDEZU.CFG").stdout
    assert "JOH" not in shown and "No results in this period yet" in shown


def test_a_mailer_killed_in_the_middle_of_a_session_loses_nothing(league):
    (coord, a, _), (_, cfg_a, _) = league
    solve_a_game(a)
    a.zedezu("--league-out", "ZEDEZU.CFG")
    [packet] = packets_in(a.out)
    # A large file ahead of the packet in the same flow file, sent slowly,
    # holds the session open long enough to kill the mailer in it.
    big = a.out / "big.bin"
    big.write_bytes(os.urandom(1 << 20))
    flow = a.out / "00010064.flo"
    flow.write_text("^%s\n" % big + flow.read_text())
    with open(cfg_a, "a") as cfg:
        cfg.write("limit-rate 100k *.bin\n")
    poll = subprocess.Popen([BINKD, "-p", "-P", COORD, str(cfg_a)], cwd=a.path,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + 20
    while not any(p.name != "big.bin" and p.stat().st_size > 0 for p in coord.inbound.iterdir()):
        assert time.monotonic() < deadline, "the session never started"
        time.sleep(0.02)
    poll.kill()
    poll.wait()
    assert packet.exists() and packet.name in flow.read_text()
    took = coord.zedezu("--league-in", "ZEDEZU.CFG").stdout
    assert "took" not in took and "nothing to take" in took  # nothing whole has arrived
    # The next poll sends it. The busy and call flags the killed mailer left
    # are its own (binkd's kill-old-bsy would clear them after a while).
    for stale in list(a.out.glob("*.bsy")) + list(a.out.glob("*.csy")):
        stale.unlink()
    # The coordinator's side of the broken session ends when it sees the
    # connection gone; until then it turns the member away as busy.
    deadline = time.monotonic() + 20
    while (coord.out / "00010066.bsy").exists():
        assert time.monotonic() < deadline, "the coordinator never ended the broken session"
        time.sleep(0.05)
    with open(cfg_a, "a") as cfg:
        cfg.write("limit-rate 0 *.bin\n")
    assert a.poll(cfg_a).returncode == 0
    took = coord.zedezu("--league-in", "ZEDEZU.CFG")
    assert "1 result from %s, 1 new" % MEMBER_A in took.stdout, (took.stdout, took.stderr)
    assert not packet.exists()


def test_the_set_up_check_knows_the_league(league):
    (coord, a, _), _ = league
    report = a.zedezu("--check", "ZEDEZU.CFG", check=False).stdout
    for line in ("ok       [league] QZL: this board is %s, BOARD A" % MEMBER_A,
                 "ok       [league] outbound %s exists and takes writes" % a.out,
                 "ok       [league] inbound %s/inb-insecure exists and takes writes" % a.ftn,
                 "ok       [league] key ZEDEZU.KEY is private",
                 "ok       [league] this board is a member; the roster has 1 member line, the coordinator %s" % COORD):
        assert line in report, report
    os.chmod(a.path / "ZEDEZU.KEY", 0o644)
    (a.ftn / "inb-insecure").rmdir()
    report = a.zedezu("--check", "ZEDEZU.CFG", check=False).stdout
    assert "warning  [league] the key file ZEDEZU.KEY may be read by others (mode 644)" in report, report
    assert '[league] inbound: the folder "%s/inb-insecure" does not exist' % a.ftn in report, report
    assert "The door can run." in report


def crontab_lines(name, board, port):
    """The shipped crontab's lines as this board installs them."""
    text = board.as_installed((RECIPE / name).read_text(), port)
    return [l for l in text.splitlines() if l and not l.startswith("#")]


def cron(line):
    """A crontab line's command, run as cron runs it: /bin/sh with cron's PATH."""
    command = re.match(r"(@\w+|(\S+\s+){5})(.*)", line).group(3)
    return subprocess.run(["/bin/sh", "-c", command], env={"PATH": "/usr/bin:/bin", "HOME": "/tmp"},
                          capture_output=True, text=True, timeout=60)


def wait_until(what, check, seconds=20):
    deadline = time.monotonic() + seconds
    while not check():
        assert time.monotonic() < deadline, what
        time.sleep(0.05)


def test_the_readme_gives_the_shipped_crontab_lines():
    """The README's schedule is the shipped one, line for line."""
    readme = (source_dir() / "README.md").read_text()
    for name in ("crontab-member", "crontab-coordinator"):
        for line in (RECIPE / name).read_text().splitlines():
            if line and not line.startswith("#"):
                assert "\n" + line + "\n" in readme, (name, line)
    for name in ("binkd-coordinator.cfg", "binkd-member.cfg"):
        [hook] = [l for l in (RECIPE / name).read_text().splitlines() if l.startswith("exec ")]
        assert "`" + hook + "`" in readme, (name, hook)


def test_the_shipped_recipe_runs_as_written(tmp_path):
    """The shipped binkd.cfg files with their exec hooks and the crontabs'
    lines as cron runs them: a member's game reaches the other member with
    no command run by hand, and so does one of the coordinator's own."""
    boards, configs, server, port = start_league(tmp_path, hooks=True)
    coord, a, b = boards
    try:
        [member_line] = crontab_lines("crontab-member", a, port)
        boot, schedule = crontab_lines("crontab-coordinator", coord, port)
        assert boot.startswith("@reboot /usr/sbin/binkd -D") and "binkd-coordinator.cfg" in boot
        solve_a_game(a)
        ran = cron(member_line)
        assert ran.returncode == 0, (ran.stdout, ran.stderr, (a.ftn / "binkd.log").read_text())
        assert "handed over" in ran.stdout
        # The coordinator's exec hook takes the packet in and hands the
        # standings over for the members' polls.
        wait_until("the coordinator's hook made no standings for the members",
                   lambda: (coord.out / "00010067.hlo").exists() and (coord.out / "00010067.hlo").stat().st_size)
        ran = cron(crontab_lines("crontab-member", b, port)[0])
        assert ran.returncode == 0, (ran.stdout, ran.stderr, (b.ftn / "binkd.log").read_text())
        # The member's exec hook takes the standings in.
        wait_until("member B never took the standings",
                   lambda: "JOHN SMITH" in b.zedezu("--league", "ZEDEZU.CFG").stdout)
        assert "BOARD A (%s)" % MEMBER_A in b.zedezu("--league", "ZEDEZU.CFG").stdout
        # A game on the coordinator itself reaches the standings by its
        # schedule, with no member polling first.
        solve_a_game(coord)
        ran = cron(schedule)
        assert ran.returncode == 0, (ran.stdout, ran.stderr)
        assert "made standings version" in ran.stdout, ran.stdout
        shown = coord.zedezu("--league", "ZEDEZU.CFG").stdout
        assert "COORD BBS (%s)" % COORD in shown, shown
    finally:
        server.terminate()
        server.wait(timeout=10)
