#include "app/ik/SplineChainSolverB.h"

#include <string>

#include "app/foundation/Errors.h"
#include "app/foundation/MatrixUtil.h"
#include "app/ik/RigProfileReadsB.h"
#include "app/ik/SolverHelperLiterals.h"
#include "app/pose/ChainTarget.h"
#include "app/pose/IterativeChainSolver.h"
#include "platform/engine/render/Gizmos.h"

namespace appweave {
namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;

void DrawCurve(const BezierSegment& curve, engine::Color color) {
  const engine::Color saved = engine::Gizmos::color();
  engine::Gizmos::SetColor(color);
  Vector3 previous = curve.Evaluate(0.0f);
  for (int i = 1; i < SplineChainSolverB::kDebugSamples; ++i) {
    const Vector3 next = curve.Evaluate(static_cast<float>(i) / static_cast<float>(SplineChainSolverB::kDebugSamples - 1));
    engine::Gizmos::DrawLine(previous, next);
    previous = next;
  }
  engine::Gizmos::SetColor(saved);
}

}  // namespace

bool SplineChainSolverB::Build(const RigProfileBaseB& profile) {
  built_ = false;
  rootBone_ = -1;
  endBone_ = -1;
  chain_.clear();
  const auto slot = profile.GetJointSlot(3);
  if (!slot) throw ArgumentMissingError("spline chain solver: the profile has no slot of joint type 3");
  const auto bones = slot->BoneIndices();
  chain_.assign(bones.begin(), bones.end());
  profile_ = &profile;
  rootBone_ = profile.PelvisIndex();
  const size_t n = chain_.size();
  if (n < 2) {
    built_ = true;
    return true;
  }

  const PoseHierarchy& rest = profile_reads::RestPose(&profile);
  const Vector3 first = rest.GlobalRef(chain_.front()).GetPosition();
  const Vector3 last = rest.GlobalRef(chain_.back()).GetPosition();
  float total = 0.0f;
  for (size_t i = 1; i < n; ++i) {
    total += Vector3::Distance(rest.GlobalRef(chain_[i - 1]).GetPosition(), rest.GlobalRef(chain_[i]).GetPosition());
  }

  // One frame for both ends: y along the chain, z across it and the world x axis.
  const Vector3 dir = (last - first).normalized();
  const Quaternion frame = Quaternion::LookRotation(Vector3::Cross(Vector3::right, dir).normalized(), dir);
  startOffset_ = rest.GlobalRef(chain_.front()).inverse() * Matrix4x4::TRS(first, frame, Vector3::one);
  endOffset_ = rest.GlobalRef(chain_.back()).inverse() * Matrix4x4::TRS(last, frame, Vector3::one);

  // Normalised arc length per bone; a chain of zero length has no extent to share out: all 0.
  arcParameters_.clear();
  arcParameters_.push_back(0.0f);
  float running = 0.0f;
  for (size_t i = 1; i < n; ++i) {
    running += Vector3::Distance(rest.GlobalRef(chain_[i - 1]).GetPosition(), rest.GlobalRef(chain_[i]).GetPosition());
    arcParameters_.push_back(total > 0.0f ? running / total : 0.0f);
  }

  endBone_ = chain_.back();
  chainSolveList_.Clear();
  solvedGlobals_.reserve(n);
  curveOffsets_.reserve(n);
  restLength_ = Vector3::Distance(first, last);
  built_ = true;
  return true;
}

void SplineChainSolverB::ApplySettings(const SolverDataC2Scalar& data) {
  settings_.TangentScale = data.Value;
  settings_.ChainSettings = SolverSettings{};
}

bool SplineChainSolverB::CanSolve() const {
  // The chain as built must have two bones too: its arc parameters were measured then.
  if (!built_ || profile_ == nullptr || chain_.size() < 2) return false;
  const auto slot = profile_->GetJointSlot(3);
  return slot && slot->BoneIndices().size() > 1;
}

Matrix4x4 SplineChainSolverB::ParentGlobal(const PoseHierarchy& pose, int32_t bone) const {
  const int32_t parent = profile_reads::ParentOf(*profile_, bone);
  return parent == -1 ? Matrix4x4::identity : pose.GlobalRef(parent);
}

