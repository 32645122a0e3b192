/*
 * Measures a source and a target rig in their rest poses and keeps, for one limb, the lengths,
 * ratios and directions that relate the two. Init resolves slots to bones and then derives the
 * measurements, adding foot, hip and segment lengths for a leg. Unusable input either ends Init
 * early with Valid still false, or is reported as an issue and replaced by a neutral value. Reset
 * clears the running state but not the measurements, so a restart needs no new Init. ApplyOptions
 * loads the settings separately.
 */
#include "app/pose/LimbSolveStateA.h"

#include <cmath>
#include <string>

#include "app/pose/PoseSetupTexts.h"
#include "app/pose/ProfileRestPose.h"

namespace appweave {
namespace {

using engine::Vector3;

// Below this a rest-pose measurement counts as zero (model units).
constexpr float kZeroLength = 1e-6f;

Vector3 PositionOf(const PoseHierarchy& pose, int bone) { return pose.GlobalRef(bone).GetPosition(); }

// Start and end may be equal. Such a chain passes here, measures zero length in Init and then gets
// the ratio of 1 along with an issue.
bool ChainIndicesUsable(const IJointSlot& slot) {
  const auto count = static_cast<int32_t>(slot.BoneIndices().size());
  const int32_t start = slot.ChainStartIndex();
  const int32_t end = slot.ChainEndIndex();
  return start >= 0 && end >= 0 && start < count && end < count;
}

}  // namespace

LimbSolveStateA::LimbSolveStateA(int32_t limbType) : LimbType(limbType) {}

void LimbSolveStateA::AddIssue(std::vector<RigValidationIssue>& issues, const char* text) const {
  issues.emplace_back(RigValidationIssue::kSolverSetup, nullptr,
                      std::string(text) + std::string(pose_texts::kLimbSuffix) + std::to_string(LimbType));
}

bool LimbSolveStateA::Init(RigProfileTables& source, RigProfilePlain& target,
                           std::vector<RigValidationIssue>& issues) {
  // The profiles are kept by address, so both must outlive this state; GetEndBoneIndex still reads
  // the target one later.
  SourceProfile = &source;
  TargetProfile = &target;
  // Clearing the flags first means a repeated Init that stops early cannot leave an earlier Valid
  // standing.
  Valid = false;
  Suspended = false;
  Initialised = false;
  SourceSlot = source.GetJointSlot(LimbType);
  TargetSlot = target.GetJointSlot(LimbType);
  // A target without a usable chain is not an error: no issue is added and Init returns true, but
  // Valid stays false. Callers must check Valid as well as the return value.
  if (TargetSlot->BoneIndices().size() < 2 || TargetSlot->ChainStartIndex() < 0 ||
      TargetSlot->ChainEndIndex() < 0) {
    Initialised = true;
    return true;
  }
  const auto targetBones = TargetSlot->BoneIndices();
  TargetUpperBone = targetBones[static_cast<size_t>(TargetSlot->ChainStartIndex())];
  TargetEndBone = targetBones[static_cast<size_t>(TargetSlot->ChainEndIndex())];
  if (!ChainIndicesUsable(*SourceSlot)) {
    AddIssue(issues, pose_texts::kSourceChainIncomplete);
    Initialised = true;
    return true;
  }
  const auto sourceBones = SourceSlot->BoneIndices();
  SourceUpperBone = sourceBones[static_cast<size_t>(SourceSlot->ChainStartIndex())];
  SourceEndBone = sourceBones[static_cast<size_t>(SourceSlot->ChainEndIndex())];
  // The one path that returns false. Initialised also stays false here, unlike in the two early
  // exits above.
  if (target.GetJointSlot(JointType::Trunk)->BoneIndices().empty()) return false;

  sourceRest_ = &ProfileRestPose(source);
  targetRest_ = &ProfileRestPose(target);
  const PoseHierarchy& sourceRest = *sourceRest_;
  const PoseHierarchy& targetRest = *targetRest_;

  if (IsLeg()) {
    RestDirection = Vector3(0.0f, -1.0f, 0.0f);
  } else if (LimbType == 4) {
    RestDirection = Vector3(-1.0f, 0.0f, 0.0f);
  } else if (LimbType == 5) {
    RestDirection = Vector3(1.0f, 0.0f, 0.0f);
  }
  if (IsLeg()) {
    int32_t t = LimbType == 1 ? target.ToeBoneA() : target.ToeBoneB();
    // Without a toe bone the height is taken from the end bone, the same fallback GetEndBoneIndex
    // uses.
    if (t == -1) t = TargetEndBone;
    if (t != -1) TargetEndHeight = PositionOf(targetRest, t).y;
  }

  SourceLimbLength = (PositionOf(sourceRest, SourceEndBone) - PositionOf(sourceRest, SourceUpperBone)).magnitude();
  // The floor of 0.001 keeps the target length positive, so the ratio below is never zero.
  TargetLimbLength = std::fmax(
      (PositionOf(targetRest, TargetEndBone) - PositionOf(targetRest, TargetUpperBone)).magnitude(), 0.001f);
  // A source limb without length has no scale to carry over: keep the source length (ratio 1).
  LimbLengthRatio = 1.0f;
  if (SourceLimbLength > kZeroLength) {
    // A target limb of 0.9 and a source limb of 0.6 give 1.5.
    LimbLengthRatio = TargetLimbLength / SourceLimbLength;
  } else {
    AddIssue(issues, pose_texts::kSourceLimbZero);
  }

  if (IsLeg()) {
    SourceToeBone = LimbType == 1 ? source.ToeBoneA() : source.ToeBoneB();
    const Vector3 foot = PositionOf(sourceRest, SourceToeBone) - PositionOf(sourceRest, SourceEndBone);
    // Height is left out, so a foot that slopes down to the toe counts only by its length on the
    // ground plane.
    SourceFootLength = std::sqrt(foot.x * foot.x + foot.z * foot.z);
    HasSourceFoot = SourceToeBone != -1 && SourceFootLength > kZeroLength;
    if (SourceToeBone != -1 && !HasSourceFoot) AddIssue(issues, pose_texts::kSourceFootZero);

    const JointType other = LimbType == 1 ? JointType::LegB : JointType::LegA;
    const auto targetOther = target.GetJointSlot(other);
    const auto sourceOther = source.GetJointSlot(other);
    if (targetOther->BoneIndices().size() >= 2 && targetOther->ChainStartIndex() >= 0 &&
        ChainIndicesUsable(*sourceOther)) {
      OppositeUpperBone = targetOther->BoneIndices()[static_cast<size_t>(targetOther->ChainStartIndex())];
      const int32_t sourceOtherUpper =
          sourceOther->BoneIndices()[static_cast<size_t>(sourceOther->ChainStartIndex())];
      const float ws = (PositionOf(sourceRest, SourceUpperBone) - PositionOf(sourceRest, sourceOtherUpper)).magnitude();
      const float wt = (PositionOf(targetRest, TargetUpperBone) - PositionOf(targetRest, OppositeUpperBone)).magnitude();
      // Half of what the source hip width, scaled to the target's leg length, exceeds the target's
      // own. With ws = 0.2, lengths 0.9 and 0.6, and wt = 0.2, the scaled width is 0.3 and the
      // margin 0.05. A target that is already wide enough gets zero.
      HipWidthMargin = SourceLimbLength > kZeroLength
                           ? std::fmax(0.0f, (ws * TargetLimbLength / SourceLimbLength - wt) * 0.5f)
                           : 0.0f;
    }

    // Split the target chain where its arc length is nearest half.
    const int32_t start = TargetSlot->ChainStartIndex();
    const int32_t end = TargetSlot->ChainEndIndex();
    const int32_t n = end - start + 1;
    // A split needs an interior bone. With only two bones in the chain both segment lengths keep
    // their previous values.
    if (n >= 3) {
      std::vector<float> cum(static_cast<size_t>(n), 0.0f);
      for (int32_t j = 1; j < n; ++j) {
        cum[static_cast<size_t>(j)] =
            cum[static_cast<size_t>(j - 1)] +
            (PositionOf(targetRest, targetBones[static_cast<size_t>(start + j - 1)]) -
             PositionOf(targetRest, targetBones[static_cast<size_t>(start + j)]))
                .magnitude();
      }
      const float total = cum.back();
      int32_t split = 1;
      // Segments of 0.1, 0.4 and 0.5 accumulate to 0.1, 0.5 and 1.0, so the split moves from 1 to
      // 2. The strict comparison keeps the earlier bone on a tie.
      for (int32_t k = 2; k <= n - 2; ++k) {
        if (std::fabs(cum[static_cast<size_t>(k)] - total * 0.5f) <
            std::fabs(cum[static_cast<size_t>(split)] - total * 0.5f)) {
          split = k;
        }
      }
      UpperChainLength = cum[static_cast<size_t>(split)];
      // Taken as the remainder, so the two parts add up to the whole arc length, bends included.
      LowerChainLength = total - UpperChainLength;
    }
  }

  const Vector3 a = PositionOf(sourceRest, source.TrunkRootBone());
  const Vector3 b = PositionOf(targetRest, target.TrunkRootBone());
  SourceRootGround = Vector3(a.x, 0.0f, a.z);
  TargetRootGround = Vector3(b.x, 0.0f, b.z);
  SourceRootHeight = a.y;
  TargetRootHeight = b.y;
  // The test uses the magnitude but the ratio keeps its sign, so roots on opposite sides of height
  // zero give a negative ratio.
  if (std::fabs(a.y) > kZeroLength) {
    RootHeightRatio = b.y / a.y;
  } else {
    RootHeightRatio = 1.0f;
    AddIssue(issues, pose_texts::kSourceRootZero);
  }

  Reset();
  Valid = true;
  Initialised = true;
  return true;
}

// FirstFrame goes back to true because the zeroed positions and velocities are placeholders, not a
// real previous frame.
void LimbSolveStateA::Reset() {
  PlantCandidate = false;
  Planted = false;
  StillPhase = false;
  FirstFrame = true;
  StillMinHeight = 0.0f;
  FloorDepth = 0.0f;
  PlantOutput = PlantOutputVelocity = PlantAnchor = PreviousEndPoint = Vector3::zero;
  SpringOffset = SpringOffsetVelocity = LastDirection = Vector3::zero;
  BendAxis.Clear();
  PlantBendAxis.Clear();
}

void LimbSolveStateA::ApplyOptions(const SolverDataCParams& params) {
  Options.CopyFrom(params);
  // Set after the copy, which could otherwise replace the leg's tighter tolerance with the one
  // from params.
  if (IsLeg()) Options.ChainSettings->Tolerance = 0.0001f;
}

// Returns -1 for a limb that is not a leg, or before Init has stored a target profile.
int32_t LimbSolveStateA::GetEndBoneIndex() const {
  if (!IsLeg() || TargetProfile == nullptr) return -1;
  const int32_t toe = LimbType == 1 ? TargetProfile->ToeBoneA() : TargetProfile->ToeBoneB();
  return toe == -1 ? TargetEndBone : toe;
}

// Law of cosines: the straight distance between the chain's ends when its two parts meet at this
// inner angle. Parts of 3 and 4 reach 5 at 90 degrees and 7 at 180, fully stretched.
float LimbSolveStateA::ReachAtAngle(float angleDeg) const {
  const float U = UpperChainLength;
  const float W = LowerChainLength;
  return std::sqrt(U * U + W * W - 2.0f * U * W * std::cos(angleDeg * 0.017453292f));
}

}  // namespace appweave
