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

}  // namespace

OscTarget GetTarget() {
  if (DeviceBridgesSeam::IsInstalled()) return DeviceBridgesSeam::Get().GetTarget();
  const AppSettings& settings = *AppState::Settings;
  if (settings.OscOutputFormat == 11) return OscTarget{std::string(CoreTexts::kDefaultOscHost), 39580};
  return OscTarget{settings.OscHost, settings.OscPort};
}

std::shared_ptr<IHandPoseSampler> CreateDefaultSampler() {
  if (DeviceBridgesSeam::IsInstalled()) return DeviceBridgesSeam::Get().CreateDefaultSampler();
  return std::make_shared<EmptySampler>();
}

}  // namespace appweave::DeviceBridges
