/*
 * Solves one frame as a fixed sequence of passes over a shared working pose, each pass building on
 * what the earlier ones left there. InitA must come first, as it creates the sub-solvers and links
 * them by raw pointers; CreateStages then hands them their settings and gives the arm states the
 * optional stages. Update refills the working pose from the target's rest pose, so motion history
 * lives in the sub-solvers and not in the pose. The input pose's bone 0 may be altered during the
 * solve and is put back on exit.
 */
#include "app/solver_gen1/BodySolverA.h"

#include <cmath>
#include <optional>
#include <string>

#include "app/avatar/SolverHost.h"
#include "app/foundation/Errors.h"
#include "app/pose/ProfileRestPose.h"
#include "app/pose/RigBoneFlags.h"
#include "app/pose/SolverDataC.h"
#include "app/solver_gen1/Gen1Texts.h"
#include "app/solver_gen1/StageKinematics.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/math/Mathf.h"

namespace appweave {
namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;

bool IsFinite(const Matrix4x4& m) {
  for (int i = 0; i < 16; ++i) {
    if (!std::isfinite(m[i])) return false;
  }
  return true;
}

// Puts the caller's bone 0 back however the frame ends.
class RootRestore {
 public:
  RootRestore(PoseHierarchy& pose, const Matrix4x4& saved) : pose_(pose), saved_(saved) {}
  // Runs on an exception as well as on a normal return. The globals are recomputed because those
  // derived from the temporary root would otherwise stay in the caller's pose.
  ~RootRestore() {
    pose_.SetLocalMatrix(0, saved_);
    pose_.UpdateGlobalsFrom(0);
  }
  RootRestore(const RootRestore&) = delete;
  RootRestore& operator=(const RootRestore&) = delete;

 private:
  PoseHierarchy& pose_;
  // Held by value, since the constructor is handed bone 0 of the very pose that is about to be
  // overwritten.
  Matrix4x4 saved_;
};

}  // namespace

BodySolverA::BodySolverA(RigProfileTables& source, RigProfilePlain& target)
    : source_(source), target_(target), sourceView_(source), targetView_(target) {}

BodySolverA::~BodySolverA() = default;

bool BodySolverA::InitA(std::vector<RigValidationIssue>& issues) {
  if (!target_.IsBound()) return false;
  // Cleared before the rebuild, so a set-up that throws halfway leaves Update returning early
  // instead of running on half-built parts.
  initialised_ = false;
  limbPlanePass_ = std::make_unique<LimbPlanePassA>();
  limbPlanePass_->SetProfile(&sourceView_);
  limbConfigs_.clear();
  limbStates_.clear();
  segmentTwists_.clear();
  limbSolver_.reset();
  chainStage_.reset();
  springStage_.reset();
  rootAligner_ = std::make_unique<RootAlignerA>();
  auto trunk = std::make_unique<LimbConfigA>(3);
  auto end = std::make_unique<LimbConfigA>(6);
  chainCurveSolver_ = std::make_unique<ChainCurveSolverA>();

  // The call stands before "&& ok" in the steps below so that each one runs even after an earlier
  // failure and issues collects the findings of all of them; the other order would short-circuit.
  bool ok = rootAligner_->Setup(sourceView_, targetView_, issues);
  ok = trunk->BuildChains(source_, target_) && ok;
  ok = end->BuildChains(source_, target_) && ok;
  ok = chainCurveSolver_->Setup(targetView_, issues) && ok;
  limbConfigs_.push_back(std::move(trunk));
  limbConfigs_.push_back(std::move(end));
  // The order fixes the indices used later: limbStates_[0] and [1] are joint types 1 and 2, the
  // legs, and [2] and [3] are types 4 and 5, the arms. In limbConfigs_ the same limbs sit at 2 to
  // 5, behind the trunk and the head chain.
  for (const int32_t t : kMainLimbs) {
    auto config = std::make_unique<LimbConfigA>(t);
    auto state = std::make_unique<LimbSolveStateA>(t);
    auto twist = std::make_unique<LimbTwistA>(t);
    ok = config->BuildChains(source_, target_) && ok;
    ok = state->Init(source_, target_, issues) && ok;
    twist->Bind(target_);
    limbConfigs_.push_back(std::move(config));
    limbStates_.push_back(std::move(state));
    segmentTwists_.push_back(std::move(twist));
  }
  for (const int32_t t : kFurtherLimbs) {
    auto config = std::make_unique<LimbConfigA>(t);
    ok = config->BuildChains(source_, target_) && ok;
    limbConfigs_.push_back(std::move(config));
  }
  limbSolver_ = std::make_unique<LimbSolverA>(
      target_, rootAligner_.get(), chainCurveSolver_.get(),
      std::array<LimbSolveStateA*, 4>{limbStates_[0].get(), limbStates_[1].get(), limbStates_[2].get(),
                                      limbStates_[3].get()});
  limbSolver_->Bind();
  work_.CopyFrom(ProfileRestPose(target_));
  // A failed step still leaves the limb solver in place, which is why CreateStages tests for it
  // separately while Update goes by this flag alone.
  initialised_ = ok;
  return initialised_;
}

