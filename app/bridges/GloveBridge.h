// The glove bridge (kind 2): listens to the glove plugin's skeleton event and records every update
// as it arrives (on the plugin's thread); its 32 hand rotations come from the driven hands' bones,
// turned by the glove yaw settings. An update counts as data when it holds the followed skeleton
// with nodes; the arrival is noted atomically and turned into a time on the main thread, so the
// plugin's thread never reads the engine clock. Main thread except OnSkeletons.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app/bridges/DeviceBridge.h"
#include "app/bridges/GloveFrameMessage.h"
#include "app/foundation/TypedPacketStoreWriter.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Transform.h"
#include "platform/glove/GlovePluginManager.h"
#include "platform/glove/GloveSkeletonBinding.h"

namespace appweave {

class GloveBridge final : public DeviceBridge {
 public:
  GloveBridge();
  ~GloveBridge() override;

  // Configured: the followed skeleton's binding and the driven hands' bone transforms, in the
  // order of SkeletonDefinition's left and right hand sets.
  std::shared_ptr<glove::GloveSkeletonBinding> Binding = std::make_shared<glove::GloveSkeletonBinding>();
  std::vector<engine::Ref<engine::Transform>> LeftHandBones;
  std::vector<engine::Ref<engine::Transform>> RightHandBones;

  static std::vector<std::uint8_t> Encode(const GloveFrameMessage& message);
  static GloveFrameMessage Decode(std::span<const std::uint8_t> bytes);
  // The JSON form (DeviceMessageJson.h); an empty buffer gives the all-zero message.
  static std::vector<std::uint8_t> ToJsonBytes(const GloveFrameMessage& message);
  static GloveFrameMessage FromJsonBytes(std::span<const std::uint8_t> bytes);

  // Throws InvalidOperationError when the glove plugin is not running.
  void Start(const engine::Ref<engine::MonoBehaviour>& host) override;
  void Stop(const engine::Ref<engine::MonoBehaviour>& host) override;
  void UpdateRotations() override;
  std::shared_ptr<PoseTrack> LoadPoseTrack(const TakeRecord& take) override;
  PacketStoreWriter* Writer() override { return &writer_; }
  bool IsReceiving() const override;
  void Configure(const DeviceBridgeConfig& config) override;

  // The skeleton event's listener (any thread).
  void OnSkeletons(std::uint64_t stamp, const glove::GlovePluginManager::SkeletonList& skeletons);
  bool HasBoundSkeleton(const glove::GloveSkeleton& entry) const;
  void AddToTrack(PoseTrack& track, const GloveFrameMessage& message);
  // Look rotations of one hand's bones into their places in HandRotations.
  void ComputeHandRotations(std::span<const std::int32_t> bones,
                            std::span<const engine::Ref<engine::Transform>> transforms, bool left);

  float LastDataTime() const;

 private:
  TypedPacketStoreWriter<GloveFrameMessage> writer_;
  std::atomic<std::uint32_t> followedId_{0};
  mutable std::atomic<bool> dataArrived_{false};
  mutable float lastDataTime_;
  std::shared_ptr<glove::GlovePluginManager> manager_;
  std::int32_t listener_ = 0;
};

}  // namespace appweave
