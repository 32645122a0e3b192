// `MainStudioPanel`: the studio screen's settings (overlay colours, diagram sizes, anchor tables),
// the handler sets through which the browser pages open a chosen item, file or name pair in the
// studio, and the small static operations the studio controller uses: joint positions in the
// character's root space, bend directions, a framing box, a bounded trail, list lookups and name
// joining. The routines the handler sets start come from the `StudioRoutines` seam. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/avatar/seams/PoseKinematicsSeam.h"
#include "app/core/ItemHandlerSet.h"
#include "app/ui/framework/UiPanelBase.h"
#include "app/ui/framework/seams/DialogPanel.h"
#include "app/ui/studio/StudioTexts.h"
#include "app/ui/studio/seams/StudioRoutines.h"
#include "platform/engine/base/IEnumerator.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/math/Bounds.h"
#include "platform/engine/math/Color.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/math/Vector3.h"
#include "platform/filebrowser/FileDialogRequest.h"

namespace engine {
class Texture2D;
class Transform;
class VisualElement;
}

namespace appweave {

class ViewportCamera;
class ConfigEditorPanel;
class PropertyRowsPanel;
class SolverDataC;
class SkeletonOptions;
namespace ui {
class PlaybackBar;
class SkeletonOptionsView;
}  // namespace ui

class MainStudioPanel : public ui::UiPanelBase {
 public:
  // A point of a diagram picture (pixels, x to the right, y downward) with its name.
  struct NamedEntry {
    std::string name;
    engine::Vector2 position;
  };

  // Scene-assigned settings with their defaults; the diagrams and routines read them.
  struct Settings {
    engine::Color overlayColorA{219.0f / 255.0f, 1.0f, 0.0f, 1.0f};
    engine::Color overlayColorB{1.0f, 1.0f, 1.0f, 1.0f};
    engine::Color overlayColorC{219.0f / 255.0f, 1.0f, 0.0f, 0.3f};
    engine::Color overlayColorD{0.6f, 0.6f, 0.6f, 1.0f};
    engine::Ref<engine::Texture2D> bodyPicture;
    float largeMarkerSize = 48.0f;
    float slotMarkerSize = 28.0f;
    std::vector<NamedEntry> bodyAnchors;
    engine::Vector2 upperBodyPoint{0.0f, 0.0f};
    float bodyJointMarkerSize = 20.0f;
    float lineWidth = 2.0f;
    engine::Color lineColor{0.75f, 0.75f, 0.75f, 1.0f};
    engine::Ref<engine::Texture2D> handPicture;
    std::vector<NamedEntry> fingertipAnchors;
    engine::Vector2 handPoint{0.0f, 0.0f};
    float handJointMarkerSize = 14.0f;
    std::vector<NamedEntry> handAnchors;
    // The character the built-in clips pose (none: the studio shows no clips).
    engine::Ref<engine::GameObject> characterTemplate;
  };

  // A bend-direction indicator: joints a, b and c (c < 0: none), the direction used without c
  // (in bone a's space) and the limb length.
  struct BendIndicator {
    std::int32_t a = 0, b = 0, c = -1;
    engine::Vector3 fallback;
    float length = 0.0f;
  };

  using Bones = std::span<const engine::Ref<engine::Transform>>;
  using NamePair = StudioRoutines::NamePair;

  // Opens the handler sets' avatars in this panel's own studio editor (StudioOpenRoutines).
  MainStudioPanel();
  explicit MainStudioPanel(std::shared_ptr<StudioRoutines> routines);
  ~MainStudioPanel() override;

  Settings settings;
  const std::shared_ptr<StudioRoutines>& Routines() const { return routines_; }

  // One entry per hand anchor: the prefix, the anchor's name and the hand suffix; same position.
  std::vector<NamedEntry> GetPrefixedEntries(const std::string& prefix) const;

  // ---- the studio document (MainStudioControls.cpp) ----
  // The footer's status part and import overlay: under the page footer of the page panel on this
  // object, or under the document's root when the studio stands on its own.
  static engine::VisualElement& GetFooterPartA(const MainStudioPanel& panel);
  static engine::VisualElement& GetFooterPartB(const MainStudioPanel& panel);
  // The document's host of a control (StudioTexts: kViewHost, kConfigHost, kDiagramHosts, ...).
  engine::VisualElement& Host(const char* name) const;
  // The studio's controls over their hosts, each bound to this panel; the caller keeps them and
  // unbinds them before building again. The configuration editor edits copies of data's profile
  // (primary) and of the alternate preset (secondary), with data's options.
  std::unique_ptr<ConfigEditorPanel> CreateConfigEditor(const SolverDataC& data,
                                                        std::function<engine::IEnumerator(
                                                            const std::string&, const std::string&,
                                                            std::shared_ptr<ui::DialogButton>,
                                                            std::shared_ptr<ui::DialogButton>)> choice);
  // Kind 0 (body), 1 and 2 (hands), named by objectNames.
  std::unique_ptr<PropertyRowsPanel> CreateDiagram(int kind, std::vector<std::string> objectNames) const;
  std::unique_ptr<ui::PlaybackBar> CreatePlaybackBar() const;
  std::unique_ptr<ui::SkeletonOptionsView> CreateOptionsView(const SkeletonOptions& source);
  // How often the document was prepared (each preparation starts the spinners anew).
  int DocumentPreparations() const { return preparations_; }

