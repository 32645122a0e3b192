#include "clipwright/pipeline/foot_solve.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <vector>

#include "clipwright/pipeline/foot_contact.h"
#include "clipwright/pipeline/interrupt.h"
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
static_assert(kLegs[0].knee == kLegs[0].hip + 1 && kLegs[0].foot == kLegs[0].hip + 2 &&
                  kLegs[0].toe == kLegs[0].hip + 3 && kLegs[1].knee == kLegs[1].hip + 1 &&
                  kLegs[1].foot == kLegs[1].hip + 2 && kLegs[1].toe == kLegs[1].hip + 3,
              "each leg's joints follow one another in the skeleton");

// The value at index count/2 in ascending order. NaN sorts last, so a damaged row can neither
// break the ordering the sort relies on nor move the median of the finite values below it.
float median_at_half(std::vector<float> values) {
  std::sort(values.begin(), values.end(), [](float a, float b) {
    if (std::isnan(a)) return false;
    return std::isnan(b) || a < b;
  });
  return values[values.size() / 2];
}

// The leg chains' pose over all post rows, held compactly: the world transform of the hips
// (joints 0 and 1 never change) and the local rotations of each leg's hip, knee, foot and toe,
// all decoded once from the rows. World transforms of a leg's joints are derived on demand by
// forward kinematics along the chain hips -> hip -> knee -> foot -> toe, with the same operations
// in the same order as compute_world_pose over the whole skeleton, so they are the values a full
// pose would hold. The post rows themselves are not touched until write_rotations().
class LegPoses {
 public:
  static constexpr int kChain = 4;  // hip, knee, foot, toe

  explicit LegPoses(const MotionStream& post) : post_(post), rows_(post.rows()) {
    hips_.resize(rows_);
    local_.resize(rows_ * 2 * kChain);
    for (size_t r = 0; r < rows_; ++r) {
      const float* row = post.row(r);
      const Quat root_rot = quat_from_six(row + kPostRow.rotation(0));
      const Quat hips_rot = quat_from_six(row + kPostRow.rotation(kHipsJoint));
      const Vec3 root_pos = local_position(r, 0);
      hips_[r].pos = root_pos + quat_rotate(root_rot, local_position(r, kHipsJoint));
      hips_[r].rot = quat_mul(root_rot, hips_rot);
      // Each chain's joints are consecutive in the row (hip, knee, foot, toe).
      for (int side = 0; side < 2; ++side)
        quats_from_six(row + kPostRow.rotation(chain_joint(side, 0)), kChain, &local(r, side, 0));
    }
  }

  struct Transform {
    Vec3 pos;
    Quat rot;
  };
  struct Chain {
    Transform joint[kChain];  // world transforms of hip, knee, foot, toe
  };

  static int chain_joint(int side, int k) {
    const Leg& leg = kLegs[side];
    const int joints[kChain] = {leg.hip, leg.knee, leg.foot, leg.toe};
    return joints[k];
  }

  Quat& local(size_t r, int side, int k) { return local_[index(r, side, k)]; }
  const Transform& hips(size_t r) const { return hips_[r]; }

  Chain world(size_t r, int side) const {
    Chain c;
    const Transform* parent = &hips_[r];
    for (int k = 0; k < kChain; ++k) {
      const Quat& rot = local_[index(r, side, k)];
      c.joint[k].pos =
          parent->pos + quat_rotate(parent->rot, local_position(r, chain_joint(side, k)));
      c.joint[k].rot = quat_mul(parent->rot, rot);
      parent = &c.joint[k];
    }
    return c;
  }
  Vec3 toe(size_t r, int side) const { return world(r, side).joint[3].pos; }

  // Every local rotation of every row back as six floats: the legs' from the chains, every other
  // joint's re-encoded from its own six floats.
  void write_rotations(MotionStream& post) const {
    for (size_t r = 0; r < rows_; ++r) {
      float* row = post.row(r);
      reencode_six_rotations(row + kPostRow.rotation(0), kJoints);
      for (int side = 0; side < 2; ++side) {
        for (int k = 0; k < kChain - 1; ++k) {  // the toes never change
          quat_to_six(local_[index(r, side, k)], row + kPostRow.rotation(chain_joint(side, k)));
        }
      }
    }
  }

 private:
  static size_t index(size_t r, int side, int k) {
    return (r * 2 + static_cast<size_t>(side)) * kChain + static_cast<size_t>(k);
  }
  Vec3 local_position(size_t r, int joint) const {
    const float* p = post_.row(r) + kPostRow.position(joint);
    return {p[0], p[1], p[2]};
  }

  const MotionStream& post_;
  size_t rows_;
  std::vector<Transform> hips_;
  std::vector<Quat> local_;  // rows x 2 legs x kChain
};