void BodySolverA::CreateStages(ISolverDataC& data) {
  auto* gen1 = dynamic_cast<SolverDataC*>(&data);
  if (gen1 == nullptr) throw InvalidDataError("BodySolverA::CreateStages: not first-generation solver data");
  CreateStages(*gen1);
}

void BodySolverA::CreateStages(SolverDataC& data) {
  if (!initialised_ && !limbSolver_) return;
  data.EnsureDefaults();
  rootAligner_->ApplySettings(RootAlignSettingsA::From(*data.Transform));
  chainCurveSolver_->ApplySettings(ChainCurveSettingsA{data.TrunkChain->Value, nullptr});
  for (const auto& config : limbConfigs_) config->ApplySolverData(data);
  for (size_t j = 0; j < limbStates_.size(); ++j) {
    const auto& pair = (*data.Limbs)[j];
    limbStates_[j]->ApplyOptions(*pair->Params);
    segmentTwists_[j]->CopyTwistFrom(*pair->Range);
  }
  limbSolver_->ApplyState(*data.Offsets);

  // The limb states hold raw pointers to these stages, so the loop at the end must reassign them
  // whichever branch is taken here.
  chainStage_.reset();
  springStage_.reset();
  if (data.ChainStage->Enabled) {
    if (!StageKinematicsSeam::IsInstalled()) {
      if (!warnedNoKinematics_) engine::Debug::LogWarning(gen1_texts::kNoStageKinematics);
      warnedNoKinematics_ = true;
    } else {
      const IStageKinematics& kinematics = StageKinematicsSeam::Get();
      // Made once and kept for later calls, unlike the stages, which are rebuilt each time.
      if (!chainProfile_) chainProfile_ = std::make_unique<ProfileCurveSet>(kinematics.CreateAlternatePreset());
      if (ChainStageA::CanRun(target_)) {
        const ChainStageA::Options options{data.ChainStage->Flag, IStageKinematics::kPresetPair,
                                           data.ChainStage->Value, data.SpringStage->ValueA};
        chainStage_ = std::make_unique<ChainStageA>(source_, target_, *data.Profile, *chainProfile_, options,
                                                    kinematics);
      }
      // The spring stage also depends on the chain stage being enabled in the data, but not on
      // ChainStageA::CanRun: it can exist while chainStage_ is null.
      if (data.SpringStage->Enabled && SpringStageA::CanRun(target_)) {
        springStage_ = std::make_unique<SpringStageA>(source_, target_, *data.SpringStage, kinematics);
      }
    }
  }
  // Stance needs the chain stage enabled too, though not the kinematics to be installed.
  const bool stance = data.ChainStage->Enabled && data.Stance->Enabled;
  for (size_t k = 0; k < limbStates_.size(); ++k) {
    LimbSolveStateA& state = *limbStates_[k];
    const bool arm = kMainLimbs[k] == 4 || kMainLimbs[k] == 5;
    state.ChainStage = arm ? chainStage_.get() : nullptr;
    state.SpringStage = arm ? springStage_.get() : nullptr;
    state.StanceSource = !arm && stance ? data.Stance : nullptr;
  }
}

void BodySolverA::Reset() {
  if (!initialised_) return;
  if (auto* flags = dynamic_cast<RigBoneFlags*>(source_.BoneFlags().get())) flags->ResetBendDirections();
  rootAligner_->Reset();
  for (const auto& state : limbStates_) state->Reset();
}

void BodySolverA::Update(const SolveSwitches& steps, IPoseHierarchy* pose, float dt,
                         const std::shared_ptr<void>& passThrough) {
  if (!initialised_ || !target_.IsBound() || !source_.IsBound()) return;
  PoseHierarchy& input = InputPose(pose);
  // The cast from void is unchecked, so passThrough must point at a LimbTargetSet itself; an empty
  // pointer means no overrides.
  Update(steps[0], steps[1], steps[2], steps[3], &input, dt, static_cast<const LimbTargetSet*>(passThrough.get()));
}

PoseHierarchy& BodySolverA::InputPose(IPoseHierarchy* pose) {
  if (pose == nullptr) {
    // Stored in a member so that the returned reference stays valid for the whole solve.
    capture_ = source_.CaptureWorldPose();
    pose = capture_.get();
  }
  if (auto* concrete = dynamic_cast<PoseHierarchy*>(pose)) return *concrete;
  // A pose from another factory: solve on a copy of it.
  inputCopy_ = PoseHierarchy(std::vector<int>(pose->ParentIndices().begin(), pose->ParentIndices().end()),
                             PoseHierarchy::ChildListsFromParents(pose->ParentIndices()),
                             std::vector<Matrix4x4>(pose->LocalMatrices().begin(), pose->LocalMatrices().end()));
  return inputCopy_;
}

