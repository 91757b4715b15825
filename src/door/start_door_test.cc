#include "door/start_door.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "devlib/console.h"
#include "devlib/dos.h"
#include "devlib/serial.h"
#include "records/caller_info.h"
#include "records/door_config.h"
#include "records/kit_state.h"
#include "termio/charset.h"
#include "testsupport/drop_fixture.h"
#include "testsupport/run_program.h"

namespace {

// Local calls in each format, so that no port is needed.
const std::string kDoorSys =
    DropFixture::Joined({"COM0:", "2400", "8", "2", "N", "Y", "N", "Y", "N", "DOOR SYS",
                         "CITY", "1", "2", "PW", "10", "1", "01-01-2026", "3600", "60", "GR",
                         "23", "Y", "1", "0", "12-31-2027", "4", "Z", "0", "0", "0", "0"});
const std::string kCallinfo = DropFixture::Joined(
    {"CALL INFO", "0", "CITY", "10", "60", "COLOR", "PW", "4", "0", "12:00", "", "1", "0", "0",
     "0", "0", "1", "01-01-2026", "EXPERT", "Z", "", "1", "23", "0", "0", "0", "8", "LOCAL",
     "COM1"});
// The caller's first and last names stand on lines of their own here, DOR and INFO; the reader
// joins them into DOR INFO.
const std::string kDorinfo = DropFixture::Joined(
    {"BOARD", "SYS", "OP", "COM0", "0 BAUD,N,8,1", "0", "DOR", "INFO", "CITY", "1", "10", "60"});

// A record of fixed positions, not of lines: 128 blanks with the name at offset 84. Each
// replacement is as long as what it replaces, so the length stays 128. Byte 125 holds the
// character 0, not a zero byte.
std::string Pcboard14Local() {
  std::string r(128, ' ');
  r.replace(84, 10, "PCB FOURTN");
  r[125] = '0';
  return r;
}

// The same length as the other PCBoard record but with the name at offset 14, right after the four
// characters at offset 10. Only the PCB122 option makes the reader look there, as the path alone
// leads to PCB14.
std::string Pcboard12Local() {
  std::string r(128, ' ');
  r.replace(10, 4, "L   ");
  r.replace(14, 10, "PCB TWELVE");
  return r;
}

// Runs StartDoor on a command line; answers what it printed on the plain
// console output (standard output is not a terminal meanwhile, so the local
// console stays headless). *ended tells whether it ended the program.
// The configuration file as the last start left it.
TextReader startedConfig;

std::string Start(const std::string& commandLine, bool* ended = nullptr) {
  startedConfig.Close();
  testing::internal::CaptureStdout();
  bool stopped = EndsSession([&] { StartDoor(WordsOf(commandLine), &startedConfig); });
  std::string out = testing::internal::GetCapturedStdout();
  if (ended) *ended = stopped;
  return out;
}

// StartDoor takes the first four lines; the fifth is there to show where reading goes on
// afterwards.
void WriteConfig(const std::string& name, const std::string& line1) {
  DropFixture::Write(name, DropFixture::Joined({line1, "THE BOARD", "SYS", "OP", "GAME LINE 5"}));
}

// The path in line one decides the type unless an option names one. Upper-case DROP/DOOR.SYS gives
// DOORSYS, while drop/door.sys and an unknown name such as NODE1.DAT fall back to PCB14. The
// C:DROP\DOOR.SYS case shows that a DOS path finds a lower-case file under Linux.
TEST(StartDoor, DropTypeFromLineOneAndTheCommandLine) {
  struct Case {
    const char* commandLine;
    const char* line1;
    const char* file;  // where the drop file is written
    std::string contents;
    const char* type;
    const char* name;
  } cases[] = {
      {"x.cfg", "DROP/DOOR.SYS", "drop/DOOR.SYS", kDoorSys, "DOORSYS", "DOOR SYS"},
      {"X.CFG", "C:DROP\\DOOR.SYS", "drop/door.sys", kDoorSys, "DOORSYS", "DOOR SYS"},
      {"X.CFG WILDCAT", "DROP/DOOR.SYS", "drop/DOOR.SYS", kCallinfo, "WILDCAT", "CALL INFO"},
      {"X.CFG", "DROP/CALLINFO.BBS", "drop/CALLINFO.BBS", kCallinfo, "WILDCAT", "CALL INFO"},
      {"X.CFG", "DROP/DORINFO1.DEF", "drop/DORINFO1.DEF", kDorinfo, "RBBS", "DOR INFO"},
      {"X.CFG", "DROP/PCBOARD.SYS", "drop/PCBOARD.SYS", Pcboard14Local(), "PCB14", "PCB FOURTN"},
      {"X.CFG", "drop/pcboard.sys", "drop/pcboard.sys", Pcboard14Local(), "PCB14", "PCB FOURTN"},
      {"X.CFG", "drop/door.sys", "drop/door.sys", Pcboard14Local(), "PCB14", "PCB FOURTN"},
      {"X.CFG", "DROP/NODE1.DAT", "drop/NODE1.DAT", Pcboard14Local(), "PCB14", "PCB FOURTN"},
      {"X.CFG PCB122", "DROP/PCBOARD.SYS", "drop/PCBOARD.SYS", Pcboard12Local(), "PCB122",
       "PCB TWELVE"},
      {"x.cfg doorsys", "DROP/PCBOARD.SYS", "drop/PCBOARD.SYS", kDoorSys, "DOORSYS", "DOOR SYS"},
      {"X.CFG RBBS", "DROP/PCBOARD.SYS", "drop/PCBOARD.SYS", kDorinfo, "RBBS", "DOR INFO"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.commandLine) + " / " + k.line1);
    DropFixture f;
    std::filesystem::create_directory("drop");
    DropFixture::Write(k.file, k.contents);
    WriteConfig("x.cfg", k.line1);
    // Begins with the unwanted value, so the check cannot pass unless Start has really set it.
    bool ended = true;
    std::string out = Start(k.commandLine, &ended);
    EXPECT_FALSE(ended) << f.LocalText();
    EXPECT_EQ(out, "");
    EXPECT_EQ(doorConfig.dropType, k.type);
    // The path is kept as the configuration wrote it, even where the file on disk has another
    // spelling.
    EXPECT_EQ(doorConfig.dropFilePath, k.line1);
    EXPECT_EQ(callerInfo.userName, k.name);
    // Rate 1 is what a local caller gets in these tests; a caller on a line has a real rate
    // instead.
    EXPECT_EQ(callerInfo.rate, 1);
  }
}

