/*
 * Drives the postprocessor through its flat C-style interface with synthetic poses and checks
 * sizes, refusals, frame sequencing, interpolation, offsets and parameter limits. The tests create
 * a handle, feed it compact rows under rising frame ids, and read back three output rows that lead
 * from the previous frame to the current one. The solver keeps state between calls (last frame id,
 * previous pose, captured or set offsets), so the order of calls within a test matters and most
 * scenarios start from a fresh handle. Output buffers are filled with a sentinel before a call,
 * which lets a refused call be told apart from one that wrote something.
 */
#include "clipwright/postprocessor/postprocessor_api.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "clipwright/postprocessor/row_layout.h"
#include "PoseFixtures.h"

namespace clipwright {
namespace {

using test::kCompactSize;
using test::kFullSize;
using test::kOutputRow;
using test::kOutputSize;

// 7.25 has an exact binary representation, so untouched() can compare against it with plain
// inequality and no tolerance.
constexpr float kSentinel = 7.25f;

// Owns one solver created through the flat interface.
class Solver {
 public:
  // The defaults give the 55-joint skeleton with the four optional steps off, which leaves
  // interpolation as the main thing acting on the values. The skeleton type comes first here but
  // last in postprocessor_create, so keep the order in mind when passing arguments.
  explicit Solver(std::int32_t type = 2, std::uint8_t spring = 0, std::uint8_t euro = 0,
                  std::uint8_t ground = 0, std::uint8_t foot = 0) {
    postprocessor_create(&handle_, spring, euro, ground, foot, type);
  }
  ~Solver() { postprocessor_destroy(&handle_); }
  // A copy would hold the same handle, and both destructors would then destroy it.
  Solver(const Solver&) = delete;
  Solver& operator=(const Solver&) = delete;
  PostprocessorHandle* handle() { return &handle_; }

  // Runs one frame and returns whether the solver accepted it. The buffer is refilled with the
  // sentinel on each call, so results of an earlier frame are lost and a refusal can be checked
  // with untouched(). Leaving out the hands passes a null block with count 0, which the solver
  // accepts as "no hands".
  bool compact(std::int32_t fid, const std::vector<float>& row, std::vector<float>& out,
               const float* hands = nullptr, std::int32_t hand_count = 0) {
    out.assign(kOutputSize, kSentinel);
    return postprocessor_run_compact(&handle_, fid, row.data(), static_cast<std::int32_t>(row.size()),
                                     hands, hand_count, 0.0f, 0.0f, 0.0f, out.data(),
                                     static_cast<std::int32_t>(out.size()));
  }

