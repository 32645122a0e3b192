// What the application core uses of the device bridges (OSC streaming, hand-pose sources, the
// take exporter), which build later: the OSC destination, the stream object's pooled arrays, the
// hand-pose sources and samplers of take capture, the hand-data device bridges that record and
// replay device data (made by IDeviceBridgeFactory), and the take export. The bridges library
// implements IDeviceBridges and IDeviceBridgeFactory and installs them at start-up; without them
// the OSC destination is read from the settings, the default hand-pose sampler gives no hand
// rotations and every bridge records nothing. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/avatar/seams/SeamRegistry.h"
#include "platform/engine/animation/HumanBodyBones.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/math/Quaternion.h"

namespace engine {
class MonoBehaviour;
}  // namespace engine

namespace appweave {

class TakeRecord;
class IAvatarSlot;
struct SettingsDataSubsection;
class PacketStoreWriter;
class HandInputController;

// The frame snapshot the OSC streamer last sent (AppState::CurrentStreamObject).
class IStreamSnapshot {
 public:
  virtual ~IStreamSnapshot() = default;
  // Returns the snapshot's pooled scratch arrays to their pools and drops the references.
  virtual void ReturnArrays() = 0;
  // The integer mode field: 0 for a posed character, other values for other sources.
  virtual std::int32_t SourceKind() const = 0;
};

// Hand rotations of a take, sampled over its normalised time.
class IHandPoseSampler {
 public:
  virtual ~IHandPoseSampler() = default;
  virtual void Reset() = 0;
  // The hand rotations at t (0..1), interpolated between the sampler's keyframes.
  virtual std::vector<engine::Quaternion> SampleAt(float t) = 0;
  // Orders the keyframes by time; a replayed track is sorted once before it is sampled.
  virtual void Sort() {}
};

// One hand-pose source (kinds 2, 3 and 4, and the default source).
class IHandPoseSource {
 public:
  virtual ~IHandPoseSource() = default;
  // A sampler for the take's hand data; null when the source has none for it.
  virtual std::shared_ptr<IHandPoseSampler> CreateSampler(const TakeRecord& take) = 0;
  virtual void UpdateProgress(float value) = 0;
  virtual void UpdateFrame(float value) = 0;
};

struct OscTarget {
  std::string Host;
  std::int32_t Port = 0;
};

class IDeviceBridges {
 public:
  static constexpr const char* kSeamName = "device bridges";
  virtual ~IDeviceBridges() = default;
  // The destination of OSC output.
  virtual OscTarget GetTarget() = 0;
  // The sampler used when no source of a take's kind is available.
  virtual std::shared_ptr<IHandPoseSampler> CreateDefaultSampler() = 0;
  // Writes the take loaded in slot to the motion file at path; failures throw.
  virtual void Export(IAvatarSlot& slot, const TakeRecord& take, const std::string& path,
                      const SettingsDataSubsection& options) = 0;
};

using DeviceBridgesSeam = SeamRegistry<IDeviceBridges>;

// What the owner configures on the device bridges (their scene references). Unset members leave
// the bridge without them: a hand bridge without a controller and a plugin bridge without bones
// fail where they need them.
struct DeviceBridgeConfig {
  // Hand datagrams (kind 4): the controller whose two-hand frames are recorded and replayed.
  HandInputController* HandController = nullptr;
  // Plugin bridges (kinds 2 and 3): the driven character's bone transform of a humanoid bone
  // (null when the character has none).
  std::function<engine::Ref<engine::Transform>(engine::HumanBodyBones)> BoneLookup;
  // Live-studio bridge (kind 3): the receiver's port and its two switches.
  std::int32_t ReceiverPort = 0;
  bool ReceiverSwitchA = false;
  bool ReceiverSwitchB = false;
  // Glove bridge (kind 2): the id of the skeleton the bridge follows.
  std::uint32_t GloveSkeletonId = 0;
};

// One hand-data device bridge: kinds 2 (gloves), 3 (live studio), 4 (hand datagrams) or the
// empty bridge of every other kind. As a hand-pose source, CreateSampler replays the take's store
// of this device (LoadTrack, then Sort); progress and per-frame values are only stored.
class IDeviceBridge : public IHandPoseSource {
 public:
  // Starts the device's data flow; host runs the bridge's per-frame routine where it has one.
  virtual void Start(const engine::Ref<engine::MonoBehaviour>& host) = 0;
  // Stops it; the bridge no longer records or applies device data.
  virtual void Stop(const engine::Ref<engine::MonoBehaviour>& host) = 0;
  // Recomputes HandRotations from the device's current pose.
  virtual void UpdateRotations() = 0;
  // One rotation per bone of SkeletonDefinition::HandsWithFingers (32); all-zero quaternions
  // until the first UpdateRotations.
  virtual std::span<const engine::Quaternion> HandRotations() const = 0;
  // Replays the take's recorded messages of this device into a track (store order, unsorted).
  // A missing store logs one error and gives the one-entry identity track; a malformed store
  // throws. Replaying leaves the device-side objects in the last recorded pose.
  virtual std::shared_ptr<IHandPoseSampler> LoadTrack(const TakeRecord& take) = 0;
  // The packet-store writer the device's messages go to; null for the empty bridge. The take
  // recording opens and closes it.
  virtual PacketStoreWriter* Writer() = 0;
  // Device data arrived recently (within 0.5 s, or the hand controller has a hand).
  virtual bool IsReceiving() const = 0;
  virtual void Configure(const DeviceBridgeConfig& config) = 0;
  // The hand input controller whose frames the bridge records (the hand-datagram bridge's
  // configured controller); null for every other bridge.
  virtual HandInputController* HandController() const { return nullptr; }
};

// Makes the device bridges; installed by the bridges library at start-up.
class IDeviceBridgeFactory {
 public:
  static constexpr const char* kSeamName = "device bridge factory";
  virtual ~IDeviceBridgeFactory() = default;
  // The bridge of a hand source kind (2, 3, 4); the empty bridge for any other kind.
  virtual std::shared_ptr<IDeviceBridge> CreateBridge(std::int32_t kind) = 0;
};

using DeviceBridgeFactorySeam = SeamRegistry<IDeviceBridgeFactory>;

namespace DeviceBridges {
// The installed bridges' destination; else format 11's fixed local host and port 39580, or the
// settings' host and port.
OscTarget GetTarget();
// The installed bridges' default sampler; else one that gives no hand rotations.
std::shared_ptr<IHandPoseSampler> CreateDefaultSampler();
// The installed factory's bridge of kind; else a bridge that records nothing, never receives and
// gives identity hand rotations.
std::shared_ptr<IDeviceBridge> CreateBridge(std::int32_t kind);
}  // namespace DeviceBridges

}  // namespace appweave
