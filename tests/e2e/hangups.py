"""Every way a caller's session can be cut off, on every kind of line.

A case is a line kind, a state the session is in, and an ending. The door
runs as a board starts it, in a scratch door directory, with the caller on the
line and (for every line but the door's own standard input and output) the
sysop's console on a pseudo-terminal of its own. The case reaches its state,
ends the session, and reports whether the door exited 0, wrote the drop file
back and left the line's settings as it found them, and how long the door
took to exit after the ending.

Line kinds are the rows of LINE_KINDS: a new kind of line is one class more.
"""

import fcntl
import os
import select
import signal
import socket
import subprocess
import termios
import threading
import time
from dataclasses import dataclass, field

from caller import DoorDir, _Screen, door_binary, door_sys, encode

EXIT_TIMEOUT = 5.0
STEP_TIMEOUT = 10.0
# A stalled caller's call is given one minute (DOOR.SYS line 19): the door
# must end it once that minute has run out, not long after.
STALL_MINUTES = "1"
STALL_TIMEOUT = 60.0 + 20.0
F5 = b"\x1b[15~"


# --------------------------------------------------------------------------
# Line kinds: how the door gets its line, how the caller uses it, how it is
# closed, and what of it must be as it was once the door has gone.


GONE = "gone"


def same_settings(before, after):
    return len(before) == len(after) and all(b == a or a == GONE for b, a in zip(before, after))


class Line:
    env = None           # ZEDEZU_COM1
    args = ()            # line options on the command line
    pass_fds = ()
    stdio = None         # the door's standard input and output, when it is the line
    controlling = False  # the line is the door's controlling terminal
    has_console = True   # a separate sysop console is possible

    def read_fd(self):
        raise NotImplementedError

    def write(self, data):
        os.write(self.write_fd(), data)

    def write_fd(self):
        return self.read_fd()

    def settings(self):
        """What the door must put back: descriptor flags, terminal modes."""
        return [fcntl.fcntl(fd, fcntl.F_GETFL) for fd in self.door_fds()]

    def door_fds(self):
        raise NotImplementedError

    def after_start(self):
        """What the caller's side does once the door runs."""

    def close_caller_side(self):
        raise NotImplementedError

    def close(self):
        for fd in list(self._open):
            try:
                os.close(fd)
            except OSError:
                pass
        self._open = []


class SocketLine(Line):
    """A socket handed over by the board (fd:N)."""

    def __init__(self):
        ours, theirs = socket.socketpair(socket.AF_UNIX, socket.SOCK_STREAM)
        self.ours, self.theirs = ours.detach(), theirs.detach()
        self._open = [self.ours, self.theirs]
        self.env = "fd:%d" % self.theirs
        self.pass_fds = (self.theirs,)

    def read_fd(self):
        return self.ours

    def door_fds(self):
        return [self.theirs]

    def close_caller_side(self):
        os.close(self.ours)
        self._open.remove(self.ours)


class PtyLine(Line):
    """A pseudo-terminal that is not the door's controlling terminal (fd:N)."""

    def __init__(self):
        self.master, self.slave = os.openpty()
        self._open = [self.master, self.slave]
        self.env = "fd:%d" % self.slave
        self.pass_fds = (self.slave,)

    def read_fd(self):
        return self.master

    def door_fds(self):
        return [self.slave]

    def settings(self):
        try:
            modes = termios.tcgetattr(self.slave)
        except termios.error:
            modes = GONE  # the caller's side is closed: the modes went with it
        return super().settings() + [modes]

    def close_caller_side(self):
        os.close(self.master)
        self._open.remove(self.master)


class PipeLine(Line):
    """Two pipes: the door reads one and writes the other (fd:R,W)."""

    def __init__(self):
        self.door_in, self.caller_out = os.pipe()
        self.caller_in, self.door_out = os.pipe()
        self._open = [self.door_in, self.caller_out, self.caller_in, self.door_out]
        self.env = "fd:%d,%d" % (self.door_in, self.door_out)
        self.pass_fds = (self.door_in, self.door_out)

    def read_fd(self):
        return self.caller_in

    def write_fd(self):
        return self.caller_out

    def door_fds(self):
        return [self.door_in, self.door_out]

    def close_caller_side(self):
        for fd in (self.caller_out, self.caller_in):
            os.close(fd)
            self._open.remove(fd)


