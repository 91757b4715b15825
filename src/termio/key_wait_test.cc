#include "termio/key_wait.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "devlib/console.h"
#include "devlib/idle.h"
#include "devlib/serial.h"
#include "records/caller_info.h"
#include "records/door_config.h"
#include "records/kit_state.h"
#include "testsupport/scripted_clock.h"
#include "termio/output.h"
#include "testsupport/session.h"

namespace {

TEST(GetKey, LocalKeyWinsAndTheCallersByteWaits) {
  TestSession s(/*remote=*/true);
  s.CallerSends("c");
  s.SysopTypes("s");
  EXPECT_EQ(GetKey(), "s");
  EXPECT_EQ(GetKey(), "c");
  EXPECT_EQ(GetKey(), "");
  EXPECT_EQ(inputState.inputBuffer, "");
}

TEST(GetKey, ExtendedKeysPassThroughUntouched) {
  TestSession s;
  s.SysopTypes(ExtendedKey(kScanF8));
  EXPECT_EQ(GetKey(), ExtendedKey(kScanF8));
  EXPECT_EQ(callerInfo.rate, 1);
}

TEST(WaitKey, SleepsUntilTheKeyOrTheDeadline) {
  TestSession s(/*remote=*/true);
  ScriptedClock clock;
  kitTexts.closingLine1 = "Bye";  // a goodbye without pauses
  clock.At(42, [&] { s.CallerSends("g"); });
  long wakes = IdleWakeCount();
  EXPECT_EQ(WaitKey(clock.MonotonicSeconds() + 60), "g");
  EXPECT_DOUBLE_EQ(clock.Elapsed(), 42);
  EXPECT_LT(IdleWakeCount() - wakes, 5);  // slept, did not spin
  EXPECT_EQ(WaitKey(clock.MonotonicSeconds() + 60), "");
  EXPECT_DOUBLE_EQ(clock.Elapsed(), 102);
}

// A key as a prompt takes it: one read; the answer, drawn by several prints
// (a colour, a cell, another colour and text), leaves in one write when the
// next wait for a key begins.
TEST(WaitForKey, AKeyCostsOneReadAndItsAnswerOfSeveralPrintsOneWrite) {
  TestSession s(/*remote=*/true);
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds), 0);  // each write arrives apart
  int result = 0;
  ComClose(1, result);
  setenv("ZEDEZU_COM1", ("fd:" + std::to_string(fds[1])).c_str(), 1);
  ComOpen(1, 2400, 0, 1, 8, result);
  ASSERT_EQ(result, kComOk);
  ASSERT_EQ(write(fds[0], "B", 1), 1);
  const long reads = ComLineReads();
  KeyWaitLive live;
  EXPECT_EQ(WaitForKey(kNoDeadline, live).key, "B");
  EXPECT_EQ(ComLineReads() - reads, 1);

  PrintMessage("   \xdc\xdc\xdc   ", 0, 0, 9);
  PrintText("@X0C * @X07done", 0);
  char buf[256];
  EXPECT_EQ(recv(fds[0], buf, sizeof buf, MSG_DONTWAIT), -1);  // nothing has left yet
  KeyWaitLive next;
  EXPECT_EQ(WaitForKey(TheClock().MonotonicSeconds() + 1, next).key, "");
  const ssize_t n = recv(fds[0], buf, sizeof buf, MSG_DONTWAIT);
  ASSERT_GT(n, 0);
  EXPECT_EQ(VisibleText(std::string(buf, static_cast<size_t>(n))), "   \xdc\xdc\xdc    * done");
  EXPECT_EQ(recv(fds[0], buf, sizeof buf, MSG_DONTWAIT), -1);
  ComClose(1, result);
  close(fds[0]);
}

}  // namespace
