// Hand solve: puts a 128-float hand block (16 quaternions per hand, left
// then right; wrist in tracking space, fingers local to their hand parent)
// on the skeleton once per input frame.
//
// Per hand: the source wrist becomes a rotation relative to the body's
// forearm, is filtered against outliers, speed and jitter, blended with the
// body's own wrist and spread over the arm by the wrist twist step; finger
// rotations are smoothed and written with their angular velocities. An absent
// hand (wrist quaternion all zeros) relaxes its fingers towards a default pose.
// Rotations are unit quaternions (w, x, y, z); angles in the parameter block
// are degrees, rates Hz, speeds degrees per second, time seconds.
#pragma once

#include <cstdint>

#include "clipwright/postprocessor/pose_array.h"
#include "clipwright/postprocessor/postprocessor_params.h"
#include "clipwright/postprocessor/rotation_math.h"
#include "clipwright/postprocessor/skeleton_def.h"

namespace clipwright {

inline constexpr std::int32_t kHandFloatCount = 128;

struct HandSideState {
  Quat wrist_rotation = kQuatIdentity;   // filtered wrist relative to the forearm
  Quat limiter_rotation = kQuatIdentity;
  Quat twist_rotations[4] = {kQuatIdentity, kQuatIdentity, kQuatIdentity, kQuatIdentity};
  Quat previous_fingers[16];
  bool wrist_valid = false;
  bool limiter_initialised = false;
  std::int32_t outlier_count = 0;
  bool was_present = true;
  bool twist_velocity_valid = false;
  bool fingers_valid = false;
  float accumulated_twist = 0.0f;  // radians
  float previous_twist = 0.0f;     // radians
  bool twist_initialised = false;
  RotationFilterState wrist_filter;
  Quat smoothed_wrist = kQuatIdentity;
  bool wrist_filter_initialised = false;
  RotationFilterState finger_filters[16];
  Quat smoothed_fingers[16];
  bool finger_filter_initialised[16] = {};
  float last_time = -1.0f;

  HandSideState() {
    for (auto& q : previous_fingers) q = kQuatIdentity;
    for (auto& q : smoothed_fingers) q = kQuatIdentity;
  }
};

// Local pose arrays of one frame that the hand solve reads and writes.
struct HandPose {
  PoseArray<Vec3>& positions;
  PoseArray<Quat>& rotations;
  PoseArray<Vec3>& angular_velocities;
};

class HandSolver {
 public:
  // Fixed step of one input frame in seconds.
  static constexpr float kStep = 0.05f;

  // Solves both hands when use_hand_solve and hand_count != 0 (hand_block then
  // holds 128 floats) and sets hands_solved; otherwise resets the hand states
  // once after hands stop arriving. timestamp in seconds.
  void solve_hands(std::int32_t hand_count, const float* hand_block, bool use_hand_solve,
                   std::uint8_t& hands_solved, std::int32_t hand_wrist_source, HandPose pose,
                   float timestamp);

  // Both sides back to their reset values.
  void reset_hand_state();

  // Wrist speed limiter (dt seconds): outliers above wrist_outlier_speed are
  // held for four frames, speeds above wrist_max_speed are slowed down.
  Quat limit_wrist_rate(HandSideState& state, Quat q, float dt) const;

  // Re-expresses 16 source quaternions of one hand (side 0 left, 1 right) as
  // rotations of the skeleton's hand: wrist in hand space, fingers local.
  static void retarget_hand_block(const Quat (&source)[16], int side, Quat (&out)[16]);

  // Spreads the target world rotation of the hand joint over forearm, upper
  // arm and hand (twist mode 0).
  void distribute_twist(HandSideState& state, HandPose pose, std::int32_t forearm,
                        std::int32_t hand, Quat target, float dt) const;
  // Rotates a chain of twist_chain joints ending at the hand joint so the hand
  // reaches the target rotation while keeping its position (twist mode 1).
  void solve_twist_chain(HandSideState& state, HandPose pose, std::int32_t hand, Quat target,
                         float dt) const;

  SkeletonDef skeleton;  // copy made by the first-frame set-up; empty before
  PostprocessorParams params;
  HandSideState left;
  HandSideState right;

 private:
  void solve_hand(HandSideState& state, std::int32_t forearm, std::int32_t hand_joint,
                  const std::int32_t (&table)[16], const Quat (&hand)[16], bool present,
                  float timestamp, int side, HandPose pose);
  std::int32_t parent_of(std::int32_t joint) const;
  void write_twist_velocities(HandSideState& state, HandPose pose, const std::int32_t* joints,
                              int count, float dt) const;
};

// Angular velocity (rad/s) that turns `from` into `to` over dt seconds.
Vec3 angular_velocity_between(Quat from, Quat to, float dt);

}  // namespace clipwright
