/*
 * Builds 128-byte PCBOARD.SYS records in memory, runs the two readers on them through
 * ReadAtStartup and checks what lands in the global callerInfo and whether a port was opened. The
 * write-back tests go on to change callerInfo, call the write-back and look at the file again. The
 * order matters: the fixture comes first, then any doorConfig setting, then the drop file, then
 * the read, and a write-back only after a read. Rows of a table patch one known record, so a
 * failure points at the patched field.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "records/caller_info.h"
#include "records/door_config.h"
#include "door/close_door.h"
#include "door/drop_files.h"
#include "door/drop_frame.h"
#include "testsupport/drop_fixture.h"
#include "testsupport/file_faults.h"

namespace {

// Overwrites bytes in place, so the record keeps its length as long as the patch ends inside it. A
// patch running past the end would lengthen the record, and an offset beyond the end throws.
std::string Put(std::string record, size_t offset, const std::string& bytes) {
  record.replace(offset, bytes.size(), bytes);
  return record;
}

std::string Int16(int16_t v) {
  std::string out(2, '\0');
  SetRecordInt(out, 0, v);
  return out;
}

std::string Single(float v) {
  std::string out(4, '\0');
  SetRecordSingle(out, 0, v);
  return out;
}

// JOHN SMITH on COM1 at 2400, ANSI, node 3, 60 minutes.
std::string Record14() {
  // Blanks first, so that a text field shorter than its room comes out blank-padded: the name set
  // at 84 ends at 93 and blanks follow up to the minutes at 109.
  std::string r(128, ' ');
  // Four 2-byte toggles packed together: "-1", "0 ", "0 ", "-1".
  r = Put(r, 0, "-10 0 -1");
  r = Put(r, 11, "Y");
  // The DTE rate fills 13 to 17 and the connect rate 18 to 22. They adjoin, which lets a table row
  // replace both with one ten-byte patch such as "    0Local".
  r = Put(r, 13, " 2400");
  r = Put(r, 18, "2400 ");
  r = Put(r, 23, Int16(42));
  r = Put(r, 40, "SECRET      ");
  r = Put(r, 63, Int16(500));
  r = Put(r, 78, Int16(10));
  r = Put(r, 84, "JOHN SMITH");
  r = Put(r, 109, Int16(60));
  // The node number is a raw byte of value 3, while the port at 125 is the character '1'. Swapping
  // the two styles would give node 51 or an unreadable port.
  r[111] = 3;
  r[125] = '1';
  return r;
}

std::string Record12() {
  std::string r(128, ' ');
  r = Put(r, 0, "-10 0 -1");
  r = Put(r, 10, "2400");
  r = Put(r, 14, "MARY ANN JONES");
  r = Put(r, 70, Int16(77));
  // One second short of an hour: 3599 / 60 is 59.98, so a reader that rounded instead of dropping
  // the fraction would give 60 and fail the check for 59.
  r = Put(r, 76, Single(3599));
  return r;
}

TEST(Pcboard14, ReadsTheCallerAndOpensThePort) {
  DropFixture f;
  f.UseDropFile("PCBOARD.SYS", Record14());
  ReadAtStartup(ReadPcboard14);
  const CallerInfo& c = callerInfo;
  EXPECT_EQ(c.userName, "JOHN SMITH");
  EXPECT_EQ(c.userFirstName, "JOHN");
  EXPECT_EQ(c.userLastName, "SMITH");
  EXPECT_EQ(c.rate, 2400);
  EXPECT_EQ(c.commPort, 1);
  EXPECT_EQ(c.comPortName, "COM1:");
  EXPECT_EQ(c.ansi, 1);
  EXPECT_EQ(c.dataBits, 8);
  EXPECT_EQ(c.nodeNumber, 3);
  EXPECT_EQ(c.userRecord, 42);
  EXPECT_EQ(c.password, "SECRET      ");
  EXPECT_EQ(c.downloadKLimit, 500);
  EXPECT_EQ(c.minutesAtStart, 60);
  // The session's clock stands at 12:00, minute 720 of the day, so 60 minutes end at 780.
  EXPECT_EQ(c.endMinute, 12 * 60 + 60);
  EXPECT_EQ(c.doorStartTime, "12:00");
  EXPECT_EQ(c.screenOn, -1);
  EXPECT_EQ(c.printerOn, 0);
  EXPECT_EQ(c.callerAlarm, -1);
  EXPECT_TRUE(DropFixture::PortOpen(1));
}

// One patch to Record14 and the values expected after it; whatever the patch leaves alone keeps
// the plain record's COM1, 2400 and ANSI.
struct Case14 {
  const char* what;
  size_t offset;
  std::string bytes;
  int32_t rate;
  double commPort, ansi, dataBits, sysopNext, exitToDos;
};

TEST(Pcboard14, LineAndFlagFields) {
  const Case14 cases[] = {
      {"DTE rate 0 and connect Local", 13, "    0Local", 1, 1, 1, 8, 0, 0},
      {"DTE rate 0 takes the connect rate", 13, "    09600 ", 9600, 1, 1, 8, 0, 0},
      {"port 0 is local whatever the rates", 125, "0", 1, 0, 1, 8, 0, 0},
      {"port blank is local", 125, " ", 1, 0, 1, 8, 0, 0},
      {"7-bit caller", 11, "7", 2400, 1, 0, 7, 0, 0},
      {"plain caller", 11, "N", 2400, 1, 0, 8, 0, 0},
      {"sysop next", 8, "N", 2400, 1, 1, 8, -1, 0},
      {"exit to DOS", 8, "X", 2400, 1, 1, 8, 0, -1},
  };
  for (const Case14& k : cases) {
    SCOPED_TRACE(k.what);
    DropFixture f;
    f.UseDropFile("PCBOARD.SYS", Put(Record14(), k.offset, k.bytes));
    ReadAtStartup(ReadPcboard14);
    EXPECT_EQ(callerInfo.rate, k.rate);
    EXPECT_EQ(callerInfo.commPort, k.commPort);
    EXPECT_EQ(callerInfo.ansi, k.ansi);
    EXPECT_EQ(callerInfo.dataBits, k.dataBits);
    EXPECT_EQ(callerInfo.sysopNext, k.sysopNext);
    EXPECT_EQ(callerInfo.exitToDos, k.exitToDos);
    // Rate 1 marks a local caller, and the rate decides about opening. The "Local" row still has
    // commPort 1, yet its port must stay closed.
    EXPECT_EQ(DropFixture::PortOpen(1), k.rate != 1);
  }
}

// Some boards pad the text fields with NULs: they are padding, as blanks are,
// and never reach the caller's name or password.
TEST(PcboardFields, NulsAtTheEndOfATextFieldArePadding) {
  // Each patch starts where the text stops and ends where the field does. The 14.x name ends at
  // 93, so 15 NULs fill 94 to 108 and leave the minutes at 109 alone; the 12-byte password takes 6
  // NULs from 46 to 51.
  const std::string nuls(27, '\0');
  struct Case {
    const char* what;
    std::string record;
    bool older;
    std::string name, password;
    double commPort;
  } cases[] = {
      {"14.x name and password NUL padded", Put(Put(Record14(), 94, nuls.substr(0, 15)), 46, nuls.substr(0, 6)),
       false, "JOHN SMITH", "SECRET      ", 1},
      {"14.x blanks then NULs", Put(Record14(), 100, nuls.substr(0, 9)), false, "JOHN SMITH", "SECRET      ", 1},
      {"14.x NUL port is local", Put(Record14(), 125, nuls.substr(0, 1)), false, "JOHN SMITH", "SECRET      ", 0},
      {"12.x name NUL padded", Put(Record12(), 28, nuls.substr(0, 13)), true, "MARY ANN JONES", "", 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    DropFixture f;
    // Set before the read, because the older reader takes the port from the drop type.
    doorConfig.dropType = k.older ? "PCB121" : "PCB14";
    f.UseDropFile("PCBOARD.SYS", k.record);
    if (k.older) {
      ReadAtStartup(ReadPcboard12);
    } else {
      ReadAtStartup(ReadPcboard14);
    }
    EXPECT_EQ(callerInfo.userName, k.name);
    EXPECT_EQ(callerInfo.userName.find('\0'), std::string::npos);
    EXPECT_EQ(callerInfo.userLastName.find('\0'), std::string::npos);
    // The older row carries an empty password only to fill the column, so it is not compared.
    if (!k.older) {
      EXPECT_EQ(callerInfo.password, k.password);
    }
    EXPECT_EQ(callerInfo.commPort, k.commPort);
  }
}

TEST(Pcboard12, ReadsTheOlderLayout) {
  // The port comes from the type and not from the record: the same bytes read as COM1 under PCB121
  // and as COM2 under PCB122.
  struct Case {
    const char* what;
    const char* type;
    size_t offset;
    std::string bytes;
    int32_t rate;
    double commPort, ansi, sysopNext, exitToDos;
  } cases[] = {
      {"COM1, plain", "PCB121", 0, "", 2400, 1, 0, 0, 0},
      {"COM2", "PCB122", 0, "", 2400, 2, 0, 0, 0},
      {"local", "PCB121", 10, "L   ", 1, 1, 0, 0, 0},
      {"graphics Y", "PCB121", 56, "Y ", 2400, 1, 1, 0, 0},
      {"sysop next", "PCB121", 8, "N ", 2400, 1, 0, -1, 0},
      {"exit to DOS", "PCB121", 8, "X ", 2400, 1, 0, 0, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    DropFixture f;
    doorConfig.dropType = k.type;
    f.UseDropFile("PCBOARD.SYS", k.bytes.empty() ? Record12() : Put(Record12(), k.offset, k.bytes));
    ReadAtStartup(ReadPcboard12);
    EXPECT_EQ(callerInfo.rate, k.rate);
    EXPECT_EQ(callerInfo.commPort, k.commPort);
    EXPECT_EQ(callerInfo.ansi, k.ansi);
    EXPECT_EQ(callerInfo.sysopNext, k.sysopNext);
    EXPECT_EQ(callerInfo.exitToDos, k.exitToDos);
    EXPECT_EQ(callerInfo.userName, "MARY ANN JONES");
    EXPECT_EQ(callerInfo.userFirstName, "MARY");
    // The name splits at its first blank only, so a middle name goes with the last name.
    EXPECT_EQ(callerInfo.userLastName, "ANN JONES");
    EXPECT_EQ(callerInfo.userRecord, 77);
    EXPECT_EQ(callerInfo.minutesAtStart, 59);  // 3599 seconds
    EXPECT_EQ(callerInfo.nodeNumber, 0);
    EXPECT_EQ(DropFixture::PortOpen(static_cast<int>(k.commPort)), k.rate != 1);
  }
}

TEST(Pcboard, MissingOrShortFileEndsTheStartWithALocalLine) {
  struct Case {
    const char* what;
    bool write;
    std::string contents;
    const char* notice;
  } cases[] = {
      {"missing", false, "", "Could not find ( "},
      {"short", true, std::string(100, ' '), " is only 100 bytes long; PCBOARD.SYS needs 128!"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    DropFixture f;
    if (k.write) {
      f.UseDropFile("PCBOARD.SYS", k.contents);
    } else {
      // The path is set but no file is written, which is what the "missing" row needs.
      doorConfig.dropFilePath = f.dir() + "/PCBOARD.SYS";
    }
    // Starts at a value the exit does not use, so the check for 0 passes only if the session's end
    // stored a code.
    int code = -1;
    EXPECT_TRUE(EndsSession([] { ReadAtStartup(ReadPcboard14); }, &code));
    EXPECT_EQ(code, 0);
    EXPECT_NE(f.LocalText().find(k.notice), std::string::npos) << f.LocalText();
    EXPECT_FALSE(DropFixture::PortOpen(1));
  }
}

TEST(Pcboard14, WriteBackChangesOnlyItsFieldsInPlace) {
  DropFixture f;
  // Port '0' makes the caller local. The extra text lies past byte 128 and must survive, which
  // shows that the file is neither cut nor rebuilt from the record alone.
  std::string original = Put(Record14(), 125, "0") + "TRAILING BYTES";
  f.UseDropFile("PCBOARD.SYS", original);
  ReadAtStartup(ReadPcboard14);
  callerInfo.screenOn = 0;
  callerInfo.printerOn = -1;
  callerInfo.sysopNext = -1;
  callerInfo.timeAdjust = 5;
  WriteBackPcboard14();
  // Screen and printer become "0 " and "-1" at 0 to 3, sysop next becomes 'N' at 8, and the
  // integer at 78 goes from 10 to 15 through timeAdjust. Comparing the whole file catches a stray
  // write anywhere else.
  std::string expected = Put(Put(Put(original, 0, "0 -1"), 8, "N"), 78, Int16(15));
  EXPECT_EQ(DropFixture::Read("PCBOARD.SYS"), expected);

  // Both flags share byte 8, so sysopNext is cleared before exitToDos is tested.
  callerInfo.sysopNext = 0;
  callerInfo.exitToDos = -1;
  callerInfo.timeAdjust = 0;
  WriteBackPcboard14();
  EXPECT_EQ(DropFixture::Read("PCBOARD.SYS")[8], 'X');
}

// A write-back that the disk refuses part-way (here the file-size limit
// falls inside the record) leaves the record as the board wrote it.
TEST(Pcboard14, AWriteBackThatFailsPartWayLeavesTheRecordAsItWas) {
  DropFixture f;
  const std::string original = Put(Record14(), 125, "0");
  f.UseDropFile("PCBOARD.SYS", original);
  ReadAtStartup(ReadPcboard14);
  callerInfo.screenOn = 0;
  callerInfo.timeAdjust = 5;
  {
    // The limit of 64 falls halfway through the 128-byte record, and the block confines it to the
    // write-back.
    FileSizeLimit limit(64);
    WriteBackPcboard14();
  }
  EXPECT_EQ(DropFixture::Read("PCBOARD.SYS"), original);
  EXPECT_NE(f.LocalText().find("back: cannot write " + doorConfig.dropFilePath + ": File too large"),
            std::string::npos)
      << f.LocalText();
}

TEST(Pcboard12, WriteBackStoresTheSecondsLeftNeverNegative) {
  // The clock advances in seconds: once within the caller's 59 minutes and once beyond them.
  for (double advance : {23.0 * 60, 90.0 * 60}) {
    DropFixture f;
    doorConfig.dropType = "PCB121";
    f.UseDropFile("PCBOARD.SYS", Put(Record12(), 10, "L   "));
    ReadAtStartup(ReadPcboard12);  // 59 minutes
    callerInfo.exitToDos = -1;
    callerInfo.timeAdjust = 2;
    f.session().clock().Advance(advance);
    WriteBackPcboard12();
    std::string r = DropFixture::Read("PCBOARD.SYS");
    // The time left stops at zero before timeAdjust is added. After 23 minutes 36 are left, plus 2
    // gives 38, stored as 2280 seconds; after 90 minutes it is 0 plus 2, stored as 120, not 59 -
    // 90 + 2.
    double left = advance < 59 * 60 ? 59 - 23 : 0;
    EXPECT_EQ(RecordSingle(r, 76), static_cast<float>((left + 2) * 60));
    EXPECT_EQ(callerInfo.minutesLeft, left + 2);
    EXPECT_EQ(r.substr(8, 2), "X ");
    EXPECT_EQ(r.substr(10, 4), "L   ");
  }
}

TEST(Pcboard, WriteBackLeavesAGoneOrShrunkFileAlone) {
  DropFixture f;
  f.UseDropFile("PCBOARD.SYS", Record14());
  ReadAtStartup(ReadPcboard14);
  // The file shrinks after a good read, so the write-back has to check the size again and not rely
  // on what the reader saw.
  DropFixture::Write("PCBOARD.SYS", "SHORT");
  WriteBackPcboard14();
  EXPECT_EQ(DropFixture::Read("PCBOARD.SYS"), "SHORT");
  EXPECT_NE(f.LocalText().find("is only 5 bytes long"), std::string::npos) << f.LocalText();

  // With the file gone, the write-back must report it and not create a new one.
  std::filesystem::remove("PCBOARD.SYS");
  WriteBackPcboard14();
  EXPECT_FALSE(DropFixture::Exists("PCBOARD.SYS"));
  EXPECT_NE(f.LocalText().find("is gone; the caller's state was not written back!"),
            std::string::npos)
      << f.LocalText();
}

}  // namespace
