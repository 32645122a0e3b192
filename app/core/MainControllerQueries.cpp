// The main controller's state queries, the conditions its routines wait on, and the take-name
// rules. They read state and change nothing.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "app/avatar/AvatarComponent.h"
#include "app/core/AppState.h"
#include "app/core/CoreTexts.h"
#include "app/core/IdentifiedObject.h"
#include "app/core/MainController.h"
#include "app/core/PlatformVariantSet.h"
#include "app/core/StoragePathRules.h"
#include "app/core/Workspace.h"
#include "app/foundation/Errors.h"
#include "app/foundation/PacketStoreWriter.h"
#include "app/tracking/ObjsFrameSubscriber.h"
#include "app/tracking/ServiceHost.h"
#include "platform/engine/base/Time.h"

namespace appweave {

namespace {

// Answers questions about the controller from the frame slots, the mode, the request flags and the
// application state. The tracking answers start at GetCurrentSlot, which picks the slot with the
// latest arrival, and StateOf, which reduces it to a state number, 3 being the one treated as
// tracked. IsTrackingLost adds the mode to that, and the steady, hint and active-mode queries
// build on it. The slot is picked anew on every call, so two queries can see different frames if
// the slots change in between.
constexpr std::size_t kTakeNameMaxLength = 40;
constexpr const char* kNameTooLong = "The name is too long (at most 40 characters).";
constexpr const char* kNameControlCharacters = "The name contains control characters.";

std::int32_t StateOf(const FrameSlot& slot) { return slot.GetFirstObjectState(); }

}  // namespace

bool MainController::HasSelectedProfile() {
  const auto& workspace = AppState::CurrentWorkspace;
  return workspace && RecordSelection::GetSelected(workspace->TakeDetailsList) != nullptr;
}

// Sorts store failures from other errors: the recording and salvage code handles what passes here
// and rethrows the rest.
bool MainController::IsIoOrAccessError(const std::exception& error) {
  return dynamic_cast<const IoError*>(&error) != nullptr ||
         dynamic_cast<const std::filesystem::filesystem_error*>(&error) != nullptr;
}

FrameSlot MainController::GetCurrentSlot() const {
  // The greatest arrival time; among equal times the first in state order.
  const FrameSlot* best = nullptr;
  for (const auto& [state, slot] : Slots) {
    // The strict comparison keeps the earlier state on a tie: arrivals 5, 7 and 7 in states 1, 2
    // and 3 give the slot of state 2.
    if (best == nullptr || slot.ArrivalTime > best->ArrivalTime) best = &slot;
  }
  return best != nullptr ? *best : FrameSlot{};
}

bool MainController::IsFirstObjectTracked() const { return StateOf(GetCurrentSlot()) == 3; }

// Mode 1 counts a loss just with a profile selected, mode 3 does so in any case, and every other
// mode gives false. Mode 4 is among those: the recording routine judges a lapse by its own grace
// time.
bool MainController::IsTrackingLost() const {
  const std::int32_t state = StateOf(GetCurrentSlot());
  if (Mode == 1 && HasSelectedProfile() && state != 3) return true;
  return Mode == 3 && state != 3;
}

bool MainController::IsTrackingSteady() const {
  if (AppState::AlternateInputMode) return false;
  if (Mode != 4 && Mode != 1) return false;
  return !IsTrackingLost();
}

bool MainController::ShowsTrackingHint() const {
  if (AppState::AlternateInputMode) return false;
  if (Mode != 4 && Mode != 1) return false;
  if (IsTrackingLost()) return false;
  return AppState::Settings->ShowTrackingHint;
}

bool MainController::IsTrackedInActiveMode() const {
  if (Mode == 1 || Mode == 3 || Mode == 4) return !IsTrackingLost();
  return false;
}

std::optional<std::int32_t> MainController::GetCountdownSeconds() const {
  // The negated comparison also turns away a NaN, which would pass a plain "greater than 3" test.
  if (Mode != 3 || StateOf(GetCurrentSlot()) != 3 || !(CountdownSeconds <= 3.0f)) return std::nullopt;
  // Rounds up and stops at 1: 2.2 seconds left shows 3, and 0 or less still shows 1.
  return std::max<std::int32_t>(1, static_cast<std::int32_t>(std::ceil(CountdownSeconds)));
}

bool MainController::IsHandDataLive() const {
  const AppSettings& settings = *AppState::Settings;
  if (!settings.PoseModeEnabled) return false;
  // In pose mode 1 the hands come with the service's own frames, so a tracked, flagged frame less
  // than a second old counts as live. The other modes ask the device bridge.
  if (settings.PoseMode == 1) {
    const FrameSlot slot = GetCurrentSlot();
    return StateOf(slot) == 3 && slot.HasFlaggedObject() && slot.ArrivalTime + 1.0f > engine::Time::time();
  }
  if (!DeviceBridges) return false;
  const auto bridge = std::dynamic_pointer_cast<IDeviceBridge>(DeviceBridges->GetSource(settings.PoseMode));
  return bridge != nullptr && bridge->IsReceiving();
}

std::int32_t MainController::GetObjectFrameCount() const {
  ServiceHost* host = Host();
  if (host == nullptr || host->ObjectFrames() == nullptr) return 0;
  return host->ObjectFrames()->Recorder().RecordCount();
}

// Counts stored frames at 60 to the second, not clock time: 90 frames give 1.5 seconds, and frames
// that were not stored shorten the result.
float MainController::GetRecordedSeconds() const { return static_cast<float>(GetObjectFrameCount()) / 60.0f; }

bool MainController::IsReservedCharacter(char32_t c) {
  // The range test must come before the cast, which keeps just the low byte: U+012F would
  // otherwise turn into 0x2F, a slash.
  return c < 0x80 && CoreTexts::kInvalidNameChars.find(static_cast<char>(c)) != std::string_view::npos;
}

std::string MainController::ValidateTakeName(const std::string& name) {
  const auto isBlank = [](unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  std::size_t begin = 0;
  std::size_t end = name.size();
  while (begin < end && isBlank(static_cast<unsigned char>(name[begin]))) ++begin;
  while (end > begin && isBlank(static_cast<unsigned char>(name[end - 1]))) --end;
  // The checks run on this trimmed copy; the caller's string keeps its outer blanks.
  const std::string trimmed = name.substr(begin, end - begin);
  // The caller decides about empty names.
  if (trimmed.empty()) return std::string();
  // Characters, not bytes: every byte that does not continue a UTF-8 sequence starts one.
  const auto length = static_cast<std::size_t>(std::count_if(
      trimmed.begin(), trimmed.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
  // Forty two-byte letters take 80 bytes and still pass; a forty-first is refused.
  if (length > kTakeNameMaxLength) return kNameTooLong;
  if (std::any_of(trimmed.begin(), trimmed.end(),
                  [](char c) { return IsControlCharacter(static_cast<unsigned char>(c)); })) {
    return kNameControlCharacters;
  }
  // The workspace's own rules, in order: file-name characters, the ending, reserved device names.
  return StoragePaths::ValidateName(trimmed);
}

// ---- conditions ----

bool MainController::HasCurrentFrame() const { return GetCurrentSlot().Frame != nullptr; }

bool MainController::IsSubjectInArea() const {
  const FrameSlot slot = GetCurrentSlot();
  if (StateOf(slot) != 3 || !slot.HasFlaggedObject() || !slot.HasPose()) return false;
  ServiceHost* host = Host();
  if (host == nullptr) return false;
  const engine::Vector3 root = (*slot.FirstPose().Positions)[0];
  // Height is left out, and the edge counts as outside: x = 3 and z = 4 lie 5 from the origin,
  // which is not inside an area of size 5.
  return std::sqrt(root.x * root.x + root.z * root.z) < host->Area().Size;
}

bool MainController::IsSubjectInAreaOrCancelled() const { return IsSubjectInArea() || RequestCancelCalibration; }

bool MainController::IsUntracked() const { return StateOf(GetCurrentSlot()) != 3; }

bool MainController::IsPastCalibrationPhases() const {
  const std::int32_t state = StateOf(GetCurrentSlot());
  return state != 4 && state != 2;
}

bool MainController::IsTracked() const { return StateOf(GetCurrentSlot()) == 3; }

bool MainController::IsTrackedOrCountdownCancelled() const { return IsTracked() || RequestCancelCountdown; }

bool MainController::ShouldLeaveReady() const {
  // A pending request wins over the rest. Without one, this is the exact opposite of
  // HasPoseSource: ready is left when neither a profile nor playback provides a body.
  if (RequestRecord || RequestCalibration) return true;
  if (HasSelectedProfile()) return false;
  return !AppState::Settings->PlaybackActive;
}

bool MainController::HasPoseSource() const {
  if (HasSelectedProfile()) return true;
  return AppState::Settings->PlaybackActive || RequestCalibration;
}

}  // namespace appweave
