// The motion solver object behind the flat postprocessor_api interface.
//
// Turns each input frame (20 frames per second) into three output rows
// (60 per second): optional One Euro and spring smoothing, the ground step
// with bone offsets, the hand solve, Hermite/slerp upsampling between the
// previous and the current frame, and an optional foot lock per sub-frame.
// Bone offsets come from an imported calibration, from custom offsets, or
// from the rows themselves.
//
// Threads: the mutex guards only the calibration and the custom offsets
// (export/import/reset and set_custom_offsets may run on another thread
// while frames are solved). Everything else belongs to the one thread that
// solves frames; setters are called from it between frames.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "clipwright/postprocessor/foot_lock.h"
#include "clipwright/postprocessor/ground_solver.h"
#include "clipwright/postprocessor/hand_solver.h"
#include "clipwright/postprocessor/joint_records.h"
#include "clipwright/postprocessor/one_euro_filter.h"
#include "clipwright/postprocessor/pose_array.h"
#include "clipwright/postprocessor/postprocessor_params.h"
#include "clipwright/postprocessor/row_format.h"
#include "clipwright/postprocessor/skeleton_def.h"
#include "clipwright/postprocessor/spring_smoother.h"

namespace clipwright {

class Postprocessor {
 public:
  // skeleton_type as get_skeleton_def; non-zero switch bytes turn a step on.
  Postprocessor(std::int32_t skeleton_type, std::uint8_t use_spring_smoothing,
                std::uint8_t use_one_euro, std::uint8_t use_ground_step,
                std::uint8_t use_foot_lock);
  Postprocessor(const Postprocessor&) = delete;
  Postprocessor& operator=(const Postprocessor&) = delete;

  // ---- Parameters.
  // Stores the block with out-of-range values brought into range, then resets
  // the hand solver.
  void set_params(const PostprocessorParams& params);
  PostprocessorParams get_params() const;
  // Stores wrist_rate_limit; resets the hand solver when it changes, and
  // always clears hands_solved.
  void set_flag(bool value);
  // 0 = hand model, 1 = body model; a new value resets the hand solver.
  void set_hand_wrist_source(std::int32_t source);
  std::int32_t get_hand_wrist_source() const { return hand_wrist_source_; }

  // ---- Sizes.
  std::int32_t skeleton_type() const { return skeleton_.type; }
  std::int32_t joint_count() const { return skeleton_.joint_count; }
  std::int32_t input_size() const { return RowLayout{skeleton_.joint_count}.input_size(); }
  std::int32_t output_size() const { return RowLayout{skeleton_.joint_count}.output_size(); }
  std::int32_t compact_frame_size() const {
    return RowLayout{skeleton_.joint_count}.compact_size();
  }
  std::int32_t hand_float_count() const { return kHandFloatCount; }

  // ---- Solving.
  // One full input row (input_count == input_size()) into three output rows
  // (output_count == output_size()); hand_count is 0 or 128. Frame ids must
  // increase; a gap of more than 5 restarts the solver. Returns false and
  // changes nothing for bad sizes, null pointers or a frame id not above the
  // last one. Non-finite input values are not used: positions and rotations
  // fall back to the previous frame (or zero / identity), velocities and
  // contacts to zero; values that the corrections or the interpolation push
  // out of range (overflow from huge inputs) are replaced the same way, so a
  // solved frame never writes a non-finite value and is never refused after
  // its steps have changed the solver's state.
  // May throw std::range_error from the One Euro filter.
  bool solve_frame(std::int32_t frame_id, const float* input, std::int32_t input_count,
                   const float* hand_block, std::int32_t hand_count, float* output,
                   std::int32_t output_count);
  // A compact row (compact_frame_size() floats: the input row without bone
  // offsets and weight), completed with the custom offsets (or, when none were
  // set, the first usable row's joint positions 1..J-1).
  bool run_compact(std::int32_t frame_id, const float* compact, std::int32_t count,
                   const float* hand_block, std::int32_t hand_count, float* output,
                   std::int32_t output_count);

