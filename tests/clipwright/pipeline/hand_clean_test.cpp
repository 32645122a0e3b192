#include "clipwright/pipeline/hand_clean.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "stage_fixture.h"

namespace clipwright {
namespace {

using test_support::Q;

constexpr int kLeftBlock = 380;
constexpr int kLeftState = 508;

// A slowly turning wrist and curling fingers, left hand tracked on every row.
Q wrist_at(size_t i) { return test_support::axis_angle(0.0f, 0.6f, 0.8f, 0.03f * static_cast<float>(i)); }
Q finger_at(size_t i, int f) {
  return test_support::axis_angle(0.0f, 0.0f, 1.0f, 0.3f + 0.01f * static_cast<float>(i) + 0.05f * static_cast<float>(f));
}

MotionStream tracked_hands(size_t rows) {
  MotionStream s = test_support::make_stream(kRawFloatsPerFrame, test_support::consecutive_fids(50, rows));
  for (size_t i = 0; i < rows; ++i) {
    for (int hand = 0; hand < 2; ++hand) {
      float* block = s.row(i) + kLeftBlock + 64 * hand;
      test_support::put_quat(block, wrist_at(i));
      for (int f = 1; f < 16; ++f) test_support::put_quat(block + 4 * f, finger_at(i, f));
    }
  }
  return s;
}

void lose(MotionStream& s, size_t first, size_t count) {
  for (size_t i = first; i < first + count; ++i) {
    std::memset(s.row(i) + kLeftBlock, 0, 64 * sizeof(float));
    s.row(i)[kLeftState] = 2.0f;
  }
}

float wrist_error_deg(const MotionStream& s, size_t i) {
  return test_support::angle_between_deg(test_support::get_quat(s.row(i) + kLeftBlock), wrist_at(i));
}

TEST(HandClean, RefusesStreamsItCannotClean) {
  MotionStream empty = test_support::make_stream(kRawFloatsPerFrame, {});
  EXPECT_EQ(run_hand_clean(StageParams{}, empty), -1);
  MotionStream post = test_support::make_stream(kPostFloatsPerFrame, {1});
  EXPECT_EQ(run_hand_clean(StageParams{}, post), -1);
}

// Lost stretches of up to ten rows are bridged by interpolating between the tracked rows around
// them; longer ones stay lost. The other hand and all other channels are untouched.
TEST(HandClean, BridgesShortLossesOnly) {
  for (size_t loss : {1u, 5u, 10u, 11u, 15u}) {
    MotionStream s = tracked_hands(60);
    lose(s, 20, loss);
    const MotionStream before = s;
    ASSERT_EQ(run_hand_clean(StageParams{}, s), 0);
    for (size_t i = 20; i < 20 + loss; ++i) {
      if (loss <= 10) {
        EXPECT_EQ(s.row(i)[kLeftState], 0.0f) << "loss " << loss << " row " << i;
        EXPECT_LT(wrist_error_deg(s, i), 2.0f) << "loss " << loss << " row " << i;
        for (int f = 1; f < 16; ++f) {
          EXPECT_LT(test_support::angle_between_deg(test_support::get_quat(s.row(i) + kLeftBlock + 4 * f), finger_at(i, f)), 2.0f)
              << "loss " << loss << " finger " << f;
        }
      } else {
        EXPECT_EQ(s.row(i)[kLeftState], 2.0f) << "loss " << loss;
        EXPECT_EQ(std::memcmp(s.row(i) + kLeftBlock, before.row(i) + kLeftBlock, 64 * sizeof(float)), 0);
      }
    }
    for (size_t i = 0; i < s.rows(); ++i) {
      EXPECT_EQ(std::memcmp(s.row(i), before.row(i), kLeftBlock * sizeof(float)), 0);
      EXPECT_EQ(std::memcmp(s.row(i) + 510, before.row(i) + 510, 162 * sizeof(float)), 0);
    }
  }
}

TEST(HandClean, HandWithTooFewPresentRowsIsLeftAsItCame) {
  MotionStream s = tracked_hands(30);
  lose(s, 7, 23);  // seven present rows remain
  s.row(3)[kLeftBlock + 1] += 0.3f;  // an odd sample that would otherwise be smoothed
  const MotionStream before = s;
  ASSERT_EQ(run_hand_clean(StageParams{}, s), 0);
  for (size_t i = 0; i < s.rows(); ++i) {
    EXPECT_EQ(std::memcmp(s.row(i) + kLeftBlock, before.row(i) + kLeftBlock, 64 * sizeof(float)), 0);
    EXPECT_EQ(s.row(i)[kLeftState], before.row(i)[kLeftState]);
  }
}

// A single wrist sample 90 degrees off its agreeing neighbours is a glitch and is replaced.
TEST(HandClean, SingleWristGlitchIsReplacedByItsNeighbours) {
  MotionStream s = tracked_hands(40);
  const Q bad = test_support::mul(test_support::axis_angle(1.0f, 0.0f, 0.0f, 1.5707964f), wrist_at(20));
  test_support::put_quat(s.row(20) + kLeftBlock, bad);
  ASSERT_EQ(run_hand_clean(StageParams{}, s), 0);
  EXPECT_LT(wrist_error_deg(s, 20), 3.0f);
  for (size_t i = 0; i < s.rows(); ++i) EXPECT_LT(wrist_error_deg(s, i), 3.0f) << "row " << i;
}

// Between two long losses, a short valid island is unreliable: 4 to 19 rows are removed, while a
// run of 3 rows is too short to be judged and passes through.
TEST(HandClean, ShortIslandsBetweenLossesAreRemoved) {
  struct Case {
    size_t island;
    bool removed;
  };
  for (const Case c : {Case{3, false}, Case{4, true}, Case{19, true}, Case{20, false}}) {
    MotionStream s = tracked_hands(100);
    lose(s, 20, 15);
    lose(s, 35 + c.island, 15);
    const MotionStream before = s;
    ASSERT_EQ(run_hand_clean(StageParams{}, s), 0);
    for (size_t i = 35; i < 35 + c.island; ++i) {
      if (c.removed) {
        EXPECT_EQ(s.row(i)[kLeftState], 2.0f) << "island " << c.island;
        EXPECT_EQ(s.row(i)[kLeftBlock], 0.0f);
      } else {
        EXPECT_EQ(s.row(i)[kLeftState], 0.0f) << "island " << c.island;
        EXPECT_LT(wrist_error_deg(s, i), 2.0f);
      }
    }
    if (c.island == 3) {
      for (size_t i = 35; i < 38; ++i) {
        EXPECT_EQ(std::memcmp(s.row(i) + kLeftBlock, before.row(i) + kLeftBlock, 64 * sizeof(float)), 0);
      }
    }
  }
}

// Two wrist jumps of 180 degrees close together next to untracked rows mark a flip island; its
// rows are written back exactly as they came in, state included.
TEST(HandClean, FlipIslandsPassThroughUnchanged) {
  MotionStream s = tracked_hands(50);
  for (size_t i = 24; i < 26; ++i) {
    Q flipped = test_support::mul(test_support::axis_angle(1.0f, 0.0f, 0.0f, 3.1415927f * 0.9f), wrist_at(i));
    test_support::put_quat(s.row(i) + kLeftBlock, flipped);
  }
  s.row(22)[kLeftState] = 1.0f;  // present but not tracked
  const MotionStream before = s;
  ASSERT_EQ(run_hand_clean(StageParams{}, s), 0);
  for (size_t i = 24; i < 26; ++i) {
    EXPECT_EQ(std::memcmp(s.row(i) + kLeftBlock, before.row(i) + kLeftBlock, 64 * sizeof(float)), 0) << i;
    EXPECT_EQ(s.row(i)[kLeftState], before.row(i)[kLeftState]);
  }
}

TEST(HandClean, GaussianSmoothKeepsSteadyRotationsAndDampsJitter) {
  constexpr int kRows = 30;
  std::vector<float> steady(kRows * 64), noisy(kRows * 64);
  std::mt19937 rng(1);
  std::normal_distribution<float> n(0.0f, 0.05f);
  std::vector<float> jitter_before;
  for (int r = 0; r < kRows; ++r) {
    const Q q = test_support::axis_angle(0.0f, 1.0f, 0.0f, 0.4f);
    for (int k = 0; k < 16; ++k) {
      test_support::put_quat(steady.data() + r * 64 + 4 * k, q);
      const Q j = test_support::mul(q, test_support::axis_angle(1.0f, 0.0f, 0.0f, n(rng)));
      test_support::put_quat(noisy.data() + r * 64 + 4 * k, r % 2 ? Q{-j.w, -j.x, -j.y, -j.z} : j);
    }
  }
  const std::vector<float> noisy_before = noisy;
  gaussian_smooth(steady, 0, kRows, 0, 16, 0.5);
  gaussian_smooth(noisy, 0, kRows, 1, 16, 1.0);
  const Q truth = test_support::axis_angle(0.0f, 1.0f, 0.0f, 0.4f);
  double err_before = 0.0, err_after = 0.0;
  for (int r = 0; r < kRows; ++r) {
    EXPECT_LT(test_support::angle_between_deg(test_support::get_quat(steady.data() + r * 64 + 8), truth), 0.01f);
    EXPECT_EQ(std::memcmp(noisy.data() + r * 64, noisy_before.data() + r * 64, 16), 0)
        << "quaternions outside the range stay";
    for (int k = 1; k < 16; ++k) {
      err_before += test_support::angle_between_deg(test_support::get_quat(noisy_before.data() + r * 64 + 4 * k), truth);
      err_after += test_support::angle_between_deg(test_support::get_quat(noisy.data() + r * 64 + 4 * k), truth);
    }
  }
  EXPECT_LT(err_after, 0.7 * err_before);
}

}  // namespace
}  // namespace clipwright

