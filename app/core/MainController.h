// `MainController`: the studio scene's controller. It connects to the local tracking service,
// files every received object frame under its tracking state (Slots), poses and solves the live
// character from the newest tracked frame or from the take being played back, streams it, and
// runs the take cycle: one take routine at a time (start-up wait, ready, calibration, count-down,
// recording, profile wait), each handing over to the next through RunModeRoutine, which clears
// the request flags the views raise. Mode tells everyone which routine runs.
//
// Defined by topic: MainController.cpp (construction, engine messages, routine starters),
// MainControllerUpdate.cpp (per-frame update and solve), MainControllerQueries.cpp (state
// queries, conditions, take-name rules), MainControllerTakes.cpp (finishing and salvaging takes,
// character binding), MainControllerFrames.cpp (frame slots, pose decoding, the frame converter),
// MainControllerStartup.cpp (service connection), MainControllerCycle.cpp (take routines),
// MainControllerRecording.cpp, MainControllerCalibration.cpp, MainControllerPlayback.cpp; the
// scene reactions in their own MainController*.cpp files. Main thread only.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "app/core/FrameSlot.h"
#include "app/core/GuideSettings.h"
#include "app/core/PageTracker.h"
#include "app/core/PoseRecord.h"
#include "app/core/StudioViewObjects.h"
#include "app/core/ViewSceneParts.h"
#include "app/core/seams/AvatarDescriptorRecord.h"
#include "app/core/seams/AvatarServicesSeam.h"
#include "app/core/seams/FrameConverterSeam.h"
#include "app/core/seams/OscStreamSeam.h"
#include "app/core/seams/ViewportSeam.h"
#include "app/foundation/AsyncResult.h"
#include "app/tracking/proto/objs_frame.pb.h"
#include "platform/engine/base/Coroutine.h"
#include "platform/engine/base/IEnumerator.h"
#include "platform/engine/core/Component.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/math/Vector3.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/Renderer.h"
#include "platform/engine/render/Renderer.h"

namespace appweave {

class AvatarComponent;
class PacketStoreWriter;
class PlatformVariantSet;
class ServiceHost;
class ServiceHostComponent;
class SkeletonRig;
class SolverHost;
class TakeDetails;
class TakeRecord;
class BeginScope;
class CaptureAreaOutline;
class IEntryEditor;
class PlaybackMonitor;
class ServiceConnectScope;
class CaptureAreaOutline;
class IEntryEditor;
class PreviewProfileWatch;

class MainController : public PageTracker, public IFrameConverter {
 public:
  using FrameList = std::vector<std::shared_ptr<const link::ObjsFrame>>;
  using RecordList = std::vector<std::shared_ptr<TakeRecord>>;

  // Width of one solved-motion record: 55 joints x 18 values, minus 1.
  static constexpr std::int32_t MotionWidth = 55 * 18 - 1;

