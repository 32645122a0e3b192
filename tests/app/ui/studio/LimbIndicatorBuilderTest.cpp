// The limb bend indicator: the halfway bone by cumulative length (the first on a tie), the
// direction to the bend bone in its own frame, the length, the hand's last two bones, and the
// degenerate chains that give a zero direction or no indicator at all.
#include "app/ui/studio/LimbIndicatorBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace appweave {
namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;
constexpr float kTol = 1e-5f;

Matrix4x4 At(float x, float y, float z, Quaternion q = Quaternion::identity) {
  return Matrix4x4::TRS(Vector3(x, y, z), q, Vector3(1, 1, 1));
}

TEST(LimbIndicatorBuilderTest, FindsTheHalfwayBoneDirectionAndLength) {
  // Bone 0 the parent entry; the sub-chain 1..4 runs down -Y with steps 1, 0.5 and 1.5; bone 4
  // (the bend bone) is turned 90 degrees about Z.
  const std::vector<Matrix4x4> world{At(0, 0, 0), At(0, 0, 0), At(0, -1, 0), At(0, -1.5f, 0),
                                     At(0, -3, 0, Quaternion::Euler(0, 0, 90)), At(0, -5, 0)};
  const std::vector<JointMapEntry> limb{{0, 0, 0, 5}, {1, 0, 0, 2}, {2, 0, 0, 1}, {3, 0, 0, 1}, {4, 0, 0, 3}, {5, 0, 0, 4}};
  const std::vector<JointMapEntry> hand{{7, 0, 0, 2}, {8, 0, 0, 3}, {9, 0, 0, 4}};
  const auto indicator = LimbIndicatorBuilder::Build(world, limb, hand);
  ASSERT_TRUE(indicator.has_value());
  EXPECT_EQ(indicator->a, 4);
  EXPECT_EQ(indicator->mid, 3);  // cumulative 1.5 of 3
  EXPECT_EQ(indicator->b, 8);
  EXPECT_EQ(indicator->c, 9);
  EXPECT_NEAR(indicator->length, 3.0f, kTol);
  // World (0, -1, 0) seen from a frame turned +90 degrees about Z is (-1, 0, 0).
  EXPECT_NEAR(indicator->fallbackDirection.x, -1.0f, kTol);
  EXPECT_NEAR(indicator->fallbackDirection.y, 0.0f, kTol);
  EXPECT_NEAR(indicator->fallbackDirection.z, 0.0f, kTol);
}

TEST(LimbIndicatorBuilderTest, TiesTakeTheFirstBoneAndCoincidentBonesGiveZero) {
  // Cumulative 0, 1, 1, 2: bones 1 and 2 are both exactly halfway; the first wins.
  const std::vector<Matrix4x4> world{At(0, 0, 0), At(0, -1, 0), At(0, -1, 0), At(0, -2, 0)};
  const std::vector<JointMapEntry> limb{{0, 0, 0, 2}, {1, 0, 0, 1}, {2, 0, 0, 1}, {3, 0, 0, 3}};
  const std::vector<JointMapEntry> oneHand{{6, 0, 0, 2}};
  auto indicator = LimbIndicatorBuilder::Build(world, limb, oneHand);
  ASSERT_TRUE(indicator.has_value());
  EXPECT_EQ(indicator->mid, 1);
  EXPECT_EQ(indicator->b, 6);  // a one-entry hand gives its only bone twice
  EXPECT_EQ(indicator->c, 6);

  // Start and bend bone at one place: zero length, zero direction, no NaN; no hand: -1.
  const std::vector<Matrix4x4> same{At(2, 2, 2), At(2, 2, 2)};
  const std::vector<JointMapEntry> pair{{0, 0, 0, 2}, {1, 0, 0, 3}};
  indicator = LimbIndicatorBuilder::Build(same, pair, {});
  ASSERT_TRUE(indicator.has_value());
  EXPECT_EQ(indicator->b, -1);
  EXPECT_EQ(indicator->c, -1);
  EXPECT_FLOAT_EQ(indicator->length, 0.0f);
  EXPECT_FLOAT_EQ(indicator->fallbackDirection.x, 0.0f);
  EXPECT_FLOAT_EQ(indicator->fallbackDirection.y, 0.0f);
  EXPECT_FLOAT_EQ(indicator->fallbackDirection.z, 0.0f);
}

TEST(LimbIndicatorBuilderTest, ChainsWithoutAStartBeforeTheBendOrWithStrayBonesGiveNone) {
  const std::vector<Matrix4x4> world{At(0, 0, 0), At(0, -1, 0)};
  const std::vector<JointMapEntry> noStart{{0, 0, 0, 1}, {1, 0, 0, 3}};
  const std::vector<JointMapEntry> bendFirst{{0, 0, 0, 3}, {1, 0, 0, 2}};
  const std::vector<JointMapEntry> stray{{0, 0, 0, 2}, {9, 0, 0, 3}};
  EXPECT_FALSE(LimbIndicatorBuilder::Build(world, noStart, {}).has_value());
  EXPECT_FALSE(LimbIndicatorBuilder::Build(world, bendFirst, {}).has_value());
  EXPECT_FALSE(LimbIndicatorBuilder::Build(world, stray, {}).has_value());
}

}  // namespace
}  // namespace appweave
