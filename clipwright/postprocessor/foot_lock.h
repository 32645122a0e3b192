// Foot lock: keeps a planted foot from sliding or sinking through the floor.
//
// Runs once per output sub-frame (60 Hz) on the local pose of that sub-frame.
// Per foot (identified by its toe joint; left then right) it classifies
// contact from heights with hysteresis and debouncing, holds a lock point on
// the floor while the foot is planted, blends raw and locked toe positions
// with a critically damped spring on an offset, limits the correction, keeps
// the toe above the floor and re-solves hip-knee-ankle with two-bone IK before
// re-orienting the foot and toe. Heights are world y in metres.
//
// When the environment variable KESTA_IK_TRACE names a file, the first step
// opens it (truncating) and every step appends one CSV line per foot.
#pragma once

#include <cstdint>
#include <fstream>

#include "clipwright/postprocessor/joint_records.h"
#include "clipwright/postprocessor/pose_array.h"
#include "clipwright/postprocessor/rotation_math.h"
#include "clipwright/postprocessor/skeleton_def.h"

namespace clipwright {

inline constexpr const char* kFootLockTraceHeader =
    "frame,foot,in_contact,raw_corrected,corrected,clearly_lifted,on_streak,off_streak,"
    "prev_state,state,prev_lock,lock,prev_point_y,point_y,prev_pos_y,pos_y,clamp_y,toe_y,"
    "toe_end_y,heel_y,hip_y,disp\n";

class FootLock {
 public:
  // Per-take set-up from the first output sub-frame (local pose, one entry per
  // joint): every foot starts unlocked at its toe's world position.
  void setup(const SkeletonDef& skeleton, const PoseFrame& pose);
  // True once setup has run since construction or the last clear().
  bool is_set_up() const { return local_positions_.count() > 0; }
  // Forgets the frame copies and every per-foot state (the trace stays).
  void clear();

  // One sub-frame. contact holds one flag per foot (left, right). Afterwards
  // output_positions()/output_rotations() hold the corrected local pose.
  // Precondition: is_set_up() and pose arrays sized like the set-up frame.
  void step(const PoseFrame& pose, const std::uint8_t (&contact)[2]);

  const PoseArray<Vec3>& output_positions() const { return out_positions_; }
  const PoseArray<Quat>& output_rotations() const { return out_rotations_; }

  // Per-foot inspection (foot 0 left, 1 right).
  bool locked(int foot) const { return lock_[foot] != 0; }
  bool contact_state(int foot) const { return state_[foot] != 0; }
  Vec3 lock_point(int foot) const { return point_[foot]; }

  // Fixed parameters (seconds, metres).
  float dt_ = 1.0f / 60.0f;
  float ik_softness_ = 0.001f;
  float floor_y_ = 0.04f;
  float toe_length_ = 0.15f;
  float release_distance_ = 0.15f;
  float max_correction_ = 0.15f;
  float lock_radius_ = 0.01f;
  float halflife_ = 0.05f;

 private:
  struct TraceRow;
  void open_trace();
  void write_trace(const TraceRow& row);
  void solve_foot(int foot, bool in_contact, std::int32_t on_length, std::int32_t off_length);
  void forward(std::int32_t joint);
  void clear_visited();

  // Frame copies and kinematic scratch.
  PoseArray<Vec3> local_positions_;
  PoseArray<Quat> local_rotations_;
  PoseArray<std::int32_t> parents_;
  PoseArray<Vec3> world_positions_;
  PoseArray<Quat> world_rotations_;
  PoseArray<std::uint8_t> visited_;
  PoseArray<Vec3> out_positions_;
  PoseArray<Quat> out_rotations_;

  // Per-foot state.
  PoseArray<std::int32_t> feet_;
  PoseArray<std::uint8_t> state_;
  PoseArray<std::uint8_t> lock_;
  PoseArray<Vec3> pos_;
  PoseArray<Vec3> velocity_;
  PoseArray<Vec3> point_;
  PoseArray<Vec3> previous_raw_;
  PoseArray<Vec3> offset_;
  PoseArray<Vec3> offset_velocity_;
  PoseArray<std::uint8_t> debounced_;
  PoseArray<std::int32_t> on_streak_;
  PoseArray<std::int32_t> off_streak_;

  std::int32_t trace_frame_ = 0;
  std::int32_t trace_state_ = 0;  // 0 not tried, 1 open, -1 unavailable
  std::ofstream trace_;
};

}  // namespace clipwright
