/*
 * Transfers the root motion of a source rig to a target rig of other proportions. Setup must
 * succeed first: it binds the profiles and measures the ratios from their rest poses. In a frame,
 * PlaceRoot sets the root from the input pose, then ApplyLift offsets that result; both go through
 * WriteRoot, which turns a global matrix into the root's local one. The lift and its velocity
 * persist between frames until ResetLift or another Setup clears them.
 */
#include "app/ik/RootStageB.h"

#include <cmath>
#include <string>

#include "app/foundation/MatrixUtil.h"
#include "app/ik/RigProfileReadsB.h"
#include "app/ik/SolverHelperLiterals.h"
#include "platform/engine/math/Mathf.h"

namespace appweave {
namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;

// Heights and lengths below this count as zero for the ratios.
constexpr float kZero = 1e-6f;

// numerator / denominator, or 1 when either is zero or the quotient is not finite.
float SafeRatio(float numerator, float denominator) {
  // A tiny numerator also gives 1, so an unmeasured height or length means no scaling instead of
  // shrinking the motion to zero.
  if (std::fabs(numerator) <= kZero || std::fabs(denominator) <= kZero) return 1.0f;
  const float r = numerator / denominator;
  return std::isfinite(r) ? r : 1.0f;
}

// Rest distance between the slot's chain start and end bones, or its first and last bone when
// either entry is missing; 0 for a missing slot or fewer than two bones.
float ChainLength(const PoseHierarchy& rest, const JointSlot* slot) {
  if (slot == nullptr) return 0.0f;
  const auto bones = slot->BoneIndices();
  if (bones.size() < 2) return 0.0f;
  int32_t start = slot->Kind2Position();
  int32_t end = slot->Kind3Position();
  // With just one usable entry both are replaced, so the distance never mixes a marked end with a
  // fallback end.
  if (start < 0 || end < 0 || static_cast<size_t>(start) >= bones.size() || static_cast<size_t>(end) >= bones.size()) {
    start = 0;
    end = static_cast<int32_t>(bones.size()) - 1;
  }
  return Vector3::Distance(rest.GlobalRef(bones[static_cast<size_t>(start)]).GetPosition(),
                           rest.GlobalRef(bones[static_cast<size_t>(end)]).GetPosition());
}

}  // namespace

bool RootStageB::Setup(const RigProfileBaseB& source, const RigProfileBaseB& target,
                       std::vector<RigValidationIssueB>& issues) {
  // Checked before any member is written, so a refused target leaves an earlier binding intact.
  if (target.PelvisIndex() == -1) {
    issues.emplace_back(kNoRootIssue, nullptr, std::string(solver_helper_literals::kTargetWithoutRoot));
    return false;
  }
  const PoseHierarchy& sourceRest = profile_reads::RestPose(&source);
  const PoseHierarchy& targetRest = profile_reads::RestPose(&target);
  source_ = &source;
  target_ = &target;
  sourceRootHeight_ = sourceRest.GlobalRef(source.PelvisIndex()).m13;
  targetRootHeight_ = targetRest.GlobalRef(target.PelvisIndex()).m13;

  const auto sourceChain = source.GetJointSlot(1);
  auto targetChain = target.GetJointSlot(1);
  // Only the target falls back to joint type 2; the source is still measured on type 1.
  if (!targetChain || targetChain->BoneIndices().size() <= 1) targetChain = target.GetJointSlot(2);
  limbRatio_ = 1.0f;
  if (targetChain && targetChain->BoneIndices().size() >= 2) {
    const float sourceLength = ChainLength(sourceRest, sourceChain.get());
    const float targetLength = ChainLength(targetRest, targetChain.get());
    const bool measurable = std::fabs(sourceRootHeight_) > kZero && std::fabs(targetRootHeight_) > kZero &&
                            sourceLength > kZero && targetLength > kZero;
    // Each chain is compared with its own rig's root height, so overall size cancels out: target
    // 0.45 / 0.9 = 0.5 over source 0.4 / 1.0 = 0.4 gives 1.25.
    if (measurable) limbRatio_ = SafeRatio(targetLength / targetRootHeight_, sourceLength / sourceRootHeight_);
  }
  lift_ = 0.0f;
  liftVelocity_ = 0.0f;

  const int32_t end1 = FindLimbEndBone(1, target.GetJointSlot(1).get());
  if (end1 != -1) endHeight1_ = targetRest.GlobalRef(end1).m13;
  const int32_t end2 = FindLimbEndBone(2, target.GetJointSlot(2).get());
  if (end2 != -1) endHeight2_ = targetRest.GlobalRef(end2).m13;
  endBonesFound_ = end1 != -1 || end2 != -1;
  return true;
}