class StdioPtyLine(PtyLine):
    """The door's own standard input and output on a pty that is its
    controlling terminal, as a board's telnet server starts it (stdio)."""

    env = "stdio"
    pass_fds = ()
    controlling = True
    has_console = False

    def __init__(self):
        super().__init__()
        self.env = "stdio"
        self.pass_fds = ()
        self.stdio = self.slave


class SocketOptionLine(SocketLine):
    """The board's socket named on the command line (SOCKET=n)."""

    def __init__(self):
        super().__init__()
        self.args = ("SOCKET=%d" % self.theirs,)
        self.env = None


class TelnetSocketLine(SocketOptionLine):
    """The same socket with the door speaking telnet on it (TELNET)."""

    def __init__(self):
        super().__init__()
        self.args += ("TELNET",)


class StdioOptionLine(StdioPtyLine):
    """The controlling pty as standard input and output, named by STDIO."""

    def __init__(self):
        super().__init__()
        self.args = ("STDIO",)
        self.env = None


class ConnectLine(Line):
    """The door connects to the board's listener (CONNECT=port); the
    connection is the door's own, so there is nothing of it to put back."""

    def __init__(self):
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(1)
        self.args = ("CONNECT=%d" % self.listener.getsockname()[1],)
        self.conn = None
        self._open = []

    def after_start(self):
        self.listener.settimeout(STEP_TIMEOUT)
        conn, _ = self.listener.accept()
        self.listener.close()
        self.conn = conn.detach()
        self._open.append(self.conn)

    def read_fd(self):
        return self.conn

    def door_fds(self):
        return []

    def close_caller_side(self):
        os.close(self.conn)
        self._open.remove(self.conn)

    def close(self):
        self.listener.close()
        super().close()


LINE_KINDS = {
    "socket": SocketLine,
    "pty": PtyLine,
    "pipes": PipeLine,
    "stdio pty": StdioPtyLine,
    "SOCKET=n": SocketOptionLine,
    "SOCKET=n TELNET": TelnetSocketLine,
    "STDIO": StdioOptionLine,
    "CONNECT=port": ConnectLine,
}


# --------------------------------------------------------------------------
# The sysop's console: a pty of its own, always read so the door never waits
# on it.


class Console:
    def __init__(self):
        self.master, self.slave = os.openpty()
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, b"\x19\x00\x50\x00\x00\x00\x00\x00")
        self.output = bytearray()
        self._stop = False
        self._thread = threading.Thread(target=self._drain, daemon=True)
        self._thread.start()

    def _drain(self):
        while not self._stop:
            ready, _, _ = select.select([self.master], [], [], 0.05)
            if ready:
                try:
                    chunk = os.read(self.master, 65536)
                except OSError:
                    return
                if not chunk:
                    return
                self.output += chunk

    def type(self, data):
        os.write(self.master, data)

    def close(self):
        self._stop = True
        self._thread.join(timeout=1)
        for fd in (self.master, self.slave):
            try:
                os.close(fd)
            except OSError:
                pass


# --------------------------------------------------------------------------
# One case


@dataclass
class Outcome:
    kind: str
    state: str
    ending: str
    exit_code: object = None
    seconds: float = None
    written_back: bool = False
    restored: bool = False
    problem: str = ""
    after_limit: float = None  # a stalled caller: from the end of the call's time to the exit
    notes: list = field(default_factory=list)

    @property
    def ok(self):
        return (not self.problem and self.exit_code == 0 and self.written_back
                and self.restored)

    def describe(self):
        return "%s / %s / %s: exit %r in %s s, written back %s, restored %s%s" % (
            self.kind, self.state, self.ending, self.exit_code,
            "-" if self.seconds is None else "%.3f" % self.seconds, self.written_back,
            self.restored, (", " + self.problem) if self.problem else "") + (
                "" if self.after_limit is None else ", %.3f s after the time ran out" % self.after_limit)