// IRQ= and ADDR= are stored as whole upper-cased words, name included, so irq=5 becomes IRQ=5.
// LOCKED: is stored as a number. The order of the options does not matter, and a leftover word
// such as JUNK does not stop the start.
TEST(StartDoor, OptionsAreCutInOrder) {
  struct Case {
    const char* commandLine;
    const char* irq;
    const char* address;
    int32_t locked;
  } cases[] = {
      {"X.CFG", "", "", 0},
      {"  x.cfg irq=5 addr=&h2e8", "IRQ=5", "ADDR=&H2E8", 0},
      {"X.CFG IRQ=5", "IRQ=5", "", 0},
      {"X.CFG NETWORK LOCKED:38400", "", "", 38400},
      {"X.CFG LOCKED:19200 ADDR=&H3E8 IRQ=4 JUNK", "IRQ=4", "ADDR=&H3E8", 19200},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.commandLine);
    DropFixture f;
    DropFixture::Write("DOOR.SYS", kDoorSys);
    WriteConfig("X.CFG", "DOOR.SYS");
    bool ended = true;
    Start(k.commandLine, &ended);
    EXPECT_FALSE(ended);
    EXPECT_EQ(doorConfig.irqOption, k.irq);
    EXPECT_EQ(doorConfig.addressOption, k.address);
    EXPECT_EQ(doorConfig.lockedRate, k.locked);
    // Sharing is always there on Linux.
    EXPECT_EQ(doorConfig.networkMode, 1);
    // These are the values ApplyNetwork sets when sharing is reported, with or without the NETWORK
    // word.
    EXPECT_EQ(NetworkRetryCount(), 5);
    EXPECT_EQ(NetworkRetryDelay(), 2);
  }
}

