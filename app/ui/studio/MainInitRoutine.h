// `MainInitRoutine`: one opening of the avatar set-up studio, from start-up to close. It finds the
// editor's elements, sets the definition's three alignment options (the previews solve with the
// first generation) after saving them, builds the joint view (slot 0, with bone markers and
// picking) and the preview view (slot 1, inactive), takes the built-in clip set, starts the views'
// drag routines and the playback loop, reports the opening once (usage event 16, 2 with its mode)
// and waits for apply or cancel. On the studio editor
// document (with joint lists) it also builds the joint side (StudioJointPanels) over the joint
// view's bones: a row's select button picks the row, and a bone then clicked in the joint view is
// assigned to it when the row may take it (it leaves the other list).
//
// Closing runs every tear-down step even when one fails (each failure is logged): the loop stops,
// the views are disposed, the clip set's characters destroyed, the buttons let go and the busy
// class removed. Cancel puts the three options back as they were; apply writes the lists'
// assignments into the definition's joint set-up and the set-up back, and only then marks the
// request applied. An opening that fails while building also puts the
// options back (logged) and tears down what it built.
//
// With the joint side the opening also owns the studio's state object (`StudioController`, built
// in StudioOpeningController.cpp): its step switch follows the tabs, its joint set-up follows the
// lists, and the playback loop rebuilds the preview's definition from it and copies the preview's
// solved pose onto the joint view's figure on the avatar tab. The side area's reset button resets
// the shown tab after a confirmation (StudioOpeningReset.cpp).
//
// The opening is held by its routine; callbacks hold it weakly. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/avatar/AvatarComponent.h"
#include "app/avatar/AvatarDescriptor.h"
#include "app/core/seams/TelemetrySeam.h"
#include "app/ui/framework/RowListController.h"
#include "app/ui/framework/seams/DialogPanel.h"
#include "app/ui/studio/ConfigEditorPanel.h"
#include "app/ui/studio/PlaybackLoop.h"
#include "app/ui/studio/StudioJointPanels.h"
#include "app/ui/studio/StudioViewTexts.h"
#include "app/ui/studio/StudioViewportCamera.h"
#include "app/ui/studio/seams/ClipSet.h"
#include "platform/engine/base/IEnumerator.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Vector3.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/TextElement.h"
#include "platform/engine/ui/TextField.h"
#include "platform/engine/ui/VisualElement.h"

namespace appweave {

class ConfigEditorModel;
class PropertyRowsPanel;
namespace ui {
class PlaybackBar;
class SkeletonOptionsView;
}
class SceneCharacterObject;
class StudioController;
class StudioObjectList;
class StudioOverlayLines;
class SkeletonDefinitionA;
struct StudioResetContext;

// The request that opened the studio; `applied` is set once an apply has been written back.
struct StudioOpenRequest {
  bool applied = false;
};

struct StudioOpeningOptions {
  std::shared_ptr<AvatarDescriptor> descriptor;
  std::shared_ptr<StudioOpenRequest> request;
  bool editMode = true;
  std::optional<std::string> secondaryName;
  // Pixels per layout unit of the studio's panel, and whether the pointer is over an element.
  StudioViewportCamera::PixelScale pixelScale;
  StudioViewportCamera::PointerOver pointerOver;
  // Builds a view's avatar (slot 0 or 1); empty: built from the descriptor.
  std::function<engine::Ref<AvatarComponent>(std::int32_t slot)> buildAvatar;
  // The built-in clips (may be null).
  std::shared_ptr<ClipSet> clipSet;
  // Writes the edited set-up back into the descriptor on apply (may be empty).
  std::function<void()> writeBack;
  // The joint side's slider binder and pictures (the joint side is built only with a panel).
  ui::UiPanelBase* panel = nullptr;
  engine::Ref<engine::Texture> bodyTexture;
  engine::Ref<engine::Texture> handTexture;
  // The preview view's solver: binds a definition to its avatar (whether the binding held), and
  // solves one step with the step switch and dt (false when it could not). Empty: the view's own
  // solver host does both (tests put fakes here).
  std::function<bool(const std::shared_ptr<ISkeletonDefinitionA>&)> bindPreview;
  std::function<bool(bool switchOn, float dt)> solvePreview;
  // Makes the preview's solver forget its per-frame history. Empty: the view's own solver does.
  std::function<void()> clearPreviewHistory;
  // Shows a dialog (title, body, first button, second button); ends when it is closed. Empty: the
  // studio closes without asking.
  std::function<engine::IEnumerator(std::string, std::string, std::shared_ptr<ui::DialogButton>,
                                    std::shared_ptr<ui::DialogButton>)>
      showDialog;
};

// The saved alignment options of a definition.
struct AlignmentFlags {
  bool legs = false;
  bool arms = false;
  bool hands = false;
  friend bool operator==(const AlignmentFlags&, const AlignmentFlags&) = default;
};

class StudioOpening final : public PlaybackLoopHost, public std::enable_shared_from_this<StudioOpening> {
 public:
  enum class Choice { None, Apply, Cancel };

