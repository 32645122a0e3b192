// Forward kinematics over a parent table and analytic two-bone limb IK.
//
// Local positions and rotations are per joint and relative to the parent
// joint; a joint whose parent is -1 takes its local values as world values.
// Parent tables come from a SkeletonDef (every parent index is smaller than
// its child's); a parent index that is not smaller than its child, or out of
// range, is treated as no parent so a damaged table can never loop.
// Lengths in metres, rotations as unit quaternions (w, x, y, z).
#pragma once

#include <cstdint>
#include <span>

#include "clipwright/postprocessor/rotation_math.h"

namespace clipwright {

struct WorldTransform {
  Vec3 position;
  Quat rotation = kQuatIdentity;
};

struct WorldMotion {
  Vec3 position;
  Vec3 velocity;
  Quat rotation = kQuatIdentity;
  Vec3 angular_velocity;
};

// Product root-first of the local rotations along joint's ancestor chain,
// following at most 64 joints (joint included). Joint -1 gives the identity.
Quat world_rotation(std::span<const Quat> local_rotations, std::span<const std::int32_t> parents,
                    std::int32_t joint);

// World position and rotation of joint: parent position + parent rotation
// applied to the local position; parent rotation ⊗ local rotation.
WorldTransform world_transform(std::span<const Vec3> local_positions,
                               std::span<const Quat> local_rotations,
                               std::span<const std::int32_t> parents, std::int32_t joint);
Vec3 world_position(std::span<const Vec3> local_positions, std::span<const Quat> local_rotations,
                    std::span<const std::int32_t> parents, std::int32_t joint);

// Lazy forward kinematics into per-joint outputs: ancestors whose done flag is
// clear are computed first; joint's flag is set afterwards. The caller clears
// the flags whenever the local pose changes. All spans hold one entry per joint.
void world_transforms_cached(std::span<Vec3> world_positions, std::span<Quat> world_rotations,
                             std::span<std::uint8_t> done, std::span<const Vec3> local_positions,
                             std::span<const Quat> local_rotations,
                             std::span<const std::int32_t> parents, std::int32_t joint);

// World position, velocity (m/s), rotation and angular velocity (rad/s) of joint.
WorldMotion world_motion(std::span<const Vec3> local_positions,
                         std::span<const Vec3> linear_velocities,
                         std::span<const Quat> local_rotations,
                         std::span<const Vec3> angular_velocities,
                         std::span<const std::int32_t> parents, std::int32_t joint);

struct TwoBoneIkInput {
  Vec3 upper;   // A, world position of the upper joint
  Vec3 middle;  // B, world position of the middle joint
  Vec3 end;     // C, world position of the end joint
  Vec3 target;  // T, wanted world position of the end joint
  Vec3 bend_reference;  // P, a direction in the bend plane (where the middle joint points)
  Quat upper_rotation;   // QA, world rotation of the upper joint
  Quat middle_rotation;  // QB, world rotation of the middle joint
  Quat parent_rotation;  // QH, world rotation of the upper joint's parent
  float softness = 0.0f;  // s in metres: soft reach length before the limit
};

// Writes the new local rotations of the upper and middle joints so that the
// end joint reaches the target (pulled in by the soft reach, never beyond the
// current distance from A to C). Returns false and writes nothing when the
// chain is degenerate (a bone or the target distance shorter than 1e-8).
bool solve_two_bone_ik(const TwoBoneIkInput& in, Quat& upper_local, Quat& middle_local);

}  // namespace clipwright
