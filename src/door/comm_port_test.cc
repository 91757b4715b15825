/*
 * Drives OpenCommPort and CallerLine against the serial driver, with socket pairs or a
 * pseudo-terminal standing behind the COM ports. A test sets callerInfo and doorConfig, names the
 * line in ZEDEZU_COM<n>, opens the port the way start-up does, and then asks the driver which
 * address, rate and framing it holds. Failures are seen as the end of the session with a message
 * on the local screen. Driver state and environment outlive a single open, so tables of cases
 * reset the driver before each one.
 */
#include "door/comm_port.h"

#include <asm/termbits.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "devlib/serial.h"
#include "records/caller_info.h"
#include "records/door_config.h"
#include "testsupport/session.h"

namespace {

// The port opened as the start-up opens it: a failure ends the program.
void OpenAtStartup(const std::string& irq, const std::string& address) {
  std::string stop;
  if (!OpenCommPort(DropRead{irq, address}, &stop)) StopAtStartup(stop);
}

// Gives each test COM2 at 2400 with 8 data bits and a live socket behind it; tests change only
// what they are about.
class CommPortTest : public ::testing::Test {
 protected:
  // A local session, so the test decides which port opens and how.
  TestSession session_{/*remote=*/false};

  void SetUp() override {
    callerInfo.rate = 2400;
    callerInfo.commPort = 2;
    callerInfo.dataBits = 8;
    LineOnPort(2);
  }
  // The driver is reset before the variables and the peer sockets go, so no port is still open on
  // a pair when its other end closes.
  void TearDown() override {
    ComResetForTests();
    for (int p = 1; p <= 4; ++p) unsetenv(("ZEDEZU_COM" + std::to_string(p)).c_str());
    for (int fd : peers_) close(fd);
  }
  // The test keeps sv[0] in peers_ and closes it in TearDown; sv[1] is only named to the driver as
  // "fd:<n>". A second call for the same port overwrites the variable, while the earlier peer
  // stays in the list.
  void LineOnPort(int port) {
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    peers_.push_back(sv[0]);
    setenv(("ZEDEZU_COM" + std::to_string(port)).c_str(), ("fd:" + std::to_string(sv[1])).c_str(),
           1);
  }
  struct Params {
    int rate, parity, stopBits, dataBits, result;
  };
  // The result field tells whether the port is open at all: kComNotOpen after a refused start,
  // kComOk otherwise.
  Params Opened(int port) {
    Params p{};
    ComGetParams(port, p.rate, p.parity, p.stopBits, p.dataBits, p.result);
    return p;
  }
  bool ScreenShows(const std::string& text) {
    for (int row = 1; row <= 23; ++row)
      if (session_.ScreenRow(row).find(text) != std::string::npos) return true;
    return false;
  }
  std::vector<int> peers_;
};

// OpenCommPort calls ComSetAddress only when both numbers are nonzero, so a lone IRQ, a lone
// address or IRQ=0 leaves COM2 at 0x2F8 and 3. For "ADDR=&H2E8" the first five characters are
// dropped and "&H2E8" is read as 2*256 + 14*16 + 8 = 744.
TEST_F(CommPortTest, AddressAndIrqOverridesOnlyTogether) {
  struct Case {
    const char* irq;
    const char* address;
    int base, irqLine;
  } cases[] = {{"IRQ=5", "ADDR=&H2E8", 744, 5},
               {"IRQ=5", "", 0x2F8, 3},
               {"", "ADDR=&H2E8", 0x2F8, 3},
               {"IRQ=7", "ADDR=&h3e8", 0x3E8, 7},
               {"IRQ=0", "ADDR=&H2E8", 0x2F8, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.irq) + " " + c.address);
    ComResetForTests();
    LineOnPort(2);
    EXPECT_FALSE(EndsSession([&] { OpenAtStartup(c.irq, c.address); }));
    int base = 0, irq = 0, result = 0;
    ComGetAddress(2, base, irq, result);
    EXPECT_EQ(base, c.base);
    EXPECT_EQ(irq, c.irqLine);
    EXPECT_EQ(Opened(2).result, kComOk);
  }
}

TEST_F(CommPortTest, RefusedOverrideEndsTheDoor) {
  int code = -1;
  // 16 is nonzero, so it reaches ComSetAddress and is refused there. OpenCommPort returns before
  // ComOpen, which is why the port is not open and the base is unchanged; the door still ends with
  // code 0.
  EXPECT_TRUE(EndsSession([] { OpenAtStartup("IRQ=16", "ADDR=&H2E8"); }, &code));
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(ScreenShows("Not able to set new IRQ and Address"));
  EXPECT_EQ(Opened(2).result, kComNotOpen);
  int base = 0, irq = 0, result = 0;
  ComGetAddress(2, base, irq, result);
  EXPECT_EQ(base, 0x2F8);
}

