#pragma once
// A synthetic performer: a 25-joint body that walks forward or marches in place with planted
// feet, swinging arms and moving fingers. Poses are exact (no noise); the take synthesiser adds
// noise and faults on top.
//
// Space: y up, the performer walks towards +z, its left side is +x; metres and radians.
// Joint order is the 25-joint body of the raw rows (0 root, 1 hips, 2-8 spine to head, 9-12
// right arm, 13-16 left arm, 17-20 right leg, 21-24 left leg); rotations and positions are local
// to the parent joint.

#include <array>
#include <cstdint>

#include "tools/take_generator/synth_math.h"

namespace clipwright::synth {

inline constexpr int kBodyJoints = 25;
inline constexpr int kSkeletonJoints = 55;

enum class Gait : int32_t { kWalk = 0, kMarch = 1 };

struct BodyPose {
  std::array<Vec3, kBodyJoints> local_position{};
  std::array<Quat, kBodyJoints> local_rotation{};
  std::array<bool, 2> stance{};        // left, right foot planted
  std::array<Quat, 2> hand_world{};    // left, right hand rotation in the tracking space
  std::array<std::array<Quat, 15>, 2> fingers{};  // left, right finger joints, local
};

class Performer {
 public:
  explicit Performer(Gait gait, double slide_m);

  // The pose at time t (seconds from the start of the take). extra_right_twist turns the right
  // hand about its bone axis by that many radians (a forearm spin when it sweeps a whole turn).
  BodyPose pose_at(double t, double extra_right_twist) const;

  // Bone offsets of joints 1..54 of the 55-joint skeleton (index j-1), the actor calibration.
  static const std::array<Vec3, kSkeletonJoints - 1>& bone_offsets();
  // Parent of each of the 25 body joints (-1 for the root).
  static const std::array<int, kBodyJoints>& body_parents();
  // The 55-joint index of each of the 25 body joints.
  static const std::array<int, kBodyJoints>& body_to_skeleton();
  // World position of the toe (left = 0, right = 1) of a pose.
  static Vec3 toe_world(const BodyPose& pose, int side);

  // Height of the toe joint while a foot is planted (metres).
  static constexpr double kFloorToeY = 0.04;

 private:
  struct FootTarget {
    Vec3 ankle;
    bool stance = false;
  };
  FootTarget foot_target(double t, int side, double hips_z) const;
  void solve_leg(BodyPose& pose, const Quat& hips_world, Vec3 hips, int side, Vec3 ankle) const;

  Gait gait_;
  double slide_m_;
  double period_s_;
  double speed_;
  double lift_m_;
};

}  // namespace clipwright::synth
