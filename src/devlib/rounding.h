// Whole-number rounding and remainders as floor, llround, nearbyint and fmod
// give them, exact for every value, without the maths library: the door then
// links no libm, one library fewer to load and relocate at every start and
// none of its pages on every idle node.
#pragma once

#include <cmath>
#include <limits>

// floor(x) as a whole number; the lowest long long where it has none (NaN,
// infinite or out of range), as the conversion gives on this machine.
inline long long FloorOf(double x) {
  if (!(x > -0x1p63 && x < 0x1p63)) return std::numeric_limits<long long>::min();
  const long long t = static_cast<long long>(x);  // toward zero
  return static_cast<double>(t) > x ? t - 1 : t;
}

// llround(x): to the nearest whole number, halves away from zero; out of
// range as FloorOf.
inline long long RoundHalfAway(double x) {
  if (!(x > -0x1p63 && x < 0x1p63)) return std::numeric_limits<long long>::min();
  long long t = static_cast<long long>(x);
  const double rest = x - static_cast<double>(t);  // exact: t is within 1 of x
  if (rest >= 0.5) ++t;
  if (rest <= -0.5) --t;
  return t;
}

// nearbyint(x) in the default rounding mode: to the nearest whole number,
// halves to the even one, the sign of x kept (also on a zero).
inline double RoundHalfEven(double x) {
  if (!(std::fabs(x) < 0x1p52)) return x;  // whole already, or NaN or infinite
  // Near 2^52 a double's step is 1: the addition rounds x to a whole number.
  const double big = std::copysign(0x1p52, x);
  return std::copysign((x + big) - big, x);
}

// fmod(x, y) for y > 0: x less the most whole multiples of y that fit, with
// the sign of x; NaN for an x that is NaN or infinite. Long division by
// y * 2^k: each subtraction is exact, so the result is too.
inline double RemainderOf(double x, double y) {
  if (!std::isfinite(x)) return std::numeric_limits<double>::quiet_NaN();
  double rest = std::fabs(x);
  double step = y;
  while (step * 2 <= rest) step *= 2;
  for (; step >= y; step /= 2)
    if (rest >= step) rest -= step;
  return std::copysign(rest, x);
}
