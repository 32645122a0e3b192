/*
 * Hands out the OSC destination, the default hand-pose sampler and the device bridges, from
 * installed implementations where there are some and from local fallbacks otherwise. The seams are
 * asked on each call and nothing is cached, so a later installation affects later calls only.
 * Bridges come from a separate factory seam, so either seam can be installed without the other.
 */
#include "app/core/seams/DeviceBridgeSeam.h"

#include "app/core/AppState.h"

namespace appweave::DeviceBridges {
namespace {

// Hand rotations of nobody: pose application then leaves the hands as they are.
class EmptySampler final : public IHandPoseSampler {
 public:
  void Reset() override {}
  std::vector<engine::Quaternion> SampleAt(float) override { return {}; }
};

// The bridge of a studio built without device bridges: nothing recorded, nothing received.
class NoDeviceBridge final : public IDeviceBridge {
 public:
  // Identity rotations, w being the last component. UpdateRotations is empty here, so they never
  // change.
  NoDeviceBridge() : rotations_(32, engine::Quaternion{0.0f, 0.0f, 0.0f, 1.0f}) {}
  std::shared_ptr<IHandPoseSampler> CreateSampler(const TakeRecord&) override {
    return std::make_shared<EmptySampler>();
  }
  void UpdateProgress(float) override {}
  void UpdateFrame(float) override {}
  void Start(const engine::Ref<engine::MonoBehaviour>&) override {}
  void Stop(const engine::Ref<engine::MonoBehaviour>&) override {}
  void UpdateRotations() override {}
  std::span<const engine::Quaternion> HandRotations() const override { return rotations_; }
  std::shared_ptr<IHandPoseSampler> LoadTrack(const TakeRecord&) override {
    return std::make_shared<EmptySampler>();
  }
  // Callers must test for null before opening or closing a recording.
  PacketStoreWriter* Writer() override { return nullptr; }
  bool IsReceiving() const override { return false; }
  void Configure(const DeviceBridgeConfig&) override {}

 private:
  std::vector<engine::Quaternion> rotations_;
};

}  // namespace

OscTarget GetTarget() {
  if (DeviceBridgesSeam::IsInstalled()) return DeviceBridgesSeam::Get().GetTarget();
  // Settings must be set before this fallback runs, since the pointer is dereferenced untested.
  const AppSettings& settings = *AppState::Settings;
  // Format 11 ignores the host and port in the settings.
  if (settings.OscOutputFormat == 11) return OscTarget{std::string(CoreTexts::kDefaultOscHost), 39580};
  return OscTarget{settings.OscHost, settings.OscPort};
}

std::shared_ptr<IHandPoseSampler> CreateDefaultSampler() {
  if (DeviceBridgesSeam::IsInstalled()) return DeviceBridgesSeam::Get().CreateDefaultSampler();
  return std::make_shared<EmptySampler>();
}

std::shared_ptr<IDeviceBridge> CreateBridge(std::int32_t kind) {
  // Without a factory the kind has no effect: 2 and 7 both give the empty bridge.
  if (DeviceBridgeFactorySeam::IsInstalled()) return DeviceBridgeFactorySeam::Get().CreateBridge(kind);
  return std::make_shared<NoDeviceBridge>();
}

}  // namespace appweave::DeviceBridges
