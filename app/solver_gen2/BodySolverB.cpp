/*
 * Drives one frame of the second-generation body solve: it takes a source pose, solves a working
 * copy of the target's rest pose in a fixed series of steps, and writes the result to the target
 * rig. Init builds the helper stages, limb records, limb states and segment twists, and has to
 * succeed before Update or Reset does anything; ApplySolverData passes settings on to those parts.
 * The steps share work_, and the leg states carry their holds from one frame to the next. The
 * source pose's root may be altered during the solve and is put back before the write.
 */
#include "app/solver_gen2/BodySolverB.h"

#include <chrono>
#include <cmath>
#include <optional>
#include <string>

#include "app/foundation/Errors.h"
#include "app/solver_gen2/RigProfilePlainB.h"
#include "app/solver_gen2/RigProfileTablesB.h"
#include "app/solver_gen2/SkeletonDefinitionB.h"
#include "app/solver_gen2/SolverTextsB.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/math/Mathf.h"

namespace appweave {
namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;
using Clock = std::chrono::steady_clock;

// Puts the caller's bone 0 back however the frame's sequential steps end.
class RootRestore {
 public:
  explicit RootRestore(PoseHierarchy& pose) : pose_(pose), saved_(pose.LocalRef(0)) {}
  ~RootRestore() {
    // The globals are rebuilt as well, because they were derived from the temporary root.
    pose_.SetLocalMatrix(0, saved_);
    pose_.UpdateGlobalsFrom(0);
  }
  RootRestore(const RootRestore&) = delete;
  RootRestore& operator=(const RootRestore&) = delete;

 private:
  PoseHierarchy& pose_;
  Matrix4x4 saved_;
};

// Adds the time since the last mark to one phase of a sink (nothing without a sink).
class PhaseClock {
 public:
  explicit PhaseClock(BodySolverB::PhaseTimes* sink) : sink_(sink), last_(sink != nullptr ? Clock::now() : Clock::time_point{}) {}
  void Mark(double BodySolverB::PhaseTimes::*phase) {
    if (sink_ == nullptr) return;
    const Clock::time_point now = Clock::now();
    // Adds rather than assigns, so a sink kept over several frames holds totals.
    sink_->*phase += std::chrono::duration<double>(now - last_).count();
    last_ = now;
  }

 private:
  BodySolverB::PhaseTimes* sink_;
  Clock::time_point last_;
};

}  // namespace

BodySolverB::BodySolverB(RigProfileTablesB& source, RigProfilePlainB& target) : source_(source), target_(target) {}

BodySolverB::~BodySolverB() = default;

// Relies on Init pushing the states in kMainLimbs order; gives null for another joint type or
// before the states are built.
LimbSolveStateB* BodySolverB::StateOf(int32_t limbType) const {
  for (std::size_t i = 0; i < kMainLimbs.size() && i < limbStates_.size(); ++i) {
    if (kMainLimbs[i] == limbType) return limbStates_[i].get();
  }
  return nullptr;
}