void SplineChainSolverB::WriteBone(PoseHierarchy& pose, size_t i, const Matrix4x4& local) const {
  const int32_t bone = chain_[i];
  pose.SetLocalMatrix(bone, local);
  // The next chain bone's branch is brought up to date when that bone is written.
  if (i + 1 < chain_.size() && chain_[i + 1] != -1) {
    pose.VisitDescendants(bone, chain_[i + 1]);
  } else {
    pose.UpdateGlobalsFrom(bone);
  }
}

void SplineChainSolverB::Solve(PoseHierarchy& pose, Vector3 targetPosition, Quaternion targetRotation,
                               Vector3 startPositionOffset, Vector3 startRotationOffset) {
  if (!CanSolve()) return;
  if (!settings_.ChainSettings) throw InvalidOperationError(std::string(solver_helper_literals::kNoSplineSettings));
  const size_t n = chain_.size();

  // 1. The iterative solve on a snapshot of the chain's globals; each bone takes its solved
  // rotation and keeps its local position and scale.
  solvedGlobals_.clear();
  for (const int32_t bone : chain_) solvedGlobals_.push_back(pose.GlobalRef(bone));
  IterativeChainSolver::Solve(chainSolveList_, solvedGlobals_, ChainTarget(targetPosition, targetRotation),
                              *settings_.ChainSettings);
  for (size_t i = 0; i < n; ++i) {
    const Quaternion parentRotation = MatrixUtil::ExtractRotation(ParentGlobal(pose, chain_[i]));
    const Quaternion rotation = Quaternion::Inverse(parentRotation) * MatrixUtil::ExtractRotation(solvedGlobals_[i]);
    const Matrix4x4& local = pose.LocalRef(chain_[i]);
    WriteBone(pose, i, Matrix4x4::TRS(local.GetPosition(), rotation, MatrixUtil::ExtractScale(local)));
  }

  // 2. End frames of the solved chain, and the start frame moved by the offsets in the first
  // bone's own frame.
  const Matrix4x4 first = pose.GlobalRef(chain_.front());
  const Matrix4x4 s = first * startOffset_;
  const Matrix4x4 e = pose.GlobalRef(chain_.back()) * endOffset_;
  const Matrix4x4& r0 = profile_reads::RestPose(profile_).GlobalRef(chain_.front());
  const Quaternion q0 = r0.rotation();
  const Matrix4x4 t0 = Matrix4x4::TRS(r0.GetPosition() + q0 * startPositionOffset,
                                      q0 * Quaternion::Euler(startRotationOffset), r0.lossyScale());
  const Matrix4x4 u = first * (r0.inverse() * t0) * startOffset_;

  // A zero rest length has no tangent scale to measure: straight curves.
  const auto tangentLength = [&](const Matrix4x4& from) {
    if (!(restLength_ > 0.0f)) return 0.0f;
    return Vector3::Distance(from.GetPosition(), e.GetPosition()) / restLength_ * settings_.TangentScale;
  };
  curve1_.emplace(s.GetPosition(), MatrixUtil::AxisY(s), e.GetPosition(), MatrixUtil::AxisY(e), tangentLength(s));
  curve2_.emplace(u.GetPosition(), MatrixUtil::AxisY(u), e.GetPosition(), MatrixUtil::AxisY(e), tangentLength(u));

  // 3. Take the chain apart along curve 1 and put it together along curve 2.
  curveOffsets_.clear();
  for (size_t i = 0; i < n; ++i) {
    curveOffsets_.push_back(BezierSegment::FrameAt(*curve1_, arcParameters_[i], s, e).inverse() *
                            pose.GlobalRef(chain_[i]));
  }
  for (size_t i = 0; i < n; ++i) {
    const Matrix4x4 world = BezierSegment::FrameAtSlerp(*curve2_, arcParameters_[i], u, e) * curveOffsets_[i];
    WriteBone(pose, i, ParentGlobal(pose, chain_[i]).inverse() * world);
  }
}

void SplineChainSolverB::DrawDebug() const {
  if (curve1_) DrawCurve(*curve1_, kCurve1Color);
  if (curve2_) DrawCurve(*curve2_, kCurve2Color);
}

}  // namespace appweave
