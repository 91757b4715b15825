#include "termio/display.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "devlib/window.h"
#include "records/caller_info.h"
#include "records/door_config.h"
#include "records/kit_state.h"
#include "termio/output.h"
#include "testsupport/session.h"

namespace {

namespace fs = std::filesystem;

const std::string E = "\x1B";

// The search goes on one character after each hit, so overlapping hits would count separately.
int Count(const std::string& haystack, const std::string& needle) {
  int n = 0;
  for (size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++n;
  return n;
}

// A scratch directory with the display files of a test.
class Files {
 public:
  Files() {
    // mkdtemp writes the unique letters over the X's, so the name has to be a writable array.
    char tmpl[] = "/tmp/zedezu-display-XXXXXX";
    dir_ = mkdtemp(tmpl);
  }
  ~Files() { fs::remove_all(dir_); }
  std::string Write(const std::string& name, const std::string& contents) {
    // Binary mode keeps CR LF and bare LF as given. The temporary stream closes at the end of the
    // statement, so the file is complete before its path is returned.
    std::ofstream(dir_ / name, std::ios::binary) << contents;
    return (dir_ / name).string();
  }
  // Only builds the path and creates nothing, which suits a missing file or a base name whose
  // variant is wanted.
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  // A file of numbered lines "line 1" .. "line n", CR LF ended.
  std::string Numbered(const std::string& name, int n) {
    std::string text;
    for (int k = 1; k <= n; ++k) text += "line " + std::to_string(k) + "\r\n";
    return Write(name, text);
  }

 private:
  fs::path dir_;
};

// Each shown line is followed by one look for an abort key, so keys typed
// ahead are taken one per line: fillers keep a reply for the prompt.
std::string Filler(int lines) { return std::string(static_cast<size_t>(lines), 'z'); }

TEST(DisplayFile, MorePromptsEveryTwentyFourLines) {
  const struct {
    std::string typed;
    int prompts, lastLine;
  } cases[] = {
      {Filler(24) + "Y" + Filler(24) + "y" + Filler(12), 2, 60},
      {Filler(24) + "C" + Filler(36), 1, 60},
      {Filler(24) + "Q" + Filler(24) + "N", 2, 48},  // an unexpected reply is Y
      {Filler(24) + "n", 1, 24},
  };
  Files files;
  const std::string name = files.Numbered("SIXTY.TXT", 60);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.substr(24, 1));
    TestSession s(true);
    s.CallerSends(c.typed);
    DisplayFile(name, 0, 1, 0);
    const std::string got = s.CallerReceived();
    EXPECT_EQ(Count(got, "More ["), c.prompts);
    EXPECT_NE(got.find("line " + std::to_string(c.lastLine) + "\r\n"), std::string::npos);
    EXPECT_EQ(got.find("line " + std::to_string(c.lastLine + 1) + "\r\n"), std::string::npos);
  }
}

TEST(DisplayFile, WithoutPauseThereAreNoPrompts) {
  Files files;
  const std::string name = files.Numbered("SIXTY.TXT", 60);
  TestSession s(true);
  // With pause 0 the count jumps from 24 to 25 without a prompt, so all 60 lines pass with no key
  // typed.
  DisplayFile(name, 0, 0, 0);
  const std::string got = s.CallerReceived();
  EXPECT_EQ(Count(got, "More ["), 0);
  EXPECT_NE(got.find("line 60\r\n"), std::string::npos);
}

TEST(DisplayFile, AbortKeysFromEitherSideStopAtTheNextLine) {
  Files files;
  const std::string name = files.Numbered("TEN.TXT", 10);
  for (const char* key : {" ", "\x0B", "\x18"}) {
    for (bool sysop : {true, false}) {
      // These keys print badly, so the trace shows their codes: 32, 11 or 24.
      SCOPED_TRACE(std::to_string(key[0]) + (sysop ? " sysop" : " caller"));
      TestSession s(true);
      if (sysop) {
        s.SysopTypes(key);
      } else {
        s.CallerSends(key);
      }
      DisplayFile(name, 0, 1, 0);
      const std::string got = s.CallerReceived();
      EXPECT_NE(got.find("line 1\r\n"), std::string::npos);
      EXPECT_EQ(got.find("line 2"), std::string::npos);
    }
  }
  // Any other key is only taken out of the way.
  TestSession s(true);
  s.CallerSends("q");
  DisplayFile(name, 0, 1, 0);
  EXPECT_NE(s.CallerReceived().find("line 10\r\n"), std::string::npos);
}

