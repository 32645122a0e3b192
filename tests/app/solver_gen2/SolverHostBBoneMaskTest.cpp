// The host's bone mask marks the avatar rig's own reference bone, found through the avatar rig's
// profile and mapping, whatever sits above it.
#include <gtest/gtest.h>

#include <memory>

#include "app/solver_gen1/BoneNameAliasTable.h"
#include "app/solver_gen2/SolverHostB.h"
#include "tests/app/solver_gen2/SolverTestSupport.h"

namespace appweave {
namespace {

using S = SkeletonDefinition;

class SolverHostBBoneMaskTest : public test_support::Gen2SolverTest {};

TEST_F(SolverHostBBoneMaskTest, OnlyTheReferenceBoneIsMarkedBelowARigRootBone) {
  // The avatar's rig has a root bone between the armature and the hips: ids armature 0, root 1,
  // hips 2. The performer's rig has none (its hips are id 1), and the avatar's hips are profile
  // index 0 (the trunk comes first).
  const test_support::Gen2Rig source = test_support::BuildGen2Rig();
  test_support::Gen2Rig target = test_support::BuildGen2Rig();
  test_support::InsertBone(target, 0, S::Hips, "Root", 0.5f);
  ASSERT_EQ(source.Id(S::Hips), 1);
  ASSERT_EQ(target.Id(S::Hips), 2);
  SolverHostB host;
  host.Setup(test_support::ChainDefinition(target), target.rig);
  host.BindRig(RigSourceB(source.skeleton, source.rig, std::make_shared<BoneNameAliasTable>(*source.rig)));
  ASSERT_TRUE(host.IsReady());
  ASSERT_EQ(host.Plain().PelvisIndex(), 0);
  const auto& mask = host.BoneMask();
  ASSERT_EQ(mask.size(), static_cast<std::size_t>(target.rig->BoneCount()));
  for (std::size_t id = 0; id < mask.size(); ++id) EXPECT_EQ(mask[id], id == 2u) << id;
}

}  // namespace
}  // namespace appweave
