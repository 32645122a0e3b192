// `SpineCurveModel`: carries points between the current pose and the rest pose of a two-segment
// spine (root segment, upper segment extended by Length along its local y). A cubic Hermite curve
// is laid along the reference (rest) chain once and along the current chain every frame; a point
// is attached to the curve frame at its parameter on the current curve and re-expressed in the
// frame at the same parameter on the reference curve. As an ISolverModel, F(x) is that mapping of
// the current-space point x into rest space; the Levenberg-Marquardt solve inverts it.
//
// `CurveFrame` is its evaluation record: the map from the reference curve frame to the current
// curve frame at the evaluated parameter (a matrix, zero until filled).
//
// Evaluate allocates nothing; chains of a new length reallocate their copies once. Not
// thread-safe: one model per solver.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "app/ik/IChainInput.h"
#include "app/ik/ISolverModel.h"
#include "app/ik/SpineCurve.h"
#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

class CurveFrame final : public ISolverState {
 public:
  engine::Matrix4x4 Matrix;
};

class SpineCurveModel final : public IChainInput, public ISolverModel {
 public:
  // samples: coarse samples of the closest-parameter search (at least 8); length: the upper
  // segment's extension, metres (at least 1e-5); tangentScale: at least 0.01.
  SpineCurveModel(int32_t samples, float length, float tangentScale);

  // Both keep copies of the chain; the curve is built from its first two elements.
  void SetReferenceChain(std::span<const engine::Matrix4x4> locals) override;
  void SetCurrentChain(std::span<const engine::Matrix4x4> locals) override;

  // x (current space) in rest space. Needs a current and a reference chain of two or more
  // elements (else IndexError). state, when given, must be a CurveFrame: it receives the frame map.
  engine::Vector3 Evaluate(engine::Vector3 x, ISolverState* state) const override;
  // state.Matrix applied to target; state must be a CurveFrame (else engine::NullReferenceException).
  engine::Vector3 InitialGuess(const ISolverState& state, engine::Vector3 target) const override;

  // Hermite point at clamp01(t); zero when the curve is not valid.
  engine::Vector3 ReferencePoint(float t) const;
  engine::Vector3 CurrentPoint(float t) const;
  // Unit derivative at clamp01(t); up when the curve is not valid, zero when degenerate.
  engine::Vector3 ReferenceTangent(float t) const;
  engine::Vector3 CurrentTangent(float t) const;

  bool ReferenceValid() const { return referenceCurve_.Valid; }
  bool CurrentValid() const { return currentCurve_.Valid; }
  const SpineCurve& ReferenceCurve() const { return referenceCurve_; }
  const SpineCurve& CurrentCurve() const { return currentCurve_; }
  float Length() const { return length_; }
  float TangentScale() const { return tangentScale_; }
  int32_t Samples() const { return samples_; }

  // LookRotation(column 2, column 1), both normalised; identity when either is shorter than 1e-5.
  static engine::Quaternion RotationOf(const engine::Matrix4x4& m);
  static engine::Vector3 PositionOf(const engine::Matrix4x4& m) { return m.GetPosition(); }
  static engine::Vector3 TransformPoint(engine::Vector3 p, const engine::Matrix4x4& m) { return m.MultiplyPoint3x4(p); }
  static engine::Vector3 InverseTransformPoint(engine::Vector3 p, const engine::Matrix4x4& m) {
    return m.inverse().MultiplyPoint3x4(p);
  }
  // Midpoint of the closest points of the lines p1 + s d1 and p2 + t d2 (directions normalised);
  // (p1 + p2) / 2 for (nearly) parallel lines.
  static engine::Vector3 BendPivot(engine::Vector3 p1, engine::Vector3 d1, engine::Vector3 p2, engine::Vector3 d2);

  // The curve parameter in [0, 1] nearest x: coarse samples, then 12 rounds of ternary search.
  float ClosestParameter(engine::Vector3 x, const SpineCurve& curve) const;
  // How much the chord parameter replaces the closest-curve parameter for x, from the current
  // bend: 0 below 1 degree, up to 1 toward the inside of the bend (the bend centre's side).
  float BendWeight(engine::Vector3 x) const;
  // The frame at t on the curve of globals: position on the curve, rotation slerped between the
  // two segments and turned onto the tangent.
  static engine::Matrix4x4 FrameAt(std::span<const engine::Matrix4x4> globals, float t, const SpineCurve& curve);

 private:
  SpineCurve BuildCurve(std::span<const engine::Matrix4x4> locals) const;
  static void Compose(std::span<const engine::Matrix4x4> locals, std::vector<engine::Matrix4x4>& globals);

  float length_;
  float tangentScale_;
  int32_t samples_;
  std::vector<engine::Matrix4x4> referenceLocals_;
  std::vector<engine::Matrix4x4> currentLocals_;
  std::vector<engine::Matrix4x4> referenceGlobals_;
  std::vector<engine::Matrix4x4> currentGlobals_;
  SpineCurve referenceCurve_;
  SpineCurve currentCurve_;
};

}  // namespace appweave
