/*
 * Builds the humanoid, pose and rig that the IK tests share, and works out poses for them with
 * forward kinematics. Local positions and rotations are turned into world matrices, the limb
 * solver bends an arm in world space, and the result is converted back into local rotations, the
 * form the body pass takes. Only rotations are ever written back, so bone lengths stay those of
 * the humanoid.
 */
#include "tests/app/ik/IkTestSupport.h"

#include <cmath>

#include "app/avatar/SkeletonDefinition.h"
#include "app/ik/IkRigBuilder.h"
#include "platform/engine/core/GameObject.h"

namespace appweave::test_support {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;
using S = SkeletonDefinition;

// The order matters: the pose needs its bones before the rig can be built from it, and a rebuild
// with options throws on a rig that has not been built. The weights are set before the rebuild.
IkRigFixture BuildIkRigFixture(float scale, const std::array<float, 4>& weights, Vector3 origin) {
  IkRigFixture f;
  HumanoidOptions options;
  options.origin = origin;
  f.humanoid = BuildHumanoid(options);
  const engine::Ref<engine::GameObject> armature = f.humanoid.armature->gameObject();
  f.pose = armature->AddComponent<SkeletonPose>();
  f.pose->Setup(f.humanoid.Bone(S::Hips));
  f.rig = armature->AddComponent<IkRig>();
  f.rig->BuildFromObject(*f.pose);
  f.rig->SetTargetBlend(weights[0], weights[1], weights[2], weights[3]);
  f.rig->Rebuild(IkRigOptions{scale, 0.0f});
  f.positions = TPoseLocalPositions();
  f.rotations.assign(S::Count, Quaternion::identity);
  return f;
}

std::vector<Matrix4x4> RigRestLocals(const HumanoidFixture& humanoid) {
  std::vector<Matrix4x4> rest;
  for (const int32_t bone : S::Body25) {
    const auto& t = humanoid.Bone(bone);
    // The bone's own scale is left out and one is used in its place.
    rest.push_back(Matrix4x4::TRS(t->localPosition(), t->localRotation(), Vector3::one));
  }
  return rest;
}

std::vector<Matrix4x4> PoseWorld(const IkRigFixture& f, std::span<const Vector3> positions,
                                 std::span<const Quaternion> rotations) {
  std::vector<Matrix4x4> world(S::Count);
  // One pass is enough only because a parent has a lower index than its children, so its world
  // matrix is ready when a child reads it.
  for (int32_t bone = 0; bone < S::Count; ++bone) {
    const std::size_t b = static_cast<std::size_t>(bone);
    // Bones 0 and 1 take their positions from the array; the rest keep the humanoid's offsets,
    // whatever the array holds for them.
    const Vector3 position = bone <= S::Hips ? positions[b] : f.humanoid.Bone(bone)->localPosition();
    const Matrix4x4 local = Matrix4x4::TRS(position, rotations[b], Vector3::one);
    const int32_t parent = S::StandardParents[b];
    world[b] = parent < 0 ? local : world[static_cast<std::size_t>(parent)] * local;
  }
  return world;
}

void PoseHandAt(const IkRigFixture& f, std::span<const Vector3> positions, std::span<Quaternion> rotations, bool left,
                Vector3 worldTarget) {
  const int32_t upper = left ? S::LeftArm : S::RightArm;
  const int32_t fore = left ? S::LeftForeArm : S::RightForeArm;
  const int32_t hand = left ? S::LeftHand : S::RightHand;
  const int32_t shoulder = left ? S::LeftShoulder : S::RightShoulder;
  const std::vector<Matrix4x4> world = PoseWorld(f, positions, rotations);
  std::array<Matrix4x4, 3> chain{world[static_cast<std::size_t>(upper)], world[static_cast<std::size_t>(fore)],
                                 world[static_cast<std::size_t>(hand)]};
  // Hinge about the vertical: the elbow swings out behind the arm's line, away from the body.
  Matrix4x4 target = world[static_cast<std::size_t>(hand)];
  // Only the translation column changes, so the hand keeps the world orientation it had before the
  // arm was bent.
  target.m03 = worldTarget.x;
  target.m13 = worldTarget.y;
  target.m23 = worldTarget.z;
  IkRig::SolveLimbChain(chain, false, Vector3(0.0f, left ? 1.0f : -1.0f, 0.0f), target);
  // A local rotation is the inverse of the parent's world matrix times the bone's own. The
  // shoulder is not part of the chain, so its matrix from before the solve still holds, while the
  // forearm and the hand must use the solved parents. A target out of reach leaves the hand short
  // of it, as no position is written.
  rotations[static_cast<std::size_t>(upper)] =
      (world[static_cast<std::size_t>(shoulder)].inverse() * chain[0]).rotation();
  rotations[static_cast<std::size_t>(fore)] = (chain[0].inverse() * chain[1]).rotation();
  rotations[static_cast<std::size_t>(hand)] = (chain[1].inverse() * chain[2]).rotation();
}

// True for an empty span; a single NaN or infinity in any component makes it false.
bool AllFinite(std::span<const Vector3> values) {
  for (const Vector3& v : values) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return false;
  }
  return true;
}

bool AllFinite(std::span<const Quaternion> values) {
  for (const Quaternion& q : values) {
    if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w)) return false;
  }
  return true;
}

}  // namespace appweave::test_support
