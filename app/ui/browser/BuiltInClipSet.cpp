/*
 * Turns stored clip tracks into full-body poses on hidden characters. Each request passes through
 * GetEntry, which fills a slot once through LoadEntry: parse the clip, build the character, match
 * tracks to pose bones, then rewrite the finger rotations inside the clip. SamplePose starts from
 * the rest pose stored at load, lays the sampled tracks over it, runs the IK rig if there is one,
 * writes the pose and copies it to the instance. Both entries share the pose buffers, the solver
 * host and the message list, so a sample must fill the buffers afresh.
 */
#include "app/ui/browser/BuiltInClipSet.h"

#include <algorithm>
#include <exception>
#include <string>
#include <span>

#include "app/avatar/BinaryFile.h"
#include "app/avatar/RestPoseSolver.h"
#include "app/avatar/SkeletonPose.h"
#include "app/avatar/SkeletonRig.h"
#include "app/core/SceneObjects.h"
#include "app/foundation/Errors.h"
#include "app/ik/ChainGeometryParams.h"
#include "app/ik/HandChainModel.h"
#include "app/ui/browser/ClipSetTexts.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/core/Transform.h"

namespace appweave::browser {

namespace {

bool Alive(const engine::Ref<engine::GameObject>& object) { return object != nullptr; }

// The pose bone that the bone mapping's first bone named name is (the mapping's own order need
// not be the pose's), -1 when the mapping has no such bone or it is not a pose bone.
std::int32_t PoseBoneNamed(const SkeletonPose& pose, const RestPoseSolver& mapping, const std::string& name) {
  const std::int32_t mapped = mapping.IndexOfName(name);
  if (mapped < 0) return -1;
  const engine::Ref<engine::Transform>& transform = mapping.Bones()[static_cast<std::size_t>(mapped)];
  const auto bones = pose.Bones();
  // The two orders are bridged by comparing transforms. The search is linear, but it runs only
  // while an entry loads; sampling uses the index tables built from it.
  for (std::size_t i = 0; i < bones.size(); ++i) {
    if (bones[i].Transform() == transform) return static_cast<std::int32_t>(i);
  }
  return -1;
}

}  // namespace

// Fifteen consecutive bones from the right thumb's first, built on the first call and shared
// afterwards. SamplePose pairs element i here with element i of LeftFingers, so both lists must
// keep the same finger order: with the ranges given in the header, element 4 is bone 17 here and
// bone 36 there.
const std::array<std::int32_t, BuiltInClipSet::kFingerCount>& BuiltInClipSet::RightFingers() {
  static const auto bones = [] {
    std::array<std::int32_t, kFingerCount> list{};
    for (std::int32_t i = 0; i < kFingerCount; ++i) list[static_cast<std::size_t>(i)] = SkeletonDefinition::RightHandThumb1 + i;
    return list;
  }();
  return bones;
}

const std::array<std::int32_t, BuiltInClipSet::kFingerCount>& BuiltInClipSet::LeftFingers() {
  static const auto bones = [] {
    std::array<std::int32_t, kFingerCount> list{};
    for (std::int32_t i = 0; i < kFingerCount; ++i) list[static_cast<std::size_t>(i)] = SkeletonDefinition::LeftHandThumb1 + i;
    return list;
  }();
  return bones;
}

// Loads nothing. The order of the sources matters: slot 0 is the whole-body clip and slot 1 the
// hand clip, as GetEntry and the display names index them.
BuiltInClipSet::BuiltInClipSet(engine::Ref<engine::GameObject> characterTemplate, ClipAssetSource wholeBody,
                               ClipAssetSource hand)
    : template_(std::move(characterTemplate)), sources_{std::move(wholeBody), std::move(hand)} {
  solvedBones_.reserve(kFingerCount);
}

BuiltInClipSet::~BuiltInClipSet() = default;

// Maps 1 to slot 0 and every other number to slot 1. Entry 0 would land on slot 1 too, so methods
// that treat it as "no clip" return before calling this. A failed load also fills the slot, which
// is why it is not tried again.
BuiltInClipSet::ClipEntry& BuiltInClipSet::GetEntry(std::int32_t entry) {
  const std::size_t index = entry == 1 ? 0 : 1;
  if (entries_[index] == nullptr) entries_[index] = LoadEntry(sources_[index], static_cast<std::int32_t>(index));
  return *entries_[index];
}

// The clip must be parsed first, because its track vectors give the proportions the character is
// bound with. A throw here becomes a load error when LoadEntry is the caller, but passes through
// EnsureInstance to its caller.
CharacterParts BuiltInClipSet::MakeCharacter(const LoopingMotionClip& clip, const std::string& name) {
  TakeDetails description = MakeRigDescription(clip);
  CharacterParts character = SceneObjects::BindCharacter(description, template_);
  character.Object->SetName(name);
  if (character.Pose == nullptr) throw InvalidDataError("the studio character has no pose component");
  // The pose's own IK switch stays off; SamplePose calls the IK rig itself, before it writes the
  // pose.
  character.Pose->Switches().ikEnabled = false;
  return character;
}

// Returns an entry even on failure, with loadError set. A missing asset sets only that text; an
// exception also adds its reason to the messages.
std::unique_ptr<BuiltInClipSet::ClipEntry> BuiltInClipSet::LoadEntry(const ClipAssetSource& source,
                                                                     std::int32_t index) {
  auto entry = std::make_unique<ClipEntry>();
  const std::string displayName = ClipSetTexts::kEntryNames[index];
  // An empty source function counts as a missing asset, since calling it would throw.
  const std::optional<ClipAsset> asset = source ? source() : std::nullopt;
  if (!asset) {
    entry->loadError = ClipSetTexts::kMissingPrefix + displayName + ClipSetTexts::kMissingSuffix;
    return entry;
  }
  try {
    entry->clip = LoopingMotionClip::Load(asset->Bytes);
    entry->character =
        MakeCharacter(entry->clip, ClipSetTexts::kCharacterPrefix + displayName + ClipSetTexts::kCharacterSuffix);
    const SkeletonPose& pose = *entry->character.Pose;
    const auto bones = pose.Bones();
    // SamplePose copies the rest pose into arrays of exactly kBoneCount elements without a further
    // check, so a larger skeleton would write past their end and a smaller one would leave old
    // values in the tail.
    if (bones.size() != static_cast<std::size_t>(kBoneCount)) {
      throw InvalidDataError("the studio character has " + std::to_string(bones.size()) + " bones, not " +
                             std::to_string(kBoneCount));
    }
    // The character's bone mapping: the rest position of every pose bone and the bones the
    // tracks name.
    const engine::Ref<RestPoseSolver> mapping = entry->character.Object->GetComponentInChildren<RestPoseSolver>(true);
    // Without tracks there is no name to look up, so the mapping is not dereferenced below and the
    // rest positions can come from the transforms instead.
    if (mapping == nullptr && !entry->clip.tracks.empty()) {
      throw InvalidDataError("the studio character has no bone mapping");
    }
    for (const BoneHandle& bone : bones) {
      // The mapping has its own bone order, hence the lookup by transform. A negative index
      // becomes a huge one in the cast, so at() throws and the load fails rather than taking
      // another bone's position.
      entry->restPositions.push_back(mapping != nullptr ? mapping->LocalPositions().at(static_cast<std::size_t>(
                                                              mapping->IndexOfTransform(bone.Transform())))
                                                        : bone.Transform()->localPosition());
      // Read before any pose is written to the character: these values are the base of every later
      // sample and of the finger geometry.
      entry->restRotations.push_back(bone.Transform()->localRotation());
    }
    entry->character.Object->SetActive(false);
    // Two directions of one match, with -1 for none. If tracks 3 and 7 name the same bone, both
    // point to it and boneToTrack keeps 7; whole-body sampling agrees, because track 7's rotation
    // is written after track 3's.
    entry->trackToBone.assign(entry->clip.tracks.size(), -1);
    entry->boneToTrack.assign(bones.size(), -1);
    std::size_t unmatched = 0;
    for (std::size_t i = 0; i < entry->clip.tracks.size(); ++i) {
      const std::int32_t bone = PoseBoneNamed(pose, *mapping, entry->clip.tracks[i].name);
      entry->trackToBone[i] = bone;
      if (bone < 0) {
        ++unmatched;
      } else {
        entry->boneToTrack[static_cast<std::size_t>(bone)] = static_cast<std::int32_t>(i);
      }
    }
    // Unmatched tracks are reported but do not fail the load; sampling skips them.
    if (unmatched > 0) {
      messages_.push_back(asset->Name + ": " + std::to_string(unmatched) + ClipSetTexts::kUnmatchedTracksOf +
                          std::to_string(entry->clip.tracks.size()) + ClipSetTexts::kUnmatchedTracksEnd);
    }
    const HandChainModel geometry = HandChainModel::Build(entry->restRotations, entry->restPositions, LeftFingers(),
                                                          RightFingers(), 0, kTipLength);
    // Each side is refitted on its own. One with incomplete tracks is only reported, so a clip
    // that carries a single hand still loads.
    CorrectFingerChain(*entry, geometry, 0, asset->Name);
    CorrectFingerChain(*entry, geometry, 1, asset->Name);
  } catch (const std::exception& error) {
    // The short text is what GetLoadError returns; the exception's own wording goes only to the
    // messages. Whatever was built before the throw stays in the entry.
    entry->loadError = asset->Name + ClipSetTexts::kFailedSuffix;
    messages_.push_back(*entry->loadError + ClipSetTexts::kFailedSeparator + error.what() + ClipSetTexts::kFailedEnding);
  }
  return entry;
}

// Refits one side's finger rotations and stores them back into the clip, so sampling needs no
// further correction. It must run once per side, as a second run would take already refitted
// rotations as its input. The side is all or nothing: one chain bone without a track leaves its
// rotations untouched.
void BuiltInClipSet::CorrectFingerChain(ClipEntry& entry, const HandChainModel& geometry, std::int32_t side,
                                        const std::string& assetName) {
  const std::vector<std::int32_t>& chain = geometry.GetSideBones(side == 1);
  for (const std::int32_t bone : chain) {
    if (entry.boneToTrack[static_cast<std::size_t>(bone)] < 0) {
      messages_.push_back(assetName + ClipSetTexts::kUnmatchedFingers + std::to_string(side) +
                          ClipSetTexts::kUnmatchedFingersEnd);
      return;
    }
  }
  // Bones outside the chain keep their rest rotation in every frame; only the chain's bones are
  // replaced from the tracks.
  std::vector<engine::Quaternion> current = entry.restRotations;
  std::vector<engine::Quaternion> solved = entry.restRotations;
  // The upper bound is inclusive: a frameCount of 60 visits indices 0 to 60, so each chain track
  // needs 61 rotations. A shorter one makes at() throw, which fails the load.
  for (std::int32_t frame = 0; frame <= entry.clip.frameCount; ++frame) {
    const auto f = static_cast<std::size_t>(frame);
    for (const std::int32_t bone : chain) {
      const auto track = static_cast<std::size_t>(entry.boneToTrack[static_cast<std::size_t>(bone)]);
      current[static_cast<std::size_t>(bone)] = entry.clip.tracks[track].rotations.at(f);
    }
    solvedBones_.clear();
    geometryHost_.SolveAll(geometry, side, current, ChainGeometryParams::Default, solved, solvedBones_);
    for (const std::int32_t bone : solvedBones_) {
      const auto track = entry.boneToTrack[static_cast<std::size_t>(bone)];
      // The solver chooses which bones it lists, and one without a track has nowhere to be stored.
      if (track < 0) continue;
      entry.clip.tracks[static_cast<std::size_t>(track)].rotations.at(f) = solved[static_cast<std::size_t>(bone)];
    }
  }
}

// Reads the template rather than a character, because MakeCharacter needs the result before its
// character exists. Only the first pose component found is used, inactive objects included.
TakeDetails BuiltInClipSet::MakeRigDescription(const LoopingMotionClip& clip) const {
  TakeDetails details;
  engine::Ref<SkeletonPose> pose;
  for (const auto& candidate : template_->GetComponentsInChildren<SkeletonPose>(true)) {
    pose = candidate;
    break;
  }
  if (pose == nullptr) throw InvalidDataError("the studio character has no pose component");
  const auto bones = pose->Bones();
  for (std::size_t i = 0; i < details.Offsets.size(); ++i) {
    // Offset i is bone i + 1's; a template with fewer bones leaves the rest as they are.
    if (i + 1 >= bones.size() || bones[i + 1].Transform() == nullptr) break;
    const std::string& name = bones[i + 1].Transform()->gameObject()->name();
    // Matches on the game object's name, and the first track with that name counts. A bone without
    // one keeps the default offset.
    const auto track = std::find_if(clip.tracks.begin(), clip.tracks.end(),
                                    [&](const LoopingMotionTrack& t) { return t.name == name; });
    if (track == clip.tracks.end()) continue;
    details.Offsets[i] = engine::Vector3(-track->headerVector.x, track->headerVector.y, track->headerVector.z);
  }
  return details;
}

// Asking about an entry loads it, so the first call bears the whole cost, finger refit included.
bool BuiltInClipSet::IsAvailable(std::int32_t entry) { return entry == 0 || !GetEntry(entry).loadError; }

std::optional<std::string> BuiltInClipSet::GetLoadError(std::int32_t entry) {
  if (entry == 0) return std::nullopt;
  return GetEntry(entry).loadError;
}

float BuiltInClipSet::GetDuration(std::int32_t entry) {
  if (entry == 0) return 0.0f;
  const ClipEntry& e = GetEntry(entry);
  return e.loadError ? 0.0f : e.clip.GetDuration();
}

void BuiltInClipSet::SamplePose(std::int32_t entry, float time) {
  if (entry == 0) return;
  ClipEntry& e = GetEntry(entry);
  if (e.loadError) return;
  const auto [pair, fraction] = e.clip.GetFramePair(time);
  // The buffers still hold the last sample, perhaps of the other entry. Without this reset, bones
  // that no track drives would keep that pose.
  std::copy(e.restPositions.begin(), e.restPositions.end(), positions_.begin());
  std::copy(e.restRotations.begin(), e.restRotations.end(), rotations_.begin());
  if (entry != 1) {
    for (std::int32_t i = 0; i < kFingerCount; ++i) {
      const auto right = static_cast<std::size_t>(RightFingers()[static_cast<std::size_t>(i)]);
      const std::int32_t track = e.boneToTrack[right];
      // A right finger without a track leaves its left counterpart at rest as well.
      if (track < 0) continue;
      const engine::Quaternion q = e.clip.tracks[static_cast<std::size_t>(track)].SampleRotation(pair, fraction);
      rotations_[right] = q;
      // Reflecting a rotation across the plane x = 0 keeps its angle and the x part of its axis
      // and flips the y and z parts: (0.1, 0.2, 0.3, w) becomes (0.1, -0.2, -0.3, w). Any
      // left-hand tracks in the clip are not used here.
      rotations_[static_cast<std::size_t>(LeftFingers()[static_cast<std::size_t>(i)])] =
          engine::Quaternion(q.x, -q.y, -q.z, q.w);
    }
  } else {
    for (std::size_t i = 0; i < e.clip.tracks.size(); ++i) {
      const std::int32_t bone = e.trackToBone[i];
      if (bone < 0) continue;
      const LoopingMotionTrack& track = e.clip.tracks[i];
      rotations_[static_cast<std::size_t>(bone)] = track.SampleRotation(pair, fraction);
      // Tracks without positions leave the bone at its rest position and only turn it.
      if (track.HasPositions()) positions_[static_cast<std::size_t>(bone)] = track.SamplePosition(pair, fraction);
    }
  }
  SkeletonPose& pose = *e.character.Pose;
  if (pose.IkRig() != nullptr) pose.IkRig()->SolveBody(positions_, rotations_, pose.Bones());
  pose.WritePose(positions_, rotations_);
  // The copy comes after the write so that the instance gets this sample, not the one before. The
  // instance may be absent or destroyed while the entry lives on.
  if (e.instance.Rig != nullptr && Alive(e.instance.Object)) e.instance.Rig->CopyPoseFrom(e.character.Pose, true);
}

// The reference stays valid as long as the set does, since a filled slot is never replaced.
const CharacterParts& BuiltInClipSet::GetCharacter(std::int32_t entry) { return GetEntry(entry).character; }

// Does nothing, and does not call bind, when the entry has no character. The character is hidden
// again even if bind throws, and the exception is passed on.
void BuiltInClipSet::BindCharacter(std::int32_t entry, const std::function<void(const CharacterParts&)>& bind) {
  const CharacterParts& character = GetEntry(entry).character;
  if (!Alive(character.Object)) return;
  character.Object->SetActive(true);
  try {
    bind(character);
  } catch (...) {
    character.Object->SetActive(false);
    throw;
  }
  character.Object->SetActive(false);
}

TakeDetails BuiltInClipSet::GetRigDescription(std::int32_t entry) { return MakeRigDescription(GetEntry(entry).clip); }

engine::Ref<engine::GameObject> BuiltInClipSet::EnsureInstance(std::int32_t entry) {
  ClipEntry& e = GetEntry(entry);
  if (!Alive(e.instance.Object)) {
    e.instance = MakeCharacter(e.clip, ClipSetTexts::kInstanceName + std::to_string(entry));
    // The caller has to activate the new instance. It takes on the clip's pose only at the next
    // SamplePose.
    e.instance.Object->SetActive(false);
  }
  return e.instance.Object;
}

// Does not create an instance; EnsureInstance must have run for there to be a result.
engine::Ref<engine::Transform> BuiltInClipSet::GetInstanceTransform(std::int32_t entry) {
  const ClipEntry& e = GetEntry(entry);
  if (!Alive(e.instance.Object)) return {};
  // The rig's first bone; a character without a rig has its pose's.
  engine::Ref<engine::Transform> first;
  if (e.instance.Rig != nullptr && !e.instance.Rig->Bones().empty()) {
    first = e.instance.Rig->Bones().front().Transform();
  } else if (e.instance.Pose != nullptr && e.instance.Pose->BoneCount() > 0) {
    first = e.instance.Pose->Bones().front().Transform();
  }
  return first != nullptr ? first->parent() : engine::Ref<engine::Transform>();
}

void BuiltInClipSet::ReadInstanceBones(std::int32_t entry, std::vector<engine::Ref<engine::Transform>>& bones) {
  // Cleared before the checks, so the caller gets an empty list rather than old bones when there
  // is no instance.
  bones.clear();
  const ClipEntry& e = GetEntry(entry);
  if (!Alive(e.instance.Object) || e.instance.Pose == nullptr) return;
  for (const BoneHandle& bone : e.instance.Pose->Bones()) bones.push_back(bone.Transform());
}

// Slots that were never requested are skipped, not loaded. Filled ones keep their clip and tables,
// so later requests do not read the files again.
void BuiltInClipSet::DestroyInstances() {
  for (const auto& entry : entries_) {
    if (entry == nullptr) continue;
    // Each object on its own: an instance goes even when its character is already gone.
    if (Alive(entry->character.Object)) engine::Object::Destroy(entry->character.Object);
    if (Alive(entry->instance.Object)) engine::Object::Destroy(entry->instance.Object);
  }
}

// Reads no file: the folder is copied into the factory, and each clip is read when its entry is
// first requested.
void BuiltInClipSet::RegisterFromFolder(const std::string& folder) {
  const auto source = [folder](const char* name) -> ClipAssetSource {
    // The name is kept as a bare pointer, which holds only because the callers below pass string
    // literals.
    return [path = folder + "/" + name, name]() -> std::optional<ClipAsset> {
      try {
        return ClipAsset{name, BinaryFile::Read(path, kMaxClipBytes, "clip")};
      } catch (const std::exception&) {
        // Any read failure turns into "no asset", so LoadEntry reports the clip as missing,
        // without the reason.
        return std::nullopt;
      }
    };
  };
  // Each call of the factory makes a separate set with its own cache, characters and messages.
  ClipSets::Register([source](const engine::Ref<engine::GameObject>& characterTemplate) -> std::shared_ptr<ClipSet> {
    return std::make_shared<BuiltInClipSet>(characterTemplate, source("studio_whole_body.lmc1"),
                                            source("studio_right_hand.lmc1"));
  });
}

}  // namespace appweave::browser
