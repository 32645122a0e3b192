/*
 * Turns a list of joints into a smooth chain, poses that chain, and writes the outline of a torso
 * and head volume as polylines. Build picks the joints to keep, assigns their parameters and
 * stores frames and tangents relative to each joint's rest rotation; ApplyRotations multiplies the
 * current rotations back in, and Build calls it once for the rest pose. BuildSegments and
 * RebuildSegments share WriteSegments and differ only in where each line is stored.
 */
#include "app/ik/ChainPassSet.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/foundation/Errors.h"
#include "app/ik/SolverHelperLiterals.h"
#include "platform/engine/math/Mathf.h"

namespace appweave {
namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;
namespace texts = solver_helper_literals;

constexpr float kDegToRad = 0.017453292f;
constexpr int kHeadLatitudes = 6;
constexpr int kHeadMeridians = 4;
constexpr int kHeadSteps = 32;  // per full turn; 33 points close a ring

// A point of the head outline at latitude lat and longitude lon (radians). The outline puts the
// forward radius on the frame's up axis and the up and down radii on its forward axis.
Vector3 HeadPoint(const HeadOutline& head, float lat, float lon) {
  const float sinLon = std::sin(lon);
  // The radius changes from Up to Down where sinLon is 0; this coordinate is 0 there with either
  // one, so the outline has no step.
  const Vector3 local(std::cos(lat) * std::cos(lon) * head.Radii.Side, std::sin(lat) * head.Radii.Forward,
                      std::cos(lat) * sinLon * (sinLon > 0.0f ? head.Radii.Up : head.Radii.Down));
  return head.Frame.MultiplyPoint3x4(local);
}

// Writes the outline's polylines, the n-th into lineAt(n) (an empty list); returns their count.
template <typename LineAt>
std::size_t WriteSegments(const TorsoHeadVolume& volume, LineAt&& lineAt) {
  std::size_t n = 0;
  for (int r = 0; r < TorsoHeadVolume::kOutlineRings; ++r) {
    const auto ring = volume.OutlineRing(r);
    // Each line is finished before the next lineAt call, since that call may grow the outer vector
    // and leave this reference dangling.
    std::vector<Vector3>& line = lineAt(n++);
    line.assign(ring.begin(), ring.end());
    line.push_back(ring.front());
  }
  const HeadOutline head{volume.HeadFrame(), volume.HeadRadii()};
  const float step = 360.0f / static_cast<float>(kHeadSteps) * kDegToRad;
  for (int a = 1; a <= kHeadLatitudes; ++a) {
    // Dividing by 7 leaves out both poles, where a ring would be a single point: a = 1 gives about
    // -64.3 degrees and a = 6 about 64.3.
    const float lat = (engine::Mathf::Clamp(static_cast<float>(a) / 7.0f, 0.0f, 1.0f) * 180.0f - 90.0f) * kDegToRad;
    std::vector<Vector3>& ring = lineAt(n++);
    for (int i = 0; i <= kHeadSteps; ++i) ring.push_back(HeadPoint(head, lat, static_cast<float>(i) * step));
  }
  // Each meridian is a full circle through both poles, so four of them 45 degrees apart cover
  // eight longitudes.
  for (int a = 0; a < kHeadMeridians; ++a) {
    const float lon = static_cast<float>(a) * 45.0f * kDegToRad;
    std::vector<Vector3>& meridian = lineAt(n++);
    for (int i = 0; i <= kHeadSteps; ++i) {
      const float angle = static_cast<float>(i) * step;
      // Over the pole the meridian continues on the opposite longitude.
      const float lat = std::asin(std::sin(angle));
      // At angle 120 degrees, for example, asin gives latitude 60 and the cosine is negative, so
      // the point lies on lon + 180.
      meridian.push_back(HeadPoint(head, lat, std::cos(angle) < 0.0f ? lon + 180.0f * kDegToRad : lon));
    }
  }
  return n;
}

}  // namespace

