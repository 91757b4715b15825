#!/usr/bin/env python3
"""Writes the seed inputs of every fuzz target into fuzz/corpus/<target>/,
from the same fixtures the unit tests use. Run it again after a format
changes; files it does not write (kept findings) are left alone."""
import pathlib
import struct

ROOT = pathlib.Path(__file__).resolve().parent / "corpus"
SEP = b"\x1e"  # separates the parts of one input


def lines(items):
    return b"".join(i.encode("latin-1") + b"\r\n" for i in items)


def put(record, offset, data):
    return record[:offset] + data + record[offset + len(data):]


def pcboard14():
    r = b" " * 128
    for off, data in [(0, b"-10 0 -1"), (11, b"Y"), (13, b" 2400"), (18, b"2400 "),
                      (23, struct.pack("<h", 42)), (40, b"SECRET      "),
                      (63, struct.pack("<h", 500)), (78, struct.pack("<h", 10)),
                      (84, b"JOHN SMITH"), (109, struct.pack("<h", 60)), (111, b"\x03"),
                      (125, b"1")]:
        r = put(r, off, data)
    return r


def pcboard12():
    r = b" " * 128
    for off, data in [(0, b"-10 0 -1"), (10, b"2400"), (14, b"MARY ANN JONES"),
                      (70, struct.pack("<h", 77)), (76, struct.pack("<f", 3599))]:
        r = put(r, off, data)
    return r


DOORSYS = ["COM1:", "2400", "8", "2", "N", "Y", "N", "Y", "N", "JOHN SMITH",
           "SPRINGFIELD, IL", "555-123-4567", "555-765-4321", "SECRET", "100", "17",
           "12-20-2026", "3600", "60", "GR", "23", "Y", "1,2,3", "2", "12-31-2027", "42",
           "Z", "5", "9", "120", "2048"]
CALLINFO = ["JOHN SMITH", "0", "SPRINGFIELD, IL", "100", "60", "COLOR", "SECRET", "42", "5",
            "12:00", "LINE ELEVEN, AS IT IS", "1,2", "7", "1.5", "2048", "120", "555-123-4567",
            "12-20-2026", "EXPERT", "Z", "LINE21", "17", "23", "4", "5", "9", "8", "REMOTE",
            "COM1"]
DOOR32 = ["2", "-1", "38400", "Test BBS", "42", "John Smith", "Zan Fan", "100", "60", "1", "3"]
BBSDEV = ["1.0", "local", "", "Zan Fan", "user-Key/42", "80", "24", "Y", "N", "", "", "IBM437", "en-US",
          "Test BBS 1.2", "The Board", "Sys Op", "100", "3", "Y"]


def bbsdev(changes):
    return [changes.get(n, text) for n, text in enumerate(BBSDEV, 1)]
IAC, SB, SE, WILL, WONT, DO, DONT = 255, 250, 240, 251, 252, 253, 254
DORINFO = ["THE TEST BOARD", "SYS", "OP", "COM1", "2400 BAUD,N,8,1", " 0", "JOHN", "SMITH",
           "SPRINGFIELD, IL", "1", "100", "60"]

SCO = lines([" 1000 ", " 950 ", " 900 ", " 850 ", " 800 ", " 750 ", " 700 ", " 650 ", " 600 ",
             " 550 "])
SCR = lines([x for i in range(10) for x in ("N%d" % (i + 1), str(1000 - 50 * i))])
HSC = lines(["CAROL", "5000", "01-02-2025"])
HSW = lines(["OLD", "700", " 30 "])

INSTRUCTIONS = (pathlib.Path(__file__).resolve().parent.parent / "examples/door/ZEDEZU.INS").read_bytes()

