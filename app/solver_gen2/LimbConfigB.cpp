#include "app/solver_gen2/LimbConfigB.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "app/foundation/Errors.h"
#include "app/solver_gen2/BindingDataB.h"
#include "app/solver_gen2/RigProfilePlainB.h"
#include "app/solver_gen2/RigProfileTablesB.h"

namespace appweave {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;
namespace data = binding_data_b;

namespace {

// A rest bone shorter than this (squared, units²) keeps the direction of the bone before it.
constexpr float kMinBoneLengthSq = 1e-5f;
// The fingertip lies this far (units) beyond the last finger joint along the last bone.
constexpr float kTipDistance = 0.018f;

}  // namespace

LimbConfigB::LimbConfigB(int32_t limbType) : limbType_(limbType) {
  // Until solver data arrives: no blend, no finger shaping, four zero gains.
  fingerCurve_.Repair();
}

void LimbConfigB::Skip(std::string reason) {
  skipWarning_ = std::string(data::kSkipPrefix) + std::to_string(limbType_) + reason;
}

bool LimbConfigB::BuildChains(const RigProfileTablesB& source, const RigProfilePlainB& target) {
  built_ = false;
  skipWarning_.clear();
  sourceProfile_ = nullptr;
  targetProfile_ = nullptr;
  sourceSlot_ = source.GetJointSlot(limbType_);
  targetSlot_ = target.GetJointSlot(limbType_);
  if (!sourceSlot_ || !targetSlot_ || sourceSlot_->BoneIndices().empty() || targetSlot_->BoneIndices().empty()) {
    // Nothing to transfer: built, unbound, skipped by the solve.
    built_ = true;
    return true;
  }
  sourceProfile_ = &source;
  targetProfile_ = &target;
  sourceRest_ = source.RestPose();
  targetRest_ = target.RestPose();
  if (!sourceRest_ || !targetRest_) throw InvalidOperationError("LimbConfigB::BuildChains: a profile is not set up");
  const auto s = sourceSlot_->BoneIndices();
  const auto t = targetSlot_->BoneIndices();
  sourceParent_ = source.Parents().at(static_cast<std::size_t>(s[0]));
  targetParent_ = target.Parents().at(static_cast<std::size_t>(t[0]));

  entryDepths_.clear();
  for (const JointMapEntry& entry : targetSlot_->Entries()) {
    entryDepths_.push_back(RigProfileTablesB::KeypointChainDepth(entry.keypoint));
  }
  built_ = true;
  restBendAxes_.clear();
  jointBendAxes_.clear();
  restBendSum_ = 0.0f;

  // The per-frame lists get their capacity now, so that no solve allocates.
  const std::size_t n = targetSlot_->Entries().size();
  for (auto* list : {&sourceRestRotations_, &sourceCurrentRotations_, &targetRestRotations_, &deltaRotations_}) {
    list->clear();
    list->reserve(n);
  }
  curlTargets_.clear();
  curlTargets_.reserve(s.size());

  const auto m = static_cast<int32_t>(s.size());
  for (const int32_t depth : entryDepths_) {
    if (depth < 0 || depth >= m) {
      Skip(std::string(data::kSkipDepth) + std::to_string(depth) + std::string(data::kSkipSuffix));
      return true;
    }
  }
  if (!IsFingerType(limbType_)) return true;
  if (m != 3) {
    Skip(std::string(data::kSkipFingerJoints) + std::to_string(m) + std::string(data::kSkipSuffix));
    return true;
  }
  BuildFingerFrame(source);
  return true;
}

void LimbConfigB::BuildFingerFrame(const RigProfileTablesB& source) {
  const PoseHierarchy& rest = *sourceRest_;
  const auto s = sourceSlot_->BoneIndices();
  const std::size_t m = s.size();
  const bool firstHand = IsFirstHandFingerType(limbType_);

  // D[j]: the rest direction from joint j to joint j + 1; the last joint repeats the one before
  // it, and a bone of no length keeps the previous direction (the hand's default first).
  std::array<Vector3, 3> directions{};
  Vector3 dir = firstHand ? Vector3::left : Vector3::right;
  Vector3 prev = rest.GlobalRef(s[0]).GetPosition();
  for (std::size_t j = 1; j < m; ++j) {
    const Vector3 p = rest.GlobalRef(s[j]).GetPosition();
    if ((p - prev).sqrMagnitude() > kMinBoneLengthSq) dir = Vector3::Normalize(p - prev);
    directions[j - 1] = dir;
    prev = p;
  }
  directions[m - 1] = dir;

  // Each joint bends about up x D[j], held in its parent's frame.
  const auto& parents = source.Parents();
  for (std::size_t j = 0; j < m; ++j) {
    const Vector3 axis = Vector3::Normalize(Vector3::Cross(Vector3::up, directions[j]));
    const int32_t parent = parents.at(static_cast<std::size_t>(s[j]));
    jointBendAxes_.push_back(rest.GetGlobalMatrix(parent).inverse().MultiplyVector(axis));
  }
  tipOffset_ = rest.GlobalRef(s[m - 1]).inverse().MultiplyVector(directions[m - 1] * kTipDistance);

  // The reference pose: the rest pose with the finger pose table's rotations on this finger.
  PoseHierarchy reference(rest);
  const auto& table = firstHand ? RigProfileTablesB::FingerPoseTableA() : RigProfileTablesB::FingerPoseTableB();
  const auto& row = table[static_cast<std::size_t>(FingerIndexOf(limbType_))];
  for (std::size_t j = 0; j < m; ++j) SetJointRotation(static_cast<int32_t>(j), reference, row[j]);
  reference.UpdateGlobalsFrom(s[0]);

  const FingerFrame frame = SolveFingerFrame(reference);
  for (const Quaternion& q : {frame.q0, frame.q1, frame.q2}) {
    float angle = 0.0f;
    Vector3 axis;
    q.ToAngleAxis(angle, axis);
    restBendSum_ += std::min(std::fabs(angle), 360.0f - std::fabs(angle));
    restBendAxes_.push_back(axis);
  }
}

void LimbConfigB::ApplySolverData(const SolverDataC2& data) {
  if (!data.ArmTwist || !data.Hands) {
    throw ArgumentMissingError("LimbConfigB::ApplySolverData: the solver data lacks its arm or hand record");
  }
  forearmBlend_ = *data.ArmTwist;
  fingerCurve_ = *data.Hands->Clone();
  fingerCurve_.Repair();
}

void LimbConfigB::SetJointRotation(int32_t j, PoseHierarchy& pose, Quaternion q) const {
  const int b = sourceSlot_->BoneIndices()[static_cast<std::size_t>(j)];
  const Matrix4x4& m = pose.LocalRef(b);
  pose.SetLocalMatrix(b, Matrix4x4::TRS(m.GetPosition(), q, m.lossyScale()));
}

void LimbConfigB::BlendJointRotation(int32_t j, PoseHierarchy& pose, float w, Quaternion q) const {
  const int b = sourceSlot_->BoneIndices()[static_cast<std::size_t>(j)];
  const Matrix4x4& m = pose.LocalRef(b);
  pose.SetLocalMatrix(b, Matrix4x4::TRS(m.GetPosition(), Quaternion::Slerp(m.rotation(), q, w), m.lossyScale()));
}

}  // namespace appweave
