#include "termio/output.h"

#include <poll.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>

#include "devlib/keys.h"
#include "devlib/serial.h"
#include "devlib/window.h"
#include "records/caller_info.h"
#include "records/door_config.h"
#include "records/kit_state.h"
#include "testsupport/session.h"

namespace {

const std::string E = "\x1B";

struct CodedCase {
  const char* text;
  std::string ansiCaller;   // what an ANSI caller receives
  std::string plainCaller;  // what a plain-text caller receives
  std::string shown;        // the start of row 1 locally
  int firstAttribute;       // attribute of the first shown cell (-1: not checked)
};

const CodedCase kCodedCases[] = {
    {"@X0EHi", E + "[1;33;40mHi", "Hi", "Hi", 0x0E},
    {"@X1FW", E + "[1;37;44mW", "W", "W", 0x1F},
    {"@X07w", E + "[0;37;40mw", "w", "w", 0x07},
    {"@XB5x", E + "[0;35;21mx", "x", "x", 0xB5},  // background 8-F: parameter 18-25
    {"@XDFz", E + "[1;37;23mz", "z", "z", 0xDF},
    {"@Xb5", E + "[5m5", "5", "5", 0x87},  // blink code, then a visible 5
    {"@X1E@Xiq", E + "[1;33;44m" + E + "[7mq", "q", "q", 0xE1},
    {"@X1E@Xb@Xnq", E + "[1;33;44m" + E + "[5m" + E + "[1;33;44mq", "q", "q", 0x1E},
    {"@XzQr", E + "[0;30;40mr", "r", "r", 0x00},  // bad digits count as 0
    {"ab@X", "ab" + E + "[0;30;40m", "ab", "ab", -1},  // digits missing at the end
    {"a@@b", "ab", "ab", "ab", -1},
    {"a@b", "a", "a", "a", -1},
    {"mail to a@b then @X0F", "mail to aX0F", "mail to aX0F", "mail to aX0F", -1},
    {"x@nosuch@y", "xy", "xy", "xy", -1},
};

TEST(WriteCoded, ColourCodesReachBothSidesAsTheCallerNeedsThem) {
  for (bool ansi : {true, false}) {
    for (const CodedCase& c : kCodedCases) {
      SCOPED_TRACE(std::string(c.text) + (ansi ? " ansi" : " plain"));
      TestSession s(/*remote=*/true, ansi);
      WriteCoded(c.text);
      EXPECT_EQ(s.CallerReceived(), ansi ? c.ansiCaller : c.plainCaller);
      EXPECT_EQ(s.ScreenRow(1).substr(0, c.shown.size()), c.shown);
      if (c.firstAttribute >= 0) {
        EXPECT_EQ(s.Attribute(1, 1), c.firstAttribute);
      }
    }
  }
}

TEST(WriteCoded, ColourPairsSetTheCurrentColoursButTheOtherCodesDoNot) {
  TestSession s(true);
  WriteCoded("@X1C");
  EXPECT_EQ(outputState.currentForeground, 12);
  EXPECT_EQ(outputState.currentBackground, 1);
  WriteCoded("@Xb@Xi@Xn");
  EXPECT_EQ(outputState.currentForeground, 12);
  EXPECT_EQ(outputState.currentBackground, 1);
  WriteCoded("@X");
  EXPECT_EQ(outputState.currentForeground, 0);
  EXPECT_EQ(outputState.currentBackground, 0);
}

TEST(WriteCoded, LocalModeDrawsEverythingAndSendsNothing) {
  TestSession s(/*remote=*/false);
  WriteCoded("@X0Alocal");
  EXPECT_EQ(s.ScreenRow(1).substr(0, 5), "local");
  EXPECT_EQ(s.Attribute(1, 1), 0x0A);
}

TEST(WriteCoded, RedrawsTheStatusLineFirst) {
  TestSession s(true);
  WriteCoded("x");
  EXPECT_NE(s.ScreenRow(24).find("JOHN SMITH"), std::string::npos);
  EXPECT_EQ(doorConfig.currentWindow, 1);
}

TEST(AnsiColourSequence, FollowsTheColourTable) {
  struct {
    int f, b;
    std::string want;
  } cases[] = {
      {15, 1, E + "[1;37;44m"}, {12, 0, E + "[1;31;40m"}, {7, 0, E + "[0;37;40m"},
      {15, 13, E + "[1;37;23m"}, {6, 3, E + "[0;33;46m"}, {9, 5, E + "[1;34;45m"},
  };
  for (const auto& c : cases) EXPECT_EQ(AnsiColourSequence(c.f, c.b), c.want) << c.f << "," << c.b;
}

TEST(SetColour, KeepColoursValueChangesNothing) {
  TestSession s(true);
  WriteCoded("@X1E");
  std::string sequence = "kept";
  SetColour(sequence, -5, 3);
  EXPECT_EQ(sequence, "kept");
  EXPECT_EQ(outputState.currentForeground, 14);
  EXPECT_EQ(outputState.currentBackground, 1);

  callerInfo.ansi = 0;
  SetColour(sequence, 10, 0);
  EXPECT_EQ(sequence, "");
  EXPECT_EQ(outputState.currentForeground, 10);
}

TEST(PrintMessage, SetsItsColourOrKeepsTheCurrentOne) {
  TestSession s(true);
  PrintMessage("red", 0, 1, 12);
  EXPECT_EQ(s.CallerReceived(), E + "[1;31;40mred\r\n");
  EXPECT_EQ(s.Attribute(1, 1), 0x0C);
  PrintMessage("same", 0, 0, -5);
  EXPECT_EQ(s.CallerReceived(), "same");
  EXPECT_EQ(s.Attribute(2, 1), 0x0C);
}

TEST(PrintMessage, BellGoesToTheCallerOnly) {
  TestSession s(true);
  callerInfo.pageBell = -1;
  PrintMessage("ding", 1, 0, -5);
  EXPECT_EQ(s.CallerReceived(), "ding\x07");
  EXPECT_NE(s.ScreenRow(1)[4], '\x07');
}

TEST(NewLines, WritesLineEndsAndKeepsTheLineCounter) {
  TestSession s(true);
  NewLines(3);
  EXPECT_EQ(s.CallerReceived(), "\r\n\r\n\r\n");
  EXPECT_EQ(outputState.lineCount, 3);
  PrintText("row four", 0);
  EXPECT_EQ(s.ScreenRow(4).substr(0, 8), "row four");

  outputState.lineCount = 24;
  NewLines(0);
  EXPECT_EQ(outputState.lineCount, 0);
  EXPECT_EQ(s.CallerReceived(), "row four");

  outputState.lineCount = 24;
  NewLines(2);
  EXPECT_EQ(outputState.lineCount, 2);
  outputState.lineCount = 23;
  NewLines(1);
  EXPECT_EQ(outputState.lineCount, 24);
}

TEST(PrintText, PadsToThePendingIndentColumnOnce) {
  TestSession s(true);
  PrintText("12345678901", 0);  // cursor now in column 12
  outputState.indentColumn = 30;
  EXPECT_EQ(IndentWidth(), 18);
  PrintText("abc", 0);
  EXPECT_EQ(outputState.indentColumn, 0);
  EXPECT_EQ(s.ScreenRow(1).substr(29, 3), "abc");
  EXPECT_EQ(s.CallerReceived(), "12345678901" + std::string(18, ' ') + "abc");

  // Already past the column: nothing is added.
  outputState.indentColumn = 10;
  EXPECT_EQ(IndentWidth(), 0);
  PrintMessage("d", 0, 0, -5);
  EXPECT_EQ(s.ScreenRow(1).substr(32, 1), "d");
  EXPECT_EQ(outputState.indentColumn, 0);
}

// A caller line with small socket buffers and a caller that reads at its
// own pace on another thread, so that the transmit ring really fills.
class SlowCaller {
 public:
  SlowCaller() {
    int result = 0;
    ComClose(1, result);
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds_) != 0) std::abort();
    int small = 4096;
    setsockopt(fds_[1], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    setsockopt(fds_[0], SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    setenv("ZEDEZU_COM1", ("fd:" + std::to_string(fds_[1])).c_str(), 1);
    ComOpen(1, 2400, 0, 1, 8, result);
    EXPECT_EQ(result, 0);
    // The fake clock leaps ahead whenever the line keeps the door waiting:
    // a slow caller must not run into the call's limits meanwhile.
    inputState.keyboardTimeout = 1e9;
    callerInfo.endMinute = 1e9;
  }
  ~SlowCaller() {
    if (reader_.joinable()) reader_.join();
    if (fds_[0] >= 0) close(fds_[0]);
  }
  // Reads until `hangUpAfter` bytes arrived (or nothing more comes), then
  // hangs up.
  void Read(size_t hangUpAfter) {
    reader_ = std::thread([this, hangUpAfter] {
      // A slow caller: late to start, then a little at a time.
      usleep(20000);
      char buf[512];
      while (got_.size() < hangUpAfter) {
        struct pollfd p = {fds_[0], POLLIN, 0};
        if (poll(&p, 1, 5000) <= 0) break;  // nothing more is coming
        ssize_t n = read(fds_[0], buf, sizeof buf);
        if (n <= 0) break;
        got_.append(buf, static_cast<size_t>(n));
        usleep(100);
      }
      close(fds_[0]);
      fds_[0] = -1;
    });
  }
  // Lets the line send out what the ring still holds, then waits for the reader.
  std::string Finish() {
    for (int round = 0; round < 100000; ++round) {
      ComServicePump();
      int sent = 0, pending = 0, result = 0;
      ComTxStatus(1, sent, pending, result);
      if (result != 0 || pending == 0) break;
      usleep(100);
    }
    reader_.join();
    return got_;
  }

 private:
  int fds_[2] = {-1, -1};
  std::thread reader_;
  std::string got_;
};

std::string ManyColouredBlocks(int blocks, std::string* ansi) {
  std::string text;
  for (int k = 0; k < blocks; ++k) {
    text += "@X0E" + std::string(500, static_cast<char>('a' + k % 26));
    *ansi += E + "[1;33;40m" + std::string(500, static_cast<char>('a' + k % 26));
  }
  return text;
}

TEST(SendRemote, AFullTransmitRingWaitsAndLosesNothing) {
  TestSession s(true);
  SlowCaller caller;
  std::string want;
  const std::string text = ManyColouredBlocks(60, &want);
  want += std::string(20000, 'z');
  caller.Read(want.size());
  WriteCoded(text);
  SendRemote(std::string(20000, 'z'));
  const std::string got = caller.Finish();
  EXPECT_EQ(got.size(), want.size());
  EXPECT_TRUE(got == want) << "the caller received other bytes than were sent";
}

TEST(SendRemote, CarrierLostWhileWaitingForRoomEndsTheSession) {
  TestSession s(true);
  SlowCaller caller;
  std::string ignored;
  const std::string text = ManyColouredBlocks(200, &ignored);
  caller.Read(3000);
  int code = -1;
  EXPECT_TRUE(EndsSession([&] { WriteCoded(text); }, &code));
  EXPECT_EQ(code, 0);
  EXPECT_EQ(inputState.hangUpFlag, 1);
  EXPECT_EQ(callerInfo.rate, 1);
}

// True when a row of the local screen shows the text.
bool Shown(const TestSession& s, const std::string& text) {
  for (int r = 1; r <= 23; ++r)
    if (s.ScreenRow(r).find(text) != std::string::npos) return true;
  return false;
}

// A caller who reads nothing: the line and the ring fill and stay full. The
// wait for room still ends the call on the caller's time, on the inactivity
// limit counted from the last byte the line took, and on the sysop's F8;
// what is printed meanwhile is not waited for.
TEST(SendRemote, AStalledCallerIsEndedByEachLimit) {
  struct Case {
    const char* name;
    void (*arrange)(TestSession&);
    const char* shown;
    double mostSeconds;  // on the door's clock, the goodbye's pauses included
  };
  const Case cases[] = {
      {"inactivity", [](TestSession&) {}, "Sorry, but your keyboard time has expired!", 300 + 5},
      {"time up",
       [](TestSession& s) {
         callerInfo.endMinute = std::floor(s.clock().SecondsSinceMidnight() / 60) + 2;
         callerInfo.minutesAtStart = 2;
       },
       "Sorry, but your time is up!", 120 + 5},
      {"F8", [](TestSession& s) { s.SysopTypes(ExtendedKey(kScanF8)); }, "Sysop requested you return", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestSession s(true);
    SlowCaller caller;  // never reads
    inputState.keyboardTimeout = 300;
    c.arrange(s);
    std::string ignored;
    const std::string text = ManyColouredBlocks(200, &ignored);
    const double start = s.clock().MonotonicSeconds();
    int code = -1;
    EXPECT_TRUE(EndsSession([&] { WriteCoded(text); }, &code));
    EXPECT_EQ(code, 0);
    EXPECT_LE(s.clock().MonotonicSeconds() - start, c.mostSeconds);
    EXPECT_TRUE(Shown(s, c.shown));
  }
}

TEST(WriteCoded, CarrierLossEndsTheSession) {
  TestSession s(true);
  s.CallerHangsUp();
  EXPECT_TRUE(EndsSession([] { PrintText("anyone there?", 1); }));
  EXPECT_TRUE(Shown(s, "Carrier Dropped..."));
}

}  // namespace
