#include "clipwright/postprocessor/ground_solver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "PoseFixtures.h"

namespace clipwright {
namespace {

struct Frame {
  PoseArray<Vec3> positions;
  PoseArray<Vec3> velocities;
  PoseArray<Quat> rotations;
  PoseArray<float> contacts;
  PoseArray<Vec3> offsets;  // joints 1..54
};

// Standing frame whose own bone vectors are the fixture's; `shin_extra` metres
// are added to both shins of the offsets (a calibration with longer legs).
Frame standing_frame(float hips_y, float shin_extra, float contact) {
  Frame f;
  const auto p = test::standing_local_positions();
  f.positions.resize(test::kJoints);
  f.velocities.resize(test::kJoints);
  f.rotations.resize(test::kJoints);
  f.contacts.resize(2);
  f.offsets.resize(test::kJoints - 1);
  for (int j = 0; j < test::kJoints; ++j) {
    f.positions[j] = p[static_cast<std::size_t>(j)];
    f.rotations[j] = kQuatIdentity;
    if (j > 0) f.offsets[j - 1] = p[static_cast<std::size_t>(j)];
  }
  f.positions[1].y = hips_y;
  f.offsets[0].y = hips_y;
  for (const int shin : {48, 52}) f.offsets[shin - 1].y -= shin_extra;
  f.contacts[0] = f.contacts[1] = contact;
  return f;
}

TEST(ClipwrightGroundSolver, LongerLegsLiftTheHipsTowardsTheFloorNeverFasterThanTheStepLimit) {
  const SkeletonDef& skeleton = get_skeleton_def(2);
  GroundSolver ground;
  float previous = 0.0f;
  for (int k = 0; k < 60; ++k) {
    Frame f = standing_frame(0.98f, 0.1f, 1.0f);
    ground.ground_step(skeleton, f.positions, f.rotations, f.offsets, f.contacts);
    EXPECT_LE(std::fabs(ground.ground_offset() - previous), 0.05f + 1e-6f) << k;
    previous = ground.ground_offset();
    ground.apply_bone_offsets(skeleton, f.positions, f.velocities, f.offsets);
  }
  // Toes end 3 cm - 10 cm below the original floor contact; the hips rise until
  // the lowest foot point settles near the 4 cm floor height (blended with the
  // plain length difference).
  EXPECT_NEAR(ground.ground_offset(), 0.108f, 1e-3f);
  Frame f = standing_frame(0.98f, 0.1f, 1.0f);
  ground.apply_bone_offsets(skeleton, f.positions, f.velocities, f.offsets);
  const Vec3 toe = world_position(f.positions.span(), f.rotations.span(), skeleton.parents, 54);
  EXPECT_NEAR(toe.y, 0.04f, 0.005f);
}

TEST(ClipwrightGroundSolver, OffsetDecaysWhileSittingAndUnusableFeetChangeNothing) {
  const SkeletonDef& skeleton = get_skeleton_def(2);
  GroundSolver ground;
  for (int k = 0; k < 10; ++k) {
    Frame f = standing_frame(0.98f, 0.1f, 1.0f);
    ground.ground_step(skeleton, f.positions, f.rotations, f.offsets, f.contacts);
  }
  const float lifted = ground.ground_offset();
  ASSERT_GT(lifted, 0.05f);
  // Hips at 0.35 m: not standing. Offsets equal the frame's own bones: d = 0.
  float previous = lifted;
  for (int k = 0; k < 20; ++k) {
    Frame f = standing_frame(0.35f, 0.0f, 1.0f);
    ground.ground_step(skeleton, f.positions, f.rotations, f.offsets, f.contacts);
    const float now = ground.ground_offset();
    if (std::fabs(previous) < 0.05f) {
      EXPECT_NEAR(now, 0.88f * previous, 1e-6f);
    }
    EXPECT_LT(std::fabs(now), std::fabs(previous) + 1e-7f);
    previous = now;
  }
  // NaN in every foot height: nothing changes.
  Frame f = standing_frame(0.98f, 0.1f, 1.0f);
  for (const int shin : {48, 52}) f.rotations[shin] = {std::nanf(""), 0, 0, 0};
  const float before = ground.ground_offset();
  ground.ground_step(skeleton, f.positions, f.rotations, f.offsets, f.contacts);
  EXPECT_EQ(ground.ground_offset(), before);
  // A NaN contact value counts as no contact instead of poisoning the offset.
  Frame g = standing_frame(0.98f, 0.1f, std::nanf(""));
  ground.ground_step(skeleton, g.positions, g.rotations, g.offsets, g.contacts);
  EXPECT_TRUE(std::isfinite(ground.ground_offset()));
}

TEST(ClipwrightGroundSolver, FirstFrameAfterResetHasZeroBoneVelocities) {
  const SkeletonDef& skeleton = get_skeleton_def(2);
  GroundSolver ground;
  Frame a = standing_frame(0.98f, 0.0f, 1.0f);
  ground.apply_bone_offsets(skeleton, a.positions, a.velocities, a.offsets);
  Frame b = standing_frame(0.98f, 0.02f, 1.0f);
  ground.apply_bone_offsets(skeleton, b.positions, b.velocities, b.offsets);
  EXPECT_NEAR(b.velocities[48].y, -0.02f * 20.0f, 1e-5f);  // change per second at 20 fps
  ground.reset();
  Frame c = standing_frame(0.98f, 0.05f, 1.0f);
  ground.apply_bone_offsets(skeleton, c.positions, c.velocities, c.offsets);
  for (int j = 2; j < test::kJoints; ++j) EXPECT_EQ(c.velocities[j].y, 0.0f) << j;
  EXPECT_NEAR(c.positions[48].y, -0.47f, 1e-6f);  // the offset replaced the bone vector
}

}  // namespace
}  // namespace clipwright
