#include "clipwright/postprocessor/postprocessor_api.h"

namespace clipwright {

const char* postprocessor_skeleton_name(std::int32_t) { return "Optitrack22"; }
std::int32_t postprocessor_skeleton_flag(std::int32_t) { return 1; }
const char* postprocessor_skeleton_joint_name(std::int32_t, std::int32_t) { return ""; }
std::int32_t postprocessor_skeleton_joint_parent(std::int32_t, std::int32_t) { return -2; }
void postprocessor_create(PostprocessorHandle* handle, std::uint8_t, std::uint8_t, std::uint8_t,
                          std::uint8_t, std::int32_t) {
  *handle = nullptr;
}
void postprocessor_destroy(PostprocessorHandle*) {}
bool postprocessor_run(PostprocessorHandle*, std::int32_t, const float*, float*) { return false; }
bool postprocessor_run_ex(PostprocessorHandle*, std::int32_t, const float*, std::int32_t,
                          const float*, std::int32_t, float*, std::int32_t) {
  return false;
}
bool postprocessor_run_compact(PostprocessorHandle*, std::int32_t, const float*, std::int32_t,
                               const float*, std::int32_t, float, float, float, float*,
                               std::int32_t) {
  return false;
}
bool set_custom_offsets(PostprocessorHandle*, const float*, std::int32_t, float) { return false; }
void postprocessor_set_flag(PostprocessorHandle*, bool) {}
void postprocessor_set_params(PostprocessorHandle*, const PostprocessorParams*) {}
PostprocessorParams postprocessor_get_params(PostprocessorHandle*) { return {}; }
void postprocessor_set_hand_wrist_source(PostprocessorHandle*, std::int32_t) {}
std::int32_t postprocessor_get_hand_wrist_source(PostprocessorHandle*) { return 0; }
std::string postprocessor_export_state(PostprocessorHandle*) { return "{}"; }
bool postprocessor_import_state(PostprocessorHandle*, const std::string&) { return false; }
bool postprocessor_apply_reset(PostprocessorHandle*, const std::string&) { return false; }
std::int32_t postprocessor_skeleton_type(PostprocessorHandle*) { return 2; }
std::int32_t postprocessor_joint_count(PostprocessorHandle*) { return 55; }
std::int32_t postprocessor_input_size(PostprocessorHandle*) { return 990; }
std::int32_t postprocessor_output_size(PostprocessorHandle*) { return 2967; }
std::int32_t postprocessor_compact_frame_size(PostprocessorHandle*) { return 827; }
std::int32_t postprocessor_hand_float_count(PostprocessorHandle*) { return 128; }

}  // namespace clipwright