// Re-solves the leg of post row r so its toe moves towards target, blended by weight.
void adjust_row(LegPoses& t, size_t r, int side, Vec3 target, float weight, bool limit) {
  Quat& hip_local = t.local(r, side, 0);
  Quat& knee_local = t.local(r, side, 1);
  Quat& foot_local = t.local(r, side, 2);
  const Quat keep[3] = {hip_local, knee_local, foot_local};
  LegPoses::Chain w = t.world(r, side);
  const Vec3 toe = w.joint[3].pos;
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
  in.upper = w.joint[0].pos;
  in.middle = w.joint[1].pos;
  in.end = w.joint[2].pos;
  in.target = in.end + (target - toe);
  in.bend_reference = quat_rotate(w.joint[1].rot, Vec3{0.0f, 0.0f, 1.0f});
  in.upper_rotation = w.joint[0].rot;
  in.middle_rotation = w.joint[1].rot;
  in.parent_rotation = t.hips(r).rot;
  in.softness = 0.001f;
  solve_two_bone_ik(in, hip_local, knee_local);
  w = t.world(r, side);

  // Turn the foot so the toe points at the target again.
  const Vec3 foot = w.joint[2].pos;
  const Vec3 to_target = target - foot;
  const Vec3 to_toe = w.joint[3].pos - foot;
  const Vec3 u = to_target * (1.0f / (length(to_target) + 1e-8f));
  const Vec3 v = to_toe * (1.0f / (length(to_toe) + 1e-8f));
  const float uv = dot(u, v);
  if (1.0f - uv > 1e-5f) {
    const Vec3 c = cross(v, u);
    Quat s{uv + std::sqrt(dot(u, u) * dot(v, v)), c.x, c.y, c.z};
    s = s * (1.0f / (std::sqrt(dot(s, s)) + 1e-8f));
    foot_local = quat_mul(conj(w.joint[1].rot), quat_mul(s, w.joint[2].rot));
  }
  if (weight < 1.0f) {
    Quat* joints[3] = {&hip_local, &knee_local, &foot_local};
    for (int i = 0; i < 3; ++i) {
      Quat q = *joints[i];
      if (dot(q, keep[i]) < 0.0f) q = -q;
      Quat mix = q * weight + keep[i] * (1.0f - weight);
      *joints[i] = mix * (1.0f / (std::sqrt(dot(mix, mix)) + 1e-8f));
    }
  }
}

struct SegmentWork {
  LegPoses& legs;
  MotionStream& post;
  const StageParams& params;
  const std::vector<float>& probability;  // per raw position, two per position (left, right)
  FootSolveResult& counts;
};

