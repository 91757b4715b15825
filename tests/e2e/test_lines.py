"""The caller's line as today's boards hand it over: standard input and
output, an inherited socket, a connection back to the board, telnet on a raw
socket, the drop file named on the command line, and DOOR32.SYS."""

import os
import signal
import socket
import subprocess
import time

import pytest

from caller import (DO, DONT, IAC, WILL, WONT, DoorDir, LocalConsole, door32, door_sys, probe,
                    probe_binary)


@pytest.fixture
def door(tmp_path):
    return DoorDir(tmp_path)


def session(caller, keys="P"):
    """Waits for the probe, sends the keys (each acknowledged), sets the
    short closing lines and quits; answers the probe's record."""
    caller.wait_for("Command?")
    state = caller.door.probe_state()
    for key in keys + "C":
        caller.send(key)
        caller.wait_for("OK " + key)
    caller.send("Q")
    assert caller.wait_exit() == 0
    return state


def cmd(verb, option):
    return bytes([IAC, verb, option])


@pytest.mark.parametrize("line", ["stdio", "socket", "tcp", "unix"])
def test_each_kind_of_line_carries_a_whole_session(door, line):
    door.write_lines("DOOR.SYS", door_sys())
    door.config("DOOR.CFG", "DOOR.SYS")
    with probe(door, ["DOOR.CFG"], line=line) as caller:
        state = session(caller)
        # The local screen stays off the caller's line: no status rows.
        assert caller.row(24).strip() == "" and caller.row(25).strip() == ""
    assert (state["userName"], state["rate"], state["commPort"]) == ("JOHN SMITH", "2400", "1")


def run_probe_plainly(door, args):
    out = subprocess.run([str(probe_binary())] + args, cwd=door.path, stdin=subprocess.DEVNULL,
                         capture_output=True, timeout=20)
    return out.returncode, (out.stdout + out.stderr).decode("cp437")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def test_a_connection_that_cannot_be_made_is_told_and_ends_with_0(door):
    door.write_lines("DOOR.SYS", door_sys())
    door.config("DOOR.CFG", "DOOR.SYS")
    port = free_port()
    missing = str(door.path / "gone.sock")
    for target, text in [(str(port), "127.0.0.1:%d: Connection refused" % port),
                         ("localhost:%d" % port, "localhost:%d: Connection refused" % port),
                         (missing, missing + ": No such file or directory")]:
        code, said = run_probe_plainly(door, ["DOOR.CFG", "CONNECT=" + target])
        assert code == 0
        assert "Error -9 opening comm port: could not connect to " + text in said


def test_a_connection_that_is_not_answered_is_given_up_after_a_few_seconds(door):
    door.write_lines("DOOR.SYS", door_sys())
    door.config("DOOR.CFG", "DOOR.SYS")
    # A listener whose queue is full: the door's connection is never answered.
    with socket.socket() as listener, socket.socket() as first:
        listener.bind(("127.0.0.1", 0))
        listener.listen(0)
        port = listener.getsockname()[1]
        first.connect(("127.0.0.1", port))
        started = time.monotonic()
        code, said = run_probe_plainly(door, ["DOOR.CFG", "CONNECT=%d" % port])
        waited = time.monotonic() - started
    assert code == 0
    assert "could not connect to 127.0.0.1:%d: Connection timed out" % port in said
    assert 4 <= waited < 10


# A name server that takes every question and never answers, at an address
# of the loopback net (port 53 needs root), named in a resolv.conf that only
# the door sees: it runs in a mount namespace of its own with that file
# mounted over /etc/resolv.conf.
def silent_name_server(tmp_path):
    for address in ("127.0.0.2", "127.0.0.54", "127.0.0.55"):
        server = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        try:
            server.bind((address, 53))
        except OSError:
            server.close()
            continue
        resolv = tmp_path / "resolv.conf"
        resolv.write_text("nameserver %s\n" % address)
        return server, resolv
    pytest.skip("no loopback address takes a name server on port 53 here")


def start_in_own_resolver(door, resolv, args):
    """The kit probe with `resolv` as its /etc/resolv.conf (skips when the
    test may not make a mount namespace)."""
    if subprocess.run(["unshare", "--mount", "true"], capture_output=True).returncode != 0:
        pytest.skip("no mount namespace for a resolver of the test's own")
    script = 'mount --bind "$0" /etc/resolv.conf && exec "$@"'
    return subprocess.Popen(["unshare", "--mount", "sh", "-c", script, str(resolv), str(probe_binary())] + args,
                            cwd=door.path, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT)