class Session:
    """The door on one line, with the caller's screen."""

    def __init__(self, door, line, console):
        self.door, self.line, self.console = door, line, console
        self.term = _Screen()
        self.received = b""
        env = {k: v for k, v in os.environ.items() if not k.startswith("ZEDEZU_COM")}
        env.update({"TERM": "xterm", "SHELL": "/bin/sh", "ENV": "", "PS1": "$ "})
        if line.env:
            env["ZEDEZU_COM1"] = line.env
        if line.stdio is not None:
            stdin = stdout = line.stdio
        elif console is not None:
            stdin = stdout = console.slave
        else:
            stdin = stdout = subprocess.DEVNULL
        self._err = open(door.path / ".stderr", "wb")
        preexec = None
        if line.controlling:
            preexec = lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0)
        self.proc = subprocess.Popen(
            [str(door_binary()), "ZEDEZU.CFG"] + list(line.args), cwd=door.path, env=env,
            stdin=stdin, stdout=stdout, stderr=self._err, pass_fds=line.pass_fds,
            start_new_session=True, preexec_fn=preexec)
        line.after_start()
        self.pidfd = os.pidfd_open(self.proc.pid)
        self.reading = True

    def pump(self, timeout):
        """Reads what the caller has received; returns at once when the door
        exits meanwhile."""
        watch = [self.pidfd] + ([self.line.read_fd()] if self.reading else [])
        ready, _, _ = select.select(watch, [], [], timeout)
        if not self.reading:
            return
        fd = self.line.read_fd()
        ready, _, _ = select.select([fd], [], [], 0)
        while ready:
            try:
                chunk = os.read(fd, 65536)
            except OSError:
                chunk = b""
            if not chunk:
                self.reading = False
                return
            self.received += chunk
            self.term.feed(chunk)
            ready, _, _ = select.select([fd], [], [], 0)

    def wait_for(self, text):
        deadline = time.monotonic() + STEP_TIMEOUT
        while text not in self.term.text():
            if time.monotonic() > deadline or self.proc.poll() is not None:
                raise AssertionError("no %r on the caller's screen:\n%s" % (text, self.term.text()))
            self.pump(0.02)

    def send(self, keys):
        self.line.write(encode(keys))

    def wait_exit(self, timeout=EXIT_TIMEOUT):
        deadline = time.monotonic() + timeout
        while self.proc.poll() is None:
            if time.monotonic() > deadline:
                return None
            self.pump(0.05)
        return self.proc.returncode

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        os.close(self.pidfd)
        self._err.close()


# States: each brings a fresh session to the point where it is cut off, and
# answers what must happen right after the ending (the sysop leaving the
# shell), if anything.


def at_main_menu(s):
    s.wait_for("Menu Options:")


def at_peg_prompt(s):
    at_main_menu(s)
    s.send("P")
    s.wait_for("ZAN CHANCE  1")


def at_more_prompt(s):
    at_main_menu(s)
    s.send("I")
    s.wait_for("ontinous?")


def transmit_ring_full(s):
    at_more_prompt(s)
    s.send("C")
    s.reading = False  # the caller stops reading; the door fills the line and its ring
    time.sleep(0.3)


def in_the_shell(s):
    at_main_menu(s)
    s.console.type(F5)
    s.wait_for("Sysop has exited to DOS, please wait...")
    time.sleep(0.2)  # the shell starts
    return lambda: s.console.type(b"exit\n")


def at_closing_screen(s):
    at_main_menu(s)
    s.send("Q")
    s.wait_for("THANK YOU FOR PLAYING")


STATES = {
    "main menu": at_main_menu,
    "peg prompt": at_peg_prompt,
    "More prompt": at_more_prompt,
    "transmit ring full": transmit_ring_full,
    "shell": in_the_shell,
    "closing screen": at_closing_screen,
}

def line_closed(s):
    s.reading = False
    s.line.close_caller_side()


# What a caller who stops reading types next in each state: keys that make
# the door send far more than any line holds (the instructions, again and
# again, without stopping at the More prompts; at the peg prompt, a game's
# ten guesses first). At the closing screen the caller types nothing: the
# door waits for a key there, and the call's time still runs out.
SHOW_INSTRUCTIONS = "IC" * 8
STALL_KEYS = {
    "main menu": SHOW_INSTRUCTIONS,
    "peg prompt": "1234" * 10 + SHOW_INSTRUCTIONS,
    "More prompt": "C" + SHOW_INSTRUCTIONS,
    "transmit ring full": SHOW_INSTRUCTIONS,
    "shell": SHOW_INSTRUCTIONS,
    "closing screen": "",
}


