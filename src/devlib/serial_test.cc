// The driver on real Linux lines: socketpairs, pipes and pty pairs, in process.
#include "devlib/serial.h"

#include <asm/termbits.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "devlib/clock.h"
#include "devlib/idle.h"
#include "devlib/serial_line.h"
#include "testsupport/temp_dir.h"

namespace {

// Runs the serial driver against sockets, pipes, pseudo-terminals and local listeners, with the
// test playing the caller at the far end. A test puts a line setting into a port's environment
// variable or into the caller line, opens the port, then moves bytes through the peer descriptor
// and the Com calls and compares what both sides see. Order matters: the setting must stand before
// the open, and queued output may need a pump before the peer can read it. The fixture resets the
// driver's global state before and after a test.
std::string EnvName(int port) { return "ZEDEZU_COM" + std::to_string(port); }

// A socketpair whose driver end is handed to the port as fd:N; the test
// keeps the peer. The driver end belongs to the driver (closed at reset).
int SocketLine(int port) {
  int sv[2];
  EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  // Only the test's end is made non-blocking, so that ReadAll stops when nothing is waiting
  // instead of hanging the test.
  fcntl(sv[0], F_SETFL, O_NONBLOCK);
  setenv(EnvName(port).c_str(), ("fd:" + std::to_string(sv[1])).c_str(), 1);
  return sv[0];
}

// A pty pair: the master stays with the test, the port opens the slave path.
struct Pty {
  int master = -1;
  std::string slave;
  explicit Pty(int port) {
    // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test process,
    // where a hang-up would also send signals.
    master = posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master, 0);
    grantpt(master);
    unlockpt(master);
    slave = ptsname(master);
    fcntl(master, F_SETFL, O_NONBLOCK);
    // Port 0 makes a pair that no port is set to, for tests that only need the slave's path.
    if (port > 0) setenv(EnvName(port).c_str(), slave.c_str(), 1);
  }
  ~Pty() {
    if (master >= 0) close(master);
  }
  void Hangup() {
    close(master);
    // The destructor tests for this, so a descriptor number that has since been reused is not
    // closed by mistake.
    master = -1;
  }
};

