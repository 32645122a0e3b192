// The conflict lines of a proposed joint assignment: for every assigned finger, whether a body
// joint uses the same bone, and whether the finger's bone lies below its hand's bone (the first
// side's fingers below keypoint 5, the others below keypoint 6) or the hand is not assigned.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace appweave::JointConflicts {

// keypoint -> bone maps of the body and the finger list; jointNames by bone; parents by bone.
// The lines joined, or nothing when there is no conflict.
std::optional<std::string> DescribeConflicts(const std::map<std::int32_t, std::int32_t>& body,
                                             const std::map<std::int32_t, std::int32_t>& fingers,
                                             std::span<const std::string> jointNames,
                                             std::span<const std::int32_t> parents);

// Whether h is a proper ancestor of bone b (walks stop after the bone count).
bool IsAncestorBone(std::int32_t b, std::int32_t h, std::span<const std::int32_t> parents);

}  // namespace appweave::JointConflicts
