"""Lines that fail for good from the start: every write gives an error that
is no retry. The door must take each as a hang-up: exit 0 soon,
the drop file written back, and next to no CPU time meanwhile.

A case is a name and a function that gives the door's standard input and
output, the line options and the descriptors it inherits. run_case holds the
door up to HOLD seconds and reports its exit and the CPU it used.
"""

import os
import socket
import subprocess
import time
from dataclasses import dataclass

from caller import DoorDir, door_binary, door_sys

HOLD = 3.0


def full_disk(keep):
    """STDIO with standard output on /dev/full: every write is ENOSPC."""
    out = os.open("/dev/full", os.O_WRONLY)
    keep.append(out)
    r, w = os.pipe()  # the caller's side, never written
    keep += [r, w]
    return r, out, ["STDIO"], ()


def unconnected_udp(keep):
    """SOCKET=n on a UDP socket that was never connected: EDESTADDRREQ."""
    u = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    fd = u.detach()
    keep.append(fd)
    return subprocess.DEVNULL, subprocess.DEVNULL, ["SOCKET=%d" % fd], (fd,)


CASES = {
    "STDIO on /dev/full": full_disk,
    "SOCKET=n unconnected UDP": unconnected_udp,
}


@dataclass
class Outcome:
    name: str
    exit_code: object = None
    wall: float = 0.0
    cpu: float = 0.0
    written_back: bool = False

    def describe(self):
        return "%s: exit %r after %.2f s, %.3f s of CPU, written back %s" % (
            self.name, self.exit_code, self.wall, self.cpu, self.written_back)


def prepare_door(path):
    door = DoorDir(path)
    door.copy_examples()
    door.write_lines("DOOR.SYS", door_sys(), line_end="\n")
    door.config("ZEDEZU.CFG", "DOOR.SYS", extra=["3", "ZANBULL.TXT", "ZANBULLC.TXT"])
    return door


def cpu_of_running(pid):
    fields = open("/proc/%d/stat" % pid).read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def run_case(path, name, hold=HOLD):
    door = prepare_door(path)
    keep = []
    outcome = Outcome(name)
    try:
        stdin, stdout, args, fds = CASES[name](keep)
        env = {k: v for k, v in os.environ.items() if not k.startswith("ZEDEZU_COM")}
        env["TERM"] = "xterm"
        started = time.monotonic()
        proc = subprocess.Popen([str(door_binary()), "ZEDEZU.CFG"] + args, cwd=door.path, env=env,
                                stdin=stdin, stdout=stdout, stderr=subprocess.DEVNULL,
                                pass_fds=fds, start_new_session=True)
        while True:
            pid, status, usage = os.wait4(proc.pid, os.WNOHANG)
            outcome.wall = time.monotonic() - started
            if pid:
                proc.returncode = os.waitstatus_to_exitcode(status)
                outcome.exit_code = proc.returncode
                outcome.cpu = usage.ru_utime + usage.ru_stime
                break
            if outcome.wall >= hold:
                outcome.cpu = cpu_of_running(proc.pid)
                proc.kill()
                proc.wait()
                break
            time.sleep(0.02)
        drop = door.read("DOOR.SYS")
        outcome.written_back = len(drop.split(b"\r\n")) >= 31
    finally:
        for fd in keep:
            os.close(fd)
    return outcome
