// The limb state's guide points: each SetGuidePoints replaces the list with the given points.
#include <gtest/gtest.h>

#include <vector>

#include "app/solver_gen2/LimbSolveStateB.h"

namespace appweave {
namespace {

using engine::Vector3;

TEST(LimbSolveStateBGuidePointsTest, SetGuidePointsReplacesTheListWithThePointsInOrder) {
  LimbSolveStateB state(4);
  EXPECT_TRUE(state.GuidePoints().empty());
  const std::vector<Vector3> three = {{1.0f, 2.0f, 3.0f}, {4.0f, 5.0f, 6.0f}, {7.0f, 8.0f, 9.0f}};
  state.SetGuidePoints(three);
  EXPECT_EQ(state.GuidePoints(), three);
  // A shorter list leaves nothing of the earlier one.
  const std::vector<Vector3> two = {{-1.0f, 0.5f, 2.0f}, {0.0f, 0.0f, -0.25f}};
  state.SetGuidePoints(two);
  EXPECT_EQ(state.GuidePoints(), two);
  // The per-frame reset keeps them; an empty list clears them.
  state.Reset();
  EXPECT_EQ(state.GuidePoints(), two);
  state.SetGuidePoints({});
  EXPECT_TRUE(state.GuidePoints().empty());
}

}  // namespace
}  // namespace appweave
