"""The sysop's own command lines: --help, --version and the set-up check.

The check runs the built door as `zedezu --check CONFIG [options]` in a door
directory, once on a good one and once for each kind of problem. It must
answer 1 exactly when the door cannot run, and change nothing in the
directory.
"""

import os
import socket
import stat
import subprocess
import time

import pytest

from caller import DoorDir, LocalConsole, callinfo, door_binary, door_sys, dorinfo, pcboard14


def run(args, cwd, env=None, pass_fds=(), user=None):
    environment = {k: v for k, v in os.environ.items() if not k.startswith("ZEDEZU_COM")}
    environment.update(env or {})
    command = [str(door_binary())] + list(args)
    if user is not None:  # as root, a directory's permissions are tested as another user
        command = ["setpriv", "--reuid=%d" % user, "--regid=%d" % user, "--clear-groups"] + command
    return subprocess.run(command, cwd=cwd, env=environment, stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=20, pass_fds=pass_fds)


def snapshot(path):
    """Every file below the directory with its contents and times."""
    files = {}
    for root, _, names in os.walk(path):
        for name in names:
            full = os.path.join(root, name)
            st = os.stat(full)
            if not stat.S_ISREG(st.st_mode):  # a FIFO is never opened
                files[full] = (None, st.st_mtime_ns, st.st_mode)
                continue
            with open(full, "rb") as f:
                files[full] = (f.read(), st.st_mtime_ns, st.st_mode)
    return files


def good_door(tmp_path):
    door = DoorDir(tmp_path / "door")
    door.copy_examples()
    door.write_lines("DOOR.SYS", door_sys())
    door.config("ZEDEZU.CFG", "DOOR.SYS")
    return door


@pytest.mark.parametrize("word", ["--help", "--version"])
def test_help_and_version_print_and_succeed(tmp_path, word):
    result = run([word], tmp_path)
    assert result.returncode == 0
    out = result.stdout.decode()
    assert result.stderr == b""
    if word == "--help":
        assert out.startswith("Usage: zedezu CONFIG [options]")
        assert "--check CONFIG" in out and "ZEDEZU_COM<n>" in out
    else:
        first, build = out.splitlines()
        assert first == "zedezu (QOR*ZAN DOOR) 1.04"
        assert build.startswith("build ") and len(build) > len("build ")


def test_help_with_more_words_is_a_configuration_name(tmp_path):
    result = run(["--help", "LOCAL"], tmp_path)
    assert result.returncode == 0
    assert b"Configuration file ( --HELP ) not found!" in result.stdout


def test_an_unknown_command_is_one_usage_error(tmp_path):
    result = run(["--scroes", "ZEDEZU.CFG"], tmp_path)
    assert (result.returncode, result.stdout) == (1, b"")
    assert result.stderr == b"zedezu: unknown command --scroes; zedezu --help lists the commands\n"


def test_good_door_directory_can_run_and_is_left_as_it_was(tmp_path):
    door = good_door(tmp_path)
    door.write_lines("ZEDEZU.SCO", ["5"] * 10)
    door.write_lines("ZEDEZU.SCR", ["ANN", "5"] * 10)
    door.write_lines("ZEDEZU.HSW", ["BOB", "7", "20"])
    door.write_lines("ZEDEZU.HSC", ["CY", "9", "12-01-2026"])
    before = snapshot(door.path)
    ours, theirs = socket.socketpair()
    line = theirs.fileno()
    with ours, theirs:
        result = run(["--check", "zedezu.cfg"], door.path,
                     env={"ZEDEZU_COM1": "fd:%d" % line}, pass_fds=(line,))
        ours.setblocking(False)
        with pytest.raises(BlockingIOError):
            ours.recv(1)  # nothing was sent to the caller
    out = result.stdout.decode()
    assert result.returncode == 0, out
    assert out.endswith("The door can run.\n")
    assert "PROBLEM" not in out
    for expected in [
        "ok       line 1, the drop file: DOOR.SYS",
        "ok       drop file format DOOR.SYS, from its name",
        'ok       the drop file reads as a DOOR.SYS: caller "JOHN SMITH", 60 minutes, ANSI, on COM1 at 2400 bps',
        "ok       the caller's line, COM1: descriptor %d (a socket) (ZEDEZU_COM1=fd:%d)"
        % (line, line),
        "ok       line 5, games per run: 3",
        "ok       ZEDEZU.INS and a ZEDEZU*.CFG are in the door directory",
        "ok       score files ZEDEZU.SCO, .SCR, .HSW and .HSC present and sound",
    ]:
        assert expected in out.splitlines(), out
    assert snapshot(door.path) == before


