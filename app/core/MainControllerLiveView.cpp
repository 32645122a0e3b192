// The main controller's live view reactions: the tracking hint and its render pass, the frame
// lines and the camera-image window test, the markers and point cloud of calibration, the lost
// tracking display, the calibration camera, the hint marker and the character binding inputs.
// Each reaction ignores the watched value and reads what it needs.
#include <algorithm>
#include <array>
#include <optional>
#include <memory>

#include "app/avatar/AvatarComponent.h"
#include "app/core/AppState.h"
#include "app/core/IdentifiedObject.h"
#include "app/core/MainController.h"
#include "app/core/PlatformVariantSet.h"
#include "app/core/TakeDetails.h"
#include "app/core/TakeRecord.h"
#include "app/core/TrackingLostBlinkRoutine.h"
#include "app/core/Workspace.h"
#include "app/foundation/NamedColorTable.h"
#include "app/foundation/TransformUtil.h"
#include "app/foundation/ValueRange.h"
#include "app/foundation/ValueWatch.h"
#include "app/tracking/LinkArrays.h"
#include "app/tracking/ServiceHost.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/math/Mathf.h"

namespace appweave {
namespace {

// Connects the controller's state to what the live view shows. Each set-up method pairs a getter,
// which gathers the inputs worth watching, with a reaction that recomputes its answer and writes
// it to scene objects. Mode and the state of the current slot's first object decide most outcomes,
// with the tracking hint and the frame test layered on top. A new input to a reaction usually
// belongs in its getter too, or a change of it alone goes unobserved.
constexpr std::int32_t kCalibratingState = 2;
constexpr std::int32_t kTrackedState = 3;
constexpr std::int32_t kRecalibratingState = 4;

// NamedColorTable indices of the live view.
constexpr int kNormalColour = 11;
constexpr int kCalibratingColour = 24;
constexpr int kOtherStateColour = 20;
constexpr int kOutOfFrameColour = 22;

// The camera image the boxes are measured in, in pixels.
constexpr float kImageWidth = 1440.0f;
constexpr float kImageHeight = 1080.0f;

const engine::Color& Colour(int index) { return NamedColorTable::Colors()[index]; }

// T is the decayed result, so a getter that returns a reference is still watched by value. The
// reaction holds the controller by reference, which requires the controller to outlive the
// coroutine it starts here.
template <class Fn>
auto Watch(MainController& controller, Fn getter, void (MainController::*reaction)()) {
  using T = std::decay_t<std::invoke_result_t<Fn&>>;
  return controller.StartCoroutine(
      ValueWatch::Observe<T>(std::move(getter), [&controller, reaction](const T&) { (controller.*reaction)(); }));
}

}  // namespace

// ---- set-up steps ----

void MainController::SetUpHintPositionWatcher() {
  Watch(*this, [this] { return GetHintMarkerState(); }, &MainController::ApplyHintMarker);
}

void MainController::SetUpBindingWatcher() {
  Watch(*this, [this] { return GetBindingInputs(); }, &MainController::ApplyBindingInputs);
}

void MainController::SetUpTrackingLostWatchers() {
  Watch(*this, [this] { return GetTrackingDisplayState(); }, &MainController::ApplyTrackingDisplay);
  Watch(*this, [this] { return GetMarkerState(); }, &MainController::ApplyMarkerState);
  StartCoroutine(TrackingLostBlinkRoutine::Create(SelfAs<MainController>()));
}

void MainController::SetUpLiveStateWatchers() {
  Watch(*this, [this] { return GetHintState(); }, &MainController::ApplyHintState);
  Watch(*this, [this] { return ShouldShowFrameLines(); }, &MainController::ApplyFrameLinesVisibility);
  Watch(*this, [this] { return IsSubjectOutOfFrame(); }, &MainController::ApplyFrameLinesColour);
}

void MainController::SetUpCameraWatcher() {
  Watch(*this, [this] { return IsCalibrationMode(); }, &MainController::ApplyCalibrationCamera);
}

// ---- getters and reactions ----

std::tuple<std::shared_ptr<ViewportRenderFeature>, bool> MainController::GetHintState() const {
  // The feature instance is part of the watched state, so its later appearance or replacement
  // counts as a change even when the hint stays the same.
  return {ViewportRenderFeature::Instance(), ShowsTrackingHint()};
}

// With the feature present, the pass and the toggled components are opposites: one is on while the
// other is off. Without it no pass can draw the hint, so the components stay visible.
void MainController::ApplyHintState() {
  const std::shared_ptr<ViewportRenderFeature>& feature = ViewportRenderFeature::Instance();
  if (!feature) {
    TransformUtil::SetActiveAll(ToggledComponents, true);
    return;
  }
  const bool hint = ShowsTrackingHint();
  feature->PassEnabled = hint;
  TransformUtil::SetActiveAll(ToggledComponents, !hint);
}

// The order matters. An unsuitable mode or lost tracking hides the lines whatever else holds;
// after that, a subject out of frame shows them even when the hint is up or the setting is off.
// The user's setting decides only when none of these applies.
bool MainController::ShouldShowFrameLines() const {
  if (AppState::AlternateInputMode) return false;
  if (Mode != 4 && Mode != 1) return false;
  if (IsTrackingLost()) return false;
  if (IsSubjectOutOfFrame()) return true;
  if (ShowsTrackingHint()) return false;
  return AppState::Settings->ShowFrameLines;
}

// A view without frame lines has nothing to show or colour.
void MainController::ApplyFrameLinesVisibility() {
  if (Renderer->FrameLines) Renderer->FrameLines->SetActive(ShouldShowFrameLines());
}

void MainController::ApplyFrameLinesColour() {
  const engine::Color& colour = Colour(IsSubjectOutOfFrame() ? kOutOfFrameColour : kNormalColour);
  if (Renderer->FrameLines) Renderer->FrameLines->SetColor(colour, colour);
}

// Tests the first object's box against a centred window. The current slot must be in the tracked
// state, and the box is then read from the slot filed under that state. A missing slot, a missing
// frame or an empty frame counts as inside.
bool MainController::IsSubjectOutOfFrame() const {
  if (GetCurrentSlot().GetFirstObjectState() != kTrackedState) return false;
  const auto slot = Slots.find(kTrackedState);
  if (slot == Slots.end() || !slot->second.Frame || slot->second.Frame->objs_size() == 0) return false;
  const link::ObjEntry& object = slot->second.Frame->objs(0);
  // A box without its four values cannot be placed: it counts as inside.
  const std::optional<std::array<float, 4>> box = ReadBbox(object.contour().bbox());
  if (!box) return false;
  const auto [b0, b1, b2, b3] = *box;

  // The fraction scales both axes about the image centre. At 0.5 the window spans 360 to 1080
  // across and 270 to 810 down, so a b0 of 300 mirrors to 1140 and is outside. Clamping keeps the
  // lower bound from passing the upper one and the window within the image.
  const float f = engine::Mathf::Clamp01(AppState::ImageWindowFraction);
  const auto horizontal = ValueRange<float>::Create((0.5f - f / 2) * kImageWidth, (0.5f + f / 2) * kImageWidth);
  const auto vertical = ValueRange<float>::Create((0.5f - f / 2) * kImageHeight, (0.5f + f / 2) * kImageHeight);
  // The image is mirrored horizontally against the service's boxes.
  if (!horizontal.Contains(kImageWidth - b0)) return true;
  // One edge beyond the window is enough, so a subject that is only partly visible already counts
  // as out of frame.
  if (!horizontal.Contains(kImageWidth - b2)) return true;
  if (!vertical.Contains(b1)) return true;
  return !vertical.Contains(b3);
}

std::tuple<std::int32_t, bool, bool> MainController::GetTrackingDisplayState() const {
  return {Mode, Mode == 2, IsTrackingLost()};
}

// Everything is hidden first, so each branch names only what it shows. Calibration takes
// precedence over lost tracking. In mode 5 with tracking not lost no branch applies, and all of it
// stays hidden.
void MainController::ApplyTrackingDisplay() {
  TransformUtil::Hide(AuxObject);
  TransformUtil::Hide(Markers);
  SkeletonLines->SetGroupsVisible(false, false, false);
  if (Mode == 2) {
    TransformUtil::Show(AuxObject);
    Markers->SetDisplayMode(kCalibrationMarkerLook);
    TransformUtil::Show(Markers);
    SkeletonLines->SetGroupsVisible(true, true, true);
  } else if (IsTrackingLost()) {
    TransformUtil::Show(AuxObject);
    SkeletonLines->SetGroupsVisible(true, true, true);
  } else if (Mode != 5) {
    SkeletonLines->SetGroupsVisible(true, false, false);
  }
}

std::tuple<bool, std::int32_t> MainController::GetMarkerState() const {
  return {Mode == 2, GetCurrentSlot().GetFirstObjectState()};
}

// The colour is set only while calibrating, because the marker is hidden otherwise. State 2 gives
// colour 24, state 4 gives 11, and the remaining states, including tracked, give 20.
void MainController::ApplyMarkerState() {
  const bool calibrating = Mode == 2;
  TransformUtil::SetActive(MarkerToggle, calibrating);
  if (!calibrating) return;
  const std::int32_t state = GetCurrentSlot().GetFirstObjectState();
  const int colour = state == kCalibratingState     ? kCalibratingColour
                     : state == kRecalibratingState ? kNormalColour
                                                    : kOtherStateColour;
  MarkerToggle->SetColor(Colour(colour));
}

// Acts on entering calibration only; leaving it does not put the earlier view back here.
void MainController::ApplyCalibrationCamera() {
  if (Mode == 2) CameraController->ViewPresetOrthographic();
}

std::tuple<std::int32_t, bool> MainController::GetHintMarkerState() const { return {Mode, ShowsTrackingHint()}; }

// The host is checked before the overlay is touched, so a missing host leaves position and
// visibility unchanged. The position is written even when the overlay is about to be hidden.
void MainController::ApplyHintMarker() {
  ServiceHost* host = Host();
  if (host == nullptr) throw engine::NullReferenceException("ApplyHintMarker: the service host is missing");
  OverlayRoot->transform()->SetPosition(host->GetAreaCentreOffset());
  OverlayRoot->SetActive(Mode == 1 && !ShowsTrackingHint());
}

// Collects what the live character's binding depends on, so that a change of selection, template,
// playback or tracking is noticed. Without a workspace the three selections stay null, and without
// DeviceBridges so does the template; the other values are still filled in.
MainController::BindingInputs MainController::GetBindingInputs() const {
  std::shared_ptr<TakeDetails> profile;
  std::shared_ptr<AvatarDescriptorRecord> character;
  std::shared_ptr<TakeRecord> take;
  if (const auto& workspace = AppState::CurrentWorkspace) {
    profile = RecordSelection::GetSelected(workspace->TakeDetailsList);
    character = RecordSelection::GetSelected(workspace->Avatars);
    take = RecordSelection::GetSelected(workspace->Takes);
  }
  std::shared_ptr<engine::GameObject> characterTemplate;
  if (DeviceBridges) characterTemplate = WatchKey(DeviceBridges->CharacterTemplate);
  const AppSettings& settings = *AppState::Settings;
  return {profile, character, take, characterTemplate, settings.PlaybackActive, settings.PlaybackKey,
          IsTrackedInActiveMode()};
}

void MainController::ApplyBindingInputs() { BindLiveCharacter(); }

}  // namespace appweave
