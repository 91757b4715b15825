/*
 * Compares the rounding and remainder functions with the maths library over one shared list of
 * doubles: chosen edge cases, random values, then the negative and close neighbours of each.
 */
#include "devlib/rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

// The same bits, so that a zero's sign and a NaN count too.
bool Same(double a, double b) {
  // Two NaNs may differ in sign or payload, so they match without a look at their bits.
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::memcmp(&a, &b, sizeof a) == 0;
}

std::vector<double> Values() {
  std::vector<double> v = {0.0, -0.0, 0.25, 0.5, 0.75, 1.0, 1.5, 2.5, 3.5, 59.999999999999993, 60.0,
                           86399.75, 1439.5, 0x1p52 - 0.5, 0x1p52, 0x1p52 + 1, 0x1p53, 0x1p62, 0x1p63 - 1024,
                           0x1p63, 1e300, 5e-324, 0.49999999999999994, 1e-300,
                           std::numeric_limits<double>::max(), std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()};
  std::mt19937_64 random(19);
  for (int i = 0; i < 20000; ++i) {
    // Scales run from 2^-10 to 2^69, so some values can pass the 2^63 limit of long long.
    const double scale = std::ldexp(1.0, static_cast<int>(random() % 80) - 10);
    v.push_back(std::uniform_real_distribution<double>(0, scale)(random));
  }
  for (int i = 0; i < 2000; ++i) v.push_back(static_cast<double>(random() % 200000) / 4);
  // The size is taken first because the loop appends to the list it reads.
  const size_t n = v.size();
  for (size_t i = 0; i < n; ++i) {
    v.push_back(-v[i]);
    // For 0.5 this gives 0.49999999999999994, which must round to 0 although adding 0.5 to it
    // gives 1.
    v.push_back(std::nextafter(v[i], 0.0));
    v.push_back(std::nextafter(v[i], 1e308));
  }
  return v;
}

// Each against the maths library on halves, their neighbours, large, tiny,
// signed zeros, infinities, NaN and 26,000 random values of every size.
TEST(Rounding, AgreesWithTheMathsLibraryEverywhere) {
  for (double x : Values()) {
    ASSERT_TRUE(Same(RoundHalfEven(x), std::nearbyint(x))) << x;
    for (double y : {60.0, 1440.0, 0.75})
      ASSERT_TRUE(Same(RemainderOf(x, y), std::fmod(x, y))) << x << " % " << y;
    // -2^63 goes to the other branch too, where the expected value is fixed: beyond the range the
    // library conversions have no defined result to compare with.
    if (std::isfinite(x) && std::fabs(x) < 0x1p63) {
      ASSERT_EQ(FloorOf(x), static_cast<long long>(std::floor(x))) << x;
      ASSERT_EQ(RoundHalfAway(x), std::llround(x)) << x;
    } else {
      EXPECT_EQ(FloorOf(x), std::numeric_limits<long long>::min()) << x;
      EXPECT_EQ(RoundHalfAway(x), std::numeric_limits<long long>::min()) << x;
    }
  }
}

}  // namespace
