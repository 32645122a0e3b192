// Doubles of the second-generation body solver's IK seam for the unit tests, doing what the seam's
// contract says through the first generation's root aligner, limb plane pass, trunk curve solver
// and One Euro smoother (each of which the generation-2 classes behave as), over a view of a
// second-generation profile. The end-to-end tests install the IK library's own implementation.
// Header-only; main thread.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "app/solver_gen1/ChainCurveSolverA.h"
#include "app/solver_gen1/ChainProfileView.h"
#include "app/solver_gen1/LimbPlanePassA.h"
#include "app/solver_gen1/OneEuroSmootherA.h"
#include "app/solver_gen1/RootAlignerA.h"
#include "app/solver_gen2/RigProfileBaseB.h"
#include "app/solver_gen2/seams/IkHelpersSeam.h"

namespace appweave::test_support {

// A second-generation profile seen through the first generation's profile view.
class ProfileViewB final : public IChainProfileView {
 public:
  // Keeps only a reference, so the profile must outlive the view. Each call asks the profile
  // again, so a later change in the profile shows through without a new view.
  explicit ProfileViewB(const RigProfileBaseB& profile) : profile_(profile) {}
  const PoseHierarchy& RestPose() const override { return *profile_.RestPose(); }
  int32_t RootBone() const override { return profile_.PelvisIndex(); }
  // A negative bone answers -1 before the table is touched, so a walk up the parents can step past
  // the root and stop. Other indices go through the bounds-checked at().
  int32_t ParentOf(int32_t bone) const override {
    return bone < 0 ? -1 : profile_.Parents().at(static_cast<size_t>(bone));
  }
  // A type the profile has no slot for gives an empty span, which matches the -1 from
  // SlotChainStart and SlotChainEnd.
  std::span<const int32_t> SlotBones(int32_t type) const override {
    const auto slot = profile_.GetJointSlot(type);
    return slot ? slot->BoneIndices() : std::span<const int32_t>();
  }
  // A position within SlotBones(type), not a bone id: the bone itself is
  // SlotBones(type)[position].
  int32_t SlotChainStart(int32_t type) const override {
    const auto slot = profile_.GetJointSlot(type);
    return slot ? slot->Kind2Position() : -1;
  }
  // The end position is inclusive: a chain of five joints starting at position s ends at s + 4.
  int32_t SlotChainEnd(int32_t type) const override {
    const auto slot = profile_.GetJointSlot(type);
    return slot ? slot->Kind3Position() : -1;
  }

 private:
  const RigProfileBaseB& profile_;
};

// Runs the first generation's root aligner behind the generation-2 interface and records what the
// solver passed in. Setup comes first, since the two profile views are empty until then.
class Gen1RootStage final : public IRootStageB {
 public:
  bool Setup(const RigProfileBaseB& source, const RigProfileBaseB& target,
             std::vector<RigValidationIssueB>& issues) override {
    // The views are members rather than locals so that they are still alive after Setup returns,
    // for as long as the aligner may read them. They wrap the caller's profiles by reference, so
    // those must stay alive too.
    source_.emplace(source);
    target_.emplace(target);
    return aligner_.Setup(*source_, *target_, issues);
  }
  void ResetLift() override {
    aligner_.Reset();
    ++resets;
  }
  // The settings are stored twice: in generation-2 form for Settings() to return, and in the
  // aligner's own form. The aligner's struct is filled by position, so the order of the values
  // here must follow its field order.
  void CopySettings(const SolverDataC2Transform& data) override {
    settings_ = RootStageSettingsB::From(data);
    aligner_.ApplySettings(RootAlignSettingsA{data.FactorA, data.FactorB, data.Switch, data.OffsetA, data.OffsetB,
                                              data.FactorC, data.FactorD, data.OffsetC});
  }
  const RootStageSettingsB& Settings() const override { return settings_; }
  // Needs an input of at least one bone, because bone 0 is read as the root. No time step or lift
  // target comes in here; those reach the aligner through ApplyLift.
  CheckResult PlaceRoot(const PoseHierarchy& input, PoseHierarchy& work) override {
    lastInputRoot = input.GlobalRef(0).GetPosition();
    return aligner_.AlignRoot(input, work, false, 0.0f);
  }
  CheckResult ApplyLift(const PoseHierarchy& input, PoseHierarchy& work, float dt, float liftTarget) override {
    lastLiftTarget = liftTarget;
    return aligner_.ApplyRootLift(input, work, dt, liftTarget);
  }
  const RootAlignerA& Aligner() const { return aligner_; }

  // Counts ResetLift calls only; Setup does not change it.
  int resets = 0;
  float lastLiftTarget = 0.0f;
  engine::Vector3 lastInputRoot;  // the input root as PlaceRoot saw it (after the pre-alignment)

