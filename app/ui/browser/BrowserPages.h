// `BrowserPages`: the page component of the studio's main view, on the scene object of its UI
// document beside the context-menu panel. Once its document is ready it builds every section
// once (BuildPage); from then on it lives only through the callbacks, watchers and routines the
// sections register on it. The sections are built in this order: the library tabs with the
// description and avatar lists (and the avatar import), then the recording
// controls. It is also what the avatar preview stage watches: PreviewMode()
// is the adjustment editing state (0 nothing, 1 IK view, 2 blend view).
//
// Scene-assigned fields (Controller, ListItemTemplate, OrbitCamera, GizmoSource) are never
// written here; a callback that needs a missing one stops with a null-reference error and the
// rest of the page goes on. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "app/avatar/seams/BrowserPagesSeam.h"
#include "app/core/ItemHandlerSet.h"
#include "app/core/MainController.h"
#include "app/core/seams/AvatarDescriptorRecord.h"
#include "app/core/SceneObjects.h"
#include "app/foundation/StoredValue.h"
#include "app/ui/framework/ContextMenuPanel.h"
#include "app/ui/framework/ScrollLayoutHelper.h"
#include "app/ui/framework/UiPagePanel.h"
#include "app/ui/framework/MessageQueue.h"
#include "app/ui/framework/seams/PopupService.h"
#include "app/ui/framework/seams/RemoteNoticeCheck.h"
#include "app/ui/framework/seams/SupportSections.h"
#include "app/ui/pages/StreamControlSection.h"
#include "app/core/StudioViewObjects.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/math/Vector3.h"
#include "platform/engine/ui/UIDocument.h"
#include "platform/engine/ui/DropdownMenu.h"
#include "platform/filebrowser/FileDialogAnswer.h"
#include "platform/engine/ui/Foldout.h"
#include "platform/filebrowser/FileDialogRequest.h"

namespace appweave {
class MainStudioPanel;
}

namespace appweave::browser {

// The library tab selector's values. The third is kept for the document's third button; no part
// of the page selects or handles it.
enum class LibraryTab : std::int32_t { Descriptions = 0, Avatars = 1, Reserved = 2 };

struct LiveOutputSection;

class BrowserPages : public ui::UiPagePanel, public IBrowserPages {
 public:
  BrowserPages();

  // 0 idle; 1 and 2 set by the adjustment block's view markers.
  std::int32_t AdjustmentEditState = 0;
  engine::Ref<IOrbitCamera> OrbitCamera;
  engine::Ref<engine::Object> GizmoSource;
  // World-anchored labels: the name label's height above the head, the camera distances between
  // which elements shrink, and their size from the far distance on.
  float LabelHeight;
  float NearDistance;
  float FarDistance;
  float FarScale;
  engine::Ref<MainController> Controller;
  // Item template of both library lists.
  std::shared_ptr<const engine::VisualTreeAsset> ListItemTemplate;
  // The lists' inline rename editor; made by BuildPage.
  std::unique_ptr<ui::ScrollLayoutHelper> LayoutHelper;
  // The orientation gizmo in the overlay's gizmo host (none without a gizmo source); made by the
  // overlay's build.
  std::unique_ptr<OrientationGizmoBinding> Gizmo;

  // IBrowserPages.
  std::int32_t PreviewMode() const override { return AdjustmentEditState; }

  // The library area (null when the document has none).
  engine::VisualElement* GetLibraryArea() const;
  // The tab selector's value (Descriptions when the selector is missing).
  LibraryTab GetSelectedLibraryTab() const;
  // The folder the avatar import dialog opens in ("" until one is stored).
  static StoredString GetImportFolderPreference();
  // The context-menu panel on the page's object, or null.
  engine::Ref<ContextMenuPanel> GetContextMenuPanel() const;
  // The studio panel on the page's object, or null.
  engine::Ref<MainStudioPanel> GetMainStudioPanel() const;
  // Opens the avatar's set-up in the studio: the studio panel's item handler (for editing) runs
  // on the panel with the avatar. Without a studio panel nothing opens (a warning is posted).
  void OpenAvatarSetUp(const std::shared_ptr<AvatarDescriptorRecord>& avatar);

