// Per-frame solve driver of the Postprocessor.
#include <cmath>

#include "clipwright/postprocessor/postprocessor.h"

namespace clipwright {
namespace {

void assign_frame(PoseFrame& dst, const PoseFrame& src) {
  dst.positions.assign(src.positions);
  dst.velocities.assign(src.velocities);
  dst.rotations.assign(src.rotations);
  dst.angular_velocities.assign(src.angular_velocities);
  dst.contacts.assign(src.contacts);
}

bool all_finite(std::span<const float> values) {
  for (const float v : values) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

// Replaces every non-finite value of frame: positions and rotations by those of fallback where
// fallback has the frame's joint count and a finite value, else by zero / identity; velocities,
// angular velocities and contact values by zero.
void replace_non_finite(PoseFrame& frame, const PoseFrame& fallback) {
  const std::int32_t n = frame.positions.count();
  const bool have_fallback =
      fallback.positions.count() == n && fallback.rotations.count() == n;
  for (std::int32_t j = 0; j < n; ++j) {
    if (!is_finite(frame.positions[j])) {
      frame.positions[j] =
          have_fallback && is_finite(fallback.positions[j]) ? fallback.positions[j] : Vec3{};
    }
    if (!is_finite(frame.rotations[j])) {
      frame.rotations[j] = have_fallback && is_finite(fallback.rotations[j])
                               ? fallback.rotations[j]
                               : kQuatIdentity;
    }
    if (!is_finite(frame.velocities[j])) frame.velocities[j] = Vec3{};
    if (!is_finite(frame.angular_velocities[j])) frame.angular_velocities[j] = Vec3{};
  }
  for (std::int32_t i = 0; i < frame.contacts.count(); ++i) {
    if (!std::isfinite(frame.contacts[i])) frame.contacts[i] = 0.0f;
  }
}

float frame_time(std::int32_t frame_id) {
  // Input frames run at 20 per second.
  return static_cast<float>(static_cast<float>(frame_id) / 20.0);
}

}  // namespace

void Postprocessor::sanitize_frame() {
  // Only finite values are usable: fall back to the previous frame where one
  // exists, else to a neutral value, so no NaN reaches the filters or rows.
  replace_non_finite(current_, previous_);
}

void Postprocessor::align_to_previous() {
  const std::int32_t n = current_.rotations.count();
  if (previous_.rotations.count() != n) return;
  for (std::int32_t j = 0; j < n; ++j) {
    if (dot(current_.rotations[j], previous_.rotations[j]) < 0.0f) {
      current_.rotations[j] = -current_.rotations[j];
    }
  }
}

void Postprocessor::apply_one_euro(std::int32_t frame_id) {
  pose_to_records(current_, records_, root_record_);
  const float t = frame_time(frame_id);
  if (joint_bank_.channel_count() == 0) {
    joint_bank_.set_channel_count(records_.rows() * kJointRecordSize);
  }
  for (std::int32_t r = 0; r < records_.rows(); ++r) {
    for (std::int32_t c = 0; c < kJointRecordSize; ++c) {
      records_.at(r, c) = joint_bank_.filter(r * kJointRecordSize + c, records_.at(r, c), t);
    }
  }
  if (root_bank_.channel_count() == 0) root_bank_.set_channel_count(kRootRecordSize);
  for (std::int32_t i = 0; i < kRootRecordSize; ++i) {
    root_record_[i] = root_bank_.filter(i, root_record_[i], t);
  }
  records_to_pose(records_, root_record_, current_);
  align_to_previous();
}

void Postprocessor::apply_spring() {
  pose_to_records(current_, records_, root_record_);
  if (!all_finite(records_.span()) || !all_finite(root_record_)) return;
  joint_spring_.smooth(records_.span());
  root_spring_.smooth(root_record_);
  const auto table = joint_spring_.values();
  std::copy(table.begin(), table.end(), records_.span().begin());
  const auto root = root_spring_.values();
  std::copy(root.begin(), root.end(), root_record_);
  records_to_pose(records_, root_record_, current_);
  align_to_previous();
}

void Postprocessor::run_ground_step(const PoseArray<Vec3>& bone_offsets) {
  ground_.ground_step(skeleton_, current_.positions, current_.rotations, bone_offsets,
                      current_.contacts);
  ground_.apply_bone_offsets(skeleton_, current_.positions, current_.velocities, bone_offsets);
}

void Postprocessor::run_hand_solve(std::int32_t frame_id, const float* hand_block,
                                   std::int32_t hand_count) {
  hand_solver_.solve_hands(hand_count, hand_block, use_hand_solve_ != 0, hands_solved_,
                           hand_wrist_source_,
                           HandPose{current_.positions, current_.rotations,
                                    current_.angular_velocities},
                           frame_time(frame_id));
}

void Postprocessor::choose_output_offsets(bool uses_calibration) {
  output_offsets_.assign(use_ground_step_ && uses_calibration ? calibration_copy_ : row_offsets_);
  // An unusable offset is written as the joint's own local position.
  for (std::int32_t j = 1; j <= output_offsets_.count(); ++j) {
    if (!is_finite(output_offsets_[j - 1])) output_offsets_[j - 1] = current_.positions[j];
  }
}

bool Postprocessor::write_rows(float* output) {
  const RowLayout layout{skeleton_.joint_count};
  for (std::int32_t k = 0; k < 3; ++k) {
    write_output_row(layout, sub_frames_[k], output_offsets_,
                     output + static_cast<std::ptrdiff_t>(k) * layout.output_row_size());
  }
  return true;
}

bool Postprocessor::solve_frame(std::int32_t frame_id, const float* input,
                                std::int32_t input_count, const float* hand_block,
                                std::int32_t hand_count, float* output,
                                std::int32_t output_count) {
  const std::int32_t n = skeleton_.joint_count;
  const RowLayout layout{n};
  if (input_count != layout.input_size() || (hand_count != 0 && hand_count != kHandFloatCount) ||
      output_count != layout.output_size() || input == nullptr || output == nullptr ||
      (hand_count != 0 && hand_block == nullptr)) {
    return false;
  }
  if (last_frame_id_ >= 0 && frame_id <= last_frame_id_) return false;
  // 64-bit so that ids near the top of the int32 range cannot overflow.
  if (static_cast<std::int64_t>(frame_id) > static_cast<std::int64_t>(last_frame_id_) + 5 &&
      set_up_done()) {
    reset_solver_state();
  }

  // Calibration: copied under the lock, compared with what the frames used last.
  bool uses_calibration = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    uses_calibration = has_calibration_ && calibration_offsets_.count() == n - 1;
    if (uses_calibration) calibration_copy_.assign(calibration_offsets_);
  }
  bool calibration_reset = false;
  if (uses_calibration) {
    if (!has_applied_calibration_) {
      calibration_reset = true;
    } else {
      for (std::int32_t i = 0; i < n - 1 && !calibration_reset; ++i) {
        const Vec3 a = calibration_copy_[i], b = applied_calibration_[i];
        calibration_reset = std::fabs(a.x - b.x) > 1e-6f || std::fabs(a.y - b.y) > 1e-6f ||
                            std::fabs(a.z - b.z) > 1e-6f;
      }
    }
    applied_calibration_.assign(calibration_copy_);
    has_applied_calibration_ = true;
  } else if (has_applied_calibration_) {
    has_applied_calibration_ = false;
    applied_calibration_.resize(0);
    calibration_reset = true;
  }
  if (calibration_reset && set_up_done()) reset_solver_state();
  const PoseArray<Vec3>& bone_offsets = uses_calibration ? calibration_copy_ : row_offsets_;

