/*
 * Follows parent indices upward to build world matrices or node paths, with every walk bounded so
 * that a broken hierarchy cannot hang it. WorldMatrices marks visited nodes to find loops and to
 * compute each matrix once; the two path walks count steps instead, since a climb without a loop
 * cannot take more steps than there are nodes.
 */
#include "app/ui/studio/NodeHierarchy.h"

#include <algorithm>

#include "app/ui/studio/StudioTexts.h"
#include "platform/engine/base/Debug.h"

namespace appweave::NodeHierarchy {
namespace {

// Visit states: a node is on the stack only during the climb that reached it, and done once its
// world matrix is written.
constexpr std::int32_t kUnvisited = 0;
constexpr std::int32_t kOnStack = 1;
constexpr std::int32_t kDone = 2;

bool Inside(std::int32_t node, std::size_t count) {
  return node >= 0 && static_cast<std::size_t>(node) < count;
}

}  // namespace

bool WorldMatrices(std::span<const std::int32_t> parents, std::span<const engine::Matrix4x4> locals,
                   std::vector<engine::Matrix4x4>& world, std::vector<std::int32_t>& scratch) {
  const std::size_t count = parents.size();
  if (locals.size() != count) {
    engine::Debug::LogWarning(StudioTexts::kHierarchyBadParent);
    return false;
  }
  world.resize(count);
  // scratch holds the visit state of every node, then the climb in progress behind it.
  scratch.assign(count, kUnvisited);
  for (std::size_t start = 0; start < count; ++start) {
    // With parents {1, -1}, the climb from node 0 also computes node 1, so the second start is
    // skipped.
    if (scratch[start] == kDone) continue;
    const std::size_t climbBegin = scratch.size();
    std::int32_t x = static_cast<std::int32_t>(start);
    while (x >= 0 && scratch[static_cast<std::size_t>(x)] != kDone) {
      // Earlier climbs left all their nodes done, so a node still on the stack belongs to this
      // climb and closes a loop.
      if (scratch[static_cast<std::size_t>(x)] == kOnStack) {
        engine::Debug::LogWarning(StudioTexts::kHierarchyLoop);
        return false;
      }
      scratch[static_cast<std::size_t>(x)] = kOnStack;
      scratch.push_back(x);
      x = parents[static_cast<std::size_t>(x)];
      // Tested before the index is used: scratch is longer than the node count, so a bad index
      // could otherwise read a climb entry as a state.
      if (x >= 0 && !Inside(x, count)) {
        engine::Debug::LogWarning(StudioTexts::kHierarchyBadParent);
        return false;
      }
    }
    // Down the climb, parents first.
    for (std::size_t k = scratch.size(); k > climbBegin; --k) {
      const auto node = static_cast<std::size_t>(scratch[k - 1]);
      const std::int32_t parent = parents[node];
      world[node] = parent < 0 ? locals[node] : world[static_cast<std::size_t>(parent)] * locals[node];
      scratch[node] = kDone;
    }
    // Drops this climb but keeps the states in front of it.
    scratch.resize(climbBegin);
  }
  return true;
}

bool PathFromAncestor(std::span<const std::int32_t> parents, std::int32_t node, std::int32_t ancestor,
                      std::vector<std::int32_t>& path) {
  path.clear();
  const std::size_t count = parents.size();
  std::int32_t x = node;
  std::size_t steps = 0;
  while (x != ancestor) {
    // The step limit ends a loop that never passes the ancestor.
    if (!Inside(x, count) || steps >= count) {
      engine::Debug::LogWarning(StudioTexts::kPathBroken);
      return false;
    }
    path.push_back(x);
    x = parents[static_cast<std::size_t>(x)];
    ++steps;
  }
  // Reached at once when node equals ancestor, giving a path of that one node.
  path.push_back(ancestor);
  std::reverse(path.begin(), path.end());
  return true;
}

bool AppendClimbToAny(std::span<const std::int32_t> parents, std::int32_t node, std::span<const std::int32_t> ends,
                      std::vector<std::int32_t>& out) {
  const std::size_t count = parents.size();
  std::int32_t x = node;
  std::size_t steps = 0;
  // A start node that is itself an end succeeds with nothing appended. With parents {-1, 0, 1},
  // node 2 and end 0, the climb appends 1, then 0.
  while (std::find(ends.begin(), ends.end(), x) == ends.end()) {
    if (!Inside(x, count) || steps >= count) {
      engine::Debug::LogWarning(StudioTexts::kPathBroken);
      return false;
    }
    x = parents[static_cast<std::size_t>(x)];
    // Tested before appending, so a root's negative parent never enters the output.
    if (x < 0) {
      engine::Debug::LogWarning(StudioTexts::kPathBroken);
      return false;
    }
    out.push_back(x);
    ++steps;
  }
  return true;
}

}  // namespace appweave::NodeHierarchy