 private:
  // Starts null because postprocessor_create receives the address of this cell and fills it in.
  PostprocessorHandle handle_ = nullptr;
};

// Compares output rows a and b, numbered 0 to 2, over their full length including the offset
// section. A tolerance of 0 demands equal values. Tests use it on rows 0 and 2 to recognise a
// first frame, whose three rows are identical.
bool rows_equal(const std::vector<float>& out, int a, int b, float tol) {
  for (int i = 0; i < kOutputRow; ++i) {
    if (std::fabs(out[static_cast<std::size_t>(a * kOutputRow + i)] -
                  out[static_cast<std::size_t>(b * kOutputRow + i)]) > tol) {
      return false;
    }
  }
  return true;
}

// One changed float is enough to fail, so this also catches a call that wrote part of its output
// before refusing. A NaN counts as written too, because it compares unequal to the sentinel.
bool untouched(const std::vector<float>& out) {
  for (const float v : out) {
    if (v != kSentinel) return false;
  }
  return true;
}

bool all_finite(const std::vector<float>& out) {
  for (const float v : out) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

// Standing pose whose root has moved dx metres along x.
std::vector<float> moved_row(float dx) {
  auto p = test::standing_local_positions();
  // Shifting joint 0 alone moves the whole pose, since the other positions are local and stay as
  // they are.
  p[0].x += dx;
  return test::compact_row(p, std::vector<Quat>(test::kJoints, kQuatIdentity));
}

// The sizes are linear in the joint count J. A compact row has 15 * J + 2 floats: 3 position, 6
// rotation, 3 velocity and 3 angular velocity values per joint, then 2 contacts. An output row
// adds 3 * (J - 1) offsets, making 18 * J - 1, and three such rows give 54 * J - 3.
TEST(PostprocessorApi, SizesFollowTheSkeleton) {
  struct Case {
    std::int32_t type, reported, joints;
  };
  // Type 5 is not a known skeleton and falls back to type 0 with 22 joints, which is why the
  // reported type is listed apart from the requested one.
  for (const Case c : {Case{0, 0, 22}, Case{1, 1, 25}, Case{2, 2, 55}, Case{5, 0, 22}}) {
    Solver s(c.type);
    EXPECT_EQ(postprocessor_skeleton_type(s.handle()), c.reported);
    EXPECT_EQ(postprocessor_joint_count(s.handle()), c.joints);
    EXPECT_EQ(postprocessor_input_size(s.handle()), 18 * c.joints);
    EXPECT_EQ(postprocessor_output_size(s.handle()), 54 * c.joints - 3);
    EXPECT_EQ(postprocessor_compact_frame_size(s.handle()), 15 * c.joints + 2);
    EXPECT_EQ(postprocessor_hand_float_count(s.handle()), 128);
  }
  // Literal totals for 55 joints guard against a formula and the code drifting together: 18 * 55 =
  // 990, 54 * 55 - 3 = 2967 and 15 * 55 + 2 = 827.
  Solver s;
  EXPECT_EQ(postprocessor_input_size(s.handle()), 990);
  EXPECT_EQ(postprocessor_output_size(s.handle()), 2967);
  EXPECT_EQ(postprocessor_compact_frame_size(s.handle()), 827);
}

TEST(PostprocessorApi, DestroyIgnoresANullCell) {
  PostprocessorHandle cell = nullptr;
  postprocessor_destroy(&cell);
  EXPECT_EQ(cell, nullptr);
}

// Each case breaks one argument and keeps the others valid, so a refusal can be traced to that
// argument. The buffer is not refilled between cases, so a stray write would also fail the cases
// after it.
TEST(PostprocessorApi, BadArgumentsAreRefusedAndWriteNothing) {
  Solver s;
  const auto row = test::standing_compact_row();
  const std::vector<float> hands(128, 0.0f);
  std::vector<float> out(kOutputSize, kSentinel);
  struct Case {
    const char* what;
    const float* compact;
    std::int32_t count;
    const float* hands;
    std::int32_t hand_count;
    std::int32_t out_count;
  };
  // A hand block must have 128 floats, or be absent with count 0. Half a block is refused even
  // though its pointer is valid, and so is a count of 128 without a pointer.
  const Case cases[] = {
      {"hand count 64", row.data(), kCompactSize, hands.data(), 64, kOutputSize},
      {"row of 826", row.data(), kCompactSize - 1, nullptr, 0, kOutputSize},
      {"null row", nullptr, kCompactSize, nullptr, 0, kOutputSize},
      {"hands missing", row.data(), kCompactSize, nullptr, 128, kOutputSize},
      {"short output", row.data(), kCompactSize, nullptr, 0, kOutputSize - 1},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(postprocessor_run_compact(s.handle(), 1, c.compact, c.count, c.hands,
                                           c.hand_count, 0, 0, 0, out.data(), c.out_count))
        << c.what;
    EXPECT_TRUE(untouched(out)) << c.what;
  }
  // With a null output there is no buffer to inspect, so the return value is the whole check.
  EXPECT_FALSE(postprocessor_run_compact(s.handle(), 1, row.data(), kCompactSize, nullptr, 0, 0,
                                         0, 0, nullptr, kOutputSize));
  std::vector<float> full(kFullSize, 0.0f);
  EXPECT_FALSE(postprocessor_run(s.handle(), 1, nullptr, out.data()));
  EXPECT_FALSE(postprocessor_run_ex(s.handle(), 1, full.data(), kFullSize - 3, nullptr, 0,
                                    out.data(), kOutputSize));
  EXPECT_TRUE(untouched(out));
}

// A first frame has no predecessor to interpolate from, so the solver repeats it in all three
// rows.
TEST(PostprocessorApi, FirstFrameGivesThreeIdenticalRowsOfTheInput) {
  Solver s;
  const auto row = test::standing_compact_row();
  std::vector<float> out;
  ASSERT_TRUE(s.compact(100, row, out));
  EXPECT_TRUE(rows_equal(out, 0, 1, 0.0f));
  EXPECT_TRUE(rows_equal(out, 0, 2, 0.0f));
  for (int i = 0; i < kCompactSize; ++i) {
    EXPECT_NEAR(out[static_cast<std::size_t>(i)], row[static_cast<std::size_t>(i)], 1e-5f) << i;
  }
  // The captured offsets (joint positions 1..54) travel in the offset section.
  for (int i = 0; i < 3 * 54; ++i) {
    // Input index 3 + i skips the root's three floats, because the root has no offset. Joint 1
    // therefore lands at the start of the offset section.
    EXPECT_EQ(out[static_cast<std::size_t>(kCompactSize + i)], row[static_cast<std::size_t>(3 + i)]);
  }
}

// The gap is measured from the last accepted id. From 11 to 16 it is 5 and the sequence continues;
// from 11 to 17 it is 6 and the solver restarts. The negative ids show that the difference counts,
// not the sign.
TEST(PostprocessorApi, FrameIdsMustRiseAndGapsAboveFiveRestart) {
  struct Case {
    std::vector<std::int32_t> ids;
    bool last_restarts;
  };
  const Case cases[] = {{{10, 11, 16}, false}, {{10, 11, 17}, true}, {{-20, -19, -15}, false}};
  for (const Case& c : cases) {
    Solver s;
    std::vector<float> out;
    for (std::size_t k = 0; k < c.ids.size(); ++k) {
      // The pose has to move by 1 cm per frame. With a still pose an interpolated frame would also
      // give three equal rows, and a restart could not be recognised.
      ASSERT_TRUE(s.compact(c.ids[k], moved_row(0.01f * static_cast<float>(k)), out));
    }
    // A restart makes the frame a first frame: three identical rows. A normal
    // frame interpolates from the previous one, so its rows differ.
    EXPECT_EQ(rows_equal(out, 0, 2, 1e-7f), c.last_restarts) << c.ids.back();
  }
  Solver s;
  std::vector<float> out;
  ASSERT_TRUE(s.compact(5, moved_row(0.0f), out));
  // A repeated id and a falling id are both refused without output. Id 6 is then accepted, so the
  // refusals do not block the sequence.
  EXPECT_FALSE(s.compact(5, moved_row(0.0f), out));
  EXPECT_TRUE(untouched(out));
  EXPECT_FALSE(s.compact(4, moved_row(0.0f), out));
  EXPECT_TRUE(untouched(out));
  EXPECT_TRUE(s.compact(6, moved_row(0.0f), out));
}

// Adding the allowed gap of 5 to an id such as top - 2 would overflow a 32-bit integer. The ids
// here walk up to the maximum itself, which must still be accepted once and refused when repeated.
TEST(PostprocessorApi, FrameIdsAtTheTopOfTheRangeDoNotOverflow) {
  Solver s;
  std::vector<float> out;
  const std::int32_t top = std::numeric_limits<std::int32_t>::max();
  ASSERT_TRUE(s.compact(top - 2, moved_row(0.0f), out));
  ASSERT_TRUE(s.compact(top - 1, moved_row(0.01f), out));
  EXPECT_FALSE(rows_equal(out, 0, 2, 1e-7f));  // interpolated: no spurious restart
  ASSERT_TRUE(s.compact(top, moved_row(0.02f), out));
  EXPECT_FALSE(s.compact(top, moved_row(0.03f), out));
}

// Rows 0, 1 and 2 stand at 1/3, 2/3 and 3/3 of the way to the current frame, so the last one must
// reproduce the input.
TEST(PostprocessorApi, UpsampledRowsLieBetweenFramesAndTheLastEqualsTheInput) {
  Solver s;  // every step off, no hands
  std::vector<float> out;
  ASSERT_TRUE(s.compact(1, moved_row(0.0f), out));
  const auto current = moved_row(0.03f);
  ASSERT_TRUE(s.compact(2, current, out));
  for (int i = 0; i < kCompactSize; ++i) {
    EXPECT_NEAR(out[static_cast<std::size_t>(2 * kOutputRow + i)],
                current[static_cast<std::size_t>(i)], 1e-5f) << i;
  }
  // Root x: with zero velocities the Hermite blend moves monotonically 0 -> 0.03.
  const float x0 = out[0], x1 = out[kOutputRow], x2 = out[2 * kOutputRow];
  EXPECT_GT(x0, 0.0f);
  EXPECT_LT(x0, x1);
  EXPECT_LT(x1, x2);
}

// The three rows between two frames against the float64 re-derivation of the interpolation
// (tests/clipwright/reference_values.py): cubic Hermite positions over the 0.05 s frame step with
// both frames' velocities, linear velocities and contacts, and a slerped rotation that turns
// joint 11 by 20, 40 and 60 degrees of its 60-degree turn.
TEST(PostprocessorApi, UpsampledRowsMatchTheReferenceInterpolation) {
  constexpr float kTol = 1e-6f;  // metres, m/s, rad/s and rotation-column components
  constexpr RowLayout kRow{test::kJoints};
  constexpr int kRoot = 0;
  constexpr int kForearm = 11;
  // Builds a compact row in which the root's position and velocity, the forearm's rotation and
  // angular velocity, and the contacts are set. The offsets into the row come from RowLayout, so
  // the test follows the layout the solver uses.
  auto frame = [&](Vec3 root, Vec3 velocity, Quat forearm, Vec3 spin, float left, float right) {
    auto positions = test::standing_local_positions();
    positions[kRoot] = root;
    std::vector<Quat> rotations(test::kJoints, kQuatIdentity);
    rotations[kForearm] = forearm;
    auto row = test::compact_row(positions, rotations, left, right);
    row[static_cast<std::size_t>(kRow.velocity(kRoot))] = velocity.x;
    row[static_cast<std::size_t>(kRow.velocity(kRoot)) + 1] = velocity.y;
    row[static_cast<std::size_t>(kRow.velocity(kRoot)) + 2] = velocity.z;
    row[static_cast<std::size_t>(kRow.angular_velocity(kForearm))] = spin.x;
    row[static_cast<std::size_t>(kRow.angular_velocity(kForearm)) + 1] = spin.y;
    row[static_cast<std::size_t>(kRow.angular_velocity(kForearm)) + 2] = spin.z;
    return row;
  };
  Solver s;  // every step off, no hands: nothing but the interpolation moves the values
  std::vector<float> out;
  ASSERT_TRUE(s.compact(1, frame({0.10f, 0.0f, -0.05f}, {0.4f, 0.0f, -0.2f}, kQuatIdentity,
                                 {0.0f, 0.0f, 0.5f}, 1.0f, 0.2f),
                        out));
  // The factor 0.017453292 converts degrees to radians.
  const Quat turn = quat_axis_angle({0.0f, 0.0f, 1.0f}, 60.0f * 0.017453292f);
  ASSERT_TRUE(s.compact(2, frame({0.13f, 0.01f, -0.05f}, {0.8f, 0.2f, 0.1f}, turn,
                                 {0.1f, 0.0f, 1.5f}, 0.4f, 0.9f),
                        out));

  struct Expected {
    float position[3], velocity[3];
    float cos, sin;  // of the forearm's turn about z
    float spin[3], contacts[2];
  };
  // Root y in the first row shows why velocities matter. At t = 1/3 the position part is 0.01 *
  // 7/27 and the end velocity adds 0.05 * 0.2 * (-2/27), together 0.05/27 = 0.00185. The other
  // quantities are linear or slerped: left contact goes from 1.0 to 0.4, so a third of the way
  // gives 0.8, and the turn is 20 degrees.
  const Expected rows[3] = {
      {{0.10777777777777776f, 0.0018518518518518517f, -0.05185185185185184f},
       {0.5333333333333334f, 0.06666666666666667f, -0.10000000000000003f},
       0.9396926207859084f, 0.34202014332566866f,
       {0.03333333333333333f, 0.0f, 0.8333333333333334f}, {0.8f, 0.43333333333333335f}},
      {{0.11777777777777779f, 0.0059259259259259265f, -0.05148148148148149f},
       {0.6666666666666667f, 0.13333333333333333f, 0.0f},
       0.7660444431189781f, 0.6427876096865393f,
       {0.06666666666666667f, 0.0f, 1.1666666666666667f}, {0.6f, 0.6666666666666666f}},
      {{0.13f, 0.01f, -0.05f}, {0.8f, 0.2f, 0.1f}, 0.5f, 0.8660254037844386f,
       {0.1f, 0.0f, 1.5f}, {0.4f, 0.9f}},
  };
  for (int k = 0; k < 3; ++k) {
    const float* row = out.data() + static_cast<std::ptrdiff_t>(k) * kOutputRow;
    const Expected& e = rows[k];
    // The solver's rows keep the rotation columns one after the other: a, then b.
    const float columns[6] = {e.cos, e.sin, 0.0f, -e.sin, e.cos, 0.0f};
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(row[kRow.position(kRoot) + i], e.position[i], kTol) << "row " << k << " " << i;
      EXPECT_NEAR(row[kRow.velocity(kRoot) + i], e.velocity[i], kTol) << "row " << k << " " << i;
      EXPECT_NEAR(row[kRow.angular_velocity(kForearm) + i], e.spin[i], kTol) << "row " << k;
    }
    for (int i = 0; i < 6; ++i) {
      EXPECT_NEAR(row[kRow.rotation(kForearm) + i], columns[i], kTol) << "row " << k << " " << i;
    }
    EXPECT_NEAR(row[kRow.contact(0)], e.contacts[0], kTol) << "row " << k;
    EXPECT_NEAR(row[kRow.contact(1)], e.contacts[1], kTol) << "row " << k;
  }
}

// For 55 joints there are 54 offsets of 3 floats, so 162 is the one accepted count here. A null
// pointer, a NaN weight or a single infinite entry also makes the setter refuse.
TEST(PostprocessorApi, CustomOffsetsAreValidatedCarriedAndIndependentOfWeight) {
  std::vector<float> offsets(162);
  // The pattern repeats after 17 entries, which is not a multiple of 3, so offsets shifted by a
  // joint or an axis would not match.
  for (std::size_t i = 0; i < offsets.size(); ++i) offsets[i] = 0.01f * static_cast<float>(i % 17);
  {
    Solver s;
    EXPECT_FALSE(set_custom_offsets(s.handle(), offsets.data(), 161, 0.95f));
    EXPECT_FALSE(set_custom_offsets(s.handle(), nullptr, 162, 0.95f));
    EXPECT_FALSE(set_custom_offsets(s.handle(), offsets.data(), 162, std::nanf("")));
    auto bad = offsets;
    bad[40] = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(set_custom_offsets(s.handle(), bad.data(), 162, 0.95f));
  }
  std::vector<float> rows[2];
  const float weights[2] = {0.0f, 0.95f};
  for (int w = 0; w < 2; ++w) {
    Solver s;
    ASSERT_TRUE(set_custom_offsets(s.handle(), offsets.data(), 162, weights[w]));
    std::vector<float> out;
    ASSERT_TRUE(s.compact(1, moved_row(0.0f), out));
    ASSERT_TRUE(s.compact(2, moved_row(0.02f), out));
    for (int k = 0; k < 3; ++k) {
      for (int i = 0; i < 162; ++i) {
        // The offsets must come back bit for bit in all three rows, hence exact equality instead
        // of a tolerance.
        ASSERT_EQ(out[static_cast<std::size_t>(k * kOutputRow + kCompactSize + i)],
                  offsets[static_cast<std::size_t>(i)]);
      }
    }
    rows[w] = out;
  }
  // Compares whole outputs, not just the offset section: with equal input, weights 0 and 0.95 must
  // lead to the same pose values as well.
  EXPECT_EQ(rows[0], rows[1]);
}

// Frame 3 directly follows frame 2, so the id gap cannot cause a restart. Identical rows can
// therefore come from setting the offsets alone.
TEST(PostprocessorApi, SettingOffsetsRestartsTheSolver) {
  Solver s;
  std::vector<float> out;
  ASSERT_TRUE(s.compact(1, moved_row(0.0f), out));
  ASSERT_TRUE(s.compact(2, moved_row(0.01f), out));
  const std::vector<float> offsets(162, 0.05f);
  ASSERT_TRUE(set_custom_offsets(s.handle(), offsets.data(), 162, 0.0f));
  ASSERT_TRUE(s.compact(3, moved_row(0.02f), out));
  EXPECT_TRUE(rows_equal(out, 0, 2, 0.0f));
}

// Without custom offsets, the first usable row supplies them. An all-zero row or one with a NaN
// joint position cannot, so it is refused and does not use up its id: id 1 is offered three times
// and succeeds on the third.
TEST(PostprocessorApi, FirstRowPositionsBecomeTheOffsetsAndZeroRowsAreRetried) {
  Solver s;
  std::vector<float> out;
  std::vector<float> zero(kCompactSize, 0.0f);
  EXPECT_FALSE(s.compact(1, zero, out));
  auto nan_row = moved_row(0.0f);
  nan_row[3 * 20 + 1] = std::nanf("");
  EXPECT_FALSE(s.compact(1, nan_row, out));
  const auto first = moved_row(0.0f);
  ASSERT_TRUE(s.compact(1, first, out));
  auto later = moved_row(0.01f);
  // Stretches the non-root positions by half in the second frame. The offsets must still match the
  // first row, which shows that they are captured once and not refreshed.
  for (int i = 3; i < 3 * test::kJoints; ++i) later[static_cast<std::size_t>(i)] *= 1.5f;
  ASSERT_TRUE(s.compact(2, later, out));
  for (int i = 0; i < 162; ++i) {
    EXPECT_EQ(out[static_cast<std::size_t>(kCompactSize + i)], first[static_cast<std::size_t>(3 + i)]);
  }
}

// Damages one value per run and follows it over several frames. Frame 2 carries the bad value,
// frame 3 is sound and shows that nothing non-finite stayed in the filter state, and frame 4
// damages the hand block instead. The frames must be accepted, not refused.
TEST(PostprocessorApi, NonFiniteInputNeverReachesTheOutput) {
  struct Case {
    const char* what;
    int index;  // into the compact row
  };
  // The indices follow the compact layout: positions start at 0, rotations at 3J, velocities at
  // 9J, angular velocities at 12J and contacts at 15J. For example, 3 * 1 + 1 is the y position of
  // joint 1.
  const Case cases[] = {{"hips position", 3 * 1 + 1},
                        {"toe position", 3 * 54},
                        {"hand rotation column", 3 * test::kJoints + 6 * 31 + 2},
                        {"root rotation column", 3 * test::kJoints + 1},
                        {"knee velocity", 9 * test::kJoints + 3 * 52},
                        {"angular velocity", 12 * test::kJoints + 3 * 8 + 2},
                        {"contact", 15 * test::kJoints}};
  const float bad_values[] = {std::nanf(""), std::numeric_limits<float>::infinity()};
  for (const Case& c : cases) {
    for (const float bad : bad_values) {
      // Every step on, with hands, so that every path sees the damaged value.
      Solver s(2, 1, 1, 1, 1);
      // Two hands of 16 quaternions with w first, all set to identity. The block is rebuilt for
      // each run because frame 4 damages it.
      std::vector<float> hands(128, 0.0f);
      for (int h = 0; h < 2; ++h) {
        for (int q = 0; q < 16; ++q) hands[static_cast<std::size_t>(64 * h + 4 * q)] = 1.0f;
      }
      std::vector<float> out;
      ASSERT_TRUE(s.compact(1, moved_row(0.0f), out, hands.data(), 128));
      auto row = moved_row(0.01f);
      row[static_cast<std::size_t>(c.index)] = bad;
      ASSERT_TRUE(s.compact(2, row, out, hands.data(), 128)) << c.what;
      EXPECT_TRUE(all_finite(out)) << c.what;
      ASSERT_TRUE(s.compact(3, moved_row(0.02f), out, hands.data(), 128)) << c.what;
      EXPECT_TRUE(all_finite(out)) << c.what;
      // A damaged hand block on the next frame.
      hands[64] = bad;
      hands[70] = bad;
      ASSERT_TRUE(s.compact(4, moved_row(0.03f), out, hands.data(), 128)) << c.what;
      EXPECT_TRUE(all_finite(out)) << c.what;
    }
  }
  // A damaged first frame as well.
  Solver s(2, 0, 0, 1, 0);
  const std::vector<float> offsets(162, 0.1f);
  // Explicit offsets are what let this damaged first frame through. Without them the offsets would
  // have to come from its positions, and a NaN there leads to refusal.
  ASSERT_TRUE(set_custom_offsets(s.handle(), offsets.data(), 162, 0.0f));
  auto row = moved_row(0.0f);
  row[3 * test::kJoints + 6 * 5] = std::nanf("");
  row[3 * 49 + 1] = std::nanf("");
  std::vector<float> out;
  ASSERT_TRUE(s.compact(1, row, out));
  EXPECT_TRUE(all_finite(out));
}

// 3e38 is finite but close to the float limit of about 3.4e38, so doubling or squaring it gives
// infinity. Checking the input for finiteness does not catch this. Either outcome is allowed per
// frame, provided that success means finite output and refusal means no output.
TEST(PostprocessorApi, HugeFiniteInputIsEitherSolvedFinitelyOrRefused) {
  Solver s(2, 1, 1, 1, 1);
  std::vector<float> out;
  ASSERT_TRUE(s.compact(1, moved_row(0.0f), out));
  auto row = moved_row(0.0f);
  const float huge = 3e38f;
  row[3 * 1] = huge;                                // hips x
  row[static_cast<std::size_t>(9 * test::kJoints + 3)] = huge;  // hips velocity x
  for (std::int32_t fid = 2; fid < 5; ++fid) {
    if (s.compact(fid, row, out)) {
      EXPECT_TRUE(all_finite(out)) << fid;
    } else {
      EXPECT_TRUE(untouched(out)) << fid;
    }
  }
}

// Writes one out-of-range setting at a time and reads the parameters back, since the setter
// corrects values instead of reporting an error.
TEST(PostprocessorApi, ParamsAreBroughtIntoRange) {
  Solver s;
  const PostprocessorParams fresh = postprocessor_get_params(s.handle());
  const PostprocessorParams defaults;
  EXPECT_EQ(fresh.twist_mode, 0);
  EXPECT_EQ(fresh.twist_chain, 2);
  EXPECT_EQ(fresh.wrist_locked, 0);
  EXPECT_EQ(fresh.wrist_max_speed, defaults.wrist_max_speed);
  EXPECT_EQ(fresh.finger_min_cutoff, defaults.finger_min_cutoff);

  struct Case {
    const char* what;
    // Plain function pointers suffice because the lambdas in the table capture nothing.
    void (*set)(PostprocessorParams&);
    bool (*check)(const PostprocessorParams&);
  };
  // Corrections differ by field. The chain is clamped to 2..4, so 7 becomes 4 and -3 becomes 2,
  // while twist_mode and wrist_locked drop to 0 when unknown: a locked value of 5 becomes 0, not
  // 1. Cutoffs have a floor of 0.001 that also replaces NaN. In paired fields the upper value is
  // raised to the lower one, so a fade of 6..2 becomes 6..6.
  const Case cases[] = {
      {"chain 7", [](PostprocessorParams& p) { p.twist_chain = 7; },
       [](const PostprocessorParams& p) { return p.twist_chain == 4; }},
      {"chain -3", [](PostprocessorParams& p) { p.twist_chain = -3; },
       [](const PostprocessorParams& p) { return p.twist_chain == 2; }},
      {"chain 3", [](PostprocessorParams& p) { p.twist_chain = 3; },
       [](const PostprocessorParams& p) { return p.twist_chain == 3; }},
      {"fade 6..2", [](PostprocessorParams& p) { p.bend_fade_start = 6; p.bend_fade_end = 2; },
       [](const PostprocessorParams& p) { return p.bend_fade_start == 6 && p.bend_fade_end == 6; }},
      {"cutoff 0", [](PostprocessorParams& p) { p.wrist_min_cutoff = 0; },
       [](const PostprocessorParams& p) { return p.wrist_min_cutoff == 0.001f; }},
      {"cutoff NaN", [](PostprocessorParams& p) { p.finger_min_cutoff = std::nanf(""); },
       [](const PostprocessorParams& p) { return p.finger_min_cutoff == 0.001f; }},
      {"weight 1.5", [](PostprocessorParams& p) { p.wrist_weight = 1.5f; },
       [](const PostprocessorParams& p) { return p.wrist_weight == 1.0f; }},
      {"share -1", [](PostprocessorParams& p) { p.twist_share = -1.0f; },
       [](const PostprocessorParams& p) { return p.twist_share == 0.0f; }},
      {"mode 2", [](PostprocessorParams& p) { p.twist_mode = 2; },
       [](const PostprocessorParams& p) { return p.twist_mode == 0; }},
      {"locked 1", [](PostprocessorParams& p) { p.wrist_locked = 1; },
       [](const PostprocessorParams& p) { return p.wrist_locked == 1; }},
      {"locked 5", [](PostprocessorParams& p) { p.wrist_locked = 5; },
       [](const PostprocessorParams& p) { return p.wrist_locked == 0; }},
      {"outlier below max", [](PostprocessorParams& p) { p.wrist_max_speed = 900; p.wrist_outlier_speed = 100; },
       [](const PostprocessorParams& p) { return p.wrist_outlier_speed == 900; }},
  };
  for (const Case& c : cases) {
    PostprocessorParams p = postprocessor_get_params(s.handle());
    // Starting from a default-constructed struct keeps the value set by one case out of the next.
    p = PostprocessorParams{};
    c.set(p);
    postprocessor_set_params(s.handle(), &p);
    EXPECT_TRUE(c.check(postprocessor_get_params(s.handle()))) << c.what;
  }
  // The separate flag setter changes the same parameter set, so its effect is visible through
  // postprocessor_get_params.
  postprocessor_set_flag(s.handle(), false);
  EXPECT_EQ(postprocessor_get_params(s.handle()).wrist_rate_limit, 0);
  postprocessor_set_hand_wrist_source(s.handle(), 1);
  EXPECT_EQ(postprocessor_get_hand_wrist_source(s.handle()), 1);
}

}  // namespace
}  // namespace clipwright