// Opens the slave a second time to look at it. The settings belong to the terminal and not to a
// descriptor, so this sees what the driver has programmed through its own.
struct termios2 SlaveTermios(const std::string& slave) {
  struct termios2 t;
  // SameTermios compares raw bytes, so any byte the ioctl might leave alone must have a fixed
  // value.
  std::memset(&t, 0, sizeof t);
  int fd = open(slave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(ioctl(fd, TCGETS2, &t), 0);
  close(fd);
  return t;
}

bool SameTermios(const struct termios2& a, const struct termios2& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Needs a non-blocking descriptor. An end of file, an error and a moment without data all end the
// loop, so an empty result alone does not tell whether the peer is still open.
std::string ReadAll(int fd) {
  std::string got;
  char buf[4096];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  return got;
}

// Expects one write to take everything, so keep the data within what the kernel buffers for the
// line. A failed assertion leaves only this helper; the calling test goes on.
void WriteAll(int fd, const std::string& bytes) {
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

int RxCount(int port) {
  int count = -1, result = 0;
  ComRxCount(port, count, result);
  return count;
}

// ComTxStatus starts its sent count again from 0 once it has reported it, so calling this between
// a send and a check of the sent count loses that count.
int Pending(int port) {
  int sent = 0, pending = -1, result = 0;
  ComTxStatus(port, sent, pending, result);
  return pending;
}

// Bit 0 of the eight is the carrier; a line without modem-control lines shows it as present until
// it hangs up.
int Dcd(int port) {
  int b[8], result = 0;
  ComModemBits(port, b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], result);
  return b[0];
}

class SerialTest : public ::testing::Test {
 protected:
  void SetUp() override { ComResetForTests(); }
  void TearDown() override {
    ComResetForTests();
    // The signal flag belongs to the whole process: left set, it would make ComCarrierLost answer
    // true in the tests that follow.
    ClearHangupSignal();
    for (int p = 1; p <= kComPorts; ++p) unsetenv(EnvName(p).c_str());
    // Tests hand in a FakeClock that is a local of the test body, so its pointer must be gone
    // before the next test runs.
    SetClock(nullptr);
  }
  void Open(int port, int rate = 2400) {
    int result = 1;
    ComOpen(port, rate, 0, 1, 8, result);
    ASSERT_EQ(result, kComOk);
  }
};

// A rate above the 16-bit range is given as minus its hundredth: -1152 means 115200, while plain
// 38400 and 115200 are refused. The divisor is 115200 over the rate with the fraction dropped, so
// 2000 gives 57 (from 57.6) and -384 gives 3. The last case is wrong in all four values and must
// report the rate, which is checked first.
TEST_F(SerialTest, RateAndFramingValidation) {
  struct Case {
    int rate, parity, stopBits, dataBits;
    int result, divisor;
  } cases[] = {
      {19200, 0, 1, 8, kComOk, 6},        {-1152, 0, 1, 8, kComOk, 1},
      {-384, 2, 1, 7, kComOk, 3},         {-576, 0, 2, 8, kComOk, 2},
      {2000, 0, 1, 8, kComOk, 57},        {14400, 3, 1, 8, kComOk, 8},
      {50, 4, 2, 5, kComOk, 2304},        {2500, 0, 1, 8, kComBadRate, 0},
      {38400, 0, 1, 8, kComBadRate, 0},   {115200, 0, 1, 8, kComBadRate, 0},
      {0, 0, 1, 8, kComBadRate, 0},       {2400, 5, 1, 8, kComBadParity, 0},
      {2400, -1, 1, 8, kComBadParity, 0}, {2400, 0, 0, 8, kComBadStopBits, 0},
      {2400, 0, 3, 8, kComBadStopBits, 0}, {2400, 0, 1, 4, kComBadDataBits, 0},
      {2400, 0, 1, 9, kComBadDataBits, 0}, {2500, 7, 0, 4, kComBadRate, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "rate " << c.rate << " parity " << c.parity << " stop "
                                    << c.stopBits << " data " << c.dataBits);
    // Closes the port the previous case opened, so each case starts with free channels and default
    // settings.
    ComResetForTests();
    int peer = SocketLine(1);
    int result = 99, divisor = -1, r2 = 0;
    ComOpen(1, c.rate, c.parity, c.stopBits, c.dataBits, result);
    EXPECT_EQ(result, c.result);
    ComGetDivisor(1, divisor, r2);
    if (c.result == kComOk) {
      EXPECT_EQ(divisor, c.divisor);
      int rate, parity, stop, data;
      ComGetParams(1, rate, parity, stop, data, r2);
      EXPECT_EQ(rate, c.rate);
      EXPECT_EQ(parity, c.parity);
      EXPECT_EQ(stop, c.stopBits);
      EXPECT_EQ(data, c.dataBits);
    } else {
      // A refused open must leave the port closed, so asking for its divisor fails as well.
      EXPECT_EQ(r2, kComNotOpen);
    }
    close(peer);
  }
  int result = 0;
  // Ports count from 1 to 16, so these are the two numbers just outside the range and a negative
  // one.
  for (int port : {0, 17, -1}) {
    ComOpen(port, 2400, 0, 1, 8, result);
    EXPECT_EQ(result, kComBadPort);
  }
}

TEST_F(SerialTest, TerminalIsProgrammedExactlyAndPutBackAtClose) {
  Pty pty(1);
  // Has to be taken before the open, as it is the state the close must bring back.
  struct termios2 before = SlaveTermios(pty.slave);
  int result = 0;
  ComOpen(1, 2000, 1, 2, 7, result);
  ASSERT_EQ(result, kComOk);
  struct termios2 t = SlaveTermios(pty.slave);
  // The terminal gets the true rate of 2000, not the 2021 that the divisor 57 would work out to.
  EXPECT_EQ(t.c_ospeed, 2000u);
  // 2000 is not one of the fixed terminal speeds, so it can only be set as a free number under
  // BOTHER.
  EXPECT_EQ(t.c_cflag & CBAUD, static_cast<tcflag_t>(BOTHER));
  // (A pty always keeps 8 bits without parity, so only the rest shows here.)
  EXPECT_TRUE(t.c_cflag & CSTOPB);
  EXPECT_FALSE(t.c_lflag & (ICANON | ECHO | ISIG));
  EXPECT_FALSE(t.c_oflag & OPOST);
  ComSetCtsFlow(1, true, result);
  EXPECT_TRUE(SlaveTermios(pty.slave).c_cflag & CRTSCTS);

  ComReinit(1, -1152, 0, 1, 8, result);
  EXPECT_EQ(result, kComOk);
  // The negative form is turned into bits per second before it reaches the terminal, and the
  // change happens without a close.
  EXPECT_EQ(SlaveTermios(pty.slave).c_ospeed, 115200u);

  ComClose(1, result);
  EXPECT_EQ(result, kComOk);
  // Compares with the state before the open: neither the reinit nor the flow control set in
  // between may survive.
  EXPECT_TRUE(SameTermios(SlaveTermios(pty.slave), before));
}

TEST_F(SerialTest, InheritedDescriptorGetsItsFlagsBack) {
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  setenv("ZEDEZU_COM1", ("fd:" + std::to_string(sv[1])).c_str(), 1);
  int flags = fcntl(sv[1], F_GETFL);
  // The descriptor has to start out blocking, or the restored flags could not be told from the
  // ones the driver sets.
  ASSERT_FALSE(flags & O_NONBLOCK);
  Open(1);
  EXPECT_TRUE(fcntl(sv[1], F_GETFL) & O_NONBLOCK);
  int result = 0;
  ComClose(1, result);
  EXPECT_EQ(fcntl(sv[1], F_GETFL), flags);
  // Closing leaves the board's descriptor open.
  EXPECT_EQ(write(sv[1], "x", 1), 1);
  close(sv[0]);
}

TEST_F(SerialTest, OpenFailuresAndChannels) {
  int result = 0;
  // Nothing to open: a missing device, a closed descriptor, a malformed value,
  // an address with no device behind it.
  for (const char* setting : {"/nonexistent/ttyS9", "fd:987", "fd:", "fd:3x", "fd:987,1"}) {
    // In the last setting the second descriptor is standard output, so the missing first one alone
    // must make the open fail.
    setenv("ZEDEZU_COM1", setting, 1);
    ComOpen(1, 2400, 0, 1, 8, result);
    EXPECT_EQ(result, kComNoUart) << setting;
  }
  unsetenv("ZEDEZU_COM1");
  // With no setting in the environment the port's address decides, and nothing belongs to 0x1234.
  ComSetAddress(1, 0x1234, 4, result);
  ComOpen(1, 2400, 0, 1, 8, result);
  EXPECT_EQ(result, kComNoUart);

  // Three good lines for two channels, so the refusals below come from the lack of a channel and
  // not from the line.
  int p1 = SocketLine(1), p2 = SocketLine(2), p3 = SocketLine(3);
  Open(1);
  Open(2);
  ComOpen(3, 2400, 0, 1, 8, result);
  EXPECT_EQ(result, kComNoChannel);
  // A closed port keeps its channel until it is released.
  ComClose(2, result);
  ComOpen(3, 2400, 0, 1, 8, result);
  EXPECT_EQ(result, kComNoChannel);
  // Port 1 is still open and must be closed before its channel can go; the closed port 2 gives its
  // channel up, and port 3 then opens on it.
  ComRelease(1, result);
  EXPECT_EQ(result, kComStillOpen);
  ComRelease(2, result);
  EXPECT_EQ(result, kComOk);
  Open(3);
  close(p1);
  close(p2);
  close(p3);
}

// A caller's line is a terminal, a character device, a socket, a pipe or a
// FIFO: the door reads keys from it and writes the session to it. Anything
// else is refused before it is opened for writing, and the check says why.
TEST_F(SerialTest, OnlyWhatCanBeALineIsOpened) {
  TempDirCwd dir;
  TempDirCwd::Write("passwd", "root:x:0:0\n");
  mkdir("folder", 0755);
  mkfifo("fifo", 0600);
  const bool disk = mknod("disk", S_IFBLK | 0600, makedev(7, 0)) == 0;  // needs CAP_MKNOD
  int regular = open("passwd", O_RDWR);
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  int fifoKeep = open("fifo", O_RDWR | O_NONBLOCK);  // a FIFO with a reader opens at once
  const std::string plainFd = "fd:" + std::to_string(regular);
  const struct {
    std::string setting;
    bool opens;
    std::string why;  // the start of what the check says, or of why it failed
  } cases[] = {
      {"passwd", false, "passwd is a plain file, not a caller's line (a terminal, a character device, a socket, a pipe or a FIFO)"},
      {"folder", false, "folder is a folder, not a caller's line"},
      {disk ? "disk" : "folder", false, disk ? "disk is a block device, not" : "folder is a folder"},
      {plainFd, false, "descriptor " + std::to_string(regular) + " is a plain file, not a caller's line"},
      {"", false, "the setting is empty: it names no line"},
      {"tcp:127.0.0.1:99999", false, "\"tcp:127.0.0.1:99999\" names no host and port 1-65535"},
      {"tcp::23", false, "\"tcp::23\" names no host and port 1-65535"},
      {"unix:", false, "\"unix:\" names no socket path"},
      {"fifo", true, "fifo (a pipe)"},
      {"/dev/null", true, "/dev/null (a character device)"},
      {"fd:" + std::to_string(sv[1]), true, "descriptor " + std::to_string(sv[1]) + " (a socket)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    std::string what;
    EXPECT_EQ(LineProbe(ParseLineSetting(c.setting), &what), c.opens);
    EXPECT_TRUE(what.starts_with(c.why)) << what;
    setenv("ZEDEZU_COM1", c.setting.c_str(), 1);
    int result = 0;
    ComOpen(1, 2400, 0, 1, 8, result);
    EXPECT_EQ(result == kComOk, c.opens);
    if (!c.opens) {
      EXPECT_TRUE(ComLineOpenError().starts_with(c.why)) << ComLineOpenError();
    }
    ComClose(1, result);
    ComRelease(1, result);
  }
  unsetenv("ZEDEZU_COM1");
  // An empty setting is not the port's own device either.
  setenv("ZEDEZU_COM1", "", 1);
  EXPECT_EQ(ComLineSpec(1).kind, LineKind::kEmpty);
  unsetenv("ZEDEZU_COM1");
  EXPECT_EQ(TempDirCwd::Read("passwd"), "root:x:0:0\n");
  close(regular);
  close(fifoKeep);
  close(sv[0]);
  close(sv[1]);
}

TEST_F(SerialTest, PortTableAddresses) {
  struct Row {
    int port, base, irq;
  };
  auto check = [](const std::vector<Row>& rows) {
    for (const Row& r : rows) {
      int base = 0, irq = 0, result = 0;
      ComGetAddress(r.port, base, irq, result);
      EXPECT_EQ(result, kComOk);
      EXPECT_EQ(base, r.base) << "port " << r.port;
      EXPECT_EQ(irq, r.irq) << "port " << r.port;
    }
  };
  // Port 8 shows the two halves of the default table parting: its address repeats that of port 4,
  // but its IRQ is 4 instead of 3.
  check({{1, 0x3F8, 4}, {2, 0x2F8, 3}, {3, 0x3E8, 4}, {4, 0x2E8, 3}, {5, 0x3F8, 4},
         {8, 0x2E8, 4}, {9, 0x3F8, 4}, {16, 0x3F8, 4}});
  ComUsePs2Addresses();
  // Port 2 keeps its address and port 1 keeps everything. Port 9 keeps its address but moves to
  // IRQ 3, as the IRQ change reaches further than the new addresses.
  check({{1, 0x3F8, 4}, {2, 0x2F8, 3}, {3, 0x3220, 3}, {8, 0x5228, 3}, {9, 0x3F8, 3}});
  int result = 0;
  ComSetAddress(2, 0x2E8, 5, result);
  EXPECT_EQ(result, kComOk);
  check({{2, 0x2E8, 5}});
  // IRQs run from 0 to 15. The refused call also carries a new address, and the last check shows
  // that this was not stored either.
  ComSetAddress(2, 0x3F8, 16, result);
  EXPECT_EQ(result, kComBadIrq);
  ComSetAddress(17, 0x3F8, 4, result);
  EXPECT_EQ(result, kComBadPort);
  check({{2, 0x2E8, 5}});
}

TEST_F(SerialTest, SendRefusesWhatDoesNotFitAndSendsNothingOfIt) {
  int peer = SocketLine(1);
  Open(1);
  int result = 0;
  // One byte more than the whole ring, so it cannot fit even when the ring is empty.
  ComSend(1, std::string(kComDefaultRing + 1, 'x'), result);
  EXPECT_EQ(result, kComTxFull);
  EXPECT_EQ(ReadAll(peer), "");

  // Suspending keeps the bytes in the ring, which makes the room left exact. After 8000 bytes 192
  // are free: 193 are refused whole, and 192 fill the ring to its last byte.
  ComSuspend(1, result);
  ComSend(1, std::string(8000, 'a'), result);
  EXPECT_EQ(result, kComOk);
  ComSend(1, std::string(193, 'b'), result);
  EXPECT_EQ(result, kComTxFull);
  ComSend(1, std::string(192, 'c'), result);
  EXPECT_EQ(result, kComOk);
  EXPECT_EQ(Pending(1), kComDefaultRing);
  ComResume(1, result);
  // No b may appear, since a send that does not fit must not leave a part of itself in the ring.
  EXPECT_EQ(ReadAll(peer), std::string(8000, 'a') + std::string(192, 'c'));
  int sent = 0, pending = 0;
  ComTxStatus(1, sent, pending, result);
  EXPECT_EQ(sent, kComDefaultRing);
  EXPECT_EQ(pending, 0);
  // Reporting the sent count starts it again, so a second look without a send in between gives 0.
  ComTxStatus(1, sent, pending, result);
  EXPECT_EQ(sent, 0);

  ComClose(1, result);
  ComSend(1, "x", result);
  EXPECT_EQ(result, kComNotOpen);
  close(peer);
}

TEST_F(SerialTest, ReadString) {
  int peer = SocketLine(1);
  Open(1);
  int result = 1;
  EXPECT_EQ(ComReadString(1, 10, result), "");
  EXPECT_EQ(result, kComOk);
  WriteAll(peer, "AB");
  EXPECT_EQ(ComReadString(1, 1, result), "A");
  EXPECT_EQ(ComReadString(1, 0, result), "");
  EXPECT_EQ(ComReadString(1, 1, result), "B");
  WriteAll(peer, std::string(1500, 'z'));
  // A read is cut to kComMaxRead however much is asked for, and the rest stays in the ring for the
  // next one.
  EXPECT_EQ(ComReadString(1, 5000, result).size(), static_cast<size_t>(kComMaxRead));
  EXPECT_EQ(RxCount(1), 1500 - kComMaxRead);
  int position = -1;
  WriteAll(peer, "q");
  ComSearchRx(1, 'q', position, result);
  // Positions count from 1, with 0 for not found. The q lies behind the 1500 - kComMaxRead bytes
  // left over, hence one more than that.
  EXPECT_EQ(position, 1500 - kComMaxRead + 1);
  ComSearchRx(1, 'w', position, result);
  EXPECT_EQ(position, 0);
  close(peer);
}

TEST_F(SerialTest, RingSplitEdges) {
  int peer = SocketLine(1);
  Open(1);
  int result = 0, rx = 0, tx = 0;
  ComRingSizes(1, rx, tx, result);
  EXPECT_EQ(rx, kComDefaultRing);
  EXPECT_EQ(tx, kComDefaultRing);
  EXPECT_EQ(ComTotalRingSize(), kComRingArea);
  // Both rings share one area, so the limits mirror each other: the receive part may be neither
  // below kComMinRing nor so large that less than kComMinRing is left for sending.
  struct Case {
    int receive, result;
  } cases[] = {{kComMinRing - 1, kComBadSplit},
               {kComMinRing, kComOk},
               {kComRingArea - kComMinRing, kComOk},
               {kComRingArea - kComMinRing + 1, kComBadSplit},
               {0, kComBadSplit},
               {-5, kComBadSplit}};
  for (const Case& c : cases) {
    ComSetBufferSplit(1, c.receive, result);
    EXPECT_EQ(result, c.result) << c.receive;
    if (c.result == kComOk) {
      ComRingSizes(1, rx, tx, result);
      EXPECT_EQ(rx, c.receive);
      EXPECT_EQ(tx, kComRingArea - c.receive);
    }
  }
  // Bytes waiting survive a new split; a split too small for them is refused.
  ComSetBufferSplit(1, 1000, result);
  WriteAll(peer, std::string(300, 'r'));
  EXPECT_EQ(RxCount(1), 300);
  // 200 bytes cannot hold the 300 that wait, so the split stays as it was; 400 can, and the bytes
  // must come through the move in order.
  ComSetBufferSplit(1, 200, result);
  EXPECT_EQ(result, kComBadSplit);
  ComSetBufferSplit(1, 400, result);
  EXPECT_EQ(result, kComOk);
  EXPECT_EQ(ComReadString(1, 1000, result), std::string(300, 'r'));

  // A full receive ring leaves the rest in the kernel: nothing is lost and
  // no overrun is counted; taking bytes out lets the rest in.
  ComSetBufferSplit(1, kComMinRing, result);
  WriteAll(peer, std::string(200, 'o') + "!");
  ComServicePump();  // the door's next wait takes in what has come
  EXPECT_EQ(RxCount(1), kComMinRing);
  EXPECT_EQ(ComReadString(1, 1000, result), std::string(kComMinRing, 'o'));
  // The full ring stopped the reading without clearing the mark that input may wait, so the next
  // call goes back to the line once the first read has made room.
  EXPECT_EQ(ComReadString(1, 1000, result), std::string(200 - kComMinRing, 'o') + "!");
  int breaks, framing, parity, overruns;
  ComErrorCounters(1, breaks, framing, parity, overruns, result);
  EXPECT_EQ(overruns, 0);
  close(peer);
}

// A key as the door's key wait takes it: one read, after the wait's poll
// found it; the whole answer in one write; the look for keys before the next
// wait reads nothing (that wait polls the line).
TEST_F(SerialTest, AKeyCostsOneReadAndItsAnswerOneWrite) {
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, sv), 0);  // each write arrives apart
  setenv("ZEDEZU_COM1", ("fd:" + std::to_string(sv[1])).c_str(), 1);
  Open(1);
  EXPECT_EQ(RxCount(1), 0);
  WriteAll(sv[0], "B");
  // Only the difference counts, because the read counter is not reset between tests.
  const long before = ComLineReads();
  IdleWait(kNoDeadline);
  EXPECT_EQ(RxCount(1), 1);
  int result = 0;
  EXPECT_EQ(ComReadString(1, 1, result), "B");
  ComSend(1, "\x1b[0;34;40m", result);
  ComSend(1, "   \xdc\xdc\xdc   ", result);
  EXPECT_EQ(RxCount(1), 0);
  // The one byte came in a read that had room for more, which tells the driver that the line is
  // empty. The later looks therefore cost no further read.
  EXPECT_EQ(ComLineReads() - before, 1);
  char buf[64];
  // The two sends are 10 and 9 bytes. This socket type keeps writes apart, so 19 bytes in one
  // record prove a single write, and the next recv finds no second one.
  EXPECT_EQ(recv(sv[0], buf, sizeof buf, MSG_DONTWAIT), 19);
  EXPECT_EQ(recv(sv[0], buf, sizeof buf, MSG_DONTWAIT), -1);
  // A look after one that found nothing reads the line: a key typed while
  // the door was busy is found without a wait.
  WriteAll(sv[0], "C");
  EXPECT_EQ(RxCount(1), 1);
  close(sv[0]);
}

TEST_F(SerialTest, CarrierLostWhenSocketPeerCloses) {
  int peer = SocketLine(1);
  Open(1);
  EXPECT_FALSE(ComCarrierLost(1));
  EXPECT_EQ(Dcd(1), 1);
  WriteAll(peer, "bye");
  close(peer);
  // The pump behind this call reads to the end: one read takes the three bytes, and the next
  // returns 0, which is the hang-up.
  EXPECT_TRUE(ComCarrierLost(1));
  int b[8], result = 0;
  ComModemBits(1, b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], result);
  EXPECT_EQ(b[0], 0);  // DCD
  EXPECT_EQ(b[4], 1);  // delta DCD
  // What came before the hang-up is still there to read.
  EXPECT_EQ(ComReadString(1, 10, result), "bye");
  // Sending into a dead line is no crash.
  ComSend(1, "anyone?", result);
  EXPECT_EQ(result, kComOk);
}

