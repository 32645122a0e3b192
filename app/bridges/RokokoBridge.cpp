/*
 * Receives live-studio frames, records them and poses the character with the newest one. The
 * plugin's callback writes each frame to the recorder and puts it in the slot; a routine on the
 * host empties the slot once per engine frame and applies the first actor. Recorded takes follow
 * the same path without the receiver: each frame poses the character, and the hand rotations read
 * from its bones go into a pose track.
 */
#include "app/bridges/RokokoBridge.h"

#include <limits>

#include "app/bridges/DeviceMessageJson.h"
#include "app/bridges/DeviceRecordEncoder.h"
#include "app/bridges/HandBoneAxes.h"
#include "app/bridges/Rkv4Codec.h"
#include "app/foundation/CoroutineUtil.h"
#include "app/foundation/Errors.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/base/Time.h"

namespace appweave {
namespace {

// Subtracting this from any clock value gives infinity, so IsReceiving is false until data has
// arrived.
constexpr float kNever = -std::numeric_limits<float>::infinity();
constexpr float kReceivingWindow = 0.5f;

}  // namespace

RokokoBridge::RokokoBridge() : writer_(MakeDeviceRecordEncoder<rokoko::RkvFrame, &Rkv4Codec::Encode>()), lastDataTime_(kNever) {}

RokokoBridge::~RokokoBridge() {
  // The plugin must not call into a bridge that is gone.
  if (receiver_) receiver_->StopReceiving();
}

std::vector<std::uint8_t> RokokoBridge::Encode(const std::shared_ptr<const rokoko::RkvFrame>& frame) {
  return Rkv4Codec::Encode(frame);
}

std::shared_ptr<rokoko::RkvFrame> RokokoBridge::Decode(std::span<const std::uint8_t> bytes) {
  return Rkv4Codec::Decode(bytes);
}

std::vector<std::uint8_t> RokokoBridge::ToJsonBytes(const std::shared_ptr<const rokoko::RkvFrame>& frame) {
  return DeviceMessageJson::ToJsonBytes(frame);
}

std::shared_ptr<rokoko::RkvFrame> RokokoBridge::FromJsonBytes(std::span<const std::uint8_t> bytes) {
  return DeviceMessageJson::RkvFrameFromJsonBytes(bytes);
}

// Port and switches are only stored here; Start copies them into a new receiver, so a change takes
// effect at the next Start.
void RokokoBridge::Configure(const DeviceBridgeConfig& config) {
  Source.Port = config.ReceiverPort;
  Source.SwitchA = config.ReceiverSwitchA;
  Source.SwitchB = config.ReceiverSwitchB;
  Source.Actor.Bones = config.BoneLookup;
}

void RokokoBridge::Start(const engine::Ref<engine::MonoBehaviour>& host) {
  // Lets Start be called again while running: the earlier receiver, routine and slot are gone
  // before new ones are made.
  Stop(host);
  receiver_ = std::make_shared<rokoko::RokokoFrameReceiver>();
  receiver_->Port = Source.Port;
  receiver_->SwitchA = Source.SwitchA;
  receiver_->SwitchB = Source.SwitchB;
  receiver_->Initialize();
  receiver_->StartReceiving();
  // Made before the callback is set, so the first delivered frame already finds a slot.
  slot_ = std::make_shared<LatestSlot>();
  receiver_->SetFrameCallback([this](const std::shared_ptr<rokoko::RkvFrame>& frame) { OnFrameReceived(frame); });
  routine_ = CoroutineUtil::RunEveryFrame(host, [this] { ApplyLatestFrame(); });
}

void RokokoBridge::Stop(const engine::Ref<engine::MonoBehaviour>& host) {
  lastDataTime_ = kNever;
  if (routine_) {
    // The host may already be destroyed, in which case the routine is stopped through its own
    // handle.
    if (host) {
      host->StopCoroutine(routine_);
    } else {
      routine_.Stop();
    }
    routine_ = engine::Coroutine();
  }
  if (receiver_) {
    // Returns once no delivery is inside the callback any more.
    receiver_->StopReceiving();
    receiver_.reset();
  }
  // Must come after StopReceiving, because OnFrameReceived reads slot_ on the plugin's thread.
  slot_.reset();
}

void RokokoBridge::OnFrameReceived(const std::shared_ptr<rokoko::RkvFrame>& frame) {
  if (!frame) return;
  // Replaces a frame that has not been applied yet. Such a frame never reaches the character, but
  // the writer below has recorded it.
  if (const std::shared_ptr<LatestSlot> slot = slot_) slot->Frame.store(frame);
  writer_.Write(*frame);
}

void RokokoBridge::ApplyLatestFrame() {
  if (!slot_) return;
  // Taking the frame out leaves the slot empty, so the same frame is not applied again on the next
  // engine frame.
  const std::shared_ptr<rokoko::RkvFrame> frame = slot_->Frame.exchange(nullptr);
  if (!frame || !frame->Scene.Actors || frame->Scene.Actors->empty()) return;
  const rokoko::RkvActor& actor = frame->Scene.Actors->front();
  Source.Actor.Apply(actor);
  // An actor with none of these three flags still poses the character but does not count as
  // received data.
  if (actor.Flag1 || actor.Flag2 || actor.Flag3) lastDataTime_ = engine::Time::realtimeSinceStartup();
}

// With the last data at 10.0 s this holds up to and including 10.5 s.
bool RokokoBridge::IsReceiving() const {
  return engine::Time::realtimeSinceStartup() - lastDataTime_ <= kReceivingWindow;
}

// Reads the bones as they are posed now, so the wanted frame must be applied first. Entry i
// belongs to bone i of the list; if a bone is missing, the throw leaves the entries before it
// already updated.
void RokokoBridge::UpdateRotations() {
  const auto& list = SkeletonDefinition::HandsWithFingers;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::int32_t bone = list[i];
    const std::optional<engine::HumanBodyBones> human = SkeletonDefinition::HumanBone(bone);
    engine::Ref<engine::Transform> t;
    if (human && Source.Actor.Bones) t = Source.Actor.Bones(*human);
    if (!t) throw InvalidOperationError(std::string(DeviceMessageTexts::kNoBone));
    const engine::Vector3 right = t->right();
    const engine::Vector3 forward = t->forward();
    const engine::Vector3 look = HandBoneAxes::IsLeftHandBone(bone) ? -right : right;
    // For a left-hand bone with unrotated axes the look direction is (-1, 0, 0) and the up
    // direction (0, 0, -1).
    handRotations_[i] = engine::Quaternion::LookRotation(look, -forward);
  }
}

