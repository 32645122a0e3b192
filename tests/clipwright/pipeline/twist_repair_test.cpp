/*
 * Checks the rotation helpers behind twist repair, from single matrices up to edits over a span of
 * rows, with all angles in degrees. Most span tests start from spinning_table, whose turns are
 * known in closed form, then run ease_span or unwind_spin and measure the outcome with twist_angle
 * or twist_series. The last test covers RotationTable built over a post stream instead of filled
 * with one matrix.
 */
#include "clipwright/pipeline/twist_repair.h"

#include <gtest/gtest.h>

#include <cmath>

namespace clipwright {
namespace {

constexpr double kTolDeg = 1e-9;
const AxisVector kX{1.0, 0.0, 0.0};
const AxisVector kZ{0.0, 0.0, 1.0};
const RotationMatrix kIdentity{1, 0, 0, 0, 1, 0, 0, 0, 1};

// A turn about the axis keeps its sign and size, while a turn about a perpendicular axis
// contributes nothing.
TEST(TwistRepair, TwistAngleMeasuresOnlyTheTurnAboutTheAxis) {
  struct Case {
    const char* name;
    RotationMatrix r;
    double expected;
  };
  const Case cases[] = {
      {"identity", kIdentity, 0.0},
      {"90 about the axis", mat3_from_axis_angle(kX, 90.0), 90.0},
      {"-135 about the axis", mat3_from_axis_angle(kX, -135.0), -135.0},
      {"90 about a perpendicular axis", mat3_from_axis_angle(kZ, 90.0), 0.0},
  };
  for (const Case& c : cases) EXPECT_NEAR(twist_angle(c.r, kX), c.expected, 1e-9) << c.name;
}

TEST(TwistRepair, WrapAndSlerp) {
  EXPECT_NEAR(wrap_degrees(350.0), -10.0, kTolDeg);
  EXPECT_NEAR(wrap_degrees(-190.0), 170.0, kTolDeg);
  EXPECT_NEAR(wrap_degrees(-360.0), 0.0, kTolDeg);
  const RotationMatrix a = mat3_from_axis_angle(kZ, 10.0);
  const RotationMatrix b = mat3_from_axis_angle(kZ, 90.0);
  // Weight 0 and equal inputs must give back the first matrix bit for bit, hence EXPECT_EQ; other
  // weights only have to be close. Halfway from 10 to 90 degrees is 10 + 0.5 * 80 = 50.
  EXPECT_EQ(mat3_slerp(a, b, 0.0), a);
  EXPECT_EQ(mat3_slerp(a, a, 0.7), a);
  EXPECT_NEAR(twist_angle(mat3_slerp(a, b, 0.5), kZ), 50.0, 1e-9);
  EXPECT_NEAR(twist_angle(mat3_slerp(a, b, 1.0), kZ), 90.0, 1e-9);
}

// Joint 12 turns about x by the given step and joint 13 about z by 2 degrees per row. Joint 11
// stays at identity, so the measured twist is joint 12's own angle.
RotationTable spinning_table(size_t rows, double turn_deg_per_row) {
  RotationTable t(rows, 55, kIdentity);
  for (size_t r = 0; r < rows; ++r) {
    t.set(r, 12, mat3_from_axis_angle(kX, turn_deg_per_row * static_cast<double>(r)));
    t.set(r, 13, mat3_from_axis_angle(kZ, 2.0 * static_cast<double>(r)));
  }
  return t;
}

const TwistSide kRight{'R', 11, 12, 13, 28, 509};

// Compares entries exactly, without tolerance. The sizes are checked first so that get is not
// called outside the smaller table.
bool same_entries(const RotationTable& a, const RotationTable& b) {
  if (a.rows() != b.rows() || a.joints() != b.joints()) return false;
  for (size_t r = 0; r < a.rows(); ++r)
    for (int j = 0; j < a.joints(); ++j)
      if (a.get(r, j) != b.get(r, j)) return false;
  return true;
}

TEST(TwistRepair, SeriesUnwrapsWholeTurns) {
  const RotationTable t = spinning_table(30, 25.0);
  std::vector<double> series;
  twist_series(t, kRight, kX, series);
  ASSERT_EQ(series.size(), 30u);
  // The angle passes 180 at row 8 (200 degrees) and reaches 725 at row 29, so a series that
  // wrapped would fail here.
  for (size_t r = 0; r < 30; ++r) EXPECT_NEAR(series[r], 25.0 * static_cast<double>(r), 1e-6);
  // A step of 350 degrees reads as -10.
  RotationTable s = spinning_table(2, 350.0);
  twist_series(s, kRight, kX, series);
  EXPECT_NEAR(series[1], -10.0, 1e-6);
}

TEST(TwistRepair, EaseFollowsARaisedCosineAndLeavesTheEnds) {
  RotationTable t = spinning_table(20, 5.0);
  const RotationTable before = t;
  ease_span(t, kRight, 4, 5);
  EXPECT_TRUE(same_entries(t, before)) << "adjacent rows have nothing between them";
  ease_span(t, kRight, 4, 14);
  EXPECT_EQ(t.get(4, 12), before.get(4, 12));
  EXPECT_EQ(t.get(14, 12), before.get(14, 12));
  for (int j = 1; j < 10; ++j) {
    // Row 4 stands at 20 degrees and row 14 at 70, so joint 12 covers 50 degrees. At j = 1 alpha
    // is about 0.024, giving 21.2 where the untouched row had 25; at j = 5 both give 45. Joint 13
    // goes from 8 to 28 on the same curve.
    const double alpha = 0.5 * (1.0 - std::cos(3.141592653589793 * j / 10.0));
    EXPECT_NEAR(twist_angle(t.get(static_cast<size_t>(4 + j), 12), kX), 20.0 + 50.0 * alpha, 1e-6);
    EXPECT_NEAR(twist_angle(t.get(static_cast<size_t>(4 + j), 13), kZ), 8.0 + 20.0 * alpha, 1e-6);
  }
  EXPECT_EQ(t.get(9, 11), before.get(9, 11)) << "the forearm is not touched";
}

TEST(TwistRepair, UnwindingRemovesTheWholeTurn) {
  RotationTable t = spinning_table(37, 10.0);  // 360 degrees over rows 0..36
  std::vector<double> series;
  twist_series(t, kRight, kX, series);
  // The series must be measured before the table changes, as it is the input to the unwinding.
  // Every row has to end near zero, not just the last: row 18, for example, must lose its 180
  // degrees.
  unwind_spin(t, kRight, kX, series, 0, 36, 1);
  twist_series(t, kRight, kX, series);
  for (double v : series) EXPECT_LT(std::fabs(v), 1e-6);
}

// Over a post stream the table reads each entry from the row's six floats until it is set, holds
// the listed joints for every row, and gives the same entry one at a time or by range.
TEST(TwistRepair, TableOverAPostStreamReadsRowsUntilSet) {
  MotionStream post;
  post.fpf = kPostFloatsPerFrame;
  post.fids = {1, 2, 3};
  post.floats.resize(3 * static_cast<size_t>(kPostFloatsPerFrame));
  // The sine gives neighbouring floats different values, so reading from a wrong row or joint
  // offset would not match.
  for (size_t i = 0; i < post.floats.size(); ++i)
    post.floats[i] = std::sin(0.37f * static_cast<float>(i)) + 0.1f;
  const int held[] = {11, 12};
  RotationTable t(post, held);
  ASSERT_EQ(t.rows(), 3u);
  // Mixes the held joints 11 and 12 with joints that are not held, including the first and last of
  // the 55.
  for (size_t r = 0; r < 3; ++r)
    for (int j : {0, 11, 12, 13, 54})
      EXPECT_EQ(t.get(r, j), matrix_from_six(post.row(r) + kPostRow.rotation(j))) << r << " " << j;
  const RotationMatrix m = mat3_from_axis_angle(kX, 33.0);
  t.set(1, 12, m);
  // Joint 14 is not in the held list, yet setting it must work too, and must leave joint 14 of row
  // 0 reading from the floats.
  t.set(1, 14, m);
  EXPECT_EQ(t.get(1, 12), m);
  EXPECT_EQ(t.get(1, 14), m);
  EXPECT_EQ(t.get(0, 14), matrix_from_six(post.row(0) + kPostRow.rotation(14)));
  for (size_t r = 0; r < 3; ++r) {
    RotationMatrix range[17];
    // Joints 11 to 27 take in held, set and untouched entries in one call, so the range read must
    // choose the source for each joint separately.
    t.get_range(r, 11, 17, range);
    for (int k = 0; k < 17; ++k) EXPECT_EQ(range[k], t.get(r, 11 + k)) << r << " " << k;
  }
}

}  // namespace
}  // namespace clipwright