TEST_F(SerialTest, WhatIsSentLastLeavesAtTheCloseWithoutWaitingForASocketsReader) {
  int peer = SocketLine(1);
  Open(1);
  int result = 0;
  ComSend(1, "goodbye", result);  // queued: it leaves at the next wait, or here at the close
  ComClose(1, result);
  // Zero-filled and larger than the text, so the seven bytes read form a terminated string.
  char buf[16] = {};
  EXPECT_EQ(read(peer, buf, sizeof buf), 7);  // read only now: the close did not wait for it
  EXPECT_STREQ(buf, "goodbye");
  close(peer);
}

TEST_F(SerialTest, CarrierLostWhenPtyMasterCloses) {
  Pty pty(1);
  Open(1);
  EXPECT_FALSE(ComCarrierLost(1));
  // Closes the only descriptor of the master, which the slave side sees as a hang-up.
  pty.Hangup();
  EXPECT_TRUE(ComCarrierLost(1));
  EXPECT_EQ(Dcd(1), 0);
}

TEST_F(SerialTest, CarrierLostWhenWriterOfPipePairCloses) {
  int in[2], out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  // The first descriptor is the one the port reads from, the second the one it writes to. This is
  // the line whose two directions use different descriptors.
  setenv("ZEDEZU_COM1", ("fd:" + std::to_string(in[0]) + "," + std::to_string(out[1])).c_str(), 1);
  Open(1);
  int result = 0;
  ComSend(1, "hello", result);
  ComServicePump();  // what the door wrote leaves at its next wait
  char buf[8] = {};
  EXPECT_EQ(read(out[0], buf, sizeof buf), 5);
  WriteAll(in[1], "k");
  EXPECT_EQ(ComReadString(1, 5, result), "k");
  // This is the only write end of the input pipe, so the port's next read returns 0. The output
  // pipe is still open: the end of the input alone counts as a lost carrier.
  close(in[1]);
  EXPECT_TRUE(ComCarrierLost(1));
  close(out[0]);
}

