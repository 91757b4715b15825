"""A real telnet stack around the door: Debian's telnet client under tmux,
talking to the door through Debian's telnet server (the door on its pty with
STDIO) or straight to the door speaking telnet itself on a socket the test
accepted (SOCKET=n TELNET). Every connection is accepted by the test on
127.0.0.1; no server listens on its own."""

import os
import re
import shlex
import shutil
import socket
import subprocess
import sys
import time
import uuid
from pathlib import Path

import pytest

from caller import COLS, ROWS, TIMEOUT, DoorDir, DoorTimeout, door_binary, door_sys

TELNETD = "/usr/sbin/telnetd"
PEG = "\u2584" * 3

pytestmark = pytest.mark.skipif(
    not (os.path.exists(TELNETD) and shutil.which("inetutils-telnet") and shutil.which("tmux")),
    reason="the telnet packages (scripts/install-deps.sh) are not installed")


class TelnetClient:
    """inetutils-telnet under tmux, connecting to a listener of the test;
    the client's screen is shown as a CP437 terminal would."""

    def __init__(self, door):
        self.door = door
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(1)
        port = self.listener.getsockname()[1]
        self.exit_file = door.path / ".telnet-exit"
        self.socket_name = "zedezu-telnet-%s" % uuid.uuid4().hex[:12]
        viewer = Path(__file__).with_name("cp437_terminal.py")
        command = "EXIT_FILE=%s %s %s inetutils-telnet -E -c 127.0.0.1 %d; sleep 30" % (
            shlex.quote(str(self.exit_file)), shlex.quote(sys.executable),
            shlex.quote(str(viewer)), port)
        self._tmux("new-session", "-d", "-x", str(COLS), "-y", str(ROWS), "-s", "telnet",
                   "sh -c %s" % shlex.quote(command))

    def _tmux(self, *args, check=True):
        return subprocess.run(["tmux", "-L", self.socket_name, "-f", "/dev/null"] + list(args),
                              check=check, capture_output=True, timeout=TIMEOUT)

    def accept(self):
        self.listener.settimeout(TIMEOUT)
        conn, _ = self.listener.accept()
        self.listener.close()
        return conn

    def close(self):
        self._tmux("kill-server", check=False)

    def lines(self):
        out = self._tmux("capture-pane", "-p", "-t", "telnet", check=False)
        return out.stdout.decode("utf-8", "replace").split("\n")

    def text(self):
        return "\n".join(line.rstrip() for line in self.lines())

    def wait(self, test, what, timeout=TIMEOUT):
        deadline = time.monotonic() + timeout
        while not test():
            if time.monotonic() > deadline:
                raise DoorTimeout("timed out waiting for %s; the client's screen:\n%s"
                                  % (what, self.text()))
            time.sleep(0.05)

    def wait_for(self, text):
        self.wait(lambda: text in self.text(), repr(text))

    def key(self, k):
        self._tmux("send-keys", "-t", "telnet", "-l", k)

    def exit_status(self):
        self.wait(lambda: self.exit_file.exists() and self.exit_file.read_text().strip(),
                  "the client's end")
        return int(self.exit_file.read_text())


def game_dir(tmp_path):
    door = DoorDir(tmp_path)
    door.copy_examples()
    door.write_lines("DOOR.SYS", door_sys())
    door.config("ZEDEZU.CFG", "DOOR.SYS", extra=["3", "ZANBULL.TXT", "ZANBULLC.TXT"])
    return door


def play(client):
    """Plays one try with single key presses (no Enter): each key shows its
    peg once, and nothing the client might echo itself; then quits."""
    client.wait_for("Menu Options:")
    client.key("P")
    client.wait_for("ZAN CHANCE  1")
    for n, k in enumerate("bcgo", 1):
        client.key(k)
        client.wait(lambda: client.lines()[8].count(PEG) >= n, "peg %d" % n)
        row = client.lines()[8][:56].rstrip()  # the pegs, before the matches
        assert re.fullmatch(r" +ZAN CHANCE  1(?: +%s){%d}" % (PEG, n), row), row
    # The try is scored: its score at the end of the row.
    client.wait(lambda: re.search(r"\d+$", client.lines()[8].rstrip()), "the score")
    assert client.lines()[8].count(PEG) == 4
    assert "bcgo" not in client.text().lower()
    client.key("!")
    client.wait_for("THANK YOU FOR PLAYING")
    client.key("x")
    client.wait_for("Connection closed by foreign host.")


@pytest.fixture
def client(tmp_path):
    c = TelnetClient(game_dir(tmp_path))
    yield c
    c.close()


def test_the_door_under_a_telnet_server_on_standard_input_and_output(client):
    door = client.door
    wrapper = door.path / "door.sh"
    wrapper.write_text("#!/bin/sh\ncd %s || exit 1\n%s ZEDEZU.CFG STDIO 2>.stderr\n"
                       "echo $? > .door-exit\n"
                       % (shlex.quote(str(door.path)), shlex.quote(str(door_binary()))))
    wrapper.chmod(0o755)
    conn = client.accept()
    # As inetd starts it for one connection: the socket as its standard input and output.
    server = subprocess.Popen([TELNETD, "-h", "-E", str(wrapper)], stdin=conn, stdout=conn,
                              stderr=subprocess.DEVNULL, start_new_session=True)
    conn.close()
    try:
        play(client)
        server.wait(timeout=TIMEOUT)
    finally:
        if server.poll() is None:
            server.kill()
            server.wait()
    assert (door.path / ".door-exit").read_text().strip() == "0"
    assert client.exit_status() == 0


def test_the_door_speaking_telnet_on_a_socket_it_was_handed(client):
    door = client.door
    conn = client.accept()
    with open(door.path / ".stderr", "wb") as err:
        proc = subprocess.Popen([str(door_binary()), "ZEDEZU.CFG", "SOCKET=%d" % conn.fileno(),
                                 "TELNET"], cwd=door.path, pass_fds=(conn.fileno(),),
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=err)
    conn.close()
    try:
        play(client)
        assert proc.wait(timeout=TIMEOUT) == 0
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
    assert client.exit_status() == 0
