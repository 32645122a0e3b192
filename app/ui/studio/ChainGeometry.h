// The small geometric functions the studio's overlays are built from: joint chains are ordered
// runs of keypoint records between two keypoint ids, each record tied to one sample of a list of
// world matrices. Positions are a matrix's translation column, rotations its rotation. Pure
// functions; a keypoint missing from a list is an IndexError where a sample is needed.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

struct KeypointSample {
  std::int32_t sample = 0;      // index into the matrix list
  std::int32_t keypointId = 0;  // a KeypointId
};

// What a chain's end marker is drawn from.
struct ChainMarkerRecord {
  std::int32_t endSample = -1;
  std::int32_t referenceSampleA = -1;
  std::int32_t referenceSampleB = -1;
  engine::Vector3 localDirection;  // midpoint -> end, in the end sample's rotation frame
  float span = 0.0f;               // first sample to end sample
};

struct ChainPose {
  std::vector<engine::Vector3> positions;     // in the root's local space
  std::vector<engine::Quaternion> rotations;  // relative to the root
};

namespace ChainGeometry {

using Matrices = std::span<const engine::Matrix4x4>;
using Keypoints = std::span<const KeypointSample>;

// Index of the first record carrying id, -1 when none.
std::int32_t IndexOfKeypoint(Keypoints list, std::int32_t id);
std::int32_t SampleOfKeypoint(Keypoints list, std::int32_t id);
engine::Vector3 SamplePosition(Matrices m, std::int32_t sample);
engine::Quaternion SampleRotation(Matrices m, std::int32_t sample);
engine::Vector3 KeypointPosition(Matrices m, Keypoints list, std::int32_t id);
// a is present and comes before b.
bool IsChainOrdered(std::int32_t a, std::int32_t b, Keypoints list);
// (sample of b, sample of keypoint 4 when the list has it, else of b).
std::pair<std::int32_t, std::int32_t> ChainEndSamples(std::int32_t b, Keypoints list);
float KeypointDistance(Matrices m, std::int32_t a, std::int32_t b, Keypoints list);
// Sum of the segment lengths from points[a] to points[b]; 0 when b <= a.
float PathLength(std::span<const engine::Vector3> points, std::int32_t a, std::int32_t b);
// The sample of the chain a..b nearest to its middle by arc length (the first on a tie).
std::int32_t ChainMidpointSample(Matrices m, std::int32_t a, std::int32_t b, Keypoints list);
ChainMarkerRecord BuildMarkerRecord(Matrices m, std::int32_t a, std::int32_t b, Keypoints list, Keypoints reference);
ChainPose BuildChainPose(std::span<const std::int32_t> chain, std::span<const engine::Ref<engine::Transform>> joints,
                         const engine::Transform& root);

}  // namespace ChainGeometry
}  // namespace appweave