  float weight = 0.0f;
  if (!set_up_done()) {
    read_input_row(layout, input, current_, row_offsets_, weight);
    sanitize_frame();
    update_contacts(current_.contacts, contact_flags_);
    if (use_ground_step_) run_ground_step(bone_offsets);
    // The corrections can overflow on extreme (finite) input. Such values are replaced like
    // non-finite input rather than refused: by now the set-up and the ground and hand states
    // have moved on, and a refused frame must leave the solver as it was.
    sanitize_frame();
    first_frame_setup(current_);
    run_hand_solve(frame_id, hand_block, hand_count);
    sanitize_frame();
    if (previous_.positions.count() == 0) assign_frame(previous_, current_);
    choose_output_offsets(uses_calibration);
    for (auto& sub : sub_frames_) assign_frame(sub, current_);
    last_frame_id_ = frame_id;
    return write_rows(output);
  }

  read_input_row(layout, input, current_, row_offsets_, weight);
  sanitize_frame();
  if (previous_.positions.count() != n) assign_frame(previous_, current_);
  align_to_previous();
  if (use_one_euro_) apply_one_euro(frame_id);
  if (use_spring_smoothing_) apply_spring();
  if (use_ground_step_) run_ground_step(bone_offsets);
  run_hand_solve(frame_id, hand_block, hand_count);
  sanitize_frame();  // as on the first frame: overflowed values are replaced, never refused
  align_to_previous();
  choose_output_offsets(uses_calibration);

  // Three sub-frames at 60 Hz between the previous and the current input frame:
  // cubic Hermite positions over one 0.05 s interval, slerped rotations (each joint's arc
  // worked out once for the three).
  arcs_.clear();
  for (std::int32_t j = 0; j < n; ++j) arcs_.emplace_back(previous_.rotations[j], current_.rotations[j]);
  for (int k = 0; k < 3; ++k) {
    const float t = static_cast<float>(k + 1) / 3.0f;
    const float s = 1.0f - t;
    const float t2 = t * t, t3 = t2 * t;
    const float h00 = 2.0f * t3 - 3.0f * t2 + 1.0f;
    const float h01 = 3.0f * t2 - 2.0f * t3;
    const float h10 = (t3 - 2.0f * t2 + t) * 0.05f;
    const float h11 = (t3 - t2) * 0.05f;
    PoseFrame& sub = sub_frames_[k];
    sub.positions.resize(n);
    sub.velocities.resize(n);
    sub.rotations.resize(n);
    sub.angular_velocities.resize(n);
    sub.contacts.resize(2);
    for (std::int32_t j = 0; j < n; ++j) {
      sub.positions[j] = previous_.positions[j] * h00 + previous_.velocities[j] * h10 +
                         current_.positions[j] * h01 + current_.velocities[j] * h11;
      sub.velocities[j] = previous_.velocities[j] * s + current_.velocities[j] * t;
      sub.angular_velocities[j] =
          previous_.angular_velocities[j] * s + current_.angular_velocities[j] * t;
      sub.rotations[j] = arcs_[static_cast<std::size_t>(j)].at(t);
    }
    for (std::int32_t i = 0; i < 2; ++i) {
      sub.contacts[i] = t * current_.contacts[i] + s * previous_.contacts[i];
    }
    // Interpolating extreme values can overflow; the current frame stands in.
    replace_non_finite(sub, current_);
  }

  if (use_foot_lock_) {
    for (auto& sub : sub_frames_) {
      update_contacts(sub.contacts, contact_flags_);
      foot_lock_.step(sub, contact_flags_);
      sub.positions.assign(foot_lock_.output_positions());
      sub.rotations.assign(foot_lock_.output_rotations());
      replace_non_finite(sub, current_);
    }
  }

  assign_frame(previous_, current_);
  last_frame_id_ = frame_id;
  return write_rows(output);
}

}  // namespace clipwright
