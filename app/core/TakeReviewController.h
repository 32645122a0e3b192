// `TakeReviewController`: the scene controller of the take review. It shows a recorded take on an
// avatar slot at the requested time (clamped to [ReviewTimeMin, ReviewTimeMax]), optionally a
// transparent copy of the same character at a comparison time, the recorded foot-contact markers,
// the recorded raw-motion overlay and camera image, and streams the shown pose over OSC like live
// motion.
//
// Defined by topic: TakeReviewController.cpp (fields, engine messages, the per-frame step and the
// recorded-image lookup), TakeReviewControllerWatchers.cpp (the value watchers and repeating
// ticks its start registers), TakeReviewControllerLoad.cpp (the take load routine).
//
// The replay stores of a take are held as their raw records and parsed when a frame is shown, so
// a loaded review holds about the size of its stores and no decoded copy beside them. Take paths
// are resolved through StoragePaths::ResolveRelative: a path the workspace refuses (or a store
// that cannot be read) disables that replay for that take, with a log line. Loading a take replays
// its frames through the installed frame converter; when no studio has installed one, the review
// installs a RecordedFrameConverter from its wake-up until its destruction. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/avatar/AvatarSlot.h"
#include "app/core/PageTracker.h"
#include "app/core/PlatformVariantSet.h"
#include "app/core/RangeEditRoutine.h"
#include "app/core/StudioViewObjects.h"
#include "app/core/TakeRecord.h"
#include "app/core/ViewSceneParts.h"
#include "app/core/seams/FrameConverterSeam.h"
#include "app/core/seams/OscStreamSeam.h"
#include "app/foundation/PacketStoreReader.h"
#include "app/tracking/CameraImageSubscriber.h"
#include "app/tracking/FrameBufferRing.h"
#include "app/tracking/proto/objs_frame.pb.h"
#include "platform/engine/base/IEnumerator.h"
#include "platform/engine/math/Vector2.h"

namespace appweave {

class TakeReviewController : public PageTracker {
 public:
  // A frame-store record kept as its bytes; parsed when the frame is shown.
  struct UnparsedRecord {};
  using FrameStore = PacketStoreReader<UnparsedRecord>;
  // The camera-image store: each record's message is its frame id, the record its bytes.
  using ImageStore = PacketStoreReader<std::uint32_t>;
  using ImageCacheEntry = std::pair<std::int32_t, std::shared_ptr<const CameraImageItem>>;

  // Watched values of the replay watchers.
  using FrameReplayState = std::pair<bool, engine::Ref<AvatarSlot>>;
  using ImageReplayState = std::pair<bool, engine::Ref<AvatarSlot>>;
  using ImageViewState = std::tuple<std::shared_ptr<ViewportRenderFeature>, bool>;

  TakeReviewController();
  ~TakeReviewController() override;

  std::int32_t TargetFrameRate = 120;
  // Its character template is used for bound characters.
  engine::Ref<PlatformVariantSet> CharacterSetup;
  float ReviewTime = 0.0f;
  float ReviewTimeMin = 0.0f;
  float ReviewTimeMax = 1.0f;
  engine::Ref<IPairMarker> FootMarker;
  // Its object also carries the pose overlay drawer of the raw-motion overlay.
  engine::Ref<IBoneOverlay> BoneOverlay;
  engine::Ref<IOrbitCamera> CameraController;
  engine::Ref<IViewRenderer> ViewRenderer;
  // Hidden while the recorded camera image is drawn behind the take.
  std::vector<engine::Ref<engine::Component>> SceneryObjects;
  engine::Ref<AvatarSlot> PrimarySlot;
  std::optional<float> ComparisonTime;
  engine::Ref<AvatarSlot> GhostSlot;
  // Null when no OSC streaming is installed.
  std::unique_ptr<IOscStreamer> Streamer;
  std::unique_ptr<FrameStore> FrameReader;
  std::unique_ptr<ImageStore> ImageReader;
  // The frame id of every image record in store order; none while no image store is open.
  std::optional<std::vector<std::uint32_t>> ImageFrameIds;
  ImageCacheEntry ImageCache{-1, nullptr};
  FrameBufferRing ImageRing{1};
  // The take PrimarySlot shows (set with it by the load routine).
  std::shared_ptr<TakeRecord> ShownTake;

  engine::Ref<AvatarSlot> GetCurrentSlot() const { return PrimarySlot; }
  void SetCurrentSlot(engine::Ref<AvatarSlot> slot) { PrimarySlot = std::move(slot); }

  // The recorded camera image shown at frameId: the last image whose frame id is not above it
  // (decoded into ImageRing, cached by record index); null without an image store, when every
  // image is later, or when the record cannot be parsed or decoded.
  std::shared_ptr<const CameraImageItem> GetImageForFrame(std::uint32_t frameId);

  // The take load routine bound to this controller and take (not started).
  engine::IEnumerator CreateLoadTakeRoutine(std::shared_ptr<TakeRecord> take);
  static engine::IEnumerator LoadTakeRoutine(engine::Ref<TakeReviewController> controller,
                                             std::shared_ptr<TakeRecord> take);
  static engine::IEnumerator CreateRangeEditRoutine(std::shared_ptr<TakeRecord> item,
                                                    std::shared_ptr<RangeEditor> editor);

  // ---- watchers and ticks (TakeReviewControllerWatchers.cpp) ----
  FrameReplayState GetFrameReplayState() const;
  void ApplyFrameReplay(const FrameReplayState& state);
  ImageReplayState GetImageReplayState() const;
  void ApplyImageReplay(const ImageReplayState& state);
  ImageViewState GetImageViewState() const;
  void ApplyImageView(const ImageViewState& state);
  // The selected take's watch reaction: drops the shown take and returns the load routine of the
  // newly selected one (an empty routine when none is selected).
  engine::IEnumerator ApplyTakeSelection(const std::shared_ptr<TakeRecord>& selected);
  // The 0.5 s status tick: streaming readiness (while no take loads) and the status text.
  void StatusTick(std::string& builder);

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void UpdateReplay(float t);
  void UpdateContactMarkers();
  void RegisterWatchers();
  // Parses record index of FrameReader; null when it cannot be parsed.
  std::shared_ptr<const link::ObjsFrame> FrameAt(std::int32_t index);

  std::pair<std::int32_t, std::shared_ptr<const link::ObjsFrame>> frameCache_{-1, nullptr};
  // The frame converter this review installed (none when a studio's was installed already).
  std::shared_ptr<IFrameConverter> converter_;
};

}  // namespace appweave
