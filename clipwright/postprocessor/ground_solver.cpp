/*
 * Works out how far the hips must move vertically when calibrated bone offsets replace a frame's
 * own, then writes those offsets and the shift into the pose. ground_step poses the feet with both
 * bone sets, turns the height differences into a target, pulls it towards the floor under planted
 * feet and eases the stored offset there. apply_bone_offsets has to follow it within a frame,
 * because it overwrites the bone vectors that ground_step compares against and saves the offsets
 * used as the next frame's fallback.
 */
#include "clipwright/postprocessor/ground_solver.h"

#include <algorithm>
#include <cmath>

#include "clipwright/postprocessor/kinematics.h"

namespace clipwright {
namespace {

float clamp01(float v) {
  if (!std::isfinite(v)) return 0.0f;  // an unusable contact counts as none
  return std::clamp(v, 0.0f, 1.0f);
}

}  // namespace

Vec3 GroundSolver::chosen_offset(const PoseArray<Vec3>& positions,
                                 const PoseArray<Vec3>& bone_offsets, std::int32_t joint,
                                 std::int32_t count) const {
  // A non-finite offset falls back to the previous frame's, then to the pose's own bone vector.
  // The count check keeps history from a skeleton of another size out.
  const Vec3 offset = bone_offsets[joint - 1];
  if (is_finite(offset)) return offset;
  if (previous_bone_offsets_.count() == count - 1) return previous_bone_offsets_[joint - 1];
  return positions[joint];
}

void GroundSolver::ground_step(const SkeletonDef& skeleton, const PoseArray<Vec3>& positions,
                               const PoseArray<Quat>& rotations,
                               const PoseArray<Vec3>& bone_offsets,
                               const PoseArray<float>& contacts) {
  const std::int32_t count = skeleton.joint_count;
  if (positions.count() < count || rotations.count() < count ||
      bone_offsets.count() < count - 1 || count < 2) {
    return;
  }
  calibrated_.resize(count);
  // Root and hips keep the frame's values, so height differences at the feet come only from the
  // bones below the hips.
  calibrated_[0] = positions[0];
  calibrated_[1] = positions[1];
  for (std::int32_t j = 2; j < count; ++j) {
    calibrated_[j] = chosen_offset(positions, bone_offsets, j, count);
  }
  const auto parents = std::span<const std::int32_t>(skeleton.parents);

  // Order: left toe, left foot, right toe, right foot.
  const std::int32_t joints[4] = {skeleton.left_toe, skeleton.left_foot, skeleton.right_toe,
                                  skeleton.right_foot};
  float y_cal[4];
  float d[4];
  bool usable[4];
  for (int i = 0; i < 4; ++i) {
    y_cal[i] = world_position(calibrated_.span(), rotations.span(), parents, joints[i]).y;
    const float y_frame = world_position(positions.span(), rotations.span(), parents, joints[i]).y;
    // Negative when the calibrated leg reaches lower than the frame's own; the hips must then
    // rise, hence the minus sign in f.
    d[i] = y_cal[i] - y_frame;
    usable[i] = std::isfinite(d[i]);
  }
  // With no measurable foot the last offset stays in force.
  if (!usable[0] && !usable[1] && !usable[2] && !usable[3]) return;

  bool side_usable[2];
  float side_d[2];
  for (int s = 0; s < 2; ++s) {
    const int toe = 2 * s, foot = 2 * s + 1;
    side_usable[s] = usable[toe] || usable[foot];
    if (usable[toe] && usable[foot]) {
      side_d[s] = (1.0f - toe_weight_) * d[foot] + toe_weight_ * d[toe];
    } else if (usable[foot]) {
      side_d[s] = d[foot];
    } else if (usable[toe]) {
      side_d[s] = d[toe];
    } else {
      side_d[s] = 0.0f;
    }
  }

  const float hip_y = world_position(positions.span(), rotations.span(), parents, skeleton.hips).y;
  const bool standing = std::isfinite(hip_y) && hip_y > 0.4f;
  float c[2] = {0.0f, 0.0f};
  if (standing && contacts.count() == 2) {
    c[0] = clamp01(contacts[0]);
    c[1] = clamp01(contacts[1]);
  }

  // A lifted foot keeps a weight of 0.35. With the left planted (weight 1, side_d -0.04) and the
  // right lifted (side_d -0.02), f = 0.047 / 1.35, about 0.035 m upwards.
  const float w_l = side_usable[0] ? 0.35f + 0.65f * c[0] : 0.0f;
  const float w_r = side_usable[1] ? 0.35f + 0.65f * c[1] : 0.0f;
  const float w_sum = w_l + w_r;
  float f = w_sum > 0.0f ? -(w_l * side_d[0] + w_r * side_d[1]) / w_sum : 0.0f;

  if (standing) {
    bool found = false;
    float lowest = 0.0f;
    for (int i = 0; i < 4; ++i) {
      // i / 2 maps each toe or foot entry to its side, so only sides in contact can supply the
      // lowest point.
      if (!usable[i] || !(c[i / 2] > 0.0f)) continue;
      if (!found || y_cal[i] < lowest) lowest = y_cal[i];
      found = true;
    }
    if (found && std::isfinite(floor_height_ - lowest)) {
      // At full contact k is 0.8: a lowest point at 0.01 m asks for a 0.03 m lift, and f = 0.035
      // becomes 0.007 + 0.024 = 0.031.
      const float k = std::clamp(floor_gain_ * std::max(c[0], c[1]), 0.0f, 1.0f);
      f = (1.0f - k) * f + k * (floor_height_ - lowest);
    }
  }

  const float h = positions[1].y;
  if (std::isfinite(h) && std::isfinite(offset_scale_) && std::fabs(offset_scale_) > 1e-6f &&
      min_hip_height_ > 0.0f) {
    // With a positive scale, q is the smallest offset that lifts the hips to min_hip_height_. The
    // step limit and smoothing still follow, so reaching it can take several frames.
    const float q = (min_hip_height_ - h) / offset_scale_;
    if (std::isfinite(q)) f = std::max(f, q);
  }
  if (std::isfinite(max_offset_step_) && max_offset_step_ > 0.0f) {
    f = ground_offset_ + std::clamp(f - ground_offset_, -max_offset_step_, max_offset_step_);
  }
  const float m = std::max(c[0], c[1]);
  // The gain is 0.8 at full contact and 0.15 * 0.8 = 0.12 with none, so the offset drifts slowly
  // while both feet are in the air. A negative or NaN gain leaves it unchanged.
  const float g = (m + (1.0f - m) * idle_share_) * settle_gain_;
  if (g > 1.0f) {
    ground_offset_ = f;
  } else if (g >= 0.0f) {
    ground_offset_ = g * f + (1.0f - g) * ground_offset_;
  }
}

void GroundSolver::apply_bone_offsets(const SkeletonDef& skeleton, PoseArray<Vec3>& positions,
                                      PoseArray<Vec3>& velocities,
                                      const PoseArray<Vec3>& bone_offsets) {
  const std::int32_t count = skeleton.joint_count;
  if (positions.count() < count || velocities.count() < count ||
      bone_offsets.count() < count - 1 || count < 2) {
    return;
  }
  chosen_.resize(count - 1);
  for (std::int32_t j = 1; j < count; ++j) {
    chosen_[j - 1] = chosen_offset(positions, bone_offsets, j, count);
  }
  const bool have_previous = previous_bone_offsets_.count() == count - 1;
  for (std::int32_t j = 2; j < count; ++j) {
    positions[j] = chosen_[j - 1];
    velocities[j] = have_previous ? (chosen_[j - 1] - previous_bone_offsets_[j - 1]) * 20.0f
                                  : Vec3{};
  }
  positions[1].y += ground_offset_ * offset_scale_;
  // The hips gain only the velocity of the change in offset, on top of their own; a constant
  // offset adds none.
  const float step = ground_offset_ - previous_ground_offset_;
  if (std::isfinite(step)) velocities[1].y += step * offset_scale_ * 20.0f;
  previous_ground_offset_ = ground_offset_;
  previous_bone_offsets_.assign(chosen_);
}

void GroundSolver::reset() {
  ground_offset_ = 0.0f;
  previous_ground_offset_ = 0.0f;
  // An empty array never matches count - 1, which disables both the fallback and the velocities
  // until the next apply.
  previous_bone_offsets_.resize(0);
}

}  // namespace clipwright
