#pragma once
// Fixed parameters of the cleaning and repair stages of one run. No option changes them;
// the defaults below are the values every run uses.

#include <cstdint>

namespace clipwright {

struct StageParams {
  float body_butter_fc_hz = 4.0f;      // prefilter: low-pass cut-off, Hz (raw stream is 20 Hz)
  float finger_sigma = 0.4f;           // hand_clean: Gaussian sigma for finger joints, rows
  float wrist_sigma = 0.5f;            // hand_clean: Gaussian sigma for the wrist, rows
  float contact_viterbi_tau = 4.0f;    // foot_solve: contact state switching cost
  int32_t contact_min_frames = 3;      // foot_solve: shortest contact interval, raw rows
  float contact_blend_s = 0.25f;       // foot_solve: blend in/out time, seconds
  float spin_sweep_deg = 300.0f;       // twist_guard: sweep that counts as a spin, degrees
  float spin_close_deg = 60.0f;        // twist_guard: closing tolerance of a spin, degrees
  float flip_rate_deg_s = 2400.0f;     // twist_guard: rotation rate that counts as a flip, deg/s
};

}  // namespace clipwright