TEST(StartDoor, CharsetOption) {
  // Cuts the five characters of COM0: and puts COM1: in their place, which turns the same drop
  // file into a remote call.
  const std::string remoteDoorSys = "COM1:" + kDoorSys.substr(5);
  const std::string notice = "CHARSET=LATIN1 is not known (CP437, UTF-8 or AUTO); the caller gets CP437";
  struct Case {
    const char* commandLine;
    bool remote;
    CallerCharset charset;
    std::string callerGets;  // at start-up
    bool noticed;
  } cases[] = {
      {"X.CFG", true, CallerCharset::kCp437, "", false},
      {"x.cfg charset=utf-8", true, CallerCharset::kUtf8, "", false},
      {"X.CFG CHARSET=UTF8 NETWORK", true, CallerCharset::kUtf8, "", false},
      {"X.CFG UTF8", true, CallerCharset::kUtf8, "", false},
      {"X.CFG CHARSET=CP437", true, CallerCharset::kCp437, "", false},
      // The terminal does not answer: CP437 after the probe and its erasure.
      {"X.CFG CHARSET=AUTO", true, CallerCharset::kCp437, "\r\xEF\xBB\xBF\x1B[6n\r   \r", false},
      {"X.CFG CHARSET=AUTO", false, CallerCharset::kCp437, "", false},
      {"X.CFG CHARSET=LATIN1", true, CallerCharset::kCp437, "", true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.commandLine);
    DropFixture f;
    DropFixture::Write("DOOR.SYS", k.remote ? remoteDoorSys : kDoorSys);
    WriteConfig("X.CFG", "DOOR.SYS");
    bool ended = true;
    Start(k.commandLine, &ended);
    EXPECT_FALSE(ended);
    // After AUTO the setting is no longer AUTO but what the probe settled on. The probe sends a
    // UTF-8 character of three bytes and ESC[6n, which asks for the cursor's column: a CP437
    // terminal shows three glyphs, a UTF-8 one at most one. The three blanks between carriage
    // returns then wipe them out.
    EXPECT_EQ(CallerCharsetSetting(), k.charset);
    // A local caller has no port to receive anything, so only remote cases look at port 1.
    if (k.remote) {
      EXPECT_EQ(f.Received(1), k.callerGets);
    }
    EXPECT_EQ(f.LocalText().find(notice) != std::string::npos, k.noticed);
  }
}

// The PS2 word replaces the driver's port table: port 3 moves from the usual PC address 3E8 to
// 3220 and uses IRQ 3.
TEST(StartDoor, Ps2OptionMovesThePortTable) {
  DropFixture f;
  DropFixture::Write("DOOR.SYS", kDoorSys);
  WriteConfig("X.CFG", "DOOR.SYS");
  Start("X.CFG PS2");
  int address = 0, irq = 0, result = 0;
  ComGetAddress(3, address, irq, result);
  EXPECT_EQ(address, 0x3220);
  EXPECT_EQ(irq, 3);
}

TEST(StartDoor, SessionDefaultsAndTheConfigurationLeftOpen) {
  DropFixture f;
  DropFixture::Write("DOOR.SYS", kDoorSys);
  WriteConfig("X.CFG", "DOOR.SYS");
  inputState.keyboardTimeout = 5;
  inputState.allKeys = inputState.allowedKeys = "";
  inputState.echoMask = "*";
  kitTexts.missingFileText = "";
  Start("X.CFG");
  EXPECT_EQ(doorConfig.boardName, "THE BOARD");
  EXPECT_EQ(doorConfig.sysopName, "SYS OP");
  EXPECT_EQ(doorConfig.videoSegment, 0xB800);
  EXPECT_EQ(doorConfig.currentWindow, 1);
  EXPECT_EQ(inputState.inputColour, 11);
  EXPECT_EQ(inputState.keyboardTimeout, 300);
  EXPECT_EQ(inputState.echoMask, "");
  ASSERT_EQ(inputState.allKeys.size(), 255u);
  EXPECT_EQ(inputState.allKeys.front(), '\x01');
  EXPECT_EQ(inputState.allKeys.back(), '\xFF');
  EXPECT_EQ(inputState.allowedKeys, inputState.allKeys);
  EXPECT_EQ(kitTexts.missingFileText, "File not found - Please report to sysop!");
  std::string line;
  ASSERT_TRUE(startedConfig.ReadLine(&line));
  EXPECT_EQ(line, "GAME LINE 5");
}

