// The take review's fields, engine messages, per-frame step and recorded-image lookup.
#include "app/core/TakeReviewController.h"

#include <cstring>
#include <span>

#include "app/core/AppState.h"
#include "app/core/RecordedFrameConverter.h"
#include "app/foundation/CommonExtensionsRotation.h"
#include "app/foundation/Errors.h"
#include "app/foundation/TransformUtil.h"
#include "platform/engine/base/Application.h"
#include "platform/engine/base/Debug.h"

namespace appweave {
namespace {

// The skeleton's toe joints (left, right) of a character posed from its own bone list.
constexpr std::int32_t kLeftToe = 54;
constexpr std::int32_t kRightToe = 50;

std::unique_ptr<IOscStreamer> NewStreamer() {
  return OscStreamSeam::IsInstalled() ? OscStreamSeam::Get().CreateStreamer() : nullptr;
}

bool ValidBone(std::int32_t index, std::size_t count) {
  return index >= 0 && static_cast<std::size_t>(index) < count;
}

}  // namespace

TakeReviewController::TakeReviewController() : Streamer(NewStreamer()) {}

TakeReviewController::~TakeReviewController() = default;

void TakeReviewController::Awake() {
  engine::Application::SetTargetFrameRate(TargetFrameRate);
  AppState::LoadOrCreateWorkspace();
  // Streaming may have been installed after the component was made.
  if (!Streamer) Streamer = NewStreamer();
  // Loading a take replays its frames through a frame converter; without a studio scene there is
  // none unless the review brings its own.
  if (!FrameConverterSeam::IsInstalled()) {
    converter_ = std::make_shared<RecordedFrameConverter>();
    FrameConverterSeam::Install(converter_);
  }
}

void TakeReviewController::Start() {
  // Takes are replayed with their device stores through the platform's bridges. The review takes
  // no live hand data, so its hand input announces no hand port.
  if (CharacterSetup) {
    CharacterSetup->ConnectDeviceBridges({});
    CharacterSetup->HandInput()->Controller().AdvertiseEnabled = false;
  }
  RegisterWatchers();
}

void TakeReviewController::OnDestroy() {
  if (converter_ && FrameConverterSeam::Current() == converter_) FrameConverterSeam::Install(nullptr);
  converter_.reset();
  if (!Streamer) return;
  Streamer->CloseClient();
  Streamer->StopRemoteControl();
}

void TakeReviewController::Update() {
  if (FootMarker) TransformUtil::SetActive(FootMarker, false);
  if (!PrimarySlot) return;
  // Minimum first: a range with min > max samples at the minimum.
  float t = ReviewTime;
  if (t < ReviewTimeMin) {
    t = ReviewTimeMin;
  } else if (t > ReviewTimeMax) {
    t = ReviewTimeMax;
  }
  const RecordedPoseSample sample = PrimarySlot->SampleAndApplyPose(t);
  engine::Vector2 pair = sample.pairValue;

  if (GhostSlot) {
    const bool show = ComparisonTime.has_value() && *ComparisonTime != t;
    GhostSlot->gameObject()->SetActive(show);
    if (GhostSlot->gameObject()->activeSelf()) GhostSlot->SampleAndApplyPose(*ComparisonTime);
  }

  // Mirrored takes show the left foot's contact on the right marker and the other way round.
  if (AppState::Settings->SwapPairs) pair = engine::Vector2(pair.y, pair.x);
  if (FootMarker) FootMarker->SetVisibleByConfidence(pair);

  if (FrameReader) UpdateReplay(t);
  UpdateContactMarkers();

  AppState::SetStreamObject(nullptr);
  // The snapshot is built only when it can be sent: its pooled arrays go back with the send.
  // A slot with nothing attached (mode 0) has no pose to send.
  const bool playable = PrimarySlot->mode() == AvatarSlot::kModeModel || PrimarySlot->mode() == AvatarSlot::kModeExternal;
  if (AppState::ActivityRunning && Streamer && playable) {
    Streamer->SendFrameByFormat(OscStreamSeam::Get().FromSlot(*PrimarySlot));
  }
}

std::shared_ptr<const link::ObjsFrame> TakeReviewController::FrameAt(std::int32_t index) {
  if (index == frameCache_.first) return frameCache_.second;
  std::shared_ptr<const link::ObjsFrame> frame;
  if (index >= 0 && index < FrameReader->Count()) {
    const std::vector<std::uint8_t>& bytes = FrameReader->GetRecord(index).Bytes;
    auto parsed = std::make_shared<link::ObjsFrame>();
    if (parsed->ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) frame = std::move(parsed);
  }
  frameCache_ = {index, frame};
  return frame;
}

void TakeReviewController::UpdateReplay(float t) {
  const std::shared_ptr<IRecordedClip>& clip = PrimarySlot->clip();
  const std::int32_t frames = clip ? clip->FrameCount() : 0;
  const std::shared_ptr<const link::ObjsFrame> frame = FrameAt(CommonExtensions::SplineSegment(frames, t).i1);
  if (!frame) return;

  if (AppState::ShowRawPose && BoneOverlay) {
    for (const link::ObjEntry& entry : frame->objs()) {
      if (entry.raw_motion().empty()) continue;
      std::vector<float> values(entry.raw_motion().size() / sizeof(float));
      std::memcpy(values.data(), entry.raw_motion().data(), values.size() * sizeof(float));
      const engine::Ref<IPoseOverlayDrawer> drawer = BoneOverlay->gameObject()->GetComponent<IPoseOverlayDrawer>();
      // The overlay follows the primary slot's built avatar; without one it has nothing to hang on.
      SkeletonBinding binding;
      if (PrimarySlot->mode() == AvatarSlot::kModeModel && PrimarySlot->model() && PrimarySlot->model()->rig) {
        const RestPoseSolver& rig = *PrimarySlot->model()->rig;
        binding = {rig.Bones(), rig.ParentIndices()};
      }
      if (drawer) drawer->LoadFrame(values, binding);
      break;
    }
  }

  if (AppState::CameraOnlyMode && ViewRenderer) {
    const std::shared_ptr<const CameraImageItem> image = GetImageForFrame(frame->frame_id());
    const bool tracked = frame->objs_size() > 0 && frame->objs(0).state() == link::TRACKING;
    ViewRenderer->RenderViews(image.get(), tracked ? frame.get() : nullptr, true, {});
  }
}

void TakeReviewController::UpdateContactMarkers() {
  std::pair<std::int32_t, std::int32_t> toes{-1, -1};
  if (PrimarySlot->mode() == AvatarSlot::kModeModel) {
    toes = {kLeftToe, kRightToe};
  } else if (PrimarySlot->mode() == AvatarSlot::kModeExternal && PrimarySlot->external() &&
             PrimarySlot->external()->solverHost) {
    toes = PrimarySlot->external()->solverHost->GetLegEndBoneIds();
  }
  if (!AppState::Settings->ShowContactMarkers || !FootMarker) return;
  const engine::Ref<RestPoseSolver> rig = PrimarySlot->GetRig();
  if (!rig) return;
  const std::vector<engine::Ref<engine::Transform>>& bones = rig->Bones();
  if (!ValidBone(toes.first, bones.size()) || !ValidBone(toes.second, bones.size())) return;
  const engine::Ref<engine::Transform>& left = bones[static_cast<std::size_t>(toes.first)];
  const engine::Ref<engine::Transform>& right = bones[static_cast<std::size_t>(toes.second)];
  if (!left || !right) return;
  TransformUtil::SetActive(FootMarker, true);
  FootMarker->SetPoses(left->position(), right->position());
}

std::shared_ptr<const CameraImageItem> TakeReviewController::GetImageForFrame(std::uint32_t frameId) {
  if (!ImageReader || !ImageFrameIds) return nullptr;
  const std::vector<std::uint32_t>& ids = *ImageFrameIds;
  std::int32_t index = -1;
  // Searched from the end: the last image at or before the frame (ids are in store order).
  for (std::size_t i = ids.size(); i-- > 0;) {
    if (frameId >= ids[i]) {
      index = static_cast<std::int32_t>(i);
      break;
    }
  }
  if (index < 0) return nullptr;
  if (index == ImageCache.first) return ImageCache.second;

  std::shared_ptr<const CameraImageItem> image;
  const std::vector<std::uint8_t>& bytes = ImageReader->GetRecord(index).Bytes;
  auto item = std::make_shared<CameraImageItem>();
  if (!item->Frame.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) {
    engine::Debug::LogWarning("Recorded camera image " + std::to_string(index) + " cannot be parsed");
  } else {
    try {
      CameraImageSubscriber::DecodeImage(*item, ImageRing);
      image = std::move(item);
    } catch (const InvalidDataError& e) {
      engine::Debug::LogException(e);
    }
  }
  // A record that failed stays cached as none, so it is not decoded again every frame.
  ImageCache = {index, image};
  return image;
}

engine::IEnumerator TakeReviewController::CreateLoadTakeRoutine(std::shared_ptr<TakeRecord> take) {
  return LoadTakeRoutine(SelfAs<TakeReviewController>(), std::move(take));
}

engine::IEnumerator TakeReviewController::CreateRangeEditRoutine(std::shared_ptr<TakeRecord> item,
                                                                 std::shared_ptr<RangeEditor> editor) {
  return RangeEditRoutine::Create(std::move(item), std::move(editor));
}

}  // namespace appweave
