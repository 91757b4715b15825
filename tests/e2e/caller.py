"""A simulated caller for end-to-end tests of the door.

The door runs as a separate process in a scratch door directory. Its line is
one end of a socketpair handed over as ZEDEZU_COM1=fd:N; its standard input
and output are not a terminal, so its console is headless. What the caller
receives is decoded as CP437 (or, for a caller on a UTF-8 terminal, as UTF-8)
and rendered on an 80 x 25 pyte screen, which may answer the door's cursor
position requests as a real terminal does. Every wait has a timeout, so a door
that hangs fails the test instead of hanging it.

Local mode needs a terminal: LocalConsole runs the door under tmux.

    door = DoorDir(tmp_path)
    door.write_lines("DOOR.SYS", door_sys())
    door.config("DOOR.CFG", "DOOR.SYS")
    with Caller(door, ["DOOR.CFG"]) as caller:
        caller.wait_for("Command?")
        caller.send("Q")
        assert caller.wait_exit() == 0
"""

import codecs
import fcntl
import math
import os
import select
import shlex
import shutil
import signal
import socket
import struct
import subprocess
import termios
import time
import uuid
from pathlib import Path

import pyte

COLS, ROWS = 80, 25
TIMEOUT = 10.0
ENCODING = "cp437"
CRLF = "\r\n"


# --------------------------------------------------------------------------
# Where things are


def source_dir():
    """The source tree ($ZEDEZU_SOURCE, else the tree this file is in)."""
    env = os.environ.get("ZEDEZU_SOURCE")
    return Path(env).resolve() if env else Path(__file__).resolve().parents[2]


def door_binary():
    """The built door ($ZEDEZU_BIN, else build/zedezu in the source tree)."""
    env = os.environ.get("ZEDEZU_BIN")
    return Path(env).resolve() if env else source_dir() / "build" / "zedezu"


def door_time():
    """The time by the door's clock: the machine's, moved by
    $ZEDEZU_TEST_CLOCK_OFFSET seconds when the suite runs the door under a
    faked clock (scripts/faked-dates.sh)."""
    return time.time() + float(os.environ.get("ZEDEZU_TEST_CLOCK_OFFSET", "0"))


def roll_day_today():
    """The roll day of the score period that holds the door's today, as
    ZEDEZU.HSW holds it for a period that has not ended."""
    day = time.localtime(door_time()).tm_mday
    return 10 if day <= 9 or day >= 30 else 20 if day <= 19 else 30


def read_pty(master, timeout=5):
    """What was written to a pty's other side, read until the last holder of
    that side has closed it (the read then ends or fails), waiting at most
    `timeout` seconds for each next piece."""
    got = b""
    while readable(master, timeout):
        try:
            chunk = os.read(master, 4096)
        except OSError:
            break
        if not chunk:
            break
        got += chunk
    return got


def probe_binary():
    """The kit probe, built beside the door."""
    return door_binary().parent / "zedezu_kit_probe"


# --------------------------------------------------------------------------
# The door directory and its files


def encode(text):
    return text if isinstance(text, bytes) else text.encode(ENCODING)


def readable(f, timeout):
    """Whether f (a descriptor or anything with fileno()) has something to
    read within `timeout` seconds; poll, so a descriptor above 1023 (a run of
    a thousand doors) is waited on as any other."""
    watch = select.poll()
    watch.register(f, select.POLLIN)
    return bool(watch.poll(max(0, math.ceil(timeout * 1000))))