  bool RequestCalibration = false;
  bool RequestCancelCalibration = false;
  bool RequestRecord = false;
  bool RequestCancelCountdown = false;
  bool RequestStopRecording = false;
  // Ends the take being recorded without keeping it: its stores are closed and removed and no
  // take is added to the workspace.
  bool RequestDiscardRecording = false;
  // Set by the recording routine while a stop cannot be taken: before the take's stores are open
  // and once its end has begun (the stores closing, the take being finished).
  bool StopLocked = false;
  // Set by the capture set-up while it holds the take being recorded; no stop is taken meanwhile.
  bool CaptureHold = false;
  // Set by the views to let the next take start without the subject at the guide point.
  bool PositionOverride = false;
  // Where the views guide the subject before a take.
  GuideSettingsRecord GuideSettings;
  // Seconds left of the count-down; the largest float while none runs.
  float CountdownSeconds = std::numeric_limits<float>::max();
  // The take's salvage folder; set while stores still have to be saved.
  std::optional<std::string> TakeFolder;
  double PlaybackClock = 0.0;
  std::int32_t PlayedFrameCount = 0;
  // The frame id of the take frame played last (0 before any).
  std::uint32_t PlayedFrameId = 0;
  // Frames of the take being played back (a new list object whenever the take changes).
  std::shared_ptr<const FrameList> PlaybackFrames = std::make_shared<const FrameList>();
  // The takes shipped with the player; none when the record file is missing or unreadable.
  std::optional<RecordList> BuiltInRecords;
  std::shared_ptr<TakeRecord> CurrentTake;
  // Name for the next take; empty: one is generated when the take is finished.
  std::string TakeName;
  // Object state (ObjState value) -> its newest slot; one entry per state from construction on.
  std::map<std::int32_t, FrameSlot> Slots;
  engine::Ref<IOrbitCamera> CameraController;
  engine::Ref<IGroundRing> MarkerToggle;
  engine::Ref<IAreaBoxView> SkeletonLines;
  engine::Ref<IMarkerSpawner> Markers;
  // The point-cloud renderer.
  engine::Ref<IPointCloudRenderer> AuxObject;
  engine::Ref<engine::GameObject> PreviewCharacter;
  engine::Ref<IViewRenderer> Renderer;
  engine::Ref<engine::GameObject> OverlayRoot;
  engine::Ref<engine::Material> ProjectionMaterial;
  // Holds the bone overlay and the pose overlay drawer.
  engine::Ref<engine::GameObject> OverlayHolder;
  std::vector<engine::Ref<engine::Component>> ToggledComponents;
  std::int32_t TargetFrameRate = 60;
  engine::Ref<ServiceHostComponent> Service;
  engine::Ref<engine::MonoBehaviour> AccountHost;
  engine::Ref<PlatformVariantSet> DeviceBridges;
  engine::Ref<IPairMarker> ContactMarkers;
  // The character driven by the live stream (its Object missing when there is none).
  CharacterParts LiveCharacter;
  engine::Ref<AvatarComponent> LiveAvatar;
  std::int32_t Mode = 0;
  std::unique_ptr<IOscStreamer> Streamer;
  // Set while the subject is outside the capture area.
  bool SolveGate = false;

  MainController();
  ~MainController() override;

  // ---- accessors ----
  float GetCountdownSecondsValue() const { return CountdownSeconds; }
  void SetCountdownSeconds(float value) { CountdownSeconds = value; }
  std::shared_ptr<const FrameList> GetPlaybackFrames() const { return PlaybackFrames; }
  void SetPlaybackFrames(std::shared_ptr<const FrameList> value);
  const std::optional<RecordList>& GetBuiltInRecords() const { return BuiltInRecords; }
  void SetBuiltInRecords(std::optional<RecordList> value) { BuiltInRecords = std::move(value); }
  const std::shared_ptr<TakeRecord>& GetCurrentTake() const { return CurrentTake; }
  void SetCurrentTake(std::shared_ptr<TakeRecord> value) { CurrentTake = std::move(value); }
  std::int32_t GetMode() const { return Mode; }
  void SetMode(std::int32_t value) { Mode = value; }
  ServiceHost* Host() const;
  engine::Ref<MainController> SelfRef() const { return SelfAs<MainController>(); }

  // ---- engine messages (public so that a scene driver and tests can send them) ----
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // ---- routine starters ----
  engine::IEnumerator CreateStartRoutine();
  engine::IEnumerator CreateReadyRoutine();
  engine::IEnumerator CreateCalibrationRoutine(engine::IEnumerator followUp);
  engine::IEnumerator CreateCountdownRoutine();
  engine::IEnumerator CreateRecordingRoutine();
  engine::IEnumerator CreateProfileWaitRoutine();
  // Clears the five request flags, then starts routine on the controller.
  engine::Coroutine RunModeRoutine(engine::IEnumerator routine);
  // Starts the service connection routine on controller; its result completes with true once
  // the service is connected.
  static std::shared_ptr<AsyncResult<bool>> StartAsyncCheck(MainController& controller);
  bool IsIdleForInput() const;
  void HideRendererObject();
  bool CurrentTakeHasServiceHands() const;

