#pragma once
// ChainCurveSolverA: poses the target rig's trunk chain in two passes: the shared iterative chain
// solve toward a target position and rotation, then a bend along a cubic curve so the chain's first
// bone (at the pelvis) can be moved and turned by an offset while its end stays in place and the
// bones between follow smoothly. The body solver sets it up once with the target profile and hands
// it settings; the limb solver asks IsActive and calls Solve during its pass.
//
// Written over the small profile view, so both solver generations can use it. A trunk whose bones
// all sit at one point gets the chain solve only (a rig issue at set-up). Main thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app/avatar/RigValidationIssue.h"
#include "app/pose/ChainSolveList.h"
#include "app/pose/PoseHierarchy.h"
#include "app/pose/SolverSettings.h"
#include "app/solver_gen1/ChainProfileView.h"
#include "app/solver_gen1/CubicBezierCurve.h"
#include "platform/engine/math/Matrix4x4.h"

namespace appweave {

struct ChainCurveSettingsA {
  float tension = 0.3f;  // scales the curve's handles
  std::shared_ptr<SolverSettings> solverSettings;  // none until copied in

  // tension = other's; fresh default chain-solve settings (other's are not copied).
  void CopyFrom(const ChainCurveSettingsA& other) {
    tension = other.tension;
    solverSettings = std::make_shared<SolverSettings>();
  }
};

class ChainCurveSolverA {
 public:
  // Binds to the view's trunk slot (the view must outlive the solver) and measures the bound pose.
  // Always true; a trunk of zero length adds an issue.
  bool Setup(const IChainProfileView& profile, std::vector<RigValidationIssue>& issues);
  // tension = settings.tension, fresh default chain-solve settings.
  void ApplySettings(const ChainCurveSettingsA& settings) { settings_.CopyFrom(settings); }
  // Set up and the trunk slot holds at least two bones.
  bool IsReady() const;
  bool IsActive() const { return IsReady(); }
  // Solves the trunk chain of pose toward (targetPosition, targetRotation), then moves the first
  // bone by startOffset and turns it by startEuler (degrees) along the curve. Recomputes the chain's
  // globals (the last bone's subtree included). Nothing before ApplySettings or when not ready.
  void Solve(PoseHierarchy& pose, engine::Vector3 targetPosition, engine::Quaternion targetRotation,
             engine::Vector3 startOffset, engine::Vector3 startEuler);
  // Draws both curves with the engine's gizmo lines (19 segments each).
  void DrawGizmos() const;

  // The frame at curve parameter t: orientation slerped from S to E, its forward turned into the
  // plane across the tangent, y along the tangent.
  static engine::Matrix4x4 CurveFrameLook(const CubicBezierCurve& curve, float t, const engine::Matrix4x4& S,
                                          const engine::Matrix4x4& E);
  // The same orientation swung so its y axis lies along the tangent.
  static engine::Matrix4x4 CurveFrameTwist(const CubicBezierCurve& curve, float t, const engine::Matrix4x4& S,
                                           const engine::Matrix4x4& E);

  const std::vector<int32_t>& Bones() const { return bones_; }
  int32_t BaseBone() const { return profile_ ? profile_->RootBone() : -1; }
  int32_t EndBone() const { return bones_.size() >= 2 ? bones_.back() : -1; }
  const ChainCurveSettingsA& Settings() const { return settings_; }
  const std::vector<float>& Params() const { return params_; }
  float RestDistance() const { return restDistance_; }
  const std::optional<CubicBezierCurve>& CurveA() const { return curveA_; }
  const std::optional<CubicBezierCurve>& CurveB() const { return curveB_; }

 private:
  void WriteChainBone(PoseHierarchy& pose, size_t i, const engine::Matrix4x4& local) const;

  ChainCurveSettingsA settings_;
  const IChainProfileView* profile_ = nullptr;
  std::vector<int32_t> bones_;
  ChainSolveList chainSolve_;
  std::vector<engine::Matrix4x4> chainGlobals_;
  std::vector<engine::Matrix4x4> curveOffsets_;
  std::vector<float> params_;
  float restDistance_ = 0.0f;
  engine::Matrix4x4 startOffset_ = engine::Matrix4x4::zero;
  engine::Matrix4x4 endOffset_ = engine::Matrix4x4::zero;
  bool ready_ = false;
  std::optional<CubicBezierCurve> curveA_;
  std::optional<CubicBezierCurve> curveB_;
};

}  // namespace appweave