TEST_F(SerialTest, HangupSignalIsCarrierLoss) {
  int peer = SocketLine(1);
  Open(1);
  // Has to come before the raise, since both signals end a process by default.
  InstallProcessSignals();
  for (int sig : {SIGHUP, SIGTERM}) {
    // The signal leaves the channel itself connected, so clearing the flag brings the carrier back
    // and lets the second signal be tested on the same open port.
    ClearHangupSignal();
    EXPECT_FALSE(ComCarrierLost(1));
    raise(sig);
    EXPECT_TRUE(HangupSignalled());
    EXPECT_TRUE(ComCarrierLost(1));
    EXPECT_EQ(Dcd(1), 0);
  }
  close(peer);
}

TEST_F(SerialTest, SuspendStopsReadingAndWriting) {
  int peer = SocketLine(1);
  Open(1);
  int result = 0;
  ComSuspend(1, result);
  EXPECT_EQ(result, kComOk);
  WriteAll(peer, "in");
  ComSend(1, "out", result);
  EXPECT_EQ(RxCount(1), 0);
  EXPECT_EQ(ReadAll(peer), "");
  struct pollfd set[4];
  // A suspended port offers no descriptor to wait on; otherwise its unread input would end every
  // wait at once.
  EXPECT_EQ(ComPollSet(set, 4), 0);
  ComResume(1, result);
  // Resuming writes the held bytes itself, with no pump in between, and the input has been waiting
  // in the kernel meanwhile.
  EXPECT_EQ(ReadAll(peer), "out");
  EXPECT_EQ(ComReadString(1, 10, result), "in");
  close(peer);
}

