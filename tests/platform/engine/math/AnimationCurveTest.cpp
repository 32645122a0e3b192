#include "platform/engine/math/AnimationCurve.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <vector>

namespace engine {
namespace {

constexpr float kTol = 1e-5f;

TEST(AnimationCurveTest, HermiteSegmentsBetweenKeys) {
  // Keys (0, 0) leaving with slope 1 and (2, 1) arriving flat: at t = 1 the Hermite basis gives
  // 0.5 * 0 + 0.125 * (1 * 2) + 0.5 * 1 - 0.125 * 0 = 0.75.
  const AnimationCurve curve{Keyframe{0, 0, 0, 1}, Keyframe{2, 1, 0, 0}};
  struct Case {
    float time;
    float value;
  };
  const std::vector<Case> cases = {{0, 0}, {1, 0.75f}, {2, 1}, {-5, 0}, {7, 1}};
  for (const Case& c : cases) EXPECT_NEAR(curve.Evaluate(c.time), c.value, kTol) << c.time;

  const AnimationCurve line = AnimationCurve::Linear(1, 10, 3, 20);
  EXPECT_NEAR(line.Evaluate(1.5f), 12.5f, kTol);
  EXPECT_NEAR(line.Evaluate(2.9f), 19.5f, 1e-4f);
  const AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 1, 1);
  EXPECT_NEAR(ease.Evaluate(0.25f), 0.15625f, kTol);  // 3t^2 - 2t^3
  EXPECT_NEAR(ease.Evaluate(0.5f), 0.5f, kTol);
  EXPECT_EQ(AnimationCurve::Constant(0, 1, 4).Evaluate(0.3f), 4.0f);
}

TEST(AnimationCurveTest, DegenerateCurvesAndSteps) {
  EXPECT_EQ(AnimationCurve().Evaluate(1.0f), 0.0f);
  EXPECT_EQ(AnimationCurve({Keyframe{3, 7}}).Evaluate(-100.0f), 7.0f);
  EXPECT_EQ(AnimationCurve::Linear(1, 5, 1, 9).length(), 1);
  const float inf = std::numeric_limits<float>::infinity();
  const AnimationCurve stepped{Keyframe{0, 1, 0, inf}, Keyframe{1, 5, 0, 0}};
  EXPECT_EQ(stepped.Evaluate(0.99f), 1.0f);
  EXPECT_EQ(stepped.Evaluate(1.0f), 5.0f);
}

TEST(AnimationCurveTest, WrapModes) {
  AnimationCurve saw = AnimationCurve::Linear(0, 0, 2, 1);
  saw.SetPreWrapMode(WrapMode::Loop);
  saw.SetPostWrapMode(WrapMode::Loop);
  EXPECT_NEAR(saw.Evaluate(2.5f), 0.25f, kTol);
  EXPECT_NEAR(saw.Evaluate(-0.5f), 0.75f, kTol);
  saw.SetPostWrapMode(WrapMode::PingPong);
  EXPECT_NEAR(saw.Evaluate(2.5f), 0.75f, kTol);
  saw.SetPostWrapMode(WrapMode::Clamp);
  EXPECT_EQ(saw.Evaluate(2.5f), 1.0f);
}

TEST(AnimationCurveTest, WeightedKeysBendTheSegment) {
  // Weights of 1/3 reproduce the unweighted curve exactly.
  const float third = 1.0f / 3.0f;
  const AnimationCurve plain{Keyframe{0, 0, 0, 2}, Keyframe{1, 1, -1, 0}};
  const AnimationCurve weighted{Keyframe{0, 0, 0, 2, third, third}, Keyframe{1, 1, -1, 0, third, third}};
  for (float t : {0.1f, 0.33f, 0.5f, 0.8f}) EXPECT_NEAR(weighted.Evaluate(t), plain.Evaluate(t), 1e-5f) << t;
  // Heavier weights pull the curve further along its tangents.
  const AnimationCurve heavy{Keyframe{0, 0, 0, 2, 0.9f, 0.9f}, Keyframe{1, 1, -1, 0, 0.9f, 0.9f}};
  EXPECT_NE(heavy.Evaluate(0.3f), plain.Evaluate(0.3f));
  EXPECT_NEAR(heavy.Evaluate(1.0f), 1.0f, kTol);
}

TEST(AnimationCurveTest, KeyEditingKeepsTimeOrder) {
  AnimationCurve curve{Keyframe{2, 20}, Keyframe{0, 0}};
  EXPECT_EQ(curve[0].time, 0.0f);
  EXPECT_EQ(curve.AddKey(1, 10), 1);
  EXPECT_EQ(curve.AddKey(1, 99), -1);  // a key at that time exists
  EXPECT_EQ(curve.length(), 3);
  EXPECT_EQ(curve.MoveKey(0, Keyframe{3, 30}), 2);
  EXPECT_EQ(curve[2].value, 30.0f);
  // Moving onto an occupied time keeps the old time.
  EXPECT_EQ(curve.MoveKey(0, Keyframe{2, 5}), 0);
  EXPECT_EQ(curve[0].time, 1.0f);
  EXPECT_EQ(curve[0].value, 5.0f);
  curve.RemoveKey(0);
  EXPECT_EQ(curve.length(), 2);
  EXPECT_THROW(curve.RemoveKey(2), std::out_of_range);
  EXPECT_THROW(curve[5], std::out_of_range);
}

// AddKey(time, value) gives the added key smooth tangents from its neighbours at that moment; the
// neighbours keep theirs. Values worked by hand with the Hermite basis at s = 0.5
// (h00 = h01 = 0.5, h10 = 0.125, h11 = -0.125, tangents scaled by the segment length).
TEST(AnimationCurveTest, AddKeyGivesTheAddedKeySmoothTangents) {
  // The body solver's lateral reach curve: (0, 0), a middle key from the rigs' widths, (1, 1).
  AnimationCurve reach;
  reach.AddKey(0.0f, 0.0f);     // alone: flat
  reach.AddKey(0.25f, 0.5f);    // last: the slope from (0, 0), 2
  reach.AddKey(1.0f, 1.0f);     // last: the slope from (0.25, 0.5), 0.5 / 0.75
  ASSERT_EQ(reach.length(), 3);
  EXPECT_EQ(reach[0].inTangent, 0.0f);
  EXPECT_EQ(reach[0].outTangent, 0.0f);
  EXPECT_FLOAT_EQ(reach[1].inTangent, 2.0f);
  EXPECT_FLOAT_EQ(reach[1].outTangent, 2.0f);
  EXPECT_FLOAT_EQ(reach[2].inTangent, 2.0f / 3.0f);
  // 0.5 * 0 + 0.125 * (0 * 0.25) + 0.5 * 0.5 - 0.125 * (2 * 0.25) = 0.1875
  EXPECT_NEAR(reach.Evaluate(0.125f), 0.1875f, kTol);
  // 0.5 * 0.5 + 0.125 * (2 * 0.75) + 0.5 * 1 - 0.125 * (2/3 * 0.75) = 0.875
  EXPECT_NEAR(reach.Evaluate(0.625f), 0.875f, kTol);
  EXPECT_NEAR(reach.Evaluate(0.25f), 0.5f, kTol);
  EXPECT_NEAR(reach.Evaluate(2.0f), 1.0f, kTol);

  // Inserted between two keys: the mean of the two slopes, 0.5 * 1.6 + 0.5 * 0.4 = 1.
  AnimationCurve between;
  between.AddKey(0.0f, 0.0f);
  between.AddKey(1.0f, 1.0f);
  EXPECT_EQ(between.AddKey(0.5f, 0.8f), 1);
  EXPECT_FLOAT_EQ(between[1].inTangent, 1.0f);
  EXPECT_FLOAT_EQ(between[1].outTangent, 1.0f);
  EXPECT_FLOAT_EQ(between[2].inTangent, 1.0f);  // set when it was added, not changed since
  // Inserted before the first key: the slope to its one neighbour.
  EXPECT_EQ(between.AddKey(-1.0f, -1.0f), 0);
  EXPECT_FLOAT_EQ(between[0].outTangent, 1.0f);
  // A key given as a Keyframe keeps its own tangents.
  EXPECT_EQ(between.AddKey(Keyframe{2.0f, 0.0f, 5.0f, 5.0f}), 4);
  EXPECT_EQ(between[4].inTangent, 5.0f);
}

}  // namespace
}  // namespace engine
