// A picked joint row's chain on the synthetic humanoid: the node proposal for the row's keypoint,
// kept to the bones the row may still take.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/avatar/SkeletonDefinition.h"
#include "app/ui/studio/JointRecordCatalog.h"
#include "tests/app/solver_gen1/Gen1TestRig.h"
#include "tests/fixtures/AvatarTestSupport.h"

namespace appweave {
namespace {

using S = SkeletonDefinition;

class JointRecordChainTest : public test_support::SceneTest {
 protected:
  void SetUp() override { test_support::InstallGen1Seams(); }
};

TEST_F(JointRecordChainTest, TheProposalKeepsOnlyBonesTheRowMayTake) {
  const auto a = test_support::MakeRiggedAvatar();
  std::vector<engine::Vector3> positions;
  for (const auto& m : a.rig->WorldMatrices()) positions.push_back(m.GetPosition());
  const std::vector<std::int32_t> parents(a.rig->ParentIndices().begin(), a.rig->ParentIndices().end());
  const std::int32_t upperArm = a.rig->IndexOfTransform(a.humanoid.Bone(S::LeftArm));

  JointRecordCatalog body(false, {});
  JointRecordCatalog fingers(true, {});
  EXPECT_TRUE(body.RecordChain(3, fingers, {}).empty());  // no chain source yet
  body.SetChainSource(parents, positions);
  const std::vector<std::int32_t> open = body.RecordChain(3, fingers, {});  // the left upper arm row
  ASSERT_FALSE(open.empty());
  EXPECT_EQ(open.front(), upperArm);

  // The upper arm held by the head row: it drops out, and so does everything above or below it.
  body.Assign(1, upperArm);
  const std::vector<std::int32_t> held = body.RecordChain(3, fingers, body.GetCurrentIds());
  const std::vector<bool> allowed = body.ComputeAllowedBones(3, fingers, parents);
  EXPECT_EQ(std::find(held.begin(), held.end(), upperArm), held.end());
  for (std::int32_t bone : held) EXPECT_TRUE(allowed[static_cast<std::size_t>(bone)]) << bone;
}

}  // namespace
}  // namespace appweave
