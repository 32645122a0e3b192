// Bone offsets and ground height of one input frame.
//
// When calibrated bone offsets replace a frame's own bone vectors the legs
// change length; ground_step estimates a vertical hip offset (metres, y up)
// from the feet's heights, the foot contacts and the floor, and
// apply_bone_offsets writes the offsets into the frame's local positions and
// shifts the hips. Both work on local pose arrays of one frame (one entry per
// joint) and one bone offset per joint 1 .. joint_count - 1.
#pragma once

#include "clipwright/postprocessor/pose_array.h"
#include "clipwright/postprocessor/rotation_math.h"
#include "clipwright/postprocessor/skeleton_def.h"

namespace clipwright {

class GroundSolver {
 public:
  // Updates ground_offset(). Does nothing when positions or rotations hold
  // fewer than joint_count entries or offsets fewer than joint_count - 1.
  void ground_step(const SkeletonDef& skeleton, const PoseArray<Vec3>& positions,
                   const PoseArray<Quat>& rotations, const PoseArray<Vec3>& bone_offsets,
                   const PoseArray<float>& contacts);

  // Writes the chosen offsets into joints 2.. (velocities from the previous
  // frame's offsets at 20 frames per second) and lifts the hips (joint 1).
  void apply_bone_offsets(const SkeletonDef& skeleton, PoseArray<Vec3>& positions,
                          PoseArray<Vec3>& velocities, const PoseArray<Vec3>& bone_offsets);

  // Zeroes the offsets and forgets the previous frame's bone offsets.
  void reset();

  float ground_offset() const { return ground_offset_; }

  // Fixed tuning (metres, per-frame factors).
  float offset_scale_ = 1.0f;
  float settle_gain_ = 0.8f;
  float idle_share_ = 0.15f;
  float max_offset_step_ = 0.05f;
  float toe_weight_ = 0.5f;
  float floor_height_ = 0.04f;
  float floor_gain_ = 0.8f;
  float min_hip_height_ = 0.0f;

 private:
  Vec3 chosen_offset(const PoseArray<Vec3>& positions, const PoseArray<Vec3>& bone_offsets,
                     std::int32_t joint, std::int32_t count) const;

  float ground_offset_ = 0.0f;
  float previous_ground_offset_ = 0.0f;
  PoseArray<Vec3> previous_bone_offsets_;
  PoseArray<Vec3> calibrated_;  // scratch, kept between frames
  PoseArray<Vec3> chosen_;      // scratch
};

}  // namespace clipwright
