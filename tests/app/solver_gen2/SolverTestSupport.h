// The fixture of the second-generation solver tests: the synthetic humanoid with both profiles
// bound over it (source and target the same rig unless a target rig is given), the first-generation
// doubles of the IK helpers installed, and a BodySolverB over the two profiles with solver data
// whose finger steps leave a rest pose at rest. Header-only.
#pragma once

#include <memory>
#include <vector>

#include "app/pose/RigWorldPoseSnapshot.h"
#include "app/solver_gen2/BodySolverB.h"
#include "tests/app/solver_gen2/Gen1IkHelpers.h"
#include "tests/app/solver_gen2/Gen2TestSupport.h"
#include "tests/fixtures/AvatarTestSupport.h"
#include "tests/fixtures/ScopedSeam.h"

namespace appweave::test_support {

class Gen2SolverTest : public SceneTest {
 protected:
  // Binds both profiles over a new humanoid (skeleton component included, so the rig checks and
  // the support flags work).
  void Bind(const HumanoidOptions& options = {}) {
    r_ = BuildGen2Rig(options);
    p_ = BindBoth(r_);
  }
  // Binds the plain profile over another rig instead (kept by the fixture), its chains from the
  // name match.
  void BindTarget(Gen2Rig target) {
    t_ = std::move(target);
    p_.plain = std::make_unique<RigProfilePlainB>();
    p_.plain->Bind(p_.tables.get(), ChainDefinition(t_), t_.rig);
  }
  // A humanoid whose hips rest at height 0 in the rig's own space (the armature lowered).
  static Gen2Rig GroundedHips() {
    Gen2Rig r = BuildGen2Rig();
    r.humanoid.armature->SetLocalPosition({0, -TPosePosition(SkeletonDefinition::Hips).y, 0});
    r.rig->ComputeRestPose();
    return r;
  }
  // A solver over the bound profiles: Init, then the data. Returns Init's result.
  bool Init() {
    solver_ = std::make_unique<BodySolverB>(*p_.tables, *p_.plain);
    const bool ok = solver_->Init(issues_);
    solver_->ApplySolverData(*data_);
    return ok;
  }
  // The source rig's pose as the solver captures it.
  RigWorldPoseSnapshot Capture() {
    RigWorldPoseSnapshot snapshot;
    p_.tables->CaptureWorldPose(snapshot);
    return snapshot;
  }
  LimbSolveStateB& State(int32_t limbType) {
    for (std::size_t i = 0; i < BodySolverB::kMainLimbs.size(); ++i) {
      if (BodySolverB::kMainLimbs[i] == limbType) return *solver_->LimbStates()[i];
    }
    throw std::out_of_range("no state of that limb type");
  }
  // pose with the world rotation turn put on bone b (its subtree follows).
  static void TurnWorld(PoseHierarchy& pose, int32_t b, engine::Quaternion turn) {
    const engine::Matrix4x4 global = pose.GlobalRef(b);
    const engine::Matrix4x4 turned =
        engine::Matrix4x4::TRS(global.GetPosition(), turn * global.rotation(), global.lossyScale());
    pose.SetLocalMatrix(b, pose.GetGlobalMatrix(pose.ParentIndices()[static_cast<size_t>(b)]).inverse() * turned);
    pose.UpdateGlobalsFrom(b);
  }

  std::shared_ptr<Gen1IkHelpers> helpers_ = std::make_shared<Gen1IkHelpers>();
  ScopedSeam<IIkHelpersFactoryB> seam_{helpers_};
  Gen2Rig r_;
  Gen2Rig t_;
  BoundProfiles p_;
  std::unique_ptr<BodySolverB> solver_;
  std::vector<RigValidationIssueB> issues_;
  std::shared_ptr<SolverDataC2> data_ = NeutralSolverData();
};

}  // namespace appweave::test_support
