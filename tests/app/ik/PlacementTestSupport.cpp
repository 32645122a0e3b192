/*
 * Builds the shared inputs of the placement tests from the humanoid fixture's T-pose. The scale
 * multiplies each position and length, so a scaled body and arm keep their proportions.
 */
#include "tests/app/ik/PlacementTestSupport.h"

#include "app/ik/ChainPassSet.h"
#include "tests/fixtures/HumanoidFixture.h"

namespace appweave::test_support {

using engine::Quaternion;
using engine::Vector3;

std::vector<Vector3> HumanoidTrunkJoints(float scale) {
  std::vector<Vector3> joints;
  for (int32_t bone = 1; bone <= 8; ++bone) joints.push_back(TPosePosition(bone) * scale);
  return joints;
}

TestBody HumanoidBody(float scale) {
  TestBody body;
  const auto joints = HumanoidTrunkJoints(scale);
  // One identity rotation per joint, so the chain is built in its rest pose.
  const std::vector<Quaternion> rotations(joints.size(), Quaternion::identity);
  body.chain = std::make_unique<ChainPassData>(ChainPassSet::Build(joints, rotations, kTrunkSplit, kBodySide));
  body.profile = std::make_unique<ProfileCurveSet>();
  // The volume refers to the two heap objects, so moving the TestBody leaves what it refers to in
  // place.
  body.volume = std::make_unique<TorsoHeadVolume>(*body.chain, *body.profile);
  return body;
}

HandPlacementInput RightArmInput(float scale) {
  HandPlacementInput input;
  input.SourceLimbRoot = TPosePosition(10) * scale;
  input.TargetLimbRoot = input.SourceLimbRoot;
  input.SourceArmLength = 0.54f * scale;
  input.TargetArmLength = 0.54f * scale;
  input.UpperLength = 0.28f * scale;
  input.LowerLength = 0.26f * scale;
  input.ReachWeight = 0.0f;
  return input;
}

}  // namespace appweave::test_support
