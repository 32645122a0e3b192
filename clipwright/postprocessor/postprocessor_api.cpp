/*
 * Turns a caller's opaque cell back into a Postprocessor and forwards calls to it, so motion state
 * and solving rules stay in that class. The skeleton queries stand apart: they read a skeleton
 * definition and need no object. On the solving path the entries here reject null pointers, while
 * row lengths and frame order are judged further down in solve_frame or run_compact. A cell goes
 * through create, then any mix of settings and runs, then one destroy.
 */
#include "clipwright/postprocessor/postprocessor_api.h"

#include <memory>

#include "clipwright/postprocessor/postprocessor.h"
#include "clipwright/postprocessor/skeleton_def.h"

namespace clipwright {
namespace {

// The one-pointer holder a handle cell points at; it only owns the object.
struct PostprocessorHolder {
  std::unique_ptr<Postprocessor> object;
};

// Follows two pointers, cell to holder and holder to object. The cast must name the type
// postprocessor_create released, since a void pointer carries no type to check. A null cell or an
// already destroyed holder gives undefined behaviour here.
Postprocessor& object_of(PostprocessorHandle* handle) {
  return *static_cast<PostprocessorHolder*>(*handle)->object;
}

}  // namespace

const char* postprocessor_skeleton_name(std::int32_t type) { return get_skeleton_def(type).name; }

std::int32_t postprocessor_skeleton_flag(std::int32_t type) { return get_skeleton_def(type).flag; }

const char* postprocessor_skeleton_joint_name(std::int32_t type, std::int32_t index) {
  const SkeletonDef& def = get_skeleton_def(type);
  // The range test comes before the array read, and a skeleton without a name table answers "" for
  // every index. The caller must not free the result.
  if (index < 0 || index >= def.joint_count || def.joint_names == nullptr) return "";
  return def.joint_names[index];
}

std::int32_t postprocessor_skeleton_joint_parent(std::int32_t type, std::int32_t index) {
  const SkeletonDef& def = get_skeleton_def(type);
  // -2 keeps a bad index apart from the root's parent, -1. A walk up the chain that goes one step
  // too far and asks for the parent of -1 therefore gets -2.
  if (index < 0 || index >= def.joint_count) return -2;
  return def.parents[static_cast<std::size_t>(index)];
}

void postprocessor_create(PostprocessorHandle* handle, std::uint8_t use_spring_smoothing,
                          std::uint8_t use_one_euro, std::uint8_t use_ground_step,
                          std::uint8_t use_foot_lock, std::int32_t skeleton_type) {
  auto holder = std::make_unique<PostprocessorHolder>();
  // If this construction throws, the unique_ptr frees the holder and *handle keeps its former
  // value. On success that former value is overwritten without being released, so a live holder
  // must be destroyed first.
  holder->object = std::make_unique<Postprocessor>(skeleton_type, use_spring_smoothing,
                                                   use_one_euro, use_ground_step, use_foot_lock);
  *handle = holder.release();
}

void postprocessor_destroy(PostprocessorHandle* handle) {
  // The cast back is needed for the holder's destructor, and through it the Postprocessor's, to
  // run. A second call on the same unchanged cell would free the holder twice.
  delete static_cast<PostprocessorHolder*>(*handle);
}

bool postprocessor_run(PostprocessorHandle* handle, std::int32_t frame_id, const float* input,
                       float* output) {
  if (input == nullptr || output == nullptr) return false;
  Postprocessor& p = object_of(handle);
  // The counts come from the object itself, so they say nothing about the real buffers: for 55
  // joints the caller must supply 990 readable and 2967 writable floats.
  return p.solve_frame(frame_id, input, p.input_size(), nullptr, 0, output, p.output_size());
}

bool postprocessor_run_ex(PostprocessorHandle* handle, std::int32_t frame_id, const float* input,
                          std::int32_t input_count, const float* hand_block,
                          std::int32_t hand_count, float* output, std::int32_t output_count) {
  // A null hand block is accepted only with a count of 0. These tests come before object_of, so a
  // refused call never touches the handle.
  if (input == nullptr || output == nullptr || (hand_count != 0 && hand_block == nullptr)) {
    return false;
  }
  return object_of(handle).solve_frame(frame_id, input, input_count, hand_block, hand_count,
                                       output, output_count);
}

bool postprocessor_run_compact(PostprocessorHandle* handle, std::int32_t frame_id,
                               const float* compact, std::int32_t count, const float* hand_block,
                               std::int32_t hand_count, float /*unused0*/, float /*unused1*/,
                               float /*unused2*/, float* output, std::int32_t output_count) {
  if (compact == nullptr || output == nullptr || (hand_count != 0 && hand_block == nullptr)) {
    return false;
  }
  // This path also ends in solve_frame, so compact and full rows share one sequence of frame ids.
  return object_of(handle).run_compact(frame_id, compact, count, hand_block, hand_count, output,
                                       output_count);
}

bool set_custom_offsets(PostprocessorHandle* handle, const float* offsets, std::int32_t count,
                        float weight) {
  return object_of(handle).set_custom_offsets(offsets, count, weight);
}

void postprocessor_set_flag(PostprocessorHandle* handle, bool value) {
  object_of(handle).set_flag(value);
}

void postprocessor_set_params(PostprocessorHandle* handle, const PostprocessorParams* params) {
  if (params == nullptr) return;
  object_of(handle).set_params(*params);
}

PostprocessorParams postprocessor_get_params(PostprocessorHandle* handle) {
  // The block is returned by value. To change one field, read the block, edit it and pass it back
  // through postprocessor_set_params.
  return object_of(handle).get_params();
}

void postprocessor_set_hand_wrist_source(PostprocessorHandle* handle, std::int32_t source) {
  object_of(handle).set_hand_wrist_source(source);
}

std::int32_t postprocessor_get_hand_wrist_source(PostprocessorHandle* handle) {
  return object_of(handle).get_hand_wrist_source();
}

std::string postprocessor_export_state(PostprocessorHandle* handle) {
  std::string out;
  object_of(handle).export_state_json(out);
  return out;
}

bool postprocessor_import_state(PostprocessorHandle* handle, const std::string& text) {
  return object_of(handle).import_state_json(text);
}

bool postprocessor_apply_reset(PostprocessorHandle* handle, const std::string& text) {
  return object_of(handle).apply_reset(text);
}

std::int32_t postprocessor_skeleton_type(PostprocessorHandle* handle) {
  return object_of(handle).skeleton_type();
}

std::int32_t postprocessor_joint_count(PostprocessorHandle* handle) {
  return object_of(handle).joint_count();
}

std::int32_t postprocessor_input_size(PostprocessorHandle* handle) {
  return object_of(handle).input_size();
}

// postprocessor_run_ex and postprocessor_run_compact compare output_count with this size for
// equality, so a larger buffer must still be announced with the exact number.
std::int32_t postprocessor_output_size(PostprocessorHandle* handle) {
  return object_of(handle).output_size();
}

std::int32_t postprocessor_compact_frame_size(PostprocessorHandle* handle) {
  return object_of(handle).compact_frame_size();
}

std::int32_t postprocessor_hand_float_count(PostprocessorHandle* handle) {
  return object_of(handle).hand_float_count();
}

}  // namespace clipwright
