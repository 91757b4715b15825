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
import os
import select
import shlex
import shutil
import signal
import socket
import struct
import subprocess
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


def probe_binary():
    """The kit probe, built beside the door."""
    return door_binary().parent / "zedezu_kit_probe"


# --------------------------------------------------------------------------
# The door directory and its files


def encode(text):
    return text if isinstance(text, bytes) else text.encode(ENCODING)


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


class Caller:
    """Runs the door (or the kit probe) with a socketpair as its COM1."""

    def __init__(self, door_dir, args, binary=None, env=None, port=1, start=True,
                 encoding=ENCODING, answers=False, stderr=None):
        self.door = door_dir if isinstance(door_dir, DoorDir) else DoorDir(door_dir)
        self.encoding = encoding
        self.args = [str(a) for a in args]
        self.binary = Path(binary) if binary else door_binary()
        self.extra_env = dict(env or {})
        self.port = port
        self.stderr_target = stderr  # a descriptor for the door's standard error
        self.received = b""
        self.term = _Screen(encoding=encoding, answers=answers)
        self.proc = None
        self.sock = None
        self.started_at = None
        if start:
            self.start()

    # -- process ------------------------------------------------------------

    def start(self):
        ours, theirs = socket.socketpair(socket.AF_UNIX, socket.SOCK_STREAM)
        env = {k: v for k, v in os.environ.items() if not k.startswith("ZEDEZU_COM")}
        env.update(self.extra_env)
        env["ZEDEZU_COM%d" % self.port] = "fd:%d" % theirs.fileno()
        self._out = open(self.door.path / ".stdout", "wb")
        self._err = open(self.door.path / ".stderr", "wb")
        self.started_at = time.monotonic()
        self.proc = subprocess.Popen(
            [str(self.binary)] + self.args, cwd=self.door.path, env=env,
            stdin=subprocess.DEVNULL, stdout=self._out,
            stderr=self._err if self.stderr_target is None else self.stderr_target,
            pass_fds=(theirs.fileno(),))
        theirs.close()
        ours.setblocking(False)
        self.sock = ours
        return self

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
        ready, _, _ = select.select([self.sock], [], [], timeout)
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
            ready, _, _ = select.select([self.sock], [], [], 0)
        if got:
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


class LocalConsole:
    """Runs the door on a real terminal (tmux, 80 x 25) for local mode; with
    hold, the terminal stays open after the door has ended."""

    def __init__(self, door_dir, args, binary=None, env=None, hold=False):
        if shutil.which("tmux") is None:
            raise RuntimeError("tmux is needed for the local console tests")
        self.door = door_dir if isinstance(door_dir, DoorDir) else DoorDir(door_dir)
        self.socket_name = "zedezu-%s" % uuid.uuid4().hex[:12]
        self.exit_file = self.door.path / ".exitcode"
        if self.exit_file.exists():
            self.exit_file.unlink()
        binary = Path(binary) if binary else door_binary()
        assignments = " ".join("%s=%s" % (k, shlex.quote(v)) for k, v in (env or {}).items())
        # With hold, standard error stays on the terminal, as a sysop's does,
        # and the terminal stays as the door left it, for a look afterwards.
        command = "cd %s && env -u ZEDEZU_COM1 %s %s %s %s; echo $? > .exitcode%s" % (
            shlex.quote(str(self.door.path)), assignments, shlex.quote(str(binary)),
            " ".join(shlex.quote(str(a)) for a in args), "" if hold else "2>.stderr",
            "; exec sleep 600" if hold else "")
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

    def wait_for(self, text, timeout=TIMEOUT):
        deadline = time.monotonic() + timeout
        while True:
            screen = self.screen_text()
            if text in screen:
                return screen
            if time.monotonic() > deadline:
                raise DoorTimeout("timed out waiting for %r on the local screen:\n%s"
                                  % (text, screen))
            time.sleep(0.05)

    def type(self, text):
        """Types literal text."""
        self._tmux("send-keys", "-t", "door", "-l", text)

    def keys(self, *names):
        """Presses named keys: Enter, BSpace, F8, Escape ..."""
        self._tmux("send-keys", "-t", "door", *names)

    def wait_exit(self, timeout=TIMEOUT):
        deadline = time.monotonic() + timeout
        while not self.exit_file.exists() or not self.exit_file.read_text().strip():
            if time.monotonic() > deadline:
                raise DoorTimeout("the door did not end; the local screen:\n%s"
                                  % self.screen_text())
            time.sleep(0.05)
        return int(self.exit_file.read_text().strip())