  // ---- set-up steps of this file's topics ----
  void SetUpSolverResetWatcher();
  engine::Coroutine SetUpPlayback();
  static std::optional<RecordList> LoadBuiltInRecords();
  // File name of the built-in record set under the streaming-assets folder.
  static constexpr std::string_view kBuiltInRecordFolder = "BuiltInTakes";
  static constexpr std::string_view kBuiltInRecordFile = "takes.json";

  // ---- per-frame update and solve ----
  bool DrainObjectFrames(FrameSlot& newest);
  static FrameSlot BuildSlot(const std::shared_ptr<const link::ObjsFrame>& frame);
  void SolveCharacter(const CharacterParts& character, const engine::Ref<SkeletonRig>& previewRig,
                      SolverHost* host, std::vector<engine::Vector3>& positions, engine::Vector2 contactPair,
                      std::vector<engine::Quaternion>& rotations);
  // Step 4 of the update (modes 1, 3 and 4): pose, solve and place the live character.
  void UpdateCharacter();
  void StreamFrame();
  void PlaceCharacters(const engine::Vector3& position);
  void UpdateContactMarkerVisibility(const PoseRecord& pose);
  bool UpdateOverlayTargets();
  void DrawRawMotionOverlay(const link::ObjEntry& entry, const CharacterParts& character);
  // Name of the controller's frame counter (RuntimeStats).
  static constexpr const char* kFrameCounterName = "StudioFrames";

  // ---- state queries ----
  FrameSlot GetCurrentSlot() const;
  bool IsFirstObjectTracked() const;
  bool IsMode2() const { return Mode == 2; }
  bool IsTrackingLost() const;
  bool IsTrackingSteady() const;
  bool ShowsTrackingHint() const;
  bool IsTrackedInActiveMode() const;
  std::optional<std::int32_t> GetCountdownSeconds() const;
  bool IsHandDataLive() const;
  std::int32_t GetObjectFrameCount() const;
  float GetRecordedSeconds() const;
  // Empty when name is acceptable as a take name, else the text of the first rule it breaks.
  static std::string ValidateTakeName(const std::string& name);

  // ---- conditions and selectors ----
  bool HasCurrentFrame() const;
  bool IsSubjectInArea() const;
  bool IsSubjectInAreaOrCancelled() const;
  bool IsUntracked() const;
  bool IsPastCalibrationPhases() const;
  bool IsTracked() const;
  bool IsTrackedOrCountdownCancelled() const;
  bool ShouldLeaveReady() const;
  bool HasPoseSource() const;
  void ResetLiveSolver();
  // The take's recorded object frames, read whole from its store (resolved inside the
  // workspace). Errors of the path or the store propagate.
  static FrameList LoadTakeFrames(const TakeRecord& take);
  // The same for a store path relative to root (the built-in takes' folder).
  static FrameList LoadTakeFrames(const TakeRecord& take, const std::string& root);
  // LoadTakeFrames against the built-in folder for a built-in take, else the workspace.
  FrameList LoadPlaybackFrames(const std::shared_ptr<TakeRecord>& take) const;
  bool IsBuiltInRecord(const std::shared_ptr<TakeRecord>& take) const;
  // Folder of the built-in record file; entry paths are relative to it.
  static std::string BuiltInRecordFolder();
  static bool IsFlagged(const link::ObjEntry& entry) { return entry.has_motion(); }
  static bool IsControlCharacter(char32_t c) { return c < 32; }
  static bool IsReservedCharacter(char32_t c);
  // The packet-store writers of the active device bridges, in the set's order.
  std::vector<PacketStoreWriter*> ActiveBridgeWriters() const;
  // The active device bridges of DeviceBridges, in the set's order (empty without the set).
  std::vector<std::shared_ptr<IDeviceBridge>> ActiveBridges() const;
  // Wires the platform's device bridges of DeviceBridges (PlatformVariantSet::ConnectDeviceBridges),
  // the plugin bridges reading the live character's bones; the first step of Start.
  void ConnectDeviceBridges();
  // After a live solve with hand datagrams as the hand source: hands the world positions of the
  // character's left (31) and right (12) hand bones to the hand-datagram bridge's controller,
  // which calibrates the device's yaw against them.
  void PassHandAnchors(const CharacterParts& character);
  // Where the shown character's hips are in the world (the live avatar's when there is one).
  engine::Vector3 ShownHipsPosition(const CharacterParts& character) const;
  static bool HasWriterError(const PacketStoreWriter& writer);
  // An actor profile of the current workspace is selected.
  static bool HasSelectedProfile();
  // The error is an I/O or access error (the kinds the take routines handle and report).
  static bool IsIoOrAccessError(const std::exception& error);

