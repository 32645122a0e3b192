// `TakeEditorPanel`: the page on which the user works with the recorded takes of the current
// workspace: the list of takes, the details of the selected take, a timeline that plays the
// loaded take and trims it to a range, copies of a take (cropped, duplicated or bound to another
// avatar; a stored take is never changed) and the start of an export.
//
// The page sits on the scene object of its UI document beside the context-menu panel, the
// pointer tracker and the Space-key relay. Once its document is ready it builds every section
// once (BuildPage, TakeEditorStartup.cpp): the take list (TakeListSection.cpp), the timeline
// (TakeTimeline*.cpp), the take details (TakeDetailsSection.cpp, with the copies of
// TakeCopies.cpp); the export start is TakeExportStart.cpp. A missing element or component stops
// the build at that step with an error.
//
// Its controller is the review scene's TakeReviewController: the take it shows (ShownTake on
// PrimarySlot) is the loaded take, and the page writes the range and playhead there. Main thread
// only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/AppSettings.h"
#include "app/core/FrameWindow.h"
#include "app/core/RecordedClip.h"
#include "app/core/SceneObjects.h"
#include "app/core/TakeRecord.h"
#include "app/core/TakeReviewController.h"
#include "app/core/StudioViewObjects.h"
#include "app/core/seams/AvatarDescriptorRecord.h"
#include "app/ui/framework/ContextMenuPanel.h"
#include "app/ui/framework/PaneFlags.h"
#include "app/ui/framework/OrientationGizmoBinding.h"
#include "app/ui/framework/ScrollLayoutHelper.h"
#include "app/ui/framework/UiPagePanel.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/ui/ListView.h"
#include "platform/engine/ui/VisualTreeAsset.h"

namespace appweave::browser {

class TakeTimeline;
struct TakeListSection;
struct TakeDetailsSection;
}  // namespace appweave::browser

namespace appweave::ui {
class MessageQueue;
class OverlaySwitch;
class StreamControlSection;
}  // namespace appweave::ui

namespace appweave::browser {

class TakeEditorPanel : public ui::UiPagePanel {
 public:
  TakeEditorPanel();
  ~TakeEditorPanel() override;

  // Scene-assigned: the review controller the page plays and trims.
  engine::Ref<TakeReviewController> mainController;
  // The take row template of the list.
  std::shared_ptr<const engine::VisualTreeAsset> takeItemTemplate;
  // Scene-assigned: the orbit camera of the page's 3D view and the object that carries the
  // orientation gizmo shown over it (either missing: the page goes on without a gizmo).
  engine::Ref<IOrbitCamera> orbitCamera;
  engine::Ref<engine::Object> gizmoObject;
  // The load routine of the avatar import for a copy (unstarted); empty: the scene objects' add
  // routine on the controller, which leaves the workspace's selection as it is.
  std::function<engine::IEnumerator(const std::string& path, std::shared_ptr<AvatarAddDialog> callbacks)>
      LoadRoutineFactory;
  // The list's inline rename editor; made by BuildPage.
  std::unique_ptr<ui::ScrollLayoutHelper> scrollLayout;

  engine::VisualElement& GetTakeListContainer();
  engine::ListView& GetTakeListView();
  engine::Ref<ContextMenuPanel> GetContextMenuPanel() const;
  // The takes of the current workspace (NullReferenceException without one).
  static std::vector<std::shared_ptr<TakeRecord>>& GetTakes();
  // The take whose selection flag is set, or null (also without a workspace).
  static std::shared_ptr<TakeRecord> GetSelectedTake();
  // The clip the controller shows when it shows the selected take; null otherwise.
  std::shared_ptr<RecordedClip> GetLoadedClip() const;
  // "m:ss.hh": whole minutes, seconds and hundredths, each truncated.
  static std::string FormatTime(float seconds);
  // The name of the live output target the take was recorded with; none when live output was off.
  static std::optional<std::string> GetTakeModeName(const TakeRecord& take);
  // Whether the running set-up offers the take's live output target (always, with live output off).
  bool IsTakeCompatible(const TakeRecord& take) const;

  // Exports whole takes with options (its range is set to 0..1 first) through the export flow;
  // sourceKey names the place that started it in the usage event.
  void StartExport(std::vector<std::shared_ptr<TakeRecord>> takes, SettingsDataSubsection& options,
                   std::string_view sourceKey);
  // The take refers to recorded frames (its first data file): what the take editor marks as a
  // take with data, whether or not an avatar was recorded with it.
  static bool HasData(const TakeRecord& take) { return !take.DataPath.empty(); }
  // A copy of source bound to avatar, named name, limited to [start, end] of the take (by rule);
  // null after a file or data error, which is logged and shown.
  std::shared_ptr<TakeRecord> CreateTakeCopy(const std::shared_ptr<TakeRecord>& source,
                                             std::shared_ptr<AvatarDescriptorRecord> avatar, const std::string& name,
                                             float start, float end, RangeRule rule = RangeRule::Time);
  // Selects only the copy and starts the rename of its row.
  void AfterCopy(const std::shared_ptr<TakeRecord>& copy);

  // Builds every section once, in order (the document being ready). A second call does nothing.
  void BuildPage();
  bool built() const { return built_; }

  // The sections' shared state (null before the build).
  const std::shared_ptr<TakeTimeline>& Timeline() const { return timeline_; }
  const std::shared_ptr<TakeListSection>& List() const { return list_; }
  const std::shared_ptr<TakeDetailsSection>& Details() const { return details_; }
  std::shared_ptr<ui::StreamControlSection> StreamControl() const { return streamControl_.lock(); }
  const std::shared_ptr<ui::OverlaySwitch>& HeaderSwitch() const { return overlaySwitch_; }
  // The page frame's edges as the last indicator change left them.
  const PaneFlags& IndicatorState() const { return indicators_; }
  // The gizmo over the 3D view; null without a gizmo object or orbit camera.
  OrientationGizmoBinding* Gizmo() const { return gizmo_.get(); }
  // The view of the page's message area (null before the build).
  ui::MessageQueue* Messages() const { return messages_.get(); }

 protected:
  void OnDocumentReady() override;

 private:
  void BuildTakeList();
  void BuildTimeline();
  void BuildTakeDetails();
  // TakeEditorHeader.cpp: the stream's output settings in the header and its control block in the
  // lower section, the header's overlay switch, and the frame's edges over the overlay flag.
  void BuildStreamSections();
  void BuildOverlaySwitch();
  void StartIndicatorWatch();
  engine::IEnumerator IndicatorRoutine(bool overlaysHidden);

  std::shared_ptr<TakeTimeline> timeline_;
  std::shared_ptr<TakeListSection> list_;
  std::shared_ptr<TakeDetailsSection> details_;
  // Held weakly: the section keeps this page as its host and lives as long as its routines on
  // the page; a strong hold here made a cycle that kept the page and its whole tree alive.
  std::weak_ptr<ui::StreamControlSection> streamControl_;
  std::shared_ptr<ui::OverlaySwitch> overlaySwitch_;
  PaneFlags indicators_;
  std::unique_ptr<OrientationGizmoBinding> gizmo_;
  std::unique_ptr<ui::MessageQueue> messages_;
  bool built_ = false;
};

}  // namespace appweave::browser
