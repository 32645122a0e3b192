/*
 * Turns the source root's motion into a target root pose and then adds a smoothed lift to it.
 * Setup stores both profile views and measures the height and leg ratios, so it must succeed
 * before the other steps, which dereference those views. AlignRoot writes the root from scratch,
 * while ApplyRootLift adds to whatever root the work pose holds. Both write through SetRootGlobal.
 * Running the lift twice without a new alignment would therefore add it twice.
 */
#include "app/solver_gen1/RootAlignerA.h"

#include <cmath>
#include <string>

#include "app/foundation/MatrixUtil.h"
#include "app/solver_gen1/Gen1Texts.h"
#include "platform/engine/math/Mathf.h"

namespace appweave {
namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;

constexpr float kZero = 1e-6f;

// Length of a leg slot between its chain start and end entries (first and last bone when the
// target lacks them).
float LegLength(const IChainProfileView& view, int32_t type, bool fallBackToEnds) {
  const auto bones = view.SlotBones(type);
  int32_t start = view.SlotChainStart(type);
  int32_t end = view.SlotChainEnd(type);
  if ((start < 0 || end < 0) && fallBackToEnds) {
    start = 0;
    end = static_cast<int32_t>(bones.size()) - 1;
  }
  // Zero stands for a leg that can't be measured; Setup then keeps the limb ratio at 1 and reports
  // an issue.
  if (start < 0 || end < 0 || static_cast<size_t>(start) >= bones.size() || static_cast<size_t>(end) >= bones.size()) {
    return 0.0f;
  }
  const PoseHierarchy& rest = view.RestPose();
  return (rest.GlobalRef(bones[static_cast<size_t>(end)]).GetPosition() -
          rest.GlobalRef(bones[static_cast<size_t>(start)]).GetPosition())
      .magnitude();
}

}  // namespace

RootAlignSettingsA RootAlignSettingsA::From(const SolverDataCTransform& data) {
  return RootAlignSettingsA{data.FactorA, data.FactorB, data.Switch,  data.OffsetA,
                            data.OffsetB, data.FactorC, data.FactorD, data.OffsetC};
}

bool RootAlignerA::Setup(const IChainProfileView& source, const IChainProfileView& target,
                         std::vector<RigValidationIssue>& issues) {
  if (target.RootBone() == -1) {
    issues.emplace_back(RigValidationIssue::kSolverSetup, nullptr, std::string(gen1_texts::kTargetWithoutRoot));
    return false;
  }
  source_ = &source;
  target_ = &target;
  sourceRootHeight_ = source.RestPose().GlobalRef(source.RootBone()).GetPosition().y;
  targetRootHeight_ = target.RestPose().GlobalRef(target.RootBone()).GetPosition().y;
  const bool heightsUsable = std::fabs(sourceRootHeight_) > kZero && std::fabs(targetRootHeight_) > kZero;
  // Only the source height is a divisor, so it alone decides between quotient and 1. A source root
  // at 1.0 and a target root at 0.8 give 0.8.
  heightRatio_ = std::fabs(sourceRootHeight_) > kZero ? targetRootHeight_ / sourceRootHeight_ : 1.0f;
  if (!heightsUsable) {
    issues.emplace_back(RigValidationIssue::kSolverSetup, nullptr, std::string(gen1_texts::kRootHeightZero));
  }

  // Slot 1 supplies the target leg unless it holds at most one bone, when slot 2 takes over. The
  // source is measured on slot 1 in either case.
  const int32_t targetLeg = target.SlotBones(1).size() <= 1 ? 2 : 1;
  limbRatio_ = 1.0f;
  if (target.SlotBones(targetLeg).size() > 1) {
    const float sourceLength = LegLength(source, 1, false);
    const float targetLength = LegLength(target, targetLeg, true);
    if (heightsUsable && sourceLength > kZero && targetLength > kZero) {
      // Compares leg length per unit of root height. Target 0.6 / 0.8 = 0.75 against source 0.5 /
      // 1.0 = 0.5 gives 1.5.
      limbRatio_ = (targetLength / targetRootHeight_) / (sourceLength / sourceRootHeight_);
    } else {
      issues.emplace_back(RigValidationIssue::kSolverSetup, nullptr, std::string(gen1_texts::kLegLengthZero));
    }
  }
  lift_ = 0.0f;
  liftVelocity_ = 0.0f;
  return true;
}

void RootAlignerA::SetRootGlobal(PoseHierarchy& work, const Matrix4x4& global) const {
  const int32_t root = target_->RootBone();
  // The root's local is taken against its parent's bound pose, so the root keeps whatever move
  // the solve gave that parent.
  const Matrix4x4& P = target_->RestPose().GlobalRef(target_->ParentOf(root));
  work.SetLocalMatrix(root, P.inverse() * global);
  work.UpdateGlobalsFrom(root);
}

CheckResult RootAlignerA::AlignRoot(const PoseHierarchy& pose, PoseHierarchy& work, bool, float) {
  const int32_t sourceRoot = source_->RootBone();
  const Matrix4x4& Ms = source_->RestPose().GlobalRef(sourceRoot);
  const Matrix4x4& Mi = pose.GlobalRef(sourceRoot);
  // The turn from source rest to input in global space. Multiplied in front of the target's own
  // rest rotation below, it carries the motion over even when the two roots rest in different
  // orientations.
  const Quaternion delta = Mi.rotation() * Quaternion::Inverse(Ms.rotation());
  const float k = heightRatio_;
  const Vector3 pi = Mi.GetPosition();
  const Vector3 ps = Ms.GetPosition();
  const float h = settings_.horizontalScale * limbRatio_;
  // Sideways motion is a displacement from the source rest position, added to the target's rest
  // position. With k = 0.8 and h = 1.5, a move of 1.0 becomes 1.2.
  const float ox = (pi.x - ps.x) * k * h + settings_.rootOffset.x;
  // Height is absolute, not a displacement: an input root at 1.0 with k = 0.8 lands at 0.8. That
  // is why pt.y isn't added below.
  const float oy = pi.y * k * settings_.verticalScale + settings_.rootOffset.y;
  const float oz = (pi.z - ps.z) * k * h + settings_.rootOffset.z;
  const Matrix4x4& Mt = target_->RestPose().GlobalRef(target_->RootBone());
  const Vector3 pt = Mt.GetPosition();
  SetRootGlobal(work, Matrix4x4::TRS(Vector3(pt.x + ox, oy, pt.z + oz), delta * Mt.rotation(),
                                     MatrixUtil::ExtractScale(Mt)));
  return CheckResult::Success();
}

CheckResult RootAlignerA::ApplyRootLift(const PoseHierarchy&, PoseHierarchy& work, float dt, float liftTarget) {
  if (!settings_.liftEnabled) return CheckResult::Success();
  // A copy, since the translation is edited here before SetRootGlobal writes the work pose.
  Matrix4x4 M = work.GlobalRef(target_->RootBone());
  if (dt > 0.0f) {
    lift_ = engine::Mathf::SmoothDamp(lift_, liftTarget, liftVelocity_, 0.15f, engine::Mathf::Infinity, dt);
  }
  MatrixUtil::SetTranslation(M, M.GetPosition() + Vector3(settings_.liftOffset.x, lift_ + settings_.liftOffset.y,
                                                          settings_.liftOffset.z));
  SetRootGlobal(work, M);
  return CheckResult::Success();
}

}  // namespace appweave
