#include "termio/key_wait.h"

#include <gtest/gtest.h>

#include <string>

#include "devlib/console.h"
#include "devlib/idle.h"
#include "records/caller_info.h"
#include "records/door_config.h"
#include "records/kit_state.h"
#include "testsupport/scripted_clock.h"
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

}  // namespace
