/*
 * Looks up keypoints in an ordered list, reads positions and rotations from the matrices their
 * samples point to, and derives distances, midpoints, end markers and root-relative poses. ChainOf
 * is the common base of the midpoint and the marker: it turns two keypoint ids into the samples
 * between them with their running arc length. Lookups by id return the first match, so a repeated
 * id resolves to its earliest record. Nothing is cached between calls.
 */
#include "app/ui/studio/ChainGeometry.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/foundation/Errors.h"

namespace appweave::ChainGeometry {
namespace {

// Below this length the midpoint and the end count as coincident, which avoids dividing by a
// length near zero.
constexpr float kZeroDirection = 1e-5f;

const engine::Matrix4x4& MatrixAt(Matrices m, std::int32_t sample) {
  if (sample < 0 || static_cast<std::size_t>(sample) >= m.size()) {
    throw IndexError("chain geometry: sample " + std::to_string(sample) + " outside " + std::to_string(m.size()) +
                     " matrices");
  }
  return m[static_cast<std::size_t>(sample)];
}

const KeypointSample& RecordOf(Keypoints list, std::int32_t id) {
  const std::int32_t index = IndexOfKeypoint(list, id);
  if (index < 0) throw IndexError("chain geometry: keypoint " + std::to_string(id) + " is not in the list");
  return list[static_cast<std::size_t>(index)];
}

// The samples of list[index of a] .. list[index of b] and their cumulative arc lengths.
struct Chain {
  std::vector<std::int32_t> samples;
  // Parallel to samples; the first entry is 0 and the last is the length of the whole chain.
  std::vector<float> cumulative;
};

Chain ChainOf(Matrices m, std::int32_t a, std::int32_t b, Keypoints list) {
  const std::int32_t i = IndexOfKeypoint(list, a);
  const std::int32_t j = IndexOfKeypoint(list, b);
  // The second test also catches a missing b, whose index -1 is below any valid i. With a equal to
  // b the chain is one sample of length 0, so the vectors are never empty on return.
  if (i < 0 || j < i) {
    throw IndexError("chain geometry: no chain from keypoint " + std::to_string(a) + " to " + std::to_string(b));
  }
  Chain chain;
  float length = 0.0f;
  for (std::int32_t k = i; k <= j; ++k) {
    const std::int32_t sample = list[static_cast<std::size_t>(k)].sample;
    // Adds the segment from the previous sample; segments of 1 and 2 give cumulative lengths 0, 1,
    // 3.
    if (!chain.samples.empty()) length += engine::Vector3::Distance(SamplePosition(m, chain.samples.back()), SamplePosition(m, sample));
    chain.samples.push_back(sample);
    chain.cumulative.push_back(length);
  }
  return chain;
}

}  // namespace

std::int32_t IndexOfKeypoint(Keypoints list, std::int32_t id) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].keypointId == id) return static_cast<std::int32_t>(i);
  }
  return -1;
}

std::int32_t SampleOfKeypoint(Keypoints list, std::int32_t id) { return RecordOf(list, id).sample; }

engine::Vector3 SamplePosition(Matrices m, std::int32_t sample) { return MatrixAt(m, sample).GetPosition(); }

engine::Quaternion SampleRotation(Matrices m, std::int32_t sample) { return MatrixAt(m, sample).rotation(); }

engine::Vector3 KeypointPosition(Matrices m, Keypoints list, std::int32_t id) {
  return SamplePosition(m, SampleOfKeypoint(list, id));
}

bool IsChainOrdered(std::int32_t a, std::int32_t b, Keypoints list) {
  const std::int32_t i = IndexOfKeypoint(list, a);
  // A missing b yields -1, which no valid i is below, so the result is false; it is also false
  // when a equals b.
  return i >= 0 && i < IndexOfKeypoint(list, b);
}

std::pair<std::int32_t, std::int32_t> ChainEndSamples(std::int32_t b, Keypoints list) {
  const std::int32_t k = IndexOfKeypoint(list, 4) >= 0 ? 4 : b;
  return {SampleOfKeypoint(list, b), SampleOfKeypoint(list, k)};
}

