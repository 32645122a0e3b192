// Node walks of the joint set-up that the studio's steps use: the bones of given joint types, the
// climbs from the further limbs' first bones up to the main limbs' ends, node flags from ids and
// the descendant test. Chains are the joint set-up's entries by joint type. A broken hierarchy
// stops a walk (with a warning) instead of reading out of range or looping. Main thread.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "app/ui/studio/DiagramLayout.h"

namespace appweave::JointSetupPaths {

// The bone of every entry of the given types' chains, type by type, entries in order.
std::vector<std::int32_t> BonesOfJointTypes(const DiagramChains& chains, std::span<const std::int32_t> types);

// E = the last bones of the non-empty chains of joint types 4 and 5. For each further limb type
// (7 to 16, in order) with a chain: the parents of its first bone, climbing until one of E
// (appended, the start bone not). False (with what was appended so far) when a climb meets -1,
// leaves the hierarchy or loops: the set-up is then invalid.
bool PathsToLimbEnds(const DiagramChains& chains, std::span<const std::int32_t> parents,
                     std::vector<std::int32_t>& out);

// One flag per node: whether its index is among ids.
std::vector<bool> NodeFlagsFromIds(std::size_t nodeCount, std::span<const std::int32_t> ids);

// Whether b lies above a (a itself not counted), climbing at most as many steps as nodes.
bool IsDescendant(std::span<const std::int32_t> parents, std::int32_t a, std::int32_t b);

}  // namespace appweave::JointSetupPaths
