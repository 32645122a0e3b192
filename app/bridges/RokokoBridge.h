// The live-studio bridge (kind 3): a frame receiver of the plugin records every frame as it
// arrives (on the plugin's thread, through the writer's own lock) and leaves only the newest in a
// one-frame slot, which a per-frame routine on the host takes and applies: the first actor poses
// the character. Its 32 hand rotations come from the character's hand bones. Main thread except
// OnFrameReceived.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "app/bridges/DeviceBridge.h"
#include "app/foundation/TypedPacketStoreWriter.h"
#include "platform/engine/base/Coroutine.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/rokoko/RkvFrame.h"
#include "platform/rokoko/RokokoActorApplier.h"
#include "platform/rokoko/RokokoFrameReceiver.h"

namespace appweave {

class RokokoBridge final : public DeviceBridge {
 public:
  // The configured source: receiver settings, the actor component and the character's bones.
  struct SourceSettings {
    std::int32_t Port = 0;
    bool SwitchA = false;
    bool SwitchB = false;
    rokoko::RokokoActorApplier Actor;
  };

  RokokoBridge();
  ~RokokoBridge() override;

  SourceSettings Source;

  static std::vector<std::uint8_t> Encode(const std::shared_ptr<const rokoko::RkvFrame>& frame);
  static std::shared_ptr<rokoko::RkvFrame> Decode(std::span<const std::uint8_t> bytes);
  // The JSON form (DeviceMessageJson.h): empty for a null frame, null for an empty buffer.
  static std::vector<std::uint8_t> ToJsonBytes(const std::shared_ptr<const rokoko::RkvFrame>& frame);
  static std::shared_ptr<rokoko::RkvFrame> FromJsonBytes(std::span<const std::uint8_t> bytes);

  void Start(const engine::Ref<engine::MonoBehaviour>& host) override;
  void Stop(const engine::Ref<engine::MonoBehaviour>& host) override;
  // Look rotations of the character's 32 hand bones (left hand mirrored). Throws when a bone is
  // missing.
  void UpdateRotations() override;
  std::shared_ptr<PoseTrack> LoadPoseTrack(const TakeRecord& take) override;
  PacketStoreWriter* Writer() override { return &writer_; }
  // Data for the followed actor within the last 0.5 s of real time.
  bool IsReceiving() const override;
  void Configure(const DeviceBridgeConfig& config) override;

  // The plugin's callback (any thread): records the frame and makes it the newest.
  void OnFrameReceived(const std::shared_ptr<rokoko::RkvFrame>& frame);
  // Per engine frame: applies the newest frame's first actor, once.
  void ApplyLatestFrame();
  void AddToTrack(PoseTrack& track, const std::shared_ptr<rokoko::RkvFrame>& frame);

  // The live-studio plugin's command of live output target 3: sent without arguments and without
  // waiting; this stand-in counts the call and logs one line.
  void RunPluginCommand();
  std::int32_t PluginCommandCount() const { return pluginCommands_; }
  // Fire-and-forget from the page's frame: nothing without a bridge; a failure is logged, never
  // thrown to the caller.
  static void RunPluginCommandOn(RokokoBridge* bridge) noexcept;

  float LastDataTime() const { return lastDataTime_; }
  rokoko::RokokoFrameReceiver* Receiver() const { return receiver_.get(); }

 private:
  // The newest received frame of one Start; the plugin's callback replaces it whole.
  struct LatestSlot {
    std::atomic<std::shared_ptr<rokoko::RkvFrame>> Frame;
  };

  TypedPacketStoreWriter<rokoko::RkvFrame> writer_;
  float lastDataTime_;
  std::shared_ptr<rokoko::RokokoFrameReceiver> receiver_;
  std::shared_ptr<LatestSlot> slot_;
  engine::Coroutine routine_;
  std::int32_t pluginCommands_ = 0;
};

}  // namespace appweave
