// Fixed humanoid skeleton tables of the motion solver.
//
// Three read-only tables exist: type 0 "Optitrack22" (22 joints), type 1
// "Vicon25" (25 joints) and type 2 "ViconFingers55" (55 joints). Every parent
// index is smaller than its child's index, joint 0 ("Entity") is the root with
// parent -1 and joint 1 is "Hips". Row layouts of the solver are sized by the
// chosen table's joint count.
#pragma once

#include <cstdint>
#include <vector>

namespace clipwright {

struct SkeletonDef {
  std::int32_t type = 0;
  const char* name = "";
  std::int32_t flag = 0;
  const char* const* joint_names = nullptr;  // joint_count entries, static storage
  std::int32_t joint_count = 0;
  std::vector<std::int32_t> parents;  // joint_count entries, -1 for the root
  std::int32_t hips = -1;
  std::int32_t left_foot = -1;
  std::int32_t left_toe = -1;
  std::int32_t right_foot = -1;
  std::int32_t right_toe = -1;
  std::int32_t left_arm = -1;
  std::int32_t left_forearm = -1;
  std::int32_t left_hand = -1;
  std::int32_t right_arm = -1;
  std::int32_t right_forearm = -1;
  std::int32_t right_hand = -1;
  bool has_fingers = false;
  // Hand joint, then thumb 1-3, index 1-3, middle 1-3, ring 1-3, pinky 1-3;
  // -1 where the skeleton has no such joint.
  std::int32_t left_hand_joints[16] = {};
  std::int32_t right_hand_joints[16] = {};
};

// Table for a skeleton type: 2 "ViconFingers55", 1 "Vicon25", any other value
// (negative ones included) "Optitrack22". Built once, thread-safe, never null.
const SkeletonDef& get_skeleton_def(std::int32_t type);

// Fills dst with the 55-joint table (every field).
void build_fingers55_skeleton_def(SkeletonDef& dst);

}  // namespace clipwright
