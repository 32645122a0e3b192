#include "app/bridges/OscPosedSnapshotCache.h"

#include <algorithm>

#include "app/avatar/SkeletonPose.h"
#include "app/bridges/OscRigViews.h"

namespace appweave {
namespace {

// Snapshots beyond this many in use at once are built without being kept, and characters beyond
// this many are forgotten oldest first: a caller that holds on to every snapshot, or streams many
// characters once each, must not grow the cache without bound.
constexpr std::size_t kMaxOwned = 8;
constexpr std::size_t kMaxKnown = 8;

}  // namespace

OscPosedSnapshotCache::Known* OscPosedSnapshotCache::Find(const engine::Ref<engine::GameObject>& character) {
  if (!character) return nullptr;
  const auto found = std::find_if(known_.begin(), known_.end(),
                                  [&](const Known& known) { return known.Character == character; });
  if (found == known_.end()) return nullptr;
  std::rotate(found, found + 1, known_.end());  // most recently used last, without reallocating
  return &known_.back();
}

OscPosedSnapshotCache::Known& OscPosedSnapshotCache::Add(const engine::Ref<engine::GameObject>& character) {
  if (known_.size() >= kMaxKnown) known_.erase(known_.begin());
  known_.push_back(Known{character, {}, {}});
  return known_.back();
}

std::shared_ptr<OscFrameScratch> OscPosedSnapshotCache::Take(const engine::Ref<engine::GameObject>& character) {
  Known* entry = Find(character);
  // The pose is looked up again only for a new character or when the known pose went away; a
  // failed lookup throws before the cache changes.
  if (entry == nullptr || !entry->Pose) {
    engine::Ref<SkeletonPose> pose = OscRigViews::PoseOf(character);
    if (entry == nullptr) entry = &Add(character);
    entry->Source = OscRigViews::PosedCharacter(pose, {});
    entry->Pose = std::move(pose);
  }
  Known& known = *entry;
  const std::vector<std::string>& names = known.Pose->GetBoneNames();
  if (known.Source.ExportNames != names) known.Source.ExportNames = names;

  for (const auto& snapshot : snapshots_) {
    if (snapshot.use_count() == 1) {  // only the cache holds it
      snapshot->RebuildPosed(known.Source);
      return snapshot;
    }
  }
  auto snapshot = OscFrameScratch::FromPosedCharacter(known.Source);
  if (snapshots_.size() < kMaxOwned) snapshots_.push_back(snapshot);
  return snapshot;
}

}  // namespace appweave
