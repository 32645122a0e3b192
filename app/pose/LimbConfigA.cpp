#include "app/pose/LimbConfigA.h"

#include <cmath>
#include <string>

#include "app/foundation/Errors.h"
#include "app/pose/LimbKinematics.h"
#include "app/pose/PoseSetupTexts.h"
#include "app/pose/ProfileRestPose.h"
#include "app/pose/SolverDataC.h"
#include "platform/engine/base/Debug.h"

namespace appweave {
namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;

// v in the frame of bone b of pose: the upper 3x3 of inverse(global(b)) applied to v (b = -1:
// model space).
Vector3 InFrameOf(const PoseHierarchy& pose, int b, Vector3 v) {
  return pose.GlobalRef(b).inverse().MultiplyVector(v);
}

int ParentOf(const RigProfileBase& profile, int bone) {
  return profile.ParentIndices().at(static_cast<size_t>(bone));
}

// Segment directions of a chain in a pose: one per bone, the last repeated; a segment whose
// squared length is at most 1e-5 keeps the previous direction (d0 before the first).
void ChainDirections(std::span<const int32_t> bones, const PoseHierarchy& pose, Vector3 d0,
                     std::vector<Vector3>& out) {
  out.clear();
  Vector3 prev = pose.GlobalRef(bones[0]).GetPosition();
  Vector3 dir = d0;
  for (size_t i = 1; i < bones.size(); ++i) {
    const Vector3 pos = pose.GlobalRef(bones[i]).GetPosition();
    const Vector3 delta = pos - prev;
    prev = pos;
    if (delta.sqrMagnitude() > 1e-5f) dir = delta.normalized();
    out.push_back(dir);
  }
  out.push_back(dir);
}

}  // namespace

LimbConfigA::LimbConfigA(int32_t limbType) : limbType_(limbType) {}

bool LimbConfigA::BuildChains(RigProfileTables& tables, RigProfilePlain& plain) {
  isBuilt_ = false;
  tablesSlot_ = tables.GetJointSlot(limbType_);
  plainSlot_ = plain.GetJointSlot(limbType_);
  if (!tablesSlot_ || !plainSlot_) throw ArgumentMissingError("LimbConfigA: profile without a slot");
  if (tablesSlot_->BoneIndices().empty() || plainSlot_->BoneIndices().empty()) {
    isBuilt_ = true;
    return true;
  }
  tablesProfile_ = &tables;
  plainProfile_ = &plain;
  tablesRest_ = &ProfileRestPose(tables);
  plainRest_ = &ProfileRestPose(plain);

  entryDepths_.clear();
  for (const JointMapEntry& entry : plainSlot_->Entries()) {
    entryDepths_.push_back(RigProfileTables::KeypointChainDepth(entry.keypoint));
  }
  isBuilt_ = true;
  tipOffset_ = Vector3::zero;
  entryDirections_.clear();
  plainRootDirections_.clear();
  plainLocalDirections_.clear();
  restAxes_.clear();
  bendAxes_.clear();
  restAngleSum_ = 0.0f;
  fingerRest_ = false;

  // The transfer reads source bones at the depths and one target bone per entry: a record whose
  // plain entries name depths the source chain lacks would read outside it every frame.
  const auto sourceCount = static_cast<int32_t>(tablesSlot_->BoneIndices().size());
  canTransfer_ = plainSlot_->BoneIndices().size() >= entryDepths_.size();
  for (const int32_t depth : entryDepths_) {
    if (depth < 0 || depth >= sourceCount) canTransfer_ = false;
  }
  if (!canTransfer_) {
    engine::Debug::LogWarning(std::string(pose_texts::kChainDepthsDoNotFit) + std::to_string(limbType_));
  }

  if (!IsFingerType(limbType_)) return true;
  if (sourceCount != 3) {
    engine::Debug::LogWarning(std::string(pose_texts::kFingerNotThreeBones) + std::to_string(limbType_));
    return true;
  }
  PrecomputeFinger(*tablesRest_, *plainRest_);
  return true;
}

