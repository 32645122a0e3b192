/*
 * Exercises a bone tree that stores a local and a global matrix for each bone, where a global is
 * the parent's global times the bone's local. Construction fills the globals; after that, writing
 * a matrix changes only that matrix, and the caller must ask for a recompute by subtree, by
 * subtree with an exclusion, or by index range. Most tests start from TwoBranches, change one
 * matrix, run one kind of update and compare bit for bit, which works because both sides do the
 * same multiplication. The remaining tests cover copying, the difference measure and the snapshot
 * type built on the same tree.
 */
#include "app/pose/PoseHierarchy.h"

#include <gtest/gtest.h>

#include "app/foundation/Errors.h"
#include "app/pose/RigWorldPoseSnapshot.h"
#include "tests/app/pose/PoseTestUtil.h"

namespace appweave {
namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;
using test_support::BitIdentical;
using test_support::ExpectMatrixNear;
using test_support::MakePose;
using test_support::Trs;

// root(0) -> 1 -> 2, and 0 -> 3 -> 4: two branches, stored parents first.
PoseHierarchy TwoBranches() {
  return MakePose(
      {-1, 0, 1, 0, 3},
      {Trs({0, 1, 0}, Quaternion::Euler(0, 30, 0)), Trs({0, 0.5f, 0}, Quaternion::Euler(20, 0, 0)),
       Trs({0, 0.4f, 0}), Trs({0.2f, 0, 0}, Quaternion::Euler(0, 0, 45)), Trs({0.3f, 0, 0})});
}

TEST(PoseHierarchyTest, ConstructionComputesGlobalsAsParentTimesLocal) {
  const PoseHierarchy pose = TwoBranches();
  ASSERT_EQ(pose.BoneCount(), 5);
  EXPECT_TRUE(BitIdentical(pose.GetGlobalMatrix(0), pose.GetLocalMatrix(0)));
  for (int bone = 1; bone < 5; ++bone) {
    const int parent = pose.ParentIndices()[static_cast<size_t>(bone)];
    EXPECT_TRUE(BitIdentical(pose.GetGlobalMatrix(bone),
                             pose.GetGlobalMatrix(parent) * pose.GetLocalMatrix(bone)))
        << bone;
  }
  // Index -1 is the parent value of a root, so its global reads as the identity; a local matrix
  // has no such meaning for -1 and throws.
  EXPECT_TRUE(BitIdentical(pose.GetGlobalMatrix(-1), Matrix4x4::identity));
  EXPECT_THROW(pose.GetLocalMatrix(-1), IndexError);
  EXPECT_THROW(pose.GetGlobalMatrix(5), IndexError);
}

TEST(PoseHierarchyTest, WritingAMatrixRecomputesNothingUntilAsked) {
  PoseHierarchy pose = TwoBranches();
  const Matrix4x4 before2 = pose.GetGlobalMatrix(2);
  pose.SetLocalMatrix(1, Trs({0, 2, 0}));
  EXPECT_TRUE(BitIdentical(pose.GetGlobalMatrix(2), before2));
  // The zero matrix marks bone 3: a recompute that reached it would overwrite the zeros, which the
  // last check of this test relies on.
  pose.SetGlobalMatrix(3, Matrix4x4::zero);
  EXPECT_TRUE(BitIdentical(pose.GetGlobalMatrix(3), Matrix4x4::zero));

  pose.UpdateGlobalsFrom(1);
  EXPECT_TRUE(
      BitIdentical(pose.GetGlobalMatrix(2), pose.GetGlobalMatrix(1) * pose.GetLocalMatrix(2)));
  EXPECT_TRUE(BitIdentical(pose.GetGlobalMatrix(3), Matrix4x4::zero));  // outside the subtree
}

TEST(PoseHierarchyTest, UpdateExceptLeavesTheExcludedSubtreeAlone) {
  PoseHierarchy pose = TwoBranches();
  const Matrix4x4 g3 = pose.GetGlobalMatrix(3), g4 = pose.GetGlobalMatrix(4);
  pose.SetLocalMatrix(0, Trs({5, 0, 0}));
  // Excluding the starting bone itself leaves nothing to update, so bone 0 keeps its old global
  // although its local has changed.
  pose.UpdateGlobalsFromExcept(0, 0);
  EXPECT_TRUE(BitIdentical(pose.GetGlobalMatrix(0), TwoBranches().GetGlobalMatrix(0)));

  // Excluding bone 3 also protects its child 4, while the starting bone 0 and the branch 1, 2 are
  // recomputed.
  pose.VisitDescendants(0, 3);
  EXPECT_TRUE(BitIdentical(pose.GetGlobalMatrix(0), pose.GetLocalMatrix(0)));
  EXPECT_TRUE(
      BitIdentical(pose.GetGlobalMatrix(2), pose.GetGlobalMatrix(1) * pose.GetLocalMatrix(2)));
  EXPECT_TRUE(BitIdentical(pose.GetGlobalMatrix(3), g3));
  EXPECT_TRUE(BitIdentical(pose.GetGlobalMatrix(4), g4));
}

TEST(PoseHierarchyTest, RangeRecomputeMatchesTheTreeWalkForParentsFirstStorage) {
  PoseHierarchy walked = TwoBranches();
  PoseHierarchy ranged = TwoBranches();
  for (PoseHierarchy* p : {&walked, &ranged})
    p->SetLocalMatrix(0, Trs({1, 2, 3}, Quaternion::Euler(10, 20, 30)));
  walked.UpdateGlobalsFrom(0);
  ranged.UpdateGlobalsRange(2, 2);  // empty range: nothing
  EXPECT_FALSE(BitIdentical(ranged.GetGlobalMatrix(0), walked.GetGlobalMatrix(0)));
  // A single pass by index is enough only because each parent is stored before its children;
  // otherwise a child would be multiplied by a stale parent global.
  ranged.UpdateGlobalsRange(0, 5);
  for (int bone = 0; bone < 5; ++bone) {
    EXPECT_TRUE(BitIdentical(ranged.GetGlobalMatrix(bone), walked.GetGlobalMatrix(bone))) << bone;
  }
}

TEST(PoseHierarchyTest, ASecondRootKeepsGlobalsEqualToLocalsUntilReached) {
  const PoseHierarchy pose =
      MakePose({-1, 0, -1, 2}, {Trs({0, 1, 0}), Trs({0, 1, 0}), Trs({3, 0, 0}), Trs({0, 2, 0})});
  // Bone 3 hangs from the second root, bone 2. Its global stays at its local (0, 2, 0); parent
  // times local would give (3, 2, 0).
  EXPECT_TRUE(BitIdentical(pose.GetGlobalMatrix(3), pose.GetLocalMatrix(3)));
  test_support::ExpectNear(pose.GetGlobalMatrix(1).GetPosition(), {0, 2, 0}, 0);
}

TEST(PoseHierarchyTest, CopiesAreIndependentForMatricesAndShareChildLists) {
  const PoseHierarchy source = TwoBranches();
  PoseHierarchy copy(source);
  EXPECT_EQ(copy.ChildLists(), source.ChildLists());
  copy.SetLocalMatrix(2, Matrix4x4::zero);
  EXPECT_FALSE(BitIdentical(source.GetLocalMatrix(2), Matrix4x4::zero));

  // CopyFrom reuses storage: the matrix buffers keep their address once large enough.
  PoseHierarchy target = TwoBranches();
  const Matrix4x4* buffer = target.LocalMatrices().data();
  target.SetLocalMatrix(1, Matrix4x4::zero);
  target.CopyFrom(source);
  EXPECT_EQ(target.LocalMatrices().data(), buffer);
  EXPECT_TRUE(BitIdentical(target.GetLocalMatrix(1), source.GetLocalMatrix(1)));
  EXPECT_EQ(source.LocalDifference(target), 0.0f);
}

TEST(PoseHierarchyTest, LocalDifferenceSumsAbsoluteElementDifferences) {
  const PoseHierarchy a = TwoBranches();
  PoseHierarchy b = TwoBranches();
  Matrix4x4 m = b.GetLocalMatrix(4);
  // The changes have opposite signs, so a signed sum would give -0.25; the absolute sum is 0.25 +
  // 0.5 = 0.75.
  m.m03 += 0.25f;
  m.m13 -= 0.5f;
  b.SetLocalMatrix(4, m);
  EXPECT_FLOAT_EQ(a.LocalDifference(b), 0.75f);
  EXPECT_FLOAT_EQ(b.LocalDifference(a), 0.75f);
  // The bones of the object called set the count: an empty pose has nothing to compare and gives
  // 0, while a bone that the argument lacks throws.
  EXPECT_EQ(PoseHierarchy().LocalDifference(a), 0.0f);
  EXPECT_THROW(a.LocalDifference(PoseHierarchy()), IndexError);
}

TEST(PoseHierarchyTest, SnapshotFromAPoseHasBothFlagsFalse) {
  RigWorldPoseSnapshot captured(
      {-1, 0}, PoseHierarchy::ChildListsFromParents(std::vector<int>{-1, 0}),
      {Trs({0, 1, 0}), Trs({0, 1, 0})}, RigWorldPoseSnapshot::Flags{true, true});
  test_support::ExpectNear(captured.GetGlobalMatrix(1).GetPosition(), {0, 2, 0}, 0);
  // The cast selects the constructor that takes a plain pose. Without it the snapshot's copy
  // constructor would run and carry over both true flags.
  const RigWorldPoseSnapshot fromPose(static_cast<const PoseHierarchy&>(captured));
  ASSERT_TRUE(fromPose.PoseFlags().has_value());
  EXPECT_FALSE((*fromPose.PoseFlags())[0]);
  EXPECT_FALSE((*fromPose.PoseFlags())[1]);
  // Flags that were not supplied stay absent, which callers can tell apart from two false flags.
  const RigWorldPoseSnapshot none({-1}, nullptr, {Trs({})}, std::nullopt);
  EXPECT_FALSE(none.PoseFlags().has_value());
}

}  // namespace
}  // namespace appweave
