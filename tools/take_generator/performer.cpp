/*
 * Computes the body pose of a walking or marching figure directly from the time. Nothing carries
 * over from one call to the next, so poses may be sampled in any order and the same inputs give
 * the same pose. The hips, spine, arms and fingers follow sine waves, while the legs work
 * backwards: a foot position is chosen first and the joint angles are solved to reach it. The feet
 * and the hips share one period and one speed, which keeps the planted feet under the moving body.
 * The joint tables link the 25 raw body joints to the 55-joint skeleton.
 */
#include "tools/take_generator/performer.h"

#include <cmath>

namespace clipwright::synth {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kDeg = kPi / 180.0;
// Above one half, so the contacts of the two feet overlap and at least one foot is planted at any
// moment.
constexpr double kDuty = 0.6;        // share of a gait cycle a foot is planted
constexpr double kHipsY = 0.90;      // standing height of the hips joint
// Both lengths feed the rest offsets as well as the leg solver, so the solved angles fit the
// skeleton only while both use these constants.
constexpr double kThigh = 0.42;
constexpr double kShin = 0.40;
const Vec3 kToeFromAnkle{0.0, -0.06, 0.13};
const Vec3 kX{1.0, 0.0, 0.0};
const Vec3 kY{0.0, 1.0, 0.0};
const Vec3 kZ{0.0, 0.0, 1.0};

// Raw body joint -> 55-joint skeleton joint.
constexpr std::array<int, kBodyJoints> kBodyToSkeleton = {
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 28, 29, 30, 31, 47, 48, 49, 50, 51, 52, 53, 54};
// Each parent comes before its children, which lets pose_at and toe_world build world transforms
// in one forward pass. -1 marks the root.
constexpr std::array<int, kBodyJoints> kBodyParents = {
    -1, 0, 1, 2, 3, 4, 5, 6, 7, 5, 9, 10, 11, 5, 13, 14, 15, 1, 17, 18, 19, 1, 21, 22, 23};

std::array<Vec3, kSkeletonJoints - 1> make_offsets() {
  std::array<Vec3, kSkeletonJoints - 1> o{};
  // Joint 0 has no offset, so joint j is stored at index j - 1.
  auto set = [&o](int joint, Vec3 v) { o[static_cast<size_t>(joint - 1)] = v; };
  set(1, {0.0, kHipsY, 0.0});
  set(2, {0.0, 0.10, 0.0});
  set(3, {0.0, 0.10, 0.0});
  set(4, {0.0, 0.10, 0.0});
  set(5, {0.0, 0.10, 0.0});
  set(6, {0.0, 0.12, 0.0});
  set(7, {0.0, 0.05, 0.0});
  set(8, {0.0, 0.08, 0.0});
  set(9, {-0.08, 0.05, 0.0});
  set(10, {-0.10, 0.0, 0.0});
  set(11, {-0.28, 0.0, 0.0});
  set(12, {-0.25, 0.0, 0.0});
  set(28, {0.08, 0.05, 0.0});
  set(29, {0.10, 0.0, 0.0});
  set(30, {0.28, 0.0, 0.0});
  set(31, {0.25, 0.0, 0.0});
  // Finger joints at the rest positions the solver gives fingers that the raw rows lack.
  static const double kRightFingers[15][3] = {
      {-0.041726, -0.020077, 0.027703}, {-0.017133, 0.001827, 0.027284},
      {-0.020929, -0.004745, 0.017044}, {-0.106087, -0.008585, 0.021056},
      {-0.033334, 0.001639, 0.003654},  {-0.023496, -0.002706, -0.000222},
      {-0.11422, -0.005852, -0.003961}, {-0.03185, 0.000421, -0.00445},
      {-0.024356, -0.00253, -0.004432}, {-0.101918, -0.008948, -0.028943},
      {-0.029584, 0.000639, -0.00507},  {-0.023939, -0.002336, -0.006838},
      {-0.088138, -0.014748, -0.046496}, {-0.016998, -0.001738, -0.012036},
      {-0.016655, -0.002018, -0.0112}};
  // One table serves both hands: row i is right-hand joint 13 + i, and with x negated left-hand
  // joint 32 + i.
  for (int i = 0; i < 15; ++i) {
    const double* f = kRightFingers[i];
    set(13 + i, {f[0], f[1], f[2]});
    set(32 + i, {-f[0], f[1], f[2]});
  }
  for (int side = 0; side < 2; ++side) {
    const int up = side == 0 ? 51 : 47;  // left leg 51-54, right leg 47-50
    const double x = side == 0 ? 0.09 : -0.09;
    set(up, {x, -0.05, 0.0});
    set(up + 1, {0.0, -kThigh, 0.0});
    set(up + 2, {0.0, -kShin, 0.0});
    set(up + 3, kToeFromAnkle);
  }
  return o;
}

// Does not clamp; the caller passes a swing fraction that already lies between 0 and 1.
double smoothstep(double s) { return s * s * (3.0 - 2.0 * s); }

}  // namespace

