#include "devlib/dos.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// A scratch directory that is the working directory while the test runs:
//   Sub/zedezu.cfg  Sub/ZEDEZUX.CFG  Sub/readme  Sub/.hidden  Sub/Inner/
//   Score  SCORE
// A name and attribute mask given to FindFirst, the code it answers and the
// name it finds (the transfer area's name field from offset 30).
struct FindCase {
  const char* name;
  int mask;
  int code;
  const char* found;
};

template <size_t N>
void ExpectFindFirst(const FindCase (&cases)[N]) {
  for (const FindCase& c : cases) {
    std::string work(43, '\0');
    int code = -1;
    FindFirst(c.name, c.mask, work, code);
    EXPECT_EQ(code, c.code) << c.name << " " << c.mask;
    if (c.code == kDosFound) {
      EXPECT_EQ(std::string(work.c_str() + 30), c.found) << c.name << " " << c.mask;
    }
  }
}

// A scratch directory that is the working directory while the test runs:
//   Sub/zedezu.cfg  Sub/ZEDEZUX.CFG  Sub/readme  Sub/.hidden  Sub/Inner/
//   Score  SCORE
class DosDir : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp puts the real name over the X's.
    char tmpl[] = "/tmp/dos_test.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    // Saved before the chdir, since TearDown has to find its way back.
    ASSERT_NE(getcwd(oldCwd_, sizeof oldCwd_), nullptr);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    mkdir("Sub", 0755);
    mkdir("Sub/Inner", 0755);
    for (const char* f : {"Sub/zedezu.cfg", "Sub/ZEDEZUX.CFG", "Sub/readme", "Sub/.hidden", "Score", "SCORE"}) {
      Touch(f, "x");
    }
  }
  void TearDown() override {
    // Leave the directory before deleting it; dir_ is absolute, so it still names the tree from
    // here.
    ASSERT_EQ(chdir(oldCwd_), 0);
    std::filesystem::remove_all(dir_);
  }
  static void Touch(const std::string& name, const std::string& contents) {
    // The stream is a temporary, so the file is written out and closed when the statement ends.
    std::ofstream(name, std::ios::binary) << contents;
  }
  std::string dir_;
  char oldCwd_[4096];
};

// Beside the path, what the resolution found it to be when its last part is
// there as spelled (f file, d folder, l link), '-' when the caller must look
// for itself.
TEST_F(DosDir, ResolveNameMatchesEachPartExactlyThenIgnoringCase) {
  // The target exists, so a lookup that followed the link would report 'f' instead of 'l'.
  ASSERT_EQ(symlink("Score", "LINK"), 0);
  struct Case {
    const char* dosName;
    const char* path;
    char found;
  } cases[] = {
      {"SUB\\ZEDEZU.CFG", "Sub/zedezu.cfg", '-'},
      {"sub/zedezux.cfg", "Sub/ZEDEZUX.CFG", '-'},
      {"SCORE", "SCORE", 'f'},                 // the exact entry wins
      {"Score", "Score", 'f'},
      {"score", "SCORE", '-'},                 // else the first in byte order
      {"Sub\\NEW.TXT", "Sub/NEW.TXT", '-'},    // a new file keeps its spelling
      {"NODIR\\SUB\\X", "NODIR/SUB/X", '-'},   // nothing is matched below a missing part
      {"C:SUB\\README", "Sub/readme", '-'},    // the drive is dropped
      {"C:Sub\\readme", "Sub/readme", 'f'},
      {"sub\\\\inner\\", "Sub/Inner", '-'},
      {"Sub/Inner", "Sub/Inner", 'd'},
      {"SUB\\README.", "Sub/readme", '-'},     // "NAME." is NAME without an extension
      {"Sub/readme.", "Sub/readme", 'f'},
      {"SUB\\NEW.", "Sub/NEW.", '-'},          // nothing matches: kept as given
      {"./sub/../SCORE", "./Sub/../SCORE", 'f'},
      {"./Sub/..", "./Sub/..", '-'},
      {"LINK", "LINK", 'l'},
      {"", "", '-'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResolveName(c.dosName), c.path) << c.dosName;
    // Left unset on purpose: ResolveName has to clear st_mode itself when it has nothing to
    // report.
    struct stat st;
    EXPECT_EQ(ResolveName(c.dosName, &st), c.path) << c.dosName;
    const char found = st.st_mode == 0 ? '-' : S_ISREG(st.st_mode) ? 'f' : S_ISDIR(st.st_mode) ? 'd' : 'l';
    EXPECT_EQ(found, c.found) << c.dosName;
  }
  // Dropping the drive keeps the leading separator, so the result is an absolute path.
  EXPECT_EQ(ResolveName("C:\\PCB\\PCBOARD.SYS"), "/PCB/PCBOARD.SYS");
  EXPECT_EQ(ResolveName(dir_ + "\\SUB\\README"), dir_ + "/Sub/readme");
}