bool BodySolverB::Init(std::vector<RigValidationIssueB>& issues) {
  // Every set-up step reads both profiles' slots and rest poses.
  if (!target_.IsBound() || !source_.IsBound()) return false;
  initialised_ = false;
  if (!IkHelpersSeam::IsInstalled()) {
    issues.emplace_back(rig_issue_codes_b::kNoIkHelpers, nullptr, std::string(solver_texts_b::kNoIkHelpers));
    return false;
  }
  IIkHelpersFactoryB& helpers = IkHelpersSeam::Get();
  // Released first because it holds plain pointers to the root aligner, trunk solver and limb
  // states that are replaced below.
  limbSolver_.reset();
  limbPlanePass_ = helpers.CreateLimbPairAlignPass();
  limbPlanePass_->SetProfile(source_);
  limbStates_.clear();
  segmentTwists_.clear();
  rootAligner_ = helpers.CreateRootStage();
  trunkSolver_ = helpers.CreateSplineChainSolver();

  bool ok = rootAligner_->Setup(source_, target_, issues);
  // Records in pass order 3, 6, 1, 2, 4, 5, 7 ... 16 (building a record always succeeds).
  LimbPassB::BuildRecords(source_, target_, limbConfigs_);
  // The call stands left of && so that it runs even after an earlier failure; the limb loop does
  // the same, which lets one Init collect the issues of all limbs.
  ok = trunkSolver_->Setup(target_) && ok;
  for (const int32_t type : kMainLimbs) {
    auto state = std::make_unique<LimbSolveStateB>(type);
    ok = state->Init(source_, target_, &issues) && ok;
    limbStates_.push_back(std::move(state));
    segmentTwists_.emplace_back(type);
    ok = segmentTwists_.back().Bind(target_) && ok;
  }
  // The states are held by unique_ptr, so these addresses stay valid when the vector moves its
  // elements.
  limbSolver_ = std::make_unique<LimbSolverB>(target_, rootAligner_.get(), trunkSolver_.get(), limbStates_[0].get(),
                                              limbStates_[1].get(), limbStates_[2].get(), limbStates_[3].get());
  limbSolver_->Bind();
  // Sized once here, so the frames that follow only refill.
  work_.CopyFrom(*target_.RestPose());
  target_.WriteBackMatrices().reserve(static_cast<std::size_t>(target_.BoundDefinition()->NodeCount()));
  warnedNonFinite_ = false;
  initialised_ = ok;
  return initialised_;
}

void BodySolverB::ApplySolverData(SolverDataC2& data) {
  // Tests for the limb solver, not initialised_: settings also reach the parts when a set-up step
  // reported failure.
  if (!limbSolver_) return;
  // Repaired first: every part and array below is then present, the limb array four long.
  data.EnsureDefaults();
  rootAligner_->ApplySettings(*data.Transform);
  trunkSolver_->ApplySettings(*data.TrunkChain);
  for (LimbConfigB& config : limbConfigs_) config.ApplySolverData(data);
  const auto& limbs = *data.Limbs;
  // Entry j of the limb array belongs to kMainLimbs[j], and its Range goes to the twist of the
  // same limb.
  for (std::size_t j = 0; j < limbStates_.size() && j < limbs.size(); ++j) {
    limbStates_[j]->ApplyOptions(*limbs[j]->Params);
    segmentTwists_[j].ApplySettings(*limbs[j]->Range);
  }
  limbSolver_->ApplyState(*data.Offsets);
}

void BodySolverB::Reset() {
  if (!initialised_) return;
  if (source_.BoneFlags()) source_.BoneFlags()->ResetDirections();
  rootAligner_->Reset();
  for (const auto& state : limbStates_) state->Reset();
}

