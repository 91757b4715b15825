"""Each drop-file format read at start-up and written back at the end, with
the kit probe standing in for the game."""

import struct

import pytest

from caller import (DoorDir, callinfo, door_sys, dorinfo, pcb_int, pcb_single, pcboard12,
                    pcboard14, probe)


@pytest.fixture
def door(tmp_path):
    return DoorDir(tmp_path)


def run(door, args, commands, port=1):
    """Starts the probe, checks the caller's first screen, sends the commands
    (each acknowledged), sets the short closing lines and quits; answers the
    probe's record of the session."""
    with probe(door, args, port=port) as caller:
        caller.wait_for("Command?")
        state = door.probe_state()
        assert caller.row(1).startswith("Kit probe ready for " + state["userName"])
        for key in commands + "C":
            caller.send(key)
            caller.wait_for("OK " + key)
        caller.send("Q")
        assert caller.wait_exit() == 0
        assert "Thank you for probing the kit." in caller.screen_text()
        return state, caller


def test_door_sys(door):
    lines = door_sys({16: "70000"}, extra=["LINE 32", "LINE 33"])
    door.write_lines("DOOR.SYS", lines)
    door.config("DOOR.CFG", "DOOR.SYS")
    state, caller = run(door, ["DOOR.CFG"], "P+")
    assert state["userName"] == "JOHN SMITH"
    assert (state["userFirstName"], state["userLastName"]) == ("JOHN ", " SMITH")
    assert (state["rate"], state["commPort"], state["ansi"], state["nodeNumber"]) == \
        ("2400", "1", "1", "2")
    assert state["timesOn"] == "70000"
    # An ANSI caller: the first line is yellow.
    cell = caller.cell(1, 1)
    assert (cell.fg, cell.bold) == ("brown", True)

    out = door.read_lines("DOOR.SYS")
    assert len(out) == 33 and out[31:] == ["LINE 32", "LINE 33"]
    assert out[:10] == ["COM1:", " 2400 ", " 8 ", " 2 ", "N", "Y", "Y", "Y", "N", "JOHN SMITH"]
    assert out[15] == " 70000 "
    assert out[18] in (" 65 ", " 64 ")  # 60 minutes, five given back
    assert out[17] == " %d " % (int(out[18]) * 60)
    assert out[19] == "GR"
    assert door.read("DOOR.SYS").endswith(b"\r\n")


def test_pcboard_sys(door):
    door.write("PCBOARD.SYS", pcboard14(graphics="N", time_added=10))
    door.config("PCB.CFG", "PCBOARD.SYS")
    state, caller = run(door, ["PCB.CFG"], "PSN+")
    assert (state["userFirstName"], state["userLastName"]) == ("JOHN", "SMITH")
    assert (state["rate"], state["comPortName"], state["ansi"], state["nodeNumber"]) == \
        ("2400", "COM1:", "0", "3")
    assert b"\x1b" not in caller.received  # a plain-text caller gets no ANSI

    record = door.read("PCBOARD.SYS")
    assert len(record) == 128
    assert record[0:9] == b"0 -10 -1N"
    assert pcb_int(record, 78) == 15
    assert record[9:78] == pcboard14(graphics="N", time_added=10)[9:78]


def test_pcboard_sys_older_layout(door):
    door.write("PCBOARD.SYS", pcboard12(sysop_flag="N ", seconds_left=1800.0))
    door.config("PCB.CFG", "PCBOARD.SYS")
    state, _ = run(door, ["PCB.CFG", "PCB122"], "X", port=2)
    assert (state["dropType"], state["comPortName"], state["commPort"]) == ("PCB122", "COM2:", "2")
    assert state["ansi"] == "1"
    assert state["sysopNext"] == "-1"
    assert state["minutesAtStart"] == "30"
    record = door.read("PCBOARD.SYS")
    assert record[8:10] == b"X "
    assert pcb_single(record, 76) in (30 * 60.0, 29 * 60.0)




def test_callinfo_bbs_keeps_every_line(door):
    lines = callinfo({2: "4", 6: "MONO"}, extra=["EXTRA %d" % n for n in range(30, 46)])
    door.write_lines("CALLINFO.BBS", lines)
    door.config("WC.CFG", "CALLINFO.BBS")
    state, caller = run(door, ["WC.CFG"], "")
    assert (state["rate"], state["ansi"], state["nodeNumber"]) == ("19200", "0", "1")
    out = door.read_lines("CALLINFO.BBS")
    assert len(out) == 45
    assert out[0:2] == ["JOHN SMITH", " 4 "]
    assert out[5] == "MONO"
    assert out[10] == "LINE ELEVEN"
    assert out[26:29] == [" 8", "REMOTE", "COM1"]
    assert out[29:] == ["EXTRA %d" % n for n in range(30, 46)]


def test_dorinfo_def(door):
    door.write_lines("DORINFO1.DEF", dorinfo({5: "9600 BAUD,E,7,1"}))
    door.config("RBBS.CFG", "DORINFO1.DEF")
    state, _ = run(door, ["RBBS.CFG"], "")
    assert (state["dropType"], state["rate"], state["dataBits"]) == ("RBBS", "9600", "7")
    assert state["userName"] == "JOHN SMITH"
    out = door.read_lines("DORINFO1.DEF")
    assert out[:9] == dorinfo({5: "9600 BAUD,E,7,1"})[:5] + [" 0 ", "JOHN", "SMITH",
                                                            "SPRINGFIELD, IL         "]
    assert out[9:11] == [" 1 ", " 100 "]
    assert out[11] in (" 60 ", " 59 ")
