#include "devlib/idle.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "devlib/clock.h"
#include "devlib/serial.h"

namespace {

class IdleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ComResetForTests();
    ClearHangupSignal();
  }
  void TearDown() override {
    ComResetForTests();
    ClearHangupSignal();
    unsetenv("ZEDEZU_COM1");
    SetClock(nullptr);
    if (peer_ >= 0) close(peer_);
  }
  // Port 1 on a socketpair; the test keeps the caller's end.
  void OpenLine(int sendBuffer = 0) {
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    if (sendBuffer > 0) setsockopt(sv[1], SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
    peer_ = sv[0];
    fcntl(peer_, F_SETFL, O_NONBLOCK);
    setenv("ZEDEZU_COM1", ("fd:" + std::to_string(sv[1])).c_str(), 1);
    int result = 1;
    ComOpen(1, 2400, 0, 1, 8, result);
    ASSERT_EQ(result, kComOk);
  }
  int RxCount() {
    int count = 0, result = 0;
    ComRxCount(1, count, result);
    return count;
  }
  int Pending() {
    int sent = 0, pending = 0, result = 0;
    ComTxStatus(1, sent, pending, result);
    return pending;
  }
  int peer_ = -1;
};

TEST_F(IdleTest, NothingHappensSoTheFakeClockReachesTheDeadline) {
  FakeClock clock(2026, 1, 1, 0);
  SetClock(&clock);
  OpenLine();
  double start = clock.MonotonicSeconds();
  long wakes = IdleWakeCount();
  IdleWait(start + 30);
  EXPECT_DOUBLE_EQ(clock.MonotonicSeconds(), start + 30);
  EXPECT_EQ(IdleWakeCount(), wakes + 1);
}

TEST_F(IdleTest, AByteFromTheCallerEndsTheWaitWithoutTimePassing) {
  FakeClock clock(2026, 1, 1, 0);
  SetClock(&clock);
  OpenLine();
  double start = clock.MonotonicSeconds();
  ASSERT_EQ(write(peer_, "k", 1), 1);
  IdleWait(start + 30);
  EXPECT_EQ(clock.MonotonicSeconds(), start);
  EXPECT_EQ(RxCount(), 1);
}

TEST_F(IdleTest, BytesThatDoNotFitTheRingAreNoNewsButAHangupStillIs) {
  FakeClock clock(2026, 1, 1, 0);
  SetClock(&clock);
  OpenLine();
  int result = 0;
  ComSetBufferSplit(1, kComMinRing, result);
  ASSERT_EQ(write(peer_, std::string(200, 'k').data(), 200), 200);
  EXPECT_EQ(RxCount(), kComMinRing);
  double start = clock.MonotonicSeconds();
  long wakes = IdleWakeCount();
  IdleWait(start + 30);  // the rest waits in the kernel: sleep on, do not spin
  EXPECT_DOUBLE_EQ(clock.MonotonicSeconds(), start + 30);
  EXPECT_EQ(IdleWakeCount(), wakes + 1);
  close(peer_);
  peer_ = -1;
  IdleWait(kNoDeadline);
  EXPECT_TRUE(ComCarrierLost(1));
}

TEST_F(IdleTest, RealClockSleepsUntilTheDeadline) {
  OpenLine();
  double deadline = TheClock().MonotonicSeconds() + 0.03;
  while (TheClock().MonotonicSeconds() < deadline) IdleWait(deadline);
  EXPECT_GE(TheClock().MonotonicSeconds(), deadline);
  EXPECT_EQ(RxCount(), 0);
}

