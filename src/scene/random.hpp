// Reproducible randomness for the sky: a stateless hash of two integers and a
// small seeded xorshift generator.
#pragma once

#include <cmath>
#include <cstdint>

namespace brisel {

struct SeededRandom {
  std::uint64_t state;

  // A zero seed would lock xorshift at zero, so it becomes 0xDEADBEEF.
  explicit SeededRandom(std::uint64_t seed) : state(seed == 0 ? 0xDEADBEEFull : seed) {}
  // The next value in [0, 1).
  double next() {
    std::uint64_t s = state;
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    state = s;
    return static_cast<double>(s >> 11) / 9007199254740992.0;
  }
};

// A value in [0, 1) for (a, b): by convention a particle or time-slot index
// and a per-property channel number.
inline double rnd(std::int64_t a, std::int64_t b) {
  std::uint64_t h =
      static_cast<std::uint64_t>(a) * 0x2545F491ull + static_cast<std::uint64_t>(b) * 0x9E3779B1ull + 0x632BE5ABull;
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 33;
  return static_cast<double>(h >> 11) / 9007199254740992.0;
}

// x − floor(x), in [0, 1).
inline double frac(double x) {
  double f = x - std::floor(x);
  // A tiny negative x gives 1 after rounding; keep the promise of [0, 1).
  return f < 1 ? f : 0;
}

// The integer part of a count or slot number, towards zero. Not-a-number
// gives 0 and values beyond ±2^62 stop there, so odd times or intensities
// cannot make the conversion undefined.
inline std::int64_t wholePart(double x) {
  constexpr double limit = 4611686018427387904.0;  // 2^62
  if (!(x == x)) return 0;
  return static_cast<std::int64_t>(x < -limit ? -limit : x > limit ? limit : x);
}

}  // namespace brisel
