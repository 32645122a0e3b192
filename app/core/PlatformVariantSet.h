// `PlatformVariantSet`: the component through which a tracked frame's pose is applied to an
// avatar, the hand-pose sources are chosen, fingers are refined by the hand pose fit, and a
// recorded take is replayed into a RecordedClip. It holds one hand-pose source per kind (2, 3, 4)
// and a default source, the fit's host and the hand chain model of the last fitted avatar.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "app/core/RecordedClip.h"
#include "app/core/seams/AvatarServicesSeam.h"
#include "app/core/seams/DeviceBridgeSeam.h"
#include "app/core/seams/FrameConverterSeam.h"
#include "app/ik/ChainGeometrySolverHost.h"
#include "app/ik/HandChainModel.h"
#include "app/tracking/HandInputComponent.h"
#include "platform/engine/base/RuntimePlatform.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/math/Quaternion.h"

namespace appweave {

class TakeRecord;

class PlatformVariantSet : public engine::MonoBehaviour {
 public:
  // The time step of a recording (60 frames per second), seconds: the capture's body pass steps
  // with it, so a capture does not depend on the frame it runs in.
  static constexpr float kRecordingStep = 1.0f / 60.0f;
  // Fingertip length past the distal joint used for the hand chain model, metres.
  static constexpr float kFingertipLength = 0.024273f;

  PlatformVariantSet();

  engine::Ref<engine::GameObject> CharacterTemplate;
  std::shared_ptr<IHandPoseSource> SourceKind3;
  std::shared_ptr<IHandPoseSource> SourceKind2;
  std::shared_ptr<IHandPoseSource> SourceKind4;
  std::shared_ptr<IHandPoseSource> DefaultSource;
  engine::Ref<engine::GameObject> SourceKind2Object;  // activated on Windows only

  // (SourceKind3, SourceKind2, SourceKind4) on Windows, only SourceKind4 elsewhere.
  std::vector<std::shared_ptr<IHandPoseSource>> GetActiveSources() const;
  // Wires the device bridges of the kinds this platform offers (3, 2 and 4 on Windows, 4
  // elsewhere): a kind without a source gets the installed factory's bridge, and every bridge of
  // those kinds is configured with config, whose hand controller becomes that of this object's
  // hand input component (added when missing, and given the skeleton's hand bones and finger
  // tables). The other kinds stay as they are. Safe to call again.
  void ConnectDeviceBridges(DeviceBridgeConfig config);
  // The component whose controller feeds the hand-datagram bridge; null before
  // ConnectDeviceBridges.
  engine::Ref<HandInputComponent> HandInput() const { return handInput_; }
  void ActivateForPlatform();
  std::shared_ptr<IHandPoseSource> GetSource(std::int32_t kind) const;
  bool Contains(std::int32_t kind) const;
  void UpdateSourceProgress(std::int32_t kind, float value);
  void UpdateSourceFrame(std::int32_t kind, float value);

  // Applies one frame's pose to the character with the global settings' pose mode, then the
  // finger fit when the chain step is on.
  void ApplyFramePose(const CharacterParts& character, std::span<engine::Vector3> positions,
                      std::span<engine::Quaternion> rotations, std::span<const engine::Quaternion> handPose);
  // Refits both hands' finger rotations within their joint limits; the hand chain model is built
  // once per character.
  void ApplyFingerFit(const CharacterParts& character);
  // Replays the take's recorded store through a temporary character shaped by the take's body
  // proportions, with the take's settings in force for the capture's duration. Runs to
  // completion in this call. Throws for a missing workspace or file and an empty store; the
  // settings are restored and the character destroyed on every path.
  std::shared_ptr<RecordedClip> CaptureTake(const TakeRecord& take);

  // Platform of the source choice (the running platform unless a test sets it).
  engine::RuntimePlatform Platform;

 private:
  engine::Ref<HandInputComponent> handInput_;
  ChainGeometrySolverHost fitHost_;
  engine::Ref<engine::GameObject> modelCacheAvatar_;
  std::optional<HandChainModel> modelCache_;
  std::vector<engine::Quaternion> fitCurrent_;
  std::vector<engine::Quaternion> fitOutput_;
  std::vector<std::int32_t> fitChanged_;
};

}  // namespace appweave
