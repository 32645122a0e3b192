// Shared set-up of the second-generation binding tests: the synthetic humanoid with its rig
// component and skeleton component, its bone-name alias table, both profiles bound over it, the
// name match the chain builder reads, and pose helpers.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/avatar/BoneHierarchyList.h"
#include "app/avatar/RestPoseSolver.h"
#include "app/avatar/SkeletonDefinition.h"
#include "app/avatar/SkeletonPose.h"
#include "app/pose/PoseHierarchy.h"
#include "app/solver_gen1/BoneNameAliasTable.h"
#include "app/solver_gen2/LimbConfigB.h"
#include "app/solver_gen2/RigProfilePlainB.h"
#include "app/solver_gen2/RigProfileTablesB.h"
#include "app/solver_gen2/SkeletonDefinitionB.h"
#include "tests/fixtures/HumanoidFixture.h"

namespace appweave::test_support {

// A humanoid with its rig component on the avatar root (captured) and, unless left out, a
// skeleton component on the armature set up from the hips.
struct Gen2Rig {
  HumanoidFixture humanoid;
  engine::Ref<RestPoseSolver> rig;
  engine::Ref<SkeletonPose> skeleton;

  // The rig bone id of skeleton bone b.
  int32_t Id(int32_t b) const { return rig->IndexOfTransform(humanoid.Bone(b)); }
};
Gen2Rig BuildGen2Rig(const HumanoidOptions& options = {}, bool withSkeleton = true);

// A new bone named name between skeleton bones parent and child, at fraction at of the way from
// parent to child (the child keeps its world pose); the rig component captures again.
void InsertBone(Gen2Rig& rig, int32_t parent, int32_t child, const char* name, float at);

// The wide target: the 70-bone humanoid (twist leaves, finger tips, head end) with a roll bone
// inside each upper arm, forearm, thigh and shin, and 72 accessory leaves (face bones under the
// head, cloth strands under the hips): 150 bones, whose chains are longer than the source's.
Gen2Rig BuildWideTargetRig(engine::Vector3 origin = engine::Vector3::zero);
// A definition of rig with its chains built from the name match (RigChainBuilderB).
std::shared_ptr<SkeletonDefinitionB> ChainDefinition(const Gen2Rig& rig);

// Both profiles bound over one rig: the tables profile from the rig's alias table, the plain
// profile from a copy of the definition the tables profile built (the same slots).
struct BoundProfiles {
  std::shared_ptr<BoneNameAliasTable> aliases;
  std::unique_ptr<RigProfileTablesB> tables = std::make_unique<RigProfileTablesB>();
  std::unique_ptr<RigProfilePlainB> plain = std::make_unique<RigProfilePlainB>();
};
BoundProfiles BindBoth(const Gen2Rig& rig);

// One node per reference bone 1-54 of the mapping asset, carrying the rig transform of the same
// name (none when the rig lacks it), as a bone-name match of the reference style gives.
BoneHierarchyList MatchByName(const RestPoseSolver& rig);

// Limb records built for the two profiles, with data applied: curl and frame re-solve as given,
// forearm blend weights 0 unless set.
std::vector<LimbConfigB> BuildRecords(const RigProfileTablesB& source, const RigProfilePlainB& target,
                                      const SolverDataC2& data);
// Solver data whose finger steps leave a rest pose at rest: no curl, no frame re-solve, no
// forearm blend.
std::shared_ptr<SolverDataC2> NeutralSolverData();

// A deterministic random pose of the source profile: every local rotation of its rest pose turned
// by up to maxDegrees about a random axis, globals recomputed.
PoseHierarchy RandomPose(const PoseHierarchy& rest, uint32_t seed, float maxDegrees);

inline bool AllFinite(const engine::Matrix4x4& m) {
  for (int e = 0; e < 16; ++e) {
    if (!std::isfinite(m[e])) return false;
  }
  return true;
}
inline bool AllFinite(const PoseHierarchy& pose) {
  for (const auto& m : pose.LocalMatrices()) {
    if (!AllFinite(m)) return false;
  }
  for (const auto& m : pose.GlobalMatrices()) {
    if (!AllFinite(m)) return false;
  }
  return true;
}

}  // namespace appweave::test_support