std::shared_ptr<PoseTrack> RokokoBridge::LoadPoseTrack(const TakeRecord& take) {
  return LoadRecordedTrack<std::shared_ptr<rokoko::RkvFrame>>(
      DeviceStorePaths::RokokoDataPath(take), &RokokoBridge::Decode,
      [this](PoseTrack& track, const std::shared_ptr<rokoko::RkvFrame>& frame) { AddToTrack(track, frame); });
}

void RokokoBridge::AddToTrack(PoseTrack& track, const std::shared_ptr<rokoko::RkvFrame>& frame) {
  if (!frame || !frame->Scene.Actors || frame->Scene.Actors->empty()) return;
  // Moves the real character, so loading a take changes its current pose.
  Source.Actor.Apply(frame->Scene.Actors->front());
  UpdateRotations();
  track.Add(handRotations_, static_cast<double>(frame->Scene.Time));
}

void RokokoBridge::RunPluginCommand() {
  ++pluginCommands_;
  engine::Debug::Log("live studio: plugin command sent");
}

// Both handlers are needed: an exception leaving a noexcept function would end the process.
void RokokoBridge::RunPluginCommandOn(RokokoBridge* bridge) noexcept {
  if (bridge == nullptr) return;
  try {
    bridge->RunPluginCommand();
  } catch (const std::exception& error) {
    engine::Debug::LogError(std::string("live studio: the plugin command failed: ") + error.what());
  } catch (...) {
    engine::Debug::LogError("live studio: the plugin command failed");
  }
}

}  // namespace appweave