@pytest.mark.parametrize("signalled", [False, True], ids=["no answer", "SIGTERM meanwhile"])
def test_a_name_server_that_never_answers_holds_the_door_no_longer_than_a_connection(door, tmp_path, signalled):
    door.write_lines("DOOR.SYS", door_sys())
    door.config("DOOR.CFG", "DOOR.SYS")
    server, resolv = silent_name_server(tmp_path)
    with server:
        started = time.monotonic()
        proc = start_in_own_resolver(door, resolv, ["DOOR.CFG", "CONNECT=nosuch.invalid:2323"])
        if signalled:
            time.sleep(1)
            proc.send_signal(signal.SIGTERM)
        said = proc.communicate(timeout=20)[0].decode("cp437")
        waited = time.monotonic() - started
    assert proc.returncode == 0, said
    if signalled:
        assert "could not connect to nosuch.invalid:2323: given up on a hang-up signal" in said
        assert waited < 3
    else:
        assert "could not connect to nosuch.invalid:2323: no answer from the name server within 5 seconds" in said
        assert 4 <= waited < 8


@pytest.mark.parametrize("words,text", [
    (["SOCKET=x"], "SOCKET=x names no descriptor number!"),
    (["CONNECT=nowhere"], "CONNECT=nowhere names no port, host:port or socket path!"),
    (["STDIO", "SOCKET=5"], "Only one of STDIO, SOCKET= and CONNECT= may be given!"),
    (["DROP="], "DROP= names no drop file!"),
    (["CONNECT=99999"], "CONNECT=99999: a port is 1 to 65535!"),
    (["CONNECT=0"], "CONNECT=0: a port is 1 to 65535!"),
])
def test_a_wrong_line_option_is_told_and_ends_with_0(door, words, text):
    door.write_lines("DOOR.SYS", door_sys())
    door.config("DOOR.CFG", "DOOR.SYS")
    code, said = run_probe_plainly(door, ["DOOR.CFG"] + words)
    assert code == 0 and text in said
    assert not door.exists("KITPROBE.TXT")


# What names no line is refused before anything is opened for writing: a
# system file named by mistake keeps its bytes, the door ends with 0.
@pytest.mark.parametrize("setting,text", [
    ("@victim", "@victim is a plain file, not a caller's line"),
    ("@", "@ is a folder, not a caller's line"),
    ("", "the setting is empty: it names no line"),
    ("tcp::23", '"tcp::23" names no host and port 1-65535'),
], ids=["plain file", "folder", "empty", "no host"])
def test_a_variable_that_names_no_line_is_refused(door, setting, text):
    door.write_lines("DOOR.SYS", door_sys())
    door.config("DOOR.CFG", "DOOR.SYS")
    door.write("victim", b"root:x:0:0\n")
    setting, text = (x.replace("@", str(door.path) + "/") for x in (setting, text))
    environment = {k: v for k, v in os.environ.items() if not k.startswith("ZEDEZU_COM")}
    environment["ZEDEZU_COM1"] = setting
    out = subprocess.run([str(probe_binary()), "DOOR.CFG"], cwd=door.path, stdin=subprocess.DEVNULL,
                         capture_output=True, timeout=20, env=environment)
    assert out.returncode == 0 and text in (out.stdout + out.stderr).decode("cp437")
    assert door.read("victim") == b"root:x:0:0\n"
    assert not door.exists("KITPROBE.TXT")


def test_the_drop_file_named_on_the_command_line_keeps_its_case(door):
    (door.path / "node1").mkdir()
    door.write_lines("node1/Door.Sys", door_sys({10: "MARY JONES"}))
    door.write_lines("DOOR.SYS", door_sys())
    door.config("DOOR.CFG", "DOOR.SYS")
    path = str(door.path / "node1" / "Door.Sys")
    # The file's name is no DOOR.SYS by the upper-case rule: the type word
    # picks the format.
    with probe(door, ["DOOR.CFG", "DROP=" + path, "DOORSYS"]) as caller:
        state = session(caller)
    assert (state["dropFilePath"], state["userName"]) == (path, "MARY JONES")


def test_telnet_on_a_socket_asks_for_character_mode_and_answers_the_client(door):
    door.write_lines("DOOR.SYS", door_sys())
    door.config("DOOR.CFG", "DOOR.SYS")
    with probe(door, ["DOOR.CFG", "TELNET"], line="socket", telnet=True) as caller:
        caller.wait_for("Command?")
        assert caller.telnet.commands[:5] == [(WILL, 1), (WILL, 3), (WILL, 0), (DO, 3), (DO, 0)]
        # The client agrees, asks for what is not there, and types between.
        caller.send(cmd(DO, 1) + cmd(DO, 3) + cmd(WILL, 3) + cmd(DO, 0) + cmd(WILL, 0))
        caller.send(cmd(WILL, 31) + b"P" + bytes([IAC, 250, 31, 0, 80, 0]))
        caller.send(bytes([25, IAC, 240]) + cmd(DO, 5))
        caller.wait_for("OK P")
        caller.pump(0.2)
        assert caller.telnet.commands[5:] == [(DONT, 31), (WONT, 5)]
        assert caller.screen_text().count("OK ") == 1
        # A typed 0xFF comes back as the probe echoes it: doubled on the wire.
        caller.send(b"\xff\xff")
        caller.wait_for_bytes(b"OK \xff")
        assert b"OK \xff\xff" in caller.wire
        # Enter as the client sends it (CR LF, CR NUL) is one key each.
        caller.send(b"B\r\n\r\0")
        caller.send("C")
        caller.wait_for("OK C")
        assert caller.text_received().count("OK  \r\n") == 2
        assert caller.text_received().count("OK ") == 6
        caller.send("Q")
        assert caller.wait_exit() == 0