# Each kind of problem: how the good directory is spoilt, the exit status,
# and the finding the sysop reads.
CASES = {
    "configuration missing": (
        lambda d: None, ["NOPE.CFG"], {}, 1, "PROBLEM  Configuration file ( NOPE.CFG ) not found!"),
    "no configuration named": (
        lambda d: None, ["LOCAL"], {}, 1, "PROBLEM  no configuration file given"),
    "configuration too short": (
        lambda d: d.write_lines("ZEDEZU.CFG", ["DOOR.SYS", "BOARD", "SYS"]), ["ZEDEZU.CFG"], {}, 1,
        "PROBLEM  Configuration file ( ZEDEZU.CFG ) ends after line 3; line 4 must give the sysop's last name!"),
    "drop file too short": (
        lambda d: d.write_lines("DOOR.SYS", door_sys()[:5]), ["ZEDEZU.CFG"], {}, 1,
        "PROBLEM  Drop file ( DOOR.SYS ) ends after line 5; DOOR.SYS needs 31 lines!"),
    "pcboard record too short": (
        lambda d: (d.config("ZEDEZU.CFG", "PCBOARD.SYS"), d.write("PCBOARD.SYS", pcboard14()[:100])),
        ["ZEDEZU.CFG"], {}, 1,
        "PROBLEM  Drop file ( PCBOARD.SYS ) is only 100 bytes long; PCBOARD.SYS needs 128!"),
    "drop file not there yet": (
        lambda d: d.file("DOOR.SYS").unlink(), ["ZEDEZU.CFG"], {}, 0,
        "warning  the drop file ( DOOR.SYS ) is not there now; the board must write it before it starts the door"),
    "descriptor not open": (
        lambda d: None, ["ZEDEZU.CFG"], {"ZEDEZU_COM1": "fd:97"}, 1,
        "PROBLEM  the caller's line, COM1: descriptor 97 is not open (ZEDEZU_COM1=fd:97)"),
    "device missing": (
        lambda d: None, ["ZEDEZU.CFG"], {"ZEDEZU_COM1": "/dev/no-such-line"}, 1,
        "PROBLEM  the caller's line, COM1: /dev/no-such-line: No such file or directory (ZEDEZU_COM1=/dev/no-such-line)"),
    "line a plain file": (
        lambda d: d.write("victim", b"root:x:0:0\n"), ["ZEDEZU.CFG"], {"ZEDEZU_COM1": "victim"}, 1,
        "PROBLEM  the caller's line, COM1: victim is a plain file, not a caller's line"),
    "line a folder": (
        lambda d: os.mkdir(d.file("lines")), ["ZEDEZU.CFG"], {"ZEDEZU_COM1": "lines"}, 1,
        "PROBLEM  the caller's line, COM1: lines is a folder, not a caller's line"),
    "line setting empty": (
        lambda d: None, ["ZEDEZU.CFG"], {"ZEDEZU_COM1": ""}, 1,
        "PROBLEM  the caller's line, COM1: the setting is empty: it names no line"),
    "line port out of range": (
        lambda d: None, ["ZEDEZU.CFG"], {"ZEDEZU_COM1": "tcp:127.0.0.1:99999"}, 1,
        "PROBLEM  the caller's line, COM1: \"tcp:127.0.0.1:99999\" names no host and port 1-65535"),
    "line FIFO": (
        lambda d: os.mkfifo(d.file("line")), ["ZEDEZU.CFG"], {"ZEDEZU_COM1": "line"}, 0,
        "ok       the caller's line, COM1: line (a pipe)"),
    "unknown line setting": (
        lambda d: None, ["ZEDEZU.CFG"], {"ZEDEZU_COM1": "fd:x"}, 1,
        'PROBLEM  the caller\'s line, COM1: "fd:x" is neither fd:N, fd:R,W, stdio nor a path (ZEDEZU_COM1=fd:x)'),
    "rate the driver does not know": (
        lambda d: (d.config("ZEDEZU.CFG", "CALLINFO.BBS"), d.write_lines("CALLINFO.BBS", callinfo({2: "6"}))),
        ["ZEDEZU.CFG"], {"ZEDEZU_COM1": "stdio"}, 1, "PROBLEM  Error -2 opening comm port"),
    "port address refused": (
        lambda d: None, ["ZEDEZU.CFG", "IRQ=16", "ADDR=&H2E8"], {"ZEDEZU_COM1": "stdio"}, 1,
        "PROBLEM  Not able to set new IRQ and Address"),
    "instructions missing": (
        lambda d: d.file("ZEDEZU.INS").unlink(), ["ZEDEZU.CFG"], {"ZEDEZU_COM1": "stdio"}, 1,
        "PROBLEM  Missing ZEDEZU.INS in the door directory: the door logs it in ERROR.LOG and sends the caller back"),
    "local mode without a terminal": (
        lambda d: None, ["ZEDEZU.CFG", "LOCAL"], {}, 1,
        "PROBLEM  no terminal on standard input and output: the door runs without a local screen and tells "
        "the sysop on standard error; local mode needs one"),
    "game lines missing": (
        lambda d: d.config("ZEDEZU.CFG", "DOOR.SYS", extra=[]), ["ZEDEZU.CFG"], {"ZEDEZU_COM1": "stdio"}, 0,
        "warning  Configuration line 5 (games per run) is missing; allowing 3 games."),
    "bulletin directory missing": (
        lambda d: d.config("ZEDEZU.CFG", "DOOR.SYS", extra=["3", "NODIR/B.TXT", "C.TXT"]), ["ZEDEZU.CFG"],
        {"ZEDEZU_COM1": "stdio"}, 0,
        "warning  line 6, the plain bulletin: NODIR/B.TXT cannot be written: the directory NODIR does not "
        "exist or takes no writes; that bulletin will not be written"),
    "damaged score file": (
        lambda d: d.write_lines("ZEDEZU.SCO", ["x"]), ["ZEDEZU.CFG"], {"ZEDEZU_COM1": "stdio"}, 0,
        "warning  ZEDEZU.SCO: line 1 is not a number (the door repairs it)"),
    "score file a directory": (
        lambda d: os.mkdir(d.file("ZEDEZU.SCO")), ["ZEDEZU.CFG"],
        {"ZEDEZU_COM1": "stdio"}, 1,
        "PROBLEM  ZEDEZU.SCO is a directory, not a regular file: no score can be recorded until it is removed"),
    "redo record a FIFO": (
        lambda d: os.mkfifo(d.file("ZEDEZU.RDO")), ["ZEDEZU.CFG"], {"ZEDEZU_COM1": "stdio"}, 1,
        "PROBLEM  ZEDEZU.RDO is a FIFO, not a regular file: no score can be recorded until it is removed"),
    "lock file a directory": (
        lambda d: os.mkdir(d.file("ZEDEZU.LCK")), ["ZEDEZU.CFG"], {"ZEDEZU_COM1": "stdio"}, 1,
        "PROBLEM  ZEDEZU.LCK is a directory, not a regular file: no score can be recorded until it is removed"),
    "caller without ANSI": (
        lambda d: d.write_lines("DOOR.SYS", door_sys({20: "NG"})), ["ZEDEZU.CFG"], {"ZEDEZU_COM1": "stdio"}, 0,
        "warning  the caller has no ANSI: the game shows the ANSI-required screen and ends"),
    "drop file name in small letters": (
        lambda d: (d.config("ZEDEZU.CFG", "door.sys"), d.write("door.sys", pcboard14())), ["ZEDEZU.CFG"],
        {"ZEDEZU_COM1": "stdio"}, 0,
        "warning  line 1 names a DOOR.SYS only in capitals; as written it is read as PCBOARD.SYS (PCBoard 14): "
        "write the name in capitals"),
    "format from the command line": (
        lambda d: d.write_lines("DOOR.SYS", ["x"]), ["ZEDEZU.CFG", "wildcat"], {}, 1,
        "ok       drop file format CALLINFO.BBS (Wildcat), from the command line (its name gives DOOR.SYS)"),
    "settings file with an unknown key": (
        lambda d: d.write("ZEDEZU.INI", b"[web]\r\nhtml = scores.html\r\nhtm = x.html\r\n"), ["ZEDEZU.CFG"],
        {"ZEDEZU_COM1": "stdio"}, 0,
        'warning  ZEDEZU.INI line 3: unknown key "htm" in [web]; it is left out.'),
    "settings file named by INI=": (
        lambda d: d.write("Other.ini", b"[web]\njson = scores.json\n"), ["ZEDEZU.CFG", "INI=Other.ini"],
        {"ZEDEZU_COM1": "stdio"}, 0, "ok       settings file Other.ini read"),
    "settings file a FIFO": (
        lambda d: os.mkfifo(d.file("ZEDEZU.INI")), ["ZEDEZU.CFG"], {"ZEDEZU_COM1": "stdio"}, 0,
        "warning  Settings file ZEDEZU.INI refused (cannot read ZEDEZU.INI: not a regular file); "
        "the door goes on without it."),
}


