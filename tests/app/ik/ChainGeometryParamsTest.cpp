/*
 * Pins the numeric contract of the chain settings: fourteen floats that are clamped on the way in,
 * changed only by making copies, and averaged by weight. The array form is the common route, so
 * tests read the defaults with ToArray, alter one slot and build a new value with FromArray, which
 * runs the clamps. The sum type collects weighted settings through Add and turns them back into
 * one value with ToParams.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/ik/ChainGeometryParams.h"

namespace appweave {
namespace {

using P = ChainGeometryParams;

TEST(ChainGeometryParams, DefaultHoldsTheFourteenSettings) {
  const std::array<float, 14> expected{15, -45, 90, -25, 110, -15, 80, 65, 0, 90, -35, 90, 30, 2};
  EXPECT_EQ(P::Default.ToArray(), expected);
  EXPECT_EQ(P().ToArray(), expected);
  EXPECT_TRUE(P::Default.Equals(P::Default));
}

TEST(ChainGeometryParams, EveryFieldIsClampedToItsRange) {
  struct Case {
    int field;
    float in;
    float stored;
  };
  const Case cases[] = {
      {P::kProximalMin, -200.0f, -180.0f}, {P::kProximalMin, 30.0f, 0.0f},      {P::kThumbDistalMin, 5.0f, 0.0f},
      {P::kMiddleMax, -5.0f, 0.0f},        {P::kTwistLimit, 190.0f, 180.0f},    {P::kThumbPlaneAngle, 200.0f, 180.0f},
      {P::kThumbPlaneAngle, -90.0f, -90.0f}, {P::kIterations, 25.0f, 20.0f},    {P::kIterations, -1.0f, 0.0f},
      {P::kSpreadLimit, 45.0f, 45.0f},
  };
  for (const Case& c : cases) {
    std::array<float, 14> values = P::Default.ToArray();
    // The other thirteen slots keep their in-range defaults, so a wrong result can only come from
    // this field. A twist limit of 190, for example, reads back as 180.
    values[c.field] = c.in;
    EXPECT_EQ(P::FromArray(values).ToArray()[c.field], c.stored) << "field " << c.field << " given " << c.in;
  }
  // A NaN passes the clamps, and is never equal.
  const P withNaN = P::Default.WithTwistLimit(std::numeric_limits<float>::quiet_NaN());
  EXPECT_TRUE(std::isnan(withNaN.TwistLimit()));
  EXPECT_FALSE(withNaN.Equals(withNaN));
}

TEST(ChainGeometryParams, JointAccessorsAndCopiesPickTheirField) {
  const P p = P::Default;
  EXPECT_EQ(p.GetJointMin(1), -45.0f);
  EXPECT_EQ(p.GetJointMax(2), 110.0f);
  EXPECT_EQ(p.GetJointMin(7), -15.0f) << "any other joint is the distal one";
  EXPECT_EQ(p.GetThumbJointMax(2), 90.0f);
  EXPECT_EQ(p.GetThumbJointMin(1), -35.0f);

  EXPECT_EQ(p.WithJointMin(7, -10.0f).DistalMin(), -10.0f);
  EXPECT_EQ(p.WithJointMax(1, 70.0f).ProximalMax(), 70.0f);
  EXPECT_EQ(p.WithThumbJointMax(1, 60.0f).ThumbDistalMax(), 60.0f);
  EXPECT_EQ(p.WithThumbJointMin(2, -5.0f).ThumbMiddleMin(), -5.0f);
  EXPECT_EQ(p.WithJointMin(2, 40.0f).MiddleMin(), 0.0f) << "copies pass the clamps again";
  EXPECT_EQ(p.WithIterations(30.0f).Iterations(), 20.0f);

  // Changing any one field to another in-range value breaks equality.
  for (int field = 0; field < P::kFieldCount; ++field) {
    std::array<float, 14> values = p.ToArray();
    // Moves each default by one to a value its clamp leaves alone: iterations go from 2 to 3,
    // other positive values go down, the rest go up. The thumb middle minimum is 0 and cannot go
    // up, since 1 would be clamped back to 0 and still compare equal, hence the override below.
    values[field] += (field == P::kIterations) ? 1.0f : (values[field] > 0.0f ? -1.0f : 1.0f);
    if (field == P::kThumbMiddleMin) values[field] = -1.0f;
    EXPECT_FALSE(p.Equals(P::FromArray(values))) << "field " << field;
  }
}

TEST(ChainGeometryParams, IterationsRoundHalfToEven) {
  // An exact half goes to the even neighbour, so 1.5 and 2.5 both give 2; rounding halves up would
  // turn 2.5 into 3.
  const std::pair<float, int> cases[] = {{0.0f, 0}, {0.5f, 0}, {1.5f, 2}, {2.5f, 2}, {3.5f, 4}, {2.4f, 2}, {20.0f, 20}};
  for (const auto& [iterations, count] : cases) {
    EXPECT_EQ(P::Default.WithIterations(iterations).IterationCount(), count) << iterations;
  }
}

TEST(ChainGeometryParamsSum, WeightedAverageAndItsWeightSlot) {
  ChainGeometryParamsSum sum;
  sum.Add(P::Default, 1.0f);
  sum.Add(P::Default.WithTwistLimit(45.0f).WithIterations(10.0f), 3.0f);
  EXPECT_FLOAT_EQ(sum.Sums()[8], 4.0f) << "the weight sum sits between field 7 and field 8";
  EXPECT_FLOAT_EQ(sum.Sums()[7], 4.0f * 65.0f);
  const P avg = sum.ToParams();
  // Weights 1 and 3 give (15 + 135) / 4 = 37.5 for the twist and (2 + 30) / 4 = 8 for the
  // iterations.
  EXPECT_FLOAT_EQ(avg.TwistLimit(), (15.0f + 3.0f * 45.0f) / 4.0f);
  EXPECT_FLOAT_EQ(avg.Iterations(), (2.0f + 30.0f) / 4.0f);
  EXPECT_FLOAT_EQ(avg.ThumbPlaneAngle(), 65.0f);

  EXPECT_TRUE(ChainGeometryParamsSum().ToParams().Equals(P::Default)) << "no weight: the defaults";
  ChainGeometryParamsSum cancelling;
  // The weighted twists leave 90 - 15 = 75 over a weight of 0, so dividing would give infinity
  // instead of a setting.
  cancelling.Add(P::Default.WithTwistLimit(90.0f), 1.0f);
  cancelling.Add(P::Default, -1.0f);
  const P fallback = cancelling.ToParams();
  EXPECT_TRUE(fallback.Equals(P::Default)) << "a zero weight sum never divides";
}

}  // namespace
}  // namespace appweave
