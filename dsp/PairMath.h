// Natural exp and log on two or four doubles at once, for the drive stage's clip curve, which would otherwise
// spend most of its time in four library calls per clipped value.
#pragma once

#include <cstdint>

// Four-lane vectors pass only between always-inlined functions and builtins (never std::bit_cast, a real
// call at -O0), so the note that their calling convention differs without AVX concerns no real call.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace dsp {

// Two lanes in one SSE2 register, four in one AVX register or two SSE2 ones (GCC and Clang vector extension);
// arithmetic works lane by lane, so every lane gets the same bits whatever the width.
using Pair = double __attribute__((vector_size(16)));
using PairBits = std::int64_t __attribute__((vector_size(16)));
using Quad = double __attribute__((vector_size(32)));
using QuadBits = std::int64_t __attribute__((vector_size(32)));

template <typename Lanes>
struct LaneBitsOf;
template <>
struct LaneBitsOf<Pair> {
  using Type = PairBits;
};
template <>
struct LaneBitsOf<Quad> {
  using Type = QuadBits;
};
template <typename Lanes>
using LaneBits = typename LaneBitsOf<Lanes>::Type;

// e^x for |x| <= 700, within about 2 units in the last place: x = k ln 2 + r with |r| <= ln 2 / 2 (ln 2 in
// two parts, so k ln2Hi is exact), then the Taylor series of e^r to r^13 by Estrin's scheme, scaled by 2^k.
template <typename Lanes>
[[gnu::always_inline]] inline Lanes ExpLanes(Lanes x) noexcept {
  using Bits = LaneBits<Lanes>;
  constexpr double kLog2e = 1.4426950408889634074;
  constexpr double kLn2Hi = 6.93147180369123816490e-01;
  constexpr double kLn2Lo = 1.90821492927058770002e-10;
  constexpr double kRoundingShift = 0x1.8p52; // adding it rounds to an integer
  const Lanes k = (x * kLog2e + kRoundingShift) - kRoundingShift;
  const Lanes r = (x - k * kLn2Hi) - k * kLn2Lo;

  const Lanes r2 = r * r;
  const Lanes r4 = r2 * r2;
  const Lanes r8 = r4 * r4;
  const Lanes q0 = (1.0 + r) + (1.0 / 2 + r * (1.0 / 6)) * r2;
  const Lanes q1 = (1.0 / 24 + r * (1.0 / 120)) + (1.0 / 720 + r * (1.0 / 5040)) * r2;
  const Lanes q2 = (1.0 / 40320 + r * (1.0 / 362880)) + (1.0 / 3628800 + r * (1.0 / 39916800)) * r2;
  const Lanes q3 = 1.0 / 479001600 + r * (1.0 / 6227020800);
  const Lanes series = (q0 + q1 * r4) + (q2 + q3 * r4) * r8;

  const Bits scaleBits = (__builtin_convertvector(k, Bits) + 1023) << 52;
  return series * __builtin_bit_cast(Lanes, scaleBits);
}

inline Pair ExpPair(Pair x) noexcept { return ExpLanes(x); }

// ln x for positive, normal, finite x, within about 2e-16 absolute for x near 1 and 2 units in the last
// place elsewhere: x = 2^e m with sqrt(1/2) <= m < sqrt(2), ln m = 2 atanh(s) with s = (m - 1) / (m + 1),
// whose odd series in s (|s| <= 0.172) is summed to s^23 by Estrin's scheme.
template <typename Lanes>
[[gnu::always_inline]] inline Lanes LogLanes(Lanes x) noexcept {
  using Bits = LaneBits<Lanes>;
  constexpr double kLn2Hi = 6.93147180369123816490e-01;
  constexpr double kLn2Lo = 1.90821492927058770002e-10;
  constexpr double kSqrt2 = 1.41421356237309504880;
  const Bits bits = __builtin_bit_cast(Bits, x);
  Bits exponent = (bits >> 52) - 1023;
  Lanes m = __builtin_bit_cast(Lanes, (bits & 0x000FFFFFFFFFFFFF) | 0x3FF0000000000000);
  const Bits high = m > kSqrt2; // -1 where true
  m = high ? m * 0.5 : m;
  exponent -= high;

  const Lanes s = (m - 1.0) / (m + 1.0);
  const Lanes z = s * s;
  const Lanes z2 = z * z;
  const Lanes z4 = z2 * z2;
  const Lanes z8 = z4 * z4;
  const Lanes q0 = (1.0 + z * (1.0 / 3)) + (1.0 / 5 + z * (1.0 / 7)) * z2;
  const Lanes q1 = (1.0 / 9 + z * (1.0 / 11)) + (1.0 / 13 + z * (1.0 / 15)) * z2;
  const Lanes q2 = (1.0 / 17 + z * (1.0 / 19)) + (1.0 / 21 + z * (1.0 / 23)) * z2;
  const Lanes series = (q0 + q1 * z4) + q2 * z8;

  const Lanes e = __builtin_convertvector(exponent, Lanes);
  return e * kLn2Hi + (e * kLn2Lo + (s + s) * series);
}

inline Pair LogPair(Pair x) noexcept { return LogLanes(x); }

} // namespace dsp