ChainPassData ChainPassSet::Build(std::span<const Vector3> joints, std::span<const Quaternion> jointRotations,
                                  int32_t splitIndex, Vector3 sideVector) {
  const auto m = static_cast<int32_t>(joints.size());
  if (m < 2) throw IndexError(std::string(texts::kChainTooShort));
  if (splitIndex < 0 || splitIndex >= m) throw IndexError(std::string(texts::kSplitOutOfRange));
  if (jointRotations.size() < joints.size()) throw IndexError(std::string(texts::kRotationsTooShort));

  const auto at = [&](int32_t i) { return joints[static_cast<size_t>(i)]; };
  float lengthA = 0.0f;
  float lengthB = 0.0f;
  // The segment that ends at the split joint counts toward the first part.
  for (int32_t i = 1; i < m; ++i) (i <= splitIndex ? lengthA : lengthB) += (at(i) - at(i - 1)).magnitude();

  ChainPassData chain;
  auto& points = chain.pointJoints_;
  points.push_back(0);
  for (int32_t i = 1; i < m; ++i) {
    const bool always = i == splitIndex || i == m - 1;
    const float threshold = kSelectionFraction * (i < splitIndex ? lengthA : lengthB);
    const int32_t anchor = i < splitIndex ? splitIndex : m - 1;
    // A joint is measured against the last kept one and against the fixed joint ahead, because
    // that one is kept however close it is. In a part 0.4 long both distances must reach 0.06.
    if (always || ((at(i) - at(points.back())).magnitude() >= threshold && (at(i) - at(anchor)).magnitude() >= threshold)) {
      points.push_back(i);
    }
  }
  const size_t n = points.size();
  // The search always succeeds: joint 0 is stored up front and any later split joint is kept
  // unconditionally.
  const auto split = static_cast<size_t>(std::find(points.begin(), points.end(), splitIndex) - points.begin());

  std::vector<float> arc(n, 0.0f);
  // Measured over kept joints only, so a dropped joint's bend is cut short and the length can be
  // less than lengthA.
  for (size_t k = 1; k < n; ++k) arc[k] = arc[k - 1] + (at(points[k]) - at(points[k - 1])).magnitude();
  chain.length_ = arc[split];
  chain.extensionLength_ = arc[n - 1] - arc[split];
  chain.params_.resize(n);
  // Arc lengths 0, 0.2, 0.5, 0.7, 0.9 with the split at 0.5 give parameters 0, 0.4, 1, 1.5, 2.
  for (size_t k = 0; k < n; ++k) {
    if (k <= split) {
      chain.params_[k] = chain.length_ > 0.0f ? arc[k] / chain.length_ : 0.0f;
    } else {
      chain.params_[k] = chain.extensionLength_ > 0.0f ? (arc[k] - chain.length_) / chain.extensionLength_ + 1.0f : 1.0f;
    }
  }

  // Every point's rest frame is the facing frame, kept relative to its joint's rest rotation.
  const Vector3 facing = Vector3::Cross(sideVector, Vector3::up).normalized();
  const Quaternion restFrame = Quaternion::LookRotation(facing, Vector3::up);
  chain.restRotations_.resize(n);
  chain.restTangents_.resize(n);
  for (size_t k = 0; k < n; ++k) {
    // The direction runs from the previous kept point to the next; the first and last points have
    // one neighbour and use themselves as the other end.
    const Vector3 tangent = (at(points[std::min(k + 1, n - 1)]) - at(points[k > 0 ? k - 1 : 0])).normalized();
    const Quaternion inverse = Quaternion::Inverse(jointRotations[static_cast<size_t>(points[k])]);
    chain.restRotations_[k] = inverse * restFrame;
    chain.restTangents_[k] = inverse * tangent;
  }
  // ApplyRotations writes by index and does not resize, so the lists need their full size before
  // the call.
  chain.positions_.resize(n);
  chain.rotations_.resize(n);
  chain.tangents_.resize(n);
  ApplyRotations(chain, joints, jointRotations);
  return chain;
}

void ChainPassSet::ApplyRotations(ChainPassData& chain, std::span<const Vector3> joints,
                                  std::span<const Quaternion> jointRotations) {
  // Checked in a loop of its own so that a bad index throws before any point has moved.
  for (const int32_t j : chain.pointJoints_) {
    if (j < 0 || static_cast<size_t>(j) >= joints.size() || static_cast<size_t>(j) >= jointRotations.size()) {
      throw IndexError(std::string(texts::kJointOutOfRange));
    }
  }
  for (size_t k = 0; k < chain.pointJoints_.size(); ++k) {
    const auto j = static_cast<size_t>(chain.pointJoints_[k]);
    chain.positions_[k] = joints[j];
    chain.rotations_[k] = jointRotations[j] * chain.restRotations_[k];
    chain.tangents_[k] = jointRotations[j] * chain.restTangents_[k];
  }
}

void ChainPassSet::BuildSegments(const TorsoHeadVolume& volume, std::vector<std::vector<Vector3>>& polylines) {
  WriteSegments(volume, [&polylines](std::size_t) -> std::vector<Vector3>& { return polylines.emplace_back(); });
}

void ChainPassSet::RebuildSegments(const TorsoHeadVolume& volume, std::vector<std::vector<Vector3>>& polylines) {
  const std::size_t count = WriteSegments(volume, [&polylines](std::size_t n) -> std::vector<Vector3>& {
    // Indices arrive in order from 0, so one new list at most is missing here.
    if (polylines.size() <= n) polylines.emplace_back();
    polylines[n].clear();
    return polylines[n];
  });
  // Drops lists left over from a longer earlier content.
  polylines.resize(count);
}

}  // namespace appweave
