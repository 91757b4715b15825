#include "devlib/process_exit.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

void LoseTheLine() { throw std::runtime_error("lost the line"); }

// The door's own handler of an exception nothing catches: the type and the
// message on standard error, then the abort (which puts the line back).
TEST(ProcessExitDeathTest, AnExceptionNothingCatchesIsToldThenAborts) {
  SetExitHook(nullptr);  // the door's ending, as the door has it
  EXPECT_DEATH([]() noexcept { LoseTheLine(); }(),
               "terminate called after throwing an instance of 'St13runtime_error'\n  what\\(\\):  lost the line");
}

}  // namespace
