// A fake clock that runs scripted steps as the door's idle wait lets time
// pass: each step (a caller's bytes, a sysop's key, a hang-up) fires the
// first time the wait wakes at or after its moment. So a test can say "the
// sysop presses F5 after 290 seconds" and the door meets it mid-wait.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "devlib/clock.h"

class ScriptedClock : public FakeClock {
 public:
  // Starts where TestSession's own clock starts (12:00:00 on 12-22-2026) and
  // becomes the door's clock until it goes out of scope.
  ScriptedClock() : FakeClock(2026, 12, 22, 12 * 3600.0) {
    start_ = MonotonicSeconds();
    SetClock(this);
  }
  ~ScriptedClock() override { SetClock(nullptr); }
  ScriptedClock(const ScriptedClock&) = delete;
  ScriptedClock& operator=(const ScriptedClock&) = delete;

  // Seconds on the monotonic clock since the script began.
  double Elapsed() { return MonotonicSeconds() - start_; }
  // Runs step once the wait wakes `atSeconds` or later after the start.
  void At(double atSeconds, std::function<void()> step) {
    steps_.push_back({start_ + atSeconds, std::move(step)});
  }

  // The wait never sleeps past the next step.
  int PollBudgetMs(double monotonicDeadline) override {
    if (next_ < steps_.size()) {
      double at = steps_[next_].first;
      if (monotonicDeadline < 0 || at < monotonicDeadline) monotonicDeadline = at;
    }
    return FakeClock::PollBudgetMs(monotonicDeadline);
  }

  void AfterPoll(bool wokeByEvent) override {
    FakeClock::AfterPoll(wokeByEvent);
    // A step may move the clock; steps run in the order they were given.
    while (next_ < steps_.size() && MonotonicSeconds() >= steps_[next_].first) {
      steps_[next_++].second();
    }
  }

 private:
  double start_ = 0;
  size_t next_ = 0;
  std::vector<std::pair<double, std::function<void()>>> steps_;
};