@pytest.mark.parametrize("case", sorted(CASES))
def test_each_problem_is_reported(tmp_path, case):
    spoil, args, env, status, finding = CASES[case]
    door = good_door(tmp_path)
    spoil(door)
    before = snapshot(door.path)
    result = run(["--check"] + args, door.path, env=env)
    out = result.stdout.decode("cp437")
    assert result.returncode == status, out
    assert any(line.startswith(finding) for line in out.splitlines()), out
    last = out.splitlines()[-1]
    assert last == "The door can run." if status == 0 else last.startswith("The door cannot run: ")
    assert snapshot(door.path) == before


# The check's report sent to a file: standard output is then the check's
# own, not the session's line, and the check says so without refusing it.
def test_a_report_to_a_file_under_stdio_is_no_problem(tmp_path):
    door = good_door(tmp_path)
    report = tmp_path / "check.txt"
    environment = {k: v for k, v in os.environ.items() if not k.startswith("ZEDEZU_COM")}
    environment["ZEDEZU_COM1"] = "stdio"
    with open(report, "wb") as out:
        status = subprocess.run([str(door_binary()), "--check", "ZEDEZU.CFG"], cwd=door.path, env=environment,
                                stdin=subprocess.DEVNULL, stdout=out, timeout=20).returncode
    lines = report.read_text().splitlines()
    assert status == 0 and lines[-1] == "The door can run.", lines
    assert any(l.startswith("warning  the caller's line, COM1: ") and l.endswith(
        "this is the check's own standard input or output, at a start it must be the caller's line")
        for l in lines), lines


