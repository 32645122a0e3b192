// Flat function interface of the clipwright motion solver.
//
// Callers own a PostprocessorHandle cell; postprocessor_create fills it with
// an opaque holder that owns one Postprocessor, every other object entry
// takes the cell's address, and postprocessor_destroy releases the holder.
// Object entries do not validate the cell: it must hold a live holder from
// postprocessor_create. Booleans travel as one byte (0 false, 1 true).
//
// Sizes, with J the joint count of the object's skeleton (55 for type 2):
//   full input row 18*J floats (990), compact row 15*J + 2 floats (827),
//   output 54*J - 3 floats (three rows of 18*J - 1, 2967 for J = 55),
//   hand block 0 or 128 floats.
//
// Errors raised inside (allocation failure, a filter range error) propagate
// unchanged; the entries catch nothing.
#pragma once

#include <cstdint>
#include <string>

#include "clipwright/postprocessor/postprocessor_params.h"

namespace clipwright {

// Opaque, pointer-sized cell owned by the caller.
using PostprocessorHandle = void*;

// ---- Skeleton queries (no object). Types other than 1 and 2 mean type 0.

// Table name: "Optitrack22", "Vicon25" or "ViconFingers55".
const char* postprocessor_skeleton_name(std::int32_t type);
// The table's flag (1 for every table).
std::int32_t postprocessor_skeleton_flag(std::int32_t type);
// Joint name, or "" when index is outside [0, joint_count).
const char* postprocessor_skeleton_joint_name(std::int32_t type, std::int32_t index);
// Parent joint (-1 for the root), or -2 when index is outside [0, joint_count).
std::int32_t postprocessor_skeleton_joint_parent(std::int32_t type, std::int32_t index);

// ---- Lifetime.

// Builds a Postprocessor with all defaults; any non-zero switch byte turns
// its step on. Stores the holder into *handle.
void postprocessor_create(PostprocessorHandle* handle, std::uint8_t use_spring_smoothing,
                          std::uint8_t use_one_euro, std::uint8_t use_ground_step,
                          std::uint8_t use_foot_lock, std::int32_t skeleton_type);
// Destroys the object held by *handle; a null cell is ignored. The cell keeps
// its old value: the caller discards or overwrites it.
void postprocessor_destroy(PostprocessorHandle* handle);

// ---- Solving. Each returns true when three output rows were written;
// false leaves the output untouched. Frame ids must increase.

// Full input row of 18*J floats into 54*J - 3 floats, no hand block.
bool postprocessor_run(PostprocessorHandle* handle, std::int32_t frame_id, const float* input,
                       float* output);
// Full input row with explicit counts and an optional 128-float hand block.
bool postprocessor_run_ex(PostprocessorHandle* handle, std::int32_t frame_id, const float* input,
                          std::int32_t input_count, const float* hand_block,
                          std::int32_t hand_count, float* output, std::int32_t output_count);
// Compact row of 15*J + 2 floats; bone offsets come from set_custom_offsets
// or, when none were set, from the first compact row's joint positions.
// The three unnamed float arguments are accepted for compatibility and ignored.
bool postprocessor_run_compact(PostprocessorHandle* handle, std::int32_t frame_id,
                               const float* compact, std::int32_t count, const float* hand_block,
                               std::int32_t hand_count, float unused0, float unused1,
                               float unused2, float* output, std::int32_t output_count);

// ---- Offsets, switches and parameters.

// Sets 3*(J - 1) finite offset components (joints 1..J-1) and a finite weight;
// clears any imported calibration and resets the solver. False changes nothing.
bool set_custom_offsets(PostprocessorHandle* handle, const float* offsets, std::int32_t count,
                        float weight);
// Stores the parameter block's wrist_rate_limit field.
void postprocessor_set_flag(PostprocessorHandle* handle, bool value);
void postprocessor_set_params(PostprocessorHandle* handle, const PostprocessorParams* params);
PostprocessorParams postprocessor_get_params(PostprocessorHandle* handle);
// 0 = hand model, 1 = body model.
void postprocessor_set_hand_wrist_source(PostprocessorHandle* handle, std::int32_t source);
std::int32_t postprocessor_get_hand_wrist_source(PostprocessorHandle* handle);

// ---- Calibration state JSON.

std::string postprocessor_export_state(PostprocessorHandle* handle);
bool postprocessor_import_state(PostprocessorHandle* handle, const std::string& text);
bool postprocessor_apply_reset(PostprocessorHandle* handle, const std::string& text);

// ---- Size queries.

std::int32_t postprocessor_skeleton_type(PostprocessorHandle* handle);
std::int32_t postprocessor_joint_count(PostprocessorHandle* handle);
std::int32_t postprocessor_input_size(PostprocessorHandle* handle);
std::int32_t postprocessor_output_size(PostprocessorHandle* handle);
std::int32_t postprocessor_compact_frame_size(PostprocessorHandle* handle);
std::int32_t postprocessor_hand_float_count(PostprocessorHandle* handle);

}  // namespace clipwright
