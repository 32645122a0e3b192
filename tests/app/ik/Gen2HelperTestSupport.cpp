/*
 * Builds rig profiles in memory and poses for them. The constructor sets up the bone tree, rest
 * pose and reset joint slots; SetSlot then fills single slots, and HumanoidProfileB runs both in
 * that order.
 */
#include "tests/app/ik/Gen2HelperTestSupport.h"

#include "app/avatar/SkeletonDefinition.h"
#include "app/avatar/seams/PoseKinematicsSeam.h"
#include "tests/fixtures/HumanoidFixture.h"

namespace appweave::test_support {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;

TestRigProfileB::TestRigProfileB(std::vector<int32_t> parents, std::vector<Matrix4x4> restLocals, int32_t pelvis) {
  // The copy and the child lists must be taken first, because parents is moved into the pose
  // below.
  parents_ = parents;
  children_ = PoseHierarchy::ChildListsFromParents(parents);
  restPose_ = std::make_shared<PoseHierarchy>(std::move(parents), children_, std::move(restLocals));
  for (int32_t bone = 0; bone < restPose_->BoneCount(); ++bone) {
    // Globals are refreshed from each parentless bone, so a skeleton with several roots is covered
    // too.
    if (restPose_->ParentIndices()[static_cast<size_t>(bone)] == -1) restPose_->UpdateGlobalsFrom(bone);
  }
  pelvisIndex_ = pelvis;
  footEndIndexA_ = -1;
  footEndIndexB_ = -1;
  ResetJointSlots();
}

void TestRigProfileB::SetSlot(int32_t type, const std::vector<int32_t>& bones, int32_t chainStart, int32_t chainEnd) {
  // The chain positions index the list, not the skeleton: {51, 52, 53, 54} with 0 and 2 marks
  // bones 51 and 53. If both are equal, ChainEnd overwrites ChainStart.
  std::vector<JointMapEntry> entries(bones.size());
  if (chainStart >= 0) entries[static_cast<size_t>(chainStart)].kind = JointEntryKind::ChainStart;
  if (chainEnd >= 0) entries[static_cast<size_t>(chainEnd)].kind = JointEntryKind::ChainEnd;
  const auto slot = GetJointSlot(type);
  slot->SetEntries(std::move(entries));
  slot->SetBoneIndices(bones);
}

std::unique_ptr<TestRigProfileB> HumanoidProfileB(float scale) {
  const auto positions = TPoseLocalPositions();
  std::vector<Matrix4x4> locals;
  // Scaling only the offsets changes bone lengths while each matrix keeps unit scale.
  for (const Vector3& p : positions) locals.push_back(Matrix4x4::TRS(p * scale, Quaternion::identity, Vector3::one));
  std::vector<int32_t> parents(SkeletonDefinition::StandardParents.begin(), SkeletonDefinition::StandardParents.end());
  auto profile = std::make_unique<TestRigProfileB>(std::move(parents), std::move(locals), SkeletonDefinition::Hips);
  profile->SetSlot(1, {51, 52, 53, 54}, 0, 2);
  profile->SetSlot(2, {47, 48, 49, 50}, 0, 2);
  profile->SetSlot(3, {1, 2, 3, 4, 5}, -1, -1);
  return profile;
}

void TurnBone(PoseHierarchy& pose, int32_t bone, Quaternion rotation) {
  const Matrix4x4& local = pose.LocalRef(bone);
  // Position is kept, but any scale in the local matrix is replaced by one.
  pose.SetLocalMatrix(bone, Matrix4x4::TRS(local.GetPosition(), local.rotation() * rotation, Vector3::one));
  pose.UpdateGlobalsFrom(bone);
}

}  // namespace appweave::test_support