  // The avatar import's load routine of one file (unstarted); empty: the scene objects' add
  // routine on the controller, selecting the avatar.
  std::function<engine::IEnumerator(const std::string& path, std::shared_ptr<AvatarAddDialog> callbacks)>
      LoadRoutineFactory;
  // The import button's action: the open-file dialog (the studio panel's model-file filter),
  // then the loads of the chosen files. The dialog's answer is waited for in a routine on the
  // page (a queued answer goes on at once; the desktop's dialog in a later frame).
  void ImportAvatars();
  // A failed batch's retry: clears the new-entry mark of every avatar, then imports again.
  void RetryImport();

  // Popups of the pages library (none: no popup is shown).
  std::shared_ptr<ui::PopupService> Popups;
  // The remote notice's link popup (none: the notice is not shown) and the remote notice check
  // (none: no notice is asked for).
  std::shared_ptr<ui::ISupportSections> Support;
  std::shared_ptr<ui::IRemoteNoticeCheck> NoticeCheck;
  // The page's message area; made by the set-up.
  std::unique_ptr<ui::MessageQueue> Messages;
  // Event (18, 5): a record attempt, its reason when refused, whether an avatar is selected and
  // the live output target when live output is on.
  void ReportRecordAttempt(bool ok, std::optional<std::string> reason);
  // The recording timer's text: minutes, seconds and whole hundredths ("1:05.25" for 65.25 s).
  static std::string FormatRecordingTime(double seconds);

  // The two body measures the details show of a description: its height and its arm span, each
  // "1.75 m" (two decimals).
  static std::string FormatMeasure(float metres);
  static float GetBodyMeasureA(const TakeDetails& details) { return details.MeasureHeight(); }
  static float GetBodyMeasureB(const TakeDetails& details) { return details.MeasureArmSpan(); }
  // The avatar's item count: the parts of its definition's item list split at commas (an empty
  // list is one part).
  static std::size_t CountItems(std::string_view list);

  // ---- take chooser and playback ----
  // The menu of the built-in takes, then (after a separator, numbered) the workspace's takes;
  // the current take is ticked, every entry runs ChooseTake.
  engine::DropdownMenu MakeTakeMenu();
  // Opens MakeTakeMenu at the mouse (the take chooser button's click).
  void ShowTakeMenu();
  // The chosen take becomes PlaybackKey, its position 0.
  static void ChooseTake(const TakeRecord& take);
  engine::DropdownMenu::Status GetTakeMenuStatus(const std::shared_ptr<TakeRecord>& take) const;

  // ---- header record control ----
  bool IsControllerReady() const;
  // (mode, overlays hidden): what the header follows.
  std::tuple<std::int32_t, bool> GetHeaderState() const;
  bool HasNoPendingRequest() const;
  // The header off button's action: (4, 0), then the refresh request.
  void OnStopButton();
  // Unstarted: the controller busy while the local service's refresh request runs.
  engine::IEnumerator StopRequestRoutine();
  // Unstarted: the header control and the frame's edge indicators (started last by the set-up).
  engine::IEnumerator HeaderStatusRoutine();

  // ---- live output ----
  // Whether live output is flowing for the current target; empty: the controller's hand-data
  // query.
  std::function<bool()> OutputFlowProbe;

  // ---- world-anchored labels and the viewport overlay ----
  // The size factor at a camera distance: 1 up to NearDistance, FarScale from FarDistance on,
  // linear between.
  float DistanceScale(float distance) const;
  // Places the element (inline left/top in its parent, right/bottom auto) at the anchor's point
  // plus offset turned with the orbit camera, scaled by DistanceScale over the panel's scale
  // (returned through scale); returns the point.
  engine::Vector2 PlaceAtWorldPoint(engine::VisualElement& element, const engine::Transform& anchor,
                                    engine::Vector3 offset, float& scale);
  std::pair<float, engine::Vector2> PlaceAtWorldPointScaled(engine::VisualElement& element,
                                                            const engine::Transform& anchor, engine::Vector3 offset);
  // The label height units above the anchor (along the camera's up), with its title and, when not
  // empty, its subtitle (marked when it is the marker text).
  void ShowWorldLabel(engine::VisualElement& label, const engine::Transform& anchor, const std::string& title,
                      const std::string& subtitle, float height);
  // The current character's head, or none.
  engine::Ref<engine::Transform> GetHeadAnchor() const;
  // Where the head is; empty: the live character's head joint.
  std::function<engine::Ref<engine::Transform>()> HeadAnchorProbe;
  // The name label's title, composed into title: the selected description (after the selected
  // avatar's name), else in playback the avatar's or the take's name. None: nothing to name (the
  // label hides); Keep: neither a description nor playback (the label keeps its text).
  enum class LabelTitle { Named, None, Keep };
  LabelTitle NameLabelTitle(std::string& title) const;
  // Recording runs and no stop is asked for yet.
  bool CanStopRecording() const;
  // One frame of the name label.
  void UpdateNameLabel(engine::VisualElement& label);
  // Unstarted: the name label every frame for the page's life.
  engine::IEnumerator NameLabelRoutine(engine::VisualElement& label);
  // value limited to low..max(low, high), the low limit winning.
  static float LimitPanelEdge(float value, float low, float high);