const std::array<Vec3, kSkeletonJoints - 1>& Performer::bone_offsets() {
  // Built on the first call and kept for the rest of the program, so the returned reference stays
  // valid.
  static const std::array<Vec3, kSkeletonJoints - 1> offsets = make_offsets();
  return offsets;
}
const std::array<int, kBodyJoints>& Performer::body_parents() { return kBodyParents; }
const std::array<int, kBodyJoints>& Performer::body_to_skeleton() { return kBodyToSkeleton; }

// A walk covers 0.7 * 1.1 = 0.77 m per cycle. A march has zero speed, so it stays in place, and
// lifts the feet higher.
Performer::Performer(Gait gait, double slide_m) : gait_(gait), slide_m_(slide_m) {
  period_s_ = gait == Gait::kWalk ? 1.1 : 1.0;
  speed_ = gait == Gait::kWalk ? 0.7 : 0.0;
  lift_m_ = gait == Gait::kWalk ? 0.09 : 0.15;
}

Performer::FootTarget Performer::foot_target(double t, int side, double /*hips_z*/) const {
  // The right foot runs half a cycle behind the left one.
  const double cycles = t / period_s_ + (side == 0 ? 0.0 : 0.5);
  // Rounding down, not towards zero, keeps the phase in 0 to 1 for negative times too.
  const double n = std::floor(cycles);
  const double phase = cycles - n;
  // The toe lies 0.06 below the ankle when the foot is level, so this ankle height puts the toe at
  // kFloorToeY. It depends on solve_leg keeping the foot level.
  const double ankle_floor = kFloorToeY - kToeFromAnkle.y;
  const double x = side == 0 ? 0.09 : -0.09;
  // Planted at the hips' position of mid-stance, so the leg sweeps evenly under the body.
  auto plant_z = [&](double cycle) {
    // Takes the right foot's half-cycle shift back out to get real time. For the left foot in a
    // walk, cycle 0 has mid-stance at 0.3 * 1.1 = 0.33 s, where the hips and the foot's planting
    // point are both at z = 0.231.
    const double t_mid = (cycle + 0.5 * kDuty - (side == 0 ? 0.0 : 0.5)) * period_s_;
    return speed_ * t_mid;
  };
  FootTarget target;
  if (phase < kDuty) {
    // Planted, but slipping forward by slide_m over the contact: the fault to be cleaned.
    const double slip = slide_m_ * (phase / kDuty);
    target.ankle = {x, ankle_floor, plant_z(n) + slip};
    target.stance = true;
  } else {
    const double s = (phase - kDuty) / (1.0 - kDuty);
    // The swing starts where the slip ended and lands on the next planting point, so the foot does
    // not jump at either change of phase.
    const double z0 = plant_z(n) + slide_m_;
    const double z1 = plant_z(n + 1.0);
    // The sine is zero at lift-off and landing and peaks at lift_m_ halfway; the easing brings the
    // forward motion to rest at both ends.
    target.ankle = {x, ankle_floor + lift_m_ * std::sin(kPi * s), z0 + (z1 - z0) * smoothstep(s)};
  }
  return target;
}

