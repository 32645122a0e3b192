/*
 * Passes hand frames from the controller to the recorder and back to the controller's rig. Live,
 * the handler set in Start converts each output frame to a message, and OnHandFrame writes it and
 * applies it. In replay, AddToTrack applies a decoded message to the same rig without going
 * through OnHandFrame, so nothing is recorded again. Both directions need Controller to be set.
 */
#include "app/bridges/HandBridge.h"

#include <algorithm>

#include "app/bridges/DeviceMessageJson.h"
#include "app/bridges/DeviceRecordEncoder.h"
#include "app/bridges/HandFrameCodec.h"
#include "app/foundation/Errors.h"

namespace appweave {

HandBridge::HandBridge() : writer_(MakeDeviceRecordEncoder<HandFrameMessage, &HandFrameCodec::Encode>()) {}

HandBridge::~HandBridge() {
  // The handler captures this, so it is cleared before the bridge goes. The controller subscribed
  // to must therefore still exist at this point.
  if (subscribed_ != nullptr) subscribed_->SetFrameProcessedHandler(nullptr);
}

std::vector<std::uint8_t> HandBridge::Encode(const HandFrameMessage& message) { return HandFrameCodec::Encode(message); }

HandFrameMessage HandBridge::Decode(std::span<const std::uint8_t> bytes) { return HandFrameCodec::Decode(bytes); }

std::vector<std::uint8_t> HandBridge::ToJsonBytes(const HandFrameMessage& message) {
  return DeviceMessageJson::ToJsonBytes(message);
}

HandFrameMessage HandBridge::FromJsonBytes(std::span<const std::uint8_t> bytes) {
  return DeviceMessageJson::HandFrameFromJsonBytes(bytes);
}

std::pair<bool, int> HandBridge::WatchedSettings() {
  const AppSettings& settings = *AppState::Settings;
  return {settings.PoseModeEnabled, settings.PoseMode};
}

HandInputController& HandBridge::RequireController() const {
  if (Controller == nullptr) throw ArgumentMissingError(std::string(DeviceMessageTexts::kNoHandController));
  return *Controller;
}

void HandBridge::Start(const engine::Ref<engine::MonoBehaviour>&) {
  // Fetched first, so a missing controller throws before any subscription changes.
  HandInputController& controller = RequireController();
  controller.StartRoutineOnce(&HandBridge::WatchedSettings);
  // The controller has one frame handler: setting it again replaces, never duplicates.
  if (subscribed_ != nullptr && subscribed_ != &controller) subscribed_->SetFrameProcessedHandler(nullptr);
  controller.SetFrameProcessedHandler(
      [this](const HandOutputFrame& frame) { OnHandFrame(HandFrameMessage::FromOutput(frame)); });
  subscribed_ = &controller;
}

void HandBridge::Stop(const engine::Ref<engine::MonoBehaviour>&) {
  // Uses subscribed_ and not Controller, so the right controller is released even if Configure has
  // since set another.
  if (subscribed_ != nullptr) subscribed_->SetFrameProcessedHandler(nullptr);
  subscribed_ = nullptr;
}

void HandBridge::OnHandFrame(const HandFrameMessage& message) {
  // Written before the rig is posed, so the message has already gone to the writer if the next
  // line throws.
  writer_.Write(message);
  RequireController().ApplyFrame(message.ToOutput());
}

bool HandBridge::IsReceiving() const { return RequireController().IsAnyHandTracked(); }

void HandBridge::UpdateRotations() {
  const std::vector<engine::Quaternion>& buffer = RequireController().RotationBuffer();
  // Copies only what both sides hold. With a buffer of 20 and 32 rotations, the last 12 keep their
  // earlier values.
  const std::size_t n = std::min(buffer.size(), handRotations_.size());
  std::copy_n(buffer.begin(), n, handRotations_.begin());
}

std::shared_ptr<PoseTrack> HandBridge::LoadPoseTrack(const TakeRecord& take) {
  return LoadRecordedTrack<HandFrameMessage>(
      DeviceStorePaths::HandDataPath(take), &HandBridge::Decode,
      [this](PoseTrack& track, const HandFrameMessage& message) { AddToTrack(track, message); });
}

void HandBridge::AddToTrack(PoseTrack& track, const HandFrameMessage& message) {
  RequireController().ApplyFrame(message.ToOutput());
  UpdateRotations();
  track.Add(handRotations_, message.Time);
}

}  // namespace appweave