class DoorDir:
    """A scratch door directory: the configuration, the drop file, the
    game's files, and whatever the door leaves behind."""

    def __init__(self, path):
        self.path = Path(path)
        self.path.mkdir(parents=True, exist_ok=True)

    def file(self, name):
        return self.path / name

    def write(self, name, data):
        target = self.path / name
        target.parent.mkdir(parents=True, exist_ok=True)
        target.write_bytes(encode(data))
        return target

    def write_lines(self, name, lines, line_end=CRLF):
        return self.write(name, "".join(line + line_end for line in lines))

    def read(self, name):
        return (self.path / name).read_bytes()

    def read_lines(self, name):
        """The lines of a text file (CR LF or LF ends), decoded as CP437."""
        text = self.read(name).decode(ENCODING)
        lines = text.replace("\r\n", "\n").split("\n")
        if lines and lines[-1] == "":
            lines.pop()
        return lines

    def exists(self, name):
        return (self.path / name).exists()

    def config(self, name, drop_path, board="THE TEST BOARD", sysop=("SYS", "OP"), extra=None):
        """Writes a door configuration file: the kit's four lines, then the
        game's lines (`extra`, or those of the example configuration)."""
        if extra is None:
            extra = example_config_tail()
        self.write_lines(name, [drop_path, board, sysop[0], sysop[1]] + list(extra))

    def copy_examples(self):
        """Copies the example door directory (the game's files) in."""
        examples = source_dir() / "examples" / "door"
        if examples.is_dir():
            for entry in examples.iterdir():
                if entry.is_file():
                    shutil.copy(entry, self.path / entry.name)

    def probe_state(self):
        """What the kit probe wrote about the session (KITPROBE.TXT)."""
        state = {}
        for line in self.read_lines("KITPROBE.TXT"):
            key, _, value = line.partition("=")
            state[key] = value
        return state


def example_config_tail():
    """The game's lines (5 on) of the example configuration, if there is one."""
    examples = source_dir() / "examples" / "door"
    if examples.is_dir():
        for entry in sorted(examples.iterdir()):
            if entry.name.upper().startswith("ZEDEZU") and entry.name.upper().endswith(".CFG"):
                lines = entry.read_bytes().decode(ENCODING).replace("\r\n", "\n").split("\n")
                return [l for l in lines[4:] if l != ""] if len(lines) > 4 else []
    return []


# --------------------------------------------------------------------------
# Drop files


def _field(text, width):
    return encode(text)[:width].ljust(width, b" ")


def _put(record, offset, data):
    record[offset:offset + len(data)] = data


def pcboard14(screen="-1", printer="0 ", page_bell="0 ", alarm="-1", sysop_flag=" ",
              graphics="Y", dte_rate="2400", connect_rate="2400", user_record=42,
              password="SECRET", download_limit=500, time_added=0, name="JOHN SMITH",
              minutes=60, node=3, port="1"):
    """A PCBOARD.SYS record of the 14.x layout (128 bytes)."""
    record = bytearray(b" " * 128)
    for offset, text in ((0, screen), (2, printer), (4, page_bell), (6, alarm)):
        _put(record, offset, _field(text, 2))
    _put(record, 8, _field(sysop_flag, 1))
    _put(record, 11, _field(graphics, 1))
    _put(record, 13, encode(dte_rate).rjust(5)[:5])
    _put(record, 18, _field(connect_rate, 5))
    _put(record, 23, struct.pack("<h", user_record))
    _put(record, 40, _field(password, 12))
    _put(record, 63, struct.pack("<h", download_limit))
    _put(record, 78, struct.pack("<h", time_added))
    _put(record, 84, _field(name, 25))
    _put(record, 109, struct.pack("<h", minutes))
    _put(record, 111, bytes([node]))
    _put(record, 125, _field(port, 1))
    return bytes(record)


def pcboard12(screen="-1", printer="0 ", page_bell="0 ", alarm="-1", sysop_flag="  ",
              rate="2400", name="JOHN SMITH", graphics="Y ", user_record=42,
              seconds_left=3600.0):
    """A PCBOARD.SYS record of the 12.x layout (128 bytes)."""
    record = bytearray(b" " * 128)
    for offset, text in ((0, screen), (2, printer), (4, page_bell), (6, alarm)):
        _put(record, offset, _field(text, 2))
    _put(record, 8, _field(sysop_flag, 2))
    _put(record, 10, _field(rate, 4))
    _put(record, 14, _field(name, 27))
    _put(record, 56, _field(graphics, 2))
    _put(record, 70, struct.pack("<h", user_record))
    _put(record, 76, struct.pack("<f", seconds_left))
    return bytes(record)


def pcb_int(record, offset):
    return struct.unpack_from("<h", record, offset)[0]


def pcb_single(record, offset):
    return struct.unpack_from("<f", record, offset)[0]


def _lines(defaults, overrides, extra):
    lines = list(defaults)
    for number, value in (overrides or {}).items():
        lines[number - 1] = value
    return lines + list(extra or [])