// Two-bone solver: finds the hip and knee angles that put the ankle at the given world position.
// The thigh's local position must already be in the pose, as it supplies the hip joint.
void Performer::solve_leg(BodyPose& pose, const Quat& hips_world, Vec3 hips, int side,
                          Vec3 ankle) const {
  const int up = side == 0 ? 21 : 17;
  const Vec3 hip_offset = pose.local_position[static_cast<size_t>(up)];
  // Work in the hips' frame: vector from the hip joint to the ankle.
  const Vec3 d = rotate(conj(hips_world), ankle - hips) - hip_offset;
  double dist = length(d);
  // Slightly less than the full 0.82, so the knee keeps a small bend. A target farther away is
  // aimed at but not reached.
  const double reach = kThigh + kShin - 1e-4;
  const Vec3 u = normalized(d);
  if (dist > reach) dist = reach;
  // Law of cosines for the angle at the hip between the thigh and the hip-ankle line. At a
  // distance of 0.8 the cosine is 0.6564 / 0.672 = 0.977, about 12.4 degrees.
  const double cos_a = (kThigh * kThigh + dist * dist - kShin * kShin) / (2.0 * kThigh * dist);
  // Below a distance of 0.02, the difference of the two bone lengths, no triangle exists and the
  // cosine exceeds 1; the clamp keeps acos from returning NaN.
  const double a = std::acos(std::fmax(-1.0, std::fmin(1.0, cos_a)));
  // Knees bend forward: the knee leaves the hip-ankle line towards +z.
  Vec3 fwd = kZ - u * dot(kZ, u);
  // If the leg points straight along z, nothing is left after removing that part, and normalizing
  // it would divide by almost zero.
  fwd = length(fwd) > 1e-9 ? normalized(fwd) : kZ;
  const Vec3 knee = u * (kThigh * std::cos(a)) + fwd * (kThigh * std::sin(a));
  const Vec3 down{0.0, -1.0, 0.0};
  const Quat thigh = swing(down, normalized(knee));
  // Local rotations are relative to the parent, so the knee-to-ankle direction is first turned
  // into the thigh's frame.
  const Vec3 shin_dir = rotate(conj(thigh), normalized(u * dist - knee));
  const Quat shin = swing(down, shin_dir);
  // Feet stay level with the floor.
  const Quat foot = conj(hips_world * thigh * shin);
  pose.local_rotation[static_cast<size_t>(up)] = thigh;
  pose.local_rotation[static_cast<size_t>(up + 1)] = shin;
  pose.local_rotation[static_cast<size_t>(up + 2)] = foot;
  pose.local_rotation[static_cast<size_t>(up + 3)] = Quat{};
}

