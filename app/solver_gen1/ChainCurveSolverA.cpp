/*
 * Poses the trunk in two passes that share the bones, rest measurements and scratch lists kept in
 * the object. Setup measures the bound pose; ApplySettings must also have run before Solve does
 * anything. Solve first writes the iterative chain solution into the pose, then records each bone
 * relative to a curve through that result and replays those offsets on a second curve whose start
 * has been moved. Both curves stay stored for DrawGizmos.
 */
#include "app/solver_gen1/ChainCurveSolverA.h"

#include <string>

#include "app/foundation/MatrixUtil.h"
#include "app/pose/IterativeChainSolver.h"
#include "app/solver_gen1/Gen1Texts.h"
#include "platform/engine/math/Color.h"
#include "platform/engine/render/Gizmos.h"

namespace appweave {
namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;

constexpr float kZero = 1e-6f;

Vector3 Column(const Matrix4x4& m, int c) {
  const engine::Vector4 v = m.GetColumn(c);
  return {v.x, v.y, v.z};
}

void DrawCurve(const CubicBezierCurve& curve, engine::Color colour) {
  const engine::Color previous = engine::Gizmos::color();
  engine::Gizmos::SetColor(colour);
  Vector3 last;
  Vector3 tangent;
  curve.Evaluate(0.0f, last, tangent);
  // Twenty points give 19 segments; i = 19 evaluates at exactly 1, so the line reaches the curve's
  // end.
  for (int i = 1; i <= 19; ++i) {
    Vector3 next;
    curve.Evaluate(static_cast<float>(i) / 19.0f, next, tangent);
    engine::Gizmos::DrawLine(last, next);
    last = next;
  }
  engine::Gizmos::SetColor(previous);
}

}  // namespace

bool ChainCurveSolverA::Setup(const IChainProfileView& profile, std::vector<RigValidationIssue>& issues) {
  ready_ = false;
  profile_ = &profile;
  const auto slot = profile.SlotBones(3);
  bones_.assign(slot.begin(), slot.end());
  params_.clear();
  // Too short a trunk counts as a successful set-up, but IsReady still reports false because it
  // also needs two bones, so Solve does nothing.
  if (bones_.size() < 2) {
    ready_ = true;
    return true;
  }
  const PoseHierarchy& rest = profile.RestPose();
  // Running arc length at each bone, later divided by the total. Segments of 0.1 and 0.3 give 0,
  // 0.1, 0.4 and so parameters 0, 0.25, 1.
  std::vector<float> running{0.0f};
  for (size_t j = 1; j < bones_.size(); ++j) {
    running.push_back(running.back() + (rest.GlobalRef(bones_[j]).GetPosition() -
                                         rest.GlobalRef(bones_[j - 1]).GetPosition())
                                            .magnitude());
  }
  const float total = running.back();
  const Matrix4x4& F0 = rest.GlobalRef(bones_.front());
  const Matrix4x4& L0 = rest.GlobalRef(bones_.back());
  const Vector3 d = (L0.GetPosition() - F0.GetPosition()).normalized();
  const Vector3 c = Vector3::Cross(Vector3::right, d).normalized();
  // c is perpendicular to d, so this rotation's y axis lies exactly along the line from first to
  // last bone. The curves take their end tangents from that axis.
  const Quaternion R0 = Quaternion::LookRotation(c, d);
  // Stored relative to the bone, so multiplying by the bone's current global gives the same frame
  // carried along with the pose, whatever way the bone's own axes point.
  startOffset_ = F0.inverse() * Matrix4x4::TRS(F0.GetPosition(), R0, Vector3::one);
  endOffset_ = L0.inverse() * Matrix4x4::TRS(L0.GetPosition(), R0, Vector3::one);
  // A chain without length has no arc to place its bones on: all sit at parameter 0.
  for (const float s : running) params_.push_back(total > kZero ? s / total : 0.0f);
  // Straight distance between the end bones, not the arc length above: a chain that closes on
  // itself has arc length but no usable direction.
  restDistance_ = (L0.GetPosition() - F0.GetPosition()).magnitude();
  if (!(restDistance_ > kZero)) {
    issues.emplace_back(RigValidationIssue::kSolverSetup, nullptr, std::string(gen1_texts::kTrunkLengthZero));
  }
  // The list is handed to each solve, so entries from an earlier binding must not reach the new
  // chain.
  chainSolve_.Clear();
  ready_ = true;
  return true;
}

bool ChainCurveSolverA::IsReady() const { return ready_ && bones_.size() > 1; }

void ChainCurveSolverA::WriteChainBone(PoseHierarchy& pose, size_t i, const Matrix4x4& local) const {
  pose.SetLocalMatrix(bones_[i], local);
  // Each bone is recomputed with the next chain bone excluded (its own turn comes next); the last
  // bone's whole subtree is recomputed so the frames read from it are the solved ones.
  if (i + 1 < bones_.size()) {
    if (bones_[i + 1] != -1) pose.UpdateGlobalsFromExcept(bones_[i], bones_[i + 1]);
  } else {
    pose.UpdateGlobalsFrom(bones_[i]);
  }
}

