// Hand-solver parameter block of the motion solver.
#pragma once

#include <cstdint>

namespace clipwright {

// Hand-solver parameter block. Field order and types are part of the
// interface; postprocessor_set_params brings out-of-range values into range
// (see Postprocessor::set_params) and never rejects them. Angles in degrees,
// cut-offs in Hz, speeds in degrees per second.
struct PostprocessorParams {
  std::int32_t twist_mode = 0;
  std::int32_t twist_chain = 2;
  float wrist_weight = 1.0f;
  std::uint8_t twist_enabled = 1;
  float twist_share = 1.0f;
  std::uint8_t twist_axis_from_bone = 1;
  float twist_axis[3] = {1.0f, 0.0f, 0.0f};
  float forearm_twist_limit = 90.0f;
  float upper_twist_limit = 90.0f;
  float upper_twist_weight = 1.0f;
  float bend_fade_start = 1.0f;
  float bend_fade_end = 5.0f;
  float forearm_twist_cut = 0.0f;
  float upper_twist_cut = 0.0f;
  std::uint8_t wrist_rate_limit = 1;
  std::uint8_t wrist_smoothing = 1;
  float wrist_min_cutoff = 1.0f;
  float wrist_beta = 0.7f;
  std::uint8_t finger_smoothing = 1;
  float finger_min_cutoff = 0.5f;
  float finger_beta = 1.0f;
  float wrist_max_speed = 720.0f;
  float wrist_outlier_speed = 2400.0f;
  std::int32_t wrist_locked = 0;  // boolean: true only when equal to 1
};

}  // namespace clipwright