// extra_right_twist is in radians and is added to the right hand alone. The hips must be set
// before the legs are solved, and all local rotations before the hands' world rotations are read.
BodyPose Performer::pose_at(double t, double extra_right_twist) const {
  BodyPose pose;
  const auto& offsets = bone_offsets();
  // Starts at 1 because the root maps to skeleton joint 0, which would index the offsets at -1.
  for (int r = 1; r < kBodyJoints; ++r) {
    pose.local_position[static_cast<size_t>(r)] =
        offsets[static_cast<size_t>(kBodyToSkeleton[static_cast<size_t>(r)] - 1)];
  }
  const double w = 2.0 * kPi * t / period_s_;
  // The height moves between 0.876 and 0.900 twice per cycle; subtracting 0.012 keeps the peak at
  // standing height, so the bob adds no stretch to the legs. The z term uses the same speed as
  // plant_z.
  const Vec3 hips{0.015 * std::sin(w), kHipsY - 0.012 + 0.012 * std::cos(2.0 * w), speed_ * t};
  pose.local_position[1] = hips;
  const Quat hips_world = axis_angle(kY, 4.0 * kDeg * std::sin(w)) *
                          axis_angle(kZ, 2.0 * kDeg * std::sin(w + 0.3));
  pose.local_rotation[1] = hips_world;
  // Spine counter-rotates the pelvis; head looks ahead.
  for (int r = 2; r <= 5; ++r) {
    // Four joints at 1.2 degrees give 4.8 against the pelvis's 4, so the chest turns slightly the
    // other way.
    pose.local_rotation[static_cast<size_t>(r)] = axis_angle(kY, -1.2 * kDeg * std::sin(w));
  }
  pose.local_rotation[8] = axis_angle(kX, 3.0 * kDeg * std::sin(0.3 * t));

  // Arms hang at 75 degrees from the T-pose and swing against the legs.
  const double arm_swing = (gait_ == Gait::kWalk ? 18.0 : 25.0) * kDeg * std::sin(w);
  // The right-hand factor applies first: the arm is lowered from the T-pose, then swung about x.
  // In the other order the swing would turn the still horizontal arm about its own length.
  pose.local_rotation[10] = axis_angle(kX, arm_swing) * axis_angle(kZ, 75.0 * kDeg);
  pose.local_rotation[14] = axis_angle(kX, -arm_swing) * axis_angle(kZ, -75.0 * kDeg);
  pose.local_rotation[11] = axis_angle(kY, (20.0 + 8.0 * std::sin(w)) * kDeg);
  pose.local_rotation[15] = axis_angle(kY, -(20.0 - 8.0 * std::sin(w)) * kDeg);
  // The hand bone runs along -x on the right side; its twist is about that axis.
  pose.local_rotation[12] = axis_angle(Vec3{-1.0, 0.0, 0.0}, extra_right_twist) *
                            axis_angle(kZ, 10.0 * kDeg * std::sin(0.5 * t));
  pose.local_rotation[16] = axis_angle(kZ, -10.0 * kDeg * std::sin(0.5 * t + 1.0));

  for (int side = 0; side < 2; ++side) {
    const FootTarget target = foot_target(t, side, hips.z);
    pose.stance[static_cast<size_t>(side)] = target.stance;
    solve_leg(pose, hips_world, hips, side, target.ankle);
  }

  // World rotation of each hand for the hand tracker, and curling fingers.
  std::array<Quat, kBodyJoints> world{};
  for (int r = 0; r < kBodyJoints; ++r) {
    const int p = kBodyParents[static_cast<size_t>(r)];
    world[static_cast<size_t>(r)] =
        p < 0 ? pose.local_rotation[static_cast<size_t>(r)]
              : world[static_cast<size_t>(p)] * pose.local_rotation[static_cast<size_t>(r)];
  }
  // Index 0 is the left hand and 1 the right, as with side elsewhere. The right one includes the
  // extra twist.
  pose.hand_world[0] = world[16];
  pose.hand_world[1] = world[12];
  for (int side = 0; side < 2; ++side) {
    // The fingers of the two hands run in opposite x directions, so the same curl needs opposite
    // signs.
    const double sign = side == 0 ? -1.0 : 1.0;
    for (int f = 0; f < 15; ++f) {
      const int finger = f / 3;
      const int knuckle = f % 3;
      const double base = (knuckle == 0 ? 15.0 : knuckle == 1 ? 22.0 : 12.0) * kDeg;
      // Each base is at least as large as the 12-degree swing, so the curl stays at or above zero:
      // 3 to 27, 10 to 34 and 0 to 24 degrees for the three knuckles.
      const double curl = base + 12.0 * kDeg * std::sin(0.7 * t + 0.9 * finger + 1.7 * side);
      pose.fingers[static_cast<size_t>(side)][static_cast<size_t>(f)] =
          finger == 0 ? axis_angle(kY, sign * curl * 0.6) : axis_angle(kZ, sign * curl);
    }
  }
  return pose;
}

// Chains the local transforms from the root down to get the toe joint's position from a finished
// pose, without using the foot target it was solved for.
Vec3 Performer::toe_world(const BodyPose& pose, int side) {
  std::array<Quat, kBodyJoints> rot{};
  std::array<Vec3, kBodyJoints> pos{};
  for (int r = 0; r < kBodyJoints; ++r) {
    const int p = kBodyParents[static_cast<size_t>(r)];
    const auto i = static_cast<size_t>(r);
    if (p < 0) {
      rot[i] = pose.local_rotation[i];
      pos[i] = pose.local_position[i];
    } else {
      const auto pi = static_cast<size_t>(p);
      rot[i] = rot[pi] * pose.local_rotation[i];
      // The offset is turned by the parent's world rotation, not the joint's own, which affects
      // only the joints below it.
      pos[i] = pos[pi] + rotate(rot[pi], pose.local_position[i]);
    }
  }
  return pos[side == 0 ? 24 : 20];
}

}  // namespace clipwright::synth
