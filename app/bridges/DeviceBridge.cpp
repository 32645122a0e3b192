/*
 * Gives the device bridges their shared start state, the sorting of a replayed track and the
 * lookup of its store on disk.
 */
#include "app/bridges/DeviceBridge.h"

#include <filesystem>

#include "app/core/Workspace.h"
#include "app/foundation/Errors.h"

namespace appweave {

// The zero quaternion is not identity (w = 1), so a bone not yet written reads as no valid
// rotation.
DeviceBridge::DeviceBridge() : handRotations_(PoseTrack::kBoneCount, engine::Quaternion{0.0f, 0.0f, 0.0f, 0.0f}) {}

std::shared_ptr<IHandPoseSampler> DeviceBridge::CreateSampler(const TakeRecord& take) {
  std::shared_ptr<IHandPoseSampler> track = LoadTrack(take);
  // LoadRecordedTrack adds messages in store order and leaves them unsorted; a null track is
  // passed on.
  if (track) track->Sort();
  return track;
}

std::string DeviceBridge::ResolveStorePath(const std::string& relativePath) {
  const std::shared_ptr<Workspace> workspace = AppState::CurrentWorkspace;
  if (!workspace) throw InvalidOperationError("Replaying a device store needs a current workspace");
  // Refuses absolute paths, ".." parts and anything resolving outside the workspace root.
  const std::string path = StoragePaths::ResolveRelative(*workspace, relativePath);
  std::error_code ec;
  // With ec, a failed file query counts as missing instead of throwing. The empty string returned
  // below makes LoadRecordedTrack give an empty track.
  if (relativePath.empty() || !std::filesystem::is_regular_file(path, ec)) {
    engine::Debug::LogError(std::string(DeviceMessageTexts::kStoreMissing) + path);
    return {};
  }
  return path;
}

}  // namespace appweave
