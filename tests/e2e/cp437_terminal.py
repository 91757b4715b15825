"""Runs a program on a pty of its own and shows its output as a CP437 BBS
terminal would: the bytes decoded as CP437, a form feed clearing the screen.
The keys typed go to the program unchanged. Used under tmux, whose terminal
speaks UTF-8, for the telnet client of the telnet tests; the program's exit
status is written to the file named by $EXIT_FILE."""

import os
import pty
import select
import sys
import termios
import tty


def main():
    pid, master = pty.fork()
    if pid == 0:
        os.execvp(sys.argv[1], sys.argv[1:])
    if os.isatty(0):
        tty.setraw(0, termios.TCSANOW)
    status = 0
    while True:
        ready, _, _ = select.select([master, 0], [], [])
        if 0 in ready:
            keys = os.read(0, 1024)
            if not keys:
                break
            os.write(master, keys)
        if master in ready:
            try:
                data = os.read(master, 65536)
            except OSError:
                data = b""
            if not data:
                break
            text = data.decode("cp437").replace("\x0c", "\x1b[2J\x1b[H")
            os.write(1, text.encode("utf-8"))
    _, status = os.waitpid(pid, 0)
    exit_file = os.environ.get("EXIT_FILE")
    if exit_file:
        with open(exit_file, "w") as f:
            f.write("%d\n" % os.waitstatus_to_exitcode(status))


if __name__ == "__main__":
    main()