DOOR_SYS = [
    "COM1:", "2400", "8", "2", "N", "Y", "N", "Y", "N", "JOHN SMITH",
    "SPRINGFIELD, IL", "555-123-4567", "555-765-4321", "SECRET", "100", "17",
    "12-20-2026", "3600", "60", "GR", "23", "Y", "1,2,3", "2", "12-31-2027", "42",
    "Z", "5", "9", "120", "2048",
]


def door_sys(overrides=None, extra=None):
    """The 31 lines of a DOOR.SYS; overrides maps line numbers to texts."""
    return _lines(DOOR_SYS, overrides, extra)


def game_door(path, games="3"):
    """A door directory for whole games: the example files, a DOOR.SYS and a
    configuration allowing `games` games, with both bulletins."""
    door = DoorDir(path)
    door.copy_examples()
    door.write_lines("DOOR.SYS", door_sys())
    door.config("ZEDEZU.CFG", "DOOR.SYS", extra=[games, "ZANBULL.TXT", "ZANBULLC.TXT"])
    return door


DOOR32 = ["2", "-1", "38400", "Test BBS 1.0", "42", "John Smith", "Zan Fan", "100", "60", "1",
          "3"]


def door32(overrides=None):
    """The 11 lines of a DOOR32.SYS; overrides maps line numbers to texts."""
    return _lines(DOOR32, overrides, None)


CALLINFO = [
    "JOHN SMITH", "0", "SPRINGFIELD, IL", "100", "60", "COLOR", "SECRET", "42", "5",
    "12:00", "LINE ELEVEN", "1,2", "7", "1.5", "2048", "120", "555-123-4567",
    "12-20-2026", "EXPERT", "Z", "LINE21", "17", "23", "4", "5", "9", "8", "REMOTE",
    "COM1",
]


def callinfo(overrides=None, extra=None):
    """The 29 lines of a CALLINFO.BBS."""
    return _lines(CALLINFO, overrides, extra)


DORINFO = [
    "THE TEST BOARD", "SYS", "OP", "COM1", "2400 BAUD,N,8,1", " 0", "JOHN", "SMITH",
    "SPRINGFIELD, IL", "1", "100", "60",
]


def dorinfo(overrides=None, extra=None):
    """The 12 lines of a DORINFOn.DEF."""
    return _lines(DORINFO, overrides, extra)


# --------------------------------------------------------------------------
# The caller on the door's line


class DoorTimeout(AssertionError):
    pass


class _Screen:
    """An 80 x 25 terminal fed with the bytes the caller receives, in the
    terminal's encoding; with `answers` set it answers cursor position
    requests (the answers wait in `replies`)."""

    def __init__(self, cols=COLS, rows=ROWS, encoding=ENCODING, answers=False):
        self.screen = pyte.Screen(cols, rows)
        self.stream = pyte.Stream(self.screen)
        self.bbs = codecs.lookup(encoding).name == ENCODING
        self.decoder = codecs.getincrementaldecoder(encoding)("replace")
        self.replies = []
        if answers:
            self.screen.write_process_input = self.replies.append

    def feed(self, data):
        text = self.decoder.decode(data)
        if self.bbs:
            # A BBS terminal clears its screen on a form feed; a UTF-8 one
            # takes it for a line feed.
            text = text.replace("\x0c", "\x1b[2J\x1b[H")
        self.stream.feed(text)

    def lines(self):
        return [line.rstrip() for line in self.screen.display]

    def text(self):
        return "\n".join(self.lines())


class _PtyLine:
    """The master side of a pty, read and written like a socket."""

    def __init__(self, fd):
        self.fd = fd

    def fileno(self):
        return self.fd

    def setblocking(self, flag):
        os.set_blocking(self.fd, flag)

    def recv(self, n):
        return os.read(self.fd, n)

    def sendall(self, data):
        while data:
            select.select([], [self.fd], [], TIMEOUT)
            data = data[os.write(self.fd, data):]

    def close(self):
        os.close(self.fd)


