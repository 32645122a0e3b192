#pragma once
// Foot-solve stage: plants the feet of the post stream during detected contacts.

#include <cstdint>
#include <span>
#include <vector>

#include "clipwright/pipeline/motion_stream.h"
#include "clipwright/postprocessor/rotation_math.h"
#include "clipwright/pipeline/stage_params.h"

namespace clipwright {

struct FootSolveResult {
  int32_t intervals = 0;      // contact intervals planted (both feet, all segments)
  int32_t adjusted_rows = 0;  // leg re-solves (a row adjusted twice counts twice)
};

// For each segment (split by starts_segment, as in the replay) of at least 20 raw positions and
// each foot (left first), finds the contact intervals from the raw rows' contact probabilities
// (kRawRow.contact), pins the toe to one floor point during each contact with a two-bone leg IK
// blended in and out over params.contact_blend_s seconds, lifts the toe to the floor where it
// sinks below it outside contact, and writes the contact flags of the post rows (kPostRow.contact,
// 1 or 0). Every local rotation of every post row is re-encoded at the end; positions are not
// written.
// raw: the working raw stream (fpf 672); post: three rows per raw position (fpf 989, 60 rows/s).
// result may be null. Returns 0, or -1 (reported, nothing changed) on a malformed stream, or -1
// when the run was interrupted (the run then fails; post may hold some contact flags).
// Memory: besides post, about 160 bytes per post row (the legs' rotations and the hips' pose).
int run_foot_solve(const MotionStream& raw, const StageParams& params, MotionStream& post,
                   FootSolveResult* result);

// All the stage reads of the raw stream: its frame ids and each row's two foot contact
// probabilities (kRawRow.contact), so that the pipeline can let the working stream go first.
struct ContactTrack {
  std::vector<uint32_t> fids;
  std::vector<float> probability;  // two per row: left, right
};
ContactTrack contact_track(const MotionStream& raw);

// run_foot_solve on a contact track (raw: fids not empty, two probabilities per frame id).
int run_foot_solve(const ContactTrack& raw, const StageParams& params, MotionStream& post,
                   FootSolveResult* result);

// World pose of one row by forward kinematics in joint order (a parent precedes its children).
// A joint whose parent is -1 (or not a smaller index) takes its local values as world values.
// Every span holds at least joint_count entries.
void compute_world_pose(std::span<Vec3> world_positions, std::span<Quat> world_rotations,
                        std::span<const Vec3> local_positions, std::span<const Quat> local_rotations,
                        int joint_count, std::span<const int32_t> parents);

}  // namespace clipwright
