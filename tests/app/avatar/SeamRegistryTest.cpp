/*
 * Exercises the seams through which app code reaches its pose library and app core, then the fakes
 * that stand in for them. A ScopedSeam puts an implementation in place for the length of a C++
 * scope, so scopes nest and the end of an inner one brings back the outer state. Code that reads a
 * seam sees whatever is installed at the moment of the call. The last test uses no seam and drives
 * the fake hierarchy and joint slot directly.
 */
#include "app/avatar/seams/SeamRegistry.h"

#include <gtest/gtest.h>

#include "app/avatar/seams/AppCoreSeam.h"
#include "app/avatar/seams/PoseKinematicsSeam.h"
#include "app/foundation/Errors.h"
#include "tests/fixtures/FakeAppCore.h"
#include "tests/fixtures/FakePoseKinematics.h"
#include "tests/fixtures/ScopedSeam.h"

namespace appweave {
namespace {

using engine::Matrix4x4;
using engine::Vector3;

TEST(SeamRegistryTest, GetFailsUntilAnImplementationIsInstalled) {
  // Installing null on purpose makes the starting state independent of what was installed before
  // the test.
  test_support::ScopedSeam<IPoseKinematicsFactory> none(nullptr);
  EXPECT_FALSE(PoseKinematicsSeam::IsInstalled());
  EXPECT_THROW(PoseKinematicsSeam::Get(), InvalidOperationError);
  {
    test_support::ScopedSeam<IPoseKinematicsFactory> scoped(std::make_shared<test_support::FakePoseKinematicsFactory>());
    EXPECT_TRUE(PoseKinematicsSeam::IsInstalled());
    EXPECT_NE(PoseKinematicsSeam::Get().CreateJointSlot(), nullptr);
  }
  EXPECT_FALSE(PoseKinematicsSeam::IsInstalled());
}

TEST(SeamRegistryTest, SettingsReadTheirCreatedValuesWithoutACore) {
  test_support::ScopedSeam<IAppCore> none(nullptr);
  EXPECT_FLOAT_EQ(CurrentAppSettings().AvatarOpacity(), 0.5f);
  EXPECT_FALSE(CurrentAppSettings().MirrorPose());
  EXPECT_FALSE(CurrentAppSettings().LockRootInPlace());
  auto core = std::make_shared<test_support::FakeAppCore>();
  core->settings.mirrorPose = true;
  // Nests over the null core above. The next read sees the new core at once, so settings are
  // looked up per call and not cached.
  test_support::ScopedSeam<IAppCore> scoped(core);
  EXPECT_TRUE(CurrentAppSettings().MirrorPose());
}

// The fakes keep the contract the real library must keep: writing a local matrix recomputes
// nothing until UpdateGlobalsFrom.
TEST(SeamRegistryTest, FakePoseHierarchyRecomputesOnlyWhenAsked) {
  const std::vector<int32_t> parents{-1, 0, 1};
  const std::vector<std::vector<int32_t>> children{{1}, {2}, {}};
  const Matrix4x4 up = Matrix4x4::Translate({0.0f, 1.0f, 0.0f});
  const std::vector<Matrix4x4> locals{up, up, up};
  test_support::FakePoseHierarchy pose({parents, children, locals});
  // Element (1, 3) is the y translation. Three joints, each one unit above its parent, give 1 + 1
  // + 1 = 3.
  EXPECT_FLOAT_EQ(pose.GetGlobalMatrix(2)(1, 3), 3.0f);
  pose.SetLocalMatrix(1, Matrix4x4::Translate({0.0f, 5.0f, 0.0f}));
  EXPECT_FLOAT_EQ(pose.GetGlobalMatrix(2)(1, 3), 3.0f);
  pose.UpdateGlobalsFrom(1);
  // Joint 1 now contributes 5, so the tip stands at 1 + 5 + 1 = 7.
  EXPECT_FLOAT_EQ(pose.GetGlobalMatrix(2)(1, 3), 7.0f);
  // For globals, index -1 is a legal way to say "no parent" and yields identity, while a local
  // index one past the end throws.
  EXPECT_EQ(pose.GetGlobalMatrix(-1), Matrix4x4::identity);
  EXPECT_THROW(pose.GetLocalMatrix(3), IndexError);

  test_support::FakeJointSlot slot;
  slot.SetEntries({{4, 7, 0.0f, 2}, {5, 9, 0.0f, 3}, {6, 11, 0.0f, 3}, {7, 20, 0.0f, 4}});
  EXPECT_EQ(slot.ChainEndIndex(), -1);
  const std::vector<int32_t> indices{0, 1, 2, 3};
  slot.SetBoneIndices(indices);
  EXPECT_EQ(slot.ChainStartIndex(), 0);
  EXPECT_EQ(slot.ChainEndIndex(), 2);
  // Of four bone indices, the chain covers 0 to 2 and the last is kept apart as the end point.
  EXPECT_EQ(slot.EndPointIndex(), 3);
  const auto copy = slot.Clone();
  EXPECT_EQ(copy->Entries().size(), 4u);
  // A clone carries the entries but not the bone indices, so it has to be given its own before its
  // chain can be used.
  EXPECT_TRUE(copy->BoneIndices().empty());
}

}  // namespace
}  // namespace appweave
