"""The README's recipes, run as written.

Each recipe's command is taken from README.md itself (the test fails when a
recipe it knows is no longer there), the board's variables are filled in as
the board would (%f the drop file, %H the socket, {srvPort} the port the
door connects back to, ...) and the command runs from the door directory
the way the board runs it, for a caller who reaches the main menu and
quits. The package check runs this file against the installed
/usr/games/zedezu; make test against the built door, put in that path's
place.
"""

import json
import os
import re
import subprocess

import pytest

from caller import Caller, DoorDir, door32, door_binary, door_sys, source_dir

INSTALLED = "/usr/games/zedezu"


def readme():
    return (source_dir() / "README.md").read_text()


def recipe(fragment):
    """The one code span or block of the README holding the fragment."""
    text = readme()
    found = [s for s in re.findall(r"```\n(.*?)```", text, re.S) if fragment in s]
    spans = re.sub(r"```\n.*?```", "", text, flags=re.S)
    found += [s for s in re.findall(r"`([^`\n]+)`", spans) if fragment in s]
    assert len(found) == 1, "README: %d recipes hold %r" % (len(found), fragment)
    return found[0]


def program():
    """The program the recipes name, or the built door in its place."""
    return str(door_binary())


def as_run(text, door, extra=None):
    """The recipe's text with the installed program, the door directory and
    the board's variables filled in."""
    text = text.replace(INSTALLED, program()).replace("/bbs/doors/zedezu", str(door.path))
    for name, value in (extra or {}).items():
        text = text.replace(name, value)
    return text


@pytest.fixture
def door(tmp_path):
    d = DoorDir(tmp_path / "door")
    d.copy_examples()
    (tmp_path / "node1").mkdir()
    d.node = tmp_path / "node1"
    return d


def play(caller):
    caller.wait_for("Menu Options:")
    caller.send("Q")
    caller.wait_for("THANK YOU FOR PLAYING")
    caller.send("x")
    assert caller.wait_exit() == 0


def run_words(door, words, line, drop_name="DOOR.SYS", drop=None, telnet=False, variables=None):
    """A command line of words (the program first), run in the door
    directory with the caller's line the board gives."""
    drop_path = door.node / drop_name
    drop_path.write_bytes(b"".join(l.encode("cp437") + b"\r\n" for l in (drop or door_sys())))
    caller = Caller(door, [], line=line, start=False, announce=False, telnet=telnet)
    handle = caller.open_line()
    values = {"%f": str(drop_path), "%R": str(drop_path), "%E": str(drop_path), "%H": str(handle),
              "%Z": str(handle), "{dropFilePath}": str(drop_path), "{srvPort}": str(handle),
              "%>": "utf-8"}
    values.update(variables or {})
    words = [as_run(w, door, values) for w in words]
    assert words[0] == program()
    caller.args = words[1:]
    caller.start()
    with caller:
        play(caller)


def words_of(fragment):
    return recipe(fragment).split()


@pytest.mark.parametrize("fragment, line", [
    ("DROP=%f DOORSYS SOCKET=%H", "fd"),
    ("DROP=%f DOORSYS STDIO CLS=ANSI", "stdio"),
    ("DROP=%R DOORSYS STDIO", "stdio"),
])
def test_command_line_recipes_on_a_door_sys(door, fragment, line):
    run_words(door, words_of(fragment), line)


def test_synchronet_binary_io_recipe(door):
    # Written as "... DROP=%f ...": the program and the configuration first.
    words = words_of("STDIO CHARSET=%>")
    assert words[0] == "..."
    run_words(door, [INSTALLED, "ZEDEZU.CFG"] + words[1:], "stdio")


def test_wwiv_raw_telnet_socket_recipe(door):
    drop = door32({1: "2", 2: "0"})  # the handle is given by SOCKET= on the command line
    run_words(door, words_of("DROP=%E SOCKET=%H TELNET"), "fd", "door32.sys", drop, telnet=True)


def test_wwiv_connect_recipe(door):
    drop = door32({1: "0", 2: "0"})
    run_words(door, words_of("DROP=%E CONNECT=%Z"), "tcp", "door32.sys", drop)


