/*
 * Turns a block of tracked hand rotations into wrist, arm and finger rotations on the body's pose,
 * one input frame at a time. solve_hands unpacks the block, optionally retargets it, and runs
 * solve_hand for the left and then the right side. There the wrist is taken relative to the
 * forearm, limited and filtered, turned back into a world target and passed to one of two twist
 * steps, after which the fingers are written. Each side's HandSideState carries filters and
 * previous rotations between frames, so frames must arrive in order.
 */
#include "clipwright/postprocessor/hand_solver.h"

#include <algorithm>
#include <cmath>

#include "clipwright/postprocessor/hand_tables.h"
#include "clipwright/postprocessor/kinematics.h"

namespace clipwright {
namespace {

constexpr float kRadToDeg = 57.295776f;

bool hand_present(const float* q) {
  // NaN counts as "not 0", so a damaged wrist still marks the hand present.
  return !(q[0] == 0.0f && q[1] == 0.0f && q[2] == 0.0f && q[3] == 0.0f);
}

// Look rotation: columns side, up, forward.
Quat look_rotation(Vec3 forward, Vec3 up_hint) {
  // The side vector vanishes when forward is parallel to the up hint. The x axis then stands in,
  // and z covers a forward along x, so a unit forward always yields a frame.
  Vec3 side = cross(up_hint, forward);
  if (length(side) < 1e-6f) side = cross(Vec3{1.0f, 0.0f, 0.0f}, forward);
  if (length(side) < 1e-6f) side = cross(Vec3{0.0f, 0.0f, 1.0f}, forward);
  side = normalize_eps(side);
  const Vec3 up = cross(forward, side);
  return quat_from_matrix_columns(side, up, forward);
}

// The rest frame of each hand joint depends only on the tables: looked up once for every frame.
struct RestRotations {
  Quat q[2][16];
  RestRotations() {
    for (int side = 0; side < 2; ++side)
      for (int i = 0; i < 16; ++i)
        q[side][i] = look_rotation(kHandRestDirections[side][i], {0.0f, 1.0f, 0.0f});
  }
};

const RestRotations& rest_rotations() {
  // Built on the first call and initialised only once, even if several threads arrive together.
  static const RestRotations rest;
  return rest;
}

}  // namespace

Vec3 angular_velocity_between(Quat from, Quat to, float dt) {
  Quat d = quat_mul(to, conj(from));
  // q and -q are the same rotation; a non-negative w selects the shorter arc.
  if (d.w < 0.0f) d = -d;
  Vec3 v = vector_part(d);
  const float len = length(v);
  // Rescales the vector part from sin(half angle) to the half angle itself. A 90 degree turn gives
  // 0.785, and over 0.05 s the result is 0.785 * 40 = 31.4 rad/s. Below 1e-8 the two are
  // practically equal and the division is skipped.
  if (len >= 1e-8f) v = v * (std::acos(std::min(d.w, 1.0f)) / len);
  return v * (2.0f / dt);
}

std::int32_t HandSolver::parent_of(std::int32_t joint) const {
  if (joint < 0 || joint >= skeleton.joint_count) return -1;
  const std::int32_t p = skeleton.parents[static_cast<std::size_t>(joint)];
  // Accepting only parents that precede their child means a walk up the chain always ends.
  return (p >= 0 && p < joint) ? p : -1;
}

void HandSolver::reset_hand_state() {
  left = HandSideState{};
  right = HandSideState{};
}

void HandSolver::solve_hands(std::int32_t hand_count, const float* hand_block, bool use_hand_solve,
                             std::uint8_t& hands_solved, std::int32_t hand_wrist_source,
                             HandPose pose, float timestamp) {
  if (!use_hand_solve || hand_count == 0 || hand_block == nullptr) {
    // hands_solved belongs to the caller and marks that state exists, so the reset happens once
    // when hands stop, not on every empty frame.
    if (hands_solved == 1) {
      reset_hand_state();
      hands_solved = 0;
    }
    return;
  }
  Quat hands[2][16];
  for (int side = 0; side < 2; ++side) {
    const float* src = hand_block + side * 64;
    Quat raw[16];
    for (int i = 0; i < 16; ++i) raw[i] = {src[4 * i], src[4 * i + 1], src[4 * i + 2], src[4 * i + 3]};
    if (hand_wrist_source == 1) {
      retarget_hand_block(raw, side, hands[side]);
    } else {
      std::copy(std::begin(raw), std::end(raw), std::begin(hands[side]));
    }
  }
  // Presence is tested on the raw block, because retargeting rebuilds the wrist and its all-zero
  // mark need not survive.
  solve_hand(left, skeleton.left_forearm, skeleton.left_hand, skeleton.left_hand_joints, hands[0],
             hand_present(hand_block), timestamp, 0, pose);
  solve_hand(right, skeleton.right_forearm, skeleton.right_hand, skeleton.right_hand_joints,
             hands[1], hand_present(hand_block + 64), timestamp, 1, pose);
  hands_solved = 1;
}

void HandSolver::solve_hand(HandSideState& s, std::int32_t forearm, std::int32_t hand_joint,
                            const std::int32_t (&table)[16], const Quat (&hand)[16], bool present,
                            float timestamp, int side, HandPose pose) {
  const float dt = kStep;
  const std::int32_t joint_count =
      std::min({skeleton.joint_count, pose.rotations.count(), pose.angular_velocities.count()});
  float rate = 20.0f;
  // A timestamp of -1 means none was given. Times 10.00 and 10.04 give a rate of 25 Hz; repeated
  // or backward times fall back to 20. The rate feeds only the smoothing filters, while limiter
  // and velocities use the fixed dt.
  if (timestamp != -1.0f) {
    if (s.last_time != -1.0f) {
      const float diff = timestamp - s.last_time;
      rate = diff > 1e-6f ? 1.0f / diff : 20.0f;
    }
    s.last_time = timestamp;
  }
  const auto parents = std::span<const std::int32_t>(skeleton.parents);

  if (params.wrist_locked == 1) {
    // A locked wrist leaves the arm as the body posed it; the fingers below are still solved.
    s.was_present = present;
  } else if (forearm >= 0 && forearm < joint_count && hand_joint >= 0 && hand_joint < joint_count) {
    // Wrist relative to the body's forearm.
    const Quat F = world_rotation(pose.rotations.span(), parents, forearm);
    // An absent hand aims for identity, a wrist in line with the forearm.
    Quat E = kQuatIdentity;
    if (present) {
      if (!s.was_present) {
        s.limiter_initialised = false;  // a returning hand is not rate-limited against the old wrist
        s.outlier_count = 0;
      }
      s.was_present = true;
      E = quat_mul(conj(F), hand[0]);
    } else {
      s.was_present = false;
    }

    if (!is_finite(E)) {
      // Unusable source: hold the last good wrist rather than writing NaN into the arm.
      if (params.wrist_smoothing && s.wrist_filter_initialised) {
        s.wrist_rotation = s.smoothed_wrist;
      } else if (!(s.wrist_valid && is_finite(s.wrist_rotation))) {
        s.wrist_rotation = kQuatIdentity;
      }
    } else if (params.wrist_smoothing) {
      Quat D = E;
      if (present && params.wrist_rate_limit) {
        D = limit_wrist_rate(s, E, dt);
      } else {
        // Keeps the limiter at the unfiltered target while it is bypassed, so it does not resume
        // from an old rotation.
        s.limiter_rotation = E;
        s.limiter_initialised = true;
        s.outlier_count = 0;
      }
      s.smoothed_wrist = filter_rotation(s.wrist_filter, s.wrist_filter_initialised, D,
                                         s.smoothed_wrist, rate, params.wrist_min_cutoff,
                                         params.wrist_beta);
      s.wrist_rotation = s.smoothed_wrist;
      s.wrist_filter_initialised = true;
    } else if (params.wrist_rate_limit) {
      const Quat W = limit_wrist_rate(s, E, dt);
      if (s.wrist_valid) {
        // Exponential follow with a 0.04 s half-life.
        const float x = std::clamp(dt, 1.0f / 120.0f, 0.05f) * 0.6931472f / 0.040000997f;
        // The polynomial approximates exp(x). For dt = 0.05, x is 0.866 and a about 0.58, so the
        // wrist covers 58 percent of the remaining turn.
        const float a = 1.0f - 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
        s.wrist_rotation = quat_slerp(s.wrist_rotation, W, a);
      } else {
        s.wrist_rotation = W;
      }
    } else {
      s.wrist_rotation = E;
      s.limiter_rotation = E;
      s.limiter_initialised = true;
      s.outlier_count = 0;
    }
    s.wrist_valid = true;

    Quat N = quat_mul(F, s.wrist_rotation);
    // A weight of 0 keeps the body's own wrist, 1 takes the filtered one.
    if (params.wrist_weight < 1.0f) {
      N = quat_slerp(world_rotation(pose.rotations.span(), parents, hand_joint), N,
                     params.wrist_weight);
    }
    if (params.twist_mode == 1) {
      solve_twist_chain(s, pose, hand_joint, N, dt);
    } else {
      distribute_twist(s, pose, forearm, hand_joint, N, dt);
    }
  }

  // Fingers.
  bool written[16] = {};
  bool any = false;
  for (int i = 1; i < 16; ++i) {
    const std::int32_t j = table[i];
    if (j < 0 || j >= joint_count) continue;
    // Slot 0 is the wrist, so fingers start at 1. With smoothing on, an absent hand eases into the
    // default pose through the same filters.
    Quat X = present ? hand[i] : kDefaultFingerPose[side][i];
    if (params.finger_smoothing) {
      if (is_finite(X)) {
        X = filter_rotation(s.finger_filters[i], s.finger_filter_initialised[i], X,
                            s.smoothed_fingers[i], rate, params.finger_min_cutoff,
                            params.finger_beta);
        s.smoothed_fingers[i] = X;
        s.finger_filter_initialised[i] = true;
      } else if (s.finger_filter_initialised[i]) {
        X = s.smoothed_fingers[i];
      }
    }
    // A finger with no usable value and no history takes the relaxed pose.
    if (!is_finite(X)) X = kDefaultFingerPose[side][i];
    pose.rotations[j] = X;
    pose.angular_velocities[j] =
        s.fingers_valid ? angular_velocity_between(s.previous_fingers[i], X, dt) : Vec3{};
    s.previous_fingers[i] = X;
    written[i] = true;
    any = true;
  }
  for (int i = 1; i < 16; ++i) {
    // Slots without a joint return to identity, so no old rotation stays behind in them.
    if (!written[i]) s.previous_fingers[i] = kQuatIdentity;
  }
  s.fingers_valid = any;
}

Quat HandSolver::limit_wrist_rate(HandSideState& s, Quat q, float dt) const {
  if (!s.limiter_initialised) {
    s.outlier_count = 0;
    s.limiter_rotation = q;
    s.limiter_initialised = true;
    return q;
  }
  float d = dot(s.limiter_rotation, q);
  // Flipping the sign keeps the measured angle between 0 and 180 degrees and the slerp on the
  // short way round.
  if (d < 0.0f) {
    q = -q;
    d = -d;
  }
  // An 18 degree change over 0.05 s reads as 360 degrees per second.
  const float speed =
      2.0f * std::acos(std::min(d, 1.0f)) * kRadToDeg / std::clamp(dt, 1.0f / 120.0f, 0.05f);
  Quat result = q;
  if (speed > params.wrist_outlier_speed) {
    s.outlier_count += 1;
    // The held rotation is not updated, so later frames are still measured against it. The fifth
    // outlier in a row is accepted at limited speed, and pinning the count at 5 lets further ones
    // through the same way.
    if (s.outlier_count <= 4) return s.limiter_rotation;
    result = quat_slerp(s.limiter_rotation, q, params.wrist_max_speed / speed);
    s.outlier_count = 5;
  } else if (speed > params.wrist_max_speed) {
    // The fraction turns by what the maximum speed allows in one step: at twice that speed, the
    // wrist goes half way.
    result = quat_slerp(s.limiter_rotation, q, params.wrist_max_speed / speed);
    s.outlier_count = 0;
  } else {
    s.outlier_count = 0;
  }
  s.limiter_rotation = result;
  return result;
}

void HandSolver::retarget_hand_block(const Quat (&source)[16], int side, Quat (&out)[16]) {
  Quat q[16];
  for (int i = 0; i < 16; ++i) {
    q[i] = source[i];
    if (side == 0) {  // mirror the left hand through the plane x = 0
      q[i].y = -q[i].y;
      q[i].z = -q[i].z;
    }
    q[i] = quat_normalize_eps(q[i]);
  }
  Quat R[16];
  R[0] = quat_mul({0.0f, 1.0f, 0.0f, 0.0f}, q[0]);  // half turn about x after q0
  // Accumulates rotations down the hand, which needs every parent to come before its children in
  // the table.
  for (int i = 1; i < 16; ++i) R[i] = quat_mul(R[kHandJointParents[i]], q[i]);
  const RestRotations& rest = rest_rotations();
  Quat W[16];
  for (int i = 0; i < 16; ++i) {
    const Vec3 forward = normalize_eps(quat_rotate(R[i], kHandSourceDirections[side][i]));
    const Quat current = look_rotation(forward, quat_rotate(R[i], {0.0f, 1.0f, 0.0f}));
    // The turn from the joint's rest frame to its current one, which removes the difference
    // between the two rigs' bone axes.
    W[i] = quat_mul(current, conj(rest.q[side][i]));
  }
  out[0] = W[0];
  // Fingers become local to their hand parent; the wrist stays absolute, since solve_hand removes
  // the forearm itself.
  for (int i = 1; i < 16; ++i) out[i] = quat_mul(conj(W[kHandJointParents[i]]), W[i]);
}

}  // namespace clipwright
