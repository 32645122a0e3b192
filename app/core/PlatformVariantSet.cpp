/*
 * Chooses the hand pose sources for the platform, applies frame poses to a character and replays a
 * stored take into a clip. ConnectDeviceBridges fills the source slots, which GetSource, Contains
 * and the update calls then look up by kind. CaptureTake binds a temporary character, puts the
 * take's settings into the global ones, and sends each decoded frame through the converter, the
 * hand sampler and ApplyFramePose before adding it to the clip. ApplyFramePose reads the global
 * settings, so they must be in place before the first frame; CaptureScope puts the old ones back
 * on every way out.
 */
#include "app/core/PlatformVariantSet.h"

#include <algorithm>
#include <array>
#include <functional>

#include "app/avatar/HandInputWiring.h"
#include "app/avatar/SkeletonDefinition.h"
#include "app/core/AppSettings.h"
#include "app/core/AppState.h"
#include "app/core/CoreTexts.h"
#include "app/core/SceneObjects.h"
#include "app/core/StoragePathRules.h"
#include "app/core/TakeRecord.h"
#include "app/core/Workspace.h"
#include "app/core/seams/MessageQueueSeam.h"
#include "app/foundation/Errors.h"
#include "app/foundation/MatrixUtil.h"
#include "app/foundation/PacketStoreReader.h"
#include "app/foundation/PlatformUtil.h"
#include "app/foundation/TextUtil.h"
#include "app/ik/IkRig.h"
#include "app/tracking/ObjsFrameSubscriber.h"
#include "platform/engine/base/Application.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/base/JsonUtility.h"

namespace appweave {
namespace {

using engine::Quaternion;
using engine::Vector3;

// The default source: no hand data of its own, the default sampler for every take.
class DefaultHandPoseSource final : public IHandPoseSource {
 public:
  std::shared_ptr<IHandPoseSampler> CreateSampler(const TakeRecord&) override {
    return DeviceBridges::CreateDefaultSampler();
  }
  void UpdateProgress(float) override {}
  void UpdateFrame(float) override {}
};

// The character's IK rig, stepped by the recording step instead of the engine's frame time.
class FixedStepIkRig final : public IIkRig {
 public:
  FixedStepIkRig(std::shared_ptr<IkRig> rig, float step) : rig_(std::move(rig)), step_(step) {}
  void SolveBody(std::span<Vector3> positions, std::span<Quaternion> rotations,
                 std::span<const BoneHandle> bones) override {
    // The fixed step goes in here, so the solve advances by the same time for each recorded frame,
    // however fast the replay loop runs. SolveAvatar takes no step and is passed on unchanged.
    rig_->SolveBody(positions, rotations, bones, step_);
  }
  void SolveAvatar(std::span<const engine::Matrix4x4> restLocals, std::vector<engine::Matrix4x4>& output,
                   const std::array<float, 4>& weights) override {
    rig_->SolveAvatar(restLocals, output, weights);
  }

 private:
  std::shared_ptr<IkRig> rig_;
  float step_;
};

// Restores the global settings and destroys the temporary character when the capture leaves.
class CaptureScope {
 public:
  CaptureScope(std::string savedSettings, engine::Ref<engine::GameObject> character)
      : saved_(std::move(savedSettings)), character_(std::move(character)) {}
  ~CaptureScope() {
    // An exception leaving a destructor would end the program, so a failed restore is logged
    // instead, and the character is still destroyed afterwards.
    try {
      engine::JsonUtility::FromJsonOverwrite(saved_, *AppState::Settings);
    } catch (const std::exception& e) {
      engine::Debug::LogError(std::string(CoreTexts::kCaptureSettingsRestoreFailed) + e.what());
    }
    if (character_) {
      if (engine::Application::isPlaying()) {
        engine::Object::Destroy(character_);
      } else {
        engine::Object::DestroyImmediate(character_);
      }
    }
  }
  CaptureScope(const CaptureScope&) = delete;
  CaptureScope& operator=(const CaptureScope&) = delete;

