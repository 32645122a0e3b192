#include "clipwright/pipeline/twist_guard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "clipwright/pipeline/twist_repair.h"
#include "stage_fixture.h"

namespace clipwright {
namespace {

constexpr float kDeg = 3.1415927f / 180.0f;
constexpr int kRightHand = 12;

// Raw rows with hand states, and a post stream (three rows per raw row) whose right hand turns
// about its bone axis (-x) by twist_deg(post row).
struct Take {
  MotionStream raw;
  MotionStream post;
};

template <typename Twist>
Take make_take(size_t raw_rows, Twist twist_deg) {
  Take t;
  t.raw = test_support::make_stream(kRawFloatsPerFrame, test_support::consecutive_fids(10, raw_rows));
  std::vector<uint32_t> fids;
  for (uint32_t f : t.raw.fids) fids.insert(fids.end(), {f, f, f});
  t.post = test_support::make_stream(kPostFloatsPerFrame, fids);
  for (size_t r = 0; r < t.post.rows(); ++r) {
    float* row = t.post.row(r);
    const float right_hand[3] = {-0.25f, 0.0f, 0.0f};
    const float left_hand[3] = {0.25f, 0.0f, 0.0f};
    for (int k = 0; k < 3; ++k) {
      row[827 + 3 * (kRightHand - 1) + k] = right_hand[k];
      row[827 + 3 * (31 - 1) + k] = left_hand[k];
    }
    test_support::put_six(row + 165 + 6 * kRightHand,
                     test_support::axis_angle(-1.0f, 0.0f, 0.0f, static_cast<float>(twist_deg(r)) * kDeg));
  }
  return t;
}

std::vector<double> right_twist(const MotionStream& post) {
  RotationTable table(post.rows(), 55, RotationMatrix{});
  for (size_t r = 0; r < post.rows(); ++r) {
    for (int j : {11, 12}) {
      const float* f = post.row(r) + 165 + 6 * j;
      // Columns a, b stored row by row; the third column completes a right-handed frame.
      const double a[3] = {f[0], f[2], f[4]}, b[3] = {f[1], f[3], f[5]};
      const double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
      table.set(r, j, {a[0], b[0], c[0], a[1], b[1], c[1], a[2], b[2], c[2]});
    }
  }
  std::vector<double> series;
  twist_series(table, TwistSide{'R', 11, 12, 13, 28, 509}, AxisVector{-1.0, 0.0, 0.0}, series);
  return series;
}

double raised(double r, double start, double len, double total) {
  if (r <= start) return 0.0;
  if (r >= start + len) return total;
  return total * 0.5 * (1.0 - std::cos(3.141592653589793 * (r - start) / len));
}

TEST(TwistGuard, RefusesMalformedStreamsAndKeepsTheResult) {
  Take t = make_take(20, [](size_t) { return 0.0; });
  TwistGuardResult result;
  result.passes = 9;
  MotionStream raw_as_post = t.post;
  MotionStream empty_raw = test_support::make_stream(kRawFloatsPerFrame, {});
  MotionStream torn = t.post;
  torn.floats.pop_back();
  EXPECT_EQ(run_twist_guard(raw_as_post, StageParams{}, t.post, result), -1);
  EXPECT_EQ(run_twist_guard(empty_raw, StageParams{}, t.post, result), -1);
  EXPECT_EQ(run_twist_guard(t.raw, StageParams{}, torn, result), -1);
  EXPECT_EQ(result.passes, 9);
}

TEST(TwistGuard, WholeTurnSpinIsFoundAndUnwound) {
  Take t = make_take(80, [](size_t r) { return raised(static_cast<double>(r), 60.0, 60.0, 360.0); });
  const std::vector<double> before = right_twist(t.post);
  TwistGuardResult result;
  ASSERT_EQ(run_twist_guard(t.raw, StageParams{}, t.post, result), 0);
  ASSERT_EQ(result.spin.size(), 1u);
  const TwistEvent& spin = result.spin[0];
  EXPECT_EQ(spin.side, 'R');
  EXPECT_EQ(spin.k360, 1);
  EXPECT_GE(spin.first_row, 55);
  EXPECT_LE(spin.last_row, 120);
  EXPECT_GT(spin.sweep, 240.0);
  EXPECT_TRUE(result.ease.empty());
  EXPECT_TRUE(result.sustained.empty());
  EXPECT_GE(result.passes, 2);

  const std::vector<double> after = right_twist(t.post);
  double before_range = 0.0, after_range = 0.0;
  for (size_t r = 0; r < after.size(); ++r) {
    before_range = std::fmax(before_range, std::fabs(before[r] - before[0]));
    after_range = std::fmax(after_range, std::fabs(after[r] - after[0]));
  }
  EXPECT_GT(before_range, 350.0);
  EXPECT_LT(after_range, 90.0) << "the hand no longer turns through a whole revolution";
}

TEST(TwistGuard, SweepThatNeverClosesIsOnlyReported) {
  StageParams params;
  params.spin_sweep_deg = 200.0f;  // a 250-degree turn that stays is a sweep, not a spin
  Take t = make_take(60, [](size_t r) { return raised(static_cast<double>(r), 40.0, 40.0, 250.0); });
  const MotionStream before = t.post;
  TwistGuardResult result;
  ASSERT_EQ(run_twist_guard(t.raw, params, t.post, result), 0);
  EXPECT_TRUE(result.spin.empty());
  ASSERT_FALSE(result.sustained.empty());
  EXPECT_EQ(result.sustained[0].first_row, result.sustained[0].last_row);
  EXPECT_GE(result.sustained[0].sweep, 200.0);
  EXPECT_EQ(result.passes, 1);
  EXPECT_EQ(t.post.floats, before.floats) << "nothing repaired, nothing rewritten";
}

// A sudden 170-degree flip of the hand is eased out only when the hand tracker lost the hand
// around it; with the hand tracked throughout it is left alone.
TEST(TwistGuard, FlipsNearUntrackedHandsAreEased) {
  for (bool untracked : {true, false}) {
    Take t = make_take(70, [](size_t r) { return r >= 100 ? 170.0 : 0.0; });
    if (untracked) {
      for (size_t k = 30; k < 37; ++k) t.raw.row(k)[509] = 2.0f;
    }
    const MotionStream before = t.post;
    TwistGuardResult result;
    ASSERT_EQ(run_twist_guard(t.raw, StageParams{}, t.post, result), 0);
    EXPECT_TRUE(result.spin.empty());
    if (!untracked) {
      EXPECT_TRUE(result.ease.empty());
      EXPECT_EQ(t.post.floats, before.floats);
      continue;
    }
    ASSERT_EQ(result.ease.size(), 1u);
    EXPECT_EQ(result.ease[0].side, 'R');
    EXPECT_EQ(result.ease[0].first_row, 84);
    EXPECT_EQ(result.ease[0].last_row, 115);
    const std::vector<double> after = right_twist(t.post);
    for (size_t r = 0; r + 1 < after.size(); ++r) {
      EXPECT_LT(std::fabs(after[r + 1] - after[r]) * 60.0, 2400.0) << "row " << r;
    }
  }
}

// Two flips of the hand next to untracked rows: a flip less than 16 rows after the last eased one
// belongs to it, one 16 rows after it is eased on its own. The eases cover rows r - 15 .. r + 16
// around the step r whose rate exceeded the limit.
TEST(TwistGuard, FlipsSixteenRowsApartAreEasedSeparately) {
  struct Case {
    size_t back_at;  // post row where the hand turns back by 170 degrees
    std::vector<std::pair<int32_t, int32_t>> eases;
  };
  const Case cases[] = {{115, {{84, 115}}}, {116, {{84, 115}, {100, 131}}}};
  for (const Case& c : cases) {
    Take t = make_take(70, [&](size_t r) { return r >= 100 && r < c.back_at ? 170.0 : 0.0; });
    for (size_t k = 28; k < 45; ++k) t.raw.row(k)[kRawRow.hand_state(1)] = 2.0f;
    TwistGuardResult result;
    ASSERT_EQ(run_twist_guard(t.raw, StageParams{}, t.post, result), 0);
    std::vector<std::pair<int32_t, int32_t>> eases;
    for (const TwistEvent& e : result.ease) {
      EXPECT_EQ(e.side, 'R');
      eases.emplace_back(e.first_row, e.last_row);
    }
    EXPECT_EQ(eases, c.eases) << "turning back at row " << c.back_at;
  }
}

TEST(TwistGuard, ShortStreamsAreSafeAndUnchanged) {
  for (size_t raw_rows : {1u, 3u}) {
    Take t = make_take(raw_rows, [](size_t r) { return 120.0 * static_cast<double>(r); });
    const MotionStream before = t.post;
    TwistGuardResult result;
    ASSERT_EQ(run_twist_guard(t.raw, StageParams{}, t.post, result), 0);
    EXPECT_EQ(result.passes, 1);
    EXPECT_TRUE(result.spin.empty() && result.ease.empty() && result.cleanup.empty() && result.sustained.empty());
    EXPECT_EQ(t.post.floats, before.floats);
  }
}

}  // namespace
}  // namespace clipwright
