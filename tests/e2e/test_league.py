"""The league across boards end to end, with Debian's binkd as every board's
mailer: three door directories on this machine, a coordinator whose binkd
listens on 127.0.0.1 (a port free at the time) and two members whose binkd
polls it with a session password each."""

import json
import os
import socket
import subprocess
import time
from pathlib import Path

import pytest

from caller import Caller, door_binary, game_door
from test_disk_faults import play_a_winning_game

BINKD = "/usr/sbin/binkd"
COORD, MEMBER_A, MEMBER_B = "1:1/1", "1:1/2", "1:1/3"

pytestmark = pytest.mark.skipif(not os.path.exists(BINKD), reason="binkd is not installed")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Board:
    def __init__(self, root, name, address, board_name):
        self.door = game_door(root / name)
        self.path = Path(self.door.path)
        self.address = address
        self.board_name = board_name
        for d in ("out", "in", "in-insecure"):
            (self.path / d).mkdir()
        self.roster = []

    def write_settings(self):
        lines = ["[web]", "json = scores.json", "html = scores.html", "[league]", "name = QZL", "address = " + self.address, "board = " + self.board_name,
                 "coordinator = " + COORD, "outbound = out", "inbound = in", "inbound = in-insecure"]
        lines += ["member = " + m for m in self.roster]
        self.door.write("ZEDEZU.INI", ("\n".join(lines) + "\n").encode())

    def zedezu(self, *words, check=True):
        run = subprocess.run([str(door_binary()), *words], cwd=self.path, capture_output=True, text=True,
                             timeout=60)
        if check:
            assert run.returncode == 0, run.stderr
        return run

    def binkd_config(self, port, nodes):
        text = ["domain fidonet %s 1" % (self.path / "out"),
                "address %s@fidonet" % self.address,
                'sysname "%s"' % self.board_name, 'sysop "Sysop"', 'location "Test"',
                "nodeinfo 115200,TCP,BINKP",
                "iport %d" % port, "oport %d" % port,
                "inbound %s" % (self.path / "in"),
                "inbound-nonsecure %s" % (self.path / "in-insecure"),
                "log %s" % (self.path / "binkd.log"), "loglevel 6", "conlog 0",
                "pid-file %s" % (self.path / "binkd.pid"),
                "try 1", "hold 0"]
        text += ["node %s@fidonet %s %s" % n for n in nodes]
        cfg = self.path / "binkd.cfg"
        cfg.write_text("\n".join(text) + "\n")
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