TEST(DisplayFile, LinesCarryColourCodesAndMacros) {
  Files files;
  // The first line ends in a bare LF and the last has no line end, but both go out with CR LF. The
  // colour carries over, so the second line needs no new sequence.
  const std::string name = files.Write("CODED.TXT", "@X0EHi @USER@\nplain");
  TestSession s(true);
  DisplayFile(name, 0, 1, 0);
  EXPECT_EQ(s.CallerReceived(), E + "[1;33;40mHi JOHN SMITH\r\nplain\r\n");
  EXPECT_EQ(s.Attribute(1, 1), 0x0E);
  EXPECT_EQ(outputState.lineCount, 2);
}

TEST(DisplayFile, TheGraphicsVariantIsForAnsiCallersOnly) {
  Files files;
  files.Write("NEWS", "plain news");
  // DisplayFile asks for "NEWSG.", a DOS name with an empty extension, and that must find this
  // file.
  files.Write("NEWSG", "graphic news");
  for (bool ansi : {true, false}) {
    TestSession s(true, ansi);
    DisplayFile(files.Path("NEWS"), 1, 0, 0);
    EXPECT_EQ(s.CallerReceived().find(ansi ? "graphic news" : "plain news") != std::string::npos, true);
  }
  // An ANSI caller gets the plain file as well when the variant is not asked for.
  TestSession s(true);
  DisplayFile(files.Path("NEWS"), 0, 0, 0);
  EXPECT_NE(s.CallerReceived().find("plain news"), std::string::npos);
}

TEST(DisplayFile, AMissingFileIsReportedAndThePressKeyPromptStillRuns) {
  Files files;
  TestSession s(true);
  kitTexts.missingFileText = "No such bulletin!";
  // A missing file shows no lines and so takes no keys, which leaves "x" for the press-key prompt.
  s.CallerSends("x");
  DisplayFile(files.Path("GONE.TXT"), 1, 1, 1);
  const std::string got = s.CallerReceived();
  EXPECT_EQ(got.find(E + "[1;31;40mNo such bulletin!\r\n"), 0u);
  EXPECT_NE(got.find("Press ["), std::string::npos);
  EXPECT_EQ(s.ScreenRow(1).substr(0, 17), "No such bulletin!");
  EXPECT_EQ(s.Attribute(1, 1), 0x0C);
}

// What PromptForKey sends to wipe cells: step back, overwrite with a blank, step back again.
std::string Erase(int cells) {
  std::string e;
  for (int k = 0; k < cells; ++k) e += "\b \b";
  return e;
}

TEST(KitFunction, PromptsReadOneKeyAndLeaveNoTrace) {
  const struct {
    const char* word;
    const char* typed;
    const char* shown;  // a piece of the prompt
    int cells;          // the prompt's shown length plus the echoed key
    const char* result;
  } cases[] = {
      {"more", "c", "More [", 31 + 1, "C"},
      {"MORE", "q", "]ontinous? ", 31 + 1, "Y"},
      {"PRESS", "x", "Press [", 53 + 1, "X"},
      {"PRES", "\r", "to continue:", 53, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    TestSession s(true);
    PrintMessage("text", 0, 0, 10);
    s.CallerReceived();
    s.CallerSends(c.typed);
    outputState.lineCount = 9;
    EXPECT_EQ(KitFunction(c.word), c.result);
    EXPECT_EQ(outputState.lineCount, 0);
    EXPECT_EQ(inputState.noLineEndOnce, 0);
    const std::string got = s.CallerReceived();
    EXPECT_NE(got.find(c.shown), std::string::npos);
    // Erased, no line end, and the colours of the text before it again.
    const std::string tail = Erase(c.cells) + E + "[1;32;40m";
    ASSERT_GE(got.size(), tail.size());
    EXPECT_EQ(got.substr(got.size() - tail.size()), tail);
    EXPECT_EQ(got.find("\r\n"), std::string::npos);
    EXPECT_EQ(s.ScreenRow(1).substr(0, 4 + c.cells), "text" + std::string(c.cells, ' '));
    EXPECT_EQ(outputState.currentForeground, 10);
  }
}

TEST(KitFunction, NameFormatting) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"JOHN O'BRIEN", "John O'Brien"},
      {"  mary-ann smith  ", "Mary-ann Smith"},
      {"j. r. SMITH", "J. R. Smith"},  // a blank after a point starts a word too
      {"st.JOHN", "St.John"},
      {"x", "X"},
      {"", ""},
  };
  TestSession s(false);
  for (const auto& c : cases) {
    EXPECT_EQ(KitFunction("Name", c.in), c.out) << c.in;
  }
}

