/*
 * Feeds synthetic raw streams of 672 floats a row to run_replay and checks the post stream of 989
 * floats a row. Each played input row gives three output rows that carry its frame id, while
 * leading rows without calibration are skipped and counted. Independence from earlier segments and
 * from the size of the ids is shown by replaying the same rows alone or renumbered and comparing
 * the bytes. Failures are recognised by -1 and the text on standard error.
 */
#include "clipwright/pipeline/replay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "take_fixture.h"

namespace clipwright {
namespace {

// The first zero_calibration_rows rows are built without calibration. Row contents also depend on
// the id, through its value and its parity, so streams with different ids hold different floats.
MotionStream raw_stream(const std::vector<uint32_t>& fids, size_t zero_calibration_rows = 0) {
  MotionStream raw;
  raw.fpf = 672;
  raw.fids = fids;
  for (size_t i = 0; i < fids.size(); ++i) {
    const std::vector<float> row = test_support::make_raw_row(fids[i], i >= zero_calibration_rows, fids[i] % 2 == 0);
    raw.floats.insert(raw.floats.end(), row.begin(), row.end());
  }
  return raw;
}

// The result is held until the capture has ended, so err is filled on success and on failure and
// callers can print it in their assertions. It is overwritten by each call, and skipped may be
// null.
int replay_quiet(const MotionStream& raw, MotionStream& post, int32_t* skipped, std::string* err,
                 int32_t hand_wrist_source = 0) {
  ReplayOptions options;
  options.hand_wrist_source = hand_wrist_source;
  ::testing::internal::CaptureStderr();
  const int rc = run_replay(raw, options, post, skipped);
  *err = ::testing::internal::GetCapturedStderr();
  return rc;
}

TEST(Replay, ThreeRowsPerPlayedFrameAcrossSegments) {
  // Two of the seven rows lack calibration, so five are played and give 15 post rows. The jump
  // from 12 to 20 starts a second segment, which leaves frame 12 as a segment of one row.
  const MotionStream raw = raw_stream({10, 11, 12, 20, 21, 22, 23}, 2);
  MotionStream post;
  // Starting at -1 makes a call that never writes the count fail the check for 2.
  int32_t skipped = -1;
  std::string err;
  ASSERT_EQ(replay_quiet(raw, post, &skipped, &err), 0) << err;
  EXPECT_EQ(skipped, 2);
  EXPECT_EQ(post.fpf, 989);
  EXPECT_EQ(post.fids, (std::vector<uint32_t>{12, 12, 12, 20, 20, 20, 21, 21, 21, 22, 22, 22, 23,
                                              23, 23}));
  ASSERT_EQ(post.floats.size(), 15u * 989u);
  // ASSERT stops at the first bad value; EXPECT could report up to 14835 of them.
  for (float v : post.floats) ASSERT_TRUE(std::isfinite(v));
  // The root keeps an identity rotation; the post row stores it in the raw interleaved order
  // (a.x, b.x, a.y, b.y, a.z, b.z) = (1, 0, 0, 1, 0, 0).
  const float* rot = post.row(0) + 165;
  const float expected[6] = {1, 0, 0, 1, 0, 0};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(rot[k], expected[k], 1e-4) << k;

  // Segments are independent: replaying the second segment alone gives the same rows.
  const MotionStream tail = raw_stream({20, 21, 22, 23});
  MotionStream tail_post;
  ASSERT_EQ(replay_quiet(tail, tail_post, nullptr, &err), 0) << err;
  ASSERT_EQ(tail_post.floats.size(), 12u * 989u);
  // Frame 12 fills post rows 0 to 2, so the second segment starts at row 3. Its four frames make
  // 12 rows, compared bit for bit without a tolerance.
  EXPECT_EQ(std::memcmp(tail_post.floats.data(), post.row(3), 12 * 989 * sizeof(float)), 0);
}

TEST(Replay, Failures) {
  MotionStream nan_cal = raw_stream({5, 6});
  // Row 0 stays valid, so the expected message must name fid 6: the calibration of a later row is
  // checked too.
  nan_cal.row(1)[600] = std::nanf("");
  MotionStream narrow = raw_stream({1});
  // Only the declared width changes; the floats are still those of a 672-wide row.
  narrow.fpf = 671;
  struct Case {
    const char* name;
    MotionStream raw;
    const char* message;
  };
  // 4000000000 does not fit a signed 32-bit integer and would print as -294967296, so that case
  // also checks that ids are printed unsigned. The jump up from 11 is accepted there; only the
  // fall to 3 at row 3 is refused.
  const Case cases[] = {
      {"no rows", raw_stream({}), "[clipwright] replay: bad raw stream"},
      {"wrong width", narrow, "[clipwright] replay: bad raw stream"},
      {"repeated frame id", raw_stream({10, 10}), "non-monotonic frame ids at row 1 (10 -> 10)"},
      {"falling frame id", raw_stream({10, 11, 4000000000u, 3}),
       "non-monotonic frame ids at row 3 (4000000000 -> 3)"},
      {"all calibration zero", raw_stream({1, 2, 3}, 3),
       "no playable frames (all 3 rows are calibration-in-flight)"},
      {"NaN in calibration", nan_cal, "set_custom_offsets failed at fid 6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MotionStream post;
    std::string err;
    EXPECT_EQ(replay_quiet(c.raw, post, nullptr, &err), -1);
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
}

// The solver takes signed 32-bit frame ids. A segment crossing 2147483647 -> 2147483648 is played
// counted from its first id, so its rows are exactly those of the same rows recorded from id 0,
// while the post stream keeps the recorded ids.
TEST(Replay, SegmentCrossingTheSignedRangeIsPlayedFromItsFirstId) {
  const std::vector<uint32_t> crossing = {2147483645u, 2147483646u, 2147483647u, 2147483648u,
                                          2147483650u};
  const MotionStream raw = raw_stream(crossing, 1);
  // The stream is copied and only its ids are replaced. Calling raw_stream with the small ids
  // would change the floats as well. The missing id before the last row is kept as 3 -> 5, so both
  // streams have the same spacing.
  MotionStream from_zero = raw;
  from_zero.fids = {0, 1, 2, 3, 5};
  // Both hand wrist sources are run, since each has to be independent of the absolute ids.
  for (const int32_t source : {0, 1}) {
    SCOPED_TRACE(source);
    MotionStream post, reference;
    std::string err;
    ASSERT_EQ(replay_quiet(raw, post, nullptr, &err, source), 0) << err;
    ASSERT_EQ(replay_quiet(from_zero, reference, nullptr, &err, source), 0) << err;
    EXPECT_EQ(post.fids, (std::vector<uint32_t>{2147483646u, 2147483646u, 2147483646u,
                                                2147483647u, 2147483647u, 2147483647u,
                                                2147483648u, 2147483648u, 2147483648u,
                                                2147483650u, 2147483650u, 2147483650u}));
    ASSERT_EQ(post.floats.size(), reference.floats.size());
    EXPECT_EQ(std::memcmp(post.floats.data(), reference.floats.data(),
                          post.floats.size() * sizeof(float)),
              0);
  }
}

// 4294967295 is the largest uint32 value, so adding one to it gives 0. Code that compares ids
// through such a sum would see the order reversed on the last row.
TEST(Replay, LargestFrameIdsDoNotWrap) {
  // Frame ids near the top of the uint32 range stay one segment and keep their order.
  const MotionStream raw = raw_stream({4294967293u, 4294967294u, 4294967295u});
  MotionStream post;
  std::string err;
  ASSERT_EQ(replay_quiet(raw, post, nullptr, &err, 1), 0) << err;
  // Three rows with calibration give nine post rows, so none was skipped or refused.
  ASSERT_EQ(post.rows(), 9u);
  EXPECT_EQ(post.fids.front(), 4294967293u);
  EXPECT_EQ(post.fids.back(), 4294967295u);
}

}  // namespace
}  // namespace clipwright
