"""A real telnet stack around the door: Debian's telnet client under tmux,
talking to the door through Debian's telnet server (the door on its pty with
STDIO) or straight to the door speaking telnet itself on a socket the test
accepted (SOCKET=n TELNET). Every connection is accepted by the test on
127.0.0.1; no server listens on its own."""

import contextlib
import os
import re
import shlex
import shutil
import socket
import subprocess
import sys
from pathlib import Path

import pytest

from caller import TIMEOUT, TmuxTerminal, door_binary, door_sys, game_door

TELNETD = "/usr/sbin/telnetd"
PEG = "\u2584" * 3

pytestmark = pytest.mark.skipif(
    not (os.path.exists(TELNETD) and shutil.which("inetutils-telnet") and shutil.which("tmux")),
    reason="the telnet packages (scripts/install-deps.sh) are not installed")


class TelnetClient(TmuxTerminal):
    """inetutils-telnet under tmux, connecting to a listener of the test;
    the client's screen is shown as a CP437 terminal would."""

    def __init__(self, door, plain_terminal=False):
        self.door = door
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(1)
        port = self.listener.getsockname()[1]
        exit_file = door.path / ".telnet-exit"
        viewer = Path(__file__).with_name("cp437_terminal.py")
        client = "inetutils-telnet -E -c 127.0.0.1 %d" % port
        if plain_terminal:
            # A terminal without colour, as a screen reader's console is: the
            # client's bytes as they are, no CP437 viewer.
            command = "TERM=dumb %s; echo $? > %s; sleep 30" % (client, shlex.quote(str(exit_file)))
        else:
            command = "EXIT_FILE=%s %s %s %s; sleep 30" % (
                shlex.quote(str(exit_file)), shlex.quote(sys.executable),
                shlex.quote(str(viewer)), client)
        super().__init__(command, exit_file, "the telnet client's screen")

    def accept(self):
        self.listener.settimeout(TIMEOUT)
        conn, _ = self.listener.accept()
        self.listener.close()
        return conn

    def row(self, n):
        return self.screen_lines()[n - 1]


def play(client):
    """Plays one try with single key presses (no Enter): each key shows its
    peg once, and nothing the client might echo itself; then quits."""
    client.wait_for("Menu Options:")
    client.type("P")
    client.wait_for("ZAN CHANCE  1")
    for n, k in enumerate("bcgo", 1):
        client.type(k)
        client.wait_until(lambda: client.row(9).count(PEG) >= n, "peg %d" % n)
        row = client.row(9)[:56].rstrip()  # the pegs, before the matches
        assert re.fullmatch(r" +ZAN CHANCE  1(?: +%s){%d}" % (PEG, n), row), row
    # The try is scored: its score at the end of the row.
    client.wait_until(lambda: re.search(r"\d+$", client.row(9).rstrip()), "the score")
    assert client.row(9).count(PEG) == 4
    assert "bcgo" not in client.screen_text().lower()
    client.type("!")
    client.wait_for("THANK YOU FOR PLAYING")
    client.type("x")
    wait_closed(client)


def wait_closed(client):
    """The client's own line once the connection has closed; it may wrap onto
    the next row when it follows a prompt that the door's last line did not end."""
    client.wait_until(lambda: "Connection closed by foreign host." in "".join(client.screen_lines()),
                      "the connection closed")


@pytest.fixture
def client(tmp_path):
    c = TelnetClient(game_door(tmp_path))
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
    with ended(server):
        play(client)
        server.wait(timeout=TIMEOUT)
    assert (door.path / ".door-exit").read_text().strip() == "0"
    assert client.wait_exit() == 0


@contextlib.contextmanager
def ended(proc):
    """The process for the block, killed at its end if it still runs."""
    try:
        yield proc
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()


def door_speaking_telnet(client, stderr):
    """The door on the client's connection, handed over as SOCKET=n TELNET."""
    conn = client.accept()
    proc = subprocess.Popen([str(door_binary()), "ZEDEZU.CFG", "SOCKET=%d" % conn.fileno(), "TELNET"],
                            cwd=client.door.path, pass_fds=(conn.fileno(),),
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=stderr)
    conn.close()
    return proc


def test_the_door_speaking_telnet_on_a_socket_it_was_handed(client):
    door = client.door
    with open(door.path / ".stderr", "wb") as err:
        proc = door_speaking_telnet(client, err)
    with ended(proc):
        play(client)
        assert proc.wait(timeout=TIMEOUT) == 0
    assert client.wait_exit() == 0


def test_plain_play_through_telnet_in_a_terminal_without_colour(tmp_path):
    door = game_door(tmp_path)
    door.write_lines("DOOR.SYS", door_sys({20: "NG"}))
    door.write("ZEDEZU.INI", "[play]\r\nplain = allow\r\n")
    client = TelnetClient(door, plain_terminal=True)
    try:
        with ended(door_speaking_telnet(client, subprocess.DEVNULL)) as proc:
            client.wait_for("Menu Options:")
            client.type("P")
            client.wait_for("Try 1 of 10, peg 1 (? repeats tries):")
            for k in "bcgo":
                client.type(k)
            line = re.compile(r"Try 1: Blue Cyan Green Orange: (\d) placed, (\d) colour only\. "
                              r"Score \d+\.")
            client.wait_until(lambda: any(line.fullmatch(r.rstrip()) for r in client.screen_lines()),
                              "the try's line")
            assert "Try 1 of 10, peg 4: Orange" in client.screen_text()
            client.type("!")
            client.wait_for("THANK YOU FOR PLAYING")
            client.type("x")
            wait_closed(client)
            assert proc.wait(timeout=TIMEOUT) == 0
    finally:
        client.close()