  // ---- Offsets and calibration (thread-safe).
  // 3*(J - 1) finite components and a finite weight; clears the calibration
  // and resets the solver.
  bool set_custom_offsets(const float* offsets, std::int32_t count, float weight);
  // Compact JSON: {"CALIBRATION":{"ACTOR":...,"OFFSETS":[...]}} or {}.
  void export_state_json(std::string& out) const;
  // Accepts "CALIBRATION" at the root or under a root object "CFG". Returns
  // false for text that does not parse or a malformed calibration.
  bool import_state_json(const std::string& text);
  // {"RESET":["CALIBRATION"]}, a document without "RESET" or empty text clear
  // the calibration; false for text that does not parse.
  bool apply_reset(const std::string& text);

  // Foot contact flags with hysteresis: a foot switches on above 0.7 and off
  // at or below 0.55; a non-finite value counts as 0. Sizes the state on first use.
  void update_contacts(const PoseArray<float>& values, std::uint8_t (&flags)[2]);

  // ---- State.
  // Forgets every history so the next frame is solved as the first.
  void reset_solver_state();
  std::int32_t last_frame_id() const { return last_frame_id_; }
  bool set_up_done() const { return foot_lock_.is_set_up(); }
  float ground_offset() const { return ground_.ground_offset(); }
  const FootLock& foot_lock() const { return foot_lock_; }

 private:
  void first_frame_setup(const PoseFrame& frame);
  void reset_hand_solver();
  void sanitize_frame();
  void align_to_previous();
  void apply_one_euro(std::int32_t frame_id);
  void apply_spring();
  void run_ground_step(const PoseArray<Vec3>& bone_offsets);
  void run_hand_solve(std::int32_t frame_id, const float* hand_block, std::int32_t hand_count);
  void choose_output_offsets(bool uses_calibration);
  bool write_rows(float* output);
  void clear_calibration_locked();

  const SkeletonDef& skeleton_;
  OneEuroFilter joint_bank_{20.0f, 2.0f, 3.0f, 1.0f};
  OneEuroFilter root_bank_{20.0f, 1.0f, 2.0f, 1.0f};
  SpringSmoother joint_spring_{0.03f, 0.05f};
  SpringSmoother root_spring_{0.03f, 0.05f};
  FootLock foot_lock_;
  HandSolver hand_solver_;
  std::int32_t last_frame_id_ = -1;
  std::uint8_t use_spring_smoothing_;
  std::uint8_t use_one_euro_;
  std::uint8_t use_ground_step_;
  std::uint8_t use_foot_lock_;
  std::uint8_t use_hand_solve_ = 1;
  std::uint8_t hands_solved_ = 0;
  std::int32_t hand_wrist_source_ = 0;

  // Guarded by mutex_.
  std::string calibration_actor_;
  PoseArray<Vec3> calibration_offsets_;
  bool has_calibration_ = false;
  PoseArray<Vec3> custom_offsets_;
  float custom_offset_weight_ = 0.0f;
  bool has_custom_offsets_ = false;
  mutable std::mutex mutex_;

  GroundSolver ground_;
  float contact_on_threshold_ = 0.7f;
  float contact_off_threshold_ = 0.55f;
  PoseArray<std::uint8_t> contact_state_;
  bool has_applied_calibration_ = false;
  PoseArray<Vec3> applied_calibration_;

  // Frame arrays, kept from frame to frame so the per-frame path reuses buffers.
  PoseFrame previous_;
  PoseFrame current_;
  PoseFrame sub_frames_[3];
  std::vector<SlerpArc> arcs_;      // each joint's previous-to-current arc, for the sub-frames
  std::uint8_t contact_flags_[2] = {0, 0};
  PoseArray<Vec3> row_offsets_;     // the input row's own bone offsets
  PoseArray<Vec3> output_offsets_;  // bone offsets written to the output rows
  PoseArray<Vec3> calibration_copy_;
  bool frame_uses_calibration_ = false;
  PoseArray<float> row_buffer_;      // full row built by run_compact
  PoseArray<Vec3> compact_offsets_;  // offsets run_compact completes the row with
  PoseTable<float> records_;
  float root_record_[kRootRecordSize] = {};
};

}  // namespace clipwright
