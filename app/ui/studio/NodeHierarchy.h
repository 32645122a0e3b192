// Walks over a node hierarchy given as one parent index per node (-1 for a root): world matrices
// from local ones, the path from a node up to one of its ancestors, and the climb from a node to
// the first of a set of end nodes. A hierarchy from a user's model may be broken (a parent loop, a
// parent index outside the list, an end that is not an ancestor); every walk then stops, logs a
// warning and reports failure, and the caller treats the joint set-up as invalid. Nodes may be
// listed in any order (a child before its parent, a root other than node 0). The walks allocate
// nothing once their output and scratch vectors have grown. Main thread.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/engine/math/Matrix4x4.h"

namespace appweave::NodeHierarchy {

// world[i] = world[parent(i)] x local[i] (local[i] for a root), parents before children whatever
// the listing order. False (with a warning, world left undefined) for a parent loop, a parent
// index >= the node count, or lists of different lengths. scratch is working space.
bool WorldMatrices(std::span<const std::int32_t> parents, std::span<const engine::Matrix4x4> locals,
                   std::vector<engine::Matrix4x4>& world, std::vector<std::int32_t>& scratch);

// The nodes from ancestor down to node, ancestor first, into path (cleared first). False (with a
// warning) when the climb from node meets -1, an index outside the hierarchy, or takes as many
// steps as there are nodes without reaching ancestor.
bool PathFromAncestor(std::span<const std::int32_t> parents, std::int32_t node, std::int32_t ancestor,
                      std::vector<std::int32_t>& path);

// Climbs from node (not itself appended) through its parents, appending each, until the current
// node is one of ends (appended too). False (with a warning; what was appended stays) when the
// climb meets -1, an index outside the hierarchy, or takes as many steps as there are nodes.
bool AppendClimbToAny(std::span<const std::int32_t> parents, std::int32_t node, std::span<const std::int32_t> ends,
                      std::vector<std::int32_t>& out);

}  // namespace appweave::NodeHierarchy
