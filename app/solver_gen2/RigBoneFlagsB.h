// `RigBoneFlagsB` and `BoneCheckB`: the second-generation rig's support flags. At binding the
// tables profile resolves nine check bones (the pelvis, both knees, ankles, elbows and wrists)
// against the bone records of the rig's skeleton component and reports the first one it cannot
// find (RunChecks). Every frame, before the solver's other steps, Update measures how the four
// limbs bend and sets nine support flags from the heights and the stillness of the check bones;
// the leg pass reads the legs' flags through HasLimb.
//
// A check counts only once it has found its bone record: a check that failed, did not run (an
// earlier one failed) or ran without a skeleton component never sets its flag, so no flag is ever
// computed from a bone it does not know. Main thread only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "app/avatar/CheckResult.h"
#include "app/avatar/SkeletonPose.h"
#include "app/avatar/seams/PoseKinematicsSeam.h"
#include "app/solver_gen2/RigValidationIssueB.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

class JointSlot;
class RigProfileTablesB;

class BoneCheckB {
 public:
  // Profile index of the check bone; 0 until resolved.
  int32_t BoneIndex() const { return boneIndex_; }
  void SetBoneIndex(int32_t index) { boneIndex_ = index; }
  // The skeleton record found for the bone; null when none was found, the check did not resolve,
  // or the skeleton component has been set up again since.
  const BoneHandle* BoneRecord() const;
  bool Resolved() const { return BoneRecord() != nullptr; }
  // The record's first vector (BoneHandle::UserPositionA); zero without a record.
  engine::Vector3 Motion() const;

  // Without the rig's skeleton component: success, nothing stored. Otherwise the check bone is
  // the profile bone at position; a failure (code 120) names it when the skeleton lacks it.
  CheckResult ResolveByProfileIndex(const RigProfileTablesB& rig, int32_t position);
  // The same for the transform and profile bone of a keypoint.
  CheckResult ResolveByKeypoint(const RigProfileTablesB& rig, int32_t keypoint);

 private:
  void Record(const RigProfileTablesB& rig, const engine::Ref<engine::Transform>& transform);

  int32_t boneIndex_ = 0;
  engine::Ref<SkeletonPose> skeleton_;
  int32_t record_ = -1;                // position in the skeleton's bone list
  std::size_t recordedBoneCount_ = 0;  // the list's length then: a new set-up invalidates it
};

class RigBoneFlagsB {
 public:
  static constexpr int32_t kCheckCount = 9;
  // Failure code of a check bone that the skeleton component does not hold.
  static constexpr int32_t kMissingBoneCode = rig_issue_codes_b::kCheckBoneMissing;

  float HeightLimit = 0.25f;  // a bone is low when its world height (y) is not above this
  float VectorLimit = 0.1f;   // a bone is still when its record vector is not longer than this
  engine::Vector3 ArmBend1 = engine::Vector3::back;
  engine::Vector3 ArmBend2 = engine::Vector3::back;
  engine::Vector3 LegBend1 = engine::Vector3::forward;
  engine::Vector3 LegBend2 = engine::Vector3::forward;

  // Creates the nine checks afresh and resolves them in order: the profile bone at PelvisIndex,
  // then keypoints 9, 10, 11, 12, 3, 4, 5, 6. Returns the first failure at once (the later checks
  // keep bone index 0 and no record), else CheckResult::Success.
  CheckResult RunChecks(const RigProfileTablesB& rig);
  // The per-frame step from the captured world pose of the tables profile and its pair flags
  // (none, or the two contact flags). Throws InvalidOperationError before RunChecks has run.
  void Update(const RigProfileTablesB& rig, const IPoseHierarchy& pose,
              const std::optional<std::array<bool, 2>>& pairFlags);
  void Update(const RigProfileTablesB& rig, const IRigWorldPoseSnapshot& pose) { Update(rig, pose, pose.PoseFlags()); }
  // Support3 for limb type 1, Support4 for 2, Support7 for 4, Support8 for 5; false otherwise.
  bool HasLimb(int32_t limbType) const;
  // Bend directions back to back, back, forward, forward.
  void ResetDirections();
  // The unit perpendicular from the line through slot bones start and start + 2 to bone
  // start + 1, stored in previous; previous unchanged for a (nearly) straight chain.
  static engine::Vector3 BendDirection(const JointSlot* slot, const IPoseHierarchy& pose, int32_t start,
                                       engine::Vector3& previous);

  // Check k (0-8); null before RunChecks.
  const std::shared_ptr<BoneCheckB>& Check(int32_t k) const { return checks_.at(static_cast<std::size_t>(k)); }
  bool Support(int32_t k) const { return supports_.at(static_cast<std::size_t>(k)); }
  void SetSupport(int32_t k, bool value) { supports_.at(static_cast<std::size_t>(k)) = value; }

 private:
  std::array<std::shared_ptr<BoneCheckB>, kCheckCount> checks_;
  std::array<bool, kCheckCount> supports_{};
};

}  // namespace appweave
