/*
 * Decides which of nine body points count as supporting the body. RunChecks ties each check to a
 * bone record of the skeleton component and must come before Update, which throws otherwise.
 * Update first refreshes the four bend directions, then combines them with each check bone's
 * height and motion, and for two of the flags with the caller's pair flags. The bend directions
 * persist between frames, since each measurement receives the last one as its fallback. HasLimb
 * then reads the stored flags by limb type.
 */
#include "app/solver_gen2/RigBoneFlagsB.h"

#include <string>

#include "app/foundation/Errors.h"
#include "app/pose/JointSlot.h"
#include "app/pose/RigBoneFlags.h"
#include "app/solver_gen2/BindingDataB.h"
#include "app/solver_gen2/RigProfileTablesB.h"

namespace appweave {

using engine::Vector3;
namespace data = binding_data_b;

namespace {

std::string TransformName(const engine::Ref<engine::Transform>& transform) {
  return transform ? transform->name() : std::string(data::kNoTransformName);
}

// The check bones after the pelvis: the keypoints of the knees, ankles, elbows and wrists.
constexpr std::array<int32_t, 8> kCheckKeypoints = {9, 10, 11, 12, 3, 4, 5, 6};

}  // namespace

const BoneHandle* BoneCheckB::BoneRecord() const {
  // The record is kept as a position plus the list length, not as a pointer, and looked up again
  // on each call. A list of another length therefore gives null instead of a stale record.
  if (record_ < 0 || !skeleton_) return nullptr;
  const auto bones = skeleton_->Bones();
  if (bones.size() != recordedBoneCount_ || static_cast<std::size_t>(record_) >= bones.size()) return nullptr;
  return &bones[static_cast<std::size_t>(record_)];
}

Vector3 BoneCheckB::Motion() const {
  const BoneHandle* record = BoneRecord();
  return record != nullptr ? record->UserPositionA() : Vector3::zero;
}

void BoneCheckB::Record(const RigProfileTablesB& rig, const engine::Ref<engine::Transform>& transform) {
  skeleton_ = rig.Root();
  const BoneHandle* found = skeleton_->FindBone(transform);
  const auto bones = skeleton_->Bones();
  // The subtraction gives a valid position only because FindBone returns a pointer into the same
  // storage that Bones() exposes.
  record_ = found != nullptr ? static_cast<int32_t>(found - bones.data()) : -1;
  recordedBoneCount_ = bones.size();
}

CheckResult BoneCheckB::ResolveByProfileIndex(const RigProfileTablesB& rig, int32_t position) {
  if (!rig.Root()) return CheckResult::Success();
  // Stored before the lookup, so a failed check still holds this index; Resolved(), not the index,
  // tells whether the check may be used.
  boneIndex_ = position;
  const auto& bones = rig.BoneList();
  // A position outside the bone list yields a null transform, which the failure text shows by its
  // placeholder name.
  const engine::Ref<engine::Transform> transform =
      position >= 0 && position < rig.BoneCount() ? bones[static_cast<std::size_t>(position)] : nullptr;
  Record(rig, transform);
  if (Resolved()) return CheckResult::Success();
  return CheckResult::Failure(RigBoneFlagsB::kMissingBoneCode, std::string(data::kCheckBonePrefix) +
                                                                   TransformName(transform) +
                                                                   std::string(data::kCheckBoneSuffix));
}

CheckResult BoneCheckB::ResolveByKeypoint(const RigProfileTablesB& rig, int32_t keypoint) {
  if (!rig.Root()) return CheckResult::Success();
  boneIndex_ = rig.GetKeypointBoneIndex(keypoint);
  const engine::Ref<engine::Transform> transform = rig.GetKeypointTransform(keypoint);
  Record(rig, transform);
  if (Resolved()) return CheckResult::Success();
  return CheckResult::Failure(RigBoneFlagsB::kMissingBoneCode, std::string(data::kCheckKeypointPrefix) +
                                                                   TransformName(transform) +
                                                                   std::string(data::kCheckKeypointSuffix));
}

CheckResult RigBoneFlagsB::RunChecks(const RigProfileTablesB& rig) {
  // New objects replace those of an earlier binding, so an early return below cannot leave old
  // records in the later checks.
  for (auto& check : checks_) check = std::make_shared<BoneCheckB>();
  const CheckResult pelvis = checks_[0]->ResolveByProfileIndex(rig, rig.PelvisIndex());
  if (!pelvis.ok) return pelvis;
  for (std::size_t i = 0; i < kCheckKeypoints.size(); ++i) {
    // Offset by one because check 0 is the pelvis: keypoint 9 goes to check 1, 11 to check 3 and 6
    // to check 8. Update and HasLimb rely on this order.
    const CheckResult result = checks_[i + 1]->ResolveByKeypoint(rig, kCheckKeypoints[i]);
    if (!result.ok) return result;
  }
  return CheckResult::Success();
}

Vector3 RigBoneFlagsB::BendDirection(const JointSlot* slot, const IPoseHierarchy& pose, int32_t start,
                                     Vector3& previous) {
  // The old direction goes in as the fallback and the result replaces it, so a straight limb keeps
  // its last bend.
  previous = RigBoneFlags::MeasureBendDirection(slot, pose, start, previous);
  return previous;
}

void RigBoneFlagsB::Update(const RigProfileTablesB& rig, const IPoseHierarchy& pose,
                           const std::optional<std::array<bool, 2>>& pairFlags) {
  // Tested up front because the lambdas below dereference the checks without a null test.
  for (const auto& check : checks_) {
    if (!check) throw InvalidOperationError("RigBoneFlagsB::Update: the rig checks have not run");
  }
  // The legs from their first bone, the arms past the clavicle.
  BendDirection(rig.GetJointSlot(JointType::LegA).get(), pose, 0, LegBend1);
  BendDirection(rig.GetJointSlot(JointType::LegB).get(), pose, 0, LegBend2);
  BendDirection(rig.GetJointSlot(JointType::ArmA).get(), pose, 1, ArmBend1);
  BendDirection(rig.GetJointSlot(JointType::ArmB).get(), pose, 1, ArmBend2);
  // Both legs must bend strictly upward; a y of exactly 0 counts as not up, here and in the knee
  // tests below.
  const bool legsUp = LegBend1.y > 0.0f && LegBend2.y > 0.0f;

  // A check that never found its bone leaves its flag false.
  auto low = [&](std::size_t k) {
    // m13 is the y translation of the bone's global matrix. Resolved() is tested first, so an
    // unresolved check's default index 0 is not read as a real bone. A height equal to the limit
    // still counts as low.
    return checks_[k]->Resolved() && HeightLimit >= pose.GetGlobalMatrix(checks_[k]->BoneIndex()).m13;
  };
  // The height is read only for a still bone.
  auto grounded = [&](std::size_t k) {
    // Squared lengths are compared, which needs no square root: with a limit of 0.1, a motion of
    // (0.03, 0.04, 0) gives 0.0025 against 0.01 and counts as still.
    return checks_[k]->Resolved() && checks_[k]->Motion().sqrMagnitude() <= VectorLimit * VectorLimit && low(k);
  };
  // The ankles take the pair flag in place of the stillness test, so a moving ankle can still be a
  // support; without pair flags both stay false.
  supports_[3] = pairFlags.has_value() && (*pairFlags)[0] && low(3);
  supports_[4] = pairFlags.has_value() && (*pairFlags)[1] && low(4);
  supports_[0] = grounded(0) && legsUp;
  // A knee supports only while its own leg does not bend upward. With LegBend1.y at 0.2 this flag
  // is false however low the knee is, while the pelvis flag above may be set if the other leg
  // bends up too.
  supports_[1] = grounded(1) && LegBend1.y <= 0.0f;
  supports_[2] = grounded(2) && LegBend2.y <= 0.0f;
  supports_[5] = grounded(5) && ArmBend1.y <= 0.0f;
  supports_[6] = grounded(6) && ArmBend2.y <= 0.0f;
  supports_[7] = grounded(7);
  supports_[8] = grounded(8);
}

// Legs answer with their ankle flags and arms with their wrist flags; the knee, elbow and pelvis
// flags are not consulted.
bool RigBoneFlagsB::HasLimb(int32_t limbType) const {
  switch (limbType) {
    case 1:
      return supports_[3];
    case 2:
      return supports_[4];
    case 4:
      return supports_[7];
    case 5:
      return supports_[8];
    default:
      return false;
  }
}

// These values are what a limb that is straight from the first frame reports, as its measurement
// falls back on them. The support flags are untouched until the next Update.
void RigBoneFlagsB::ResetDirections() {
  ArmBend1 = ArmBend2 = Vector3::back;
  LegBend1 = LegBend2 = Vector3::forward;
}

}  // namespace appweave
