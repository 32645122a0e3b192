// Binding of the tables profile: a fresh definition from the rig's bone-name alias table, the
// keypoint lookup, the base set-up, the relaxed hands of the rest pose and the rig checks.
#include <cstddef>
#include <string>

#include "app/avatar/RestPoseSolver.h"
#include "app/avatar/RigBindingTexts.h"
#include "app/avatar/RigChainLayout.h"
#include "app/foundation/Errors.h"
#include "app/solver_gen2/RigProfileTablesB.h"
#include "app/solver_gen2/SkeletonDefinitionB.h"

namespace appweave {

CheckResult RigProfileTablesB::Bind(engine::Ref<SkeletonPose> root, engine::Ref<RestPoseSolver> mapping,
                                    std::shared_ptr<IBoneNameAliasTable> aliases,
                                    std::vector<RigValidationIssueB>* issues) {
  if (!aliases) throw ArgumentMissingError("RigProfileTablesB::Bind: no alias table");
  if (!mapping) throw ArgumentMissingError("RigProfileTablesB::Bind: no rig component");
  root_ = std::move(root);
  aliasTable_ = std::move(aliases);
  mapping_ = std::move(mapping);
  const RestPoseSolver& rig = *mapping_;

  // One entry per chain transform, with the layout's keypoint and kind where the layout has one.
  auto definition = std::make_shared<SkeletonDefinitionB>(rig);
  for (const ChainLayout& layout : kChainLayouts) {
    const auto chain = aliasTable_->Chain(ChainPosition(layout.type));
    if (chain.size() < static_cast<std::size_t>(layout.length)) {
      throw IndexError("RigProfileTablesB::Bind: the alias chain of joint type " + std::to_string(ToInt(layout.type)) +
                       " holds " + std::to_string(chain.size()) + " transforms, fewer than its " +
                       std::to_string(layout.length) + " keypoints");
    }
    std::vector<JointMapEntry> entries(chain.size());
    for (std::size_t i = 0; i < chain.size(); ++i) {
      entries[i].nodeIndex = rig.IndexOfTransform(chain[i]);
      if (i < static_cast<std::size_t>(layout.length)) {
        entries[i].keypoint = layout.points[i].keypoint;
        entries[i].kind = layout.points[i].kind;
      }
    }
    definition->GetJointSlot(layout.type)->AssignEntries(std::move(entries));
  }

  boneFlags_ = std::make_shared<RigBoneFlagsB>();
  isBound_ = true;
  keypointByTransform_.clear();
  for (int32_t keypoint = 0; keypoint < kKeypointCount; ++keypoint) {
    // A transform of two keypoints keeps the larger one.
    if (const auto t = GetKeypointTransform(keypoint)) keypointByTransform_[t.get()] = keypoint;
  }

  SetupFromDefinition(definition, mapping_);
  if (!restPose_) {
    // A first binding whose set-up stopped has no slots or rest pose to pose and check.
    CheckResult failed = CheckResult::Failure(rig_issue_codes_b::kTablesNotBound,
                                              std::string(rig_texts::kTablesBaseBindFailed));
    if (issues != nullptr) issues->emplace_back(failed.code, nullptr, failed.message);
    return failed;
  }

  PoseHand(JointType::ArmA, JointType::FingerA1, WristRotationA(), FingerRestPoseA());
  PoseHand(JointType::ArmB, JointType::FingerB1, WristRotationB(), FingerRestPoseB());

  CheckResult checks = boneFlags_->RunChecks(*this);
  if (!checks.ok && issues != nullptr) issues->emplace_back(checks.code, nullptr, checks.message);
  return checks;
}

void RigProfileTablesB::PoseHand(JointType armType, JointType firstFinger, engine::Quaternion wrist,
                                 const FingerRotations& fingers) {
  const auto arm = GetJointSlot(armType)->BoneIndices();
  if (arm.empty()) throw IndexError("RigProfileTablesB::Bind: the hand's arm slot has no bones");
  const int32_t wristBone = arm.back();
  // The table rotations replace the authored local rotations; they are not composed with them.
  SetLocalRotation(wristBone, wrist);
  for (int32_t f = 0; f < 5; ++f) {
    const auto finger = GetJointSlot(ToInt(firstFinger) + f)->BoneIndices();
    if (finger.size() < 3) throw IndexError("RigProfileTablesB::Bind: a finger slot has fewer than three bones");
    for (std::size_t j = 0; j < 3; ++j) SetLocalRotation(finger[j], fingers[static_cast<std::size_t>(f)][j]);
  }
  restPose_->UpdateGlobalsFrom(wristBone);
}

}  // namespace appweave
