"""The sysop's terminal goes away (its pty closed, as when the board or the
harness that started the door lets go of it). A local session has nothing
left to be played on and closes as on a lost carrier; with a caller on the
line, the caller plays on and ERROR.LOG says the local screen is gone."""

import os
import subprocess
import time

import pytest

from caller import _Screen, door_binary, door_sys
from hangups import EXIT_TIMEOUT, Console, Session, SocketLine, prepare_door

STEP = 10.0


class LocalDoor:
    """The door with the sysop's pty as its standard input, output and error,
    not its controlling terminal."""

    def __init__(self, door, args):
        self.console = Console()
        self.screen = _Screen(encoding="utf-8")
        env = {k: v for k, v in os.environ.items() if not k.startswith("ZEDEZU_COM")}
        env["TERM"] = "xterm"
        s = self.console.slave
        self.proc = subprocess.Popen([str(door_binary()), "ZEDEZU.CFG"] + args, cwd=door.path, env=env,
                                     stdin=s, stdout=s, stderr=s, start_new_session=True)

    def wait_for(self, text):
        deadline = time.monotonic() + STEP
        while True:
            self.screen = _Screen(encoding="utf-8")
            self.screen.feed(bytes(self.console.output))
            if text in self.screen.text():
                return
            assert self.proc.poll() is None and time.monotonic() < deadline, \
                "no %r on the sysop's screen:\n%s" % (text, self.screen.text())
            time.sleep(0.05)

    def type(self, keys):
        self.console.type(keys.encode())

    def lose_terminal(self):
        """Closes the pty (both ends the test holds); returns the seconds to the exit."""
        started = time.monotonic()
        self.console.close()
        try:
            self.proc.wait(timeout=EXIT_TIMEOUT)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            return None
        return time.monotonic() - started


def at_log_in(d):
    d.wait_for("Please enter your full complete name?")


def at_main_menu(d):
    at_log_in(d)
    d.type("SYS OP\r")
    d.wait_for("Do you want ANSI graphics")
    d.type("Y\r")
    d.wait_for("Menu Options:")


def at_main_menu_with_drop_file(d):
    d.wait_for("Menu Options:")


@pytest.mark.parametrize("args,reach,drop", [
    (["LOCAL"], at_log_in, False),
    (["LOCAL"], at_main_menu, False),
    ([], at_main_menu_with_drop_file, True),   # a DOOR.SYS naming COM0: a local session
], ids=["LOCAL at the log-in", "LOCAL at the main menu", "COM0 drop file at the main menu"])
def test_a_local_session_whose_terminal_goes_away_closes(tmp_path, args, reach, drop):
    door = prepare_door(tmp_path, "main menu")
    door.write_lines("DOOR.SYS", door_sys({1: "COM0:"}), line_end="\n")
    d = LocalDoor(door, args)
    try:
        reach(d)
        seconds = d.lose_terminal()
    finally:
        d.console.close()
    assert seconds is not None, "the door outlived its terminal by %.0f s" % EXIT_TIMEOUT
    assert d.proc.returncode == 0
    if drop:
        assert len(door.read("DOOR.SYS").split(b"\r\n")) >= 31  # written back


def test_a_caller_plays_on_when_the_sysops_terminal_goes_away(tmp_path):
    door = prepare_door(tmp_path, "main menu")
    line, console = SocketLine(), Console()
    s = Session(door, line, console)
    try:
        s.wait_for("Menu Options:")
        console.close()
        time.sleep(0.3)
        s.send("S")
        s.wait_for("SELECT:")
        s.send("Q")
        s.wait_for("THANK YOU FOR PLAYING")
        s.send("x")
        assert s.wait_exit() == 0
    finally:
        s.close()
        line.close()
    log = door.read("ERROR.LOG").decode("cp437")
    assert log.count("The sysop's terminal has gone away; the caller plays on") == 1, log