  // ---- guidance hint ----
  // A take was asked for and waits to start.
  bool CanStartRecording() const;
  // "Recording in <n>" while the count-down counts, else the waiting text.
  std::string GetCountdownText() const;
  // Which hint text guides from the marker to the guide point (both on the floor): 0 in place
  // (within tolerance), else 1 to 4 by the signed angle from (1, 1) to the way to go: below -90,
  // -90 up to 0, 0 up to 90, 90 and more.
  static int ChooseGuideText(engine::Vector3 marker, engine::Vector3 guide, float tolerance);
  // The first tracked marker's position, or none (the hint keeps its main text). The guide point
  // and its tolerance are the controller's GuideSettings.
  std::function<std::optional<engine::Vector3>()> FirstMarkerProbe;

  // ---- page set-up ----
  // Whether overlays are hidden (the message area hides with them).
  static bool GetOverlaysHidden();
  // The live output target's name while live output is on, else none.
  static std::optional<std::string> ActiveTargetText();

  // Builds every section once, in order (the document being ready). Called by OnDocumentReady;
  // a second call does nothing.
  void BuildPage();
  bool built() const { return built_; }
  // The stream's control block beside the live output (none before the page is built).
  std::shared_ptr<ui::StreamControlSection> StreamControl() const { return streamControl_.lock(); }

 protected:
  void OnDocumentReady() override;
  // Saves adjustments still pending when the page goes away.
  void OnDestroy() override;

 private:
  void BuildLibraryTabs();
  void BuildDescriptionList();
  void BuildAvatarList();
  void BuildRecordingControls();
  void BuildSelectionDetails();
  void BuildAdjustmentBlock(engine::Foldout& block);
  void BuildTakeBlock(engine::Foldout& block);
  engine::Coroutine BuildPlaybackControls(engine::VisualElement& controls);
  // Assembles the page: every section in order, then the message area and the header routine.
  void SetUpPage();
  // The stream's output settings in the header and its control block in the notice host.
  void BuildStreamSections();
  // Builds the live output section; returns its per-frame shortcut routine.
  engine::Coroutine BuildLiveOutputSection();
  // Builds the overlay; returns its per-frame placement routine.
  engine::Coroutine BuildViewportOverlay();
  void BuildGuidanceHint();
  // Unstarted: waits for the import dialog's answer, then loads the chosen files.
  static engine::IEnumerator ImportRoutine(BrowserPages* self, std::shared_ptr<filebrowser::FileDialogAnswer> answer);
  // The loads of the chosen files (none: the import was cancelled).
  void ImportChosen(const std::vector<std::string>& paths);

  struct RecordingControls;
  struct SelectionDetails;
  struct AdjustmentBlock;
  std::shared_ptr<RecordingControls> recording_;
  std::shared_ptr<SelectionDetails> details_;
  // The handler set of the last set-up opened (its handlers hold it weakly).
  std::shared_ptr<ItemHandlerSet> setUpHandlers_;
  std::shared_ptr<AdjustmentBlock> adjustments_;
  std::shared_ptr<LiveOutputSection> liveOutput_;
  // Held weakly: the section keeps this page as its host and lives as long as its routines on
  // the page; a strong hold here made a cycle that kept the page and its whole tree alive.
  std::weak_ptr<ui::StreamControlSection> streamControl_;
  struct GuidanceHint;
  std::shared_ptr<GuidanceHint> hint_;
  std::string labelTitle_;
  std::vector<std::shared_ptr<void>> parameterReporters_;
  bool built_ = false;
};

}  // namespace appweave::browser