  StudioOpening(engine::Ref<engine::MonoBehaviour> host, std::shared_ptr<engine::VisualElement> root,
                StudioOpeningOptions options);
  ~StudioOpening() override;

  // The routine of one opening; the caller starts it on the host (or yields it).
  static engine::IEnumerator MainInitRoutine(std::shared_ptr<StudioOpening> opening);

  // What the apply and cancel buttons do. With a dialog shower, cancel asks first when the set-up
  // changed since the opening (guided: always), and a guided apply asks first when ValidateSetup
  // finds a problem: its second button shows the first tab instead of applying.
  void Choose(Choice choice);
  // Closes at once as a cancel would (its owner is going away); nothing once closed.
  void Abort();
  bool IsOpen() const { return open_; }
  bool IsClosed() const { return closed_; }
  Choice Chosen() const { return choice_; }
  const std::shared_ptr<StudioViewportCamera>& JointView() const { return jointView_; }
  const std::shared_ptr<StudioViewportCamera>& PreviewView() const { return previewView_; }
  // The joint side; null on an editor without joint lists.
  StudioJointPanels* JointPanels() const { return jointPanels_.get(); }
  // The studio's state object and the body-shape values it edits; null without the joint side.
  StudioController* Controller() const { return controller_.get(); }
  // The body-shape model the studio's state object edits (the configuration editor's, when shown).
  ConfigEditorModel* Editor() const;
  // The joint set-up diagram of kind 0 (body), 1 or 2 (hands) over the pictures; null without the
  // joint side.
  PropertyRowsPanel* Diagram(int kind) const;
  // The overlay line sets over the two views; null without the joint side and once closed.
  StudioOverlayLines* OverlayLines() const { return overlayLines_.get(); }
  // A row's select button: the row waits for a bone; the same row again lets go.
  void PickRow(bool fingers, std::int32_t row);
  // A bone clicked in the joint view: assigned to the picked row when the row may take it or
  // already holds it (then re-assigned: the row keeps it and the pick ends). The assignment is
  // reported (usage event 16, 1: the row's kind and name, whether the bone was the row's, and
  // `via`, where the bone was chosen).
  void ChooseBone(std::int32_t bone, const std::string& via = StudioViewTexts::kChoiceFromView);
  // A bone chosen in the bone list or the joint view: a picked row takes it as ChooseBone says,
  // and it becomes the selection of the list and the view (-1: nothing selected).
  void SelectJoint(std::int32_t bone, const std::string& via = StudioViewTexts::kChoiceFromView);
  // A bone activated in the bone list: the joint view moves its pivot onto the bone.
  void FocusBone(std::int32_t bone);
  // Tabs (on the editor document): GoToTab reports a change of tab (usage event 16, 1) and shows
  // it, nothing for the shown tab or one outside 0-4; ShowTab shows the tab's page, marks its
  // header and plays the tab's built-in clip from its start.
  void GoToTab(std::int32_t index, const std::string& trigger);
  void ShowTab(std::int32_t index);
  // Holds the built-in clip paused at frame / 60 s (a press into a hand weight row pauses at the
  // start frame), the playback bar paused there; showing a tab plays again. The preview's solver
  // forgets its per-frame history, so the jump carries none of it.
  void PauseAtFrame(std::int32_t frame);
  // The playback bar's slider moved: the clip goes to that fraction of its length (a clip without
  // length keeps its time), and the solver history is reset as for a pause.
  void SeekClip(float fraction);
  // The preview view's playback bar (play, pause, position); null on a document without one.
  ui::PlaybackBar* PlaybackBar() const { return playbackBar_.get(); }
  // The configuration editor's focus value 0-9: pauses at that value's step frame (value 7 by the
  // editor's spring switch); the subscriber's own value (10) does nothing, any other throws.
  void OnConfigSeek(std::int32_t value);
  // The bone list (one row per joint-view bone, filtered by the search field's text); null on a
  // document without one.
  RowListController* BoneList() const { return boneList_.get(); }
  // The configuration editor on tab 2; null on a document without one.
  ConfigEditorPanel* ConfigPanel() const { return configPanel_.get(); }
  // The skeleton options on the limbs tab, edited on a copy of the definition's; null on a
  // document without the section.
  ui::SkeletonOptionsView* OptionsView() const { return optionsView_.get(); }
  // The set-up as apply would write it now, as text: the joint set-up with the weights and the
  // body-shape values, then the edited skeleton options. Cancel asks when it differs from the
  // opening's. Without the joint side: empty.
  std::string Snapshot() const;
  // The set-up's problem, when it has one: the text of the issue list's first flagged item (an
  // issue the set-up cannot be solved without). None without the joint side.
  std::optional<std::string> ValidateSetup() const;
  // The options the opening found (restored on cancel and on a failed opening).
  const AlignmentFlags& SavedFlags() const { return savedFlags_; }
  static AlignmentFlags ReadFlags(const AvatarDescriptor& descriptor);
  static void WriteFlags(const AvatarDescriptor& descriptor, const AlignmentFlags& flags);

