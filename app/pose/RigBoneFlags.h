#pragma once
// RigBoneFlags: the per-rig record the first-generation body solver keeps beside the profile it
// drives. At binding, RunChecks verifies that nine key bones (a reference bone, both knees, ankles,
// elbows and wrists) are bones of the avatar's skeleton component and remembers each one's bone
// index and skeleton record; every frame UpdateContacts measures how each knee and elbow bends and
// which key bones rest on the floor; IsLimbGrounded answers for a limb's end. Main thread.
//
// A profile without a skeleton component passes every check without recording anything; a check
// that recorded nothing never sets a contact flag (its bone and length are unknown).

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "app/avatar/CheckResult.h"
#include "app/avatar/SkeletonPose.h"
#include "app/avatar/seams/PoseKinematicsSeam.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

class RigProfileTables;

// One key bone: its index in the profile's bone list and its skeleton record.
class RigBoneCheck {
 public:
  // Failure code of a key bone without a skeleton record.
  static constexpr int32_t kMissingBoneCode = 120;

  int32_t BoneIndex() const { return boneIndex_; }
  void SetBoneIndex(int32_t index) { boneIndex_ = index; }
  // The skeleton record found for the bone (null when none was found or the check did not run,
  // or after the skeleton was set up again).
  const BoneHandle* Bone() const;
  bool Recorded() const { return Bone() != nullptr; }
  // The record's first vector (its user position A), zero without a record.
  engine::Vector3 BoneVector() const;

  CheckResult CheckBoneIndex(const RigProfileTables& profile, int32_t index);
  CheckResult CheckKeypoint(const RigProfileTables& profile, int32_t keypoint);

 private:
  void Record(const RigProfileTables& profile, const engine::Ref<engine::Transform>& transform);

  int32_t boneIndex_ = 0;
  engine::Ref<SkeletonPose> skeleton_;
  int32_t record_ = -1;  // position in the skeleton's bone list
  std::size_t recordedBoneCount_ =
      0;  // the list's length then: a new set-up invalidates the record
};

class RigBoneFlags : public IRigBoneFlags {
 public:
  enum Check {
    Reference,
    KneeA,
    KneeB,
    AnkleA,
    AnkleB,
    ElbowA,
    ElbowB,
    WristA,
    WristB,
    kCheckCount
  };

  float ContactHeight = 0.25f;   // model units: a key bone can touch the floor only this low
  float BoneVectorLimit = 0.1f;  // a key bone other than the ankles only with a shorter bone vector
  engine::Vector3 ArmBendA = engine::Vector3::back, ArmBendB = engine::Vector3::back;
  engine::Vector3 LegBendA = engine::Vector3::forward, LegBendB = engine::Vector3::forward;

  void ResetBendDirections();
  // Creates the nine checks afresh and runs them in order (reference bone, then keypoints 9, 10,
  // 11, 12, 3, 4, 5, 6); the first failure is returned and the later checks do not run.
  CheckResult RunChecks(const RigProfileTables& profile) override;
  CheckResult Run(const RigProfileTables& profile) { return RunChecks(profile); }
  // The bend directions and the nine contact flags from the frame's pose and its pair of ankle
  // floor-contact flags; a pose without them (none) has neither ankle in contact. Checks must have
  // run (InvalidOperationError otherwise).
  void UpdateContacts(const RigProfileTables& profile, const IPoseHierarchy& pose,
                      const std::optional<std::array<bool, 2>>& ankleFlags);
  void UpdateContacts(const RigProfileTables& profile, const IRigWorldPoseSnapshot& pose) {
    UpdateContacts(profile, pose, pose.PoseFlags());
  }
  void Update(const RigProfileTables& profile, const IRigWorldPoseSnapshot& pose) {
    UpdateContacts(profile, pose);
  }
  // The end contact of LegA (1), LegB (2), ArmA (4), ArmB (5); false for any other type.
  bool IsLimbGrounded(int32_t limbType) const;

  // The unit offset of the middle of three slot bones (positions first .. first + 2) from the line
  // through the outer two; dir unchanged when they are (nearly) in line or the slot is too short.
  static engine::Vector3 MeasureBendDirection(const IJointSlot* slot, const IPoseHierarchy& pose,
                                              int first, engine::Vector3 dir);

  const std::shared_ptr<RigBoneCheck>& GetCheck(Check c) const {
    return checks_[static_cast<size_t>(c)];
  }
  bool Contact(Check c) const { return contacts_[static_cast<size_t>(c)]; }
  void SetContact(Check c, bool value) { contacts_[static_cast<size_t>(c)] = value; }

 private:
  std::array<std::shared_ptr<RigBoneCheck>, kCheckCount> checks_;
  std::array<bool, kCheckCount> contacts_{};
};

}  // namespace appweave