namespace clipwright {
namespace {

TEST(HandClean, TinyStreamsAndSegmentsPassThrough) {
  for (const std::vector<uint32_t>& fids : {std::vector<uint32_t>{7}, std::vector<uint32_t>{7, 8},
                                            std::vector<uint32_t>{1, 10, 20, 30, 40, 50, 60, 70, 80, 90}}) {
    MotionStream s = tracked_hands(fids.size());
    s.fids = fids;
    const MotionStream before = s;
    ASSERT_EQ(run_hand_clean(StageParams{}, s), 0);
    EXPECT_EQ(s.floats, before.floats) << fids.size() << " rows";
  }
}

// The stage splits exactly where starts_segment does, also at a wrap of the frame id to 0: eight
// present rows in one segment are cleaned, four and four in two segments are too few to judge.
TEST(HandClean, SegmentsFollowTheSharedRule) {
  const std::vector<std::vector<uint32_t>> cases = {
      test_support::consecutive_fids(100, 8),
      {4294967292u, 4294967293u, 4294967294u, 4294967295u, 0, 1, 2, 3},
      {1, 2, 3, 4, 8, 9, 10, 11},
  };
  for (const auto& fids : cases) {
    bool split = false;
    for (size_t i = 1; i < fids.size(); ++i) split = split || starts_segment(fids[i - 1], fids[i]);
    MotionStream s = tracked_hands(fids.size());
    s.fids = fids;
    s.row(3)[kLeftBlock + 1] += 0.3f;  // an odd sample that a cleaned segment smooths
    const MotionStream before = s;
    ASSERT_EQ(run_hand_clean(StageParams{}, s), 0);
    EXPECT_EQ(s.floats == before.floats, split) << "first fid " << fids.front();
  }
}

}  // namespace
}  // namespace clipwright
