// `ArmClearanceSolver`: moves one arm's hand target so that the arm does not pass through the
// body. The target is carried into the rest pose of the body through the spine curve model; the
// arm's reach ellipsoid is re-fitted through it; when the start of a path over that surface lies
// inside the torso, the point is pushed along the path past the torso (and pelvis) surface, carried
// back into the current pose by a Levenberg-Marquardt solve of the model and blended with the
// incoming target by how deep the path start lies.
//
// Spaces: target, hips and spine3 are in the caller's (rig) space; the body shapes and the reach
// ellipsoid are in the hips' rest space. Every intermediate value of a solve lives in storage the
// solver owns and reuses: a warm Solve allocates nothing. Debug actions (see
// ClearanceDebugDrawing.h) are recorded only while engine::Gizmos::drawingEnabled() is on. One
// solver must not run two solves at once; main thread in the application.
#pragma once

#include <array>
#include <memory>

#include "app/ik/DebugActions.h"
#include "app/ik/Ellipsoid.h"
#include "app/ik/IPointField.h"
#include "app/ik/LevenbergMarquardt.h"
#include "app/ik/LogRateLimiter.h"
#include "app/ik/SideFlag.h"
#include "app/ik/SpineCurveModel.h"
#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

// The values of one Solve, in order of computation (read by the debug actions).
struct ClearanceContext {
  engine::Matrix4x4 hips;
  engine::Vector3 target;
  engine::Vector3 clamped;    // P: the target in rest space, pulled into the reach sphere
  bool up = false;            // P above the reach centre
  float bodyValue = 0.0f;     // torso field at the fitted surface over the rest-space origin
  engine::Vector3 pathStart;  // S
  bool torsoFound = false;
  float torsoCrossing = 0.0f;  // vTorso
  float pathExit = 0.0f;       // sExit
  engine::Vector3 torsoPoint;
  bool pelvisFound = false;
  float pelvisCrossing = 0.0f;  // wPelvis
  engine::Vector3 pelvisPoint;
  float pathParameter = 0.0f;  // u
  float remapped = 0.0f;       // g
  engine::Vector3 corrected;   // Q (the target itself when the path start lies outside)
  SolveResult solve;
  engine::Vector3 result;
};

class ArmClearanceSolver {
 public:
  // The solver settings of the clearance solve.
  static constexpr LevenbergMarquardtSettings kSolveSettings{20, 1e-4f, 0.001f, 0.001f, 1e-6f, 1e6f};

  // reach must be an Ellipsoid (the arm's reach sphere in hips rest space); shoulderY, metres,
  // extends the spine model's upper segment; hipsBind and spine3Bind are the bones' rest
  // local-to-world matrices.
  ArmClearanceSolver(std::shared_ptr<SideFlag> side, PointFieldPtr torso, PointFieldPtr pelvis, PointFieldPtr reach,
                     float shoulderY, const engine::Matrix4x4& hipsBind, const engine::Matrix4x4& spine3Bind);

  // The corrected hand target. hips and spine3: the current world matrices of the two bones. A
  // missing field or a reach that is not an ellipsoid throws engine::NullReferenceException.
  engine::Vector3 Solve(engine::Vector3 target, const engine::Matrix4x4& hips, const engine::Matrix4x4& spine3);

  // The actions the last Solve recorded (empty unless gizmo drawing was on).
  const DebugActionList& DebugActions() const { return debugActions_; }
  const ClearanceContext& LastContext() const { return context_; }
  const SpineCurveModel& Model() const { return model_; }
  bool Side() const { return side_->Value; }
  void SetSide(bool value) { side_->Value = value; }
  engine::Vector3 Anchor() const { return anchor_; }
  // Evaluations of the model by the last Solve's Levenberg-Marquardt run (0 when it did not run).
  int ModelEvaluations() const { return countingModel_.count; }

 private:
  // The model seen by the solve, counting its evaluations.
  struct CountingModel final : ISolverModel {
    const SpineCurveModel* model = nullptr;
    mutable int count = 0;
    engine::Vector3 Evaluate(engine::Vector3 x, ISolverState* state) const override {
      ++count;
      return model->Evaluate(x, state);
    }
    engine::Vector3 InitialGuess(const ISolverState& state, engine::Vector3 target) const override {
      return model->InitialGuess(state, target);
    }
  };

  // u mapped onto the corrected path parameter (see the remap rules in the .cpp).
  float Remap(float u);
  void RecordDebugActions();

  std::shared_ptr<SideFlag> side_;
  SpineCurveModel model_;
  PointFieldPtr torso_;
  PointFieldPtr pelvis_;
  PointFieldPtr reach_;
  std::shared_ptr<const Ellipsoid> reachEllipsoid_;
  std::array<engine::Matrix4x4, 2> chain_;
  engine::Vector3 anchor_;
  DebugActionList debugActions_;
  // Per-solve storage, reused.
  ClearanceContext context_;
  Ellipsoid fitted_;
  CurveFrame state_;
  CountingModel countingModel_;
  LogRateLimiter errorLimiter_;
};

}  // namespace appweave