TEST(StartDoor, LocalNeedsNoDropFile) {
  // A caller's line on the command line changes nothing for a local log-in.
  for (const char* commandLine : {"X.CFG LOCAL", "X.CFG LOCAL SOCKET=7 TELNET"}) {
    SCOPED_TRACE(commandLine);
    DropFixture f;
    // The path leads nowhere, and the start still succeeds because the LOCAL type never reads a
    // drop file.
    WriteConfig("X.CFG", "NO/SUCH/DOOR.SYS");
    // The keys are queued before the start because the local log-in takes them while StartDoor
    // runs. The typed jo comes back as the name JO.
    for (const char* key : {"j", "o", "\r", "n", "\r"}) LocalKeyboardPush(key);
    bool ended = true;
    Start(commandLine, &ended);
    EXPECT_FALSE(ended);
    EXPECT_EQ(doorConfig.dropType, "LOCAL");
    // SOCKET=7 is parsed at first, then dropped once the type is known to be LOCAL.
    EXPECT_EQ(doorConfig.lineOption.written, "");
    EXPECT_EQ(callerInfo.userName, "JO");
    EXPECT_EQ(callerInfo.rate, 1);
    EXPECT_FALSE(DropFixture::PortOpen(1));
  }
}

TEST(StartDoor, FailuresBeforeTheConsoleIsTaken) {
  // Standard output is no terminal here: plain lines, no colour.
  const std::string red = "", yellow = "", reset = "\n";
  const std::string examples =
      yellow + "Example: DOOR DOORCONF.CFG        (for local or remote use)" + reset + yellow +
      "         DOOR DOORCONF.CFG LOCAL  (for local mode use)" + reset;
  struct Case {
    const char* commandLine;
    std::string out;
  } cases[] = {
      {"", red + "No configuration file given!" + reset + examples},
      {"   ", red + "No configuration file given!" + reset + examples},
      {"local", red + "Must still include a configuration file for local mode use!" + reset +
                    examples},
      {"nope.cfg LOCAL", red + "Configuration file ( NOPE.CFG ) not found!" + reset},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.commandLine);
    DropFixture f;
    bool ended = false;
    // The whole output is compared, so an extra line would fail too. In the nope.cfg case the
    // missing file is reported in upper case, since the name has passed through SplitCommandLine.
    EXPECT_EQ(Start(k.commandLine, &ended), k.out);
    EXPECT_TRUE(ended);
  }
}

TEST(StartDoor, ShortConfigurationFileSaysWhatIsMissing) {
  DropFixture f;
  DropFixture::Write("X.CFG", "DOOR.SYS\r\nTHE BOARD\r\n");
  int code = -1;
  testing::internal::CaptureStdout();
  EXPECT_TRUE(EndsSession([] { TextReader config; StartDoor({"X.CFG"}, &config); }, &code));
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(code, 0);
  EXPECT_NE(f.LocalText().find("Configuration file ( X.CFG ) ends after line 2; line 3 must give "
                               "the sysop's first name!"),
            std::string::npos)
      << f.LocalText();
}

TEST(StartDoor, MissingDropFile) {
  DropFixture f;
  WriteConfig("X.CFG", "C:\\BBS\\DOOR.SYS");
  bool ended = false;
  Start("X.CFG", &ended);
  EXPECT_TRUE(ended);
  // The message quotes the DOS path as the configuration gives it, not a translated Linux path.
  EXPECT_NE(f.LocalText().find("Could not find ( C:\\BBS\\DOOR.SYS )!"), std::string::npos)
      << f.LocalText();
  // The notice starts in the top left corner, so the attribute there is its colour, 12.
  EXPECT_EQ(f.session().Attribute(1, 1), 12);
}

}  // namespace

