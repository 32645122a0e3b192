// The bridge of hand datagrams (kind 4): records every two-hand frame of the hand input
// controller and poses the controller's hand rig from it; replays a take's hand store through the
// same rig. Start subscribes to the controller's frames once, Stop unsubscribes, so starting twice
// records each frame once. Main thread (the controller raises its frames there).
#pragma once

#include <memory>
#include <utility>

#include "app/bridges/DeviceBridge.h"
#include "app/bridges/HandFrameMessage.h"
#include "app/foundation/TypedPacketStoreWriter.h"
#include "app/tracking/HandInputController.h"

namespace appweave {

class HandBridge final : public DeviceBridge {
 public:
  HandBridge();
  ~HandBridge() override;

  // Configured by the owner; every operation but Stop and Writer needs it.
  HandInputController* Controller = nullptr;

  static std::vector<std::uint8_t> Encode(const HandFrameMessage& message);
  static HandFrameMessage Decode(std::span<const std::uint8_t> bytes);
  // The JSON form (DeviceMessageJson.h); an empty buffer gives the all-zero message.
  static std::vector<std::uint8_t> ToJsonBytes(const HandFrameMessage& message);
  static HandFrameMessage FromJsonBytes(std::span<const std::uint8_t> bytes);
  // The settings pair the controller follows: (hand input switch, hand source kind).
  static std::pair<bool, int> WatchedSettings();

  void Start(const engine::Ref<engine::MonoBehaviour>& host) override;
  void Stop(const engine::Ref<engine::MonoBehaviour>& host) override;
  void UpdateRotations() override;
  std::shared_ptr<PoseTrack> LoadPoseTrack(const TakeRecord& take) override;
  PacketStoreWriter* Writer() override { return &writer_; }
  bool IsReceiving() const override;
  void Configure(const DeviceBridgeConfig& config) override { Controller = config.HandController; }
  HandInputController* HandController() const override { return Controller; }

  // Records the message, then poses the controller's rig from it.
  void OnHandFrame(const HandFrameMessage& message);
  // Replays one message: the rig is posed, the rotations refreshed and added at the message time.
  void AddToTrack(PoseTrack& track, const HandFrameMessage& message);

 private:
  HandInputController& RequireController() const;

  TypedPacketStoreWriter<HandFrameMessage> writer_;
  HandInputController* subscribed_ = nullptr;
};

}  // namespace appweave
