// The node-hierarchy walks: world matrices whatever the listing order, paths and climbs, and the
// broken hierarchies (loops, parents outside the list, ends that are no ancestors) that make the
// joint set-up invalid instead of reading out of range or looping for ever.
#include "app/ui/studio/NodeHierarchy.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/math/Matrix4x4.h"
#include "tests/support/AllocationCounter.h"

namespace appweave {
namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;

constexpr float kTolM = 1e-5f;

Matrix4x4 Move(float x, float y, float z) { return Matrix4x4::Translate(Vector3(x, y, z)); }

void ExpectAt(const Matrix4x4& m, Vector3 expected) {
  const Vector3 p = m.GetPosition();
  EXPECT_NEAR(p.x, expected.x, kTolM);
  EXPECT_NEAR(p.y, expected.y, kTolM);
  EXPECT_NEAR(p.z, expected.z, kTolM);
}

TEST(NodeHierarchyTest, WorldMatricesTakeParentsFirstWhateverTheOrder) {
  // Node 2 is the root; node 0 is a child of node 1, listed before it; node 1 hangs off the root
  // turned 90 degrees about Y, so node 0's local +X offset points along world -Z.
  const std::vector<std::int32_t> parents{1, 2, -1, 0};
  const std::vector<Matrix4x4> locals{
      Move(1, 0, 0),
      Matrix4x4::TRS(Vector3(0, 2, 0), Quaternion::Euler(0, 90, 0), Vector3(1, 1, 1)),
      Move(10, 0, 0),
      Move(0, 0, 3)};
  std::vector<Matrix4x4> world;
  std::vector<std::int32_t> scratch;
  ASSERT_TRUE(NodeHierarchy::WorldMatrices(parents, locals, world, scratch));
  ASSERT_EQ(world.size(), 4u);
  ExpectAt(world[2], Vector3(10, 0, 0));
  ExpectAt(world[1], Vector3(10, 2, 0));
  // (1, 0, 0) turned +90 degrees about Y is (0, 0, -1).
  ExpectAt(world[0], Vector3(10, 2, -1));
  // (0, 0, 3) turned the same way is (3, 0, 0).
  ExpectAt(world[3], Vector3(13, 2, -1));
}

TEST(NodeHierarchyTest, BrokenHierarchiesAreRefused) {
  struct Case {
    const char* name;
    std::vector<std::int32_t> parents;
  };
  const Case cases[] = {
      {"two-node loop below a root", {-1, 2, 1}},
      {"node its own parent", {-1, 1}},
      {"parent past the end", {-1, 0, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Matrix4x4> locals(c.parents.size(), Matrix4x4::identity);
    std::vector<Matrix4x4> world;
    std::vector<std::int32_t> scratch;
    EXPECT_FALSE(NodeHierarchy::WorldMatrices(c.parents, locals, world, scratch));
  }
  std::vector<Matrix4x4> world;
  std::vector<std::int32_t> scratch;
  const std::vector<std::int32_t> parents{-1, 0};
  const std::vector<Matrix4x4> oneLocal{Matrix4x4::identity};
  EXPECT_FALSE(NodeHierarchy::WorldMatrices(parents, oneLocal, world, scratch));
}

TEST(NodeHierarchyTest, PathFromAncestorRunsRootToTipAndStopsOnBrokenClimbs) {
  // 4 -> 3 -> 1 -> 0 (root); 2 -> 0.
  const std::vector<std::int32_t> parents{-1, 0, 0, 1, 3};
  std::vector<std::int32_t> path;
  ASSERT_TRUE(NodeHierarchy::PathFromAncestor(parents, 4, 1, path));
  EXPECT_EQ(path, (std::vector<std::int32_t>{1, 3, 4}));
  ASSERT_TRUE(NodeHierarchy::PathFromAncestor(parents, 1, 1, path));
  EXPECT_EQ(path, (std::vector<std::int32_t>{1}));
  // 2 is no ancestor of 4: the climb reaches the root's -1.
  EXPECT_FALSE(NodeHierarchy::PathFromAncestor(parents, 4, 2, path));
  // A loop 1 <-> 2 never reaches node 0: stopped after as many steps as nodes.
  const std::vector<std::int32_t> looped{-1, 2, 1};
  EXPECT_FALSE(NodeHierarchy::PathFromAncestor(looped, 1, 0, path));
  EXPECT_FALSE(NodeHierarchy::PathFromAncestor(parents, 9, 0, path));
}

TEST(NodeHierarchyTest, ClimbToAnyAppendsTheParentsUpToTheFirstEnd) {
  const std::vector<std::int32_t> parents{-1, 0, 1, 2, 1};
  const std::vector<std::int32_t> ends{1, 4};
  std::vector<std::int32_t> out{99};
  ASSERT_TRUE(NodeHierarchy::AppendClimbToAny(parents, 3, ends, out));
  EXPECT_EQ(out, (std::vector<std::int32_t>{99, 2, 1}));
  out.clear();
  ASSERT_TRUE(NodeHierarchy::AppendClimbToAny(parents, 4, ends, out));
  EXPECT_TRUE(out.empty());
  // From node 0 no end lies above: the root's -1 stops the climb.
  EXPECT_FALSE(NodeHierarchy::AppendClimbToAny(parents, 0, ends, out));
  // A loop 0 -> 2 -> 1 -> 0 that holds no end: stopped after as many steps as nodes.
  const std::vector<std::int32_t> looped{2, 0, 1, -1, 3};
  out.clear();
  EXPECT_FALSE(NodeHierarchy::AppendClimbToAny(looped, 0, std::vector<std::int32_t>{4}, out));
  EXPECT_LE(out.size(), looped.size());
}

TEST(NodeHierarchyTest, WarmWalksAllocateNothing) {
  const std::vector<std::int32_t> parents{3, 0, 1, -1, 2};
  const std::vector<Matrix4x4> locals(parents.size(), Move(0, 1, 0));
  std::vector<Matrix4x4> world;
  std::vector<std::int32_t> scratch;
  std::vector<std::int32_t> path;
  ASSERT_TRUE(NodeHierarchy::WorldMatrices(parents, locals, world, scratch));
  ASSERT_TRUE(NodeHierarchy::PathFromAncestor(parents, 4, 3, path));
  test_support::AllocationScope scope;
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(NodeHierarchy::WorldMatrices(parents, locals, world, scratch));
    ASSERT_TRUE(NodeHierarchy::PathFromAncestor(parents, 4, 3, path));
  }
  EXPECT_EQ(scope.Count(), 0);
  ExpectAt(world[4], Vector3(0, 5, 0));
}

}  // namespace
}  // namespace appweave
