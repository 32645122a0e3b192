/*
 * Records the glove plugin's skeleton updates and turns the hand bones' transforms into hand
 * rotations. Live data runs from the listener set in Start through OnSkeletons to writer_;
 * rotations are computed apart from it, by UpdateRotations, from the bone transforms as they
 * stand. Replay decodes a stored take and passes each message to AddToTrack, which applies its
 * nodes to Binding and then uses the same UpdateRotations. Configure belongs before Start, because
 * Start copies the followed id into an atomic for the plugin's thread.
 */
#include "app/bridges/GloveBridge.h"

#include <limits>

#include "app/bridges/DeviceMessageJson.h"
#include "app/bridges/DeviceRecordEncoder.h"
#include "app/bridges/HandBoneAxes.h"
#include "app/bridges/Msk1Codec.h"
#include "app/foundation/Errors.h"
#include "platform/engine/base/Time.h"

namespace appweave {
namespace {

// With minus infinity as the last time, the age of the data is plus infinity, so IsReceiving is
// false until a first update arrives.
constexpr float kNever = -std::numeric_limits<float>::infinity();
constexpr float kReceivingWindow = 0.5f;

}  // namespace

GloveBridge::GloveBridge()
    : writer_(MakeDeviceRecordEncoder<GloveFrameMessage, &Msk1Codec::Encode>()), lastDataTime_(kNever) {}

// The listener captures this, so it must leave the manager before the members are destroyed. After
// Stop, manager_ is null and there is nothing to remove.
GloveBridge::~GloveBridge() {
  if (manager_) manager_->RemoveSkeletonListener(listener_);
}

std::vector<std::uint8_t> GloveBridge::Encode(const GloveFrameMessage& message) { return Msk1Codec::Encode(message); }

GloveFrameMessage GloveBridge::Decode(std::span<const std::uint8_t> bytes) { return Msk1Codec::Decode(bytes); }

std::vector<std::uint8_t> GloveBridge::ToJsonBytes(const GloveFrameMessage& message) {
  return DeviceMessageJson::ToJsonBytes(message);
}

GloveFrameMessage GloveBridge::FromJsonBytes(std::span<const std::uint8_t> bytes) {
  return DeviceMessageJson::GloveFrameFromJsonBytes(bytes);
}

void GloveBridge::Configure(const DeviceBridgeConfig& config) {
  Binding->SkeletonId = config.GloveSkeletonId;
  LeftHandBones.clear();
  RightHandBones.clear();
  // Without a lookup both lists stay empty, and UpdateRotations then throws at its first bone.
  if (!config.BoneLookup) return;
  const auto lookup = [&](std::int32_t bone) {
    const std::optional<engine::HumanBodyBones> human = SkeletonDefinition::HumanBone(bone);
    // A bone without a human counterpart still gets an empty entry, which keeps index i of the
    // list in step with index i of the bone set.
    return human ? config.BoneLookup(*human) : engine::Ref<engine::Transform>();
  };
  for (std::int32_t bone : SkeletonDefinition::LeftHandWithFingers) LeftHandBones.push_back(lookup(bone));
  for (std::int32_t bone : SkeletonDefinition::RightHandWithFingers) RightHandBones.push_back(lookup(bone));
}

void GloveBridge::Start(const engine::Ref<engine::MonoBehaviour>& host) {
  Stop(host);
  std::shared_ptr<glove::GlovePluginManager> manager = glove::GlovePluginManager::Instance();
  if (!manager) throw InvalidOperationError(std::string(DeviceMessageTexts::kNoGloveManager));
  // Stored before the listener is added, because an update can arrive on the plugin's thread
  // straight away.
  followedId_.store(Binding ? Binding->SkeletonId : 0);
  listener_ = manager->AddSkeletonListener(
      [this](std::uint64_t stamp, const glove::GlovePluginManager::SkeletonList& skeletons) {
        OnSkeletons(stamp, skeletons);
      });
  manager_ = std::move(manager);
}

void GloveBridge::Stop(const engine::Ref<engine::MonoBehaviour>&) {
  lastDataTime_ = kNever;
  dataArrived_.store(false);
  if (manager_) {
    manager_->RemoveSkeletonListener(listener_);
    manager_.reset();
    listener_ = 0;
  }
}

void GloveBridge::OnSkeletons(std::uint64_t stamp, const glove::GlovePluginManager::SkeletonList& skeletons) {
  // Written whatever it holds, even a null list; the checks below only decide whether it counts as
  // received data.
  writer_.Write(GloveFrameMessage{stamp, skeletons});
  if (!skeletons) return;
  for (const glove::GloveSkeleton& entry : *skeletons) {
    if (HasBoundSkeleton(entry)) {
      dataArrived_.store(true);
      return;
    }
  }
}

bool GloveBridge::HasBoundSkeleton(const glove::GloveSkeleton& entry) const {
  return entry.Id == followedId_.load() && entry.Nodes && !entry.Nodes->empty();
}

float GloveBridge::LastDataTime() const {
  // The exchange reads and clears the flag in one step, so an update landing in between is not
  // lost. The time stored is that of this call.
  if (dataArrived_.exchange(false)) lastDataTime_ = engine::Time::realtimeSinceStartup();
  return lastDataTime_;
}

bool GloveBridge::IsReceiving() const {
  return engine::Time::realtimeSinceStartup() - LastDataTime() <= kReceivingWindow;
}

void GloveBridge::UpdateRotations() {
  ComputeHandRotations(SkeletonDefinition::LeftHandWithFingers, LeftHandBones, true);
  ComputeHandRotations(SkeletonDefinition::RightHandWithFingers, RightHandBones, false);
}

void GloveBridge::ComputeHandRotations(std::span<const std::int32_t> bones,
                                       std::span<const engine::Ref<engine::Transform>> transforms, bool left) {
  const AppSettings& settings = *AppState::Settings;
  const float yaw = left ? settings.LeftGloveYaw : settings.RightGloveYaw;
  const engine::Quaternion offset = engine::Quaternion::Euler(0.0f, yaw, 0.0f);
  for (std::size_t i = 0; i < bones.size(); ++i) {
    if (i >= transforms.size() || !transforms[i]) throw InvalidOperationError(std::string(DeviceMessageTexts::kNoBone));
    const std::optional<std::size_t> k = HandBoneAxes::HandListIndex(bones[i]);
    if (!k) continue;
    const engine::Vector3 forward = transforms[i]->forward();
    const engine::Vector3 up = transforms[i]->up();
    // The left hand's up axis is negated and the right hand's is not, while both look along the
    // reversed forward axis. The yaw offset multiplies from the left, so it turns the finished
    // look rotation about the parent Y axis.
    const engine::Quaternion look = engine::Quaternion::LookRotation(-forward, left ? -up : up);
    handRotations_[*k] = offset * look;
  }
}

std::shared_ptr<PoseTrack> GloveBridge::LoadPoseTrack(const TakeRecord& take) {
  return LoadRecordedTrack<GloveFrameMessage>(
      DeviceStorePaths::GloveDataPath(take), &GloveBridge::Decode,
      [this](PoseTrack& track, const GloveFrameMessage& message) { AddToTrack(track, message); });
}

void GloveBridge::AddToTrack(PoseTrack& track, const GloveFrameMessage& message) {
  if (!message.Skeletons || message.Skeletons->empty()) return;
  const glove::GloveSkeleton& first = message.Skeletons->front();
  if (Binding) glove::ApplySkeletonNodes(*Binding, first.Id, first.Nodes, message.Stamp);
  // Runs after the nodes are applied because it reads the bone transforms; the reverse order would
  // store the previous message's pose.
  UpdateRotations();
  track.Add(handRotations_, static_cast<double>(message.Stamp));
}

}  // namespace appweave
