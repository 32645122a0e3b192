// `BvhTakeWriter`: writes one prepared take as a BVH motion file: the hierarchy (one joint per
// exported bone, depth first, children in ascending index order, end sites on leaves), then one
// motion line per frame (root position, then every joint's rotation as Y, X, Z Euler degrees;
// from the second frame on, each joint's angles are the equivalent nearest the frame before, so
// that no channel jumps by a turn between frames).
// Positions and rotations arrive in the engine's left-handed frame and are mirrored across the
// YZ plane. Numbers are 32-bit floats in their shortest round-trip form (point as decimal
// separator). Main thread (the export routine); no state between calls.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

struct BvhTakeData {
  std::string path;
  // Per frame, per bone of the full skeleton: local position and rotation.
  std::span<const std::vector<engine::Vector3>> positions;
  std::span<const std::vector<engine::Quaternion>> rotations;
  // Per exported bone: parent (exported root 0 with -1; every other parent smaller than its bone,
  // each subtree contiguous after its root), name, rest local position.
  std::vector<std::int32_t> parents;
  std::vector<std::string> boneNames;
  std::vector<engine::Vector3> restOffsets;
  float scale = 1.0f;          // multiplies every OFFSET and root position value
  std::int32_t rootIndex = 0;  // exported bone k is bone rootIndex + k of the frames
  // End-site offset of an exported leaf, when it has its own.
  std::function<std::optional<engine::Vector3>(std::int32_t)> endSiteOffset;
};

namespace BvhTakeWriter {

// Writes the file (through a temporary sibling renamed on success). Throws InvalidDataError /
// IndexError for inconsistent input and IoError when the file cannot be created or written;
// nothing is left under path on failure.
void Write(const BvhTakeData& data);
// Euler degrees of q for the order Z, then X, then Y (R = Ry * Rx * Rz), each in [0, 360]; at
// gimbal lock (pitch within about 0.01 degrees of +-90) Z is 0 and Y takes the yaw.
engine::Vector3 ToBvhEuler(engine::Quaternion q);
// The angles of q (same order) nearest previous: ToBvhEuler's, or its alternative solution, each
// angle moved by whole turns; at gimbal lock the previous Z is kept and Y takes the rest.
engine::Vector3 ContinuousBvhEuler(engine::Quaternion q, engine::Vector3 previous);

}  // namespace BvhTakeWriter
}  // namespace appweave
