"""Local mode: the sysop logs in at the console (a terminal under tmux)."""

import pytest

from caller import DoorDir, LocalConsole, probe_binary


@pytest.fixture
def door(tmp_path):
    d = DoorDir(tmp_path)
    d.config("DOOR.CFG", "C:\\NOWHERE\\DOOR.SYS")
    return d


def test_local_log_in_and_the_sysop_ends_it(door):
    with LocalConsole(door, ["door.cfg", "local"], binary=probe_binary()) as console:
        console.wait_for("Please enter your full complete name?")
        console.type("john smith")
        console.keys("Enter")
        console.wait_for("Do you want ANSI graphics (Y/N)?")
        console.type("y")
        console.keys("Enter")
        screen = console.wait_for("Command?")
        assert "Kit probe ready for JOHN SMITH" in screen
        assert "(Local)" in screen  # the status line
        state = door.probe_state()
        assert (state["userFirstName"], state["userLastName"]) == ("JOHN", "SMITH")
        assert (state["rate"], state["ansi"], state["minutesAtStart"]) == ("1", "1", "500")
        console.keys("F8")
        assert console.wait_exit() == 0
    assert sorted(p.name for p in door.path.iterdir() if not p.name.startswith(".")) == \
        ["DOOR.CFG", "KITPROBE.TXT"]
