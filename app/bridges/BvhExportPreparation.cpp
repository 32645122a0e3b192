// The BVH branch of the take export. A BVH file has one root and no per-bone scale: scales are
// baked into offsets and positions, the entity root is folded into the hips (takes without
// avatar), the bone that moves most becomes the root with its ancestors' motion baked into it,
// and only its subtree is written.
#include <algorithm>
#include <cmath>

#include "app/bridges/BvhTakeWriter.h"
#include "app/bridges/ExportTexts.h"
#include "app/bridges/TakeExportBranches.h"
#include "app/core/TakeExporter.h"
#include "app/core/TakeRecord.h"
#include "app/foundation/Errors.h"

namespace appweave::TakeExportBranches {
namespace {

using engine::Quaternion;
using engine::Vector3;

// A rigid transform (unit scale): the composition the bakes need without building matrices.
struct Rigid {
  Vector3 position = Vector3::zero;
  Quaternion rotation = Quaternion::identity;
  Rigid Then(Vector3 p, Quaternion r) const { return {position + rotation * p, (rotation * r).normalized()}; }
};

// Per bone the factor its offset and positions take: the parent's accumulated scale (a bone's
// local position lies in its parent's scaled space); 1 for bone 0.
std::vector<float> OffsetFactors(const std::vector<std::int32_t>& parents, const std::vector<Vector3>& localScales) {
  const std::size_t n = parents.size();
  std::vector<float> accumulated(n);
  std::vector<float> factor(n, 1.0f);
  for (std::size_t i = 0; i < n; ++i) {
    if (i == 0) {
      accumulated[0] = localScales[0].x;
      continue;
    }
    const std::int32_t p = parents[i];
    if (p < 0) throw InvalidDataError(std::string(ExportTexts::kBvhParentMissing));
    if (static_cast<std::size_t>(p) >= i) throw InvalidDataError(std::string(ExportTexts::kBvhBadParent));
    factor[i] = accumulated[static_cast<std::size_t>(p)];
    accumulated[i] = localScales[i].x * factor[i];
  }
  return factor;
}

std::int32_t MostMovingBone(const ExportFrames& frames, std::size_t boneCount) {
  std::int32_t root = 0;
  float best = 0.0f;
  for (std::size_t i = 0; i < boneCount; ++i) {
    const Vector3 first = frames.positions[0][i];
    for (std::size_t j = 1; j < frames.positions.size(); ++j) {
      const Vector3 p = frames.positions[j][i];
      const float d = std::fabs(p.x - first.x) + std::fabs(p.y - first.y) + std::fabs(p.z - first.z);
      if (d > best) {
        best = d;
        root = static_cast<std::int32_t>(i);
      }
    }
  }
  return root;
}

}  // namespace

void ExportBvh(const TakeExportSource& source, ExportFrames frames, const TakeRecord& take, const std::string& path) {
  if (frames.positions.empty()) throw InvalidDataError(std::string(ExportTexts::kEmptyRange));
  const std::vector<std::int32_t>& parents = source.parents;
  const std::size_t n = parents.size();
  std::vector<Vector3> restOffsets = source.restOffsets;

  const std::vector<float> factor = OffsetFactors(parents, source.localScales);
  for (std::size_t i = 0; i < n; ++i) {
    if (factor[i] == 1.0f) continue;
    restOffsets[i] = restOffsets[i] * factor[i];
    for (auto& positions : frames.positions) positions[i] = positions[i] * factor[i];
  }

  if (frames.takeIsEmpty && n >= 2) {
    for (std::size_t f = 0; f < frames.positions.size(); ++f) {
      auto& p = frames.positions[f];
      auto& r = frames.rotations[f];
      const Rigid hips = Rigid{p[0], r[0]}.Then(p[1], r[1]);
      p[0] = Vector3::zero;
      r[0] = Quaternion::identity;
      p[1] = hips.position;
      r[1] = hips.rotation;
    }
  }

  const std::int32_t root = MostMovingBone(frames, n);
  std::vector<std::int32_t> ancestors;
  for (std::int32_t a = parents[static_cast<std::size_t>(root)]; a >= 0; a = parents[static_cast<std::size_t>(a)]) {
    ancestors.insert(ancestors.begin(), a);
  }

  std::vector<std::int32_t> moving;
  std::size_t subtreeSize = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const auto bone = static_cast<std::int32_t>(i);
    if (TakeExporter::IsAncestorOrSelf(root, bone, parents)) {
      // Depth-first order keeps a subtree in one index range right after its root.
      if (bone != root + static_cast<std::int32_t>(subtreeSize)) throw InvalidDataError(std::string(ExportTexts::kBvhBadParent));
      ++subtreeSize;
      continue;
    }
    if (std::find(ancestors.begin(), ancestors.end(), bone) != ancestors.end()) continue;
    if (TakeExporter::HasMotion(bone, frames.positions, frames.rotations)) moving.push_back(bone);
  }
  if (!moving.empty()) {
    std::string message(ExportTexts::kBvhOutsideMotionA);
    message += source.boneNames[static_cast<std::size_t>(root)];
    message += ExportTexts::kBvhOutsideMotionB;
    for (std::size_t k = 0; k < moving.size(); ++k) {
      if (k > 0) message += ExportTexts::kBvhSeparator;
      message += TakeExporter::QuoteName(source.boneNames, moving[k]);
    }
    message += ExportTexts::kBvhOutsideMotionC;
    throw InvalidDataError(message);
  }

  const auto r = static_cast<std::size_t>(root);
  if (!ancestors.empty()) {
    for (std::size_t f = 0; f < frames.positions.size(); ++f) {
      auto& p = frames.positions[f];
      auto& q = frames.rotations[f];
      Rigid m;
      for (const std::int32_t a : ancestors) m = m.Then(p[static_cast<std::size_t>(a)], q[static_cast<std::size_t>(a)]);
      const Rigid baked = m.Then(p[r], q[r]);
      p[r] = baked.position;
      q[r] = baked.rotation;
    }
    Rigid rest;
    for (const std::int32_t a : ancestors) {
      rest = rest.Then(restOffsets[static_cast<std::size_t>(a)], source.restRotations[static_cast<std::size_t>(a)]);
    }
    restOffsets[r] = rest.Then(restOffsets[r], source.restRotations[r]).position;
  }

  BvhTakeData data;
  data.path = path;
  data.positions = frames.positions;
  data.rotations = frames.rotations;
  for (std::size_t k = 0; k < subtreeSize; ++k) {
    data.parents.push_back(TakeExporter::ShiftIndex(root, parents[r + k]));
    data.boneNames.push_back(source.boneNames[r + k]);
    data.restOffsets.push_back(restOffsets[r + k]);
  }
  data.scale = 1.0f;
  data.rootIndex = root;
  // The table is keyed by the full skeleton's bone number, so a bone-0 root keeps the tip, toe
  // and head sites too.
  data.endSiteOffset = [&take, root](std::int32_t k) -> std::optional<Vector3> {
    const std::int32_t bone = root + k;
    if (bone < 1) return std::nullopt;
    return TakeExporter::GetEndSiteOffset(take, bone - 1);
  };
  BvhTakeWriter::Write(data);
}

}  // namespace appweave::TakeExportBranches