SEEDS = {
    "ansi_window": {
        "door_window": b"\x00\x01\x01\x17\x50\x01" + b"\x1b[2J\x1b[1;33;44mQOR*ZAN\x1b[0m\r\n"
                       b"\x1b[10;5HX\x1b[s\x1b[3A\x1b[2C\x1b[K\x1b[u\x1b[7hwrapped words " * 3,
        "status_rows_wrap": b"\x00\x18\x01\x19\x50\x03" + b"a long line of words " * 8 + SEP + b"\x1b[" + SEP + b"31m\tx\x08\x0c",
        "small_window": b"\x02\x05\x0a\x08\x14\x01" + b"\x1b[=7h\x1b[5;1;37mblink\x1b[25;80Hend\x1b[6n\x07",
    },
    "key_decoder": {
        "arrows": b"\x00\x1b[A\x1b[B\x1b[C\x1b[D\x1b[H\x1b[F\x1bOA\x1bOH",
        "function_keys": b"\x02\x1bOP\x1bOS\x1b[15~\x1b[18~\x1b[19;2~\x1b[21;3~\x1b[1;2P\x1b[1;5C\x1b[2~\x1b[3~",
        "paste_and_reply": b"\x02\x1b[200~hi\x1b[201~\x1b[?1;2c\x1b[Z\x1bX\x7f\x08\x00",
        "utf8": b"\x03" + "é½░█Ω€".encode() + b"\xc3",
        "partial": b"\x01\x1b[1;5",
    },
    "coded_print": {
        "instructions": INSTRUCTIONS[:2048] + SEP + b"x" + SEP + b"\x00",
        "goodbye": b"@X0CClick!@X0EReturning you to @BOARDNAME@ @X0D. . . @X0FPlease wait @X0D. . ."
                   + SEP + SEP + b"\x02",
        "macros": b"@USER@ @FIRST@ @CITY@ @MINLEFT@ @TIMELEFT@ @SYSDATE@ @SYSTIME@ @NODE@ @BEEP@ @CLS@"
                  b"@Xb@Xi@Xn@X1F@@ @MORE@ after @WAIT@" + SEP + b"\r\r" + SEP + b"\x0a",
        "plain_caller": b"@X4Ered@X07 plain" + SEP + SEP + b"\x01",
    },
    "drop_pcboard14": {"remote": pcboard14(), "local": put(pcboard14(), 18, b"0    ")},
    "drop_pcboard12": {"remote": pcboard12(), "local": put(pcboard12(), 10, b"L   ")},
    "drop_doorsys": {"remote": lines(DOORSYS), "local": lines(["COM0:"] + DOORSYS[1:]),
                     "lf_ends": "\n".join(DOORSYS).encode()},
    "drop_callinfo": {"remote": lines(CALLINFO), "local": lines(CALLINFO[:1] + ["5"] + CALLINFO[2:])},
    "drop_dorinfo": {"remote": lines(DORINFO), "seven_bits": lines(DORINFO[:3] + ["COM2", "9600 BAUD,E,7,1"] + DORINFO[5:])},
    "drop_door32": {"telnet": lines(["2", "1"] + DOOR32[2:]), "serial": lines(["1", "1", "19200"] + DOOR32[3:]),
                    "local": lines(["0", "0"] + DOOR32[2:]), "seconds": lines(DOOR32[:8] + ["5400", "0", "3"])},
    "drop_bbsdev": {"local": lines(BBSDEV),
                    "socket_utf8": "\r\n".join(bbsdev({2: "socket", 3: "1", 4: "Łukasz", 11: "2027-01-03T21:30:00Z",
                                                       12: "UTF-8"})).encode() + b"\r\n",
                    "small_screen_lf": "\n".join(bbsdev({6: "40", 7: "20", 8: "N", 17: "sysop", 19: "N"})).encode()},
    "telnet": {
        "negotiation": b"\x00" + bytes([IAC, DO, 1, IAC, WILL, 3, IAC, DO, 0, IAC, WILL, 0, IAC, DONT, 1,
                                         IAC, WONT, 3, IAC, DO, 24, IAC, WILL, 31]),
        "subnegotiation": b"\x00" + bytes([IAC, SB, 24, 0]) + b"ANSI" + bytes([IAC, IAC, IAC, SE]) + b"ok",
        "line_ends_cut": b"\x00PBCGO\r\n" + SEP + b"Q\r" + SEP + b"\x00x" + bytes([IAC]) + SEP + bytes([IAC, 0x7f]),
        "handed_over": b"\x01" + bytes([IAC, DO, 1]) + b"keys" + bytes([IAC, 241, IAC, 249]) + b"\r\x00",
    },
    "utf8": {
        "glyphs": "é½░█Ω€←→╔═╗".encode() + SEP + "ü".encode()[:1] + SEP + "ü".encode()[1:],
        "malformed": b"\xc0\xaf\xed\xa0\x80\xf4\x90\x80\x80\x80\xe2\x82" + SEP + b"x",
        "cp437": bytes(range(256)),
    },
    "text_reader": {
        "config": b"\x00\x00\x01\x02" + SEP + b"DOOR.SYS\r\nTEST BOARD\r\nSYS\r\nOP\r\n3\r\nBULL.TXT\r\n",
        "items": b"\x01\x01\x02\x02\x00" + SEP + b'  "SMITH, JR",12.5 , -3,,"open\r\n7 8\n',
        "scores": b"\x02\x02\x02" + SEP + SCO,
    },
    "score_files": {
        "full_table": SCO + SEP + SCR + SEP + HSC + SEP + HSW + SEP + b"\x10\x0e\x15NEW CALLER",
        "roll_day": SCO + SEP + SCR + SEP + HSC + SEP + HSW + SEP + b"\x10\x1e\x00",
        "missing": SEP + SEP + SEP + SEP + b"\x1f\x09\xb5ALICE",
        "damaged": SCO.replace(b" 900 ", b"x900") + SEP + SCR[:-5] + SEP + lines(["CAROL", "x"])
                   + SEP + lines(["OLD", "700", "fifteen"]) + SEP + b"\x10\x0e\x04BOB",
    },
    "line_input": {
        "name": b"JOHN SMITH\r" + SEP + SEP + b"\x1f",
        "erase": b"JOHNN\x08\x08N\r" + SEP + SEP + b"\x0b",
        "one_key": b"y" + SEP + SEP + b"\x00",
        "sysop_chat": b"hello there, a line long enough to wrap at the chat's column of seventy-nine\r"
                      + SEP + b"\x00\x44hi\r\x1b" + SEP + b"\x15",
        "chat_call": b"from the caller" + SEP + b"typed by the sysop\x1b" + SEP + b"\x80",
    },
    "caller_line": {
        "telnet_quit": b"\x01" + bytes([IAC, DO, 1, IAC, WILL, 3, IAC, DO, 3]) + b"Q\r\x00x",
        "telnet_game": b"\x01PBCGO" + bytes([IAC, IAC]) + b"\r\nqx",
        "utf8_game": b"\x02P" + "é½".encode() + b"BCGOqx",
        "probe_utf8": b"\x04\x1b[5;2RPBCGOqx",
        "probe_cp437": b"\x05" + bytes([IAC, WILL, 0]) + b"S\x1b[5;4Rxy",
        "probe_late": b"\x04Q\x1b[5;",
    },
    "settings_file": {
        "web": b"; the web\r\n[WEB]\r\nhtml = site/index.html\r\nfragment=top.inc.html # inline\r\n"
               b"json = scores.json\r\ntemplate = page.tpl\r\n[web]\r\nhtml = again.html\r\n"
               + SEP + b"<!DOCTYPE html><title>{{board}}</title>{{scores}}{{unknown}}{{" + SEP
               + b"<script>alert(1)</script>" + SEP + b"\"><img src=x onerror=alert(2)>" + SEP + b"J\x8eGER & SON'S",
        "bad_lines": b"\xef\xbb\xbfkey = before\n[web\n= x\nnonsense\n[other]\nx=1\n[play]\nplain = maybe\n"
                     + SEP + b"no fields at all\r\n" + SEP + b"\x01\x1b[2J\x7f" + SEP + b"ZAN Challenger",
    },
    "caller_input": {
        "quit": b"Qx",
        "win_then_quit": b"\rBCGOqx",
        "scoreboard": b"Sxy",
        "instructions_then_play": b"izB!x",
        "three_games": b"PBCGOPBCGOPBCGOPxy",
        "erase_and_sysop": b"PBB\x08\x08CG\x7fGO\x00;Qx",
    },
}


def main():
    for target, seeds in SEEDS.items():
        folder = ROOT / target
        folder.mkdir(parents=True, exist_ok=True)
        for name, data in seeds.items():
            (folder / ("seed-" + name)).write_bytes(data)


if __name__ == "__main__":
    main()
