#include "app/ik/ArmClearanceSolver.h"

#include <string>

#include "app/ik/ClearanceDebugDrawing.h"
#include "app/ik/ClearanceRamp.h"
#include "app/ik/IkTexts.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/base/Time.h"
#include "platform/engine/math/Mathf.h"
#include "platform/engine/render/Gizmos.h"

namespace appweave {

using engine::Matrix4x4;
using engine::Vector3;

namespace {
constexpr int32_t kYAxis = 1;
constexpr int32_t kModelSamples = 32;
constexpr float kModelTangentScale = 2.0f;
// Depth of the path start inside the torso over which the solved point replaces the target.
constexpr float kBlendDepth = 0.2f;
}  // namespace

ArmClearanceSolver::ArmClearanceSolver(std::shared_ptr<SideFlag> side, PointFieldPtr torso, PointFieldPtr pelvis,
                                       PointFieldPtr reach, float shoulderY, const Matrix4x4& hipsBind,
                                       const Matrix4x4& spine3Bind)
    : side_(std::move(side)),
      model_(kModelSamples, shoulderY, kModelTangentScale),
      torso_(std::move(torso)),
      pelvis_(std::move(pelvis)),
      reach_(std::move(reach)),
      reachEllipsoid_(std::dynamic_pointer_cast<const Ellipsoid>(reach_)),
      fitted_(std::make_shared<EllipsoidRadii>(), Matrix4x4::identity) {
  const std::array<Matrix4x4, 2> reference{Matrix4x4::identity, hipsBind.inverse() * spine3Bind};
  model_.SetReferenceChain(reference);
  countingModel_.model = &model_;
}

float ArmClearanceSolver::Remap(float u) {
  ClearanceContext& c = context_;
  const float v = c.torsoCrossing;
  const float w = c.pelvisCrossing;
  const float exit = c.pathExit;
  // Each rule divides by a span of the path; an empty span leaves nothing to remap, so the point
  // keeps its own parameter.
  if (side_->Value) {
    // [vTorso, sExit] mapped linearly onto [wPelvis, sExit], extended linearly outside it.
    if (exit == v) return u;
    return w + (u - v) * (exit - w) / (exit - v);
  }
  if (u > w) {
    // [wPelvis, sExit] mapped linearly onto [vTorso, sExit].
    if (exit == w) return u;
    return v + (u - w) * (exit - v) / (exit - w);
  }
  if (w <= 0.0f) {
    errorLimiter_.LogError(engine::Time::realtimeSinceStartupAsDouble(), ik_texts::kPelvisCrossingNotPositive);
    return 0.0f;
  }
  if (exit == w) return u;
  // Below the pelvis crossing a cubic from 0 (zero slope) to vTorso that joins the linear part
  // with its slope.
  return ClearanceRamp::Evaluate(u, w, v, (exit - v) / (exit - w));
}

Vector3 ArmClearanceSolver::Solve(Vector3 target, const Matrix4x4& hips, const Matrix4x4& spine3) {
  debugActions_.clear();
  countingModel_.count = 0;
  if (!torso_ || !pelvis_ || !reach_) throw engine::NullReferenceException(std::string(ik_texts::kNullField));
  if (!reachEllipsoid_) throw engine::NullReferenceException(std::string(ik_texts::kReachNotEllipsoid));
  const Ellipsoid& reach = *reachEllipsoid_;

  ClearanceContext& c = context_;
  c = ClearanceContext{};
  c.hips = hips;
  c.target = target;

  chain_[0] = hips;
  chain_[1] = hips.inverse() * spine3;
  model_.SetCurrentChain(chain_);
  Vector3 p = model_.Evaluate(target, &state_);

  // Out of the arm's reach the target is first pulled onto the reach sphere.
  const Vector3 centre = reach.Center();
  const float radius = reach.RadiusX();
  if ((p - centre).sqrMagnitude() > radius * radius) p = centre + Vector3::Normalize(p - centre) * radius;
  c.clamped = p;
  c.up = reach.WorldToLocal().MultiplyPoint3x4(p).y > 0.0f;

  Ellipsoid::ThroughPoint(reach, kYAxis, p, fitted_);
  c.bodyValue = torso_->Evaluate(fitted_.SurfacePoint(kYAxis, c.up, Vector3::zero));
  c.pathStart = fitted_.SurfacePoint(kYAxis, c.up, anchor_);
  const Vector3 d = Vector3::Normalize(p - c.pathStart);
  c.torsoFound =
      fitted_.FindFieldCrossing(torso_.get(), kYAxis, c.up, c.torsoCrossing, c.pathExit, c.pathStart, d, c.torsoPoint);

  if (c.bodyValue >= 0.0f) {
    // The path starts outside the torso: the arm does not pass through the body.
    c.corrected = target;
    c.result = target;
  } else {
    float pelvisExit = 0.0f;
    c.pelvisFound = fitted_.FindFieldCrossing(pelvis_.get(), kYAxis, c.up, c.pelvisCrossing, pelvisExit, c.pathStart, d,
                                              c.pelvisPoint);
    c.pathParameter = fitted_.LineParameter(kYAxis, c.pathStart, d, p);
    c.remapped = Remap(c.pathParameter);
    c.corrected = fitted_.SurfacePointAlongLine(kYAxis, c.up, c.pathStart, d, c.remapped);
    c.solve = LevenbergMarquardt::Solve(countingModel_, state_, c.corrected, kSolveSettings);
    // Deep inside the torso the solved point is used, toward its surface the target.
    const float w = engine::Mathf::Clamp01((c.bodyValue + kBlendDepth) / kBlendDepth);
    const float s = engine::Mathf::Clamp01(3.0f * w * w - 2.0f * w * w * w);
    c.result = c.solve.Solution + (target - c.solve.Solution) * s;
  }

  if (engine::Gizmos::drawingEnabled()) RecordDebugActions();
  return c.result;
}

void ArmClearanceSolver::RecordDebugActions() {
  auto snapshot = std::make_shared<ClearanceDebugSnapshot>(context_, *reachEllipsoid_, fitted_, model_, state_);
  AppendClearanceDebugActions(std::move(snapshot), debugActions_);
}

}  // namespace appweave
