/*
 * Supplies the test humanoid's hand rest data, the chain model built from it and curled poses.
 * CurledHands reads rest rotations, axes and bone lists from the model it is given, so the pose
 * follows that model's chains.
 */
#include "tests/app/ik/HandFitTestSupport.h"

#include "app/ik/ChainGeometryMath.h"
#include "tests/fixtures/HumanoidFixture.h"

namespace appweave::test_support {

using engine::Quaternion;
using engine::Vector3;

HandRestPose HumanoidHandRest() {
  HandRestPose rest;
  rest.rotations.assign(SkeletonDefinition::Count, Quaternion::identity);
  rest.positions = TPoseLocalPositions();
  return rest;
}

HandChainModel BuildHumanoidHandModel(std::span<const int32_t> left, std::span<const int32_t> right) {
  const HandRestPose rest = HumanoidHandRest();
  return HandChainModel::Build(rest.rotations, rest.positions, left, right, 0, kFingerTipLength);
}

std::vector<Quaternion> CurledHands(const HandChainModel& model, float rootFlexion, float middle, float distal) {
  // Bones that no finger chain claims keep this identity, which is also their rest rotation in the
  // test humanoid.
  std::vector<Quaternion> pose(SkeletonDefinition::Count, Quaternion::identity);
  for (const bool right : {false, true}) {
    const float sign = right ? -1.0f : 1.0f;
    const auto& roots = model.GetFingerRoots(right);
    const auto& children = model.GetFingerChildren(right);
    for (size_t i = 0; i < roots.size(); ++i) {
      const FingerChainShape& s = model.GetFingerShape(roots[i]);
      // The bend is multiplied on the right of the rest rotation, so it acts in the joint's rest
      // frame and zero flexion gives the rest pose.
      pose[static_cast<size_t>(roots[i])] = s.RootRest * ChainGeometryMath::AngleAxis(s.RootAxis, sign * rootFlexion);
      // Children come in pairs in root order: the third root (i = 2) owns entries 4 and 5.
      pose[static_cast<size_t>(children[2 * i])] =
          s.MiddleRest * ChainGeometryMath::AngleAxis(s.MiddleAxis, sign * middle);
      pose[static_cast<size_t>(children[2 * i + 1])] =
          s.DistalRest * ChainGeometryMath::AngleAxis(s.DistalAxis, sign * distal);
    }
  }
  return pose;
}

}  // namespace appweave::test_support