void BodySolverA::Update(bool alignRoot, bool solveLimbs, bool runStages, bool limbPassFlag, PoseHierarchy* pose,
                         float dt, const LimbTargetSet* overrides) {
  if (!initialised_ || !target_.IsBound() || !source_.IsBound()) return;
  PoseHierarchy& input = pose != nullptr ? *pose : InputPose(nullptr);
  limbPlanePass_->Run(input);
  if (auto* flags = dynamic_cast<RigBoneFlags*>(source_.BoneFlags().get())) {
    // Every frame measures the contacts afresh: a plain pose carries no ankle flags, so its feet
    // are not planted (the previous frame's contacts must not hold them).
    const auto* snapshot = dynamic_cast<const IRigWorldPoseSnapshot*>(&input);
    flags->UpdateContacts(source_, input, snapshot != nullptr ? snapshot->PoseFlags() : std::nullopt);
  }
  const PoseHierarchy& targetRest = ProfileRestPose(target_);
  work_.CopyFrom(targetRest);

  // The contacts and the limb plane pass above have already read the unaltered root. The guard
  // must exist before the first write to bone 0.
  RootRestore restore(input, input.LocalRef(0));
  if (SolverHost::SolverStaticFlag()) {
    const Matrix4x4& R = ProfileRestPose(source_).LocalRef(0);
    const Matrix4x4 P = input.LocalRef(0);
    const RootAlignSettingsA& settings = rootAligner_->Settings();
    const float w = engine::Mathf::Clamp01(settings.weight);
    // Rotation follows blend while position follows the clamped weight. With a rest height of 1.0,
    // a pose height of 1.4 and w = 0.5 the root sits at 1.2. The Euler offset is multiplied on the
    // right, so it turns about the blended root's own axes.
    const Quaternion rotation =
        Quaternion::Slerp(R.rotation(), P.rotation(), settings.blend) * Quaternion::Euler(settings.eulerOffset);
    const Vector3 position = R.GetPosition() + (P.GetPosition() - R.GetPosition()) * w;
    input.SetLocalMatrix(0, Matrix4x4::TRS(position, rotation, Vector3::one));
    input.UpdateGlobalsFrom(0);
  }

  if (solveLimbs) {
    // Each record writes only its own chain's bones (disjoint across records) and reads the rest.
    engine::ParallelFor(
        static_cast<int>(limbConfigs_.size()),
        [&](int i) { limbConfigs_[static_cast<size_t>(i)]->SolveLimb(input, work_); }, parallelMode_);
    // Done once after all records have joined, so root alignment reads globals that match the new
    // locals.
    work_.UpdateGlobalsFrom(0);
  }
  if (alignRoot) {
    const bool planted = limbStates_[0]->Planted || limbStates_[1]->Planted;
    rootAligner_->AlignRoot(input, work_, planted, dt);
  }
  if (runStages) {
    // The spring stage goes first because the chain stage takes it as an input, null when there is
    // none.
    if (springStage_) springStage_->Run(input, work_, dt);
    if (chainStage_) chainStage_->Run(input, work_, springStage_.get(), dt);
    LimbTargetSet targets = limbSolver_->SolveLimbStates(input, work_, dt);
    limbSolver_->Solve(input, work_, targets, overrides, true, dt, limbPassFlag);
  }
  for (const auto& twist : segmentTwists_) twist->Apply(work_);
  // One lift serves the whole body: depths of 0.02 and 0.05 give 0.05. Starting from zero means a
  // negative depth never lowers the root.
  float lift = 0.0f;
  for (const auto& state : limbStates_) {
    if (state->GetContactMode() == LimbContactMode::Floor && state->FloorDepth > lift) lift = state->FloorDepth;
  }
  rootAligner_->ApplyRootLift(input, work_, dt, lift);
  if (runStages) {
    // The legs are solved after the lift because moving the root carries the feet with it.
    limbStates_[0]->SolveLeg(input, work_, dt);
    limbStates_[1]->SolveLeg(input, work_, dt);
  }
  KeepFinite();
  target_.ApplySolvedPose(work_);
  limbFlag1_ = limbStates_[0]->Planted ? 1.0f : 0.0f;
  limbFlag2_ = limbStates_[1]->Planted ? 1.0f : 0.0f;
}

void BodySolverA::KeepFinite() {
  const PoseHierarchy& rest = ProfileRestPose(target_);
  bool replaced = false;
  for (int b = 0; b < work_.BoneCount(); ++b) {
    if (IsFinite(work_.LocalRef(b))) continue;
    // Only the bad local is replaced; its children keep their solved locals and get new globals
    // from the repaired parent in the update below.
    work_.SetLocalMatrix(b, rest.LocalRef(b));
    replaced = true;
  }
  if (!replaced) return;
  work_.UpdateGlobalsFrom(0);
  if (!warnedNonFinite_) engine::Debug::LogWarning(gen1_texts::kNonFiniteBone);
  warnedNonFinite_ = true;
}

}  // namespace appweave
