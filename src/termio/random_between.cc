// The kit's random numbers.
#include "termio/random_between.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

#include "devlib/clock.h"

namespace {

uint64_t SplitMix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

uint64_t ProcessSalt() {
  static const uint64_t salt = [] {
    std::random_device rd;
    uint64_t s = (static_cast<uint64_t>(rd()) << 32) ^ rd();
    return s ^ static_cast<uint64_t>(
                   std::chrono::steady_clock::now().time_since_epoch().count());
  }();
  return salt;
}

uint64_t callCounter = 0;

}  // namespace

void RandomBetween(int low, int high, int& value) {
  // Reseeded on every call from the time of day, mixed with a salt drawn once
  // per process and a call counter: two calls in the same clock instant (or
  // under a clock that stands still) still give independent draws.
  double now = TheClock().SecondsSinceMidnight();
  uint64_t timeBits = 0;
  static_assert(sizeof timeBits == sizeof now);
  std::memcpy(&timeBits, &now, sizeof now);
  uint64_t seed = SplitMix(SplitMix(timeBits ^ ProcessSalt()) + ++callCounter);
  double r = static_cast<double>(seed >> 11) * 0x1.0p-53;  // 0 <= r < 1
  double span = static_cast<double>(high) - static_cast<double>(low);
  value = static_cast<int>(static_cast<double>(low) + std::floor(r * span));
}