  // Schedules the turning of the spinner of footer part B and of the spinner
  // in footer part A's busy row (missing ones are skipped). Each call schedules anew.
  static void StartSpinners(engine::VisualElement& footerPartA, engine::VisualElement& footerPartB);
  // A spinner's rotation now: one turn a second of engine time.
  static float SpinnerDegrees();
  // Ties the document's orthographic toggle to the view both ways without feedback, and keeps
  // presses on it from reaching the view; returns the action that unties them. The view must
  // outlive the binding (until the action runs).
  // toggleName: the toggle's element name below root.
  static std::function<void()> BindOrthographicToggle(ViewportCamera& view, engine::VisualElement& root,
                                                      const char* toggleName = StudioTexts::kOrthographicToggle);

  // Handler sets for the browser pages. Each handler starts nothing: it returns a new routine for
  // the caller to start, and receives the very set that made it.
  static std::shared_ptr<ItemHandlerSet> MakeItemHandlers(const MainStudioPanel& panel);
  static std::shared_ptr<ItemHandlerSet> MakeItemHandlersWithData(const MainStudioPanel& panel,
                                                                  const std::string& data);
  static std::shared_ptr<ItemHandlerSet> MakeImportHandlers(const MainStudioPanel& panel,
                                                            std::function<void()> onDone);
  // An exclusive set that collects the chosen pairs, and the routine to start when the choice
  // ends: it imports the pairs and runs onDone when the import completed, or else yields `data`.
  static std::pair<std::shared_ptr<ItemHandlerSet>, engine::IEnumerator> MakeImportRequest(
      const MainStudioPanel& panel, std::int32_t count, std::function<void()> onDone, engine::YieldItem data);

  // Joint positions and rotations in the space of the character's root.
  static engine::Vector3 RootLocalPosition(std::int32_t index, const engine::Transform& root, Bones bones);
  static float ChainLength(std::span<const std::int32_t, 3> joints, const engine::Transform& root, Bones bones);
  static std::pair<std::vector<engine::Vector3>, std::vector<engine::Quaternion>> CapturePose(
      std::span<const std::int32_t> joints, Bones bones, const engine::Transform& root);
  // The same into two lists (cleared first) that keep their capacity: no allocation once grown.
  static void CapturePoseInto(std::span<const std::int32_t> joints, Bones bones, const engine::Transform& root,
                              std::vector<engine::Vector3>& points, std::vector<engine::Quaternion>& rotations);
  // Unit direction from joint a to 0.85 of the segment b-c beyond c; without c, bone a's turn of
  // the fallback. Zero when the direction is no longer than 1e-5.
  static engine::Vector3 BendDirection(Bones bones, const engine::Transform& root, std::int32_t a, std::int32_t b,
                                       std::int32_t c, engine::Vector3 fallback);
  // The tip of an indicator's dot: joint a moved along its bend direction by length * 0.3 * scale.
  static engine::Vector3 BendIndicatorTip(Bones bones, const engine::Transform& root, const BendIndicator& record,
                                          float scale);
  // The box around a's position with half extents |a - b| / 2, grown over the set's positions.
  static engine::Bounds FramingBox(const engine::Transform& a, const engine::Transform& b,
                                   std::span<const engine::Ref<engine::Transform>> set);
  // Appends the point and drops the oldest beyond kMaxTrailPoints.
  static void AddTrailPoint(std::vector<engine::Vector3>& trail, engine::Vector3 point);
  static constexpr std::size_t kMaxTrailPoints = 120;

  // Lookups: -1 for negative, missing or out-of-range input.
  static std::int32_t PositionOfValue(std::span<const std::int32_t> list, std::int32_t value);
  static std::int32_t ValueAtPosition(std::span<const std::int32_t> list, std::int32_t position);
  static std::int32_t FindJointEntryIndex(std::span<const JointMapEntry> entries, std::int32_t kind);
  // The node of the entry of that kind; -1 when none holds it.
  static std::int32_t GetJointEntryValue(std::span<const JointMapEntry> entries, std::int32_t kind);

  // "a", "a and b", "a, b and c"; empty for no names.
  static std::string JoinNames(std::span<const std::string> names);

  // ---- text operations (MainStudioTextOps.cpp) ----
  // The name a usage event gives a control: the first named element from element up that is not
  // an inner part of a control, after its group's name when it has one ("group.name"), '-' as
  // '_'; empty when no element qualifies.
  static std::string ElementPathName(const engine::VisualElement& element);
  // The text of an import's report: the file's name, then every non-empty line of report (capital
  // first letter, trailing dots dropped, one full stop); a missing report says so.
  static std::string ImportReportText(const std::string& path, const std::optional<std::string>& report);
  static std::shared_ptr<ui::DialogButton> MakeDialogButton(const std::string& label, int style);
  // The file types the browser's open-file dialog offers for an avatar import: one filter with
  // the avatar loader's extensions.
  using ImportFilter = filebrowser::FileFilter;
  static const std::vector<ImportFilter>& ImportFilters();

 protected:
  // Starts the footer's two spinners.
  void OnDocumentReady() override;

 private:
  std::shared_ptr<StudioRoutines> routines_;
  int preparations_ = 0;
  // Held weakly by the panel's own routines: they outlive the panel in the handler sets.
  std::shared_ptr<const char> alive_ = std::make_shared<const char>('\0');
};

}  // namespace appweave
