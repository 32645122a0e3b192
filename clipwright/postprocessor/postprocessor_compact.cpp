// Compact rows and custom bone offsets of the Postprocessor.
#include <cmath>

#include "clipwright/postprocessor/postprocessor.h"

namespace clipwright {

// Widens a compact row into the full row solve_frame expects: the compact floats first, then three
// offset floats for each joint but the root, then the weight. For 55 joints that is 827 + 162 + 1
// = 990.
bool Postprocessor::run_compact(std::int32_t frame_id, const float* compact, std::int32_t count,
                                const float* hand_block, std::int32_t hand_count, float* output,
                                std::int32_t output_count) {
  const std::int32_t n = skeleton_.joint_count;
  if (count != compact_frame_size() || (hand_count != 0 && hand_count != kHandFloatCount) ||
      output_count != output_size() || compact == nullptr || output == nullptr ||
      (hand_count != 0 && hand_block == nullptr)) {
    return false;
  }

  PoseArray<Vec3>& offsets = compact_offsets_;
  float weight = 0.0f;
  bool have_copy = false;
  {
    // The offsets are copied out under the lock so that the rest of the call can use them while
    // another thread replaces the stored ones.
    std::lock_guard<std::mutex> lock(mutex_);
    if (has_custom_offsets_ && custom_offsets_.count() == n - 1) {
      offsets.assign(custom_offsets_);
      weight = custom_offset_weight_;
      have_copy = true;
    }
  }
  if (!have_copy) {
    // Capture the actor's bone vectors from this row's joint positions 1..J-1.
    offsets.resize(n - 1);
    bool any_nonzero = false;
    for (std::int32_t j = 1; j < n; ++j) {
      const Vec3 p{compact[3 * j], compact[3 * j + 1], compact[3 * j + 2]};
      // Returning here leaves the stored offsets unset, so a later row can still provide them.
      if (!is_finite(p)) return false;
      any_nonzero = any_nonzero || std::fabs(p.x) > 1e-8f || std::fabs(p.y) > 1e-8f ||
                    std::fabs(p.z) > 1e-8f;
      offsets[j - 1] = p;
    }
    // A row with all positions within 1e-8 of zero is refused, because a stored capture is reused
    // for later frames until set_custom_offsets replaces it.
    if (!any_nonzero) return false;
    bool stored = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (has_custom_offsets_ && custom_offsets_.count() == n - 1) {
        offsets.assign(custom_offsets_);  // set by another thread meanwhile
        weight = custom_offset_weight_;
      } else {
        custom_offsets_.assign(offsets);
        has_custom_offsets_ = true;
        custom_offset_weight_ = 0.0f;
        weight = 0.0f;
        stored = true;
      }
    }
    // Only offsets captured by this call need a reset here; set_custom_offsets does its own.
    if (stored && set_up_done()) reset_solver_state();
  }

  const std::int32_t full = input_size();
  row_buffer_.resize(full);
  float* row = row_buffer_.data();
  std::copy(compact, compact + count, row);
  for (std::int32_t j = 1; j < n; ++j) {
    // With 55 joints, joint 1 starts at index 827 and joint 54 fills 986 to 988, leaving 989 for
    // the weight.
    float* o = row + count + 3 * (j - 1);
    o[0] = offsets[j - 1].x;
    o[1] = offsets[j - 1].y;
    o[2] = offsets[j - 1].z;
  }
  row[full - 1] = weight;
  return solve_frame(frame_id, row, full, hand_block, hand_count, output, output_count);
}

bool Postprocessor::set_custom_offsets(const float* offsets, std::int32_t count, float weight) {
  const std::int32_t n = skeleton_.joint_count;
  if (offsets == nullptr || count != 3 * (n - 1) || !std::isfinite(weight)) return false;
  PoseArray<Vec3> copy;
  copy.resize(n - 1);
  for (std::int32_t j = 0; j < n - 1; ++j) {
    const Vec3 v{offsets[3 * j], offsets[3 * j + 1], offsets[3 * j + 2]};
    if (!is_finite(v)) return false;
    copy[j] = v;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    custom_offsets_.assign(copy);
    has_custom_offsets_ = true;
    custom_offset_weight_ = weight;
    // solve_frame prefers a calibration over the row's offsets, so one left in place would hide
    // the new values.
    clear_calibration_locked();
  }
  reset_solver_state();
  return true;
}

}  // namespace clipwright