TEST_F(DosDir, FindFirstMatchesDosWildcardsIgnoringCase) {
  const FindCase cases[] = {
      {"SUB\\ZEDEZU*.CFG", 0, kDosFound, "ZEDEZUX.CFG"},
      {"SUB\\ZEDEZU.CFG", 0, kDosFound, "zedezu.cfg"},
      {"SUB\\ZEDEZU?.CFG", 0, kDosFound, "ZEDEZUX.CFG"},
      {"SUB\\zedezu.c?g", 0, kDosFound, "zedezu.cfg"},
      {"SUB\\ZED*ZZZ.CFG", 0, kDosFound, "ZEDEZUX.CFG"},  // after `*` nothing counts
      {"SUB\\*", 0, kDosFound, "ZEDEZUX.CFG"},
      {"SUB\\*.*", 0, kDosFound, "ZEDEZUX.CFG"},
      {"SUB\\README", 0, kDosFound, "readme"},
      {"SUB\\README.*", 0, kDosFound, "readme"},
      {"SUB\\ZE?.CFG", 0, kDosNoMoreFiles, ""},
      {"SUB\\*.TXT", 0, kDosNoMoreFiles, ""},
      {"SUB\\ZEDEZU.CFGX", 0, kDosFileNotFound, ""},
      {"SUB\\ZEDEZU", 0, kDosFileNotFound, ""},
      {"SUB\\INNER", 0, kDosFileNotFound, ""},         // directories need bit 0x10
      {"SUB\\INNER", 0x10, kDosFound, "Inner"},
      {"SUB\\.HIDDEN", 0, kDosFileNotFound, ""},       // hidden names need bit 0x02
      {"SUB\\.HIDDEN", 0x02, kDosFound, ".hidden"},
      {"NODIR\\*.*", 63, kDosPathNotFound, ""},
      {"SUB\\README\\X", 63, kDosPathNotFound, ""},
  };
  ExpectFindFirst(cases);
}

// Many matches, read a few at a time: the first in byte order that the mask
// takes, however many before it it refuses (here folders, without bit 0x10).
TEST_F(DosDir, FindFirstAmongManyMatchesTakesTheFirstTheMaskAllows) {
  mkdir("Many", 0755);
  for (int i = 0; i < 30; ++i) {
    const std::string name = "Many/NODE" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".CFG";
    if (i < 20) {
      mkdir(name.c_str(), 0755);
    } else {
      Touch(name, "x");
    }
  }
  Touch("Many/node00.cfg", "x");  // matches only ignoring case, and sorts after every NODE
  const FindCase cases[] = {
      {"MANY\\NODE*.CFG", 0, kDosFound, "NODE20.CFG"},
      {"MANY\\NODE*.CFG", 0x10, kDosFound, "NODE00.CFG"},
      {"MANY\\NODE00.CFG", 0, kDosFound, "node00.cfg"},  // the exact spelling is a folder
      {"MANY\\NODE1?.CFG", 0, kDosNoMoreFiles, ""},
  };
  ExpectFindFirst(cases);
}

