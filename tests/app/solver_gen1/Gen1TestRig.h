// A first-generation solver over the synthetic humanoid for the solver tests and the benchmark:
// the real pose-kinematics and first-generation factories installed, the humanoid's rig component
// captured, a bone-name alias table over it, a definition whose slots hold the humanoid's chains
// with the layout's keypoints and kinds, both profiles bound (source and target the same avatar
// unless a second one is given) and a BodySolverA over them. Header-only (the benchmark shares it).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/avatar/RestPoseSolver.h"
#include "app/avatar/RigChainLayout.h"
#include "app/avatar/RigProfilePlain.h"
#include "app/avatar/RigProfileTables.h"
#include "app/pose/PoseKinematicsFactory.h"
#include "app/pose/RigWorldPoseSnapshot.h"
#include "app/pose/SolverDataC.h"
#include "app/solver_gen1/BodySolverA.h"
#include "app/solver_gen1/BodySolverGen1Factory.h"
#include "app/solver_gen1/BoneNameAliasTable.h"
#include "app/solver_gen1/SkeletonDefinitionA.h"
#include "platform/engine/core/GameObject.h"
#include "tests/fixtures/HumanoidFixture.h"

namespace appweave::test_support {

inline void InstallGen1Seams() {
  InstallPoseKinematics();
  InstallBodySolverGen1();
}

// A humanoid with its rig component added and captured.
struct RiggedAvatar {
  HumanoidFixture humanoid;
  engine::Ref<RestPoseSolver> rig;
};

inline RiggedAvatar MakeRiggedAvatar(const HumanoidOptions& options = {}) {
  RiggedAvatar a{BuildHumanoid(options), {}};
  a.rig = a.humanoid.avatar->AddComponent<RestPoseSolver>();
  a.rig->ComputeRestPose();
  return a;
}

// A definition over the rig whose slots hold the alias table's chains with the layout's keypoints
// and kinds (the shape the tables profile's binding gives its own definition).
inline std::shared_ptr<SkeletonDefinitionA> LayoutDefinition(const RestPoseSolver& rig,
                                                             const IBoneNameAliasTable& aliases) {
  auto definition = SkeletonDefinitionA::FromBinding(rig);
  for (const ChainLayout& layout : kChainLayouts) {
    const auto chain = aliases.Chain(ChainPosition(layout.type));
    std::vector<JointMapEntry> entries(chain.size());
    for (size_t i = 0; i < chain.size(); ++i) {
      entries[i].nodeIndex = rig.IndexOfTransform(chain[i]);
      if (i < static_cast<size_t>(layout.length)) {
        entries[i].keypoint = layout.points[i].keypoint;
        entries[i].kind = layout.points[i].kind;
      }
    }
    definition->GetJointSlot(ToInt(layout.type))->SetEntries(std::move(entries));
  }
  return definition;
}

struct Gen1Rig {
  RiggedAvatar source;
  RiggedAvatar target;  // the source avatar again unless a second one was given
  std::shared_ptr<BoneNameAliasTable> aliases;
  std::shared_ptr<SkeletonDefinitionA> definition;
  RigProfileTables tables;
  RigProfilePlain plain;
  std::unique_ptr<BodySolverA> solver;
  std::vector<RigValidationIssue> issues;
  std::shared_ptr<SolverDataC> data = SolverDataC::CreateDefault();
  bool initialised = false;

  using DefinitionEdit = std::function<void(SkeletonDefinitionA&, const RiggedAvatar&)>;

  // Binds both profiles (the target's definition changed by edit first, when given); init: also
  // InitA and CreateStages with the default data.
  explicit Gen1Rig(RiggedAvatar sourceAvatar, std::optional<RiggedAvatar> targetAvatar = std::nullopt,
                   bool init = true, const DefinitionEdit& edit = {})
      : source(std::move(sourceAvatar)), target(targetAvatar ? std::move(*targetAvatar) : source) {
    aliases = std::make_shared<BoneNameAliasTable>(*source.rig);
    tables.Bind({}, source.rig, aliases);
    const BoneNameAliasTable targetAliases(*target.rig);
    definition = LayoutDefinition(*target.rig, targetAliases);
    if (edit) edit(*definition, target);
    plain.Bind(tables, definition, target.rig);
    solver = std::make_unique<BodySolverA>(tables, plain);
    if (init) {
      initialised = solver->InitA(issues);
      solver->CreateStages(*data);
    }
  }
};

// The tables profile's capture of the source rig, as the concrete snapshot a solver reads.
inline RigWorldPoseSnapshot CaptureInput(Gen1Rig& r) {
  return dynamic_cast<RigWorldPoseSnapshot&>(*r.tables.CaptureWorldPose());
}

}  // namespace appweave::test_support