// Returns -1 when the run was interrupted (post unchanged), else 0.
int solve_foot(SegmentWork& w, size_t first, size_t m, int side) {
  std::vector<float> p(m);
  for (size_t k = 0; k < m; ++k) p[k] = w.probability[2 * (first + k) + static_cast<size_t>(side)];
  std::vector<Vec3> toe(3 * m);
  for (size_t i = 0; i < 3 * m; ++i) toe[i] = w.legs.toe(3 * first + i, side);
  const std::vector<ContactInterval> intervals =
      find_contact_intervals(p, toe, w.params.contact_viterbi_tau, w.params.contact_min_frames);
  if (intervals.empty()) return 0;

  std::vector<float> heights;
  for (const ContactInterval& c : intervals) {
    for (int32_t k = c.start; k < c.end; ++k) heights.push_back(w.legs.toe(3 * (first + static_cast<size_t>(k)) + 2, side).y);
  }
  if (heights.size() <= 4) return 0;
  const float floor_y = median_at_half(heights);

  const int64_t blend = std::max<int64_t>(1, std::lround(w.params.contact_blend_s * 60.0f));
  const int64_t seg_lo = 3 * static_cast<int64_t>(first);
  const int64_t seg_hi = 3 * static_cast<int64_t>(first + m);
  std::vector<uint8_t> in_contact(m, 0);
  for (const ContactInterval& c : intervals) {
    if (interrupted()) return -1;
    ++w.counts.intervals;
    const int64_t start = seg_lo + 3 * static_cast<int64_t>(c.start);
    const int64_t end = seg_lo + 3 * static_cast<int64_t>(c.end);
    std::vector<float> xs, zs;
    for (int64_t r = start; r < end; ++r) {
      const Vec3 t = w.legs.toe(static_cast<size_t>(r), side);
      xs.push_back(t.x);
      zs.push_back(t.z);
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
      adjust_row(w.legs, static_cast<size_t>(r), side, plant, weight, true);
      ++w.counts.adjusted_rows;
    }
    for (int32_t k = c.start; k < c.end && k < static_cast<int32_t>(m); ++k) in_contact[static_cast<size_t>(k)] = 1;
  }

  // Outside contact the toe may swing freely but never through the floor.
  for (size_t k = 0; k < m; ++k) {
    if (in_contact[k]) continue;
    for (size_t sub = 0; sub < 3; ++sub) {
      const size_t r = 3 * (first + k) + sub;
      const Vec3 toe_now = w.legs.toe(r, side);
      if (toe_now.y < floor_y - kFloorSlack) {
        adjust_row(w.legs, r, side, Vec3{toe_now.x, floor_y, toe_now.z}, 1.0f, false);
        ++w.counts.adjusted_rows;
      }
    }
  }
  for (size_t k = 0; k < m; ++k) {
    for (size_t sub = 0; sub < 3; ++sub) {
      w.post.row(3 * (first + k) + sub)[kPostRow.contact(side)] = in_contact[k] ? 1.0f : 0.0f;
    }
  }
  return 0;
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

ContactTrack contact_track(const MotionStream& raw) {
  ContactTrack track;
  track.fids = raw.fids;
  track.probability.resize(2 * raw.rows());
  for (size_t i = 0; i < raw.rows(); ++i) {
    track.probability[2 * i] = raw.row(i)[kRawRow.contact(0)];
    track.probability[2 * i + 1] = raw.row(i)[kRawRow.contact(1)];
  }
  return track;
}

namespace {

const std::vector<int32_t>& fingers55_parents() {
  static const std::vector<int32_t> parents = [] {
    SkeletonDef skeleton;
    build_fingers55_skeleton_def(skeleton);
    return skeleton.parents;
  }();
  return parents;
}

bool leg_chains_match(const std::vector<int32_t>& parents) {
  if (parents.size() != static_cast<size_t>(kJoints) || parents[0] != -1 || parents[kHipsJoint] != 0)
    return false;
  for (const Leg& leg : kLegs) {
    if (parents[static_cast<size_t>(leg.hip)] != kHipsJoint ||
        parents[static_cast<size_t>(leg.knee)] != leg.hip ||
        parents[static_cast<size_t>(leg.foot)] != leg.knee ||
        parents[static_cast<size_t>(leg.toe)] != leg.foot)
      return false;
  }
  return true;
}

bool good_post(const MotionStream& post) {
  return post.fpf == kPostFloatsPerFrame && post.rows() != 0 && post.rows() % 3 == 0 &&
         post.consistent();
}

}  // namespace

int run_foot_solve(const MotionStream& raw, const StageParams& params, MotionStream& post,
                   FootSolveResult* result) {
  if (good_post(post) &&
      (raw.fpf != kRawFloatsPerFrame || raw.fids.empty() || !raw.consistent())) {
    report_error("[clipwright] foot solve: bad raw stream\n");
    return -1;
  }
  return run_foot_solve(good_post(post) ? contact_track(raw) : ContactTrack{}, params, post,
                        result);
}

int run_foot_solve(const ContactTrack& raw, const StageParams& params, MotionStream& post,
                   FootSolveResult* result) {
  if (!good_post(post)) {
    report_error("[clipwright] foot solve: bad post stream\n");
    return -1;
  }
  if (raw.fids.empty() || raw.probability.size() != 2 * raw.fids.size()) {
    report_error("[clipwright] foot solve: bad raw stream\n");
    return -1;
  }
  // The leg chains run root -> hips -> hip -> knee -> foot -> toe, each joint the parent of the
  // next; LegPoses relies on it.
  static const bool chains_match = leg_chains_match(fingers55_parents());
  if (!chains_match) throw std::logic_error("foot solve: leg chains differ from the skeleton");
  LegPoses legs(post);

  // Contact probabilities of each raw position, found by one forward walk over the raw rows.
  const size_t positions = post.rows() / 3;
  std::vector<uint32_t> fids(positions);
  std::vector<float> probability(2 * positions, 0.0f);
  size_t walk = 0;
  const size_t raw_rows = raw.fids.size();
  for (size_t k = 0; k < positions; ++k) {
    fids[k] = post.fids[3 * k];
    while (walk < raw_rows && raw.fids[walk] < fids[k]) ++walk;
    if (walk < raw_rows && raw.fids[walk] == fids[k]) {
      probability[2 * k] = raw.probability[2 * walk];
      probability[2 * k + 1] = raw.probability[2 * walk + 1];
    }
  }

  FootSolveResult counts;
  SegmentWork work{legs, post, params, probability, counts};
  size_t start = 0;
  for (size_t k = 1; k <= positions; ++k) {
    if (k < positions && !starts_segment(fids[k - 1], fids[k])) continue;
    const size_t m = k - start;
    if (m >= 20) {
      for (int side = 0; side < 2; ++side)
        if (solve_foot(work, start, m, side) != 0) return -1;
    }
    start = k;
  }
  legs.write_rotations(post);
  if (result != nullptr) *result = counts;
  return 0;
}

}  // namespace clipwright