TEST(MoveCursor, ClampsLocallyAndSendsTheCallerWhatWasAsked) {
  int row = 0, col = 0, r = 0;
  {
    TestSession s(true);
    // The local cursor is held at row 23, column 80, while the caller's terminal gets 30 and 90
    // unchanged.
    MoveCursor(30, 90);
    EXPECT_EQ(s.CallerReceived(), E + "[30;90f");
    WinGetCursor(1, row, col, r);
    EXPECT_EQ(row, 23);
    EXPECT_EQ(col, 80);
    MoveCursor(5, 7);
    EXPECT_EQ(s.CallerReceived(), E + "[5;7f");
    WinGetCursor(1, row, col, r);
    EXPECT_EQ(row, 5);
    EXPECT_EQ(col, 7);
  }
  {
    TestSession s(true, /*ansi=*/false);
    MoveCursor(5, 7);
    // Without ANSI the call returns before touching either side, so the local cursor stays at its
    // starting place too.
    EXPECT_EQ(s.CallerReceived(), "");
    WinGetCursor(1, row, col, r);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(col, 1);
  }
}

TEST(ClearScreen, ClearsBothScreensAndTheLineCounter) {
  TestSession s(true);
  PrintMessage("junk", 0, 2, 11);
  s.CallerReceived();
  // Starting from window 2 shows that ClearScreen switches back to window 1.
  doorConfig.currentWindow = 2;
  ClearScreen();
  // The colour comes before the form feed, so it is already set when the caller's screen clears.
  EXPECT_EQ(s.CallerReceived(), E + "[1;36;40m\x0C");
  EXPECT_EQ(s.ScreenRow(1).substr(0, 4), "    ");
  EXPECT_EQ(outputState.lineCount, 0);
  EXPECT_EQ(doorConfig.currentWindow, 1);
  EXPECT_NE(s.ScreenRow(24).find("JOHN SMITH"), std::string::npos);
  int row = 0, col = 0, r = 0;
  WinGetCursor(1, row, col, r);
  EXPECT_EQ(row, 1);
  EXPECT_EQ(col, 1);
}

TEST(WaitSeconds, WaitsOnTheMonotonicClockAlsoOverMidnight) {
  TestSession s(true);
  // The wait ends two seconds into the next day. A deadline in seconds since midnight would lie
  // beyond 86400, which that clock does not reach.
  s.clock().SetTimeOfDay(86399);  // 23:59:59
  const double before = s.clock().MonotonicSeconds();
  EXPECT_FALSE(EndsSession([] { WaitSeconds(3); }));
  EXPECT_GE(s.clock().MonotonicSeconds() - before, 3);
  EXPECT_LT(s.clock().MonotonicSeconds() - before, 4);
}

TEST(WaitSeconds, CarrierLossEndsTheSession) {
  TestSession s(true);
  // The carrier is looked at before the time, so the session ends on the first pass and not after
  // five seconds.
  s.CallerHangsUp();
  int code = -1;
  EXPECT_TRUE(EndsSession([] { WaitSeconds(5); }, &code));
  EXPECT_EQ(code, 0);
  EXPECT_EQ(inputState.hangUpFlag, 1);
  EXPECT_EQ(callerInfo.rate, 1);
  bool shown = false;
  // The row of the notice is left open, so every row of the caller's window is searched.
  for (int r = 1; r <= 23; ++r) shown |= s.ScreenRow(r).find("Carrier Dropped...") != std::string::npos;
  EXPECT_TRUE(shown);
}

}  // namespace
