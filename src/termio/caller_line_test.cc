#include "termio/caller_line.h"

#include <gtest/gtest.h>

#include "devlib/idle.h"
#include "records/kit_state.h"
#include "termio/key_wait.h"
#include "testsupport/session.h"

namespace {

int RemoteWaitingCount() {
  int count = 0;
  RemoteWaiting(count);
  return count;
}

TEST(Carrier, LossEndsWaitKeyAndLocalModeAlwaysHasCarrier) {
  {
    TestSession s(/*remote=*/true);
    s.CallerHangsUp();
    EXPECT_TRUE(EndsSession([] { WaitKey(kNoDeadline); }));
    EXPECT_EQ(inputState.hangUpFlag, 1);
  }
  TestSession s;
  int present = 0;
  CarrierPresent(present);
  EXPECT_EQ(present, 1);
  int count = -1;
  RemoteWaiting(count);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(RemoteKey(), "");
}

// However a board or a client passes Enter on, the door takes one CR.
TEST(CallerKeys, EnterInEveryFormIsOneCr) {
  struct Case {
    std::string bytes;
    std::string keys;
  } cases[] = {
      {"\r", "\r"},
      {"\n", "\r"},
      {"\r\n", "\r"},
      {std::string("\r\0", 2), "\r"},
      {"\n\n", "\r\r"},
      {"\r\r\n", "\r\r"},
      {"P\r\nQ", "P\rQ"},
      // A NUL or LF on its own (not after a CR) is still a key of its own.
      {std::string("a\0\n", 3), std::string("a\0\r", 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    TestSession s(/*remote=*/true);
    s.CallerSends(c.bytes);
    std::string keys;
    for (std::string key = RemoteKey(); !key.empty() || RemoteWaitingCount() > 0; key = RemoteKey())
      keys += key;
    EXPECT_EQ(keys, c.keys);
  }
}

}  // namespace