def test_locked_rate_and_port_address_are_those_the_door_would_use(tmp_path):
    door = good_door(tmp_path)
    result = run(["--check", "ZEDEZU.CFG", "LOCKED:38400", "IRQ=5", "ADDR=&H2E8"], door.path)
    out = result.stdout.decode()
    assert "at 38400 bps (LOCKED)" in out
    assert "the caller's line, COM1: /dev/ttyS3" in out  # the device of address 2E8


def test_door_directory_that_takes_no_writes(tmp_path):
    door = good_door(tmp_path)
    os.chmod(tmp_path, 0o755)
    os.chmod(door.path, 0o555)
    try:
        user = 65534 if os.geteuid() == 0 else None
        result = run(["--check", "ZEDEZU.CFG"], door.path, env={"ZEDEZU_COM1": "stdio"}, user=user)
    finally:
        os.chmod(door.path, 0o755)
    out = result.stdout.decode()
    assert result.returncode == 1, out
    assert "PROBLEM  the door directory %s takes no writes" % door.path in out


def test_web_files_in_a_folder_that_takes_no_writes(tmp_path):
    door = good_door(tmp_path)
    door.write("ZEDEZU.INI", "[web]\njson = site/s.json\nhtml = s.html\ntemplate = ZEDEZU.INS\n")
    door.file("site").mkdir()
    os.chmod(door.file("site"), 0o555)
    user = 65534 if os.geteuid() == 0 else None
    result = run(["--check", "ZEDEZU.CFG"], door.path, env={"ZEDEZU_COM1": "stdio"}, user=user)
    lines = result.stdout.decode().splitlines()
    assert "warning  [web] json: site/s.json cannot be written: the folder site takes no writes" in lines
    os.chmod(door.path, 0o755)
    door.write("ZEDEZU.INI", "[web]\nhtml = s.html\n")
    result = run(["--check", "ZEDEZU.CFG"], door.path, env={"ZEDEZU_COM1": "stdio"})
    assert "ok       [web] html: s.html (can be written; rewritten whenever the scores change)" in \
        result.stdout.decode().splitlines()


