// The bridge of every hand source kind without a device: records nothing, never receives, gives
// identity hand rotations and replays every take as the one-entry identity track.
#pragma once

#include "app/bridges/DeviceBridge.h"

namespace appweave {

class EmptyBridge final : public DeviceBridge {
 public:
  void Start(const engine::Ref<engine::MonoBehaviour>&) override {}
  void Stop(const engine::Ref<engine::MonoBehaviour>&) override {}
  void UpdateRotations() override;
  std::shared_ptr<PoseTrack> LoadPoseTrack(const TakeRecord&) override { return PoseTrack::CreateEmpty(); }
  PacketStoreWriter* Writer() override { return nullptr; }
  bool IsReceiving() const override { return false; }
  void Configure(const DeviceBridgeConfig&) override {}
};

}  // namespace appweave
