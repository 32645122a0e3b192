#include "clipwright/pipeline/foot_solve.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "clipwright/pipeline/foot_contact.h"
#include "clipwright/pipeline/run_log.h"
#include "clipwright/pipeline/six_float_rotation.h"
#include "clipwright/postprocessor/kinematics.h"
#include "clipwright/postprocessor/skeleton_def.h"

namespace clipwright {
namespace {

constexpr int kJoints = kPostJoints;
constexpr int kHipsJoint = 1;
constexpr float kPiF = 3.1415927f;
constexpr float kMaxPull = 0.15f;      // metres a toe is moved towards its plant point per row
constexpr float kFloorSlack = 0.001f;  // metres below the floor tolerated outside contact

// Joints of each leg in the 55-joint skeleton, indexed like the contact columns of the rows:
// 0 left, 1 right.
struct Leg {
  int toe, foot, knee, hip;
};
constexpr Leg kLegs[2] = {{54, 53, 52, 51}, {50, 49, 48, 47}};

// The value at index count/2 in ascending order. NaN sorts last, so a damaged row can neither
// break the ordering the sort relies on nor move the median of the finite values below it.
float median_at_half(std::vector<float> values) {
  std::sort(values.begin(), values.end(), [](float a, float b) {
    if (std::isnan(a)) return false;
    return std::isnan(b) || a < b;
  });
  return values[values.size() / 2];
}

// The post stream's pose, local and world, one row of 55 joints after another.
class PoseTables {
 public:
  PoseTables(const MotionStream& post, std::span<const int32_t> parents)
      : rows_(post.rows()), parents_(parents) {
    const size_t total = rows_ * kJoints;
    local_pos_.resize(total);
    local_rot_.resize(total);
    world_pos_.resize(total);
    world_rot_.resize(total);
    for (size_t r = 0; r < rows_; ++r) {
      const float* row = post.row(r);
      for (int j = 0; j < kJoints; ++j) {
        const float* p = row + kPostRow.position(j);
        local_pos_[r * kJoints + static_cast<size_t>(j)] = {p[0], p[1], p[2]};
        local_rot_[r * kJoints + static_cast<size_t>(j)] =
            quat_from_six(row + kPostRow.rotation(j));
      }
      update_world(r);
    }
  }

  void update_world(size_t r) {
    compute_world_pose(std::span(world_pos_).subspan(r * kJoints, kJoints),
                       std::span(world_rot_).subspan(r * kJoints, kJoints),
                       std::span<const Vec3>(local_pos_).subspan(r * kJoints, kJoints),
                       std::span<const Quat>(local_rot_).subspan(r * kJoints, kJoints), kJoints,
                       parents_);
  }
  Quat& local_rot(size_t r, int j) { return local_rot_[r * kJoints + static_cast<size_t>(j)]; }
  const Vec3& world_pos(size_t r, int j) const { return world_pos_[r * kJoints + static_cast<size_t>(j)]; }
  const Quat& world_rot(size_t r, int j) const { return world_rot_[r * kJoints + static_cast<size_t>(j)]; }

  void write_rotations(MotionStream& post) const {
    for (size_t r = 0; r < rows_; ++r) {
      float* row = post.row(r);
      for (int j = 0; j < kJoints; ++j) {
        quat_to_six(local_rot_[r * kJoints + static_cast<size_t>(j)], row + kPostRow.rotation(j));
      }
    }
  }

