// The preview avatar's overlays: the chain table, bone runs, marker pair and two layers made from
// the joint set-up, and the polylines they draw each frame. Drawing reuses the caller's lists, so
// a frame allocates nothing once they have grown.
#include <cstddef>
#include <span>

#include "app/ui/studio/StudioController.h"

namespace appweave {
namespace {

// The sign test has to come first, because a negative sample cast to size_t becomes a huge index.
// With 20 matrices, samples 0 to 19 pass, while -1 and 20 fail.
bool HasSample(ChainGeometry::Matrices world, std::int32_t sample) {
  return sample >= 0 && static_cast<std::size_t>(sample) < world.size();
}

// Takes a world position into the root's space. The sample isn't checked here, so a caller tests
// it with HasSample first.
engine::Vector3 InRoot(ChainGeometry::Matrices world, const engine::Matrix4x4& rootInverse, std::int32_t sample) {
  return rootInverse.MultiplyPoint3x4(ChainGeometry::SamplePosition(world, sample));
}

// The next line of out, emptied: its points keep their capacity from frame to frame.
StudioController::AvatarPolyline& NextLine(std::vector<StudioController::AvatarPolyline>& out, std::size_t& used) {
  // Lines past used are left over from an earlier frame and are taken again before the list grows.
  // Growing may move the lines, so a returned reference must not be used after the next call.
  if (used == out.size()) out.emplace_back();
  StudioController::AvatarPolyline& line = out[used++];
  line.clear();
  return line;
}

// Joins the bones in the order given. A bone without a sample is left out and its neighbours are
// joined directly. The result is the number of lines to draw, which can be less than out.size(),
// so a caller must go by the result and not by the list's size.
std::size_t Through(std::vector<StudioController::AvatarPolyline>& out, ChainGeometry::Matrices world,
             const engine::Matrix4x4& rootInverse, std::span<const std::int32_t> bones) {
  std::size_t used = 0;
  StudioController::AvatarPolyline& line = NextLine(out, used);
  for (const std::int32_t bone : bones) {
    if (HasSample(world, bone)) line.push_back(InRoot(world, rootInverse, bone));
  }
  return line.size() >= 2 ? 1 : 0;
}

}  // namespace

// All or nothing: fewer than two chains, an empty chain or one sample outside world gives no pair
// at all. Chains after the second are not looked at.
std::optional<StudioController::MarkerPair> StudioController::MakeMarkerPair(
    ChainGeometry::Matrices world, std::span<const std::vector<KeypointSample>> table) {
  if (table.size() < 2) return std::nullopt;
  MarkerPair pair;
  for (std::size_t i = 0; i < 2; ++i) {
    const std::vector<KeypointSample>& chain = table[i];
    // This must stand before front() and back() below, which are undefined on an empty chain.
    if (chain.empty()) return std::nullopt;
    for (const KeypointSample& k : chain) {
      if (!HasSample(world, k.sample)) return std::nullopt;
    }
    pair[i] = ChainGeometry::BuildMarkerRecord(world, chain.front().keypointId, chain.back().keypointId, chain, chain);
  }
  return pair;
}

// The records keep their direction relative to the end sample, so turning it by the sample's
// present rotation lets the markers follow the pose without a new pair. The result is 0 to 2
// lines.
std::size_t StudioController::DrawJointMarkers(std::vector<AvatarPolyline>& out, ChainGeometry::Matrices world,
                                        const engine::Matrix4x4& rootInverse, const MarkerPair& pair, float length) {
  const float stroke = length * kMarkerStrokeFactor;
  std::size_t used = 0;
  for (const ChainMarkerRecord& record : pair) {
    // The pair may have been built from another set of matrices, so its sample is tested again
    // against this one.
    if (!HasSample(world, record.endSample)) continue;
    const engine::Vector3 end = ChainGeometry::SamplePosition(world, record.endSample);
    const engine::Vector3 direction = ChainGeometry::SampleRotation(world, record.endSample) * record.localDirection;
    AvatarPolyline& line = NextLine(out, used);
    line.push_back(rootInverse.MultiplyPoint3x4(end));
    // The stroke is added in world space and only then taken into the root's space, so a scale on
    // the root acts on the stroke's length as well.
    line.push_back(rootInverse.MultiplyPoint3x4(end + direction * stroke));
  }
  return used;
}

std::size_t StudioController::DrawChains(std::vector<AvatarPolyline>& out, ChainGeometry::Matrices world,
                                  const engine::Matrix4x4& rootInverse,
                                  std::span<const std::vector<std::int32_t>> chains) {
  std::size_t used = 0;
  for (const std::vector<std::int32_t>& chain : chains) {
    AvatarPolyline& line = NextLine(out, used);
    for (const std::int32_t bone : chain) {
      if (HasSample(world, bone)) line.push_back(InRoot(world, rootInverse, bone));
    }
    if (line.size() < 2) --used;  // a single point draws nothing
  }
  return used;
}

std::size_t StudioController::DrawLayerA(std::vector<AvatarPolyline>& out, ChainGeometry::Matrices world,
                                  const engine::Matrix4x4& rootInverse, std::span<const std::int32_t> layer) {
  return Through(out, world, rootInverse, layer);
}

std::size_t StudioController::DrawLayerB(std::vector<AvatarPolyline>& out, ChainGeometry::Matrices world,
                                  const engine::Matrix4x4& rootInverse, std::span<const std::int32_t> layer) {
  return Through(out, world, rootInverse, layer);
}

// Draws the straight span of each chain: a chain of five bones gives one line of two points, from
// its first bone to its last.
std::size_t StudioController::DrawLayerC(std::vector<AvatarPolyline>& out, ChainGeometry::Matrices world,
                                  const engine::Matrix4x4& rootInverse,
                                  std::span<const std::vector<std::int32_t>> chains) {
  std::size_t used = 0;
  for (const std::vector<std::int32_t>& chain : chains) {
    // The size is tested first because front() and back() need an element. As the whole test runs
    // before NextLine, a skipped chain takes no slot that would have to be given back.
    if (chain.size() < 2 || !HasSample(world, chain.front()) || !HasSample(world, chain.back())) continue;
    AvatarPolyline& line = NextLine(out, used);
    line.push_back(InRoot(world, rootInverse, chain.front()));
    line.push_back(InRoot(world, rootInverse, chain.back()));
  }
  return used;
}

// Reads setupValid and jointChains, so it belongs after RebuildJointSetup has set them. Everything
// is emptied before the validity test, so an invalid set-up leaves no overlay of the previous one
// behind.
void StudioController::BuildAvatarOverlays(ChainGeometry::Matrices world) {
  avatarChainTable.clear();
  avatarChains.clear();
  avatarLayerA.clear();
  avatarLayerB.clear();
  avatarMarkerPair.reset();
  if (setupValid) {
    for (const auto& [type, entries] : jointChains) {
      // Skipping an empty chain keeps avatarChainTable and avatarChains in step index by index,
      // and gives front() and back() below an element to return.
      if (entries.empty()) continue;
      std::vector<KeypointSample>& keypoints = avatarChainTable.emplace_back();
      std::vector<std::int32_t>& bones = avatarChains.emplace_back();
      for (const JointMapEntry& entry : entries) {
        keypoints.push_back({entry.nodeIndex, entry.keypoint});
        bones.push_back(entry.nodeIndex);
      }
      // Layer A collects the first bone of each chain and layer B the last, so either layer
      // crosses from chain to chain.
      avatarLayerA.push_back(bones.front());
      avatarLayerB.push_back(bones.back());
    }
    avatarMarkerPair = MakeMarkerPair(world, avatarChainTable);
  }
  // A controller not yet wired to its views has nothing to refresh.
  if (configEditor != nullptr && mainView != nullptr && previewView != nullptr) RefreshOverlays();
}

// Makes the pair again from the stored table for a new pose. If world lacks a needed sample the
// pair is dropped, and later calls return at once until BuildAvatarOverlays makes a new one.
void StudioController::UpdateMarkerPair(ChainGeometry::Matrices world) {
  if (!avatarMarkerPair.has_value()) return;
  avatarMarkerPair = MakeMarkerPair(world, avatarChainTable);
}

}  // namespace appweave