@pytest.fixture
def league(tmp_path):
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
    coord_cfg = boards[0].binkd_config(port, [(MEMBER_A, "-", "secretA"), (MEMBER_B, "-", "secretB")])
    configs = [coord_cfg]
    for b, pw in ((boards[1], "secretA"), (boards[2], "secretB")):
        configs.append(b.binkd_config(free_port(), [(COORD, "127.0.0.1:%d" % port, pw)]))
    server = subprocess.Popen([BINKD, "-s", str(coord_cfg)], cwd=boards[0].path,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + 10
    while True:
        try:
            socket.create_connection(("127.0.0.1", port), timeout=1).close()
            break
        except OSError:
            assert time.monotonic() < deadline, "the coordinator's binkd does not listen"
            time.sleep(0.05)
    yield boards, configs
    server.terminate()
    server.wait(timeout=10)


def test_a_game_on_one_member_reaches_the_other_through_the_mailers(league):
    (coord, a, b), (_, cfg_a, cfg_b) = league
    solve_a_game(a)
    out = a.zedezu("--league-out", "ZEDEZU.CFG")
    assert "handed over" in out.stdout
    poll = a.poll(cfg_a)
    assert poll.returncode == 0, (poll.stderr, (a.path / "binkd.log").read_text())
    took = coord.zedezu("--league-in", "ZEDEZU.CFG")
    assert "1 result from 1:1/2, 1 new" in took.stdout, (took.stdout, took.stderr)
    coord.zedezu("--league-out", "ZEDEZU.CFG")
    b.poll(cfg_b)
    took = b.zedezu("--league-in", "ZEDEZU.CFG")
    assert "standings version" in took.stdout, took.stderr
    shown = b.zedezu("--league", "ZEDEZU.CFG").stdout
    assert "JOHN SMITH" in shown and "BOARD A (1:1/2)" in shown
    # The web files carry the league's table.
    web = json.loads(b.door.read("scores.json"))
    [entry] = web["league"]["standings"]["entries"]
    assert (entry["rank"], entry["name"], entry["board"], entry["address"]) == (1, "JOHN SMITH", "BOARD A", MEMBER_A)
    assert web["league"]["name"] == "QZL"
    page = b.door.read("scores.html").decode()
    assert "League QZL: top ten of" in page and "<td class=\"name\">BOARD A</td>" in page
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


def packets_in(folder):
    return sorted(p for p in Path(folder).iterdir() if p.suffix == ".zlp")


def test_a_changed_packet_is_refused_at_the_coordinator(league):
    (coord, a, _), (_, cfg_a, _) = league
    solve_a_game(a)
    a.zedezu("--league-out", "ZEDEZU.CFG")
    [packet] = packets_in(a.path / "out")
    packet.write_bytes(packet.read_bytes().replace(b"JOHN SMITH", b"JOHN SMYTH"))
    assert a.poll(cfg_a).returncode == 0
    took = coord.zedezu("--league-in", "ZEDEZU.CFG")
    assert "refused %s: the signature is not 1:1/2's" % packet.name in took.stderr
    assert (coord.path / "league-bad" / packet.name).exists()
    assert "the signature is not 1:1/2's" in coord.door.read("ERROR.LOG").decode()
    coord.zedezu("--league-out", "ZEDEZU.CFG")
    shown = coord.zedezu("--league", "ZEDEZU.CFG").stdout
    assert "JOH" not in shown and "No results in this period yet" in shown


def test_a_mailer_killed_in_the_middle_of_a_session_loses_nothing(league):
    (coord, a, _), (_, cfg_a, _) = league
    solve_a_game(a)
    a.zedezu("--league-out", "ZEDEZU.CFG")
    [packet] = packets_in(a.path / "out")
    # A large file ahead of the packet in the same flow file, sent slowly,
    # holds the session open long enough to kill the mailer in it.
    big = a.path / "out" / "big.bin"
    big.write_bytes(os.urandom(1 << 20))
    flow = a.path / "out" / "00010001.flo"
    flow.write_text("^%s\n" % big + flow.read_text())
    with open(cfg_a, "a") as cfg:
        cfg.write("limit-rate 100k *.bin\n")
    poll = subprocess.Popen([BINKD, "-p", "-P", COORD, str(cfg_a)], cwd=a.path,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + 20
    while not any(p.name != "big.bin" and p.stat().st_size > 0 for p in (coord.path / "in").iterdir()):
        assert time.monotonic() < deadline, "the session never started"
        time.sleep(0.02)
    poll.kill()
    poll.wait()
    assert packet.exists() and packet.name in flow.read_text()
    took = coord.zedezu("--league-in", "ZEDEZU.CFG").stdout
    assert "took" not in took and "nothing to take" in took  # nothing whole has arrived
    # The next poll sends it. The busy and call flags the killed mailer left
    # are its own (binkd's kill-old-bsy would clear them after a while).
    for stale in list((a.path / "out").glob("*.bsy")) + list((a.path / "out").glob("*.csy")):
        stale.unlink()
    # The coordinator's side of the broken session ends when it sees the
    # connection gone; until then it turns the member away as busy.
    deadline = time.monotonic() + 20
    while (coord.path / "out" / "00010002.bsy").exists():
        assert time.monotonic() < deadline, "the coordinator never ended the broken session"
        time.sleep(0.05)
    with open(cfg_a, "a") as cfg:
        cfg.write("limit-rate 0 *.bin\n")
    assert a.poll(cfg_a).returncode == 0
    took = coord.zedezu("--league-in", "ZEDEZU.CFG")
    assert "1 result from 1:1/2, 1 new" in took.stdout, (took.stdout, took.stderr)
    assert not packet.exists()


def test_the_set_up_check_knows_the_league(league):
    (coord, a, _), _ = league
    report = a.zedezu("--check", "ZEDEZU.CFG", check=False).stdout
    for line in ("ok       [league] QZL: this board is 1:1/2, BOARD A",
                 "ok       [league] outbound out exists and takes writes",
                 "ok       [league] inbound in-insecure exists and takes writes",
                 "ok       [league] key ZEDEZU.KEY is private",
                 "ok       [league] this board is a member; the roster has 1 member line, the coordinator 1:1/1"):
        assert line in report, report
    os.chmod(a.path / "ZEDEZU.KEY", 0o644)
    (a.path / "in-insecure").rmdir()
    report = a.zedezu("--check", "ZEDEZU.CFG", check=False).stdout
    assert "warning  [league] the key file ZEDEZU.KEY may be read by others (mode 644)" in report, report
    assert '[league] inbound: the folder "in-insecure" does not exist' in report, report
    assert "The door can run." in report
