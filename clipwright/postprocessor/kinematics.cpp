/*
 * Composes local joint transforms into world space and bends a two-bone limb towards a target. The
 * forward functions share one scheme: they walk from the joint up to its root, store the indices,
 * then run through that list backwards so each parent is finished before its child. The cached
 * variant keeps results in the caller's arrays and stops its walk at a finished ancestor. The limb
 * solver takes world-space input and returns parent-relative rotations, so its results can go back
 * into a local pose.
 */
#include "clipwright/postprocessor/kinematics.h"

#include <algorithm>
#include <cmath>

namespace clipwright {
namespace {

constexpr int kMaxChain = 64;

// Parent of joint, or -1 when the table does not give a valid smaller index.
std::int32_t parent_of(std::span<const std::int32_t> parents, std::int32_t joint) {
  // A joint beyond the end of the table counts as a root, so a short table ends the walk instead
  // of being read out of bounds.
  if (joint < 0 || static_cast<std::size_t>(joint) >= parents.size()) return -1;
  const std::int32_t p = parents[static_cast<std::size_t>(joint)];
  return (p >= 0 && p < joint) ? p : -1;
}

bool in_range(std::size_t size, std::int32_t joint) {
  return joint >= 0 && static_cast<std::size_t>(joint) < size;
}

// Rounding can push a cosine to something like 1.0000001, for which acos returns NaN. A NaN input
// passes through, because both comparisons are false for it.
float clamp_unit(float v) {
  if (v > 1.0f) return 1.0f;
  return std::max(v, -1.0f);
}

}  // namespace

Quat world_rotation(std::span<const Quat> local_rotations, std::span<const std::int32_t> parents,
                    std::int32_t joint) {
  std::int32_t chain[kMaxChain];
  int n = 0;
  for (std::int32_t j = joint; j >= 0 && n < kMaxChain; j = parent_of(parents, j)) {
    // Ancestors have smaller indices, so this can only trigger on the starting joint, and the
    // result is then the identity.
    if (!in_range(local_rotations.size(), j)) break;
    chain[n++] = j;
  }
  Quat q = kQuatIdentity;
  // The list runs from joint to root, so going backwards multiplies the root on the left. For a
  // chain 5, 2, 0 the product is q0 * q2 * q5.
  for (int i = n - 1; i >= 0; --i) q = quat_mul(q, local_rotations[static_cast<std::size_t>(chain[i])]);
  return q;
}

WorldTransform world_transform(std::span<const Vec3> local_positions,
                               std::span<const Quat> local_rotations,
                               std::span<const std::int32_t> parents, std::int32_t joint) {
  WorldTransform out;
  if (!in_range(local_positions.size(), joint) || !in_range(local_rotations.size(), joint)) {
    return out;
  }
  // Walk to the root (parent indices strictly decrease), then compose downwards.
  std::int32_t chain[256];
  int n = 0;
  for (std::int32_t j = joint; j >= 0 && n < 256; j = parent_of(parents, j)) chain[n++] = j;
  // The range check above guarantees at least one entry, so n - 1 is a valid index. The last entry
  // is the topmost joint, whose local values already are world values.
  const auto top = static_cast<std::size_t>(chain[n - 1]);
  out.position = local_positions[top];
  out.rotation = local_rotations[top];
  for (int i = n - 2; i >= 0; --i) {
    const auto j = static_cast<std::size_t>(chain[i]);
    // The position must come before the rotation: the local offset is expressed in the parent's
    // axes, and out.rotation still holds the parent's rotation here.
    out.position = out.position + quat_rotate(out.rotation, local_positions[j]);
    out.rotation = quat_mul(out.rotation, local_rotations[j]);
  }
  return out;
}

Vec3 world_position(std::span<const Vec3> local_positions, std::span<const Quat> local_rotations,
                    std::span<const std::int32_t> parents, std::int32_t joint) {
  return world_transform(local_positions, local_rotations, parents, joint).position;
}

void world_transforms_cached(std::span<Vec3> world_positions, std::span<Quat> world_rotations,
                             std::span<std::uint8_t> done, std::span<const Vec3> local_positions,
                             std::span<const Quat> local_rotations,
                             std::span<const std::int32_t> parents, std::int32_t joint) {
  // The shortest span sets the limit, and as ancestors have smaller indices, checking joint alone
  // covers the whole chain.
  const std::size_t size = std::min({world_positions.size(), world_rotations.size(), done.size(),
                                     local_positions.size(), local_rotations.size()});
  if (!in_range(size, joint)) return;
  // Collect the ancestors that still need computing, nearest first.
  std::int32_t chain[256];
  int n = 0;
  for (std::int32_t j = joint; j >= 0 && n < 256; j = parent_of(parents, j)) {
    chain[n++] = j;
    // The finished ancestor is stored before the walk stops, and the loop below skips it. With
    // ancestors 4, 2, 0 of joint 7 and only 2 done, the list is 7, 4, 2, and 4 and then 7 are
    // computed.
    if (j != joint && done[static_cast<std::size_t>(j)]) break;
  }
  for (int i = n - 1; i >= 0; --i) {
    const auto j = static_cast<std::size_t>(chain[i]);
    // The requested joint is recomputed even if its flag is set; only ancestors are taken from the
    // cache.
    if (done[j] && chain[i] != joint) continue;
    const std::int32_t p = parent_of(parents, chain[i]);
    if (p < 0) {
      world_positions[j] = local_positions[j];
      world_rotations[j] = local_rotations[j];
    } else {
      const auto pp = static_cast<std::size_t>(p);
      world_positions[j] = world_positions[pp] + quat_rotate(world_rotations[pp], local_positions[j]);
      world_rotations[j] = quat_mul(world_rotations[pp], local_rotations[j]);
    }
    done[j] = 1;
  }
}

WorldMotion world_motion(std::span<const Vec3> local_positions,
                         std::span<const Vec3> linear_velocities,
                         std::span<const Quat> local_rotations,
                         std::span<const Vec3> angular_velocities,
                         std::span<const std::int32_t> parents, std::int32_t joint) {
  WorldMotion out;
  const std::size_t size = std::min({local_positions.size(), linear_velocities.size(),
                                     local_rotations.size(), angular_velocities.size()});
  if (!in_range(size, joint)) return out;
  std::int32_t chain[256];
  int n = 0;
  for (std::int32_t j = joint; j >= 0 && n < 256; j = parent_of(parents, j)) chain[n++] = j;
  const auto top = static_cast<std::size_t>(chain[n - 1]);
  out.position = local_positions[top];
  out.velocity = linear_velocities[top];
  out.rotation = local_rotations[top];
  out.angular_velocity = angular_velocities[top];
  for (int i = n - 2; i >= 0; --i) {
    const auto j = static_cast<std::size_t>(chain[i]);
    const Vec3 r = quat_rotate(out.rotation, local_positions[j]);
    // Adds the swing caused by the parent's rotation and the joint's own motion turned into world
    // axes. A parent spinning at (0, 0, 2) rad/s with r = (0.5, 0, 0) contributes (0, 1, 0) m/s.
    // The parent's angular velocity and rotation are both needed here, so they are updated
    // afterwards.
    out.velocity = out.velocity + cross(out.angular_velocity, r) +
                   quat_rotate(out.rotation, linear_velocities[j]);
    out.position = out.position + r;
    out.angular_velocity = out.angular_velocity + quat_rotate(out.rotation, angular_velocities[j]);
    out.rotation = quat_mul(out.rotation, local_rotations[j]);
  }
  return out;
}

bool solve_two_bone_ik(const TwoBoneIkInput& in, Quat& upper_local, Quat& middle_local) {
  const Vec3 A = in.upper, B = in.middle, C = in.end;
  Vec3 T = in.target;
  const float s = in.softness;
  // Soft reach: the target approaches the current reach |C - A| asymptotically.
  {
    const float L = distance(C, A);
    const float D = distance(T, A);
    // Targets nearer than L - s stay untouched. With L = 0.8, s = 0.1 and D = 0.8 the reach
    // becomes 0.7 + 0.1 * (1 - exp(-1)), about 0.763. With s = 0 the exponent is minus infinity,
    // so the reach is simply capped at L.
    if (D > 1e-8f && L > s && D > L - s) {
      const float reach = (L - s) + s * (1.0f - std::exp(-(D - (L - s)) / s));
      T = A + (T - A) * (reach / D);
    }
  }
  const float L1 = distance(B, A);
  const float L2 = distance(C, B);
  const float D = distance(T, A);
  // D is measured again after the soft reach. These three lengths are divisors in the cosine
  // formulas below.
  if (L1 < 1e-8f || L2 < 1e-8f || D < 1e-8f) return false;

  const Vec3 u_ca = normalize_eps(C - A);
  const float a0 = std::acos(clamp_unit(dot(normalize_eps(B - A), u_ca)));
  const float b0 = std::acos(clamp_unit(dot(normalize_eps(A - B), normalize_eps(C - B))));
  // The law of cosines gives the angles at the upper and middle joints for the new distance, while
  // a0 and b0 are the current ones. Clamping covers distances the bones cannot span. With L1 = L2
  // = D = 0.3 both new angles are 60 degrees.
  const float a1 = std::acos(clamp_unit((L1 * L1 + D * D - L2 * L2) / (2.0f * L1 * D)));
  const float b1 = std::acos(clamp_unit((L1 * L1 + L2 * L2 - D * D) / (2.0f * L1 * L2)));

  // A positive turn about n swings the limb from the A to C line towards the bend reference. From
  // a straight limb to the 60 degree case above, qa turns by +60 and qb by -120 degrees.
  const Vec3 n = normalize_eps(cross(u_ca, in.bend_reference));
  const Quat qa = quat_axis_angle(n, a1 - a0);
  const Quat qb = quat_axis_angle(n, b1 - b0);

  const Vec3 u_ta = normalize_eps(T - A);
  const Vec3 m = normalize_eps(cross(u_ca, u_ta));
  // The bend is worked out along the old A to C line, so this swing onto the target direction is
  // applied last, as the leftmost factor.
  const Quat qt = quat_axis_angle(m, std::acos(clamp_unit(dot(u_ca, u_ta))));

  const Quat na = quat_mul(quat_mul(qt, qa), in.upper_rotation);
  const Quat nb = quat_mul(quat_mul(quat_mul(qt, qa), qb), in.middle_rotation);
  // Stored negated: the same rotations, kept so outputs match recorded takes sign for sign.
  upper_local = -quat_mul(conj(in.parent_rotation), na);
  // The middle joint is made relative to the new upper rotation na; using the old one would add
  // the upper joint's change twice.
  middle_local = -quat_mul(conj(na), nb);
  return true;
}

}  // namespace clipwright
