"""Every word of the command line is accounted for, by the door and by --check.

A word the door does not take is told to the sysop (standard error here, as
the door runs without a local screen, but not with STDIO, where standard
error is a pipe a board may pass on to the caller) and in ERROR.LOG, with the nearest
option when one is close. A misspelled line option with no line option left
would play the session to the drop file's serial port: the door stops
instead. ZEDEZU_COM1 names a device path that does not exist, so any attempt
to open it would show as an "opening comm port" error.
"""

import os
import subprocess

import pytest

from caller import DoorDir, door_binary, door_sys


def run(door, args, env=None):
    environment = {k: v for k, v in os.environ.items() if not k.startswith("ZEDEZU_COM")}
    environment.update(env or {})
    return subprocess.run([str(door_binary())] + args, cwd=door.path, env=environment,
                          stdin=subprocess.DEVNULL, capture_output=True, timeout=20)


@pytest.fixture
def door(tmp_path):
    d = DoorDir(tmp_path / "door")
    d.copy_examples()
    d.write_lines("DOOR.SYS", door_sys())  # a caller on COM1
    d.config("ZEDEZU.CFG", "DOOR.SYS")
    d.fake_port = str(tmp_path / "no-such-serial-port")
    return d


STOP = ": no caller's line is named, so the door does not open COM1 ({port})"

# words, the notice, whether the door stops for want of a line (else it
# ends once the line, standard input, is found closed).
CASES = [
    (["STDOI"], "unknown option STDOI (did you mean STDIO?)", True),
    (["DOORSYS", "sockt=5"], "unknown option sockt=5 (did you mean SOCKET=5?)", True),
    (["CONECT=2323"], "unknown option CONECT=2323 (did you mean CONNECT=2323?)", True),
    (["STDIO", "CHARSET=UTF9"],
     "CHARSET=UTF9 is not known (CP437, UTF-8 or AUTO); the caller gets CP437", False),
    (["STDIO", "FROBNICATE"], "unknown option FROBNICATE", False),
    (["STDIO", "TELNETS"], "unknown option TELNETS (did you mean TELNET?)", False),
    (["stdio", "raw"], None, False),
]


@pytest.mark.parametrize("words, notice, stops", CASES, ids=[" ".join(c[0]) for c in CASES])
def test_words_through_the_door_and_the_check(door, words, notice, stops):
    env = {"ZEDEZU_COM1": door.fake_port}
    result = run(door, ["ZEDEZU.CFG"] + words, env)
    err = result.stderr.decode("cp437")
    assert result.returncode == 0, err
    assert "opening comm port" not in err
    log = door.read("ERROR.LOG").decode("cp437") if door.exists("ERROR.LOG") else ""
    if notice is None:
        assert "unknown" not in err and log == ""
    elif "STDIO" in words:
        assert err == ""
        assert "ERROR-" + notice in log
    else:
        assert "zedezu: " + notice in err.splitlines() or \
            "zedezu: " + notice + STOP.format(port=door.fake_port) in err.splitlines(), err
        assert "ERROR-" + notice in log
    if stops:
        assert notice + STOP.format(port=door.fake_port) in err

    check = run(door, ["--check", "ZEDEZU.CFG"] + words, env)
    out = check.stdout.decode("cp437")
    lines = out.splitlines()
    if notice is None:
        assert "PROBLEM" not in out, out
    else:
        assert check.returncode == 1, out
        assert "PROBLEM  " + notice in lines, out
        assert lines[-1].startswith("The door cannot run: ")
    if stops:
        assert "PROBLEM  " + notice + STOP.format(port=door.fake_port) in lines, out

