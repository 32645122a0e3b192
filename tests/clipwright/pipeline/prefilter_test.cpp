#include "clipwright/pipeline/prefilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "stage_fixture.h"

namespace clipwright {
namespace {

using test_support::consecutive_fids;
using test_support::make_stream;

TEST(Prefilter, RefusesStreamsItCannotFilter) {
  StageParams params;
  MotionStream empty = make_stream(kRawFloatsPerFrame, {});
  EXPECT_EQ(run_prefilter(params, empty), -1);
  MotionStream post = make_stream(kPostFloatsPerFrame, {1, 2, 3});
  const auto before = post.floats;
  EXPECT_EQ(run_prefilter(params, post), -1);
  EXPECT_EQ(post.floats, before);
  MotionStream short_floats = make_stream(kRawFloatsPerFrame, {1, 2, 3});
  short_floats.floats.resize(100);
  EXPECT_EQ(run_prefilter(params, short_floats), -1);
}

// Rows alone in their segment are passed through bit for bit, whatever the gap rule splits.
TEST(Prefilter, SegmentsAreSplitAtFrameIdGaps) {
  struct Case {
    std::vector<uint32_t> fids;
    std::vector<bool> changed;  // per row: expected to be filtered
  };
  const std::vector<Case> cases = {
      {{5}, {false}},
      {{1, 5, 9, 20}, {false, false, false, false}},                 // every gap is 4 or more
      {{1, 4}, {true, true}},                                       // gap of exactly 3
      {{10, 9, 13, 14}, {false, false, true, true}},                // backwards id splits
      // Ids never wrap: 0 after 4294967295 goes backwards and starts a segment of its own, as
      // in every other stage and the replay (starts_segment).
      {{4294967294u, 4294967295u, 0}, {true, true, false}},
  };
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> u(-0.5f, 0.5f);
  for (const Case& c : cases) {
    MotionStream s = make_stream(kRawFloatsPerFrame, c.fids);
    for (float& v : s.floats) v = u(rng);
    const MotionStream before = s;
    ASSERT_EQ(run_prefilter(StageParams{}, s), 0);
    for (size_t i = 0; i < c.fids.size(); ++i) {
      const bool same = std::memcmp(s.row(i), before.row(i), 375 * sizeof(float)) == 0;
      EXPECT_EQ(!same, c.changed[i]) << "fid " << c.fids[i];
      EXPECT_EQ(std::memcmp(s.row(i) + 375, before.row(i) + 375, 297 * sizeof(float)), 0)
          << "channels past the body must never change";
    }
    EXPECT_EQ(s.fids, c.fids);
  }
}

double roughness(const MotionStream& s, int column) {
  double sum = 0.0;
  for (size_t i = 1; i + 1 < s.rows(); ++i) {
    const double d2 = s.row(i + 1)[column] - 2.0 * s.row(i)[column] + s.row(i - 1)[column];
    sum += d2 * d2;
  }
  return sum;
}

TEST(Prefilter, SmoothsNoisyHipsAndKeepsVelocitiesConsistent) {
  constexpr size_t kRows = 120;
  MotionStream s = make_stream(kRawFloatsPerFrame, consecutive_fids(100, kRows));
  std::mt19937 rng(5);
  std::normal_distribution<float> noise(0.0f, 0.01f);
  const float speed = 1.2f;  // m/s forward walk of the hips
  for (size_t i = 0; i < kRows; ++i) {
    float* row = s.row(i);
    const float t = static_cast<float>(i) * 0.05f;
    row[3 + 0] = noise(rng);
    row[3 + 1] = 0.95f + 0.02f * std::sin(6.0f * t) + noise(rng);
    row[3 + 2] = speed * t + noise(rng);
  }
  const MotionStream noisy = s;
  ASSERT_EQ(run_prefilter(StageParams{}, s), 0);
  for (int c = 3; c < 6; ++c) {
    EXPECT_LT(roughness(s, c), 0.1 * roughness(noisy, c)) << "column " << c;
  }
  // Velocities are the central differences of the filtered positions, and the hips' forward
  // velocity averages to the walking speed.
  double mean = 0.0;
  for (size_t i = 1; i + 1 < kRows; ++i) {
    const float expected = (s.row(i + 1)[5] - s.row(i - 1)[5]) / 0.1f;
    EXPECT_NEAR(s.row(i)[225 + 5], expected, 1e-4f) << "row " << i;
    mean += s.row(i)[225 + 5];
  }
  EXPECT_NEAR(mean / static_cast<double>(kRows - 2), speed, 0.02);
}

TEST(Prefilter, AngularVelocityFollowsTheFilteredRotation) {
  constexpr size_t kRows = 60;
  constexpr float kRate = 2.0f;  // rad/s about y for joint 7
  MotionStream s = make_stream(kRawFloatsPerFrame, consecutive_fids(1, kRows));
  for (size_t i = 0; i < kRows; ++i) {
    auto q = test_support::axis_angle(0.0f, 1.0f, 0.0f, kRate * 0.05f * static_cast<float>(i));
    if (i % 2 == 1) q = {-q.w, -q.x, -q.y, -q.z};  // the same rotation with the other sign
    test_support::put_six(s.row(i) + 75 + 6 * 7, q);
  }
  const MotionStream before = s;
  ASSERT_EQ(run_prefilter(StageParams{}, s), 0);
  for (size_t i = 0; i < kRows; ++i) {
    const float* w7 = s.row(i) + 300 + 3 * 7;
    EXPECT_NEAR(w7[0], 0.0f, 1e-3f);
    EXPECT_NEAR(w7[1], kRate, 0.02f) << "row " << i;
    EXPECT_NEAR(w7[2], 0.0f, 1e-3f);
    // A joint that never turns keeps its rotation and has no angular velocity.
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(s.row(i)[75 + 6 * 3 + k], before.row(i)[75 + 18 + k], 1e-6f);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(s.row(i)[300 + 9 + k], 0.0f);
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(s.row(i)[75 + 42 + k], before.row(i)[75 + 42 + k], 2e-3f);
  }
}

// A take with a walking, noisy hips position and joint 7 turning steadily about y (stored with
// alternating sign, the same rotation).
MotionStream turning_walk(size_t rows, float rate) {
  MotionStream s = make_stream(kRawFloatsPerFrame, consecutive_fids(40, rows));
  std::mt19937 rng(9);
  std::normal_distribution<float> noise(0.0f, 0.01f);
  for (size_t i = 0; i < rows; ++i) {
    float* row = s.row(i);
    const float t = static_cast<float>(i) * 0.05f;
    row[3] = 0.1f * std::sin(2.0f * t) + noise(rng);
    row[4] = 0.95f + noise(rng);
    row[5] = 1.2f * t + noise(rng);
    auto q = test_support::axis_angle(0.0f, 1.0f, 0.0f, rate * t);
    if (i % 2 == 1) q = {-q.w, -q.x, -q.y, -q.z};
    test_support::put_six(row + 75 + 6 * 7, q);
  }
  return s;
}

// One damaged sample must stay local: it is bridged from its neighbours instead of turning the
// whole column of its segment into NaN through the two filter passes.
TEST(Prefilter, NonFiniteSampleOnlyDisturbsItsNeighbourhood) {
  constexpr size_t kRows = 120;
  constexpr size_t kBad = 60;
  constexpr float kRate = 2.0f;
  MotionStream clean = turning_walk(kRows, kRate);
  MotionStream damaged = clean;
  damaged.row(kBad)[3] = std::nanf("");               // hips x
  damaged.row(kBad)[75 + 6 * 7 + 2] = std::nanf("");  // one float of joint 7's rotation
  damaged.row(0)[4] = INFINITY;                       // hips y at the segment's start
  damaged.row(kRows - 1)[5] = -INFINITY;              // hips z at its end
  ASSERT_EQ(run_prefilter(StageParams{}, clean), 0);
  ASSERT_EQ(run_prefilter(StageParams{}, damaged), 0);

  for (size_t i = 0; i < kRows; ++i) {
    for (int k = 0; k < 375; ++k) {
      ASSERT_TRUE(std::isfinite(damaged.row(i)[k])) << "row " << i << " column " << k;
    }
  }
  // Next to the damaged row the joint still turns at its steady rate: the bridge joins
  // rotations of the same sign.
  for (size_t i = 0; i < kRows; ++i) {
    EXPECT_NEAR(damaged.row(i)[300 + 3 * 7 + 1], kRate, 0.1f) << "row " << i;
  }
  for (size_t i = 0; i < kRows; ++i) {
    const bool far = i + 15 <= kBad || i >= kBad + 15;
    const bool far_from_ends = i >= 15 && i + 15 < kRows;
    for (int k = 0; k < 375; ++k) {
      const bool hips_end_column = k == 4 || k == 5 || k == 225 + 4 || k == 225 + 5;
      if (!far || (hips_end_column && !far_from_ends)) continue;
      ASSERT_NEAR(damaged.row(i)[k], clean.row(i)[k], 1e-4f) << "row " << i << " column " << k;
    }
  }
  EXPECT_NEAR(damaged.row(kBad)[3], clean.row(kBad)[3], 0.02f);
  // At a segment's ends the nearest finite value is held, close to the walk it belongs to.
  EXPECT_NEAR(damaged.row(0)[4], 0.95f, 0.05f);
  EXPECT_NEAR(damaged.row(kRows - 1)[5], 1.2f * 0.05f * static_cast<float>(kRows - 1), 0.1f);
}

TEST(Prefilter, TwoRowSegmentGetsOneVelocityOnBothRows) {
  MotionStream s = make_stream(kRawFloatsPerFrame, {7, 8});
  s.row(0)[0] = 0.0f;
  s.row(1)[0] = 0.1f;
  ASSERT_EQ(run_prefilter(StageParams{}, s), 0);
  EXPECT_FLOAT_EQ(s.row(0)[225], s.row(1)[225]);
  EXPECT_NEAR(s.row(0)[225], (s.row(1)[0] - s.row(0)[0]) / 0.05f, 1e-4f);
}

}  // namespace
}  // namespace clipwright
