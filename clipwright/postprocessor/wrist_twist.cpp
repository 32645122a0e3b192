// Wrist twist distribution of the hand solve: spreads a hand target rotation
// over forearm and upper arm instead of rolling the wrist alone.
#include <algorithm>
#include <cmath>

#include "clipwright/postprocessor/hand_solver.h"
#include "clipwright/postprocessor/kinematics.h"

namespace clipwright {
namespace {

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kDegToRad = 0.017453292f;

// The result is never a zero vector: the x axis is returned when both inputs are too short. A NaN
// length fails the comparison and takes the fallback too.
Vec3 normalize_or_fallback(Vec3 v, Vec3 fallback) {
  const float len = length(v);
  if (len > 1e-6f) return v * (1.0f / (len + 1e-8f));
  const float flen = length(fallback);
  if (flen > 1e-6f) return fallback * (1.0f / (flen + 1e-8f));
  return {1.0f, 0.0f, 0.0f};
}

float clampf(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }

}  // namespace

// Velocities are computed before the stored rotations are replaced, since they need the earlier
// ones. The first call has none and writes zeros. Callers run this last, once the rotations are
// final, with at most four joints; unused slots get the identity.
void HandSolver::write_twist_velocities(HandSideState& s, HandPose pose,
                                        const std::int32_t* joints, int count, float dt) const {
  for (int k = 0; k < count; ++k) {
    const std::int32_t j = joints[k];
    pose.angular_velocities[j] = s.twist_velocity_valid
                                     ? angular_velocity_between(s.twist_rotations[k],
                                                                pose.rotations[j], dt)
                                     : Vec3{};
  }
  for (int k = 0; k < 4; ++k) {
    s.twist_rotations[k] = k < count ? pose.rotations[joints[k]] : kQuatIdentity;
  }
  s.twist_velocity_valid = true;
}

void HandSolver::distribute_twist(HandSideState& s, HandPose pose, std::int32_t c,
                                  std::int32_t h, Quat target, float dt) const {
  const std::int32_t count = std::min({skeleton.joint_count, pose.rotations.count(),
                                       pose.positions.count(), pose.angular_velocities.count()});
  // Indices must fit the skeleton and all three pose arrays; otherwise neither the pose nor the
  // twist state is touched.
  if (c < 0 || c >= count || h < 0 || h >= count) return;
  const std::int32_t u = parent_of(c);
  const auto parents = std::span<const std::int32_t>(skeleton.parents);
  const Vec3 axis_param{params.twist_axis[0], params.twist_axis[1], params.twist_axis[2]};

  // 1-3. Twist of the wanted local hand rotation about the forearm axis.
  const Quat L = quat_mul(conj(world_rotation(pose.rotations.span(), parents, c)), target);
  // The bone direction and the configured axis back each other up, so a missing one does not leave
  // the twist without an axis.
  const Vec3 a = params.twist_axis_from_bone
                     ? normalize_or_fallback(pose.positions[h], axis_param)
                     : normalize_or_fallback(axis_param, pose.positions[h]);
  // Keeping just the part of the rotation's vector that lies along the axis separates the twist
  // from the swing.
  const float p = dot(a, vector_part(L));
  Quat t{L.w, p * a.x, p * a.y, p * a.z};
  t = quat_normalize_eps(t);
  // A non-negative w keeps the angle within half a turn either way.
  if (t.w < 0.0f) t = -t;
  const float Z = 2.0f * std::atan2(dot(a, vector_part(t)), t.w);

  // 4. Unwrap across +-180 degrees and limit how fast a clamped twist returns.
  float Zp = Z;
  if (s.twist_initialised) {
    const float d = Z - s.previous_twist;
    // The change is wrapped to half a turn before it is added. Going from 170 to -170 degrees
    // gives -340, which wraps to +20, so the running twist reads 190. This must precede the update
    // of previous_twist.
    s.accumulated_twist += d - kTwoPi * std::floor((d + kPi) / kTwoPi);
    s.previous_twist = Z;
    // Picks the whole-turn equivalent of Z nearest to the running twist, -170 + 360 = 190 in that
    // example.
    Zp = Z + kTwoPi * std::floor((s.accumulated_twist - Z) / kTwoPi + 0.5f);
    // The allowed step is 7 radians per second with dt held between 1/120 and 0.05 s, so 1/60 s
    // permits about 6.7 degrees.
    const float step = dt > 0.05f ? 0.35f : (dt < 1.0f / 120.0f ? 0.058333337f : 7.0f * dt);
    if (s.accumulated_twist - Zp > step) {
      Zp = s.accumulated_twist - step;
    } else if (s.accumulated_twist - Zp < -step) {
      Zp = s.accumulated_twist + step;
    }
  } else {
    s.previous_twist = Z;
    s.twist_initialised = true;
  }

  // 5. Total limit.
  const float O = params.forearm_twist_limit * kDegToRad;
  const float P = params.upper_twist_limit * kDegToRad;
  // The clamped value is what gets stored, so twist beyond the limit does not pile up and need
  // unwinding later.
  s.accumulated_twist = clampf(Zp, -(O + P), O + P);
  const float T = s.accumulated_twist;

  // 6. Shares: a bent elbow lets the forearm take up to O + P; a straight arm
  // passes what exceeds O to the upper arm.
  float f = 0.0f;
  float g = 0.0f;
  Vec3 b = a;
  // When disabled, both shares stay zero and the hand joint takes the whole rotation, though the
  // twist state has still advanced.
  if (params.twist_enabled) {
    float m = T * params.twist_share;
    float straight = 1.0f;
    float k = O;
    if (u >= 0) {
      b = normalize_or_fallback(pose.positions[c], a);
      if (params.upper_twist_weight > 0.0f) {
        // The bend is the angle between the upper bone's direction and that direction turned by
        // the elbow. Clamping keeps rounding from giving acos a value outside its domain.
        const float bend = std::acos(clampf(dot(b, quat_rotate(pose.rotations[c], b)), -1.0f, 1.0f));
        const float start = params.bend_fade_start * kDegToRad;
        const float end = params.bend_fade_end * kDegToRad;
        const float r = (bend - start) / std::max(end - start, 1e-4f);
        if (r < 0.0f) {
          straight = 1.0f;
          k = O;
        } else if (r > 1.0f) {
          straight = 0.0f;
          k = O + P;
        } else {
          // A smooth fade without a kink at either end: halfway, at r = 0.5, straight is 0.5 and k
          // is O + P / 2.
          straight = 1.0f - r * r * (3.0f - 2.0f * r);
          k = O + P * (1.0f - straight);
        }
      }
    }
    // Take O = 90, P = 45, T = 120 degrees, full share and weight and no cuts. A straight arm
    // gives f = 90 and g = 30; a fully bent one has k = 135, so f = 120 and g = 0. Turning the
    // upper arm about its own bone would swing a bent forearm sideways, hence the fade.
    f = clampf(m * (1.0f - params.forearm_twist_cut), -k, k);
    m -= f;
    if (u >= 0) {
      g = clampf((1.0f - params.upper_twist_cut) * straight * params.upper_twist_weight * m, -P, P);
    }
  }

  // 7-9. Apply the shares, then the hand joint takes what remains.
  const bool upper_changed = u >= 0 && std::fabs(g) > 1e-6f;
  if (upper_changed) {
    pose.rotations[u] = quat_mul(pose.rotations[u],
                                 quat_axis_angle(normalize_or_fallback(b, {1.0f, 0.0f, 0.0f}), g));
  }
  if (std::fabs(f) > 1e-6f) {
    pose.rotations[c] = quat_mul(pose.rotations[c],
                                 quat_axis_angle(normalize_or_fallback(a, {1.0f, 0.0f, 0.0f}), f));
  }
  // This has to follow both share updates. It is solved from the new forearm world rotation, so
  // the hand meets the target whatever the shares were.
  pose.rotations[h] = quat_mul(conj(world_rotation(pose.rotations.span(), parents, c)), target);

  // 10. Angular velocities of the changed joints.
  std::int32_t changed[3];
  int n = 0;
  if (upper_changed) changed[n++] = u;
  changed[n++] = c;
  changed[n++] = h;
  write_twist_velocities(s, pose, changed, n, dt);
}

void HandSolver::solve_twist_chain(HandSideState& s, HandPose pose, std::int32_t h, Quat target,
                                   float dt) const {
  const std::int32_t count = std::min({skeleton.joint_count, pose.rotations.count(),
                                       pose.positions.count(), pose.angular_velocities.count()});
  if (h < 0 || h >= count) return;
  // The chain runs from its topmost joint at index 0 to the hand at n - 1. If it would pass the
  // root, the method returns before changing the pose.
  const int n = std::clamp(params.twist_chain, 1, 4);
  std::int32_t chain[4];
  chain[n - 1] = h;
  for (int i = n - 2; i >= 0; --i) {
    chain[i] = parent_of(chain[i + 1]);
    if (chain[i] < 0) return;
  }
  const auto parents = std::span<const std::int32_t>(skeleton.parents);
  const std::int32_t top_parent = parent_of(chain[0]);
  WorldTransform base;
  if (top_parent >= 0) {
    base = world_transform(pose.positions.span(), pose.rotations.span(), parents, top_parent);
  }

  Quat world_rot[4];
  Vec3 world_pos[4];
  // Recomputes world transforms from one chain index down to the hand; entries above it must
  // already be current.
  auto update_from = [&](int first) {
    for (int i = first; i < n; ++i) {
      const Quat pr = i == 0 ? base.rotation : world_rot[i - 1];
      const Vec3 pp = i == 0 ? base.position : world_pos[i - 1];
      world_pos[i] = pp + quat_rotate(pr, pose.positions[chain[i]]);
      world_rot[i] = quat_mul(pr, pose.rotations[chain[i]]);
    }
  };
  update_from(0);
  // Captured before any rotation changes, so the solve turns the hand while trying to keep it
  // where it was.
  const Vec3 position_target = world_pos[n - 1];

  for (int iteration = 0; iteration < 25; ++iteration) {
    // Distance and angle in radians are simply added. The absolute value makes q and -q count as
    // equal, and the cap at 1 protects acos.
    const float error =
        distance(world_pos[n - 1], position_target) +
        2.0f * std::acos(std::min(std::fabs(dot(world_rot[n - 1], target)), 1.0f));
    if (error < 0.001f) break;
    for (int i = 1; i <= n; ++i) {
      const int k = i - 1;
      // Later joints correct a larger part of what remains: with four joints the fractions are
      // 0.25, 0.5, 0.75 and 1. The hand comes last with the full fraction, so each sweep ends with
      // its rotation on target.
      const float frac = static_cast<float>(i) / static_cast<float>(n);
      const Quat R = world_rot[k];
      const Quat D = quat_mul(target, conj(world_rot[n - 1]));
      const Quat A = quat_slerp(R, quat_mul(D, R), frac);
      RotationColumns axes = quat_to_columns(A);
      const Vec3 to_target = position_target - world_pos[k];
      const Vec3 to_hand = world_pos[n - 1] - world_pos[k];
      // For the hand itself to_hand is zero, so it skips the position candidate and follows the
      // rotation alone.
      if (length(to_target) > 1e-6f && length(to_hand) > 1e-6f) {
        const Vec3 from = normalize_eps(to_hand);
        const Vec3 to = normalize_eps(to_target);
        const Vec3 cr = cross(from, to);
        const Quat arc{dot(from, to) + 1.0f, cr.x, cr.y, cr.z};
        // Opposite directions have no unique arc: keep the rotation candidate alone.
        if (std::sqrt(dot(arc, arc)) > 1e-6f) {
          const Quat S = quat_normalize_eps(arc);
          const RotationColumns bx = quat_to_columns(quat_slerp(R, quat_mul(S, R), frac));
          // Averaged columns are generally neither unit length nor perpendicular, so the axes are
          // rebuilt below.
          axes.a = (axes.a + bx.a) * 0.5f;
          axes.b = (axes.b + bx.b) * 0.5f;
        }
      }
      const Vec3 x = normalize_eps(axes.a);
      Vec3 z = cross(x, axes.b);
      // If the two columns are parallel, a world axis stands in; the second try covers x lying
      // along world y.
      if (length(z) < 1e-6f) z = cross(x, Vec3{0.0f, 1.0f, 0.0f});
      if (length(z) < 1e-6f) z = cross(x, Vec3{0.0f, 0.0f, 1.0f});
      z = normalize_eps(z);
      const Vec3 y = cross(z, x);
      const Quat new_world = quat_from_matrix_columns(x, y, z);
      const Quat parent_rot = k == 0 ? base.rotation : world_rot[k - 1];
      pose.rotations[chain[k]] = quat_mul(conj(parent_rot), new_world);
      // The next joint reads world_rot and world_pos, so they must reflect this change before the
      // loop goes on.
      update_from(k);
    }
  }
  write_twist_velocities(s, pose, chain, n, dt);
}

}  // namespace clipwright