void RootStageB::ResetLift() {
  lift_ = 0.0f;
  liftVelocity_ = 0.0f;
}

float RootStageB::HeightRatio() const { return SafeRatio(targetRootHeight_, sourceRootHeight_); }

int32_t RootStageB::FindLimbEndBone(int32_t jointType, const JointSlot* slot) const {
  if (slot == nullptr || (jointType != 1 && jointType != 2)) return -1;
  if (target_ != nullptr) {
    const int32_t footEnd = jointType == 1 ? target_->FootEndIndexA() : target_->FootEndIndexB();
    if (footEnd != -1) return footEnd;
  }
  const auto bones = slot->BoneIndices();
  const int32_t end = slot->Kind3Position();
  if (end < 0 || static_cast<size_t>(end) >= bones.size()) return -1;
  return bones[static_cast<size_t>(end)];
}

CheckResult RootStageB::PlaceRoot(const PoseHierarchy& input, PoseHierarchy& work) {
  if (target_ == nullptr) throw InvalidOperationError("root stage: Setup has not bound the profiles");
  const int32_t sourceRoot = source_->PelvisIndex();
  const int32_t targetRoot = target_->PelvisIndex();
  const Matrix4x4& a = profile_reads::RestPose(source_).GlobalRef(sourceRoot);
  const Matrix4x4& b = input.GlobalRef(sourceRoot);
  // World-space turn of the source root from rest to input. Multiplied onto the left of the
  // target's rest rotation, it lets the two rigs rest in different orientations; an input in the
  // rest pose gives the identity.
  const Quaternion delta = b.rotation() * Quaternion::Inverse(a.rotation());

  // The vertical component is the input root's height itself, not its change.
  Vector3 offset = Vector3(b.m03 - a.m03, b.m13, b.m23 - a.m23) * HeightRatio();
  // Horizontal travel gets the limb ratio on top of the height ratio already in offset. The
  // position offsets are added after the scaling, so they stay unscaled.
  const float h = settings_.HorizontalScale * limbRatio_;
  offset.x = offset.x * h + settings_.PositionOffset.x;
  offset.y = offset.y * settings_.VerticalScale + settings_.PositionOffset.y;
  offset.z = offset.z * h + settings_.PositionOffset.z;

  const Matrix4x4& c = profile_reads::RestPose(target_).GlobalRef(targetRoot);
  // x and z add to the target's rest position, but y replaces it, since offset.y is already a full
  // height: source height 1.0, target 0.8 and input 0.9 give 0.72 with a vertical scale of 1 and
  // no offset.
  rootPosition_ = Vector3(c.m03 + offset.x, offset.y, c.m23 + offset.z);
  WriteRoot(work, Matrix4x4::TRS(rootPosition_, delta * c.rotation(), MatrixUtil::ExtractScale(c)));
  return CheckResult::Success();
}

CheckResult RootStageB::ApplyLift(const PoseHierarchy& /*input*/, PoseHierarchy& work, float dt, float liftTarget) {
  if (!settings_.LiftEnabled) return CheckResult::Success();
  if (target_ == nullptr) throw InvalidOperationError("root stage: Setup has not bound the profiles");
  const Matrix4x4 g = work.GlobalRef(target_->PelvisIndex());
  Vector3 p = g.GetPosition();

  // One critically damped step toward the target, without a speed limit. A frame without a
  // positive time step leaves the lift and its velocity as they are.
  if (dt > 0.0f) {
    // SmoothDamp updates liftVelocity_ in place, which carries the motion smoothly into the next
    // frame.
    lift_ = engine::Mathf::SmoothDamp(lift_, liftTarget, liftVelocity_, kLiftSmoothTime, engine::Mathf::Infinity, dt);
    liftTarget_ = liftTarget;
  }
  // Added to the root as it stands in work, so a second call without a new PlaceRoot would apply
  // the lift twice. The held lift still applies when dt is not positive.
  p.y += lift_;
  p += settings_.LiftOffset;

  Matrix4x4 lifted = g;
  MatrixUtil::SetTranslation(lifted, p);
  WriteRoot(work, lifted);
  return CheckResult::Success();
}

void RootStageB::WriteRoot(PoseHierarchy& work, const Matrix4x4& global) const {
  const int32_t root = target_->PelvisIndex();
  const int32_t parent = profile_reads::ParentOf(*target_, root);
  // The rest global stands in for the parent's global in work, so the root lands on the requested
  // matrix only while that parent keeps its rest transform.
  const Matrix4x4 p = parent == -1 ? Matrix4x4::identity : profile_reads::RestPose(target_).GlobalRef(parent);
  work.SetLocalMatrix(root, p.inverse() * global);
  work.UpdateGlobalsFrom(root);
}

}  // namespace appweave
