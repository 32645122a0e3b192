/*
 * Checks that Random repeats its sequence from a seed or a saved state, and that its ranges,
 * sphere points and rotations stay within bounds. The generator is one shared static state, so
 * each test seeds it first and gets the same draws on every run.
 */
#include "platform/engine/base/Random.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace engine {
namespace {

TEST(RandomTest, SameSeedSameSequenceAndStateRestores) {
  Random::InitState(1234);
  std::vector<float> first;
  for (int i = 0; i < 8; ++i) first.push_back(Random::value());
  Random::InitState(1234);
  // Saved before any draw, so restoring it must give first[0] again.
  const Random::State saved = Random::state();
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Random::value(), first[static_cast<size_t>(i)]);
  Random::SetState(saved);
  EXPECT_EQ(Random::value(), first[0]);
  Random::InitState(1235);
  EXPECT_NE(Random::value(), first[0]);
}

TEST(RandomTest, RangesKeepTheirBounds) {
  Random::InitState(7);
  struct IntCase {
    int min, max;
  };
  // Covers normal, single-value, empty and reversed ranges. With 5 and 2 the first bound is still
  // included and the second excluded, giving 3, 4 or 5. The last case spans nearly all ints, where
  // max - min overflows an int.
  for (const IntCase c : {IntCase{0, 3}, IntCase{-5, 5}, IntCase{10, 11}, IntCase{4, 4},
                          IntCase{5, 2}, IntCase{-2147483647 - 1, 2147483647}}) {
    SCOPED_TRACE(std::to_string(c.min) + ".." + std::to_string(c.max));
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
      const int v = Random::Range(c.min, c.max);
      seen.insert(v);
      if (c.min < c.max) {
        ASSERT_GE(v, c.min);
        ASSERT_LT(v, c.max) << "the maximum is excluded";
      } else if (c.min == c.max) {
        ASSERT_EQ(v, c.min);
      } else {
        ASSERT_GT(v, c.max);
        ASSERT_LE(v, c.min);
      }
    }
    // The width is computed as long long for that reason. Only widths from 1 to 10 are checked for
    // completeness, since 2000 draws cannot cover the full int range.
    if (c.max - static_cast<long long>(c.min) > 0 && c.max - static_cast<long long>(c.min) <= 10) {
      EXPECT_EQ(seen.size(), static_cast<size_t>(c.max - c.min)) << "every value turns up";
    }
  }
  for (int i = 0; i < 2000; ++i) {
    const float f = Random::Range(-1.5f, 2.5f);
    ASSERT_GE(f, -1.5f);
    // Unlike the int version, the float range may return its maximum.
    ASSERT_LE(f, 2.5f);
    ASSERT_LE(Random::insideUnitSphere().sqrMagnitude(), 1.0f);
    ASSERT_NEAR(Random::onUnitSphere().magnitude(), 1.0f, 1e-5f);
    const Quaternion q = Random::rotation();
    ASSERT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-5f) << "a unit quaternion";
  }
}

}  // namespace
}  // namespace engine