class _TelnetView:
    """What a telnet client shows of the bytes it receives: commands and
    subnegotiations removed, IAC IAC as one 0xFF; the commands are kept."""

    def __init__(self):
        self.state = "data"
        self.commands = []

    def feed(self, data):
        out = bytearray()
        for b in data:
            if self.state == "data":
                if b == 255:
                    self.state = "iac"
                else:
                    out.append(b)
            elif self.state == "iac":
                if b == 255:
                    out.append(b)
                    self.state = "data"
                elif 251 <= b <= 254:
                    self.verb = b
                    self.state = "option"
                elif b == 250:
                    self.state = "sub"
                else:
                    self.state = "data"
            elif self.state == "option":
                self.commands.append((self.verb, b))
                self.state = "data"
            elif self.state == "sub":
                self.state = "subiac" if b == 255 else "sub"
            else:
                self.state = "data" if b == 240 else "sub"
        return bytes(out)


IAC, DONT, DO, WONT, WILL = 255, 254, 253, 252, 251


class Caller:
    """Runs the door (or the kit probe) with a line to its caller.

    line: "env" a socketpair as ZEDEZU_COM<port>=fd:N; "fd" the same
    socketpair inherited with no word about it (a drop file names it);
    "socket" the same with SOCKET=N on the command line; "stdio" a pty as
    standard input and output, with STDIO; "tcp" and "unix" a listener the
    door connects back to, with CONNECT= (announce=False leaves the word out).
    telnet: the caller's screen shows
    what a telnet client would (the commands are in self.telnet.commands)."""

    def __init__(self, door_dir, args, binary=None, env=None, port=1, start=True, line="env",
                 telnet=False, announce=True, encoding=ENCODING, answers=False, stderr=None):
        self.door = door_dir if isinstance(door_dir, DoorDir) else DoorDir(door_dir)
        self.encoding = encoding
        self.args = [str(a) for a in args]
        self.binary = Path(binary) if binary else door_binary()
        self.extra_env = dict(env or {})
        self.port = port
        self.stderr_target = stderr  # a descriptor for the door's standard error
        self.line = line
        self.announce = announce
        self.telnet = _TelnetView() if telnet else None
        self.received = b""
        self.wire = b""
        self.term = _Screen(encoding=encoding, answers=answers)
        self.proc = None
        self.sock = None
        self.handle = None
        self._theirs = None
        self._listener = None
        self.started_at = None
        if start:
            self.start()

    # -- process ------------------------------------------------------------

    def open_line(self):
        """Makes the line before the door starts; self.handle is the door's
        descriptor (or the listener's address for tcp and unix)."""
        if self.line in ("env", "fd", "socket"):
            ours, self._theirs = socket.socketpair(socket.AF_UNIX, socket.SOCK_STREAM)
            self.sock = ours
            self.handle = self._theirs.fileno()
        elif self.line == "stdio":
            master, slave = os.openpty()
            fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
            self.sock = _PtyLine(master)
            self._theirs = slave
            self.handle = slave
        elif self.line == "tcp":
            self._listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            self._listener.bind(("127.0.0.1", 0))
            self._listener.listen(1)
            self.handle = str(self._listener.getsockname()[1])
        elif self.line == "unix":
            path = str(self.door.path / ".line.sock")
            if os.path.exists(path):
                os.unlink(path)
            self._listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            self._listener.bind(path)
            self._listener.listen(1)
            self.handle = path
        return self.handle

    def _line_args(self):
        if not self.announce:
            return []
        return {"socket": ["SOCKET=%s" % self.handle], "stdio": ["STDIO"],
                "tcp": ["CONNECT=%s" % self.handle],
                "unix": ["CONNECT=%s" % self.handle]}.get(self.line, [])

    def start(self):
        if self.handle is None:
            self.open_line()
        env = {k: v for k, v in os.environ.items() if not k.startswith("ZEDEZU_COM")}
        env.update(self.extra_env)
        if self.line == "env":
            env["ZEDEZU_COM%d" % self.port] = "fd:%d" % self.handle
        self._out = open(self.door.path / ".stdout", "wb")
        self._err = open(self.door.path / ".stderr", "wb")
        self.started_at = time.monotonic()
        stdio = {"stdin": subprocess.DEVNULL, "stdout": self._out}
        fds = ()
        if self.line == "stdio":
            stdio = {"stdin": self._theirs, "stdout": self._theirs}
        elif self._theirs is not None:
            fds = (self.handle,)
        self.proc = subprocess.Popen(
            [str(self.binary)] + self.args + self._line_args(), cwd=self.door.path, env=env,
            stderr=self._err if self.stderr_target is None else self.stderr_target,
            pass_fds=fds, start_new_session=True, **stdio)
        if self._theirs is not None:
            if self.line == "stdio":
                os.close(self._theirs)
            else:
                self._theirs.close()
            self._theirs = None
        if self._listener is not None:
            self._accept()
        self.sock.setblocking(False)
        return self

    def _accept(self):
        ready, _, _ = select.select([self._listener], [], [], TIMEOUT)
        if not ready:
            raise DoorTimeout("the door did not connect; stderr: %r" % self._stderr_text())
        self.sock, _ = self._listener.accept()
        self._listener.close()
        self._listener = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        if self.proc and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait(timeout=TIMEOUT)
        if self.sock:
            self.sock.close()
            self.sock = None
        if self._listener is not None:
            self._listener.close()
            self._listener = None
        for f in (getattr(self, "_out", None), getattr(self, "_err", None)):
            if f:
                f.close()

    def stdout(self):
        return (self.door.path / ".stdout").read_bytes()

    def stderr(self):
        return (self.door.path / ".stderr").read_bytes()

    # -- the line -----------------------------------------------------------

    def pump(self, timeout=0.0):
        """Reads what has arrived (waiting up to `timeout` for the first
        bytes); answers the bytes read. Empty at end of line."""
        if not self.sock:
            return b""
        got = b""
        ready = readable(self.sock, timeout)
        while ready:
            try:
                chunk = self.sock.recv(65536)
            except BlockingIOError:
                break
            except OSError:
                break
            if not chunk:
                break
            got += chunk
            ready = readable(self.sock, 0)
        if got:
            self.wire += got
            if self.telnet:
                got = self.telnet.feed(got)
            self.received += got
            self.term.feed(got)
            for reply in self.term.replies:
                self.sock.sendall(reply.encode("ascii"))
            self.term.replies.clear()
        return got

    def send(self, keys):
        """The caller types: a text (in the terminal's encoding) or bytes."""
        self.sock.sendall(keys if isinstance(keys, bytes) else keys.encode(self.encoding))

    def hangup(self):
        """The caller's side of the line goes away (carrier lost)."""
        if self.sock:
            self.sock.close()
            self.sock = None

    def signal(self, sig=signal.SIGHUP):
        self.proc.send_signal(sig)

    # -- waiting ------------------------------------------------------------

    def _until(self, test, timeout, what):
        deadline = time.monotonic() + timeout
        while True:
            if test():
                return
            left = deadline - time.monotonic()
            if left <= 0:
                raise DoorTimeout("timed out waiting for %s; the caller's screen:\n%s\nstderr: %r"
                                  % (what, self.screen_text(), self._stderr_text()))
            if self.sock is None or (self.proc.poll() is not None and not self.pump(0)):
                if not test():
                    raise DoorTimeout("the door ended (status %r) before %s; screen:\n%s\nstderr: %r"
                                      % (self.proc.poll(), what, self.screen_text(),
                                         self._stderr_text()))
                return
            self.pump(min(left, 0.05))

    def _stderr_text(self):
        try:
            return self.stderr().decode(ENCODING)
        except OSError:
            return ""

    def wait_for(self, text, timeout=TIMEOUT):
        """Waits until the caller's screen shows `text`; answers the screen."""
        self._until(lambda: text in self.screen_text(), timeout, repr(text))
        return self.screen_text()

    def wait_for_bytes(self, data, timeout=TIMEOUT):
        """Waits until the received bytes contain `data` (text is CP437)."""
        data = encode(data)
        self._until(lambda: data in self.received, timeout, repr(data))
        return self.received

    def wait_first_byte(self, timeout=TIMEOUT):
        """Seconds from the start of the process to the caller's first byte."""
        self._until(lambda: len(self.received) > 0, timeout, "the first byte")
        return time.monotonic() - self.started_at

    def wait_exit(self, timeout=TIMEOUT):
        """Waits for the door to end, draining the line meanwhile; answers its
        exit status."""
        deadline = time.monotonic() + timeout
        while self.proc.poll() is None:
            if time.monotonic() > deadline:
                self.proc.kill()
                self.proc.wait()
                raise DoorTimeout("the door did not end; the caller's screen:\n%s\nstderr: %r"
                                  % (self.screen_text(), self._stderr_text()))
            if self.sock:
                self.pump(0.05)
            else:
                time.sleep(0.01)
        self.pump(0)
        return self.proc.returncode

    # -- the screen ---------------------------------------------------------

    def screen_lines(self):
        return self.term.lines()

    def screen_text(self):
        return self.term.text()

    def row(self, n):
        """Row n (1-based) of the caller's screen."""
        return self.term.lines()[n - 1]

    def cell(self, row, col):
        """The pyte character at row, col (1-based): .data, .fg, .bg, .bold."""
        return self.term.screen.buffer[row - 1][col - 1]

    def text_received(self):
        return self.received.decode(ENCODING)