void ChainCurveSolverA::Solve(PoseHierarchy& pose, Vector3 targetPosition, Quaternion targetRotation,
                              Vector3 startOffset, Vector3 startEuler) {
  if (!IsReady() || !settings_.solverSettings) return;
  const size_t n = bones_.size();
  // The solver works on copies of the globals; the pose changes only through WriteChainBone below.
  chainGlobals_.clear();
  for (const int32_t bone : bones_) chainGlobals_.push_back(pose.GlobalRef(bone));
  IterativeChainSolver::Solve(chainSolve_, chainGlobals_, ChainTarget(targetPosition, targetRotation),
                              *settings_.solverSettings);
  // Runs from the first bone to the last because each local rotation is taken against a parent
  // global that the previous step has just updated. Only the solved rotation is used: local
  // position and scale stay, which keeps the bone offsets.
  for (size_t i = 0; i < n; ++i) {
    const Matrix4x4& P = pose.GlobalRef(profile_->ParentOf(bones_[i]));
    const Quaternion local = Quaternion::Inverse(MatrixUtil::ExtractRotation(P)) *
                             MatrixUtil::ExtractRotation(chainGlobals_[i]);
    const Matrix4x4 L = pose.LocalRef(bones_[i]);
    WriteChainBone(pose, i, Matrix4x4::TRS(L.GetPosition(), local, MatrixUtil::ExtractScale(L)));
  }
  // The division by restDistance_ below needs a real length; such a trunk keeps the chain solve
  // alone.
  if (!(restDistance_ > kZero)) return;

  // SF and EF are copies, not references, since the last loop rewrites the globals they come from.
  const Matrix4x4 SF = pose.GlobalRef(bones_.front()) * startOffset_;
  const Matrix4x4 EF = pose.GlobalRef(bones_.back()) * endOffset_;
  const Matrix4x4& Rf = profile_->RestPose().GlobalRef(bones_.front());
  const Quaternion q = Rf.rotation();
  // The offset is given in the first bone's rest axes and the turn is applied after its rest
  // rotation. adjusted * Rf.inverse() is then the resulting motion in global space; with zero
  // offset and turn it is the identity for an unsheared rest matrix, and the two curves coincide.
  const Matrix4x4 adjusted =
      Matrix4x4::TRS(Rf.GetPosition() + q * startOffset, q * Quaternion::Euler(startEuler), Rf.lossyScale());
  const Matrix4x4 SFo = adjusted * Rf.inverse() * SF;
  const float tension = settings_.tension;
  // Handles shrink with the chord: at tension 0.3, a chain squeezed to half its rest distance gets
  // 0.15 here.
  curveA_ = CubicBezierCurve(SF.GetPosition(), MatrixUtil::AxisY(SF), EF.GetPosition(), MatrixUtil::AxisY(EF),
                             (SF.GetPosition() - EF.GetPosition()).magnitude() / restDistance_ * tension);
  curveB_ = CubicBezierCurve(SFo.GetPosition(), MatrixUtil::AxisY(SFo), EF.GetPosition(), MatrixUtil::AxisY(EF),
                             (SFo.GetPosition() - EF.GetPosition()).magnitude() / restDistance_ * tension);
  // The offsets are complete before any bone moves; mixing this with the next loop would measure
  // later bones against parents already bent.
  curveOffsets_.clear();
  for (size_t i = 0; i < n; ++i) {
    curveOffsets_.push_back(CurveFrameLook(*curveA_, params_[i], SF, EF).inverse() * pose.GlobalRef(bones_[i]));
  }
  for (size_t i = 0; i < n; ++i) {
    const Matrix4x4& P = pose.GlobalRef(profile_->ParentOf(bones_[i]));
    const Matrix4x4 G = CurveFrameTwist(*curveB_, params_[i], SFo, EF) * curveOffsets_[i];
    // P is the parent's global after the preceding bone was written, so the local matrix places
    // the bone at G.
    WriteChainBone(pose, i, P.inverse() * G);
  }
}

Matrix4x4 ChainCurveSolverA::CurveFrameLook(const CubicBezierCurve& curve, float t, const Matrix4x4& S,
                                            const Matrix4x4& E) {
  Vector3 pos;
  Vector3 T;
  curve.Evaluate(t, pos, T);
  const Quaternion qS = Quaternion::LookRotation(Column(S, 2), Column(S, 1));
  const Quaternion qE = Quaternion::LookRotation(Column(E, 2), Column(E, 1));
  const Quaternion q = Quaternion::Slerp(qS, qE, engine::Mathf::Clamp01(t));
  // Removing the part along T leaves a forward that is perpendicular to it. If forward nearly
  // parallels the tangent (remainder shorter than 0.001), right is used instead, as it can't be
  // parallel too.
  Vector3 f = Vector3::ProjectOnPlane(q * Vector3::forward, T);
  if (f.sqrMagnitude() < 1e-6f) f = Vector3::ProjectOnPlane(q * Vector3::right, T);
  return Matrix4x4::TRS(pos, Quaternion::LookRotation(f.normalized(), T), Vector3::one);
}

Matrix4x4 ChainCurveSolverA::CurveFrameTwist(const CubicBezierCurve& curve, float t, const Matrix4x4& S,
                                             const Matrix4x4& E) {
  Vector3 pos;
  Vector3 T;
  curve.Evaluate(t, pos, T);
  const Quaternion q = Quaternion::Slerp(S.rotation(), E.rotation(), engine::Mathf::Clamp01(t));
  // The shortest swing onto the tangent is applied on top of q, so no extra twist about the
  // tangent is added.
  return Matrix4x4::TRS(pos, Quaternion::FromToRotation(q * Vector3::up, T) * q, Vector3::one);
}

void ChainCurveSolverA::DrawGizmos() const {
  if (curveA_) DrawCurve(*curveA_, engine::Color(1.0f, 0.92156863f, 0.015686275f, 1.0f));
  if (curveB_) DrawCurve(*curveB_, engine::Color(1.0f, 0.0f, 0.0f, 1.0f));
}

}  // namespace appweave