 private:
  // Optional because a view holds a reference, so it can be neither default-constructed nor
  // reassigned; emplace builds a new one on every Setup.
  std::optional<ProfileViewB> source_;
  std::optional<ProfileViewB> target_;
  RootAlignerA aligner_;
  RootStageSettingsB settings_;
};

class Gen1LimbPairPass final : public ILimbPairAlignPassB {
 public:
  bool Enabled() const override { return pass_.Enabled(); }
  void SetEnabled(bool value) override { pass_.SetEnabled(value); }
  // The pass gets a pointer into view_, so the view has to be a member. A second call rebuilds it
  // in the same storage.
  void SetProfile(const RigProfileBaseB& profile) override {
    view_.emplace(profile);
    pass_.SetProfile(&*view_);
  }
  // Counts every call, including those made while Enabled() is false, because the flag is left to
  // the wrapped pass.
  void Run(PoseHierarchy& pose) override {
    ++runs;
    pass_.Run(pose);
  }
  int runs = 0;

 private:
  std::optional<ProfileViewB> view_;
  LimbPlanePassA pass_;
};

class Gen1SplineChain final : public ISplineChainSolverB {
 public:
  // built_ is set before the solver's result is known, so Built() says that Build has run, while
  // the return value and CanSolve() say whether the chain is usable. The issues found go into a
  // local list and are dropped.
  bool Build(const RigProfileBaseB& profile) override {
    view_.emplace(profile);
    std::vector<RigValidationIssue> issues;
    built_ = true;
    return solver_.Setup(*view_, issues);
  }
  void ApplySettings(const SolverDataC2Scalar& data) override { solver_.ApplySettings(ChainCurveSettingsA{data.Value, nullptr}); }
  bool CanSolve() const override { return solver_.IsReady(); }
  bool Built() const override { return built_; }
  const std::vector<int32_t>& Chain() const override { return solver_.Bones(); }
  int32_t RootBone() const override { return solver_.BaseBone(); }
  int32_t EndBone() const override { return solver_.EndBone(); }
  void Solve(PoseHierarchy& pose, engine::Vector3 targetPosition, engine::Quaternion targetRotation,
             engine::Vector3 startPositionOffset, engine::Vector3 startRotationOffset) override {
    ++solves;
    solver_.Solve(pose, targetPosition, targetRotation, startPositionOffset, startRotationOffset);
  }
  void DrawDebug() const override { solver_.DrawGizmos(); }
  int solves = 0;

 private:
  std::optional<ProfileViewB> view_;
  ChainCurveSolverA solver_;
  bool built_ = false;
};

// Each instance owns its filter state, so values smoothed through different instances do not
// affect each other.
class Gen1Smoother final : public IScalarSmootherB {
 public:
  Gen1Smoother(float minCutoff, float beta, float derivativeCutoff) : smoother_(minCutoff, beta, derivativeCutoff) {}
  float Filter(float x, float dt) override { return smoother_.Filter(x, dt); }
  void Reset(float value) override { smoother_.Reset(value); }

 private:
  OneEuroSmootherA smoother_;
};

// Remembers the last objects it made, for tests that look into them.
class Gen1IkHelpers final : public IIkHelpersFactoryB {
 public:
  // The raw pointer is taken before ownership passes to the caller. It stays correct after the
  // move because the object itself does not move on the heap. A second call overwrites it, so only
  // the newest stage can be looked into.
  std::unique_ptr<IRootStageB> CreateRootStage() override {
    auto stage = std::make_unique<Gen1RootStage>();
    rootStage = stage.get();
    return stage;
  }
  std::unique_ptr<ILimbPairAlignPassB> CreateLimbPairAlignPass() override {
    auto pass = std::make_unique<Gen1LimbPairPass>();
    pairPass = pass.get();
    return pass;
  }
  std::unique_ptr<ISplineChainSolverB> CreateSplineChainSolver() override {
    auto chain = std::make_unique<Gen1SplineChain>();
    splineChain = chain.get();
    return chain;
  }
  // Smoothers are not remembered, unlike the other three kinds.
  std::unique_ptr<IScalarSmootherB> CreateOneEuroSmoother(float minCutoff, float beta, float derivativeCutoff) override {
    return std::make_unique<Gen1Smoother>(minCutoff, beta, derivativeCutoff);
  }

  // Non-owning, and null until the matching Create call. The factory does not clear them when the
  // owner destroys the object, so read them only while the solver that asked for it is alive.
  Gen1RootStage* rootStage = nullptr;
  Gen1LimbPairPass* pairPass = nullptr;
  Gen1SplineChain* splineChain = nullptr;
};

}  // namespace appweave::test_support
