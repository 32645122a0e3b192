// The common base of the hand-data device bridges: the 32 hand-bone rotations, the replay of a
// take's recorded store into a PoseTrack, and the hand-pose source face through which the take
// capture samples it. The derived bridges start and stop their device, record every message it
// delivers through their writer and say whether data is arriving. Main thread unless noted.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/bridges/PoseTrack.h"
#include "app/core/AppState.h"
#include "app/core/StoragePathRules.h"
#include "app/core/TakeRecord.h"
#include "app/core/seams/DeviceBridgeSeam.h"
#include "app/bridges/DeviceMessageTexts.h"
#include "app/foundation/PacketStoreReader.h"
#include "platform/engine/base/Debug.h"

namespace appweave {

// The take record's device store paths (root-relative): the live-studio, glove and hand stores
// are its second, third and fourth data files.
namespace DeviceStorePaths {
inline const std::string& RokokoDataPath(const TakeRecord& take) { return take.DataPath2; }
inline const std::string& GloveDataPath(const TakeRecord& take) { return take.DataPath3; }
inline const std::string& HandDataPath(const TakeRecord& take) { return take.DataPath4; }
}  // namespace DeviceStorePaths

class DeviceBridge : public IDeviceBridge {
 public:
  DeviceBridge();

  std::span<const engine::Quaternion> HandRotations() const override { return handRotations_; }

  // IHandPoseSource: the take's track, sorted.
  std::shared_ptr<IHandPoseSampler> CreateSampler(const TakeRecord& take) override;
  void UpdateProgress(float value) override { progress_ = value; }
  void UpdateFrame(float value) override { frameValue_ = value; }
  float Progress() const { return progress_; }
  float FrameValue() const { return frameValue_; }

  std::shared_ptr<IHandPoseSampler> LoadTrack(const TakeRecord& take) override { return LoadPoseTrack(take); }
  virtual std::shared_ptr<PoseTrack> LoadPoseTrack(const TakeRecord& take) = 0;

  // Replays the store at the root-relative path of the current workspace: each decoded message
  // (null ones skipped) goes to adder in store order. A missing file logs one error naming the
  // resolved path and gives PoseTrack::CreateEmpty; a path outside the workspace, a missing
  // workspace and a malformed store throw.
  template <typename T>
  static std::shared_ptr<PoseTrack> LoadRecordedTrack(
      const std::string& relativePath, typename PacketStoreReader<T>::Decoder decoder,
      const std::function<void(PoseTrack&, const T&)>& adder);

 protected:
  std::vector<engine::Quaternion> handRotations_;

 private:
  static std::string ResolveStorePath(const std::string& relativePath);
  float progress_ = 0.0f;
  float frameValue_ = 0.0f;
};

template <typename T>
std::shared_ptr<PoseTrack> DeviceBridge::LoadRecordedTrack(const std::string& relativePath,
                                                           typename PacketStoreReader<T>::Decoder decoder,
                                                           const std::function<void(PoseTrack&, const T&)>& adder) {
  const std::string path = ResolveStorePath(relativePath);
  if (path.empty()) return PoseTrack::CreateEmpty();
  PacketStoreReader<T> reader(path, std::move(decoder));
  auto track = std::make_shared<PoseTrack>();
  for (const auto& record : reader.Records()) {
    if constexpr (requires { record.Message == nullptr; }) {
      if (record.Message == nullptr) continue;
    }
    adder(*track, record.Message);
  }
  return track;
}

}  // namespace appweave