@pytest.mark.parametrize("name,lines,line,announce,expect", [
    # comm type 2 with a handle: the descriptor, telnet the board negotiated
    ("door32.sys", {1: "2"}, "fd", False, {"rate": "38400", "telnet": "passive"}),
    # comm type 2, handle -1: standard input and output
    ("DOOR32.SYS", {1: "2", 2: "-1"}, "stdio", False, {"telnet": "none"}),
    # comm type 0 with a live socket
    ("Door32.Sys", {1: "0"}, "fd", False, {"telnet": "passive"}),
    # comm type 0 and a line on the command line
    ("door32.sys", {1: "0", 2: "-1", 3: "0"}, "socket", True, {"rate": "38400"}),
    # comm type 1 with an open descriptor, its rate as written
    ("door32.sys", {1: "1", 3: "19200"}, "fd", False, {"rate": "19200", "telnet": "none"}),
    # any name with the DOOR32 word
    ("NODE1.DAT", {1: "2"}, "fd", False, {"telnet": "passive"}),
])
def test_door32_sys_in_each_comm_type(door, name, lines, line, announce, expect):
    caller = probe(door, [], line=line, announce=announce, start=False, telnet=True)
    handle = caller.open_line()
    if line == "fd" and "2" not in lines:
        lines[2] = str(handle)
    elif line == "fd":
        lines.setdefault(2, str(handle))
    door.write_lines(name, door32(lines))
    door.config("DOOR.CFG", name)
    caller.args = ["DOOR.CFG"] + (["DOOR32"] if name == "NODE1.DAT" else [])
    with caller:
        caller.start()
        caller.wait_for("Command?")
        if expect.get("telnet") == "passive":
            # Commands are removed and nothing is negotiated or answered.
            caller.send(cmd(DO, 31) + b"P" + cmd(WILL, 24))
        else:
            caller.send("P")
        caller.wait_for("OK P")
        caller.send("C")
        caller.wait_for("OK C")
        # The probe saw two keys, P and C, nothing of the commands.
        assert caller.screen_text().count("OK ") == 2
        if expect.get("telnet") == "passive":
            assert IAC not in caller.wire
        caller.send("Q")
        assert caller.wait_exit() == 0
        state = door.probe_state()
    assert (state["dropType"], state["userName"], state["commPort"]) == ("DOOR32", "Zan Fan", "1")
    assert (state["userFirstName"], state["userLastName"]) == ("Zan", "Fan")
    assert (state["securityLevel"], state["minutesAtStart"], state["ansi"],
            state["nodeNumber"], state["userRecord"]) == ("100", "60", "1", "3", "42")
    if "rate" in expect:
        assert state["rate"] == expect["rate"]
    # Nothing is written back.
    assert door.read_lines(name) == door32(lines)


@pytest.mark.parametrize("lines,args,name,minutes,ansi", [
    ({10: "0"}, ["REALNAME"], "John Smith", "60", "0"),
    ({9: "5400", 10: "2"}, [], "Zan Fan", "90", "2"),
    ({7: "", 10: "4"}, [], "John Smith", "60", "1"),
    ({9: "1440", 10: "3"}, [], "Zan Fan", "1440", "1"),
])
def test_door32_sys_names_minutes_and_emulation(door, lines, args, name, minutes, ansi):
    door.write_lines("door32.sys", door32({1: "2", 2: "-1", **lines}))
    door.config("DOOR.CFG", "door32.sys")
    with probe(door, ["DOOR.CFG"] + args, line="stdio", announce=False) as caller:
        state = session(caller, "")
    assert (state["userName"], state["minutesAtStart"], state["ansi"]) == (name, minutes, ansi)


def test_door32_sys_with_a_comm_type_it_does_not_know_is_told(door):
    door.write_lines("door32.sys", door32({1: "7"}))
    door.config("DOOR.CFG", "door32.sys")
    code, said = run_probe_plainly(door, ["DOOR.CFG"])
    assert code == 0
    assert "gives comm type 7 on line 1; DOOR32.SYS knows 0, 1 and 2!" in said


def test_door32_sys_comm_type_0_without_a_socket_is_a_local_session(door):
    door.write_lines("door32.sys", door32({1: "0", 2: "-1"}))
    door.config("DOOR.CFG", "door32.sys")
    with LocalConsole(door, ["DOOR.CFG"], binary=probe_binary()) as console:
        console.wait_for("Command?")
        console.type("Q")
        assert console.wait_exit() == 0
    assert door.probe_state()["rate"] == "1"
