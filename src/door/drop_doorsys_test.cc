/*
 * Checks the DOOR.SYS reader and write-back from start-up to the rewritten file. DoorSys() gives a
 * 31-line sample with chosen lines replaced; the fixture writes it and ReadAtStartup fills
 * callerInfo from it. Tests of the write-back go on to alter callerInfo, the clock or the file and
 * call WriteBackDoorSys, which relies on that earlier read; they name COM0, so no port is opened.
 * The rest cover line and name cases and start-ups that must end with a reason.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>

#include "records/caller_info.h"
#include "records/door_config.h"
#include "door/close_door.h"
#include "door/drop_files.h"
#include "testsupport/drop_fixture.h"
#include "testsupport/file_faults.h"

namespace {

// Keys are line numbers from 1 to 31. Unchanged, the sample is a remote caller on COM1 at 2400
// whose port is not locked.
std::vector<std::string> DoorSys(const std::map<int, std::string>& changes = {}) {
  std::vector<std::string> lines = {
      "COM1:", "2400", "8", "2", "N", "Y", "N", "Y", "N", "JOHN SMITH",
      "SPRINGFIELD, IL", "555-123-4567", "555-765-4321", "SECRET", "100", "17",
      "12-20-2026", "3600", "60", "GR", "23", "Y", "1,2,3", "2", "12-31-2027", "42",
      "Z", "5", "9", "120", "2048"};
  for (const auto& [line, text] : changes) lines[line - 1] = text;
  return lines;
}

TEST(DoorSys, ReadsEveryLine) {
  DropFixture f;
  f.UseDropLines("DOOR.SYS", DoorSys());
  ReadAtStartup(ReadDoorSys);
  const CallerInfo& c = callerInfo;
  EXPECT_EQ(c.commPort, 1);
  EXPECT_EQ(c.rate, 2400);
  EXPECT_EQ(c.dataBits, 8);
  EXPECT_EQ(c.nodeNumber, 2);
  EXPECT_EQ(c.screenOn, -1);
  EXPECT_EQ(c.printerOn, 0);
  EXPECT_EQ(c.pageBell, -1);
  EXPECT_EQ(c.callerAlarm, 0);
  EXPECT_EQ(c.userName, "JOHN SMITH");
  // The DOOR.SYS split keeps the blank on both halves.
  EXPECT_EQ(c.userFirstName, "JOHN ");
  EXPECT_EQ(c.userLastName, " SMITH");
  EXPECT_EQ(c.city, "SPRINGFIELD, IL         ");  // whole line, comma kept, 24 wide
  EXPECT_EQ(c.homePhone, "555-123-4567 ");
  EXPECT_EQ(c.password, "SECRET      ");
  EXPECT_EQ(c.securityLevel, 100);
  EXPECT_EQ(c.timesOn, 17);
  EXPECT_EQ(c.minutesAtStart, 60);
  EXPECT_EQ(c.endMinute, 12 * 60 + 60);
  EXPECT_EQ(c.ansi, 1);
  EXPECT_EQ(c.pageLength, 23);
  EXPECT_EQ(c.expertMode, "Y");
  EXPECT_EQ(c.conferencesJoined, "1" + std::string(49, ' '));  // a comma ends the item
  EXPECT_EQ(c.conference, 2);
  EXPECT_EQ(c.userRecord, 42);
  EXPECT_EQ(c.downloadKToday, 120);
  EXPECT_EQ(c.downloadKLimit, 2048);
  EXPECT_TRUE(DropFixture::PortOpen(1));
}

TEST(DoorSys, LineAndNameCases) {
  struct Case {
    const char* what;
    std::map<int, std::string> changes;
    int32_t rate;
    double commPort;
    std::string name, first, last;
  } cases[] = {
      {"COM0 is local whatever line 2 says", {{1, "COM0:"}, {2, "9600"}}, 1, 0, "JOHN SMITH",
       "JOHN ", " SMITH"},
      {"locked port", {{5, "Y"}, {2, "2400"}}, 19200, 1, "JOHN SMITH", "JOHN ", " SMITH"},
      {"locked flag on a local call", {{1, "COM0:"}, {5, "Y"}}, 1, 0, "JOHN SMITH", "JOHN ",
       " SMITH"},
      {"a comma cuts the name", {{10, "SMITH, JOHN"}}, 2400, 1, "SMITH", "SMITH", "SMITH"},
      {"quoted name", {{10, "\"O'HARA, KIM\""}}, 2400, 1, "O'HARA, KIM", "O'HARA, ",
       " KIM"},
      {"COM2", {{1, "COM2:"}}, 2400, 2, "JOHN SMITH", "JOHN ", " SMITH"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    DropFixture f;
    f.UseDropLines("DOOR.SYS", DoorSys(k.changes));
    ReadAtStartup(ReadDoorSys);
    EXPECT_EQ(callerInfo.rate, k.rate);
    EXPECT_EQ(callerInfo.commPort, k.commPort);
    EXPECT_EQ(callerInfo.userName, k.name);
    // SMITH has no blank to split at, so both halves hold the whole name. In the quoted name the
    // comma is part of the item, and the split falls at the blank after it.
    EXPECT_EQ(callerInfo.userFirstName, k.first);
    EXPECT_EQ(callerInfo.userLastName, k.last);
    EXPECT_EQ(DropFixture::PortOpen(static_cast<int>(k.commPort)), k.rate != 1);
  }
}

TEST(DoorSys, ShortFileNamesTheFileAndTheMissingLines) {
  DropFixture f;
  std::vector<std::string> lines = DoorSys({{1, "COM0:"}});
  lines.resize(12);
  f.UseDropLines("DOOR.SYS", lines);
  int code = -1;
  EXPECT_TRUE(EndsSession([] { ReadAtStartup(ReadDoorSys); }, &code));
  EXPECT_EQ(code, 0);
  EXPECT_NE(f.LocalText().find("DOOR.SYS ) ends after line 12; DOOR.SYS needs 31 lines!"),
            std::string::npos)
      << f.LocalText();
}

TEST(DoorSys, WriteBack) {
  DropFixture f;
  std::vector<std::string> lines =
      DoorSys({{1, "COM0:"}, {3, "7"}, {16, "70000"}, {20, "NG"}, {28, "40000"},
               // Cut short by the reader (at a comma, at 24 characters) and written back whole.
               {23, "1,2,3,4,5,6,7"}, {11, "SPRINGFIELD, ILLINOIS, UNITED STATES"}});
  lines.push_back("LINE 32 OF A LONGER DOOR.SYS");
  lines.push_back("LINE 33");
  f.UseDropLines("DOOR.SYS", lines);
  ReadAtStartup(ReadDoorSys);
  callerInfo.printerOn = -1;
  callerInfo.screenOn = 0;
  f.session().clock().Advance(23 * 60);  // 37 minutes left
  WriteBackDoorSys();

  std::vector<std::string> expected = {
      "COM0:", " 2400 ", " 7 ", " 2 ", "N", "N", "Y", "Y", "N", "JOHN SMITH",
      "SPRINGFIELD, ILLINOIS, UNITED STATES", "555-123-4567 ", "555-765-4321 ", "SECRET      ", " 100 ",
      " 70000 ", "12-20-2026          ", " 2220 ", " 37 ", "7E", " 23 ", "Y",
      "1,2,3,4,5,6,7", " 2 ", "12-31-2027", " 42 ", "Z    ", " 40000 ", " 9 ",
      " 120 ", " 2048 ", "LINE 32 OF A LONGER DOOR.SYS", "LINE 33"};
  EXPECT_EQ(DropFixture::ReadLines("DOOR.SYS"), expected);
}

// A board passes names of any length; the door keeps the bounded part and
// writes back the board's line as it was.
TEST(DoorSys, ALongNameIsCutToTheBoundAndWrittenBackAsItWas) {
  DropFixture f;
  const std::string name = "JOHN " + std::string(40000, 'Q');
  f.UseDropLines("DOOR.SYS", DoorSys({{1, "COM0:"}, {10, name}}));
  ReadAtStartup(ReadDoorSys);
  EXPECT_EQ(callerInfo.userName, "JOHN " + std::string(kNameMostChars - 5, 'Q'));
  EXPECT_EQ(callerInfo.userFirstName, "JOHN ");
  EXPECT_EQ(callerInfo.userLastName.size(), kNameMostChars);
  WriteBackDoorSys();
  EXPECT_EQ(DropFixture::ReadLines("DOOR.SYS")[9], name);
}

// Graphics on gives GR whatever the data bits; without it 7 bits give 7E and 8 give NG.
TEST(DoorSys, GraphicsLineOnWriteBack) {
  struct Case {
    double ansi, dataBits;
    const char* line20;
  } cases[] = {{1, 8, "GR"}, {1, 7, "GR"}, {0, 7, "7E"}, {0, 8, "NG"}};
  for (const Case& k : cases) {
    DropFixture f;
    f.UseDropLines("DOOR.SYS", DoorSys({{1, "COM0:"}, {3, k.dataBits == 7 ? "7" : "8"}}));
    ReadAtStartup(ReadDoorSys);
    callerInfo.ansi = k.ansi;
    WriteBackDoorSys();
    EXPECT_EQ(DropFixture::ReadLines("DOOR.SYS")[19], k.line20);
  }
}

TEST(DoorSys, WriteBackLeavesAShrunkFileAlone) {
  DropFixture f;
  f.UseDropLines("DOOR.SYS", DoorSys({{1, "COM0:"}}));
  ReadAtStartup(ReadDoorSys);
  // Shrunk after a good read, so the refusal comes from the write-back's own line count.
  DropFixture::Write("DOOR.SYS", "COM0:\r\n2400\r\n");
  WriteBackDoorSys();
  EXPECT_EQ(DropFixture::Read("DOOR.SYS"), "COM0:\r\n2400\r\n");
  EXPECT_NE(f.LocalText().find("ends after line 2; DOOR.SYS needs 31 lines! It was not written back."),
            std::string::npos)
      << f.LocalText();
}

// A drop file that is a FIFO, an endless device or far too large ends the
// start-up with a line that says why, without waiting on it or reading it
// whole.
TEST(DoorSys, ADropFileThatIsNoFileOfItsSizeEndsTheStartUpWithTheReason) {
  alarm(10);  // a start-up that waits on the FIFO fails instead of hanging
  struct {
    const char* what;
    std::function<void(const std::string&)> make;
    const char* reason;
  } cases[] = {
      {"FIFO", [](const std::string& p) { mkfifo(p.c_str(), 0666); }, "not a regular file"},
      {"endless device", [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); },
       "not a regular file"},
      {"huge", [](const std::string& p) { DropFixture::Write(p, std::string(100000, '\n')); },
       "larger than 65536 bytes"},
  };
  // Opening a FIFO that nobody writes to can block, and /dev/zero has no end, so both are refused
  // by kind. The huge file has far more than 31 lines, so it is its 100000 bytes, above 65536,
  // that count against it.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    DropFixture f;
    // The path is set by hand, because make itself creates what stands there.
    doorConfig.dropFilePath = f.dir() + "/DOOR.SYS";
    k.make(doorConfig.dropFilePath);
    int code = -1;
    EXPECT_TRUE(EndsSession([] { ReadAtStartup(ReadDoorSys); }, &code));
    EXPECT_EQ(code, 0);
    EXPECT_NE(f.LocalText().find("Could not read drop file ( " + doorConfig.dropFilePath + " ) (cannot read " +
                                 doorConfig.dropFilePath + ": " + k.reason + ")!"),
              std::string::npos)
        << f.LocalText();
  }
  // An alarm left pending could kill the test program during a later test.
  alarm(0);
}

// A door directory that takes no new file (here: no write permission) still
// gets the caller's state back: the drop file is rewritten in place.
TEST(DoorSys, WriteBackRewritesInPlaceWhereNoNewFileCanBeMade) {
  DropFixture f;
  f.UseDropLines("DOOR.SYS", DoorSys({{1, "COM0:"}}));
  ReadAtStartup(ReadDoorSys);
  f.session().clock().Advance(23 * 60);  // 37 minutes left
  // The file stays writable for everyone while the directory loses its write bit, so rewriting in
  // place is the one way left.
  chmod(doorConfig.dropFilePath.c_str(), 0666);
  chmod(f.dir().c_str(), 0555);
  {
    // Permission bits do not hold root back, so the write-back runs under this guard, whose block
    // ends before the directory's mode is restored.
    Unprivileged nobody;
    WriteBackDoorSys();
  }
  chmod(f.dir().c_str(), 0700);
  EXPECT_EQ(DropFixture::ReadLines("DOOR.SYS")[18], " 37 ");
  EXPECT_EQ(f.LocalText().find("Could not write"), std::string::npos) << f.LocalText();
}

}  // namespace