// Options count only as whole words: TELNETS and STDIOX set nothing, and the LOCAL and PCB122
// inside a DROP= path are part of the path. Paths and socket names keep their letter case because
// they are taken from the line as written, not from the upper-cased copy.
TEST(StartDoor, LineOptionsAreWholeWordsAndKeepTheirValuesCase) {
  const std::string kDoor32Local =
      DropFixture::Joined({"0", "-1", "0", "BBS", "1", "REAL NAME", "HANDLE", "10", "60", "1", "1"});
  struct Case {
    std::string commandLine;
    const char* file;
    std::string contents;
    std::string lineOption;
    int telnet;
    bool realName;
    const char* type;
    std::string path;
    bool ended;
  } cases[] = {
      {"X.CFG DROP=Drop/Door.Sys DOORSYS", "drop/Door.Sys", kDoorSys, "", 0, false, "DOORSYS",
       "Drop/Door.Sys", false},
      // A path holding option words: none of them is taken.
      {"x.cfg drop=drop/LOCAL/PCB122/door32.sys realname", "drop/LOCAL/PCB122/door32.sys",
       kDoor32Local, "", 0, true, "DOOR32", "drop/LOCAL/PCB122/door32.sys", false},
      {"X.CFG DOOR32 telnet", "DOOR.SYS", kDoor32Local, "", 1, false, "DOOR32", "DOOR.SYS", false},
      {"X.CFG TELNET RAW", "DOOR.SYS", kDoorSys, "", -1, false, "DOORSYS", "DOOR.SYS", false},
      // Not the words themselves: left alone.
      {"X.CFG TELNETS STDIOX", "DOOR.SYS", kDoorSys, "", 0, false, "DOORSYS", "DOOR.SYS", false},
      // A line option makes the local DOOR.SYS caller one on that line;
      // this one cannot be connected to, which ends the door.
      {"X.CFG connect=/No/Such.Sock", "DOOR.SYS", kDoorSys, "unix:/No/Such.Sock", 0, false,
       "DOORSYS", "DOOR.SYS", true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.commandLine);
    DropFixture f;
    // A bare DOOR.SYS has no parent path, and creating an empty path would fail, so that case is
    // skipped.
    std::filesystem::path dir = std::filesystem::path(k.file).parent_path();
    if (!dir.empty()) std::filesystem::create_directories(dir);
    DropFixture::Write(k.file, k.contents);
    // Line one is DOOR.SYS in every case, so another path in doorConfig afterwards can only come
    // from DROP=.
    WriteConfig("x.cfg", "DOOR.SYS");
    bool ended = false;
    Start(k.commandLine, &ended);
    EXPECT_EQ(ended, k.ended) << f.LocalText();
    EXPECT_EQ(doorConfig.lineOption.written, k.lineOption);
    EXPECT_EQ(doorConfig.telnetOption, k.telnet);
    EXPECT_EQ(doorConfig.realNameOption, k.realName);
    EXPECT_EQ(doorConfig.dropType, k.type);
    EXPECT_EQ(doorConfig.dropFilePath, k.path);
    // The case that ends has no connected caller, so its rate is not checked.
    if (!k.ended) {
      EXPECT_EQ(callerInfo.rate, 1);
    }
  }
}

TEST(StartDoor, ASocketOptionPutsALocalDropFilesCallerOnThatLine) {
  DropFixture f;
  int sv[2];
  // The door gets sv[1] as the caller's line; the test keeps sv[0] and plays the caller's side.
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  DropFixture::Write("DOOR.SYS", kDoorSys);
  WriteConfig("X.CFG", "DOOR.SYS");
  bool ended = true;
  Start("X.CFG SOCKET=" + std::to_string(sv[1]), &ended);
  EXPECT_FALSE(ended) << f.LocalText();
  EXPECT_EQ(doorConfig.lineOption.written, "fd:" + std::to_string(sv[1]));
  // The drop file says COM0, a local call, but the option puts the caller on port 1 at 38400.
  EXPECT_EQ((std::pair{callerInfo.rate, callerInfo.commPort}), (std::pair{38400, 1.0}));
  int result = 0;
  ComSend(1, "hi", result);
  // Lets the driver move the queued bytes to the socket. The read below blocks until data comes,
  // so without this step it could wait for good.
  ComServicePump();
  char got[2] = {};
  EXPECT_EQ(read(sv[0], got, 2), 2);
  EXPECT_EQ(std::string(got, 2), "hi");
  // The driver lets go of its line before the test closes the other end.
  ComResetForTests();
  close(sv[0]);
}