@pytest.mark.parametrize("io, line", [("stdio", "stdio"), ("socket", "tcp")])
def test_enigma_recipes(door, io, line):
    block = recipe("dropFileType: DOOR")
    cmd = re.search(r"cmd: (\S+)", block).group(1)
    args = json.loads(re.search(r"args: (\[.*\])", block).group(1))
    assert re.search(r"cwd: (\S+)", block).group(1) == "/bbs/doors/zedezu"
    if io == "socket":
        args = json.loads(re.search(r"args: (\[.*\])", recipe("CONNECT={srvPort}")).group(1))
    run_words(door, [cmd] + args, line)


def test_magicka_wrapper_recipe(door, tmp_path):
    # The board's socket, named by the DOOR32.SYS (comm type 2); the
    # wrapper runs elsewhere and changes to the door directory itself.
    block = recipe("exec /usr/games/zedezu ZEDEZU.CFG DROP=/path/to/the/node/door32.sys")
    caller = Caller(door, [], binary="/bin/sh", line="fd", start=False)
    caller_fd = caller.open_line()
    drop_path = door.node / "door32.sys"
    drop_path.write_bytes(b"".join(l.encode("cp437") + b"\r\n"
                                   for l in door32({1: "2", 2: str(caller_fd)})))
    script = tmp_path / "zedezu-magicka"
    script.write_text(as_run(block, door, {"/path/to/the/node/door32.sys": str(drop_path)}))
    caller.args = [str(script)]
    caller.start()
    with caller:
        play(caller)


def test_mystic_wrapper_recipe(door, tmp_path):
    block = recipe("DROP=/mystic/temp$1/door.sys DOORSYS STDIO")
    temp = tmp_path / "mystic" / "temp1"
    temp.mkdir(parents=True)
    (temp / "door.sys").write_bytes(b"".join(l.encode("cp437") + b"\r\n" for l in door_sys()))
    script = tmp_path / "zedezu-mystic"
    script.write_text(as_run(block, door, {"/mystic/": str(tmp_path / "mystic") + "/"}))
    # Mystic starts it in its own folder, not the door directory.
    caller = Caller(DoorDir(tmp_path / "mystic"), [str(script), "1"], binary="/bin/sh", line="stdio")
    with caller:
        play(caller)
    assert door.exists("ZEDEZU.SCO") and not (tmp_path / "mystic" / "ERROR.LOG").exists()


def test_installing_check_step(door):
    command = as_run(recipe("&& /usr/games/zedezu --check ZEDEZU.CFG"), door)
    result = subprocess.run(["sh", "-c", command], stdin=subprocess.DEVNULL, capture_output=True,
                            timeout=30, env={k: v for k, v in os.environ.items() if not k.startswith("ZEDEZU_COM")})
    out = result.stdout.decode("cp437")
    assert result.returncode == 0, out
    assert out.endswith("The door can run.\n")


def test_enigma_bbsdev_recipe(door):
    """The BBSDEV.DRP entry: the board sets BBSDEV_DRP and the file names
    the line (standard input and output, io: stdio)."""
    block = recipe("dropFileType: BBSDEV")
    cmd = re.search(r"cmd: (\S+)", block).group(1)
    args = json.loads(re.search(r"args: (\[.*\])", block).group(1))
    assert re.search(r"io: (\S+)", block).group(1) == "stdio"
    drop = door.node / "BBSDEV.DRP"
    drop.write_bytes("".join(l + "\r\n" for l in [
        "1.0", "stdio", "", "Zan Fan", "42", "80", "24", "Y", "N", "", "", "UTF-8", "en-US",
        "ENiGMA 0.5", "The Board", "Sys Op", "10", "1", "Y"]).encode())
    caller = Caller(door, [as_run(w, door) for w in args], binary=as_run(cmd, door), line="stdio",
                    announce=False, encoding="utf-8", env={"BBSDEV_DRP": str(drop)})
    with caller:
        play(caller)


