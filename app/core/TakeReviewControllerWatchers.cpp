// The take review's value watchers and repeating ticks, registered by its start message: the
// selected take, the two replay stores, the recorded-image view, the bone-overlay binding every
// 1/60 s and the streaming status every 0.5 s.
#include <functional>
#include <tuple>

#include "app/avatar/SkeletonDefinition.h"
#include "app/core/ActivityTimer.h"
#include "app/core/AppState.h"
#include "app/core/OutputFormat.h"
#include "app/core/StoragePathRules.h"
#include "app/core/TakeReviewController.h"
#include "app/core/ViewSceneParts.h"
#include "app/core/ViewTexts.h"
#include "app/core/Workspace.h"
#include "app/core/seams/MessageQueueSeam.h"
#include "app/foundation/CoroutineUtil.h"
#include "app/foundation/TextUtil.h"
#include "app/foundation/TransformUtil.h"
#include "app/foundation/ValueWatch.h"
#include "app/solver_gen1/SkeletonDefinitionA.h"
#include "platform/engine/base/Debug.h"

namespace appweave {
namespace {

constexpr float kOverlayPeriod = 0.016666668f;  // seconds
constexpr float kStatusPeriod = 0.5f;           // seconds

// The selected take and what of it the review depends on: its frame store, its character
// entry's name (the member a range edit writes back), and the two settings that change how
// its character is loaded.
using TakeWatchState = std::tuple<std::shared_ptr<TakeRecord>, std::string, std::optional<std::string>, bool, bool>;

// What the overlay binding keeps between its steps.
struct OverlayBindTick {
  engine::Ref<engine::GameObject> target;
  engine::Ref<RestPoseSolver> boneHolder;
  std::vector<std::int32_t> firstIds;
  std::vector<std::int32_t> secondIds;
};

// Both replay appliers call this inside their try block, so a missing workspace ends as a logged
// warning there and the replay stays off.
std::string ResolveTakePath(const std::string& relative) {
  if (!AppState::CurrentWorkspace) throw InvalidOperationError("no current workspace");
  return StoragePaths::ResolveRelative(*AppState::CurrentWorkspace, relative);
}

// Handed to ImageStore as its record parser; the id it returns is what ApplyImageReplay reads back
// as each record's Message. A throw that reaches that method leaves the image replay closed.
std::uint32_t ImageFrameId(std::span<const std::uint8_t> bytes) {
  link::CameraImageFrame frame;
  if (!frame.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) {
    throw InvalidDataError("a recorded camera image cannot be parsed");
  }
  return frame.frame_id();
}

// Rebinds the overlay from scratch on each call. Because Clear comes first, every later early
// return leaves the overlay unbound instead of showing the previous slot's bones.
void BindOverlay(TakeReviewController& review, OverlayBindTick& tick) {
  if (!review.BoneOverlay) return;
  review.BoneOverlay->Clear();
  if (!AppState::Settings->OverlayTargets) return;
  if (review.PrimarySlot) {
    AvatarSlot& slot = *review.PrimarySlot;
    if (slot.mode() == AvatarSlot::kModeModel && slot.model()) {
      tick.target = slot.model()->gameObject();
    } else if (slot.mode() == AvatarSlot::kModeExternal && slot.external()) {
      tick.target = slot.external()->gameObject();
    }
    tick.boneHolder = slot.GetRig();
    // The default id lists are assigned on every step, so lists taken from an external rig do not
    // linger once a different slot is shown.
    tick.firstIds.assign(SkeletonDefinition::Body22.begin(), SkeletonDefinition::Body22.end());
    tick.secondIds.assign(SkeletonDefinition::Fingers.begin(), SkeletonDefinition::Fingers.end());
    if (slot.mode() != AvatarSlot::kModeModel && slot.external() && slot.external()->solverHost) {
      // An external rig names its own bones: the lists come from its skeleton description.
      const auto definition =
          std::dynamic_pointer_cast<SkeletonDefinitionA>(slot.external()->solverHost->Definition());
      if (definition) {
        // The letters run crosswise here: list B fills the first ids, in place of Body22, and list
        // A fills the second, in place of Fingers.
        tick.firstIds = definition->CollectNodeIdsB();
        tick.secondIds = definition->CollectNodeIdsA();
      }
    }
  } else {
    // Dropping the rig makes the test below return, so the target and id lists left from an
    // earlier step are not used.
    tick.boneHolder = nullptr;
  }
  // Bones 0 and 1 are both read below, so a rig with fewer than two bones cannot be bound.
  if (!tick.boneHolder || tick.boneHolder->Bones().size() < 2) return;
  IBoneOverlay& overlay = *review.BoneOverlay;
  overlay.Camera = review.CameraController ? review.CameraController->gameObject()->GetComponent<engine::Camera>()
                                           : engine::Ref<engine::Camera>();
  overlay.Target = tick.target;
  overlay.FirstBone = tick.boneHolder->Bones()[0];
  overlay.SecondBone = tick.boneHolder->Bones()[1];
  overlay.FirstIds = tick.firstIds;
  overlay.SecondIds = tick.secondIds;
}

}  // namespace

void TakeReviewController::RegisterWatchers() {
  const engine::Ref<TakeReviewController> self = SelfAs<TakeReviewController>();
  TakeReviewController* review = this;

  // Captured once: the selection watcher keeps reading the workspace that was current at
  // registration, whereas StatusTick and ResolveTakePath look up AppState::CurrentWorkspace on
  // each call.
  const std::shared_ptr<Workspace> workspace = AppState::CurrentWorkspace;
  StartCoroutine(ValueWatch::ObserveWithRoutine(
      std::function<TakeWatchState()>([workspace] {
        const std::shared_ptr<TakeRecord> take = workspace ? RecordSelection::GetSelected(workspace->Takes) : nullptr;
        // With nothing selected the state is all defaults, so changing SwapPairs or
        // LockRootInPlace makes no difference to it. With a take selected, the same change gives a
        // different tuple and the take is loaded again.
        if (!take) return TakeWatchState{};
        std::optional<std::string> entry;
        if (take->AvatarSnapshot) entry = take->AvatarSnapshot->Name;
        return TakeWatchState{take, take->DataPath, entry, AppState::Settings->SwapPairs,
                              AppState::Settings->LockRootInPlace};
      }),
      std::function<engine::IEnumerator(const TakeWatchState&)>(
          [review](const TakeWatchState& state) { return review->ApplyTakeSelection(std::get<0>(state)); })));

  // Shared with the lambda, which keeps the binding state alive from one tick to the next after
  // this method has returned.
  const auto overlayTick = std::make_shared<OverlayBindTick>();
  CoroutineUtil::RunRepeating(self, [review, overlayTick] { BindOverlay(*review, *overlayTick); }, 0.0f, kOverlayPeriod);

  StartCoroutine(ValueWatch::Observe(std::function<FrameReplayState()>([review] { return review->GetFrameReplayState(); }),
                                     std::function<void(const FrameReplayState&)>(
                                         [review](const FrameReplayState& s) { review->ApplyFrameReplay(s); })));
  StartCoroutine(ValueWatch::Observe(std::function<ImageReplayState()>([review] { return review->GetImageReplayState(); }),
                                     std::function<void(const ImageReplayState&)>(
                                         [review](const ImageReplayState& s) { review->ApplyImageReplay(s); })));
  if (Streamer) {
    StartCoroutine(Streamer->CreateClientRoutine());
    StartCoroutine(Streamer->CreateServerRoutine());
  }
  if (ViewRenderer && ViewRenderer->RecordObject) ViewRenderer->RecordObject->SetActive(false);
  StartCoroutine(ValueWatch::Observe(std::function<ImageViewState()>([review] { return review->GetImageViewState(); }),
                                     std::function<void(const ImageViewState&)>(
                                         [review](const ImageViewState& s) { review->ApplyImageView(s); })));
  const auto builder = std::make_shared<std::string>();
  CoroutineUtil::RunRepeating(self, [review, builder] { review->StatusTick(*builder); }, 0.0f, kStatusPeriod);
}

// Clears the shown take before handing back the routine that loads the next one. A null selection
// yields an empty routine, which leaves the review with no slot.
engine::IEnumerator TakeReviewController::ApplyTakeSelection(const std::shared_ptr<TakeRecord>& selected) {
  if (PrimarySlot) {
    engine::Object::Destroy(PrimarySlot->gameObject());
    PrimarySlot = nullptr;
    // The load routine parents the comparison copy under the primary slot, so destroying the
    // primary's object takes the copy along and only the reference needs dropping.
    GhostSlot = nullptr;
    ShownTake = nullptr;
  }
  if (!selected) return {};
  return CreateLoadTakeRoutine(selected);
}

// The slot is part of the state so that a newly loaded take reopens the store even when the flag
// has not changed. The load routine sets PrimarySlot and ShownTake without yielding in between, so
// a watcher does not see the new slot without its take.
TakeReviewController::FrameReplayState TakeReviewController::GetFrameReplayState() const {
  return {AppState::ShowRawPose || AppState::CameraOnlyMode, PrimarySlot};
}

// The old reader and its cached frame are dropped before any test, so a replay that is switched
// off or fails to open cannot go on serving the previous take's frames.
void TakeReviewController::ApplyFrameReplay(const FrameReplayState& state) {
  if (FrameReader) FrameReader->Clear();
  FrameReader.reset();
  frameCache_ = {-1, nullptr};
  if (!state.first || !PrimarySlot || !ShownTake) return;
  try {
    // The parser ignores its bytes and returns an empty UnparsedRecord, so opening the store does
    // not decode the frames.
    FrameReader = std::make_unique<FrameStore>(ResolveTakePath(ShownTake->DataPath),
                                               [](std::span<const std::uint8_t>) { return UnparsedRecord{}; });
  } catch (const std::exception& e) {
    // A refused path or an unreadable store turns the replay off for this take only.
    engine::Debug::LogWarning(std::string(ViewTexts::kReplayRefused) + e.what());
  }
}

TakeReviewController::ImageReplayState TakeReviewController::GetImageReplayState() const {
  return {AppState::CameraOnlyMode, PrimarySlot};
}

void TakeReviewController::ApplyImageReplay(const ImageReplayState& state) {
  if (ImageReader) ImageReader->Clear();
  ImageReader.reset();
  ImageFrameIds.reset();
  ImageCache = {-1, nullptr};
  // An empty DataPath5 returns without a warning, unlike a path that is refused or cannot be read.
  if (!state.first || !PrimarySlot || !ShownTake || ShownTake->DataPath5.empty()) return;
  try {
    // The reader stays local until every id has been collected. An exception on the way therefore
    // leaves ImageReader and ImageFrameIds both unset, never one without the other.
    auto reader = std::make_unique<ImageStore>(ResolveTakePath(ShownTake->DataPath5), ImageFrameId);
    std::vector<std::uint32_t> ids;
    ids.reserve(reader->Records().size());
    for (const auto& record : reader->Records()) ids.push_back(record.Message);
    ImageReader = std::move(reader);
    ImageFrameIds = std::move(ids);
  } catch (const std::exception& e) {
    engine::Debug::LogWarning(std::string(ViewTexts::kReplayRefused) + e.what());
  }
}

// The feature instance is watched too, so one that appears later still receives its PassEnabled
// value. Camera-only mode without a slot gives false, the same as the mode being off, and the
// scenery is visible in both cases.
TakeReviewController::ImageViewState TakeReviewController::GetImageViewState() const {
  return {ViewportRenderFeature::Instance(), AppState::CameraOnlyMode && static_cast<bool>(PrimarySlot)};
}

void TakeReviewController::ApplyImageView(const ImageViewState& state) {
  const std::shared_ptr<ViewportRenderFeature>& feature = std::get<0>(state);
  if (!feature) {
    TransformUtil::SetActiveAll(SceneryObjects, true);
    return;
  }
  feature->PassEnabled = std::get<1>(state);
  if (!AppState::CameraOnlyMode) {
    TransformUtil::SetActiveAll(SceneryObjects, true);
  } else {
    // Scenery is hidden only while a slot is shown in camera-only mode, which is also when the
    // pass is enabled; before the take has loaded it stays visible.
    TransformUtil::SetActiveAll(SceneryObjects, !PrimarySlot);
  }
}

void TakeReviewController::StatusTick(std::string& builder) {
  // LoadScope keeps this count above zero during a load, when the slot may be empty. Skipping the
  // update then prevents a change of take from being reported as a stopped stream.
  if (PendingWaits == 0) {
    const bool wasStreaming = AppState::ActivityRunning;
    const std::int32_t mode = PrimarySlot ? PrimarySlot->mode() : AvatarSlot::kModeNone;
    ActivityTimer::UpdateStreamFlag(mode == AvatarSlot::kModeModel, mode == AvatarSlot::kModeExternal);
    // Warns on the change from running to stopped only: true before and false after posts once,
    // and the next tick starts from false and stays quiet.
    if (wasStreaming && !AppState::ActivityRunning) {
      const std::shared_ptr<TakeRecord> take =
          AppState::CurrentWorkspace ? RecordSelection::GetSelected(AppState::CurrentWorkspace->Takes) : nullptr;
      if (take) {
        MessageQueue::Post(std::string(ViewTexts::kStreamStoppedPrefix) + TextUtil::Wrap(take->Name) +
                               std::string(ViewTexts::kStreamStoppedMiddle) +
                               OutputFormats::GetDisplayName(AppState::Settings->OscOutputFormat) +
                               std::string(ViewTexts::kStreamStoppedSuffix),
                           MessageKind::Warning);
      } else {
        MessageQueue::Post(ViewTexts::kStreamStoppedNoTake, MessageKind::Warning);
      }
    }
  }
  // The status text is appended to a buffer that lives across ticks, so without this clear each
  // tick would add to the previous text.
  builder.clear();
  if (!Streamer) return;
  AppState::StreamingStatus = Streamer->AppendStatusText(builder);
  AppState::StreamingStatusText = builder;
  const std::optional<bool> good = Streamer->StatusGood();
  // No verdict passes (false, false), a bad one (true, false) and a good one (true, true), so
  // "unknown" stays distinct from "bad".
  ActivityTimer::UpdateSubActivity(good.has_value(), good.value_or(false));
}

}  // namespace appweave
