/*
 * Ties nine key bones to skeleton records, then turns each pose into bend directions and contact
 * flags. RunChecks has to come first, because UpdateContacts reads bone indices from the checks it
 * creates; IsLimbGrounded then reads the stored flags. The bend directions carry over between
 * updates: each is both the fallback for its next measurement and, except for the wrists and
 * ankles, an input to the contact tests.
 */
#include "app/pose/RigBoneFlags.h"

#include <string>

#include "app/avatar/RigProfileTables.h"
#include "app/foundation/Errors.h"

namespace appweave {

using engine::Vector3;

namespace {

std::string TransformName(const engine::Ref<engine::Transform>& transform) {
  return transform ? transform->name() : std::string("None");
}

}  // namespace

// The pointer is looked up from a stored position on each call, so no address into the skeleton's
// list is held here. A list of another length than at recording gives null.
const BoneHandle* RigBoneCheck::Bone() const {
  if (record_ < 0 || !skeleton_) return nullptr;
  const auto bones = skeleton_->Bones();
  if (bones.size() != recordedBoneCount_ || static_cast<size_t>(record_) >= bones.size())
    return nullptr;
  return &bones[static_cast<size_t>(record_)];
}

Vector3 RigBoneCheck::BoneVector() const {
  const BoneHandle* bone = Bone();
  return bone ? bone->UserPositionA() : Vector3::zero;
}

void RigBoneCheck::Record(const RigProfileTables& profile,
                          const engine::Ref<engine::Transform>& transform) {
  skeleton_ = profile.Pose();
  const BoneHandle* found = skeleton_->FindBone(transform);
  const auto bones = skeleton_->Bones();
  // FindBone's result has to point into the list that Bones() views for this subtraction to give a
  // position; the third bone gives 2.
  record_ = found ? static_cast<int32_t>(found - bones.data()) : -1;
  recordedBoneCount_ = bones.size();
}

CheckResult RigBoneCheck::CheckBoneIndex(const RigProfileTables& profile, int32_t index) {
  if (!profile.Pose()) return CheckResult::Success();
  boneIndex_ = index;
  const auto& bones = profile.Bones();
  // An index outside the list becomes a null transform instead of an out-of-bounds read; a failure
  // message then names it 'None'.
  const engine::Ref<engine::Transform> transform =
      index >= 0 && static_cast<size_t>(index) < bones.size() ? bones[static_cast<size_t>(index)]
                                                              : nullptr;
  Record(profile, transform);
  if (Recorded()) return CheckResult::Success();
  return CheckResult::Failure(kMissingBoneCode, "Rig check failed: the bone '" +
                                                    TransformName(transform) +
                                                    "' is not a bone of the avatar's skeleton.");
}

CheckResult RigBoneCheck::CheckKeypoint(const RigProfileTables& profile, int32_t keypoint) {
  if (!profile.Pose()) return CheckResult::Success();
  boneIndex_ = profile.GetJointBoneIndex(keypoint);
  const engine::Ref<engine::Transform> transform = profile.GetJointTransform(keypoint);
  Record(profile, transform);
  if (Recorded()) return CheckResult::Success();
  return CheckResult::Failure(
      kMissingBoneCode,
      "Rig check failed: no skeleton bone matches the transform " + TransformName(transform) + ".");
}

void RigBoneFlags::ResetBendDirections() {
  ArmBendA = ArmBendB = Vector3::back;
  LegBendA = LegBendB = Vector3::forward;
}

CheckResult RigBoneFlags::RunChecks(const RigProfileTables& profile) {
  for (auto& check : checks_) check = std::make_shared<RigBoneCheck>();
  const CheckResult reference =
      checks_[Reference]->CheckBoneIndex(profile, profile.TrunkRootBone());
  if (!reference.ok) return reference;
  // KneeA, KneeB, AnkleA, AnkleB, ElbowA, ElbowB, WristA, WristB.
  constexpr int32_t kKeypoints[] = {9, 10, 11, 12, 3, 4, 5, 6};
  // The table follows the enum order from KneeA on, so i = 4 runs ElbowA with keypoint 3.
  // Reordering either one alone would tie checks to the wrong bones.
  for (int i = 0; i < 8; ++i) {
    const CheckResult result =
        checks_[static_cast<size_t>(KneeA + i)]->CheckKeypoint(profile, kKeypoints[i]);
    if (!result.ok) return result;
  }
  return CheckResult::Success();
}

Vector3 RigBoneFlags::MeasureBendDirection(const IJointSlot* slot, const IPoseHierarchy& pose,
                                           int first, Vector3 dir) {
  if (slot == nullptr) return dir;
  const auto bones = slot->BoneIndices();
  if (first < 0 || static_cast<size_t>(first) + 2 >= bones.size()) return dir;
  const Vector3 p0 = pose.GetGlobalMatrix(bones[static_cast<size_t>(first)]).GetPosition();
  const Vector3 p1 = pose.GetGlobalMatrix(bones[static_cast<size_t>(first) + 1]).GetPosition();
  const Vector3 p2 = pose.GetGlobalMatrix(bones[static_cast<size_t>(first) + 2]).GetPosition();
  const Vector3 d = (p2 - p0).normalized();
  // Taking away the part along the outer line leaves the sideways offset: for (0, 2, 0), (0, 1,
  // 0.5) and (0, 0, 0) it is (0, 0, 0.5), returned as (0, 0, 1).
  const Vector3 o = (p1 - p0) - d * Vector3::Dot(p1 - p0, d);
  // An offset under about 0.003 units has no dependable direction, so the caller's value stands.
  if (o.sqrMagnitude() < 0.00001f) return dir;
  return o.normalized();
}

void RigBoneFlags::UpdateContacts(const RigProfileTables& profile, const IPoseHierarchy& pose,
                                  const std::optional<std::array<bool, 2>>& ankleFlags) {
  for (const auto& check : checks_) {
    if (!check)
      throw InvalidOperationError("RigBoneFlags::UpdateContacts: the rig checks have not run");
  }
  // These run before the contact tests, which read the new directions. Arms start at slot position
  // 1, so an arm slot needs at least four bones to be measured, a leg slot three.
  LegBendA = MeasureBendDirection(profile.GetJointSlot(JointType::LegA).get(), pose, 0, LegBendA);
  LegBendB = MeasureBendDirection(profile.GetJointSlot(JointType::LegB).get(), pose, 0, LegBendB);
  ArmBendA = MeasureBendDirection(profile.GetJointSlot(JointType::ArmA).get(), pose, 1, ArmBendA);
  ArmBendB = MeasureBendDirection(profile.GetJointSlot(JointType::ArmB).get(), pose, 1, ArmBendB);
  // The reference bone needs both legs bending upward and a knee needs its own leg not to, so this
  // method never sets the reference flag together with a knee flag.
  const bool kneesUp = LegBendA.y > 0.0f && LegBendB.y > 0.0f;

  auto low = [&](Check c) {
    return pose.GetGlobalMatrix(checks_[static_cast<size_t>(c)]->BoneIndex()).m13 <= ContactHeight;
  };
  // Recorded, with a short bone vector, and low; the height is read only when the rest holds.
  auto smallAndLow = [&](Check c) {
    const RigBoneCheck& check = *checks_[static_cast<size_t>(c)];
    return check.Recorded() &&
           check.BoneVector().sqrMagnitude() <= BoneVectorLimit * BoneVectorLimit && low(c);
  };
  // Recorded() has to come before low(): an unrecorded check may still hold the default index 0,
  // and the height read would be that of another bone.
  SetContact(AnkleA, ankleFlags && (*ankleFlags)[0] && checks_[AnkleA]->Recorded() && low(AnkleA));
  SetContact(AnkleB, ankleFlags && (*ankleFlags)[1] && checks_[AnkleB]->Recorded() && low(AnkleB));
  SetContact(Reference, smallAndLow(Reference) && kneesUp);
  SetContact(KneeA, smallAndLow(KneeA) && LegBendA.y <= 0.0f);
  SetContact(KneeB, smallAndLow(KneeB) && LegBendB.y <= 0.0f);
  SetContact(ElbowA, smallAndLow(ElbowA) && ArmBendA.y <= 0.0f);
  SetContact(ElbowB, smallAndLow(ElbowB) && ArmBendB.y <= 0.0f);
  SetContact(WristA, smallAndLow(WristA));
  SetContact(WristB, smallAndLow(WristB));
}

// The flags start false, so no limb counts as grounded until one has been set.
bool RigBoneFlags::IsLimbGrounded(int32_t limbType) const {
  switch (limbType) {
    case 1:
      return Contact(AnkleA);
    case 2:
      return Contact(AnkleB);
    case 4:
      return Contact(WristA);
    case 5:
      return Contact(WristB);
    default:
      return false;
  }
}

}  // namespace appweave
