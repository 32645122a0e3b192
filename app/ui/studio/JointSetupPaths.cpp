/*
 * Answers the set-up's questions about the bone hierarchy from the joint chains and a
 * parent-per-node list. BonesOfJointTypes and PathsToLimbEnds both read chains through ChainOf,
 * and their id lists have the form NodeFlagsFromIds takes. All functions are stateless.
 */
#include "app/ui/studio/JointSetupPaths.h"

#include "app/solver_gen1/BodySolverA.h"
#include "app/ui/studio/NodeHierarchy.h"

namespace appweave::JointSetupPaths {
namespace {

// An empty chain is reported like a missing one, so callers can use front and back on any non-null
// result.
const std::vector<JointMapEntry>* ChainOf(const DiagramChains& chains, std::int32_t type) {
  const auto found = chains.find(type);
  return found == chains.end() || found->second.empty() ? nullptr : &found->second;
}

}  // namespace

std::vector<std::int32_t> BonesOfJointTypes(const DiagramChains& chains, std::span<const std::int32_t> types) {
  std::vector<std::int32_t> bones;
  for (const std::int32_t type : types) {
    if (const auto* chain = ChainOf(chains, type)) {
      for (const JointMapEntry& entry : *chain) bones.push_back(entry.nodeIndex);
    }
  }
  return bones;
}

bool PathsToLimbEnds(const DiagramChains& chains, std::span<const std::int32_t> parents,
                     std::vector<std::int32_t>& out) {
  std::vector<std::int32_t> ends;
  for (const std::int32_t type : {4, 5}) {
    if (const auto* chain = ChainOf(chains, type)) ends.push_back(chain->back().nodeIndex);
  }
  for (const std::int32_t type : BodySolverA::kFurtherLimbs) {
    const auto* chain = ChainOf(chains, type);
    if (!chain) continue;
    // The first failed climb ends the whole walk, and out keeps what was appended until then, so
    // callers must check the result before using it.
    if (!NodeHierarchy::AppendClimbToAny(parents, chain->front().nodeIndex, ends, out)) return false;
  }
  return true;
}

std::vector<bool> NodeFlagsFromIds(std::size_t nodeCount, std::span<const std::int32_t> ids) {
  std::vector<bool> flags(nodeCount, false);
  for (const std::int32_t id : ids) {
    // Ids outside the node range are skipped, and repeated ids set the same flag again.
    if (id >= 0 && static_cast<std::size_t>(id) < nodeCount) flags[static_cast<std::size_t>(id)] = true;
  }
  return flags;
}

// With parents -1, 0, 1, node 2 climbs to 1 and then 0, so it is a descendant of 0. The step limit
// ends the climb when the parents form a loop.
bool IsDescendant(std::span<const std::int32_t> parents, std::int32_t a, std::int32_t b) {
  const std::size_t count = parents.size();
  for (std::size_t steps = 0; steps <= count; ++steps) {
    if (a < 0 || static_cast<std::size_t>(a) >= count) return false;
    a = parents[static_cast<std::size_t>(a)];
    // A root's parent is -1, so asking with b = -1 would match there; the sign test turns that
    // into false.
    if (a == b) return a >= 0;
  }
  return false;
}

}  // namespace appweave::JointSetupPaths