void BodySolverB::Update(bool alignRoot, bool solveLimbs, bool runLimbSolver, bool applyOffsets, PoseHierarchy* pose,
                         float dt, const LimbTargetsB* overrideTargets) {
  if (!initialised_ || !target_.IsBound() || !source_.IsBound()) return;
  // The smoothing steps skip a frame whose dt is not positive; a NaN or infinite dt counts as 0.
  const float step = std::isfinite(dt) && dt > 0.0f ? dt : 0.0f;
  PhaseClock clock(phaseTimes_);
  if (pose == nullptr) {
    source_.CaptureWorldPose(capture_);
    pose = &capture_;
  }
  PoseHierarchy& input = *pose;
  limbPlanePass_->Run(input);
  if (const auto& flags = source_.BoneFlags()) {
    const auto* snapshot = dynamic_cast<const IRigWorldPoseSnapshot*>(&input);
    // A pose that is also a world pose snapshot brings its own flags; any other pose passes
    // nullopt.
    flags->Update(source_, input, snapshot != nullptr ? snapshot->PoseFlags() : std::nullopt);
  }
  work_.CopyFrom(*target_.RestPose());
  {
    // The inner scope ends before the write-back, so the caller's root is restored even if a step
    // throws.
    RootRestore restore(input);
    if (SolverStaticFlagB::Enabled) {
      // The input root pre-aligned between the source's rest root and its own by the settings.
      const Matrix4x4& R = source_.RestPose()->LocalRef(0);
      const Matrix4x4 P = input.LocalRef(0);
      const RootStageSettingsB& s = rootAligner_->Settings();
      // Weight 0 keeps the rest root and 1 the input's: heights of 1.0 and 1.4 at weight 0.5 give
      // 1.2. The offset is multiplied on the right and so turns about the blended root's own axes.
      const float w = engine::Mathf::Clamp01(s.PositionWeight);
      const Quaternion rotation =
          Quaternion::Slerp(R.rotation(), P.rotation(), s.RotationWeight) * Quaternion::Euler(s.RotationOffset);
      const Vector3 position = R.GetPosition() + (P.GetPosition() - R.GetPosition()) * w;
      input.SetLocalMatrix(0, Matrix4x4::TRS(position, rotation, Vector3::one));
      input.UpdateGlobalsFrom(0);
    }
    clock.Mark(&PhaseTimes::capture);

    if (solveLimbs) {
      limbPass_.Run(limbConfigs_, input, work_);
      // Refreshes the globals from the root down before the alignment and limb solver use work_.
      work_.UpdateGlobalsFrom(0);
    }
    clock.Mark(&PhaseTimes::limbPass);

    LimbSolveStateB* leg1 = StateOf(1);
    LimbSolveStateB* leg2 = StateOf(2);
    if (alignRoot) {
      // The holds left by the previous frame's leg pass.
      const bool holding = (leg1 != nullptr && leg1->Holding()) || (leg2 != nullptr && leg2->Holding());
      rootAligner_->AlignRoot(input, work_, holding, step);
    }
    if (runLimbSolver) limbSolver_->Update(input, work_, targets_, overrideTargets, applyOffsets, step);
    clock.Mark(&PhaseTimes::limbSolver);

    for (const SegmentTwistB& twist : segmentTwists_) twist.Apply(work_);
    float lift = 0.0f;
    for (const auto& state : limbStates_) {
      // Takes the largest lift, not the sum: 0.02 and 0.05 give 0.05. Starting from 0 leaves
      // negative lifts out.
      if (state->OptionsFloorMode() == 1 && state->FloorLift() > lift) lift = state->FloorLift();
    }
    rootAligner_->ApplyRootLift(input, work_, step, lift);
    // The legs are solved after the root lift, so they start from the root's final height; their
    // holds are what the next frame's AlignRoot receives.
    if (runLimbSolver) {
      if (leg1 != nullptr) leg1->SolveLegPass(input, work_, step);
      if (leg2 != nullptr) leg2->SolveLegPass(input, work_, step);
    }
    clock.Mark(&PhaseTimes::twistsAndLegs);
  }

  int32_t badBone = -1;
  // ApplySolvedPose stands first in the condition because it must run each frame; the flag only
  // limits the warning to one per Init.
  if (target_.ApplySolvedPose(work_, &badBone) > 0 && !warnedNonFinite_) {
    warnedNonFinite_ = true;
    engine::Debug::LogWarning(std::string(solver_texts_b::kNonFiniteBone) + std::to_string(badBone));
  }
  clock.Mark(&PhaseTimes::writeBack);
  const LimbSolveStateB* leg1 = StateOf(1);
  const LimbSolveStateB* leg2 = StateOf(2);
  // Read after the leg pass, so these flags show this frame's holds, x for leg 1 and y for leg 2.
  // If the limb solver was switched off, the earlier holds show.
  limbFlags_.x = leg1 != nullptr && leg1->Holding() ? 1.0f : 0.0f;
  limbFlags_.y = leg2 != nullptr && leg2->Holding() ? 1.0f : 0.0f;
}

}  // namespace appweave
