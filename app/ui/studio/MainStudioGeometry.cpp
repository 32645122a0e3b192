// The main studio panel's geometry: joints in the character's root space, bend directions, the
// framing box and the bounded trail.
#include <algorithm>

#include "app/ui/studio/MainStudioPanel.h"
#include "app/ui/studio/VectorMath.h"
#include "platform/engine/core/Transform.h"

namespace appweave {
namespace {

// How far beyond the last joint the bend direction aims, in lengths of the last segment.
constexpr float kBendOvershoot = 0.85f;
// The indicator dot's distance from its joint, in limb lengths.
constexpr float kIndicatorReach = 0.3f;

}  // namespace

// The index is not checked: a negative one turns into a huge subscript here, so callers must sort
// out missing joints (-1) first.
engine::Vector3 MainStudioPanel::RootLocalPosition(std::int32_t index, const engine::Transform& root, Bones bones) {
  return root.InverseTransformPoint(bones[static_cast<std::size_t>(index)]->position());
}

// Adds the two segment lengths along the chain, so the result does not shrink when the limb bends.
// Segments of 0.3 and 0.25 give 0.55 whatever the angle between them.
float MainStudioPanel::ChainLength(std::span<const std::int32_t, 3> joints, const engine::Transform& root,
                                   Bones bones) {
  const engine::Vector3 p0 = RootLocalPosition(joints[0], root, bones);
  const engine::Vector3 p1 = RootLocalPosition(joints[1], root, bones);
  const engine::Vector3 p2 = RootLocalPosition(joints[2], root, bones);
  return (p0 - p1).magnitude() + (p1 - p2).magnitude();
}

std::pair<std::vector<engine::Vector3>, std::vector<engine::Quaternion>> MainStudioPanel::CapturePose(
    std::span<const std::int32_t> joints, Bones bones, const engine::Transform& root) {
  std::pair<std::vector<engine::Vector3>, std::vector<engine::Quaternion>> pose;
  pose.first.reserve(joints.size());
  pose.second.reserve(joints.size());
  CapturePoseInto(joints, bones, root, pose.first, pose.second);
  return pose;
}

void MainStudioPanel::CapturePoseInto(std::span<const std::int32_t> joints, Bones bones, const engine::Transform& root,
                                      std::vector<engine::Vector3>& points,
                                      std::vector<engine::Quaternion>& rotations) {
  // Multiplying by the inverse root rotation from the left turns world rotations into root space.
  // It is the same for all joints, so it is taken once before the loop.
  const engine::Quaternion toRoot = engine::Quaternion::Inverse(root.rotation());
  points.clear();
  rotations.clear();
  // Both lists grow together in the order of joints, so entry i of each belongs to joints[i]. A
  // joint listed twice is captured twice.
  for (const std::int32_t joint : joints) {
    points.push_back(RootLocalPosition(joint, root, bones));
    rotations.push_back(toRoot * bones[static_cast<std::size_t>(joint)]->rotation());
  }
}

engine::Vector3 MainStudioPanel::BendDirection(Bones bones, const engine::Transform& root, std::int32_t a,
                                               std::int32_t b, std::int32_t c, engine::Vector3 fallback) {
  engine::Vector3 v;
  if (c >= 0) {
    const engine::Vector3 lc = RootLocalPosition(c, root, bones);
    // With a at (0, 0, 0), b at (0, -1, 0) and c at (0, -1, 1), the aim point is (0, -1, 1.85).
    // Seen from a and normalized, that is about (0, -0.48, 0.88).
    const engine::Vector3 beyond = lc + (lc - RootLocalPosition(b, root, bones)) * kBendOvershoot;
    v = beyond - RootLocalPosition(a, root, bones);
  } else {
    // The fallback is given in bone a's space: the bone's rotation takes it to world space and the
    // root takes it from there to root space. Joint b is not read in this branch.
    v = root.InverseTransformDirection(bones[static_cast<std::size_t>(a)]->rotation() * fallback);
  }
  return VectorMath::NormalizedOrZero(v);
}

engine::Vector3 MainStudioPanel::BendIndicatorTip(Bones bones, const engine::Transform& root,
                                                  const BendIndicator& record, float scale) {
  const engine::Vector3 direction = BendDirection(bones, root, record.a, record.b, record.c, record.fallback);
  // A zero bend direction leaves the tip on the joint itself. For a length of 0.5 and a scale of 2
  // the dot sits 0.5 * 0.3 * 2 = 0.3 away.
  return RootLocalPosition(record.a, root, bones) + direction * (record.length * kIndicatorReach * scale);
}

engine::Bounds MainStudioPanel::FramingBox(const engine::Transform& a, const engine::Transform& b,
                                           std::span<const engine::Ref<engine::Transform>> set) {
  // The starting cube is centred on a with side d, so b itself can lie outside unless the set
  // holds it. With a at the origin and b at (0, 2, 0) the cube runs from -1 to 1 on each axis; a
  // set point at (0, 3, 0) then raises the top to 3, giving centre (0, 1, 0) and size (2, 4, 2).
  // All of this is in world space, unlike the joint positions above.
  const float d = (a.position() - b.position()).magnitude();
  engine::Vector3 low = a.position() - engine::Vector3(d, d, d) * 0.5f;
  engine::Vector3 high = a.position() + engine::Vector3(d, d, d) * 0.5f;
  for (const auto& t : set) {
    const engine::Vector3 p = t->position();
    low = engine::Vector3(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
    high = engine::Vector3(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
  }
  return engine::Bounds((low + high) * 0.5f, high - low);
}

// One point at most is dropped per call, so the limit holds as long as the trail is filled only
// through here: at 120 points it goes to 119 and back to 120.
void MainStudioPanel::AddTrailPoint(std::vector<engine::Vector3>& trail, engine::Vector3 point) {
  // Drop first so that a trail reserved for kMaxTrailPoints never grows its storage.
  if (trail.size() >= kMaxTrailPoints) trail.erase(trail.begin());
  trail.push_back(point);
}

}  // namespace appweave