  // ---- the playback loop's host ----
  bool StopRequested() const override { return stopRequested_; }
  void SyncSelection() override;
  bool SelectionActive() const override;
  void ClearSelection() override;
  std::int32_t ActiveTab() const override { return activeTab_; }
  std::int32_t ActiveClipEntry() const override { return activeClipEntry_; }
  bool IsClipAvailable(std::int32_t entry) override;
  float ClipDuration(std::int32_t entry) override;
  void SampleClip(std::int32_t entry, float time) override;
  std::string ClipLoadError(std::int32_t entry) override;
  // The built-in character is on screen: on the avatar tab while the guides show the reference
  // figure (the configuration editor's selector is off).
  bool IsCharacterView() override;
  bool SetupPending() const override;
  void SetSetupPending(bool pending) override;
  // The preview's avatar binds a copy of the definition carrying copied options, the lists'
  // assignments and the weights; when the binding fails it is put back into its rest pose.
  bool RebuildSolverSetup() override;
  // The configuration editor shows its set-up rows only while the preview's set-up holds.
  void SetSetupValid(bool valid) override;
  void RefreshOverlays() override;
  float ClipTime() const override { return clipTime_; }
  void SetClipTime(float time) override { clipTime_ = time; }
  bool BarPaused() const override;
  void SetBarPosition(float fraction) override;
  void SetBarVisible(bool visible) override;
  // The reference figure takes the clip character's rotations (keeping its fitted proportions),
  // its trunk passes follow and the overlays refresh.
  void DrawClipCharacter(std::int32_t entry) override;
  bool SolveAvatar(bool avatarTab, float dt) override;
  void MirrorAvatarPose() override;
  // The preview avatar's bone runs, joint markers and layers, drawn into their line sets; the
  // marker pair follows the pose unless the clip holds.
  void DrawAvatarOverlays(bool hold) override;
  void DrawReferenceFigure() override;
  void RecordTrails() override;
  void ShowClipMessage(const std::string& text, bool shown) override;

