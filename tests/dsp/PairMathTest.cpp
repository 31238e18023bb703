// Lane exp and log: agreement with the library functions over the ranges the clip curve uses and beyond.
#include "PairMath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(PairMath, ExpAgreesWithTheLibraryToAFewUnitsInTheLastPlace) {
  for (double x = -700.0; x <= 700.0; x += 0.0137) {
    const dsp::Pair y = dsp::ExpPair(dsp::Pair{x, -x / 3.0});
    ASSERT_NEAR(y[0], std::exp(x), 5e-16 * std::exp(x)) << x;
    ASSERT_NEAR(y[1], std::exp(-x / 3.0), 5e-16 * std::exp(-x / 3.0)) << x;
  }
  const dsp::Pair exact = dsp::ExpPair(dsp::Pair{0.0, 1.0});
  EXPECT_EQ(exact[0], 1.0);
  EXPECT_NEAR(exact[1], 2.718281828459045, 4e-16);
}

TEST(PairMath, LogAgreesWithTheLibraryInAbsoluteAndRelativeTerms) {
  int i = 0;
  for (double x = 1e-300; x < 1e300; x *= 1.0013, ++i) {
    const double nearOne = 1.0 + std::ldexp(i % 2 ? 1.0 : -1.0, -1 - i % 52); // where ln is tiny
    const dsp::Pair y = dsp::LogPair(dsp::Pair{x, nearOne});
    ASSERT_NEAR(y[0], std::log(x), 3e-16 * std::max(1.0, std::fabs(std::log(x)))) << x;
    ASSERT_NEAR(y[1], std::log(nearOne), 3e-16 * std::max(1.0, std::fabs(std::log(nearOne)))) << nearOne;
  }
  const dsp::Pair exact = dsp::LogPair(dsp::Pair{1.0, 2.0});
  EXPECT_EQ(exact[0], 0.0);
  EXPECT_NEAR(exact[1], 0.6931471805599453, 2e-16);
}

} // namespace