 private:
  std::string saved_;
  engine::Ref<engine::GameObject> character_;
};

// The rest local rotation and position of every pose bone (the rest snapshot when taken, else the
// current locals).
void RestLocals(const SkeletonPose& pose, std::vector<Quaternion>& rotations, std::vector<Vector3>& positions) {
  const auto bones = pose.Bones();
  rotations.resize(bones.size());
  positions.resize(bones.size());
  const auto& snapshot = pose.RestSnapshot();
  for (std::size_t i = 0; i < bones.size(); ++i) {
    // The choice is made per bone: with 55 bones and a snapshot of 50 matrices, bones 0 to 49 take
    // their rest values from the snapshot and 50 to 54 from their current transforms.
    if (snapshot && i < snapshot->LocalMatrices().size()) {
      const engine::Matrix4x4& m = snapshot->LocalMatrices()[i];
      rotations[i] = MatrixUtil::ExtractRotation(m);
      // The fourth column of a local matrix holds its translation.
      positions[i] = Vector3(m.GetColumn(3).x, m.GetColumn(3).y, m.GetColumn(3).z);
    } else {
      const auto& transform = bones[i].Transform();
      rotations[i] = transform->localRotation();
      positions[i] = transform->localPosition();
    }
  }
}

// Reads the packet store at path one record at a time: each record is decoded and handed to
// onFrame with its index, then dropped. Returns the store's record count; the reader's and the
// decoder's errors propagate. A store whose count is not `expected` (when given) is refused before
// its first record: it was replaced between two reads.
std::int32_t ReadStoreFrames(const std::string& path,
                             const std::function<void(std::int32_t, const link::ObjsFrame&)>& onFrame,
                             std::int32_t expected = -1) {
  std::int32_t count = 0;
  std::int32_t index = 0;
  internal::ReadPacketStore(
      path,
      [&](std::int32_t total) {
        // The default of -1 turns this check off, as the first pass does because it has no count
        // to compare with yet.
        if (expected >= 0 && total != expected) {
          throw InvalidDataError("packet store '" + path + "' changed while the take was captured");
        }
        count = total;
      },
      [&](std::vector<std::uint8_t>&& bytes) {
        const link::ObjsFrame frame = ObjsFrameSubscriber::Decode(std::span<const std::uint8_t>(bytes));
        // The raw bytes are emptied before the callback runs, so the decoded frame must hold its
        // own data and not point into them.
        bytes = {};
        onFrame(index++, frame);
      });
  return count;
}

}  // namespace

PlatformVariantSet::PlatformVariantSet()
    : DefaultSource(std::make_shared<DefaultHandPoseSource>()), Platform(engine::Application::platform()) {}

std::vector<std::shared_ptr<IHandPoseSource>> PlatformVariantSet::GetActiveSources() const {
  // The slots are returned as they are, so an entry can be null and callers must test it before
  // use.
  if (PlatformUtil::IsWindowsPlatform(Platform)) return {SourceKind3, SourceKind2, SourceKind4};
  return {SourceKind4};
}

void PlatformVariantSet::ConnectDeviceBridges(DeviceBridgeConfig config) {
  handInput_ = gameObject()->GetComponent<HandInputComponent>();
  if (!handInput_) handInput_ = gameObject()->AddComponent<HandInputComponent>();
  // The controller is wired before its address goes into the config, so each bridge is handed a
  // connected one. The config is this method's own copy, so the caller's stays unchanged.
  HandInputWiring::Connect(handInput_->Controller());
  config.HandController = &handInput_->Controller();
  static constexpr std::array<std::int32_t, 3> kWindowsKinds{3, 2, 4};
  static constexpr std::array<std::int32_t, 1> kOtherKinds{4};
  const std::span<const std::int32_t> kinds =
      PlatformUtil::IsWindowsPlatform(Platform) ? std::span<const std::int32_t>(kWindowsKinds) : kOtherKinds;
  for (const std::int32_t kind : kinds) {
    std::shared_ptr<IHandPoseSource>& source = kind == 2 ? SourceKind2 : kind == 3 ? SourceKind3 : SourceKind4;
    // A source that is already set is kept and just configured again, so calling this twice does
    // not replace the bridges.
    if (!source) source = DeviceBridges::CreateBridge(kind);
    // The slot's type is the general source interface; a source that is not a device bridge has
    // nothing to configure and is passed over.
    if (const auto bridge = std::dynamic_pointer_cast<IDeviceBridge>(source)) bridge->Configure(config);
  }
}

void PlatformVariantSet::ActivateForPlatform() {
  if (SourceKind2Object) SourceKind2Object->SetActive(PlatformUtil::IsWindowsPlatform(Platform));
}

std::shared_ptr<IHandPoseSource> PlatformVariantSet::GetSource(std::int32_t kind) const {
  switch (kind) {
    case 2: return SourceKind2;
    case 3: return SourceKind3;
    case 4: return SourceKind4;
    // Any other kind, such as 0 or 1, falls back to the default source. Kinds 2 to 4 do not: their
    // slots may be null.
    default: return DefaultSource;
  }
}

bool PlatformVariantSet::Contains(std::int32_t kind) const {
  const auto source = GetSource(kind);
  // Kinds without a slot of their own resolve to the default source and count as present on every
  // platform. Kind 3 outside Windows is different: even with its slot filled it is not among the
  // active sources, so the answer is false.
  if (source == DefaultSource) return true;
  if (!source) return false;
  const auto active = GetActiveSources();
  return std::find(active.begin(), active.end(), source) != active.end();
}

void PlatformVariantSet::UpdateSourceProgress(std::int32_t kind, float value) {
  if (const auto source = GetSource(kind)) source->UpdateProgress(value);
}

void PlatformVariantSet::UpdateSourceFrame(std::int32_t kind, float value) {
  if (const auto source = GetSource(kind)) source->UpdateFrame(value);
}

// Writes one frame's pose to the character as the global settings direct, then fits the fingers on
// top of it. The fit must come last because it starts from the local rotations the pose has just
// set.
void PlatformVariantSet::ApplyFramePose(const CharacterParts& character, std::span<Vector3> positions,
                                        std::span<Quaternion> rotations, std::span<const Quaternion> handPose) {
  const AppSettings& settings = *AppState::Settings;
  SkeletonPose& pose = *character.Pose;
  pose.Switches().ikEnabled = false;
  if (settings.PoseModeEnabled) {
    switch (settings.PoseMode) {
      // Mode 1 applies the frame without the hand pose, and modes 2 to 4 pass it along. Any other
      // mode leaves the bones as they were, though the finger fit below can still run.
      case 1: pose.ApplyPose(positions, rotations); break;
      case 2:
      case 3:
      case 4: pose.ApplyPoseWithReference(positions, rotations, handPose); break;
      default: break;
    }
  } else {
    pose.ApplyPoseWithOption(positions, rotations, settings.PoseOption);
  }
  if (settings.ChainStepEnabled) ApplyFingerFit(character);
}

void PlatformVariantSet::ApplyFingerFit(const CharacterParts& character) {
  const SkeletonPose& pose = *character.Pose;
  // The model is built from the rest pose of one character, so it is reused from frame to frame
  // and rebuilt as soon as another character object comes in.
  if (!modelCache_ || !(modelCacheAvatar_ == character.Object)) {
    std::vector<Quaternion> restRotations;
    std::vector<Vector3> restPositions;
    RestLocals(pose, restRotations, restPositions);
    modelCache_ = HandChainModel::Build(restRotations, restPositions, SkeletonDefinition::LeftFingers,
                                        SkeletonDefinition::RightFingers, 0, kFingertipLength);
    modelCacheAvatar_ = character.Object;
  }
  const auto bones = pose.Bones();
  fitCurrent_.resize(bones.size());
  for (std::size_t i = 0; i < bones.size(); ++i) fitCurrent_[i] = bones[i].Transform()->localRotation();
  // The output starts as a copy of the current rotations, so a bone the solver does not write
  // keeps its value. Both sides are solved from the same unchanged input, so the second does not
  // depend on the result of the first.
  fitOutput_ = fitCurrent_;
  fitChanged_.clear();
  for (std::int32_t side = 0; side < 2; ++side) {
    fitHost_.SolveAll(*modelCache_, side, fitCurrent_, ChainGeometryParams::Default, fitOutput_, fitChanged_);
  }
  // Only the bones listed as changed are written back; each entry is an index into the pose's
  // bones and must lie within their count.
  for (const std::int32_t bone : fitChanged_) {
    bones[static_cast<std::size_t>(bone)].Transform()->SetLocalRotation(fitOutput_[static_cast<std::size_t>(bone)]);
  }
}

std::shared_ptr<RecordedClip> PlatformVariantSet::CaptureTake(const TakeRecord& take) {
  const std::shared_ptr<Workspace> ws = AppState::CurrentWorkspace;
  if (!ws) throw InvalidOperationError("Capturing a take needs a current workspace");
  const std::string path = StoragePaths::ResolveRelative(*ws, take.DataPath);
  // A first pass checks the whole store (its layout and every frame's decoding) before anything
  // is changed, so a damaged store is refused as a whole; the replay reads it again. Neither pass
  // keeps more than the record at hand, so a long take costs no more memory than a short one.
  const std::int32_t count = ReadStoreFrames(path, [](std::int32_t, const link::ObjsFrame&) {});
  if (count == 0) throw InvalidDataError(std::string(CoreTexts::kEmptyStore));

  auto clip = std::make_shared<RecordedClip>();
  TakeDetails& details = *take.DetailsSnapshot;
  const CharacterParts character = SceneObjects::BindCharacter(details, CharacterTemplate);
  AppSettings& global = *AppState::Settings;
  const std::string saved = engine::JsonUtility::ToJson(global);
  // These two options follow the live settings, not the take. They are read before the overwrite,
  // which could replace them, and are set again after it.
  const bool keptSwapPairs = global.SwapPairs;
  const bool keptLockRoot = global.LockRootInPlace;
  character.Object->SetActive(false);
  const CaptureScope scope(saved, character.Object);

  // The settings object is overwritten in place, so the reference held here and the pointer in
  // AppState go on naming the same object.
  engine::JsonUtility::FromJsonOverwrite(engine::JsonUtility::ToJson(*take.SettingsSnapshot), global);
  global.SwapPairs = keptSwapPairs;
  global.LockRootInPlace = keptLockRoot;
  global.PlaybackActive = false;

  if (const auto ik = std::dynamic_pointer_cast<IkRig>(character.Pose->IkRig())) {
    // The wrapper must be in place before the first frame is applied. A rig that is not an IkRig,
    // or no rig at all, is left alone.
    character.Pose->SetIkRig(std::make_shared<FixedStepIkRig>(ik, kRecordingStep));
  }

  const AppSettings& snapshot = *take.SettingsSnapshot;
  std::shared_ptr<IHandPoseSampler> sampler;
  if (snapshot.PoseModeEnabled && Contains(snapshot.PoseMode)) {
    sampler = GetSource(snapshot.PoseMode)->CreateSampler(take);
  } else if (snapshot.PoseModeEnabled) {
    // A missing source does not stop the capture: the user gets a warning and the default sampler
    // takes over below. That fallback also covers disabled pose mode and a source that returns no
    // sampler.
    MessageQueue::Post(std::string(CoreTexts::kHandSourceMissingA) + SettingsEnums::PoseModeName(snapshot.PoseMode) +
                           std::string(CoreTexts::kHandSourceMissingB) + TextUtil::Wrap(take.Name) +
                           std::string(CoreTexts::kHandSourceMissingC),
                       MessageKind::Warning);
  }
  if (!sampler) sampler = DeviceBridges::CreateDefaultSampler();
  sampler->Reset();

  IFrameConverter& converter = FrameConverterSeam::Get();
  FrameEntries entries;
  const auto bones = character.Pose->Bones();
  std::vector<engine::Ref<engine::Transform>> boneTransforms;
  boneTransforms.reserve(bones.size());
  // The transforms are collected once, in bone order, and the same list is passed to the clip for
  // every frame.
  for (const BoneHandle& bone : bones) boneTransforms.push_back(bone.Transform());
  const auto replay = [&](std::int32_t i, const link::ObjsFrame& frame) {
    bool hasData = false;
    engine::Vector2 value{0.0f, 0.0f};
    try {
      converter.ConvertFrame(frame, entries);
      hasData = converter.HasObjectData(entries);
      // A frame without object data does not touch the bones, so they keep the previous frame's
      // pose; it is still added to the clip, with hasData false and the value (0, 0).
      if (hasData) {
        ObjectFrameData& data = converter.GetObjectData(entries);
        value = data.Value;
        // Maps the frame index to the range 0 to 1 over the take: with 5 frames, index 2 gives 2 /
        // 4 = 0.5 and index 4 gives 1. A single frame gets 0, which avoids dividing by zero.
        const float t = count < 2 ? 0.0f : static_cast<float>(i) / static_cast<float>(count - 1.0);
        const std::vector<Quaternion> hands = sampler->SampleAt(t);
        ApplyFramePose(character, data.Positions, data.Rotations, hands);
      }
      // The data reference was obtained from these entries, so they go back to the pool only after
      // the pose has been applied.
      if (entries.Pooled) converter.ReleaseFrame(entries);
    } catch (...) {
      // A failing frame must return its pooled entries too; the rethrown exception then ends the
      // replay, and no clip is returned.
      if (entries.Pooled) converter.ReleaseFrame(entries);
      clip->AddFrame(frame.frame_id(), boneTransforms, hasData, value);
      throw;
    }
    clip->AddFrame(frame.frame_id(), boneTransforms, hasData, value);
  };
  // Passing the first pass's count makes the second pass refuse a store whose count has changed,
  // which would also make the sample times computed from it wrong.
  ReadStoreFrames(path, replay, count);
  return clip;
}

}  // namespace appweave