 private:
  void Start();
  void BuildViews();
  void BuildJointPanels();
  void BuildConfigPanel(const SkeletonDefinitionA& definition);
  // The skeleton-options section on the limbs tab, over a copy of the definition's options.
  void BuildOptionsView(const SkeletonDefinitionA& definition);
  void BuildBoneList(const std::vector<std::string>& boneNames);
  // The preview's playback bar (hidden until a clip shows) and the clip options' "Character"
  // toggle, which shows the built-in character's guides beside the avatar on the shape tab.
  void BuildPlaybackBar(engine::VisualElement& previewElement);
  void BindClipToggle();
  // Plays or holds the clip; the bar shows the same.
  void SetClipPaused(bool paused);
  // The preview solver's chain and spring stages start afresh and the body-shape values are put
  // into it again; the limb trails start again.
  void ResetSolverHistory();
  // The bone list's on/off column excludes its rows' bones from the joint view.
  void BindRowToggles();
  // The picked row's allowed bones, marked in the bone list (none without a picked row).
  void MarkPickedRowBones();
  // The tab headers, the previous and next buttons, the finger tab's focus buttons and the reset
  // button; the clicks are let go at close.
  void BindTabs();
  // A press on the editor outside its lists, rows, pictures, side and shared areas, playback bar
  // and clip options clears the joint selection (the state object's page-content press); the
  // callback is let go at close.
  void BindPageContentPress();
  // The headers that open carry the unlocked class: up to the furthest tab shown, every header in
  // edit mode.
  void UpdateTabHeaders();
  // The side area's count shows the assignments of the shown tab's list (body or fingers), the
  // default text on the other tabs.
  void RefreshCountText();
  // The reset button (StudioOpeningReset.cpp): starts a reset of the shown tab on the host; it
  // asks first (without a dialog shower it warns and resets nothing). The automatic mapping the
  // joint tabs propose from, run to completion on the joint view's rig (null when it gives none).
  void StartResetTab();
  std::shared_ptr<StudioResetContext> MakeResetContext();
  std::shared_ptr<SkeletonDefinitionA> RunAutoMapping();
  // The state object over the joint side (StudioOpeningController.cpp), and its step hooks.
  void BuildController();
  // The three diagrams over the pictures (StudioOpeningController.cpp): hovering a marker hovers
  // its bone everywhere, clicking one shows its bone; DetachDiagrams takes them off the pictures.
  void BuildDiagrams();
  void DetachDiagrams();
  // The overlay line sets (StudioOpeningController.cpp), shown by the state object's visibility
  // and drawn with its trails.
  void BuildOverlays();
  void ShowMarkerBone(std::int32_t bone, const char* recordKind);
  // The reference figure (StudioOpeningController.cpp): the whole-body clip's character in both
  // views over the clip's rig, its bones and its line sets, made once; false without the clip or
  // a character to copy.
  bool BuildReferenceFigure();
  void PrepareStep(std::int32_t step, std::int32_t clip);
  void ShowDefaultObjects();
  void Close();
  // The close's usage event (16, 7 applied, else 3): the mode, whether the set-up changed, the
  // outcome and, guided, the issue count, all read before the tear-down.
  TelemetryProperties CloseReport() const;
  void FailOpening(const std::string& why);
  void TearDown();
  // On apply: the lists' assignments become the definition's joint set-up.
  void WriteAssignments();
  void WriteAssignmentsInto(SkeletonDefinitionA& definition) const;
  // On apply, after the assignments: the edited skeleton options replace the definition's, and
  // the weights and the body-shape values go into its solver data.
  void WriteEditedSettings();
  static engine::IEnumerator AskRoutine(std::weak_ptr<StudioOpening> opening, Choice choice);

