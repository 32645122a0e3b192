// Fakes of the second-generation body solver's IK seam (app/solver_gen2/seams/IkHelpersSeam.h) for
// the tests of code that drives it without the IK library's solvers:
// - the root stage refuses a target without a root (code-1 issue), places the working root at the
//   input root's global matrix (through the target's rest parent) and lifts it by the lift target
//   at once, plus the lift offset, when the lift is enabled;
// - the limb-pair pass counts its runs and changes nothing (the body solver never switches it on);
// - the spline chain solver copies the type-3 slot at Build and records each solve's target,
//   leaving the pose as it is;
// - the smoother passes its input through.
// Header-only; main thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/solver_gen2/seams/IkHelpersSeam.h"

namespace appweave::test_support {

class FakeRootStageB final : public IRootStageB {
 public:
  bool Setup(const RigProfileBaseB& source, const RigProfileBaseB& target,
             std::vector<RigValidationIssueB>& issues) override {
    if (target.PelvisIndex() == -1) {
      issues.emplace_back(1, nullptr, std::string("fake root stage: no root"));
      return false;
    }
    source_ = &source;
    target_ = &target;
    return true;
  }
  void ResetLift() override { ++resets; }
  void CopySettings(const SolverDataC2Transform& data) override { settings_ = RootStageSettingsB::From(data); }
  const RootStageSettingsB& Settings() const override { return settings_; }
  CheckResult PlaceRoot(const PoseHierarchy& input, PoseHierarchy& work) override {
    Write(work, input.GlobalRef(source_->PelvisIndex()));
    return CheckResult::Success();
  }
  CheckResult ApplyLift(const PoseHierarchy& /*input*/, PoseHierarchy& work, float /*dt*/, float liftTarget) override {
    if (!settings_.LiftEnabled) return CheckResult::Success();
    engine::Matrix4x4 g = work.GlobalRef(target_->PelvisIndex());
    g.m13 += liftTarget;
    g.m03 += settings_.LiftOffset.x;
    g.m13 += settings_.LiftOffset.y;
    g.m23 += settings_.LiftOffset.z;
    Write(work, g);
    return CheckResult::Success();
  }

  int resets = 0;

 private:
  void Write(PoseHierarchy& work, const engine::Matrix4x4& global) const {
    const int32_t root = target_->PelvisIndex();
    const int32_t parent = target_->Parents()[static_cast<size_t>(root)];
    const engine::Matrix4x4 p = parent == -1 ? engine::Matrix4x4::identity : target_->RestPose()->GlobalRef(parent);
    work.SetLocalMatrix(root, p.inverse() * global);
    work.UpdateGlobalsFrom(root);
  }

  RootStageSettingsB settings_;
  const RigProfileBaseB* source_ = nullptr;
  const RigProfileBaseB* target_ = nullptr;
};

class FakeLimbPairAlignPassB final : public ILimbPairAlignPassB {
 public:
  bool Enabled() const override { return enabled_; }
  void SetEnabled(bool value) override { enabled_ = value; }
  void SetProfile(const RigProfileBaseB& /*profile*/) override {}
  void Run(PoseHierarchy& /*pose*/) override { ++runs; }

  int runs = 0;

 private:
  bool enabled_ = false;
};

class FakeSplineChainSolverB final : public ISplineChainSolverB {
 public:
  bool Build(const RigProfileBaseB& profile) override {
    chain_.clear();
    if (const auto slot = profile.GetJointSlot(3)) chain_.assign(slot->BoneIndices().begin(), slot->BoneIndices().end());
    root_ = profile.PelvisIndex();
    built_ = true;
    return true;
  }
  void ApplySettings(const SolverDataC2Scalar& data) override { tangentScale = data.Value; }
  bool CanSolve() const override { return built_ && chain_.size() > 1; }
  bool Built() const override { return built_; }
  const std::vector<int32_t>& Chain() const override { return chain_; }
  int32_t RootBone() const override { return root_; }
  int32_t EndBone() const override { return chain_.size() >= 2 ? chain_.back() : -1; }
  void Solve(PoseHierarchy& /*pose*/, engine::Vector3 targetPosition, engine::Quaternion /*targetRotation*/,
             engine::Vector3 /*startPositionOffset*/, engine::Vector3 /*startRotationOffset*/) override {
    if (!CanSolve()) return;
    ++solves;
    lastTarget = targetPosition;
  }
  void DrawDebug() const override {}

  float tangentScale = 0.3f;
  int solves = 0;
  engine::Vector3 lastTarget;

 private:
  std::vector<int32_t> chain_;
  int32_t root_ = -1;
  bool built_ = false;
};

class PassThroughSmootherB final : public IScalarSmootherB {
 public:
  float Filter(float x, float /*dt*/) override { return x; }
  void Reset(float /*value*/) override {}
};

class FakeIkHelpersFactoryB final : public IIkHelpersFactoryB {
 public:
  std::unique_ptr<IRootStageB> CreateRootStage() override { return std::make_unique<FakeRootStageB>(); }
  std::unique_ptr<ILimbPairAlignPassB> CreateLimbPairAlignPass() override {
    return std::make_unique<FakeLimbPairAlignPassB>();
  }
  std::unique_ptr<ISplineChainSolverB> CreateSplineChainSolver() override {
    return std::make_unique<FakeSplineChainSolverB>();
  }
  std::unique_ptr<IScalarSmootherB> CreateOneEuroSmoother(float, float, float) override {
    return std::make_unique<PassThroughSmootherB>();
  }
};

}  // namespace appweave::test_support
