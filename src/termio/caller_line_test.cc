#include "termio/caller_line.h"

#include <gtest/gtest.h>

#include "devlib/idle.h"
#include "records/kit_state.h"
#include "termio/key_wait.h"
#include "testsupport/session.h"

namespace {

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

}  // namespace