  engine::Ref<engine::MonoBehaviour> host_;
  std::shared_ptr<engine::VisualElement> root_;
  StudioOpeningOptions options_;
  AlignmentFlags savedFlags_;
  bool flagsSaved_ = false;
  engine::Label* title_ = nullptr;
  engine::Label* heading_ = nullptr;
  engine::Label* clipMessage_ = nullptr;
  engine::Label* tabTitle_ = nullptr;
  engine::Label* tabSubtitle_ = nullptr;
  engine::Label* assignmentCount_ = nullptr;
  engine::VisualElement* tabStrip_ = nullptr;
  std::unique_ptr<ui::PlaybackBar> playbackBar_;
  engine::Toggle* clipToggle_ = nullptr;
  engine::CallbackId clipToggleCallback_ = 0;
  engine::CallbackId pageContentCallback_ = 0;
  // Unties each view's projection toggle (joint view, preview); empty until bound.
  std::array<std::function<void()>, 2> undoProjection_;
  engine::Button* apply_ = nullptr;
  engine::Button* cancel_ = nullptr;
  int applyClick_ = 0;
  int cancelClick_ = 0;
  engine::VisualElement* busyElement_ = nullptr;
  std::shared_ptr<StudioViewportCamera> jointView_;
  std::shared_ptr<StudioViewportCamera> previewView_;
  std::unique_ptr<StudioJointPanels> jointPanels_;
  std::unique_ptr<ConfigEditorModel> editor_;
  std::unique_ptr<StudioObjectList> objectList_;
  std::unique_ptr<StudioController> controller_;
  std::unique_ptr<ConfigEditorPanel> configPanel_;
  std::unique_ptr<ui::SkeletonOptionsView> optionsView_;
  std::unique_ptr<RowListController> boneList_;
  engine::TextField* searchField_ = nullptr;
  engine::CallbackId searchCallback_ = 0;
  std::array<std::unique_ptr<PropertyRowsPanel>, 3> diagrams_;
  std::unique_ptr<StudioOverlayLines> overlayLines_;
  std::unique_ptr<SceneCharacterObject> referenceObjectA_;
  std::unique_ptr<SceneCharacterObject> referenceObjectB_;
  std::vector<engine::Ref<engine::Transform>> referenceBones_;
  // Per-frame scratch of the avatar overlays: the preview's world matrices and one line list.
  std::vector<engine::Matrix4x4> avatarWorld_;
  std::vector<std::vector<engine::Vector3>> avatarLines_;
  // The preview avatar's world matrices into avatarWorld_.
  void ReadAvatarWorld();
  // Clip character `clip`'s bone transforms, in bone order, into bones (empty without one).
  void ReadClipBones(std::int32_t clip, std::vector<engine::Ref<engine::Transform>>& bones);
  // IkRig::RebuildWithScale on clip character `clip`'s IK rig, when it has one.
  void RebuildClipIk(std::int32_t clip, float offset);
  std::vector<std::int32_t> boneParents_;
  bool pickedFingers_ = false;
  std::int32_t pickedRow_ = -1;
  std::int32_t furthestTab_ = 0;
  // (clickable's element, click id) of the tab headers and the previous and next buttons.
  std::vector<std::pair<engine::Button*, int>> tabClicks_;
  std::string initialSnapshot_;
  bool asking_ = false;
  bool stopRequested_ = false;
  // A new solver set-up is built for the preview before its next clip frame.
  bool setupPending_ = true;
  bool previewFailed_ = false;  // a solve threw: none until the next binding
  std::int32_t activeTab_ = 0;
  std::int32_t activeClipEntry_ = 0;
  float clipTime_ = 0.0f;
  bool clipPaused_ = false;
  Choice choice_ = Choice::None;
  bool open_ = false;
  bool closed_ = false;
};

}  // namespace appweave
