// `BuiltInClipSet`: the studio's two built-in looping clips, each on its own hidden copy of the
// studio's character. Entry 1 is a whole-body clip: every track that names a bone of the
// character drives it. Entry 2 is a hand clip: its tracks drive the fifteen right-hand finger
// bones, and each sampled rotation (x, y, z, w) is mirrored onto the matching left-hand finger
// bone as (x, -y, -z, w). An entry loads on its first request (LMC1 bytes from its clip source),
// its finger chains refitted once over every stored frame from the character's rest pose; a
// failed load is kept and reported, never retried. Entry 0 means no clip. A visible instance can
// follow the hidden character.
//
// Sampling reuses two 55-entry buffers and allocates nothing once warm. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/avatar/LoopingMotionClip.h"
#include "app/avatar/SkeletonDefinition.h"
#include "app/core/TakeDetails.h"
#include "app/core/seams/AvatarServicesSeam.h"
#include "app/ik/ChainGeometrySolverHost.h"
#include "app/ui/studio/seams/ClipSet.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"

namespace appweave::browser {

// A clip asset: its name (for messages) and its LMC1 bytes.
struct ClipAsset {
  std::string Name;
  std::vector<std::uint8_t> Bytes;
};
// Supplies an entry's asset when it is first needed; none when it is missing.
using ClipAssetSource = std::function<std::optional<ClipAsset>()>;

class BuiltInClipSet final : public ClipSet {
 public:
  static constexpr std::int32_t kBoneCount = SkeletonDefinition::Count;
  static constexpr std::int32_t kFingerCount = 15;
  // The finger chains' fingertip length past the distal joint, metres.
  static constexpr float kTipLength = 0.024273f;

  BuiltInClipSet(engine::Ref<engine::GameObject> characterTemplate, ClipAssetSource wholeBody, ClipAssetSource hand);
  ~BuiltInClipSet() override;
  BuiltInClipSet(const BuiltInClipSet&) = delete;
  BuiltInClipSet& operator=(const BuiltInClipSet&) = delete;

  // Entry 0: true, no error, length 0, nothing sampled, all without loading anything. Any other
  // number than 1 is entry 2.
  bool IsAvailable(std::int32_t entry) override;
  std::optional<std::string> GetLoadError(std::int32_t entry) override;
  float GetDuration(std::int32_t entry) override;
  void SamplePose(std::int32_t entry, float time) override;
  // The entry's hidden character (empty parts when the entry failed before it was made).
  const CharacterParts& GetCharacter(std::int32_t entry) override;
  // Activates the entry's character, hands it to bind (a view binds its avatar to it), and hides
  // it again.
  void BindCharacter(std::int32_t entry, const std::function<void(const CharacterParts&)>& bind) override;
  // The character's proportions from the entry's clip: the offset of each bone whose name a
  // track has is that track's vector with x negated.
  TakeDetails GetRigDescription(std::int32_t entry) override;
  // The visible copy, made (hidden) when missing or destroyed.
  engine::Ref<engine::GameObject> EnsureInstance(std::int32_t entry);
  // The instance's root object (the parent of its rig's first bone, or its pose's without a rig);
  // missing without an instance.
  engine::Ref<engine::Transform> GetInstanceTransform(std::int32_t entry) override;
  void ReadInstanceBones(std::int32_t entry, std::vector<engine::Ref<engine::Transform>>& bones) override;
  engine::Ref<engine::GameObject> CharacterTemplate() const override { return template_; }
  const std::vector<std::string>& GetMessages() const override { return messages_; }
  // Destroys every loaded entry's character and instance (each when it still exists); entries stay
  // cached.
  void DestroyInstances() override;

  // Registers the clip set's factory: the clips are the files studio_whole_body.lmc1 and
  // studio_right_hand.lmc1 of the folder (at most kMaxClipBytes each; a missing or larger file is a
  // missing asset).
  static void RegisterFromFolder(const std::string& folder);
  static constexpr std::size_t kMaxClipBytes = 64u << 20;

  // The finger bone lists, in order: right hand 13-27, left hand 32-46.
  static const std::array<std::int32_t, kFingerCount>& RightFingers();
  static const std::array<std::int32_t, kFingerCount>& LeftFingers();

 private:
  struct ClipEntry {
    LoopingMotionClip clip;
    CharacterParts character;
    CharacterParts instance;
    std::vector<engine::Vector3> restPositions;
    std::vector<engine::Quaternion> restRotations;
    std::vector<std::int32_t> trackToBone;
    std::vector<std::int32_t> boneToTrack;
    std::optional<std::string> loadError;
  };

  ClipEntry& GetEntry(std::int32_t entry);
  std::unique_ptr<ClipEntry> LoadEntry(const ClipAssetSource& source, std::int32_t index);
  void CorrectFingerChain(ClipEntry& entry, const HandChainModel& geometry, std::int32_t side,
                          const std::string& assetName);
  TakeDetails MakeRigDescription(const LoopingMotionClip& clip) const;
  CharacterParts MakeCharacter(const LoopingMotionClip& clip, const std::string& name);

  engine::Ref<engine::GameObject> template_;
  std::array<ClipAssetSource, 2> sources_;
  std::array<engine::Vector3, kBoneCount> positions_{};
  std::array<engine::Quaternion, kBoneCount> rotations_{};
  std::vector<std::string> messages_;
  ChainGeometrySolverHost geometryHost_;
  std::vector<std::int32_t> solvedBones_;
  std::array<std::unique_ptr<ClipEntry>, 2> entries_;
};

}  // namespace appweave::browser