def probe(door_dir, args, **kw):
    """A Caller running the kit probe instead of the game."""
    return Caller(door_dir, args, binary=probe_binary(), **kw)


# --------------------------------------------------------------------------
# The local console under tmux


class TmuxTerminal:
    """A real terminal (a tmux pane, 80 x 25) running a shell command; the
    command is to write its exit status to `exit_file`."""

    def __init__(self, command, exit_file, what="the local screen"):
        if shutil.which("tmux") is None:
            raise RuntimeError("tmux is needed for the terminal tests")
        self.socket_name = "zedezu-%s" % uuid.uuid4().hex[:12]
        self.exit_file = Path(exit_file)
        self.what = what
        if self.exit_file.exists():
            self.exit_file.unlink()
        self._tmux("new-session", "-d", "-x", str(COLS), "-y", str(ROWS), "-s", "door",
                   "sh -c %s" % shlex.quote(command))

    def _tmux(self, *args, check=True):
        return subprocess.run(["tmux", "-L", self.socket_name, "-f", "/dev/null"] + list(args),
                              check=check, capture_output=True, timeout=TIMEOUT)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        self._tmux("kill-server", check=False)

    def screen_lines(self):
        out = self._tmux("capture-pane", "-p", "-t", "door", check=False)
        return out.stdout.decode("utf-8", "replace").split("\n")

    def screen_text(self):
        return "\n".join(line.rstrip() for line in self.screen_lines())

    def wait_until(self, test, what, timeout=TIMEOUT):
        deadline = time.monotonic() + timeout
        while not test():
            if time.monotonic() > deadline:
                raise DoorTimeout("timed out waiting for %s on %s:\n%s"
                                  % (what, self.what, self.screen_text()))
            time.sleep(0.05)

    def wait_for(self, text, timeout=TIMEOUT):
        self.wait_until(lambda: text in self.screen_text(), repr(text), timeout)
        return self.screen_text()

    def type(self, text):
        """Types literal text."""
        self._tmux("send-keys", "-t", "door", "-l", text)

    def keys(self, *names):
        """Presses named keys: Enter, BSpace, F8, Escape ..."""
        self._tmux("send-keys", "-t", "door", *names)

    def wait_exit(self, timeout=TIMEOUT):
        self.wait_until(lambda: self.exit_file.exists() and self.exit_file.read_text().strip(),
                        "the end", timeout)
        return int(self.exit_file.read_text().strip())


class LocalConsole(TmuxTerminal):
    """Runs the door on a real terminal (tmux, 80 x 25) for local mode; with
    hold, the terminal stays open after the door has ended."""

    def __init__(self, door_dir, args, binary=None, env=None, hold=False):
        self.door = door_dir if isinstance(door_dir, DoorDir) else DoorDir(door_dir)
        binary = Path(binary) if binary else door_binary()
        assignments = " ".join("%s=%s" % (k, shlex.quote(v)) for k, v in (env or {}).items())
        # With hold, standard error stays on the terminal, as a sysop's does,
        # and the terminal stays as the door left it, for a look afterwards.
        command = "cd %s && env -u ZEDEZU_COM1 %s %s %s %s; echo $? > .exitcode%s" % (
            shlex.quote(str(self.door.path)), assignments, shlex.quote(str(binary)),
            " ".join(shlex.quote(str(a)) for a in args), "" if hold else "2>.stderr",
            "; exec sleep 600" if hold else "")
        super().__init__(command, self.door.path / ".exitcode")
