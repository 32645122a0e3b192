// `OscPosedSnapshotCache`: the posed character's frame snapshots, reused frame after frame. The
// live studio takes one snapshot of the posed character every frame; building each anew would
// allocate its rig view, both name lists and the snapshot itself. The cache keeps the last
// character's source (its pose and export names) and hands out a snapshot that nobody else holds
// any more, rebuilt in place, so a warm frame allocates nothing. It knows the last few characters
// streamed, so several characters streamed every frame each keep theirs. Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "app/bridges/OscFrameScratch.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Ref.h"

namespace appweave {

class SkeletonPose;

class OscPosedSnapshotCache {
 public:
  // A snapshot of the character's pose now; throws ArgumentMissingError for a missing character
  // or one without a skeleton pose.
  std::shared_ptr<OscFrameScratch> Take(const engine::Ref<engine::GameObject>& character);

  // How many snapshots the cache owns (those in use and those free).
  std::size_t OwnedCount() const { return snapshots_.size(); }

 private:
  struct Known {
    engine::Ref<engine::GameObject> Character;
    engine::Ref<SkeletonPose> Pose;
    OscPosedCharacterSource Source;
  };
  // The character's entry, moved to the most recent place, or null.
  Known* Find(const engine::Ref<engine::GameObject>& character);
  // A new entry for the character (the longest unused one makes way when all are taken).
  Known& Add(const engine::Ref<engine::GameObject>& character);

  std::vector<Known> known_;  // most recently used last
  std::vector<std::shared_ptr<OscFrameScratch>> snapshots_;
};

}  // namespace appweave
