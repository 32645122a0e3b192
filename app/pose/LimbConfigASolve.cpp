// LimbConfigA::SolveLimb: the per-frame transfer of one chain's change from rest, with the arm's
// forearm twist alignment and the first finger's swing-twist weighting.
#include "app/foundation/Errors.h"
#include "app/foundation/MatrixUtil.h"
#include "app/pose/LimbConfigA.h"
#include "app/pose/LimbKinematics.h"
#include "app/pose/PoseSolverKinematics.h"
#include "platform/engine/math/Mathf.h"

namespace appweave {
namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;

}  // namespace

void LimbConfigA::SolveLimb(PoseHierarchy& source, PoseHierarchy& target) {
  if (!isBuilt_) return;
  const auto S = tablesSlot_->BoneIndices();
  const auto T = plainSlot_->BoneIndices();
  const auto E = plainSlot_->Entries();
  if (S.empty() || T.empty() || E.empty() || !canTransfer_) return;
  auto& restSource = work_[RestSource];
  auto& currentSource = work_[CurrentSource];
  auto& restTarget = work_[RestTarget];
  auto& deltas = work_[Delta];
  restSource.clear();
  currentSource.clear();
  restTarget.clear();
  deltas.clear();

  if (IsFingerType(limbType_) && !IsFirstFinger(limbType_)) {
    ShapeFinger(source);
  } else if (limbType_ == 4 || limbType_ == 5) {
    AlignForearmTwist(source);
  }

  const PoseHierarchy& RT = *tablesRest_;
  const PoseHierarchy& RP = *plainRest_;
  const auto sourceCount = S.size();
  for (size_t i = 0; i < E.size(); ++i) {
    const auto k = static_cast<size_t>(entryDepths_[i]);
    const int b0 = S[k];
    const int b1 = k + 1 < sourceCount ? S[k + 1] : b0;
    const float w = E[i].weight;
    restSource.push_back(Quaternion::Slerp(RT.GlobalRef(b0).rotation(), RT.GlobalRef(b1).rotation(), w));
    restTarget.push_back(RP.GlobalRef(T[i]).rotation());
    currentSource.push_back(
        Quaternion::Slerp(source.GlobalRef(b0).rotation(), source.GlobalRef(b1).rotation(), w));
  }

  const int p = tablesProfile_->ParentIndices()[static_cast<size_t>(S[0])];
  const Quaternion Prs = RT.GlobalRef(p).rotation();
  const Quaternion Pcs = source.GlobalRef(p).rotation();
  PoseSolverKinematics::PremultiplyAll(restSource, Quaternion::Inverse(Prs));
  PoseSolverKinematics::PremultiplyAll(currentSource, Quaternion::Inverse(Pcs));

  const bool firstFinger = IsFirstFinger(limbType_);
  for (size_t j = 0; j < restSource.size(); ++j) {
    Quaternion D = currentSource[j] * Quaternion::Inverse(restSource[j]);
    if (firstFinger && entryDepths_[j] == 0) D = WeightFirstFinger(D, E[j].weight, Prs);
    deltas.push_back(D);
  }

  const int q = plainProfile_->ParentIndices()[static_cast<size_t>(T[0])];
  const Quaternion Prp = RP.GlobalRef(q).rotation();
  const Quaternion X = Quaternion::Inverse(Prs) * Prp;
  const Quaternion Xinv = Quaternion::Inverse(X);
  PoseSolverKinematics::PremultiplyAll(restTarget, Quaternion::Inverse(Prp));

  // The source change, turned from the source parent's rest frame into the target parent's rest
  // frame, applied to each target bone's rest rotation: Q_j is bone j's rotation relative to the
  // chain parent. A bone whose parent is an earlier bone of the chain gets it relative to that
  // bone's new rotation, so a rigid turn of the chain turns every bone once (and a rest input
  // leaves every bone at rest).
  auto& chainRotations = work_[RestTarget];
  for (size_t j = 0; j < restSource.size(); ++j) {
    chainRotations[j] = Xinv * deltas[j] * X * restTarget[j];
  }
  const auto& parents = plainProfile_->ParentIndices();
  for (size_t j = chainRotations.size(); j-- > 0;) {
    const int b = T[j];
    Quaternion local = chainRotations[j];
    const int parent = parents[static_cast<size_t>(b)];
    for (size_t k = 0; k < j; ++k) {
      if (T[k] == parent) {
        local = Quaternion::Inverse(chainRotations[k]) * local;
        break;
      }
    }
    const Matrix4x4& L = target.LocalRef(b);
    target.SetLocalMatrix(b, Matrix4x4::TRS(L.GetPosition(), local, MatrixUtil::ExtractScale(L)));
  }
}

void LimbConfigA::AlignForearmTwist(PoseHierarchy& source) const {
  if (!dataPartA_) throw InvalidOperationError("LimbConfigA: solver data not applied");
  const float w = limbType_ == 4 ? dataPartA_->twistWeightA : dataPartA_->twistWeightB;
  const auto S = tablesSlot_->BoneIndices();
  const auto entries = tablesSlot_->Entries();
  // Positions 1-3 are upper arm, forearm and hand only in a chain that starts at its clavicle.
  if (w == 0.0f || S.size() < 4 || entries.empty() || entries[0].kind != JointEntryKind::ParentPoint) return;
  // The hand keeps its global matrix (the finger records read it concurrently).
  LimbKinematics::AlignForearmTwist(source, S[1], S[2], S[3], w);
}

Quaternion LimbConfigA::WeightFirstFinger(Quaternion d, float weight, Quaternion restParent) const {
  if (!dataPartB_) throw InvalidOperationError("LimbConfigA: solver data not applied");
  const float w = engine::Mathf::Clamp01(weight);
  const bool handA = limbType_ == 7;
  const float keepTwist = handA ? dataPartB_->firstFingerTwistKeepA : dataPartB_->firstFingerTwistKeepB;
  const float keepSwing = handA ? dataPartB_->firstFingerSwingKeepA : dataPartB_->firstFingerSwingKeepB;
  const Vector3 axis = Quaternion::Inverse(restParent) * Vector3::up;
  const Quaternion tw = PoseSolverKinematics::NormalizedTwistAbout(d, axis);
  const Quaternion sw = d * Quaternion::Inverse(tw);
  return Quaternion::Slerp(Quaternion::identity, sw, keepSwing + (1.0f - keepSwing) * w) *
         Quaternion::Slerp(Quaternion::identity, tw, keepTwist + (1.0f - keepTwist) * w);
}

}  // namespace appweave
