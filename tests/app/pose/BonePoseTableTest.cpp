/*
 * Checks a table of named bones that is solved toward targets by alternating a backward pass from
 * the targets with a forward pass from the root. Bones are added parent first, targets are
 * attached to bones by name, and UpdateTree then solves the whole tree and leaves the results in
 * the records. The tests cover a single chain, a bone shared by two branches, the errors for
 * incomplete trees, and reuse of a table after Clear.
 */
#include "app/pose/BonePoseTable.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/foundation/Errors.h"
#include "tests/app/pose/PoseTestUtil.h"

namespace appweave {
namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;
using test_support::ExpectNear;
using test_support::Trs;

constexpr float kTolerance = 0.001f;  // model units

TEST(BonePoseTableTest, AReachableTargetIsMetWithRestLengthsKept) {
  BonePoseTable table(10, kTolerance);
  table.AddRecord("root", std::nullopt, Trs({0, 0, 0}));
  table.AddRecord("a", "root", Trs({0, 1, 0}));
  table.AddRecord("b", "a", Trs({0, 2, 0}));
  const Quaternion endRotation = Quaternion::Euler(0, 0, 30);
  // The target is sqrt(1.2^2 + 1.2^2), about 1.70, from the root, within the 2 units that the two
  // links can span.
  table.AddRecordWithChild("reach", "b", {1.2f, 1.2f, 0}, endRotation);
  table.UpdateTree();

  EXPECT_LT((table.Record("b").SolvePosition - Vector3(1.2f, 1.2f, 0)).magnitude(), kTolerance);
  EXPECT_GT(table.LastIterationCount(), 0);
  // Fewer than the 10 allowed iterations means the solve stopped because it came within tolerance,
  // not because it ran out.
  EXPECT_LT(table.LastIterationCount(), 10);
  EXPECT_NEAR((table.Record("a").SolvePosition - table.Record("root").SolvePosition).magnitude(),
              1.0f, 1e-4f);
  EXPECT_NEAR((table.Record("b").SolvePosition - table.Record("a").SolvePosition).magnitude(), 1.0f,
              1e-4f);
  // The root must not move at all, hence the tolerance of 0.
  ExpectNear(table.Record("root").SolvePosition, {0, 0, 0}, 0);
  // The last bone takes its rotation from the target, not from the direction of its link.
  EXPECT_TRUE(table.Record("b").SolvedRotation == endRotation);

  const std::vector<Matrix4x4> matrices = table.SolvedMatrices();
  ASSERT_EQ(matrices.size(), 3u);  // effectors never appear
  ExpectNear(matrices[2].GetPosition(), table.Record("b").SolvePosition, 0);

  // Out of reach: stretched toward the target at rest lengths.
  table.SetTarget("reach", {10, 0, 0}, Quaternion::identity);
  table.UpdateTree();
  ExpectNear(table.Record("a").SolvePosition, {1, 0, 0}, 1e-4f);
  ExpectNear(table.Record("b").SolvePosition, {2, 0, 0}, 1e-4f);
}

TEST(BonePoseTableTest, TheSharedBoneSitsAtTheMeanOfTwoBranchProposals) {
  BonePoseTable table(1, kTolerance);  // one iteration: look at the backward phase itself
  table.AddRecord("root", std::nullopt, Trs({0, 0, 0}));
  table.AddRecord("shared", "root", Trs({0, 1, 0}));
  table.AddRecord("left", "shared", Trs({-1, 1, 0}));
  table.AddRecord("right", "shared", Trs({1, 1, 0}));
  table.AddRecordWithChild("l", "left", {-1, 1.5f, 0}, Quaternion::identity);
  table.AddRecordWithChild("r", "right", {1.5f, 1, 0}, Quaternion::identity);
  table.UpdateTree();

  EXPECT_TRUE(table.Record("shared").IsBranch);
  // Each branch proposes the shared bone at its rest length (1) from its child's new position.
  const Vector3 fromLeft =
      Vector3(-1, 1.5f, 0) + (Vector3(0, 1, 0) - Vector3(-1, 1.5f, 0)).normalized();
  const Vector3 fromRight =
      Vector3(1.5f, 1, 0) + (Vector3(0, 1, 0) - Vector3(1.5f, 1, 0)).normalized();
  ASSERT_EQ(table.Record("shared").Proposals.size(), 2u);
  // Comparing the sums keeps the test independent of the order in which the branches add their
  // proposals.
  ExpectNear(table.Record("shared").Proposals[0] + table.Record("shared").Proposals[1],
             fromLeft + fromRight, 1e-5f);
  // After the forward phase the shared bone lies on the line from the root toward that mean.
  const Vector3 mean = (fromLeft + fromRight) / 2.0f;
  const Vector3 rotated = table.Record("shared").SolvePosition;
  // Only the direction is compared, because the forward pass pulls the bone back to its rest
  // length from the root, so it does not sit on the mean itself.
  EXPECT_NEAR(Vector3::Angle(rotated, mean), 0.0f, 0.05f);
}

TEST(BonePoseTableTest, DistanceLinksAndBrokenTrees) {
  BonePoseRecord a, b;
  a.SolvePosition = {0, 0, 0};
  b.SolvePosition = {2, 0, 0};
  // The link keeps the two records 1 apart. They start 2 apart, and the excess of 1 is split
  // evenly, so each moves 0.5 toward the other.
  BonePoseDistanceConstraint link("k", 1.0f, &a, &b);
  link.Apply();
  ExpectNear(a.SolvePosition, {0.5f, 0, 0}, 1e-6f);
  ExpectNear(b.SolvePosition, {1.5f, 0, 0}, 1e-6f);

  BonePoseTable table(10, kTolerance);
  // An empty table has no root to solve from. A missing parent, by contrast, is reported as soon
  // as the record is added.
  EXPECT_THROW(table.UpdateTree(), IndexError);
  EXPECT_THROW(table.AddRecord("x", std::string("missing"), Trs({})), IndexError);
  table.AddRecord("root", std::nullopt, Trs({0, 0, 0}));
  table.AddRecord("leaf", "root", Trs({0, 1, 0}));
  EXPECT_THROW(table.UpdateTree(), IndexError);  // a leaf without a target
  table.AddRecord("other", "root", Trs({1, 0, 0}));
  table.AddRecordWithChild("t", "leaf", {0, 0.5f, 0.5f}, Quaternion::identity);
  table.AddRecordWithChild("u", "other", {1, 0.5f, 0}, Quaternion::identity);
  table.AddRecord("stray", "other", Trs({2, 0, 0}));  // a child of a branch off every target path
  // Here "other" has a target of its own, but its child "stray" leads to none, and that alone
  // makes the tree invalid.
  EXPECT_THROW(table.UpdateTree(), IndexError);
  EXPECT_THROW(table.SetTarget("nope", {}, Quaternion::identity), IndexError);
}

TEST(BonePoseTableTest, ClearAndRebuildGivesTheSameSolveAndStaleTargetsAreInert) {
  // Starts with Clear, so the same function works on a table holding other bones and on one that
  // has already been solved.
  auto build = [](BonePoseTable& t) {
    t.Clear();
    t.AddRecord("root", std::nullopt, Trs({0, 0, 0}));
    t.AddRecord("a", "root", Trs({0, 1, 0}));
    t.AddRecord("b", "a", Trs({0, 2, 0}));
    t.AddRecordWithChild("reach", "b", {0.8f, 1.5f, 0.3f}, Quaternion::identity);
  };
  BonePoseTable table(10, kTolerance);
  table.AddRecord("root", std::nullopt, Trs({0, 0, 0}));
  table.AddRecord("x", "root", Trs({0, 1, 0}));
  table.AddRecordWithChild("old", "x", {0, 1, 1}, Quaternion::identity);
  build(table);
  table.UpdateTree();
  const std::vector<Quaternion> first = table.RotationCorrections();
  // The name "old" was in use before the Clear, so this call does not throw as a name never added
  // would, and it must not influence the next solve.
  table.SetTarget("old", {5, 5, 5}, Quaternion::identity);
  build(table);
  table.UpdateTree();
  const std::vector<Quaternion> second = table.RotationCorrections();
  ASSERT_EQ(first.size(), second.size());
  for (size_t i = 0; i < first.size(); ++i) {
    // Compared exactly, without a tolerance: any state carried over from the earlier solve could
    // change the iterations and show up here.
    EXPECT_EQ(first[i].x, second[i].x);
    EXPECT_EQ(first[i].y, second[i].y);
    EXPECT_EQ(first[i].z, second[i].z);
    EXPECT_EQ(first[i].w, second[i].w);
  }
}

}  // namespace
}  // namespace appweave