TEST_F(IdleTest, PendingOutputLeavesAsTheLineTakesIt) {
  FakeClock clock(2026, 1, 1, 0);
  SetClock(&clock);
  OpenLine(/*sendBuffer=*/2048);
  std::string text;
  for (int i = 0; i < 8000; ++i) text.push_back(static_cast<char>('a' + i % 26));
  int result = 0;
  ComSend(1, text, result);
  ASSERT_EQ(result, kComOk);
  ASSERT_GT(Pending(), 0);
  std::string got;
  double start = clock.MonotonicSeconds();
  for (int round = 0; round < 1000 && got.size() < text.size(); ++round) {
    char buf[1024];
    ssize_t n;
    while ((n = read(peer_, buf, sizeof buf)) > 0) got.append(buf, static_cast<size_t>(n));
    // Room on the line wakes the wait: no time passes.
    if (Pending() > 0) IdleWait(start + 30);
  }
  EXPECT_EQ(got, text);
  EXPECT_EQ(clock.MonotonicSeconds(), start);
}

// A sender waiting for room: the wait's own first pump empties the ring (the
// caller's XON releases it), so the wait returns instead of sleeping on a
// line with nothing left to send.
TEST_F(IdleTest, RoomMadeByTheFirstPumpEndsTheWait) {
  FakeClock clock(2026, 1, 1, 0);
  SetClock(&clock);
  OpenLine();
  int result = 0;
  ComXonXoff(1, true, result);
  ASSERT_EQ(write(peer_, "\x13", 1), 1);
  ComServicePump();
  ComSend(1, "held", result);
  ASSERT_EQ(Pending(), 4);
  ASSERT_EQ(write(peer_, "\x11", 1), 1);
  double start = clock.MonotonicSeconds();
  IdleWait(start + 30);
  EXPECT_EQ(Pending(), 0);
  EXPECT_EQ(clock.MonotonicSeconds(), start);
}

// A nap lasts real time even on a substituted clock, which it leaves alone,
// and a caller's byte still ends it at once.
TEST_F(IdleTest, ANapSleepsRealTimeAndTheLineIsStillServed) {
  FakeClock clock(2026, 1, 1, 0);
  SetClock(&clock);
  OpenLine();
  const double fakeStart = clock.MonotonicSeconds();
  const auto realStart = std::chrono::steady_clock::now();
  IdleNap(20);
  EXPECT_GE(std::chrono::steady_clock::now() - realStart, std::chrono::milliseconds(20));
  EXPECT_EQ(clock.MonotonicSeconds(), fakeStart);
  ASSERT_EQ(write(peer_, "k", 1), 1);
  IdleNap(10000);
  EXPECT_LT(std::chrono::steady_clock::now() - realStart, std::chrono::seconds(5));
  EXPECT_EQ(RxCount(), 1);
}

TEST_F(IdleTest, PacingDeadlineWakesTheWait) {
  FakeClock clock(2026, 1, 1, 0);
  SetClock(&clock);
  OpenLine();
  int result = 0;
  ComSetPacing(1, 1, result);  // 2 ticks
  ComSend(1, "ab", result);
  ComServicePump();  // the first byte leaves at once
  char buf[4];
  ASSERT_EQ(read(peer_, buf, sizeof buf), 1);
  double start = clock.MonotonicSeconds();
  IdleWait(kNoDeadline);
  EXPECT_NEAR(clock.MonotonicSeconds() - start, 2 / 18.2, 1e-3);
  EXPECT_EQ(read(peer_, buf, sizeof buf), 1);
  EXPECT_EQ(buf[0], 'b');
}

TEST_F(IdleTest, HangupSignalWakesAWaitWithoutDeadline) {
  OpenLine();
  InstallProcessSignals();
  // Arrives before the wait sleeps: the wake-up pipe still ends it at once.
  raise(SIGHUP);
  IdleWait(kNoDeadline);
  EXPECT_TRUE(HangupSignalled());
  EXPECT_TRUE(ComCarrierLost(1));
  ClearHangupSignal();
  EXPECT_FALSE(ComCarrierLost(1));
}

TEST_F(IdleTest, CallerHangingUpWakesAWaitWithoutDeadline) {
  OpenLine();
  close(peer_);
  peer_ = -1;
  IdleWait(kNoDeadline);
  EXPECT_TRUE(ComCarrierLost(1));
  // The line is out of the poll set now, so further waits sleep normally.
  struct pollfd set[4];
  EXPECT_EQ(ComPollSet(set, 4), 0);
}

}  // namespace