TEST_F(CommPortTest, RateWordAndFraming) {
  struct Case {
    // A nonzero locked rate replaces callerInfo.rate itself, and callerRate is what must stand
    // there afterwards.
    int32_t rate, locked;
    int dataBits;
    // The rate is the driver's word, not the caller's: 38400 becomes -384, and 65536 + 9600 keeps
    // its low 16 bits, 9600, while callerInfo.rate stays whole. Seven data bits bring parity 2
    // with them.
    Params want;
    int32_t callerRate;
  } cases[] = {
      {2400, 0, 8, {2400, 0, 1, 8, kComOk}, 2400},
      {14400, 0, 8, {14400, 0, 1, 8, kComOk}, 14400},
      {2400, 38400, 8, {-384, 0, 1, 8, kComOk}, 38400},
      {57600, 0, 8, {-576, 0, 1, 8, kComOk}, 57600},
      {9600, 115200, 8, {-1152, 0, 1, 8, kComOk}, 115200},
      {2400, 0, 7, {2400, 2, 1, 7, kComOk}, 2400},
      {65536 + 9600, 0, 8, {9600, 0, 1, 8, kComOk}, 65536 + 9600},  // the low 16 bits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    ComResetForTests();
    LineOnPort(2);
    callerInfo.rate = c.rate;
    callerInfo.dataBits = c.dataBits;
    doorConfig.lockedRate = c.locked;
    EXPECT_FALSE(EndsSession([] { OpenAtStartup("", ""); }));
    Params got = Opened(2);
    EXPECT_EQ(got.result, c.want.result);
    EXPECT_EQ(got.rate, c.want.rate);
    EXPECT_EQ(got.parity, c.want.parity);
    EXPECT_EQ(got.stopBits, c.want.stopBits);
    EXPECT_EQ(got.dataBits, c.want.dataBits);
    EXPECT_EQ(callerInfo.rate, c.callerRate);
  }
}

// No line is chosen by option or drop file here, so a rate the driver does not take is an error
// instead of being replaced by 38400.
TEST_F(CommPortTest, FailedOpenEndsTheDoorWithTheDriversCode) {
  struct Case {
    int32_t rate;
    double port;
    const char* text;
  } cases[] = {{0, 2, "Error -2 opening comm port"},
               {2500, 2, "Error -2 opening comm port"},
               {2400, 0, "Error -1 opening comm port"},
               {2400, 3, "Error -9 opening comm port"}};  // nothing behind COM3
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ComResetForTests();
    ResetDoorForTests();
    unsetenv("ZEDEZU_COM3");
    int result = 0;
    ComSetAddress(3, 0x1234, 4, result);
    callerInfo.rate = c.rate;
    callerInfo.commPort = c.port;
    int code = -1;
    EXPECT_TRUE(EndsSession([] { OpenAtStartup("", ""); }, &code));
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(ScreenShows(c.text));
  }
  // With MSG_DONTWAIT, recv gives -1 when nothing is waiting and 0 when the other end is closed; a
  // positive count would mean that the error text had reached the caller.
  for (int fd : peers_) {
    char buf[16];
    EXPECT_LE(recv(fd, buf, sizeof buf, MSG_DONTWAIT), 0) << "nothing goes to the caller";
  }
}

// On a terminal line CTS flow is on after the set-up.
TEST_F(CommPortTest, CtsFlowIsOnAfterOpening) {
  // A socket has no terminal settings to inspect, so a pseudo-terminal replaces the one from
  // SetUp. O_NOCTTY keeps it from becoming the test's controlling terminal.
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  grantpt(master);
  unlockpt(master);
  std::string slave = ptsname(master);
  setenv("ZEDEZU_COM2", slave.c_str(), 1);
  EXPECT_FALSE(EndsSession([] { OpenAtStartup("", ""); }));
  // The settings belong to the terminal and not to one descriptor, so a second open of the same
  // slave shows what the driver set.
  int fd = open(slave.c_str(), O_RDWR | O_NOCTTY);
  struct termios2 t {};
  ASSERT_EQ(ioctl(fd, TCGETS2, &t), 0);
  EXPECT_TRUE(t.c_cflag & CRTSCTS);
  EXPECT_EQ(t.c_ospeed, 2400u);
  close(fd);
  ComResetForTests();
  close(master);
}

}  // namespace

namespace {

TEST_F(CommPortTest, TheCallersLineFromTheOptionsTheDropFileAndTelnetOrRaw) {
  struct Case {
    const char* option;
    const char* dropLine;
    bool dropTelnet;
    // 1 forces full telnet, 0 leaves it to the drop file's flag, and -1 leaves the line plain even
    // with that flag set. The flag counts only for the drop file's own line: the tcp: option gets
    // no suffix although dropTelnet is true.
    int telnet;
    const char* setting;
  } cases[] = {
      {"", "", false, 0, ""},
      {"stdio", "", false, 0, "stdio"},
      {"", "", false, 1, "+telnet"},  // the port's own line, with telnet
      {"fd:5", "", false, 1, "fd:5+telnet"},
      {"", "fd:7", true, 0, "fd:7+telnet-passive"},
      {"", "fd:7", true, 1, "fd:7+telnet"},
      {"", "fd:7", true, -1, "fd:7"},
      {"tcp:127.0.0.1:23", "fd:7", true, 0, "tcp:127.0.0.1:23"},
      {"", "stdio", false, 0, "stdio"},
  };
  // CallerLine reads nothing but these four fields, so no port has to be opened and each case sets
  // them all.
  for (const Case& c : cases) {
    doorConfig.lineOption = ParseLineAddress(c.option);
    doorConfig.dropLine = c.dropLine;
    doorConfig.dropLineTelnet = c.dropTelnet;
    doorConfig.telnetOption = c.telnet;
    EXPECT_EQ(CallerLine().written, c.setting) << c.option << " / " << c.dropLine;
  }
}

TEST_F(CommPortTest, AChosenLineOpensWhateverRateTheDropFileGives) {
  // The socket moves from the variable to the line option, and the variable is then removed, so
  // the open can succeed only through the option.
  doorConfig.lineOption = ParseLineAddress(getenv("ZEDEZU_COM2"));
  unsetenv("ZEDEZU_COM2");
  callerInfo.rate = 0;
  callerInfo.commPort = 2;
  OpenAtStartup("", "");
  // Rate 0 is not valid for the driver, so the chosen line is opened with the word for 38400,
  // -384; callerInfo.rate keeps its 0.
  EXPECT_EQ(Opened(2).rate, -384);
  EXPECT_EQ(callerInfo.rate, 0);
}

}  // namespace