# What Synchronet's installer (exec/install-xtrn.js) reads from an
# install-xtrn.ini: the root keys, and per section type its keys (those the
# installer itself uses only included), with the installer's length limits.
INSTALLER_ROOT = {"name", "desc", "by", "cats", "subs", "inst"}
INSTALLER_OWN = {"note", "fail", "prompt", "required", "last", "done"}
INSTALLER_KEYS = {
    "prog": {"name", "cats", "cmd", "clean_cmd", "settings", "ars", "execution_ars", "type", "event",
             "cost", "startup_dir", "textra", "max_time"},
    "event": {"cmd", "days", "time", "node_num", "settings", "startup_dir", "freq", "mdays", "months",
              "xtrn"},
}
# The constants the installer's eval() knows (exec/load/sbbsdefs.js) that the
# file may use.
SBBS_CONSTANTS = {"XTRN_MULTIUSER": 1 << 0, "XTRN_IO_INTS": 1 << 2, "XTRN_BIN": 1 << 11,
                  "XTRN_NATIVE": 1 << 14, "XTRN_GAP": 3, "XTRN_DOOR32": 12}


def parse_install_ini(text):
    """The file as Synchronet's INI reader takes it: `key = value` (or
    `key: value`) lines, `;` comments, [sections]; the root's keys first."""
    sections, current = {None: {}}, None
    for raw in text.splitlines():
        line = raw.strip()
        if not line or line.startswith(";"):
            continue
        if line.startswith("["):
            assert line.endswith("]"), raw
            current = line[1:-1]
            assert current not in sections, "section given twice: " + current
            sections[current] = {}
            continue
        key, sep, value = re.match(r"([^=:]+?)\s*([=:])\s*(.*)$", line).groups()
        assert key.lower() not in sections[current], "key given twice: " + raw
        sections[current][key.lower()] = value
    return sections


def sbbs_value(expression):
    """A settings/type value as the installer's eval() takes it: constants
    joined by |."""
    value = 0
    for word in expression.split("|"):
        word = word.strip()
        assert word in SBBS_CONSTANTS or word.isdigit(), word
        value |= SBBS_CONSTANTS.get(word) or int(word)
    return value


def test_synchronet_install_xtrn_ini(door):
    ini = parse_install_ini((source_dir() / "examples" / "door" / "install-xtrn.ini").read_text())
    assert set(ini[None]) <= INSTALLER_ROOT and ini[None]["name"] and ini[None]["cats"] == "Games"
    kinds = {}
    for section, keys in ini.items():
        if section is None:
            continue
        kind, _, code = section.partition(":")
        assert kind in INSTALLER_KEYS, section
        assert re.fullmatch(r"[A-Z0-9]{1,16}", code), section
        assert set(keys) <= INSTALLER_KEYS[kind] | INSTALLER_OWN, section
        assert "startup_dir" not in keys  # the installer takes the file's folder
        assert len(keys["cmd"]) <= 63 and keys["cmd"].startswith(INSTALLED + " "), keys["cmd"]
        if "name" in keys:
            assert len(keys["name"]) <= 40
        kinds.setdefault(kind, []).append(keys)
    # The door: a native program on Socket I/O with a DOOR.SYS, as the
    # README recommends, for several nodes at once.
    [prog] = kinds["prog"]
    assert sbbs_value(prog["type"]) == SBBS_CONSTANTS["XTRN_GAP"]
    assert sbbs_value(prog["settings"]) == SBBS_CONSTANTS["XTRN_NATIVE"] | SBBS_CONSTANTS["XTRN_MULTIUSER"]
    # The league's runs: in, then out, native, every day of the week.
    events = kinds["event"]
    assert [e["cmd"].split()[1:] for e in events] == [["--league-in", "ZEDEZU.CFG"],
                                                     ["--league-out", "ZEDEZU.CFG"]]
    for event in events:
        assert sbbs_value(event["settings"]) == SBBS_CONSTANTS["XTRN_NATIVE"]
        assert int(event["days"]) & 0x7F == 0x7F and 0 < int(event["freq"]) <= 1440
    # The command runs as the board runs it: %f the DOOR.SYS, %H the socket.
    run_words(door, prog["cmd"].split(), "fd")
