// `SplineChainSolverB`: solves the multi-bone chain of joint type 3 (the trunk) of the target rig
// for the second-generation body solver, in two stages:
// 1. the shared iterative chain solve pulls the chain toward a target position and rotation; each
//    bone takes the solved rotation and keeps its local position and scale;
// 2. the chain is reshaped along cubic Bezier curves: curve 1 runs through the solved chain from a
//    start frame at its first bone to an end frame at its last; curve 2 from a start frame offset
//    by a position and an Euler rotation (in the first bone's own frame) to the same end frame.
//    Each bone keeps its pose relative to curve 1's frame at its arc parameter and is carried onto
//    curve 2's frame at the same parameter.
// The chain's start can thus be displaced or tilted while its end stays where the iterative solve
// put it and the bones between bend smoothly.
//
// Build once per body-solver initialisation with the target profile (which must outlive the
// solver); ApplySettings before the first Solve. A chain of zero length has all arc parameters 0;
// a zero rest length gives straight curves. Solve allocates nothing once the first solve has sized
// its lists. Main thread, in the body solver's sequential stage.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "app/ik/BezierSegment.h"
#include "app/pose/ChainSolveList.h"
#include "app/pose/SolverSettings.h"
#include "app/solver_gen2/seams/IkHelpersSeam.h"
#include "platform/engine/math/Color.h"
#include "platform/engine/math/Matrix4x4.h"

namespace appweave {

struct SplineChainSettingsB {
  float TangentScale = 0.3f;  // Bezier tangent length relative to the chain's rest length
  // The iterative solve's settings; none until ApplySettings (or CopyFrom) makes fresh defaults.
  std::optional<SolverSettings> ChainSettings;

  // The tangent scale, and fresh default chain-solve settings (other's are not copied).
  void CopyFrom(const SplineChainSettingsB& other) {
    TangentScale = other.TangentScale;
    ChainSettings = SolverSettings{};
  }
};

class SplineChainSolverB final : public ISplineChainSolverB {
 public:
  // Curve 1 (through the solved chain) and curve 2 (with the offset start), as DrawDebug colours them.
  static constexpr engine::Color kCurve1Color{1.0f, 0.9215686f, 0.0156863f, 1.0f};
  static constexpr engine::Color kCurve2Color{1.0f, 0.0f, 0.0f, 1.0f};
  static constexpr int kDebugSamples = 20;

  // Throws ArgumentMissingError for a profile without a type-3 slot or without a rest pose.
  bool Build(const RigProfileBaseB& profile) override;
  void ApplySettings(const SolverDataC2Scalar& data) override;
  bool CanSolve() const override;
  bool Built() const override { return built_; }
  const std::vector<int32_t>& Chain() const override { return chain_; }
  int32_t RootBone() const override { return rootBone_; }
  int32_t EndBone() const override { return endBone_; }
  // Throws InvalidOperationError before the first ApplySettings.
  void Solve(PoseHierarchy& pose, engine::Vector3 targetPosition, engine::Quaternion targetRotation,
             engine::Vector3 startPositionOffset, engine::Vector3 startRotationOffset) override;
  void DrawDebug() const override;

  const SplineChainSettingsB& Settings() const { return settings_; }
  const std::vector<float>& ArcParameters() const { return arcParameters_; }
  float RestLength() const { return restLength_; }
  const engine::Matrix4x4& StartOffset() const { return startOffset_; }
  const engine::Matrix4x4& EndOffset() const { return endOffset_; }
  const std::vector<engine::Matrix4x4>& SolvedGlobals() const { return solvedGlobals_; }
  const std::optional<BezierSegment>& Curve1() const { return curve1_; }
  const std::optional<BezierSegment>& Curve2() const { return curve2_; }

 private:
  // inverse(parent global) * world for chain bone i, written as its local, then the globals
  // recomputed up to (not into) the next chain bone.
  void WriteBone(PoseHierarchy& pose, size_t i, const engine::Matrix4x4& local) const;
  engine::Matrix4x4 ParentGlobal(const PoseHierarchy& pose, int32_t bone) const;

  SplineChainSettingsB settings_;
  const RigProfileBaseB* profile_ = nullptr;
  std::vector<int32_t> chain_;
  int32_t rootBone_ = -1;
  int32_t endBone_ = -1;
  ChainSolveList chainSolveList_;
  std::vector<engine::Matrix4x4> solvedGlobals_;
  std::vector<engine::Matrix4x4> curveOffsets_;
  std::vector<float> arcParameters_;
  float restLength_ = 0.0f;
  engine::Matrix4x4 startOffset_ = engine::Matrix4x4::zero;
  engine::Matrix4x4 endOffset_ = engine::Matrix4x4::zero;
  bool built_ = false;
  std::optional<BezierSegment> curve1_;
  std::optional<BezierSegment> curve2_;
};

}  // namespace appweave