 private:
  size_t rows_;
  std::span<const int32_t> parents_;
  std::vector<Vec3> local_pos_;
  std::vector<Quat> local_rot_;
  std::vector<Vec3> world_pos_;
  std::vector<Quat> world_rot_;
};

// Re-solves the leg of post row r so its toe moves towards target, blended by weight.
void adjust_row(PoseTables& t, size_t r, const Leg& leg, Vec3 target, float weight, bool limit) {
  t.update_world(r);
  const Quat keep[3] = {t.local_rot(r, leg.hip), t.local_rot(r, leg.knee), t.local_rot(r, leg.foot)};
  const Vec3 toe = t.world_pos(r, leg.toe);
  if (limit) {
    const Vec3 d = target - toe;
    const float len = length(d);
    if (len > kMaxPull) {
      const float k = kMaxPull / len;
      const float y = std::max(toe.y + d.y * k, target.y);
      target = toe + d * k;
      target.y = y;
    }
  }
  TwoBoneIkInput in;
  in.upper = t.world_pos(r, leg.hip);
  in.middle = t.world_pos(r, leg.knee);
  in.end = t.world_pos(r, leg.foot);
  in.target = in.end + (target - toe);
  in.bend_reference = quat_rotate(t.world_rot(r, leg.knee), Vec3{0.0f, 0.0f, 1.0f});
  in.upper_rotation = t.world_rot(r, leg.hip);
  in.middle_rotation = t.world_rot(r, leg.knee);
  in.parent_rotation = t.world_rot(r, kHipsJoint);
  in.softness = 0.001f;
  solve_two_bone_ik(in, t.local_rot(r, leg.hip), t.local_rot(r, leg.knee));
  t.update_world(r);

  // Turn the foot so the toe points at the target again.
  const Vec3 foot = t.world_pos(r, leg.foot);
  const Vec3 to_target = target - foot;
  const Vec3 to_toe = t.world_pos(r, leg.toe) - foot;
  const Vec3 u = to_target * (1.0f / (length(to_target) + 1e-8f));
  const Vec3 v = to_toe * (1.0f / (length(to_toe) + 1e-8f));
  const float uv = dot(u, v);
  if (1.0f - uv > 1e-5f) {
    const Vec3 c = cross(v, u);
    Quat s{uv + std::sqrt(dot(u, u) * dot(v, v)), c.x, c.y, c.z};
    s = s * (1.0f / (std::sqrt(dot(s, s)) + 1e-8f));
    t.local_rot(r, leg.foot) = quat_mul(conj(t.world_rot(r, leg.knee)), quat_mul(s, t.world_rot(r, leg.foot)));
  }
  if (weight < 1.0f) {
    const int joints[3] = {leg.hip, leg.knee, leg.foot};
    for (int i = 0; i < 3; ++i) {
      Quat q = t.local_rot(r, joints[i]);
      if (dot(q, keep[i]) < 0.0f) q = -q;
      Quat mix = q * weight + keep[i] * (1.0f - weight);
      t.local_rot(r, joints[i]) = mix * (1.0f / (std::sqrt(dot(mix, mix)) + 1e-8f));
    }
  }
  t.update_world(r);
}

struct SegmentWork {
  PoseTables& tables;
  MotionStream& post;
  const StageParams& params;
  const std::vector<float>& probability;  // per raw position, two per position (left, right)
  FootSolveResult& counts;
};

void solve_foot(SegmentWork& w, size_t first, size_t m, int side) {
  const Leg& leg = kLegs[side];
  std::vector<float> p(m);
  for (size_t k = 0; k < m; ++k) p[k] = w.probability[2 * (first + k) + static_cast<size_t>(side)];
  std::vector<Vec3> toe(3 * m);
  for (size_t i = 0; i < 3 * m; ++i) toe[i] = w.tables.world_pos(3 * first + i, leg.toe);
  const std::vector<ContactInterval> intervals =
      find_contact_intervals(p, toe, w.params.contact_viterbi_tau, w.params.contact_min_frames);
  if (intervals.empty()) return;

  std::vector<float> heights;
  for (const ContactInterval& c : intervals) {
    for (int32_t k = c.start; k < c.end; ++k) heights.push_back(w.tables.world_pos(3 * (first + static_cast<size_t>(k)) + 2, leg.toe).y);
  }
  if (heights.size() <= 4) return;
  const float floor_y = median_at_half(heights);

  const int64_t blend = std::max<int64_t>(1, std::lround(w.params.contact_blend_s * 60.0f));
  const int64_t seg_lo = 3 * static_cast<int64_t>(first);
  const int64_t seg_hi = 3 * static_cast<int64_t>(first + m);
  std::vector<uint8_t> in_contact(m, 0);
  for (const ContactInterval& c : intervals) {
    ++w.counts.intervals;
    const int64_t start = seg_lo + 3 * static_cast<int64_t>(c.start);
    const int64_t end = seg_lo + 3 * static_cast<int64_t>(c.end);
    std::vector<float> xs, zs;
    for (int64_t r = start; r < end; ++r) {
      xs.push_back(w.tables.world_pos(static_cast<size_t>(r), leg.toe).x);
      zs.push_back(w.tables.world_pos(static_cast<size_t>(r), leg.toe).z);
    }
    const Vec3 plant{median_at_half(xs), floor_y, median_at_half(zs)};
    const int64_t lo = std::max(seg_lo, start - blend);
    const int64_t hi = std::min(seg_hi, end + blend);
    for (int64_t r = lo; r < hi; ++r) {
      float weight = 1.0f;
      if (r < start) {
        weight = 0.5f * (1.0f + std::cos(kPiF * static_cast<float>(start - r) / static_cast<float>(blend)));
      } else if (r >= end) {
        weight = 0.5f * (1.0f + std::cos(kPiF * static_cast<float>(r - end + 1) / static_cast<float>(blend)));
      }
      if (weight <= 0.001f) continue;
      adjust_row(w.tables, static_cast<size_t>(r), leg, plant, weight, true);
      ++w.counts.adjusted_rows;
    }
    for (int32_t k = c.start; k < c.end && k < static_cast<int32_t>(m); ++k) in_contact[static_cast<size_t>(k)] = 1;
  }

  // Outside contact the toe may swing freely but never through the floor.
  for (size_t k = 0; k < m; ++k) {
    if (in_contact[k]) continue;
    for (size_t sub = 0; sub < 3; ++sub) {
      const size_t r = 3 * (first + k) + sub;
      w.tables.update_world(r);
      const Vec3 toe_now = w.tables.world_pos(r, leg.toe);
      if (toe_now.y < floor_y - kFloorSlack) {
        adjust_row(w.tables, r, leg, Vec3{toe_now.x, floor_y, toe_now.z}, 1.0f, false);
        ++w.counts.adjusted_rows;
      }
    }
  }
  for (size_t k = 0; k < m; ++k) {
    for (size_t sub = 0; sub < 3; ++sub) {
      w.post.row(3 * (first + k) + sub)[kPostRow.contact(side)] = in_contact[k] ? 1.0f : 0.0f;
    }
  }
}

}  // namespace

void compute_world_pose(std::span<Vec3> world_positions, std::span<Quat> world_rotations,
                        std::span<const Vec3> local_positions, std::span<const Quat> local_rotations,
                        int joint_count, std::span<const int32_t> parents) {
  for (int i = 0; i < joint_count; ++i) {
    const auto u = static_cast<size_t>(i);
    const int32_t p = parents[u];
    if (p < 0 || p >= i) {
      world_positions[u] = local_positions[u];
      world_rotations[u] = local_rotations[u];
      continue;
    }
    const auto pu = static_cast<size_t>(p);
    world_positions[u] = world_positions[pu] + quat_rotate(world_rotations[pu], local_positions[u]);
    world_rotations[u] = quat_mul(world_rotations[pu], local_rotations[u]);
  }
}

int run_foot_solve(const MotionStream& raw, const StageParams& params, MotionStream& post,
                   FootSolveResult* result) {
  if (post.fpf != kPostFloatsPerFrame || post.rows() == 0 || post.rows() % 3 != 0 || !post.consistent()) {
    report_error("[clipwright] foot solve: bad post stream\n");
    return -1;
  }
  if (raw.fpf != kRawFloatsPerFrame || raw.fids.empty() || !raw.consistent()) {
    report_error("[clipwright] foot solve: bad raw stream\n");
    return -1;
  }
  SkeletonDef skeleton;
  build_fingers55_skeleton_def(skeleton);
  PoseTables tables(post, skeleton.parents);

  // Contact probabilities of each raw position, found by one forward walk over the raw rows.
  const size_t positions = post.rows() / 3;
  std::vector<uint32_t> fids(positions);
  std::vector<float> probability(2 * positions, 0.0f);
  size_t walk = 0;
  for (size_t k = 0; k < positions; ++k) {
    fids[k] = post.fids[3 * k];
    while (walk < raw.rows() && raw.fids[walk] < fids[k]) ++walk;
    if (walk < raw.rows() && raw.fids[walk] == fids[k]) {
      probability[2 * k] = raw.row(walk)[kRawRow.contact(0)];
      probability[2 * k + 1] = raw.row(walk)[kRawRow.contact(1)];
    }
  }

  FootSolveResult counts;
  SegmentWork work{tables, post, params, probability, counts};
  size_t start = 0;
  for (size_t k = 1; k <= positions; ++k) {
    if (k < positions && !starts_segment(fids[k - 1], fids[k])) continue;
    const size_t m = k - start;
    if (m >= 20) {
      for (int side = 0; side < 2; ++side) solve_foot(work, start, m, side);
    }
    start = k;
  }
  tables.write_rotations(post);
  if (result != nullptr) *result = counts;
  return 0;
}

}  // namespace clipwright
