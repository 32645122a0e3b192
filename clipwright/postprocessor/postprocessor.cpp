/*
 * Handles the solver's settings, resets and contact flags around the frame solve. Hand parameters
 * live in the hand solver itself, so setters write there directly and drop its history when a
 * change makes that history stale. A full reset also empties the filters, the previous frame and
 * the contact state, but leaves parameters, calibration and custom offsets alone.
 */
#include "clipwright/postprocessor/postprocessor.h"

#include <cmath>

namespace clipwright {
namespace {

// [0, 1]; a NaN passes unchanged.
float clamp_unit_interval(float v) {
  if (v > 1.0f) return 1.0f;
  if (v < 0.0f) return 0.0f;
  return v;
}

// At least m; every value not greater than m (a NaN included) becomes m.
float at_least(float v, float m) { return v > m ? v : m; }

}  // namespace

// The skeleton is held by reference, so the definition must outlive this object.
Postprocessor::Postprocessor(std::int32_t skeleton_type, std::uint8_t use_spring_smoothing,
                             std::uint8_t use_one_euro, std::uint8_t use_ground_step,
                             std::uint8_t use_foot_lock)
    : skeleton_(get_skeleton_def(skeleton_type)),
      use_spring_smoothing_(use_spring_smoothing),
      use_one_euro_(use_one_euro),
      use_ground_step_(use_ground_step),
      use_foot_lock_(use_foot_lock) {
  reset_solver_state();
}

void Postprocessor::reset_hand_solver() {
  hand_solver_.reset_hand_state();
  hands_solved_ = 0;
}

void Postprocessor::set_params(const PostprocessorParams& in) {
  PostprocessorParams& p = hand_solver_.params;
  p.twist_mode = in.twist_mode == 1 ? 1 : 0;
  // Values up to 2 give 2, 3 stays, and anything larger gives 4.
  p.twist_chain = in.twist_chain <= 2 ? 2 : (in.twist_chain == 3 ? 3 : 4);
  p.wrist_weight = clamp_unit_interval(in.wrist_weight);
  p.twist_enabled = in.twist_enabled;
  p.twist_share = clamp_unit_interval(in.twist_share);
  p.twist_axis_from_bone = in.twist_axis_from_bone;
  for (int i = 0; i < 3; ++i) p.twist_axis[i] = in.twist_axis[i];
  p.forearm_twist_limit = at_least(in.forearm_twist_limit, 0.0f);
  p.upper_twist_limit = at_least(in.upper_twist_limit, 0.0f);
  p.upper_twist_weight = clamp_unit_interval(in.upper_twist_weight);
  p.bend_fade_start = at_least(in.bend_fade_start, 0.0f);
  // Compares with the start value already stored, so the fade range cannot be reversed: a start of
  // 30 with an end of 20 stores 30 for both. The same order matters for the two wrist speeds
  // below.
  p.bend_fade_end = at_least(in.bend_fade_end, p.bend_fade_start);
  p.forearm_twist_cut = clamp_unit_interval(in.forearm_twist_cut);
  p.upper_twist_cut = clamp_unit_interval(in.upper_twist_cut);
  p.wrist_rate_limit = in.wrist_rate_limit;
  p.wrist_smoothing = in.wrist_smoothing;
  p.wrist_min_cutoff = at_least(in.wrist_min_cutoff, 0.001f);
  p.wrist_beta = at_least(in.wrist_beta, 0.0f);
  p.finger_smoothing = in.finger_smoothing;
  p.finger_min_cutoff = at_least(in.finger_min_cutoff, 0.001f);
  p.finger_beta = at_least(in.finger_beta, 0.0f);
  p.wrist_max_speed = at_least(in.wrist_max_speed, 1.0f);
  p.wrist_outlier_speed = at_least(in.wrist_outlier_speed, p.wrist_max_speed);
  p.wrist_locked = in.wrist_locked == 1 ? 1 : 0;
  // History is dropped even when the new block equals the old one.
  reset_hand_solver();
}

PostprocessorParams Postprocessor::get_params() const {
  PostprocessorParams p = hand_solver_.params;
  p.twist_mode = p.twist_mode == 1 ? 1 : 0;
  p.wrist_locked = p.wrist_locked == 1 ? 1 : 0;
  return p;
}

void Postprocessor::set_flag(bool value) {
  const std::uint8_t v = value ? 1 : 0;
  // The stored byte is compared as is, so a 2 left by set_params counts as a change when value is
  // true.
  if (hand_solver_.params.wrist_rate_limit != v) {
    hand_solver_.params.wrist_rate_limit = v;
    hand_solver_.reset_hand_state();
  }
  hands_solved_ = 0;
}

void Postprocessor::set_hand_wrist_source(std::int32_t source) {
  if (source == hand_wrist_source_) return;
  hand_wrist_source_ = source;
  reset_hand_solver();
}

void Postprocessor::reset_solver_state() {
  joint_bank_.clear();
  root_bank_.clear();
  joint_spring_.reset();
  root_spring_.reset();
  foot_lock_.clear();
  reset_hand_solver();
  // With -1 as the last id, a sequence starting at frame 0 is accepted again.
  last_frame_id_ = -1;
  previous_.positions.resize(0);
  previous_.velocities.resize(0);
  previous_.rotations.resize(0);
  previous_.angular_velocities.resize(0);
  previous_.contacts.resize(0);
  contact_state_.resize(0);
  ground_.reset();
}

void Postprocessor::first_frame_setup(const PoseFrame& frame) {
  foot_lock_.setup(skeleton_, frame);
  // Twist mode and chain are set to 0 and 2 here, replacing values stored before the first frame;
  // the other parameters stay.
  hand_solver_.skeleton = skeleton_;
  hand_solver_.params.twist_mode = 0;
  hand_solver_.params.twist_chain = 2;
  hand_solver_.reset_hand_state();
}

void Postprocessor::update_contacts(const PoseArray<float>& values, std::uint8_t (&flags)[2]) {
  if (contact_state_.count() != 2) {
    // Emptying first makes the growth zero-fill both entries, so both feet start out of contact.
    contact_state_.resize(0);
    contact_state_.resize(2);
  }
  for (std::int32_t i = 0; i < 2; ++i) {
    float v = i < values.count() ? values[i] : 0.0f;
    // Without this, positive infinity would pass the threshold and count as contact.
    if (!std::isfinite(v)) v = 0.0f;
    // Hysteresis: easier to stay in contact than to enter it.
    const float threshold = contact_state_[i] ? contact_off_threshold_ : contact_on_threshold_;
    // The inputs 0.6, 0.75, 0.6, 0.5 give 0, 1, 1, 0 for a foot that starts off: 0.6 is too low to
    // enter contact but enough to keep it.
    contact_state_[i] = v > threshold ? 1 : 0;
    flags[i] = contact_state_[i];
  }
}

}  // namespace clipwright