  // ---- take finishing and salvage ----
  std::shared_ptr<TakeRecord> FinishTake(bool includeImages);
  bool SaveTakePackets();
  // The store path of the active bridge of kind; empty when that kind is not active here.
  std::string GetBridgeStorePath(std::int32_t kind) const;

  // ---- live character binding ----
  bool BindLiveCharacter();
  static engine::Ref<AvatarComponent> BuildAvatarForEntry(const std::shared_ptr<AvatarDescriptorRecord>& entry);
  CharacterParts BuildProfileCharacter(TakeDetails& profile);

  // ---- solved-pose decoding ----
  // Throws InvalidDataError when the entry's motion is not MotionWidth floats.
  static PoseRecord DecodePose(const std::shared_ptr<const link::ObjEntry>& entry);

  // ---- frame conversion for take capture ----
  void ConvertFrame(const link::ObjsFrame& frame, FrameEntries& entries) override;
  bool HasObjectData(const FrameEntries& entries) override;
  ObjectFrameData& GetObjectData(FrameEntries& entries) override;
  void ReleaseFrame(FrameEntries& entries) override;

  // The closure objects created at start (null before Start).
  BeginScope* Scope() const { return beginScope_.get(); }
  PlaybackMonitor* Playback() const { return playbackMonitor_.get(); }
  // The connection scope of the last StartAsyncCheck.
  ServiceConnectScope* Connection() const { return connectScope_.get(); }

  // --- live view, capture area, material effects, layers, point-cloud step (scene reactions) ---
  void SetUpHintPositionWatcher();
  void SetUpBindingWatcher();
  void SetUpLayerWatcher();
  void SetUpMaterialWatchers();
  void SetUpCharacterWatcher();
  void SetUpOpacityWatchers();
  void SetUpSkeletonLineWatcher();
  void SetUpTrackingLostWatchers();
  void SetUpLiveStateWatchers();
  void SetUpCameraWatcher();
  void SetUpStreamingLoop();
  // Draws the capture-area outline from the service's area record, starts its redraw watcher and
  // returns the started leave watch (MainControllerCaptureArea.cpp).
  engine::Coroutine SetUpCaptureAreaOutline();
  // The outline made by the last SetUpCaptureAreaOutline (null before; not owned).
  std::shared_ptr<CaptureAreaOutline> AreaOutline() const { return areaOutline_.lock(); }
  // The point-cloud step: run once for every new current frame once the service is connected
  // (MainControllerPointCloud.cpp).
  void UpdatePointCloud();
  // Number of whole 16-byte points in the entry's point payload.
  static std::int32_t PointCountOf(const link::ObjEntry& entry);

  // Live view (MainControllerLiveView.cpp). Getters are watched; reactions re-read what they need.
  std::tuple<std::shared_ptr<ViewportRenderFeature>, bool> GetHintState() const;
  void ApplyHintState();
  bool ShouldShowFrameLines() const;
  void ApplyFrameLinesVisibility();
  // Whether the tracked object's camera-image box leaves the usable image window (false unless
  // the current state is tracking, and for a box without its four values).
  bool IsSubjectOutOfFrame() const;
  void ApplyFrameLinesColour();
  std::tuple<std::int32_t, bool, bool> GetTrackingDisplayState() const;
  void ApplyTrackingDisplay();
  std::tuple<bool, std::int32_t> GetMarkerState() const;
  void ApplyMarkerState();
  bool IsCalibrationMode() const { return Mode == 2; }
  void ApplyCalibrationCamera();
  std::tuple<std::int32_t, bool> GetHintMarkerState() const;
  void ApplyHintMarker();
  using BindingInputs =
      std::tuple<std::shared_ptr<TakeDetails>, std::shared_ptr<AvatarDescriptorRecord>, std::shared_ptr<TakeRecord>,
                 std::shared_ptr<engine::GameObject>, bool, std::string, bool>;
  BindingInputs GetBindingInputs() const;
  void ApplyBindingInputs();
  bool IsTrackingLostCondition() const { return IsTrackingLost(); }
  // Text the markers show in calibration.
  static constexpr const char* kCalibrationMarkerLook = IMarkerSpawner::kSecondLook;

