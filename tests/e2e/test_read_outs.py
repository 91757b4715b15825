"""Every read-out command of the built door tells a failed write to standard
output: a full disk (/dev/full) or a closed descriptor gives a message on
standard error and exit status 1, so that a cron job's `--league --json >
file` does not publish an empty file unnoticed."""

import os
import subprocess

import pytest

from caller import door_binary
from test_web_scores import web_door

ADDRESS = "1:1/2"
LEAGUE = ["[league]", "name = QZL", "address = " + ADDRESS, "board = THE TEST BOARD",
          "coordinator = " + ADDRESS, "outbound = outb", "inbound = inb"]

READ_OUTS = [["--help"], ["--version"], ["--check", "ZEDEZU.CFG"], ["--scores", "ZEDEZU.CFG"],
             ["--scores", "ZEDEZU.CFG", "--json"], ["--league", "ZEDEZU.CFG"],
             ["--league", "ZEDEZU.CFG", "--json"], ["--league-key", "ZEDEZU.CFG"]]


def run(door, words, stdout):
    environment = {k: v for k, v in os.environ.items() if not k.startswith("ZEDEZU_COM")}
    return subprocess.run([str(door_binary())] + words, cwd=door.path, env=environment,
                          stdin=subprocess.DEVNULL, stdout=stdout, stderr=subprocess.PIPE, timeout=30)


@pytest.fixture
def door(tmp_path):
    door = web_door(tmp_path)
    for folder in ("outb", "inb"):
        door.file(folder).mkdir()
    settings = door.read("ZEDEZU.INI").decode() + "\n" + "\n".join(LEAGUE) + "\n"
    door.write("ZEDEZU.INI", settings)
    member = run(door, ["--league-key", "ZEDEZU.CFG"], subprocess.PIPE)
    assert member.returncode == 0, member.stderr
    door.write("ZEDEZU.INI", settings + member.stdout.decode())
    return door


@pytest.mark.parametrize("words", READ_OUTS, ids=" ".join)
def test_a_read_out_that_cannot_be_written_fails_with_a_message(door, words):
    readable = run(door, words, subprocess.PIPE)
    assert readable.returncode == 0 and readable.stdout, readable.stdout + readable.stderr
    with open("/dev/full", "wb") as full:
        result = run(door, words, full)
    assert result.returncode == 1
    assert result.stderr.decode().endswith(
        "zedezu: the output could not be written to standard output (No space left on device)\n")
    closed = subprocess.run(["sh", "-c", '"$0" "$@" >&-', str(door_binary())] + words, cwd=door.path,
                            stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
    assert closed.returncode == 1 and b"could not be written to standard output" in closed.stderr
