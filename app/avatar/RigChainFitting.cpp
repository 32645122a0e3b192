// Chain fitting of RigProfilePlain: a rig chain rarely has the reference chain's bone count (a
// spine of three bones against five reference points, an arm with a twist bone), so each rig
// bone is placed along the reference chain by normalised arc length and recorded as the keypoint
// of the segment it falls in plus its fraction along that segment.
#include <algorithm>
#include <cstddef>
#include <string>

#include "app/avatar/RestPoseSolver.h"
#include "app/avatar/RigMappingAsset.h"
#include "app/avatar/RigProfilePlain.h"
#include "app/avatar/RigProfileTables.h"
#include "app/foundation/Errors.h"

namespace appweave {
namespace {

using engine::Vector3;

// Normalised cumulative arc length of each point of a polyline: 0 at the first point, 1 at the
// last. A polyline of zero length has no arc length to share out, so its points are spread
// evenly by index instead; the fractions stay finite.
std::vector<float> ArcParameters(std::span<const Vector3> points) {
  std::vector<float> u(points.size(), 0.0f);
  if (points.size() < 2) return u;
  float total = 0.0f;
  for (std::size_t i = 1; i < points.size(); ++i) {
    total += Vector3::Distance(points[i - 1], points[i]);
    u[i] = total;
  }
  const float last = static_cast<float>(points.size() - 1);
  for (std::size_t i = 1; i < points.size(); ++i) {
    u[i] = total > 0.0f ? u[i] / total : static_cast<float>(i) / last;
  }
  return u;
}

// Places parameter u on the reference parameters uq (at least two, non-decreasing): the segment
// is the last index reached before a greater value, never the last point; the fraction is where u
// lies along it (0 on a segment of zero length).
ArcPlacement PlaceOnReference(float u, std::span<const float> uq, int32_t offset) {
  std::size_t g = 0;
  for (std::size_t k = 0; k < uq.size() && uq[k] <= u; ++k) g = k;
  if (g == uq.size() - 1) --g;
  const float span = uq[g + 1] - uq[g];
  const float fraction = span > 0.0f ? (u - uq[g]) / span : 0.0f;
  return ArcPlacement{static_cast<int32_t>(g) + offset, fraction};
}

std::vector<ArcPlacement> MatchParameters(std::span<const float> up, std::span<const float> uq,
                                          int32_t offset) {
  std::vector<ArcPlacement> result;
  result.reserve(up.size());
  for (const float u : up) result.push_back(PlaceOnReference(u, uq, offset));
  return result;
}

// The segment matcher of the anchored fit: reference points r0..r1 against chain points c0..c1.
std::vector<ArcPlacement> MatchSegment(std::span<const Vector3> reference, int32_t r0, int32_t r1,
                                       std::span<const Vector3> chain, int32_t c0, int32_t c1) {
  if (r1 < r0 || c1 < c0 || static_cast<std::size_t>(r1) >= reference.size() ||
      static_cast<std::size_t>(c1) >= chain.size() || r0 < 0 || c0 < 0) {
    throw IndexError("MatchChainAnchored: segment outside the reference or the chain");
  }
  std::vector<ArcPlacement> result;
  if (r1 - r0 == c1 - c0) {
    for (int32_t i = 0; i <= r1 - r0; ++i) result.push_back({r0 + i, 0.0f});
    return result;
  }
  const auto up = ArcParameters(chain.subspan(static_cast<std::size_t>(c0), static_cast<std::size_t>(c1 - c0 + 1)));
  const auto uq = ArcParameters(reference.subspan(static_cast<std::size_t>(r0), static_cast<std::size_t>(r1 - r0 + 1)));
  if (uq.size() < 2) {
    for (std::size_t i = 0; i < up.size(); ++i) result.push_back({r0, 0.0f});
    return result;
  }
  return MatchParameters(up, uq, r0);
}

// Appends next to result, dropping next's first pair (the junction point both segments share).
void AppendJoined(std::vector<ArcPlacement>& result, const std::vector<ArcPlacement>& next) {
  if (next.empty()) return;
  result.insert(result.end(), next.begin() + 1, next.end());
}

std::optional<int32_t> Anchor(const std::map<int32_t, int32_t>& anchors, int32_t kind) {
  const auto it = anchors.find(kind);
  if (it == anchors.end()) return std::nullopt;
  return it->second;
}

}  // namespace

std::vector<ArcPlacement> RigProfilePlain::MatchByArcLength(std::span<const Vector3> points,
                                                           std::span<const Vector3> reference,
                                                           bool identityWhenSameCount) {
  std::vector<ArcPlacement> result;
  if (identityWhenSameCount && points.size() == reference.size()) {
    const std::size_t n = points.size();
    for (std::size_t i = 0; i < n; ++i) result.push_back({static_cast<int32_t>(i), 0.0f});
    if (n > 1) result.back() = {static_cast<int32_t>(n - 2), 1.0f};
    return result;
  }
  if (points.empty()) return result;
  if (reference.empty()) throw InvalidDataError("MatchByArcLength: empty reference chain");
  if (reference.size() == 1) return std::vector<ArcPlacement>(points.size(), ArcPlacement{0, 0.0f});
  const auto up = ArcParameters(points);
  const auto uq = ArcParameters(reference);
  return MatchParameters(up, uq, 0);
}

void RigProfilePlain::FillEntriesAlongChain(const RigMappingAsset& asset,
                                            std::span<const RigJointLink> links,
                                            const RestPoseSolver& rig,
                                            std::span<const engine::Ref<engine::Transform>> chain,
                                            std::vector<JointMapEntry>& entries,
                                            bool identityWhenSameCount) {
  if (chain.empty()) return;
  const auto& positions = asset.BonePositions();
  std::vector<Vector3> reference;
  reference.reserve(links.size());
  for (const RigJointLink& link : links) {
    const int32_t id = link.LinkedId();
    if (id < 0 || static_cast<std::size_t>(id) >= positions.size()) {
      throw IndexError("mapping link " + std::to_string(id) + " outside the reference positions");
    }
    reference.push_back(positions[static_cast<std::size_t>(id)]);
  }
  const auto& world = rig.WorldMatrices();
  std::vector<int32_t> ids;
  std::vector<Vector3> points;
  ids.reserve(chain.size());
  points.reserve(chain.size());
  for (const auto& transform : chain) {
    const int32_t id = rig.IndexOfTransform(transform);
    ids.push_back(id);
    points.push_back(world[static_cast<std::size_t>(id)].GetPosition());
  }
  const auto placements = MatchByArcLength(points, reference, identityWhenSameCount);
  for (std::size_t j = 0; j < placements.size(); ++j) {
    JointMapEntry entry;
    entry.nodeIndex = ids[j];
    entry.keypoint = links[static_cast<std::size_t>(placements[j].segment)].Keypoint();
    entry.weight = placements[j].fraction;
    if (j == 0 && !entries.empty() && entries.back().nodeIndex == entry.nodeIndex) {
      entries.back() = entry;
    } else {
      entries.push_back(entry);
    }
  }
}

std::optional<std::vector<ArcPlacement>> RigProfilePlain::MatchChainAnchored(
    const RigProfileTables& tables, const RestPoseSolver& rig, const IPoseHierarchy& pose,
    std::span<const int32_t> keypoints, std::span<const engine::Ref<engine::Transform>> chain,
    const std::map<int32_t, int32_t>& anchors) {
  if (keypoints.empty()) return std::nullopt;
  const int32_t first = keypoints.front();
  const bool leg = first == 7 || first == 8;
  const bool arm = first == 22 || first == 23;
  const bool thumb = first == 25 || first == 40;
  const bool plain = first == 17 || first == 24 || first == 28 || first == 31 || first == 34 ||
                     first == 37 || first == 43 || first == 46 || first == 49 || first == 52;
  if (!leg && !arm && !thumb && !plain) return std::nullopt;
  if (chain.size() < 2) return std::vector<ArcPlacement>{{leg || plain ? 0 : 1, 0.0f}};

  const auto& rigWorld = rig.WorldMatrices();
  std::vector<Vector3> reference;
  for (const int32_t keypoint : keypoints) {
    const int32_t id = rig.IndexOfTransform(tables.GetJointTransform(keypoint));
    reference.push_back(rigWorld[static_cast<std::size_t>(id)].GetPosition());
  }
  // World matrices of all rig bones from the pose's locals, parents before children.
  const auto& parents = rig.ParentIndices();
  const auto locals = pose.LocalMatrices();
  if (locals.size() < parents.size()) throw IndexError("MatchChainAnchored: pose does not fit the rig");
  std::vector<engine::Matrix4x4> world(parents.size());
  for (std::size_t i = 0; i < parents.size(); ++i) {
    const int32_t p = parents[i];
    world[i] = p == -1 ? locals[i] : world[static_cast<std::size_t>(p)] * locals[i];
  }
  std::vector<Vector3> points;
  for (const auto& transform : chain) {
    points.push_back(world[static_cast<std::size_t>(rig.IndexOfTransform(transform))].GetPosition());
  }

  const int32_t count = static_cast<int32_t>(points.size());
  const int32_t last = count - 1;
  std::vector<ArcPlacement> result;
  if (leg) {
    std::optional<int32_t> a = Anchor(anchors, JointEntryKind::ChainEnd);
    if (!a) {
      if (const auto toe = Anchor(anchors, JointEntryKind::EndPoint)) a = *toe - 1;
    }
    if (a && *a > 0) {
      const int32_t end = std::min(*a, last);
      result = MatchSegment(reference, 0, 2, points, 0, end);
      if (end < last) AppendJoined(result, MatchSegment(reference, 2, 3, points, end, last));
    } else if (a && *a < 0) {
      result = MatchSegment(reference, 0, 3, points, 0, last);
    } else {
      result = MatchSegment(reference, 1, 3, points, 0, last);
    }
  } else if (arm) {
    std::optional<int32_t> a = Anchor(anchors, JointEntryKind::ChainStart);
    if (!a) {
      if (const auto clavicle = Anchor(anchors, JointEntryKind::ParentPoint)) a = *clavicle + 1;
    }
    if (a && *a > 0 && *a < count) {
      result = MatchSegment(reference, 0, 1, points, 0, *a);
      if (*a < last) AppendJoined(result, MatchSegment(reference, 1, 3, points, *a, last));
    } else if (a && *a >= count) {
      result = MatchSegment(reference, 0, 3, points, 0, last);
    } else {
      result = MatchSegment(reference, 1, 3, points, 0, last);
    }
  } else if (thumb) {
    if (!Anchor(anchors, JointEntryKind::ThumbRoot)) {
      result = MatchSegment(reference, 1, 2, points, 0, last);
    } else if (count == 2) {
      result = {{0, 0.0f}, {1, 0.0f}};
    } else {
      result = {{0, 0.0f}};
      const auto rest = MatchSegment(reference, 1, 2, points, 1, last);
      result.insert(result.end(), rest.begin(), rest.end());
    }
  } else {
    result = MatchSegment(reference, 0, static_cast<int32_t>(keypoints.size()) - 1, points, 0, last);
  }
  return result;
}

}  // namespace appweave
