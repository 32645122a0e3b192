/*
 * Installs a factory behind a process-wide access point and checks that the objects it builds
 * work: a pose, a snapshot, a joint slot, a scalar grid and two surface extractors. A second test
 * follows the joint slot's cached positions, which are refreshed when bone indices are set and not
 * when entries are set.
 */
#include "app/pose/PoseKinematicsFactory.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/pose/PoseHierarchy.h"
#include "app/pose/JointSlot.h"
#include "tests/app/pose/PoseTestUtil.h"

namespace appweave {
namespace {

using engine::Matrix4x4;
using engine::Vector3;

TEST(PoseKinematicsFactoryTest, InstallsTheSeamAndBuildsItsObjects) {
  InstallPoseKinematics();
  IPoseKinematicsFactory& factory = PoseKinematicsSeam::Get();

  std::vector<int32_t> parents = {-1, 0};
  std::vector<std::vector<int32_t>> children = {{1}, {}};
  std::vector<Matrix4x4> locals = {test_support::Trs({0, 1, 0}), test_support::Trs({0, 2, 0})};
  const auto pose = factory.CreatePoseHierarchy({parents, children, locals});
  parents[1] = -1;  // the pose keeps copies, not the caller's lists
  test_support::ExpectNear(pose->GetGlobalMatrix(1).GetPosition(), {0, 3, 0}, 0);
  EXPECT_NE(dynamic_cast<PoseHierarchy*>(pose.get()), nullptr);  // solvers use the concrete class

  const auto snapshot = factory.CreateRigWorldPoseSnapshot({parents, children, locals},
                                                           std::array<bool, 2>{true, false});
  ASSERT_TRUE(snapshot->PoseFlags().has_value());
  EXPECT_TRUE((*snapshot->PoseFlags())[0]);

  const auto slot = factory.CreateJointSlot();
  EXPECT_TRUE(slot->Entries().empty());
  EXPECT_EQ(slot->ChainStartIndex(), 0);

  // A sphere on the field view's grid meshes through either extractor.
  const auto grid = factory.CreateScalarGrid3D(10, 10, 10);
  // The values are distance from the centre minus 3, negative inside the sphere. It spans 1.5 to
  // 7.5 on each axis, so the surface closes within samples 0 to 9.
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 10; ++j)
      for (int k = 0; k < 10; ++k)
        grid->Set(i, j, k, (Vector3(i, j, k) - Vector3(4.5f, 4.5f, 4.5f)).magnitude() - 3.0f);
  // The last index runs fastest: (2, 3, 4) is stored at (2 * 10 + 3) * 10 + 4 = 234.
  EXPECT_EQ(grid->Values()[(2 * 10 + 3) * 10 + 4],
            (Vector3(2, 3, 4) - Vector3(4.5f, 4.5f, 4.5f)).magnitude() - 3.0f);
  for (int kind : {0, 1}) {
    std::vector<Vector3> vertices;
    std::vector<int32_t> indices;
    factory.CreateSurfaceExtractor(kind, 0.0f)->Extract(*grid, vertices, indices);
    EXPECT_FALSE(indices.empty()) << kind;
  }
  // The installed factory outlives the test, so it is removed here to keep it from reaching later
  // ones.
  PoseKinematicsSeam::Install(nullptr);
}

TEST(JointSlotTest, CachedKindPositionsFollowTheBoneIndices) {
  JointSlot slot;
  EXPECT_EQ(slot.ChainStartIndex(), 0);
  std::vector<JointMapEntry> entries(5);
  entries[1].kind = JointEntryKind::ChainStart;
  entries[2].kind = JointEntryKind::ChainEnd;
  entries[3].kind = JointEntryKind::ChainEnd;
  entries[4].kind = JointEntryKind::EndPoint;
  slot.SetEntries(entries);
  // New entries invalidate the cached positions, which read -1 until bone indices are set.
  EXPECT_EQ(slot.ChainStartIndex(), -1);
  EXPECT_EQ(slot.EndPointIndex(), -1);
  // Even an empty list triggers the scan, because the positions come from the entries and not from
  // the bones.
  slot.SetBoneIndices(std::vector<int32_t>{});
  EXPECT_TRUE(slot.BoneIndices().empty());
  EXPECT_EQ(slot.ChainStartIndex(), 1);
  EXPECT_EQ(slot.ChainEndIndex(), 3);  // the later of two wins
  EXPECT_EQ(slot.EndPointIndex(), 4);
  const auto copy = slot.Clone();
  EXPECT_EQ(copy->Entries().size(), 5u);
  EXPECT_TRUE(copy->BoneIndices().empty());
  // The clone starts again at the initial 0 instead of copying 3, so its positions mean nothing
  // until its bone indices are set.
  EXPECT_EQ(copy->ChainEndIndex(), 0);
}

}  // namespace
}  // namespace appweave