void LimbConfigA::PrecomputeFinger(const PoseHierarchy& tablesRest, const PoseHierarchy& plainRest) {
  const auto B = plainSlot_->BoneIndices();
  const auto A = tablesSlot_->BoneIndices();
  const Vector3 d0 = IsFirstHandFinger(limbType_) ? Vector3(-1.0f, 0.0f, 0.0f) : Vector3(1.0f, 0.0f, 0.0f);

  // Plain chain directions: each in the frame of its own bone's parent, and all in the frame of the
  // chain parent.
  ChainDirections(B, plainRest, d0, plainRootDirections_);
  const int chainParent = ParentOf(*plainProfile_, B[0]);
  for (size_t i = 0; i < B.size(); ++i) {
    const Vector3 v = plainRootDirections_[i];
    plainLocalDirections_.push_back(InFrameOf(plainRest, ParentOf(*plainProfile_, B[i]), v));
    plainRootDirections_[i] = InFrameOf(plainRest, chainParent, v);
  }

  std::vector<Vector3> T;
  ChainDirections(A, tablesRest, d0, T);
  for (size_t i = 0; i < A.size(); ++i) {
    const Vector3 c = Vector3::Cross(Vector3::up, T[i]).normalized();
    bendAxes_.push_back(InFrameOf(tablesRest, ParentOf(*tablesProfile_, A[i]), c));
  }
  // The tip sits 1.8 cm beyond the last bone along the last segment.
  tipOffset_ = InFrameOf(tablesRest, A.back(), T.back() * 0.018f);

  // The rest correction of the curled reference pose gives the rest axes and their angle sum.
  PoseHierarchy W(tablesRest);
  const FingerRotationTable& table = IsFirstHandFinger(limbType_) ? RigProfileTables::CurledFingersA()
                                                                  : RigProfileTables::CurledFingersB();
  const auto& row = table[static_cast<size_t>(FingerIndex(limbType_))];
  for (size_t j = 0; j < A.size(); ++j) SetJointLocalRotation(static_cast<int>(j), W, row[j]);
  W.UpdateGlobalsFrom(A[0]);
  fingerRest_ = true;  // ComputeFingerRest needs the bend axes and tip offset set above
  Quaternion Q[3];
  float bend1 = 0.0f;
  float bend2 = 0.0f;
  ComputeFingerRest(W, Q[0], Q[1], Q[2], bend1, bend2);
  for (const Quaternion& q : Q) {
    float angle = 0.0f;
    Vector3 axis;
    q.ToAngleAxis(angle, axis);
    restAngleSum_ += std::fmin(std::fabs(angle), 360.0f - std::fabs(angle));
    restAxes_.push_back(axis);
  }

  const int tablesParent = ParentOf(*tablesProfile_, A[0]);
  for (Vector3& t : T) t = InFrameOf(tablesRest, tablesParent, t);
  const auto entries = plainSlot_->Entries();
  for (size_t m = 0; m < entries.size(); ++m) {
    const auto k = static_cast<size_t>(entryDepths_[m]);
    const size_t k2 = k + 1 < T.size() ? k + 1 : k;
    entryDirections_.push_back(Vector3::Slerp(T.at(k), T.at(k2), entries[m].weight));
  }
}

void LimbConfigA::SetJointLocalRotation(int j, PoseHierarchy& pose, Quaternion rotation) const {
  const int b = tablesSlot_->BoneIndices()[static_cast<size_t>(j)];
  const Matrix4x4& L = pose.LocalRef(b);
  pose.SetLocalMatrix(b, Matrix4x4::TRS(L.GetPosition(), rotation, L.lossyScale()));
}

void LimbConfigA::BlendJointLocalRotation(int j, PoseHierarchy& pose, float t, Quaternion target) const {
  const auto bones = tablesSlot_->BoneIndices();
  if (j < 0 || static_cast<size_t>(j) >= bones.size()) {
    throw IndexError("LimbConfigA: chain position " + std::to_string(j) + " outside the chain");
  }
  const int b = bones[static_cast<size_t>(j)];
  const Matrix4x4& L = pose.LocalRef(b);
  pose.SetLocalMatrix(b, Matrix4x4::TRS(L.GetPosition(), Quaternion::Slerp(L.rotation(), target, t),
                                        L.lossyScale()));
}

void LimbConfigA::ApplySolverData(const SolverDataC& data) {
  if (!data.ArmTwist || !data.Hands) throw ArgumentMissingError("LimbConfigA: solver data part missing");
  dataPartA_ = data.ArmTwist->Clone();
  dataPartB_ = data.Hands->Clone();
}

}  // namespace appweave