TEST_F(SerialTest, XoffHoldsOutputUntilXonOrTimeout) {
  FakeClock clock(2026, 1, 1, 0);
  SetClock(&clock);
  int peer = SocketLine(1);
  Open(1);
  int result = 0;
  ComXonXoff(1, true, result);
  WriteAll(peer, "a\x13");
  ComSend(1, "held", result);
  EXPECT_EQ(ReadAll(peer), "");
  EXPECT_EQ(ComReadString(1, 10, result), "a");  // XOFF itself is not stored
  WriteAll(peer, "\x11");
  // The XON is taken out like the XOFF, so the receive ring stays empty although a byte has
  // arrived.
  EXPECT_EQ(RxCount(1), 0);
  EXPECT_EQ(ReadAll(peer), "held");

  ComSetXoffTimeout(1, 182, result);  // ten seconds
  WriteAll(peer, "\x13");
  ComServicePump();  // the door's next wait takes the XOFF in
  ComSend(1, "later", result);
  EXPECT_EQ(ReadAll(peer), "");
  // While an XOFF holds output back, the wait must wake when the timeout runs out, counted from
  // the moment the XOFF came in.
  EXPECT_NEAR(ComPumpDeadline(), clock.MonotonicSeconds() + 10.0, 1e-6);
  // 9.9 seconds fall short of the limit and 10.1 pass it, after which output goes on without an
  // XON.
  clock.Advance(9.9);
  ComServicePump();
  EXPECT_EQ(ReadAll(peer), "");
  clock.Advance(0.2);
  ComServicePump();
  EXPECT_EQ(ReadAll(peer), "later");

  // Holding output is separate from XON/XOFF and has no timeout; releasing it sends what was
  // queued.
  ComHoldOutput(1, true, result);
  ComSend(1, "h", result);
  EXPECT_EQ(ReadAll(peer), "");
  ComHoldOutput(1, false, result);
  EXPECT_EQ(ReadAll(peer), "h");
  close(peer);
}

