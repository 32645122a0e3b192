/*
 * Pins each toe to a floor point while its foot counts as planted, and re-solves the leg to
 * follow. setup seeds the per-foot state from a pose; step then copies each new pose to the
 * outputs and runs solve_foot per foot, which classifies contact, springs a blended toe position
 * towards the pinned or animated toe, and rewrites leg, ankle and toe rotations. Streaks, locks
 * and spring offsets carry over between steps, so poses must arrive in order. World transforms are
 * cached behind visited_, so clear_visited has to precede forward whenever output rotations have
 * changed.
 */
#include "clipwright/postprocessor/foot_lock.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "clipwright/postprocessor/kinematics.h"

namespace clipwright {
namespace {

// Shortest-arc rotation taking direction a onto b. Opposite directions have
// no unique arc; they give the identity, leaving the joint as it was.
Quat arc_between(Vec3 a, Vec3 b) {
  const float d = dot(a, b);
  const Vec3 c = cross(a, b);
  // Adding the product of the lengths to the dot product gives a quaternion at half the angle
  // between a and b, without trigonometry. For x onto y it is (1, 0, 0, 1), which normalises to 90
  // degrees about z.
  const float w = d + std::sqrt(dot(a, a) * dot(b, b));
  const Quat q{w, c.x, c.y, c.z};
  if (std::sqrt(dot(q, q)) < 1e-6f) return kQuatIdentity;
  return quat_normalize_eps(q);
}

// Passes -1 through, so solve_foot can climb several parents in a row and check the results once.
std::int32_t parent_or_none(const PoseArray<std::int32_t>& parents, std::int32_t joint) {
  if (joint < 0 || joint >= parents.count()) return -1;
  return parents[joint];
}

}  // namespace

// solve_foot fills this by position, so the member order must match its initialiser list.
struct FootLock::TraceRow {
  int foot;
  int in_contact, raw_corrected, corrected, clearly_lifted, on_streak, off_streak;
  int prev_state, state, prev_lock, lock;
  float prev_point_y, point_y, prev_pos_y, pos_y, clamp_y, toe_y, toe_end_y, heel_y, hip_y, disp;
};

void FootLock::setup(const SkeletonDef& skeleton, const PoseFrame& pose) {
  const std::int32_t n = skeleton.joint_count;
  local_positions_.assign(pose.positions);
  local_rotations_.assign(pose.rotations);
  out_positions_.assign(pose.positions);
  out_rotations_.assign(pose.rotations);
  parents_.resize(n);
  for (std::int32_t j = 0; j < n; ++j) parents_[j] = skeleton.parents[static_cast<std::size_t>(j)];
  world_positions_.resize(n);
  world_rotations_.resize(n);
  visited_.resize(n);

  feet_.resize(2);
  feet_[0] = skeleton.left_toe;
  feet_[1] = skeleton.right_toe;
  for (auto* a : {&state_, &lock_, &debounced_}) a->resize(2);
  for (auto* a : {&pos_, &velocity_, &point_, &previous_raw_, &offset_, &offset_velocity_}) {
    a->resize(2);
  }
  on_streak_.resize(2);
  off_streak_.resize(2);
  for (int f = 0; f < 2; ++f) {
    state_[f] = lock_[f] = debounced_[f] = 0;
    on_streak_[f] = off_streak_[f] = 0;
    // A zero offset makes the blended toe start exactly on the animated one, with both feet
    // unlocked.
    offset_[f] = offset_velocity_[f] = Vec3{};
    // Reads parents_, which therefore has to be filled before this loop.
    const WorldMotion m = world_motion(pose.positions.span(), pose.velocities.span(),
                                       pose.rotations.span(), pose.angular_velocities.span(),
                                       parents_.span(), feet_[f]);
    pos_[f] = point_[f] = previous_raw_[f] = m.position;
    velocity_[f] = m.velocity;
  }
}

void FootLock::clear() {
  for (auto* a : {&local_positions_, &world_positions_, &out_positions_, &pos_, &velocity_,
                  &point_, &previous_raw_, &offset_, &offset_velocity_}) {
    a->resize(0);
  }
  local_rotations_.resize(0);
  world_rotations_.resize(0);
  out_rotations_.resize(0);
  parents_.resize(0);
  visited_.resize(0);
  feet_.resize(0);
  state_.resize(0);
  lock_.resize(0);
  debounced_.resize(0);
  on_streak_.resize(0);
  off_streak_.resize(0);
}

void FootLock::clear_visited() {
  for (std::int32_t j = 0; j < visited_.count(); ++j) visited_[j] = 0;
}

void FootLock::forward(std::int32_t joint) {
  world_transforms_cached(world_positions_.span(), world_rotations_.span(), visited_.span(),
                          out_positions_.span(), out_rotations_.span(), parents_.span(), joint);
}

void FootLock::open_trace() {
  // Set to off before anything can fail, so each early return leaves tracing off and step, which
  // calls this only in state 0, does not try again.
  trace_state_ = -1;
  const char* path = std::getenv("KESTA_IK_TRACE");
  if (path == nullptr || path[0] == '\0') return;
  trace_.open(path, std::ios::out | std::ios::trunc);
  if (!trace_.is_open()) return;
  trace_ << kFootLockTraceHeader;
  trace_.flush();
  if (trace_.good()) trace_state_ = 1;
}

void FootLock::write_trace(const TraceRow& r) {
  trace_ << trace_frame_ << ',' << r.foot << ',' << r.in_contact << ',' << r.raw_corrected << ','
         << r.corrected << ',' << r.clearly_lifted << ',' << r.on_streak << ',' << r.off_streak
         << ',' << r.prev_state << ',' << r.state << ',' << r.prev_lock << ',' << r.lock << ','
         << r.prev_point_y << ',' << r.point_y << ',' << r.prev_pos_y << ',' << r.pos_y << ','
         << r.clamp_y << ',' << r.toe_y << ',' << r.toe_end_y << ',' << r.heel_y << ','
         << r.hip_y << ',' << r.disp << '\n';
}

void FootLock::step(const PoseFrame& pose, const std::uint8_t (&contact)[2]) {
  if (!is_set_up()) return;
  local_positions_.assign(pose.positions);
  local_rotations_.assign(pose.rotations);
  // The outputs start as the input pose; solve_foot then replaces only rotations, and a foot it
  // skips keeps its input.
  out_positions_.assign(pose.positions);
  out_rotations_.assign(pose.rotations);
  if (trace_state_ == 0) open_trace();

  // Debounce lengths in sub-frames: 67 ms on, 50 ms off (4 and 3 at 60 Hz).
  const auto on_length = std::max<std::int32_t>(1, static_cast<std::int32_t>(0.067f / dt_ + 0.5f));
  // The lower bound of 1 matters for long steps: at dt_ 0.2 the on length would round to 0.
  const auto off_length = std::max<std::int32_t>(1, static_cast<std::int32_t>(0.05f / dt_ + 0.5f));
  for (int f = 0; f < feet_.count(); ++f) solve_foot(f, contact[f] != 0, on_length, off_length);
  if (trace_.is_open()) trace_.flush();
  ++trace_frame_;
}

void FootLock::solve_foot(int f, bool in_contact, std::int32_t on_length,
                          std::int32_t off_length) {
  const std::int32_t T = feet_[f];
  const std::int32_t A = parent_or_none(parents_, T);
  const std::int32_t K = parent_or_none(parents_, A);
  const std::int32_t U = parent_or_none(parents_, K);
  const std::int32_t H = parent_or_none(parents_, U);
  // Without four ancestors above the toe there is no leg to solve, and the foot's state stays
  // untouched too.
  if (T < 0 || T >= parents_.count() || A < 0 || K < 0 || U < 0 || H < 0) return;

  // 1. Heights.
  clear_visited();
  forward(T);
  const float toe_y = world_positions_[T].y;
  const float heel_y = world_positions_[A].y;
  const float hip_y = world_positions_[H].y;
  const float toe_end_y = toe_y + quat_rotate(world_rotations_[T], {toe_length_, 0.0f, 0.0f}).y;

  // 2. Contact classification with hysteresis and debouncing.
  const bool prev = state_[f] != 0;
  bool raw_corrected = in_contact;
  bool corrected = false;
  bool clearly_lifted = false;
  bool lifted = false;
  // Handles a foot that is off the ground but not clearly lifted. A planted foot stays planted
  // until off_length such steps have come in a row: with a length of 3, two leave corrected true
  // and the third clears it.
  auto foot_up = [&] {
    on_streak_[f] = 0;
    corrected = debounced_[f] != 0;
    if (debounced_[f]) {
      if (++off_streak_[f] >= off_length) {
        debounced_[f] = 0;
        off_streak_[f] = 0;
        corrected = false;
      }
    } else {
      off_streak_[f] = 0;
    }
    raw_corrected = false;
  };
  if (toe_y > 0.2f) {
    lifted = true;
  } else {
    // A foot planted on the last step gets looser limits, so a toe at 0.12 stays near if it was
    // planted but does not become near otherwise. This stops flicker around one threshold.
    const bool near = toe_y < (prev ? 0.14f : 0.10f) && toe_end_y < (prev ? 0.15f : 0.11f);
    if (toe_end_y > 0.2f || heel_y > 0.2f) {
      if (in_contact) {
        raw_corrected = near;
        if (near) raw_corrected = heel_y < 0.18f && hip_y > 0.4f;
      }
      lifted = true;
    } else if (in_contact && near) {
      raw_corrected = true;
      // Contact has to last on_length steps before it counts: with a length of 4, corrected turns
      // true on the fourth. A contact step also clears the off streak, so brief gaps do not add
      // up.
      if (hip_y > 0.4f && heel_y < 0.18f) {
        corrected = debounced_[f] != 0;
        off_streak_[f] = 0;
        if (debounced_[f]) {
          on_streak_[f] = 0;
        } else if (++on_streak_[f] >= on_length) {
          debounced_[f] = 1;
          on_streak_[f] = 0;
          corrected = true;
        }
      } else if (hip_y > 0.4f) {
        foot_up();
      } else {
        raw_corrected = false;
        lifted = true;
      }
    } else if (hip_y > 0.4f) {
      foot_up();
    } else {
      lifted = true;
    }
  }
  // Skips the debounce and drops contact at once. A hip at or below 0.4 ends here on every path,
  // as does a toe, toe tip or heel above 0.2.
  if (lifted) {
    debounced_[f] = 0;
    on_streak_[f] = 0;
    off_streak_[f] = 0;
    clearly_lifted = true;
    corrected = false;
  }

  // 3. Raw toe motion.
  const Vec3 raw = world_positions_[T];
  // The small term guards against a zero time step.
  const Vec3 raw_velocity = (raw - previous_raw_[f]) * (1.0f / (dt_ + 1e-8f));
  previous_raw_[f] = raw;

  // 4. Critically damped spring on the offset between blended and target position.
  const float prev_point_y = point_[f].y;
  const float prev_pos_y = pos_[f].y;
  const bool was_locked = lock_[f] != 0;
  {
    const Vec3 target = was_locked ? point_[f] : raw;
    const Vec3 target_velocity = was_locked ? Vec3{} : raw_velocity;
    const float y = 2.7725887f / (halflife_ + 1e-5f) * 0.5f;
    const float x = y * dt_;
    // A rational approximation of exp(-x) that needs no exp call: at x = 1 it gives about 0.368.
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const Vec3 j1 = offset_velocity_[f] + offset_[f] * y;
    offset_[f] = (offset_[f] + j1 * dt_) * e;
    offset_velocity_[f] = (offset_velocity_[f] - j1 * (y * dt_)) * e;
    // The spring works on the offset, not the position, so as the offset decays the toe settles on
    // whichever target is active.
    pos_[f] = target + offset_[f];
    velocity_[f] = target_velocity + offset_velocity_[f];
  }

  // 5. Lock management; adjustments keep pos/velocity continuous from the next call.
  const bool out_of_range =
      distance(point_[f], raw) > release_distance_ || raw.y > floor_y_ + 0.09f;
  if (was_locked && (out_of_range || (prev && !corrected))) {
    lock_[f] = 0;
    // The target switches from the pinned point to the animated toe, so the offset absorbs the
    // gap. With point 1.0, raw 1.3 and offset 0.05, the offset becomes -0.25 and the sum stays
    // 1.05.
    offset_[f] = offset_[f] + (point_[f] - raw);
    offset_velocity_[f] = offset_velocity_[f] - raw_velocity;
  } else if (!was_locked && corrected && distance(pos_[f], raw) < lock_radius_) {
    lock_[f] = 1;
    // Pins the toe where the blended position is, not where the animation has it. The new offset
    // is then purely vertical, so the toe sinks or rises to the floor without sliding.
    point_[f] = {pos_[f].x, floor_y_, pos_[f].z};
    offset_[f] = offset_[f] + (raw - point_[f]);
    offset_velocity_[f] = offset_velocity_[f] + raw_velocity;
  }
  state_[f] = corrected ? 1 : 0;

  // 6. Target toe: limited correction, never below the floor.
  Vec3 p = pos_[f];
  const float dist = distance(p, raw);
  // Only the local p is limited; pos_ keeps its full value, so the spring is not disturbed. With a
  // limit of 0.1 and dist 0.25, the correction is scaled by 0.4. The floor clamp comes after and
  // can lengthen it again.
  if (dist > max_correction_ && dist > 1e-8f) p = raw + (p - raw) * (max_correction_ / dist);
  p.y = std::max(p.y, floor_y_);
  const float disp = distance(p, raw);

  // 7. Trace.
  if (trace_state_ == 1) {
    write_trace({f, in_contact ? 1 : 0, raw_corrected ? 1 : 0, corrected ? 1 : 0,
                 clearly_lifted ? 1 : 0, on_streak_[f], off_streak_[f], prev ? 1 : 0,
                 state_[f], was_locked ? 1 : 0, lock_[f], prev_point_y, point_[f].y, prev_pos_y,
                 pos_[f].y, p.y, toe_y, toe_end_y, heel_y, hip_y, disp});
  }

  // 8. Leg: move the ankle by the toe correction with two-bone IK.
  TwoBoneIkInput ik;
  ik.upper = world_positions_[U];
  ik.middle = world_positions_[K];
  ik.end = world_positions_[A];
  // The ankle gets the same displacement as the toe, on the premise that the foot moves as one
  // piece.
  ik.target = world_positions_[A] + (p - raw);
  ik.bend_reference = quat_rotate(world_rotations_[K], {0.0f, 0.0f, 1.0f});
  ik.upper_rotation = world_rotations_[U];
  ik.middle_rotation = world_rotations_[K];
  ik.parent_rotation = world_rotations_[H];
  ik.softness = ik_softness_;
  solve_two_bone_ik(ik, out_rotations_[U], out_rotations_[K]);
  // The solver changed two output rotations, so the cached transforms are out of date.
  clear_visited();
  forward(T);  // the toe's new place under the re-solved leg

  // 9. Foot: turn the ankle so the toe points at the target toe position.
  {
    const Vec3 a = normalize_eps(world_positions_[T] - world_positions_[A]);
    const Vec3 b = normalize_eps(p - world_positions_[A]);
    // Skips turns below roughly 0.26 degrees, where the correction would be negligible.
    if (1.0f - dot(a, b) > 1e-5f) {
      const Quat world = quat_mul(arc_between(a, b), world_rotations_[A]);
      // Outputs are local rotations, so the parent's world rotation is divided out; it is current
      // because forward ran after the leg solve.
      out_rotations_[A] = quat_mul(conj(world_rotations_[K]), world);
    }
  }

  // 10. Toe: keep the toe tip above the floor.
  clear_visited();
  forward(T);
  {
    const Vec3 t = quat_rotate(world_rotations_[T], {toe_length_, 0.0f, 0.0f});
    const float toe_world_y = world_positions_[T].y;
    // Raises only the height of the tip. With the floor at 0, the toe at 0.02 and t.y at -0.05,
    // the tip would be at -0.03, so t2.y becomes -0.02. A tip already above the floor gives t2
    // equal to t, and no turn follows.
    const Vec3 t2{t.x, std::max(toe_world_y + t.y, floor_y_) - toe_world_y, t.z};
    const Vec3 a = normalize_eps(t);
    const Vec3 b = normalize_eps(t2);
    if (1.0f - dot(a, b) > 1e-5f) {
      const Quat world = quat_mul(arc_between(a, b), world_rotations_[T]);
      out_rotations_[T] = quat_mul(conj(world_rotations_[A]), world);
    }
  }
}

}  // namespace clipwright