def stalled(s):
    """The caller never reads again, and keeps typing."""
    s.reading = False
    s.send(STALL_KEYS[s.state])


STALLED = "stalled caller"

ENDINGS = {
    "line closed": line_closed,
    "SIGHUP": lambda s: s.proc.send_signal(signal.SIGHUP),
    "SIGTERM": lambda s: s.proc.send_signal(signal.SIGTERM),
    STALLED: stalled,
}


def applies(kind, state):
    """The shell needs a sysop console apart from the line."""
    return state != "shell" or LINE_KINDS[kind].has_console


def all_cases(endings=None):
    """Every case; endings picks some (the stalled caller takes a minute)."""
    endings = [e for e in ENDINGS if e != STALLED] if endings is None else endings
    return [(k, s, e) for k in LINE_KINDS for s in STATES for e in endings if applies(k, s)]


def prepare_door(path, state, ending=None):
    door = DoorDir(path)
    door.copy_examples()
    # LF line ends: the door writes its drop file back with CR LF.
    minutes = {19: STALL_MINUTES} if ending == STALLED else None
    door.write_lines("DOOR.SYS", door_sys(minutes), line_end="\n")
    door.config("ZEDEZU.CFG", "DOOR.SYS", extra=["3", "ZANBULL.TXT", "ZANBULLC.TXT"])
    if state in ("More prompt", "transmit ring full"):
        # Once seen: a door that stopped part-way through the instructions and
        # outlived its hang-up, with a ZEDEZU.HSW padded with blank lines.
        door.write("ZEDEZU.SCO", " 0 \r\n" * 10)
        door.write("ZEDEZU.SCR", "ZAN Challenger\r\n0\r\n" * 10)
        door.write("ZEDEZU.HSC", "NEW GAME\r\n0\r\n12-24-2026\r\n")
        door.write("ZEDEZU.HSW", "NEW GAME\r\n0\r\n 30 \r\n" + "\r\n" * 32)
    if state == "transmit ring full" or ending == STALLED:
        # Far more than the line and the ring hold, yet within what the door
        # shows of a display file.
        page = "".join("@X0%d%s\r\n" % (n % 8 + 1, "ZAN " * 19) for n in range(9000))
        door.write("ZEDEZU.INS", page)
    return door


def start_of_a_minute():
    """Waits, when needed, so that a call starts early in a minute: a call
    of one minute then reaches every state before its time runs out. The
    wall-clock moment its time runs out (the next minute boundary)."""
    into = time.time() % 60
    if into > 30:
        time.sleep(60 - into + 0.2)
    return (time.time() // 60 + 1) * 60


def run_case(path, kind, state, ending):
    outcome = Outcome(kind, state, ending)
    door = prepare_door(path, state, ending)
    line = LINE_KINDS[kind]()
    console = Console() if line.has_console else None
    session = None
    timeout = STALL_TIMEOUT if ending == STALLED else EXIT_TIMEOUT
    try:
        before = line.settings()
        time_up = start_of_a_minute() if ending == STALLED else None
        session = Session(door, line, console)
        session.state = state
        after_ending = STATES[state](session)
        started = time.monotonic()
        ENDINGS[ending](session)
        if after_ending:
            after_ending()
        outcome.exit_code = session.wait_exit(timeout)
        if outcome.exit_code is not None:
            outcome.seconds = time.monotonic() - started
            if time_up is not None:
                outcome.after_limit = time.time() - time_up
                if outcome.after_limit > EXIT_TIMEOUT:
                    outcome.problem = "ended %.1f s after the time ran out" % outcome.after_limit
        else:
            outcome.problem = "did not exit within %.0f s" % timeout
        drop = door.read("DOOR.SYS")
        outcome.written_back = b"\r\n" in drop and len(drop.split(b"\r\n")) >= 31
        outcome.restored = same_settings(before, line.settings())
    except AssertionError as e:
        outcome.problem = str(e).split("\n")[0]
    finally:
        if session:
            session.close()
        line.close()
        if console:
            console.close()
    return outcome