TEST_F(SerialTest, PacingSpacesBytes) {
  FakeClock clock(2026, 1, 1, 0);
  SetClock(&clock);
  int peer = SocketLine(1);
  Open(1);
  int result = 0, ticks = -1;
  // Tenths of a second become ticks at 18.2 to the second, rounded to the nearest: 1 gives 1.82
  // and so 2, 5 gives 9.1 and so 9, 25 gives 45.5 and so 46. Negative input counts as no pacing.
  struct Case {
    int tenths, ticks;
  } cases[] = {{0, 0}, {1, 2}, {5, 9}, {10, 18}, {25, 46}, {-3, 0}};
  for (const Case& c : cases) {
    ComSetPacing(1, c.tenths, result);
    ComGetPacing(1, ticks, result);
    EXPECT_EQ(ticks, c.ticks) << c.tenths;
  }
  ComSetPacing(1, 10, result);  // 18 ticks, about a second
  ComSend(1, "abc", result);
  ComServicePump();  // what the door wrote leaves at its next wait
  // A paced line takes one byte per write, and the first goes at once because no earlier write has
  // set a time to wait for.
  EXPECT_EQ(ReadAll(peer), "a");
  clock.Advance(0.5);
  ComServicePump();
  EXPECT_EQ(ReadAll(peer), "");
  // 18 ticks are about 0.989 seconds: half a second is too early for the next byte, a full second
  // is enough. The c is still in the ring when the test ends.
  clock.Advance(0.5);
  ComServicePump();
  EXPECT_EQ(ReadAll(peer), "b");
  close(peer);
}

TEST_F(SerialTest, LineBitsAndModemControl) {
  int peer = SocketLine(1);
  Open(1);
  int b[8], result = 0;
  ComLineBits(1, b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], result);
  EXPECT_EQ(b[2], 1);  // transmit ring empty
  EXPECT_EQ(b[7], 0);  // no data
  WriteAll(peer, "x");
  ComLineBits(1, b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], result);
  EXPECT_EQ(b[7], 1);
  // A socket has no DTR line to change, yet the call succeeds, so a program need not know what
  // kind of line it has.
  ComDtr(1, false, result);
  EXPECT_EQ(result, kComOk);
  ComRts(2, true, result);
  EXPECT_EQ(result, kComNotOpen);
  // Port 3 is not open either, but an address of 0 is reported with its own result instead of
  // kComNotOpen.
  ComSetAddress(3, 0, 4, result);
  ComDtr(3, true, result);
  EXPECT_EQ(result, kComNoAddress);
  close(peer);
}