TEST_F(DosDir, FindFirstStopsAtNulAndFillsTheTransferArea) {
  // More than 16 bits can hold: 70000 is 1 * 65536 + 4464, so both size words are tested.
  Touch("Sub/DATA.SCO", std::string(70000, 'a'));
  struct tm tm {};
  tm.tm_year = 2026 - 1900;
  // Months count from 0 here but from 1 in the DOS date, hence 11 against 12 below.
  tm.tm_mon = 11;
  tm.tm_mday = 22;
  tm.tm_hour = 13;
  tm.tm_min = 45;
  tm.tm_sec = 30;
  tm.tm_isdst = -1;
  struct utimbuf times {mktime(&tm), mktime(&tm)};
  ASSERT_EQ(utime("Sub/DATA.SCO", &times), 0);

  // A non-zero filling, so that the NUL after the name must have been written by the call.
  std::string work(43, '\x55');
  int code = -1;
  // The explicit length (12 + 1 + 4) carries the NUL and the junk into the string.
  FindFirst(std::string("sub/data.sco\0junk", 17), 63, work, code);
  ASSERT_EQ(code, kDosFound);
  ASSERT_EQ(work.size(), 43u);
  auto word = [&](size_t at) {
    // Low byte first; without the casts a byte of 0x80 or more would be sign-extended.
    return static_cast<unsigned char>(work[at]) | static_cast<unsigned char>(work[at + 1]) << 8;
  };
  EXPECT_EQ(work[21], 0x20);                               // archive
  // DOS stores seconds halved, so 30 becomes 15 and an odd second could not be compared exactly.
  EXPECT_EQ(word(22), (13 << 11) | (45 << 5) | 15);        // 13:45:30
  EXPECT_EQ(word(24), ((2026 - 1980) << 9) | (12 << 5) | 22);
  EXPECT_EQ(word(26) | word(28) << 16, 70000);
  EXPECT_EQ(work.substr(30, 9), std::string("DATA.SCO\0", 9));

  // A Linux name longer than 8.3 still comes back whole.
  Touch("Sub/a-long-linux-name.text", "x");
  // The 22-letter name from offset 30 ends at 52, so the buffer has to grow past its 43 bytes.
  FindFirst("SUB\\A-LONG-*.TEXT", 0, work, code);
  ASSERT_EQ(code, kDosFound);
  EXPECT_EQ(std::string(work.c_str() + 30), "a-long-linux-name.text");
}

// The three absent names stand for the codes 2, 18 and 3 in turn, which must all come back as 0.
TEST_F(DosDir, FileExistsTreatsEveryKindOfAbsenceAsAbsent) {
  EXPECT_EQ(FileExists("sub\\ZEDEZU*.CFG"), -1);
  EXPECT_EQ(FileExists("SUB\\ZEDEZU.CFG"), -1);
  EXPECT_EQ(FileExists("SUB\\INNER"), -1);  // mask 63 includes directories
  EXPECT_EQ(FileExists("SUB\\MISSING.CFG"), 0);
  EXPECT_EQ(FileExists("SUB\\*.TXT"), 0);
  EXPECT_EQ(FileExists("NODIR\\ZEDEZU.CFG"), 0);
  EXPECT_EQ(FileExists(""), 0);
}

TEST(Dos, ColourAttributeShareAndRetry) {
  struct Case {
    // Blinking moves to bit 0x80: 17 on 1 is 0x80 + 0x10 + 1 = 0x91, not 17 + 16.
    int fg, bg, attr;
  } cases[] = {{17, 1, 0x91}, {14, 0, 0x0E}, {7, 0, 0x07}, {15, 1, 0x1F}, {31, 7, 0xFF}, {16, 0, 0x80}};
  for (const Case& c : cases) EXPECT_EQ(ColourAttribute(c.fg, c.bg), c.attr) << c.fg << "," << c.bg;

  int flag = 0;
  ShareInstalled(flag);
  EXPECT_EQ(flag, -1);

  // Values unlike the start values, so the reset below has something to undo.
  SetNetworkRetry(10, 4);
  EXPECT_EQ(NetworkRetryCount(), 10);
  EXPECT_EQ(NetworkRetryDelay(), 4);
  DosResetForTests();
  EXPECT_EQ(NetworkRetryCount(), 3);
  EXPECT_EQ(NetworkRetryDelay(), 1);
}

}  // namespace