float KeypointDistance(Matrices m, std::int32_t a, std::int32_t b, Keypoints list) {
  return engine::Vector3::Distance(KeypointPosition(m, list, a), KeypointPosition(m, list, b));
}

float PathLength(std::span<const engine::Vector3> points, std::int32_t a, std::int32_t b) {
  float length = 0.0f;
  // Starting at 1 or later keeps i - 1 valid for a negative a, and a b past the end just stops the
  // sum at the last point.
  for (std::int32_t i = std::max(a + 1, 1); i <= b && static_cast<std::size_t>(i) < points.size(); ++i) {
    length += engine::Vector3::Distance(points[static_cast<std::size_t>(i - 1)], points[static_cast<std::size_t>(i)]);
  }
  return length;
}

std::int32_t ChainMidpointSample(Matrices m, std::int32_t a, std::int32_t b, Keypoints list) {
  const Chain chain = ChainOf(m, a, b, list);
  const float half = 0.5f * chain.cumulative.back();
  std::size_t best = 0;
  for (std::size_t k = 1; k < chain.samples.size(); ++k) {
    // The strict comparison keeps the earlier sample on a tie. With cumulative lengths 0, 1, 3 the
    // half is 1.5, the gaps are 1.5, 0.5, 1.5, and index 1 wins.
    if (std::fabs(chain.cumulative[k] - half) < std::fabs(chain.cumulative[best] - half)) best = k;
  }
  return chain.samples[best];
}

ChainMarkerRecord BuildMarkerRecord(Matrices m, std::int32_t a, std::int32_t b, Keypoints list, Keypoints reference) {
  const Chain chain = ChainOf(m, a, b, list);
  ChainMarkerRecord record;
  record.endSample = chain.samples.back();
  const std::int32_t mid = ChainMidpointSample(m, a, b, list);
  const engine::Quaternion inverse = engine::Quaternion::Inverse(SampleRotation(m, record.endSample));
  const engine::Vector3 d = SamplePosition(m, record.endSample) - SamplePosition(m, mid);
  const float length = d.magnitude();
  // A chain of one sample has its midpoint at its end, so the direction stays the zero vector.
  const engine::Vector3 direction = length > kZeroDirection ? d / length : engine::Vector3();
  record.localDirection = inverse * direction;
  const std::size_t n = reference.size();
  if (n > 0) {
    // With two records the first is also the last but one; with one record both references name
    // the same sample, and an empty list leaves both at -1.
    record.referenceSampleA = n >= 3 ? reference[n - 2].sample : reference[0].sample;
    record.referenceSampleB = reference[n - 1].sample;
  }
  // This is the straight line between the chain's ends, not the arc length that picked the
  // midpoint.
  record.span = engine::Vector3::Distance(SamplePosition(m, chain.samples.front()), SamplePosition(m, record.endSample));
  return record;
}

ChainPose BuildChainPose(std::span<const std::int32_t> chain, std::span<const engine::Ref<engine::Transform>> joints,
                         const engine::Transform& root) {
  const engine::Quaternion inverseRoot = engine::Quaternion::Inverse(root.rotation());
  ChainPose pose;
  pose.positions.reserve(chain.size());
  pose.rotations.reserve(chain.size());
  for (std::int32_t index : chain) {
    if (index < 0 || static_cast<std::size_t>(index) >= joints.size()) {
      throw IndexError("chain pose: joint " + std::to_string(index) + " outside " + std::to_string(joints.size()));
    }
    const engine::Transform& joint = *joints[static_cast<std::size_t>(index)];
    // The position goes through the root's full inverse transform, scale included, while the
    // rotation only has the root's rotation removed.
    pose.positions.push_back(root.InverseTransformPoint(joint.position()));
    pose.rotations.push_back(inverseRoot * joint.rotation());
  }
  return pose;
}

}  // namespace appweave::ChainGeometry