  // What a watcher compares for an engine object: the object while it lives, none once it is
  // destroyed. (Engine references compare a destroyed object equal to none, so a watched reference
  // to an object that is then destroyed would never read as changed.)
  template <class T>
  static std::shared_ptr<T> WatchKey(const engine::Ref<T>& ref) {
    return ref ? ref.shared() : nullptr;
  }

  // Material effects (MainControllerMaterials.cpp). The materials of a character's object: its
  // own renderer's, then those of every renderer below it, inactive ones included.
  static std::vector<engine::Ref<engine::Material>> EnumerateMaterials(const engine::Ref<engine::GameObject>& object);
  static void TintMaterials(const std::vector<engine::Ref<engine::Material>>& materials, const engine::Color& colour);
  std::tuple<std::shared_ptr<engine::GameObject>, std::shared_ptr<AvatarComponent>> GetCharacterPair() const;
  void ApplyCharacterMaterials();
  void ApplyCharacterOpacity();
  std::tuple<std::shared_ptr<engine::GameObject>, std::shared_ptr<AvatarComponent>, float> GetOpacityState() const;
  void ApplyOpacityState();
  std::tuple<std::int32_t, std::shared_ptr<engine::GameObject>, std::shared_ptr<AvatarComponent>> GetProjectionState() const;
  void ApplyProjectionState();
  void ResetProjectionBlend(const engine::Ref<engine::GameObject>& character);
  void ApplyProjection(const engine::Ref<engine::GameObject>& character);
  void ApplyClipVolume(const engine::Ref<engine::GameObject>& character);
  std::tuple<bool, std::shared_ptr<engine::GameObject>, std::shared_ptr<AvatarComponent>, bool> GetTintState() const;
  void ApplyTint();
  std::tuple<std::shared_ptr<engine::GameObject>, float> GetWindowState() const;
  void ApplyWindowFraction();
  static std::vector<std::pair<engine::Ref<engine::Renderer>, engine::Ref<engine::Material>>> MaterialPairsOf(
      const engine::Ref<engine::Renderer>& renderer);
  static bool IsRendererVisible(const engine::Ref<engine::Renderer>& renderer);
  static DrawStep MakeDrawStep(const engine::Ref<engine::Renderer>& renderer, const engine::Ref<engine::Material>& material);

  // Character layers, calibration preview, entry edit (MainControllerLayers.cpp).
  // The entry edit routine over the selected character entry (unstarted; the views start it).
  engine::IEnumerator CreateObjectRoutine(std::shared_ptr<AvatarDescriptorRecord> entry,
                                          std::shared_ptr<IEntryEditor> editor);
  // The calibration preview's objects (empty outside calibration).
  std::vector<engine::Ref<engine::GameObject>> PreviewObjects() const;

 private:
  std::weak_ptr<CaptureAreaOutline> areaOutline_;
  // Not owned: the closures live in the watcher routines they belong to.
  std::weak_ptr<PreviewProfileWatch> previewWatch_;

 public:
  // --- end scene reactions ---

 private:
  friend class ServiceConnectScope;
  std::unique_ptr<BeginScope> beginScope_;
  std::unique_ptr<PlaybackMonitor> playbackMonitor_;
  std::shared_ptr<ServiceConnectScope> connectScope_;
  std::vector<engine::Ref<engine::Transform>> contactBones_;  // UpdateCharacter's, kept between frames
};

}  // namespace appweave
