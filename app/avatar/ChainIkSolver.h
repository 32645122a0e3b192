// `ChainIkSolver`: a small iterative IK solver for a tree of transforms with several end
// effectors. Given a root and ends below it, it builds a joint tree (the union of the
// root-to-end paths, root first) and one target per end, and turns the joints, root to ends,
// so that every end approaches its target: per pass, each joint turns towards the average of
// the rotations that would bring each of its ends onto its target (position and rotation),
// slerped by a weight that grows with the joint's depth in the chain, then respects its limit.
// Passes repeat while some target's error exceeds the tolerance, up to the iteration count.
//
// The solve writes world rotations (and, with a root shift, the root's world position) straight
// to the transforms. Building reuses the joints and targets (with their settings and rest poses)
// of an existing solver for transforms that stay, and returns the existing solver unchanged when
// the root and the ends are the same. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "app/avatar/ChainIkJoint.h"
#include "app/avatar/ChainIkTarget.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/math/Matrix4x4.h"

namespace appweave {

// How strongly a joint follows a target: 0 equally (1 / target count), 1 d/e, 2 sqrt(d/e),
// 3 (d/e)^2 with d the joint's depth and e the end joint's; any other value 1.
enum class ChainWeightMode : int32_t { Uniform = 0, Linear = 1, SquareRoot = 2, Square = 3 };

class ChainIkSolver {
 public:
  static std::shared_ptr<ChainIkSolver> Create(const engine::Ref<engine::Transform>& root,
                                               std::span<const engine::Ref<engine::Transform>> ends);
  // See the class comment. Ends that are missing, repeated or not at or below root are left out,
  // each with an information message.
  static std::shared_ptr<ChainIkSolver> Build(const std::shared_ptr<ChainIkSolver>& existing,
                                              const engine::Ref<engine::Transform>& root,
                                              std::span<const engine::Ref<engine::Transform>> ends);

  void Solve();
  // No target's error exceeds the tolerance (also with no targets).
  bool IsSolved() const;
  // One matrix per target (translation and rotation); another count logs a message and changes
  // nothing.
  void SetTargetMatrices(std::span<const engine::Matrix4x4> matrices);
  void SetTargetWeights(std::span<const float> weights);
  void CaptureRestPose();
  engine::Ref<engine::Transform> GetRootTransform() const;
  std::shared_ptr<ChainIkJoint> FindJoint(const engine::Ref<engine::Transform>& t) const;
  std::shared_ptr<ChainIkJoint> FindJointByName(std::string_view name) const;
  std::shared_ptr<ChainIkTarget> FindTarget(const engine::Ref<engine::Transform>& end) const;
  // One information message: a header, then every enabled joint's name, indented by its level.
  void LogTree() const;
  float Weight(const ChainIkJoint& joint, const ChainIkTarget& target) const;

  int32_t iterations() const { return iterations_; }
  void SetIterations(int32_t value) { iterations_ = value < 0 ? 0 : value; }
  float tolerance() const { return tolerance_; }
  void SetTolerance(float value) { tolerance_ = value < 0.0f ? 0.0f : value; }
  ChainWeightMode weightMode = ChainWeightMode::Linear;
  bool resetToRest = false;
  bool wrapLimits = false;
  bool shiftRootX = false;
  bool shiftRootY = false;
  bool shiftRootZ = false;
  float rootShiftWeight = 1.0f;

  const std::vector<std::shared_ptr<ChainIkJoint>>& joints() const { return joints_; }
  const std::vector<std::shared_ptr<ChainIkTarget>>& targets() const { return targets_; }

 private:
  void UpdateDepths();
  void ShiftRoot();
  void SolveJoints();
  void SolveJoint(ChainIkJoint& joint);

  int32_t iterations_ = 25;
  float tolerance_ = 0.001f;
  std::vector<std::shared_ptr<ChainIkJoint>> joints_;
  std::vector<std::shared_ptr<ChainIkTarget>> targets_;
  // Scratch of one solve, kept so that a warm solve does not allocate.
  std::vector<int32_t> stack_;
  std::vector<engine::Quaternion> desired_;
  std::vector<const ChainIkTarget*> desiredTargets_;
};

}  // namespace appweave