TEST(StartDoor, WrongLineOptionsAreToldBeforeAnythingElse) {
  struct Case {
    const char* commandLine;
    const char* text;
  } cases[] = {
      {"X.CFG SOCKET=", "SOCKET= names no descriptor number!"},
      {"X.CFG SOCKET=-3", "SOCKET=-3 names no descriptor number!"},
      {"X.CFG CONNECT=host", "CONNECT=host names no port, host:port or socket path!"},
      {"X.CFG CONNECT=host:", "CONNECT=host: names no port, host:port or socket path!"},
      {"X.CFG STDIO CONNECT=23", "Only one of STDIO, SOCKET= and CONNECT= may be given!"},
      {"X.CFG DROP=", "DROP= names no drop file!"},
      // Every valued word of the door's own is refused alike without a value.
      {"X.CFG INI=", "INI= names no settings file!"},
      {"X.CFG LOG=", "LOG= names no file!"},
      {"X.CFG CHARSET=", "CHARSET= names no character set (CP437, UTF-8 or AUTO)!"},
      {"X.CFG CLS=", "CLS= names no way of clearing (ANSI or FF)!"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.commandLine);
    DropFixture f;
    DropFixture::Write("DOOR.SYS", kDoorSys);
    WriteConfig("X.CFG", "DOOR.SYS");
    bool ended = false;
    std::string out = Start(k.commandLine, &ended);
    EXPECT_TRUE(ended);
    EXPECT_NE(out.find(k.text), std::string::npos) << out;
  }
}

TEST(StartDoor, EveryWordLeftOverIsToldWithTheNearestOption) {
  struct Case {
    const char* commandLine;
    std::vector<std::string> notices;
    bool misspelledLine;
  } cases[] = {
      // The line is a socket (@: its descriptor); standard output is a
      // plain file here, which is no caller's line.
      {"X.CFG socket=@ network", {}, false},
      {"X.CFG STDOI", {"unknown option STDOI (did you mean STDIO?)"}, true},
      // Taken as DOORSYS, as the door always has, and still told.
      {"X.CFG DoorSyss", {"unknown option DoorSyss (did you mean DOORSYS?)"}, false},
      {"X.CFG LOCKD:2400 Zap", {"unknown option LOCKD:2400 (did you mean LOCKED:2400?)", "unknown option Zap"},
       false},
      {"X.CFG SOCKT=3 SOCKET=@", {"unknown option SOCKT=3 (did you mean SOCKET=3?)"}, false},
      {"X.CFG A\x1b[2JB", {"unknown option A^[[2JB"}, false},
      {"X.CFG CHARSET=utf9",
       {"CHARSET=UTF9 is not known (CP437, UTF-8 or AUTO); the caller gets CP437"}, false},
      {"X.CFG CLS=\x1b]0;x\x07", {"CLS=^[]0;X^G is not known (ANSI or FF); the screen is cleared by a form feed"},
       false},
      // A word given again: the first counts, and one notice says so.
      {"X.CFG CHARSET=UTF-8 charset=CP437", {"CHARSET= is given twice; the first, UTF-8, counts"}, false},
      {"X.CFG telnet TELNET Telnet RAW", {"TELNET is given 3 times; it counts once"}, false},
      {"X.CFG DROP=DOOR.SYS drop=X\x1b[2J", {"DROP= is given twice; the first, DOOR.SYS, counts"}, false},
      {"X.CFG LOCKED:2400 LOCKED:", {"LOCKED: is given twice; the first, 2400, counts"}, false},
      {"X.CFG IRQ= IRQ=5", {"IRQ= is given twice; the first, without a value, counts"}, false},
  };
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.commandLine);
    DropFixture f;
    DropFixture::Write("DOOR.SYS", kDoorSys);  // a local caller: no port without a line option
    WriteConfig("X.CFG", "DOOR.SYS");
    bool ended = true;
    std::string commandLine = k.commandLine;
    if (size_t at = commandLine.find('@'); at != std::string::npos) commandLine.replace(at, 1, std::to_string(sv[1]));
    Start(commandLine, &ended);
    EXPECT_FALSE(ended) << f.LocalText();
    EXPECT_EQ(doorConfig.optionNotices, k.notices);
    EXPECT_EQ(!doorConfig.misspelledLine.empty(), k.misspelledLine);
    for (const std::string& notice : k.notices) {
      EXPECT_NE(f.LocalText().find(notice), std::string::npos) << f.LocalText();
      EXPECT_NE(DropFixture::Read("ERROR.LOG").find("       ERROR-" + notice + "\r\n"), std::string::npos);
    }
    ComResetForTests();
  }
  close(sv[0]);
  close(sv[1]);
}