@pytest.mark.parametrize("web,link,problem", [
    ("fragment = site/top.inc.html", ("site/top.inc.html", "../ZEDEZU.SCR"),
     "PROBLEM  [web] fragment = site/top.inc.html is left out: it is one of the door's own files (ZEDEZU.SCR)"),
    ("fragment = door.sys", None, "PROBLEM  [web] fragment = door.sys is left out: it is the drop file"),
    ("html = site/page.tpl\ntemplate = site/page.tpl", None,
     "PROBLEM  [web] html = site/page.tpl is left out: it is the template"),
    ("html = site/a.html\njson = site/b.json", ("site/b.json", "a.html"),
     "PROBLEM  [web] json = site/b.json is left out: it is the file of [web] html"),
])
def test_a_web_file_that_is_a_file_the_door_keeps_is_a_problem(tmp_path, web, link, problem):
    door = good_door(tmp_path)
    door.file("site").mkdir()
    door.write("site/page.tpl", "<p>{{board}}</p>")
    if link:
        os.symlink(link[1], door.file(link[0]))
    door.write("ZEDEZU.INI", "[web]\n%s\n" % web)
    result = run(["--check", "ZEDEZU.CFG"], door.path, env={"ZEDEZU_COM1": "stdio"})
    out = result.stdout.decode()
    assert any(line.startswith(problem) for line in out.splitlines()), out
    assert result.returncode == 1, out


def test_check_without_configuration_is_a_usage_error(tmp_path):
    result = run(["--check"], tmp_path)
    assert result.returncode == 1
    assert result.stderr == b"zedezu: --check needs the configuration file: zedezu --check CONFIG [options]\n"


@pytest.mark.parametrize("term,status,finding", [
    ("xterm", 0, "ok       local screen on /dev/"),
    ("no-such-terminal", 1, "PROBLEM  the local screen needs a terminal type"),
])
def test_local_mode_needs_a_terminal_type_the_database_knows(tmp_path, term, status, finding):
    door = good_door(tmp_path)
    # The check's own output is on the terminal; the shell keeps the pane
    # open until the screen has been read.
    script = "%s --check ZEDEZU.CFG LOCAL; echo $? > .status; sleep 30" % door_binary()
    with LocalConsole(door, ["-c", script], binary="/bin/sh", env={"TERM": term}) as console:
        screen = console.wait_for("The door can")
        deadline = time.monotonic() + 10
        while not door.exists(".status") or not door.read(".status").strip():
            assert time.monotonic() < deadline, "no exit status"
            time.sleep(0.05)
    assert finding in screen
    assert door.read(".status").strip() == str(status).encode()


# Drop files a reader takes but should not be believed: a problem names
# the likely cause, and nothing read from the file reaches the terminal
# raw (no control byte but the line ends, never the password).
DOUBTS = {
    "lower-case door.sys by DROP=": (
        lambda d: d.write_lines("door.sys", door_sys()), ["DROP=door.sys"],
        "it looks like a DOOR.SYS: DROP= names it in small letters, so it reads as PCBOARD.SYS (PCBoard 14): "
        "add DOORSYS"),
    "DOOR32 on a DOOR.SYS": (
        lambda d: None, ["DOOR32"],
        "the drop file ( DOOR.SYS ) does not read as a DOOR32.SYS (line 1 is the comm type (0, 1 or 2) "
        "and line 10 the emulation); it looks like a DOOR.SYS: leave DOOR32 out"),
    "DORINFO read as PCBOARD.SYS": (
        lambda d: (d.write_lines("dorinfo1.def", dorinfo()), d.config("ZEDEZU.CFG", "dorinfo1.def")), [],
        "Drop file ( dorinfo1.def ) is only 94 bytes long; PCBOARD.SYS needs 128! (it looks like a "
        "DORINFOn.DEF (RBBS): line 1 names it in small letters, so it reads as PCBOARD.SYS (PCBoard 14): add RBBS)"),
    "control bytes in the name": (
        lambda d: d.write_lines("DOOR.SYS", door_sys({10: "JOHN\x1b[2J\x07SMITH"})), [],
        'the drop file ( DOOR.SYS ) gives a caller\'s name that is empty or holds control bytes: '
        '"JOHN^[[2J^GSMITH"'),
    "a day and more of minutes": (
        lambda d: d.write_lines("DOOR.SYS", door_sys({19: "9999"})), [],
        "the drop file ( DOOR.SYS ) gives the caller 9999 minutes, more than two days"),
}


@pytest.mark.parametrize("case", sorted(DOUBTS))
def test_implausible_drop_files_are_problems(tmp_path, case):
    spoil, args, finding = DOUBTS[case]
    door = good_door(tmp_path)
    spoil(door)
    result = run(["--check", "ZEDEZU.CFG"] + args, door.path, env={"ZEDEZU_COM1": "stdio"})
    out = result.stdout.decode("cp437")
    assert result.returncode == 1, out
    assert any(line.startswith("PROBLEM") and finding in line for line in out.splitlines()), out
    assert not any(b < 32 and b != 10 for b in result.stdout), out
    assert "SECRET" not in out and 'caller "' not in out
