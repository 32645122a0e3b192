#pragma once
// One Postprocessor behind the flat interface, as the replay uses it: owns the handle, the
// creation switches, the hand-wrist source and mode, the last custom offsets, and the buffers
// that translate a raw row (672 floats) into the solver's compact row (827 floats) and the
// solver's three output rows back into post rows (989 floats, rotations in raw-row order).
// Not copyable; single-threaded.

#include <cstdint>
#include <vector>

#include "clipwright/pipeline/row_layouts.h"
#include "clipwright/postprocessor/postprocessor_api.h"

namespace clipwright {

inline constexpr int32_t kCompactFloats = kPostRow.compact_size();
inline constexpr int32_t kSolverOutputFloats = kPostRow.output_size();  // three post rows
inline constexpr float kCustomOffsetWeight = 0.95f;
inline constexpr int32_t kViconFingers55 = 2;         // skeleton type of the replay

class PostprocessorSession {
 public:
  PostprocessorSession();
  ~PostprocessorSession();
  PostprocessorSession(const PostprocessorSession&) = delete;
  PostprocessorSession& operator=(const PostprocessorSession&) = delete;

  // Creates a fresh solver (skeleton "ViconFingers55", no spring smoothing) with the given
  // switches, replays the stored hand-wrist source, mode and offsets into it. Destroys any
  // solver created before (after the new one exists).
  bool configure(uint8_t use_one_euro, uint8_t use_foot_lock, uint8_t use_ground_step);
  // 1 selects the body model, anything else the hand model.
  void set_hand_wrist_source(int32_t source);
  // Mode 1 sets the solver parameter block's wrist_locked field.
  void set_mode(int32_t mode);
  // values: count floats; only 162 is accepted. Sends them (weight 0.95) when they differ from
  // the offsets last given. False when refused.
  bool set_custom_offsets(const float* values, int32_t count);
  // The solver takes frame ids as signed 32-bit numbers. From now on run() hands it fid - origin
  // instead of fid, so a segment whose ids reach past 2147483647 can be played counted from its
  // first id: order and gaps stay the same. 0 (the default) passes ids unchanged.
  void set_frame_origin(uint32_t origin) { frame_origin_ = origin; }
  // Solves one raw row (672 floats) with an optional hand block (hand_count 128, or 0 with none)
  // into output (3 x 989 floats). False, output untouched, when the solver refuses the row, or
  // when fid lies below the frame origin or more than 2147483647 above it.
  bool run(uint32_t fid, const float* raw_row, const float* hand_block, int32_t hand_count,
           float* output);

 private:
  void apply_mode();

  bool configured_ = false;
  uint8_t use_one_euro_ = 1;
  uint8_t use_foot_lock_ = 1;
  uint8_t use_ground_step_ = 1;
  int32_t hand_wrist_source_ = 0;
  int32_t mode_ = 0;
  uint32_t frame_origin_ = 0;
  PostprocessorHandle handle_ = nullptr;
  bool has_handle_ = false;
  std::vector<float> offsets_;
  std::vector<float> input_;
  std::vector<float> output_;
};

}  // namespace clipwright