TEST_F(SerialTest, WhichLinesAreTheConsole) {
  Pty pty(0);
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  // One console descriptor in a pair is enough, and a telnet suffix changes nothing. Port 7 is
  // never opened here: the answer comes from the setting alone, so the tcp entry needs nobody
  // listening.
  struct Case {
    std::string setting;
    bool console;
  } cases[] = {{"stdio", true},
               {"fd:0", true},
               {"fd:1", true},
               {"fd:" + std::to_string(sv[1]) + ",1", true},
               {"fd:" + std::to_string(sv[1]), false},
               {pty.slave, false},
               {"stdio+telnet", true},
               {"fd:" + std::to_string(sv[1]) + "+telnet-passive", false},
               {"tcp:127.0.0.1:23", false},
               {"/nonexistent", false}};
  for (const Case& c : cases) {
    setenv("ZEDEZU_COM7", c.setting.c_str(), 1);
    EXPECT_EQ(ComAnyLineIsConsole(), c.console) << c.setting;
  }
  // A copy of standard output has another number but refers to the same object, so comparing
  // descriptor numbers would miss it.
  int dupOfStdout = dup(1);
  setenv("ZEDEZU_COM7", ("fd:" + std::to_string(dupOfStdout)).c_str(), 1);
  EXPECT_TRUE(ComAnyLineIsConsole());
  close(dupOfStdout);
  close(sv[0]);
  close(sv[1]);
}

// A process that ends without closing its port (normally, or by a fatal
// signal) still leaves the line as it found it.
TEST_F(SerialTest, LineRestoredWhenProcessEndsWithoutClose) {
  for (bool crash : {false, true}) {
    SCOPED_TRACE(crash ? "abort" : "exit");
    Pty pty(1);
    // The parent keeps the master open, so the terminal and its settings outlast the child and can
    // be compared afterwards.
    struct termios2 before = SlaveTermios(pty.slave);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int result = 0;
      ComOpen(1, 19200, 2, 1, 7, result);
      // _exit skips the exit handlers. Its codes 3 and 4 tell a failed open and an open that
      // changed nothing from a failed restore.
      if (result != kComOk) _exit(3);
      struct termios2 now = SlaveTermios(pty.slave);
      if (SameTermios(now, before)) _exit(4);
      if (crash) abort();
      // exit, unlike _exit, runs the registered handlers, which are what puts the line back here.
      exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (crash) {
      // Restoring the line must not swallow the signal: the parent still has to see the child end
      // by SIGABRT.
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) << status;
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    EXPECT_TRUE(SameTermios(SlaveTermios(pty.slave), before));
  }
}

// ---- Telnet lines and lines the door connects to ----

const std::string kIac = "\xff";

// A telnet negotiation is three bytes: 0xFF, then a verb (0xFB will, 0xFC won't, 0xFD do, 0xFE
// don't), then the option number.
std::string Cmd(char verb, char option) { return kIac + verb + option; }

// Reads the peer until it holds `n` bytes, pumping the driver meanwhile.
std::string ReadPumping(int fd, size_t n) {
  std::string got;
  // Gives up after 2000 rounds with a millisecond between them, about two seconds, so missing
  // output fails the comparison and does not hang. More than n bytes may come back, as ReadAll
  // takes all that waits.
  for (int i = 0; i < 2000 && got.size() < n; ++i) {
    ComServicePump();
    got += ReadAll(fd);
    if (got.size() < n) usleep(1000);
  }
  return got;
}

TEST_F(SerialTest, TelnetLineNegotiatesAndTheRingsHoldDataBytesOnly) {
  int peer = SocketLine(1);
  setenv("ZEDEZU_COM1", (std::string(getenv("ZEDEZU_COM1")) + "+telnet").c_str(), 1);
  Open(1);
  // Five commands of three bytes: the driver offers echo (1), suppressed go-ahead (3) and binary
  // (0), and asks the client for the last two.
  EXPECT_EQ(ReadPumping(peer, 15), Cmd('\xfb', 1) + Cmd('\xfb', 3) + Cmd('\xfb', 0) +
                                       Cmd('\xfd', 3) + Cmd('\xfd', 0));
  int result = 0;
  // A request for an option that is not there, cut across reads, among keys.
  for (const std::string& piece : {std::string("a\xff"), std::string("\xfd"),
                                   std::string("\x1f" "b\r"), std::string("\n\xff"),
                                   std::string("\xff")}) {
    WriteAll(peer, piece);
    ComServicePump();
  }
  // The command is gone, the line feed after the carriage return is dropped, and the doubled 0xFF
  // has become a single data byte, although the pieces were cut in the middle of each.
  EXPECT_EQ(ComReadString(1, 100, result), "ab\r\xff");
  // Option 0x1F was requested with do and is not offered, so the answer is won't.
  EXPECT_EQ(ReadPumping(peer, 3), Cmd('\xfc', 0x1f));
  // 0xFF goes out doubled, however the line takes it.
  std::string out(3000, '\xff');
  ComSend(1, out + "z", result);
  ASSERT_EQ(result, kComOk);
  // Each of the 3000 bytes of 0xFF takes two on the wire, and the z takes one: 6001 in all.
  EXPECT_EQ(ReadPumping(peer, 6001), std::string(6000, '\xff') + "z");
  EXPECT_EQ(Pending(1), 0);
  close(peer);
}

