#include "clipwright/pipeline/foot_solve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "clipwright/postprocessor/skeleton_def.h"
#include "stage_fixture.h"

namespace clipwright {
namespace {

constexpr float kMm = 0.001f;
constexpr int kLeftToe = 54;
constexpr int kRightToe = 50;

std::vector<uint32_t> tripled(const std::vector<uint32_t>& fids) {
  std::vector<uint32_t> out;
  for (uint32_t f : fids) out.insert(out.end(), {f, f, f});
  return out;
}

// A standing body with bent knees and level feet; the hips (and with them both feet) move by
// hips_shift(post row).
template <typename Shift>
MotionStream standing_post(const std::vector<uint32_t>& raw_fids, Shift hips_shift) {
  MotionStream post = test_support::make_stream(kPostFloatsPerFrame, tripled(raw_fids));
  const float deg = 3.1415927f / 180.0f;
  for (size_t r = 0; r < post.rows(); ++r) {
    float* row = post.row(r);
    const auto [dy, dz] = hips_shift(r);
    const float hips[3] = {0.0f, 0.90f + dy, dz};
    std::memcpy(row + 3, hips, sizeof hips);
    for (int up : {47, 51}) {
      const float x = up == 51 ? 0.09f : -0.09f;
      const float offsets[4][3] = {{x, -0.05f, 0.0f}, {0.0f, -0.42f, 0.0f}, {0.0f, -0.40f, 0.0f}, {0.0f, -0.06f, 0.13f}};
      for (int k = 0; k < 4; ++k) std::memcpy(row + 3 * (up + k), offsets[k], sizeof offsets[k]);
      test_support::put_six(row + 165 + 6 * up, test_support::axis_angle(1, 0, 0, -25.0f * deg));
      test_support::put_six(row + 165 + 6 * (up + 1), test_support::axis_angle(1, 0, 0, 50.0f * deg));
      test_support::put_six(row + 165 + 6 * (up + 2), test_support::axis_angle(1, 0, 0, -25.0f * deg));
    }
    row[825] = 0.5f;  // what the replay left; must survive where no contact is decided
    row[826] = 0.5f;
  }
  return post;
}

Vec3 toe_world(const MotionStream& post, size_t r, int toe) {
  static const SkeletonDef skeleton = [] {
    SkeletonDef s;
    build_fingers55_skeleton_def(s);
    return s;
  }();
  std::vector<Vec3> lp(55), wp(55);
  std::vector<Quat> lr(55), wr(55);
  const float* row = post.row(r);
  for (int j = 0; j < 55; ++j) {
    lp[j] = {row[3 * j], row[3 * j + 1], row[3 * j + 2]};
    const float* f = row + 165 + 6 * j;
    lr[j] = quat_from_columns({f[0], f[2], f[4]}, {f[1], f[3], f[5]});
  }
  compute_world_pose(wp, wr, lp, lr, 55, skeleton.parents);
  return wp[static_cast<size_t>(toe)];
}

TEST(FootSolve, RefusesMalformedStreamsAndChangesNothing) {
  const auto fids = test_support::consecutive_fids(1, 30);
  const auto still = [](size_t) { return std::pair{0.0f, 0.0f}; };
  MotionStream raw = test_support::make_stream(kRawFloatsPerFrame, fids);
  MotionStream post = standing_post(fids, still);
  MotionStream short_post = post;
  short_post.fids.pop_back();
  short_post.floats.resize(short_post.fids.size() * kPostFloatsPerFrame);
  MotionStream wrong_width = test_support::make_stream(kRawFloatsPerFrame, tripled(fids));
  MotionStream empty_raw = test_support::make_stream(kRawFloatsPerFrame, {});
  MotionStream post_as_raw = post;
  FootSolveResult result{7, 7};
  EXPECT_EQ(run_foot_solve(raw, StageParams{}, short_post, &result), -1);
  EXPECT_EQ(run_foot_solve(raw, StageParams{}, wrong_width, &result), -1);
  MotionStream copy = post;
  EXPECT_EQ(run_foot_solve(empty_raw, StageParams{}, copy, &result), -1);
  EXPECT_EQ(run_foot_solve(post_as_raw, StageParams{}, copy, &result), -1);
  EXPECT_EQ(copy.floats, post.floats);
  EXPECT_EQ(result.intervals, 7);
}

// The left foot is planted while the body slides 4 cm forward: the toe must stay put within a few
// millimetres, on the floor height it had. Later rows dip the toe 2 mm (lifted back to the floor)
// and 0.5 mm (tolerated) below it. The right foot never has contact and is only re-encoded.
TEST(FootSolve, PlantedToeStaysPutWhileTheBodySlides) {
  constexpr size_t kRaw = 40;
  const auto fids = test_support::consecutive_fids(500, kRaw);
  const auto shift = [](size_t r) {
    const float z = r < 75 ? 0.04f * static_cast<float>(r) / 75.0f : 0.04f + 0.01f * static_cast<float>(r - 75);
    float dy = 0.0f;
    if (r >= 96 && r < 108) dy = -0.002f;
    if (r >= 108) dy = -0.0005f;
    return std::pair{dy, z};
  };
  MotionStream raw = test_support::make_stream(kRawFloatsPerFrame, fids);
  for (size_t k = 0; k < kRaw; ++k) {
    raw.row(k)[375] = k < 25 ? 0.95f : 0.05f;
    raw.row(k)[376] = 0.02f;
  }
  MotionStream post = standing_post(fids, shift);
  const MotionStream before = post;
  FootSolveResult result;
  ASSERT_EQ(run_foot_solve(raw, StageParams{}, post, &result), 0);
  EXPECT_EQ(result.intervals, 1);

  const float floor_y = toe_world(before, 0, kLeftToe).y;
  Vec3 anchor{};
  bool have_anchor = false;
  float input_drift = 0.0f;
  size_t planted = 0;
  for (size_t r = 0; r < post.rows(); ++r) {
    const Vec3 toe = toe_world(post, r, kLeftToe);
    if (post.row(r)[825] == 1.0f) {
      if (!have_anchor) {
        anchor = toe;
        have_anchor = true;
      }
      EXPECT_LT(std::hypot(toe.x - anchor.x, toe.z - anchor.z), 3 * kMm) << "row " << r;
      EXPECT_NEAR(toe.y, floor_y, 1 * kMm) << "row " << r;
      input_drift = std::fmax(input_drift, distance(toe_world(before, r, kLeftToe), toe_world(before, 0, kLeftToe)));
      ++planted;
    } else {
      EXPECT_EQ(post.row(r)[825], 0.0f) << "row " << r;
    }
    EXPECT_EQ(post.row(r)[826], 0.5f) << "no contact decided for the right foot";
    const Vec3 right_before = toe_world(before, r, kRightToe);
    EXPECT_LT(distance(toe_world(post, r, kRightToe), right_before), 0.01f * kMm);
    if (r >= 96 && r < 108) {
      EXPECT_NEAR(toe.y, floor_y, 0.2f * kMm) << "a toe below the floor is lifted, row " << r;
    } else if (r >= 108) {
      EXPECT_NEAR(toe.y, floor_y - 0.5f * kMm, 0.05f * kMm) << "within the slack it stays, row " << r;
    }
    // Positions are never written.
    EXPECT_EQ(std::memcmp(post.row(r), before.row(r), 165 * sizeof(float)), 0);
  }
  EXPECT_GE(planted, 60u);
  EXPECT_GT(input_drift, 0.03f);
}

Quat decoded_rotation(const MotionStream& post, size_t r, int joint) {
  const float* f = post.row(r) + 165 + 6 * joint;
  return quat_from_columns({f[0], f[2], f[4]}, {f[1], f[3], f[5]});
}

// The rows next to a contact are blended between the leg as it was and the leg re-solved onto the
// plant point, by the raised-cosine weight 0.5 (1 + cos(pi d / 15)) of their distance d from the
// contact: 0.9890738 for the first row on either side (tests/clipwright/reference_values.py). The
// body slides 5 mm per raw row; the first row after the contact is given the pose of the
// contact's last row (and the row before it the pose of its first row), so its full correction is
// known from the output of that row, and its result must be the blend with exactly that weight.
TEST(FootSolve, RowsNextToAContactBlendWithTheRaisedCosineWeight) {
  constexpr float kWeight = 0.9890738003669028f;  // d = 1
  constexpr float kTol = 2e-6f;                   // unit-quaternion components
  constexpr int kLeftLeg[3] = {51, 52, 53};       // hip, knee, foot
  const auto fids = test_support::consecutive_fids(700, 40);
  MotionStream raw = test_support::make_stream(kRawFloatsPerFrame, fids);
  for (size_t k = 0; k < raw.rows(); ++k) {
    raw.row(k)[375] = k >= 8 && k < 28 ? 0.95f : 0.05f;
    raw.row(k)[376] = 0.02f;
  }
  const auto slide = [](size_t r) { return std::pair{0.0f, 0.005f * static_cast<float>(r / 3)}; };
  MotionStream probe = standing_post(fids, slide);
  ASSERT_EQ(run_foot_solve(raw, StageParams{}, probe, nullptr), 0);
  size_t first = 0;
  while (first < probe.rows() && probe.row(first)[825] != 1.0f) ++first;
  size_t end = first;
  while (end < probe.rows() && probe.row(end)[825] == 1.0f) ++end;
  ASSERT_GE(first, 3u);
  ASSERT_LT(end + 3, probe.rows());

  MotionStream post = standing_post(fids, slide);
  std::copy_n(post.row(end - 1), kPostFloatsPerFrame, post.row(end));
  std::copy_n(post.row(first), kPostFloatsPerFrame, post.row(first - 1));
  const MotionStream before = post;
  ASSERT_EQ(run_foot_solve(raw, StageParams{}, post, nullptr), 0);
  for (size_t r = 0; r < post.rows(); ++r) ASSERT_EQ(post.row(r)[825], probe.row(r)[825]) << r;

  const std::pair<size_t, size_t> ramp_and_contact[] = {{end, end - 1}, {first - 1, first}};
  for (const auto& [ramp, contact] : ramp_and_contact) {
    float correction = 0.0f;  // largest quaternion component the full correction changes
    for (const int joint : kLeftLeg) {
      const Quat kept = decoded_rotation(before, ramp, joint);
      Quat solved = decoded_rotation(post, contact, joint);
      if (dot(solved, kept) < 0.0f) solved = -solved;
      for (const float d :
           {solved.w - kept.w, solved.x - kept.x, solved.y - kept.y, solved.z - kept.z}) {
        correction = std::max(correction, std::fabs(d));
      }
      Quat expected = solved * kWeight + kept * (1.0f - kWeight);
      expected = expected * (1.0f / std::sqrt(dot(expected, expected)));
      Quat got = decoded_rotation(post, ramp, joint);
      if (dot(got, expected) < 0.0f) got = -got;
      EXPECT_NEAR(got.w, expected.w, kTol) << "row " << ramp << " joint " << joint;
      EXPECT_NEAR(got.x, expected.x, kTol) << "row " << ramp << " joint " << joint;
      EXPECT_NEAR(got.y, expected.y, kTol) << "row " << ramp << " joint " << joint;
      EXPECT_NEAR(got.z, expected.z, kTol) << "row " << ramp << " joint " << joint;
    }
    // A weight off by one row (1 instead of 0.989) would move the result this far.
    EXPECT_GT((1.0f - kWeight) * correction, 10.0f * kTol) << "row " << ramp;
  }
}

// A row of damaged (non-finite) positions inside a contact must not break the stage.
TEST(FootSolve, NonFiniteRowsAreSurvived) {
  const auto fids = test_support::consecutive_fids(1, 30);
  MotionStream raw = test_support::make_stream(kRawFloatsPerFrame, fids);
  for (size_t k = 0; k < raw.rows(); ++k) raw.row(k)[375] = 0.95f;
  MotionStream post = standing_post(fids, [](size_t) { return std::pair{0.0f, 0.0f}; });
  for (size_t r = 30; r < 45; ++r) post.row(r)[3 * 54 + 1] = r % 2 ? NAN : INFINITY;
  FootSolveResult result;
  EXPECT_EQ(run_foot_solve(raw, StageParams{}, post, &result), 0);
  EXPECT_EQ(result.intervals, 1);
}

// Segments shorter than 20 raw rows are not solved; their rotations are only re-encoded.
TEST(FootSolve, ShortSegmentsAreOnlyReencoded) {
  std::vector<uint32_t> fids;
  for (uint32_t s = 0; s < 4; ++s) {
    for (uint32_t k = 0; k < 19; ++k) fids.push_back(100 * s + k);
  }
  MotionStream raw = test_support::make_stream(kRawFloatsPerFrame, fids);
  for (size_t k = 0; k < raw.rows(); ++k) raw.row(k)[375] = raw.row(k)[376] = 0.95f;
  MotionStream post = standing_post(fids, [](size_t r) { return std::pair{0.0f, 0.001f * static_cast<float>(r)}; });
  const MotionStream before = post;
  FootSolveResult result{5, 5};
  ASSERT_EQ(run_foot_solve(raw, StageParams{}, post, &result), 0);
  EXPECT_EQ(result.intervals, 0);
  EXPECT_EQ(result.adjusted_rows, 0);
  for (size_t i = 0; i < post.floats.size(); ++i) {
    ASSERT_NEAR(post.floats[i], before.floats[i], 1e-6f) << "float " << i;
  }
}

// The stage splits exactly where starts_segment does, also at a wrap of the frame id to 0: twenty
// raw rows in one segment are solved, ten and ten in two segments are too short.
TEST(FootSolve, SegmentsFollowTheSharedRule) {
  std::vector<uint32_t> wrap;
  for (uint32_t k = 0; k < 20; ++k) wrap.push_back(4294967286u + k);  // ..., 4294967295, 0, ..., 9
  const std::vector<std::vector<uint32_t>> cases = {test_support::consecutive_fids(1000, 20), wrap};
  for (const auto& fids : cases) {
    bool split = false;
    for (size_t i = 1; i < fids.size(); ++i) split = split || starts_segment(fids[i - 1], fids[i]);
    MotionStream raw = test_support::make_stream(kRawFloatsPerFrame, fids);
    for (size_t k = 0; k < raw.rows(); ++k) raw.row(k)[375] = raw.row(k)[376] = 0.95f;
    MotionStream post = standing_post(fids, [](size_t r) { return std::pair{0.0f, 0.001f * static_cast<float>(r)}; });
    FootSolveResult result;
    ASSERT_EQ(run_foot_solve(raw, StageParams{}, post, &result), 0);
    EXPECT_EQ(result.intervals == 0, split) << "first fid " << fids.front();
  }
}

}  // namespace
}  // namespace clipwright
