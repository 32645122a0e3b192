// The solver as the offline replay drives it: ground step only, 55 joints,
// body-model hand-wrist source, offsets set explicitly, hand blocks per row.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "clipwright/postprocessor/postprocessor_api.h"
#include "PoseFixtures.h"

namespace clipwright {
namespace {

std::vector<float> hand_block_with_bent_fingers(float bend_deg) {
  std::vector<float> block(128, 0.0f);
  const Quat bend = quat_axis_angle({0, 0, 1}, bend_deg * 0.017453292f);
  for (int side = 0; side < 2; ++side) {
    float* h = block.data() + 64 * side;
    h[0] = 1.0f;  // wrist present
    for (int i = 1; i < 16; ++i) {
      h[4 * i] = bend.w;
      h[4 * i + 3] = bend.z;
    }
  }
  return block;
}

TEST(PostprocessorReplay, BodyModelRunKeepsTheArmsAndPosesTheFingers) {
  for (const std::int32_t locked : {1, 0}) {
    PostprocessorHandle h = nullptr;
    postprocessor_create(&h, 0, 0, 1, 0, 2);
    postprocessor_set_hand_wrist_source(&h, 1);
    PostprocessorParams params = postprocessor_get_params(&h);
    params.wrist_locked = locked;
    postprocessor_set_params(&h, &params);
    const auto positions = test::standing_local_positions();
    std::vector<float> offsets;
    for (int j = 1; j < test::kJoints; ++j) {
      offsets.push_back(positions[static_cast<std::size_t>(j)].x);
      offsets.push_back(positions[static_cast<std::size_t>(j)].y);
      offsets.push_back(positions[static_cast<std::size_t>(j)].z);
    }
    ASSERT_TRUE(set_custom_offsets(&h, offsets.data(), 162, 0.95f));

    std::vector<Quat> rotations(test::kJoints, kQuatIdentity);
    const Quat elbow = quat_axis_angle({0, 0, 1}, 25.0f * 0.017453292f);
    rotations[11] = elbow;  // right forearm bent
    const auto row = test::compact_row(positions, rotations);
    std::vector<float> out(test::kOutputSize);
    float finger_change = 0.0f;
    for (std::int32_t fid = 0; fid < 12; ++fid) {
      const auto block = hand_block_with_bent_fingers(30.0f);
      ASSERT_TRUE(postprocessor_run_compact(&h, fid, row.data(), test::kCompactSize, block.data(),
                                            128, 0, 0, 0, out.data(), test::kOutputSize));
      for (const float v : out) ASSERT_TRUE(std::isfinite(v));
      const auto d = test::decode_row(out.data() + 2 * test::kOutputRow);
      finger_change = test::rotation_angle(d.rotations[17], kQuatIdentity);  // right index 2
      if (locked == 1) {
        // The arm keeps the body's own rotations.
        EXPECT_LT(test::rotation_angle(d.rotations[11], elbow), 1e-4f) << fid;
        EXPECT_LT(test::rotation_angle(d.rotations[12], kQuatIdentity), 1e-4f) << fid;
      }
      // Offsets travel as set, whatever the weight.
      EXPECT_EQ(out[static_cast<std::size_t>(test::kCompactSize + 3 * 10)], offsets[30]);
    }
    // The fingers were posed from the hand block in both modes.
    EXPECT_GT(finger_change, 5.0f * 0.017453292f) << locked;
    postprocessor_destroy(&h);
  }
}

}  // namespace
}  // namespace clipwright