TEST_F(SerialTest, PassiveTelnetLineRemovesCommandsAndSaysNothing) {
  int peer = SocketLine(1);
  setenv("ZEDEZU_COM1", (std::string(getenv("ZEDEZU_COM1")) + "+telnet-passive").c_str(), 1);
  Open(1);
  // A request to echo, which passive mode leaves unanswered, then a data byte, then the start of a
  // subnegotiation (0xFA) that is not closed yet.
  WriteAll(peer, Cmd('\xfd', 1) + "k" + kIac + "\xfa\x18");
  // An endless subnegotiation: nothing of it reaches the ring.
  std::string junk(4096, 'j');
  // Pushes up to a mebibyte through, far more than the receive ring could hold if any of it were
  // kept.
  for (int i = 0; i < 256; ++i) {
    send(peer, junk.data(), junk.size(), 0);
    ComServicePump();
  }
  EXPECT_EQ(RxCount(1), 1);
  // 0xF0 closes the subnegotiation, and the m behind it is data again.
  WriteAll(peer, kIac + "\xf0" "m");
  ComServicePump();
  int result = 0;
  EXPECT_EQ(ComReadString(1, 10, result), "km");
  ComSend(1, "\xff", result);
  // Passive mode only keeps the driver from negotiating; 0xFF in the output still has to be
  // doubled.
  EXPECT_EQ(ReadPumping(peer, 2), "\xff\xff");
  // Gives an unwanted answer time to arrive, as the check below expects silence.
  usleep(20000);
  ComServicePump();
  EXPECT_EQ(ReadAll(peer), "");
  close(peer);
}

// A listening socket of the test: a TCP port on 127.0.0.1 or a Unix path.
int Listener(sockaddr_storage* address, socklen_t* length, bool tcp, const std::string& path) {
  std::memset(address, 0, sizeof *address);
  int fd = socket(tcp ? AF_INET : AF_UNIX, SOCK_STREAM, 0);
  if (tcp) {
    auto* in = reinterpret_cast<sockaddr_in*>(address);
    in->sin_family = AF_INET;
    // The port number stays 0 from the memset, so the system picks a free one, and getsockname
    // below fetches it for the caller.
    in->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    *length = sizeof *in;
  } else {
    auto* un = reinterpret_cast<sockaddr_un*>(address);
    un->sun_family = AF_UNIX;
    std::strcpy(un->sun_path, path.c_str());
    *length = sizeof *un;
  }
  EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(address), *length), 0);
  EXPECT_EQ(listen(fd, 1), 0);
  getsockname(fd, reinterpret_cast<sockaddr*>(address), length);
  return fd;
}

TEST_F(SerialTest, ConnectedLinesCarryBytesAndTellWhyTheyFailed) {
  std::string path = "/tmp/zedezu-serial-test-" + std::to_string(getpid()) + ".sock";
  // bind fails on a path that already exists, so a socket left by an earlier run has to go first.
  unlink(path.c_str());
  for (bool tcp : {true, false}) {
    SCOPED_TRACE(tcp ? "tcp" : "unix");
    sockaddr_storage address;
    socklen_t length = 0;
    int listener = Listener(&address, &length, tcp, path);
    int port = ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
    std::string setting = tcp ? "tcp:127.0.0.1:" + std::to_string(port) : "unix:" + path;
    // Port 3 has no setting of its own in this test, so the caller line is what the open uses.
    ComSetCallerLine(ParseLineAddress(setting));
    Open(3);
    // The open has already succeeded by now: the system completes a connection to a listening
    // socket before anyone accepts it, so one thread can play both ends.
    int peer = accept(listener, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    fcntl(peer, F_SETFL, O_NONBLOCK);
    int result = 0;
    ComSend(3, "hello", result);
    EXPECT_EQ(ReadPumping(peer, 5), "hello");
    WriteAll(peer, "key");
    ComServicePump();
    EXPECT_EQ(ComReadString(3, 10, result), "key");
    ComClose(3, result);
    char end;
    // The descriptor does not block, so a line still open would give -1 here; 0 comes only with
    // the end.
    EXPECT_EQ(read(peer, &end, 1), 0);  // closed: the peer reads the end
    close(peer);
    close(listener);
    unlink(path.c_str());
    // Nobody listening now.
    ComOpen(3, 2400, 0, 1, 8, result);
    EXPECT_EQ(result, kComNoUart);
    // The message names the address without its kind, so 4 characters are cut for tcp: and 5 for
    // unix:. The reasons differ because the Unix path has been removed, while the TCP port merely
    // has no listener.
    EXPECT_EQ(ComLineOpenError(),
              "could not connect to " + setting.substr(tcp ? 4 : 5) + ": " +
                  (tcp ? "Connection refused" : "No such file or directory"));
  }
  ComSetCallerLine(ParseLineAddress(""));
}

TEST_F(SerialTest, TheCallersLineStandsInForEveryPortOrAddsTelnetToItsOwn) {
  int peer = SocketLine(2);
  // Copied into a string first, because the text getenv returns need not survive the unsetenv.
  std::string own = getenv("ZEDEZU_COM2");
  unsetenv("ZEDEZU_COM2");
  ComSetCallerLine(ParseLineAddress(own));
  Open(5);
  int result = 0;
  ComSend(5, "x", result);
  EXPECT_EQ(ReadPumping(peer, 1), "x");
  ComClose(5, result);
  // The variable's own suffix and the caller line's together: one telnet.
  setenv("ZEDEZU_COM5", (own + "+telnet-passive").c_str(), 1);
  // A caller line with a suffix and no address leaves the port its own line and only adds telnet
  // to it.
  ComSetCallerLine(ParseLineAddress("+telnet"));
  Open(5);
  // A greeting shows that the full form won over the variable's passive one, which would have sent
  // nothing.
  EXPECT_EQ(ReadPumping(peer, 15).substr(0, 3), Cmd('\xfb', 1));
  ComSetCallerLine(ParseLineAddress(""));
  close(peer);
}

}  // namespace
