// `StudioController`: the studio view's working state. The studio's initialisation fills its
// collaborators (the object list, two record lists with their detail panels, the main view, the
// three joint set-up diagrams) and registers its operations as UI callbacks and per-frame steps.
// This part keeps one thing consistent across all of them: which object is hovered, selected and
// activated, and which record of the two lists is picked. Indices are object-list rows or record
// indices; -1 means none. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <variant>
#include <string>
#include <vector>

#include "app/avatar/SkeletonDefinition.h"
#include "app/pose/JointSetupResult.h"
#include "app/ui/studio/ChainGeometry.h"
#include "app/ui/studio/GuidePreview.h"
#include "app/ui/studio/SetupReportText.h"
#include "app/ui/studio/seams/RecordCatalog.h"
#include "app/ui/studio/seams/StudioPanels.h"
#include "app/ui/studio/seams/ViewportCamera.h"
#include "platform/engine/base/IEnumerator.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/math/Vector3.h"

namespace engine {
class ScrollView;
class TextElement;
class Transform;
class VisualElement;
}

namespace appweave {

class ChainPassData;
class SceneCharacterObject;
class JointChoiceTable;
class PropertyRowsPanel;
class SkeletonDefinitionA;
class SkeletonOptions;
class ConfigEditorModel;
class ConfigEditorPanel;
class SolverDataC;
class ContextMenuPanel;
namespace ui {
class PlaybackBar;
}

// Which guide overlays the studio shows, by the role each draws.
struct OverlayVisibility {
  bool userChainA = false, userChainB = false;            // the user's chain subjects
  bool userBendsA = false, userBendsB = false;            // their bend indicators
  bool pairSegmentsMain = false, pairSegmentsPreview = false;
  bool pairMidpointsMain = false, pairMidpointsPreview = false;
  bool limbRaysMain = false, limbRaysPreview = false;
  bool mainTrail = false, userChainPreview = false;
  bool referenceTrail = false, referenceTrailBends = false;
  bool comparisonA = false, comparisonB = false;          // the reference comparison subjects
  bool comparisonBendsA = false, comparisonBendsB = false;
  bool referenceChainA = false, referenceChainB = false;  // local flag only
  friend bool operator==(const OverlayVisibility&, const OverlayVisibility&) = default;
};

class StudioController {
 public:
  // ---- collaborators (set by the studio's initialisation; never null while in use) ----
  StudioObjectList* objectList = nullptr;
  ViewportCamera* mainView = nullptr;
  RecordCatalog* firstList = nullptr;
  RecordCatalog* secondList = nullptr;
  RecordDetailPanel* detailPanel1 = nullptr;  // the first list's pick
  RecordDetailPanel* detailPanel2 = nullptr;  // the second list's
  RecordDetailPanel* detailPanel3 = nullptr;  // the second list's
  std::array<DiagramHoverTarget*, 3> diagrams{};  // body, first hand, second hand
  // Starts a routine on the owner panel.
  std::function<void(engine::IEnumerator)> startRoutine;
  // Whether the joint set-up has entries on a side (true: side 1); a second-list pick of a side
  // without entries only clears the pick.
  std::function<bool(bool side)> hasSideEntries;

  // ---- guide preview state (filled by the joint set-up and guide preview) ----
  ConfigEditorModel* configEditor = nullptr;
  ViewportCamera* previewView = nullptr;
  // The solver data of the character definition copy the preview solves with; null: none yet.
  std::shared_ptr<SolverDataC> definitionData;
  bool previewDirty = false;
  std::int32_t mode = 0;
  bool userChainSubjectA = false;      // the user's chain subject A exists
  bool referenceTrailSubject = false;  // the reference trail subject exists
  bool avatarToggleOn = false;
  // Shows and hides the overlays (the view library's line sets).
  std::function<void(const OverlayVisibility&)> showOverlays;

  // ---- the overlays' lines (StudioControllerOverlays.cpp) ----
  // The overlay a line list is for, named by its visibility role.
  using OverlayRole = bool OverlayVisibility::*;
  using OverlayLineList = std::vector<std::vector<engine::Vector3>>;
  // How wide an overlay draws: factor x the view's line width, or x its line set's world scale.
  struct OverlayWidth {
    bool byObjectScale = false;
    float factor = 1.0f;
    friend bool operator==(const OverlayWidth&, const OverlayWidth&) = default;
  };
  // Draws one overlay's lines (points in its view character's root space); the lists are the
  // controller's scratch, valid during the call.
  std::function<void(OverlayRole, std::span<const std::vector<engine::Vector3>>, OverlayWidth)> drawOverlay;
  // A view's character as the overlays see it: its bones in bone order and the root whose space
  // the lines are in (null: nothing is drawn for that view).
  struct OverlayCharacter {
    std::function<std::span<const engine::Ref<engine::Transform>>()> bones;
    std::function<const engine::Transform*()> root;
  };
  OverlayCharacter mainCharacter;
  OverlayCharacter previewCharacter;
  // Shown outside the reference comparison; enabled in the shape step while clip 1 can play.
  engine::VisualElement* avatarToggle = nullptr;
  // The built-in clip whose character the shape step compares with.
  static constexpr std::int32_t kReferenceClip = 1;

  // The editor's settings changed: its values go into the definition copy's solver data and the
  // preview solver (or, without a copy, the preview is marked for a rebuild); overlays refresh.
  void ApplySettingsToViews();
  // Decides every overlay's visibility from the step, the editor and the subjects; both views
  // redraw.
  void RefreshOverlays();
  static OverlayVisibility OverlaysFor(std::int32_t mode, ConfigEditorModel& editor, bool userChainSubjectA,
                                       bool referenceTrailSubject, bool avatarToggleOn);

  // ---- steps ----
  struct StepTab {
    bool selected = false;
    bool done = false;
    std::string caption;
  };
  std::vector<std::string> stepNames;        // one per step
  std::vector<std::string> stepReportNames;  // one per step
  std::string runValue;                      // added to step-change reports
  bool freeNavigation = false;               // no tab is marked done
  // Switches to step n: progress grows to n, the tabs follow, the pick and selection clear, the
  // overlays refresh.
  void SetMode(std::int32_t n);
  // The current step again does nothing; another reports (16, 1), then SetMode(n).
  void SetModeWithReport(std::int32_t n, const std::string& text);
  void PreviousMode();
  void NextMode();
  // Tab i is selected when i = n, done when i was passed (i < progress, i != n) without free
  // navigation; a done tab shows its step name, the others "<i + 1>. <name>".
  void UpdateModeTabs(std::int32_t n);
  const std::vector<StepTab>& Tabs() const { return tabs_; }
  std::int32_t Progress() const { return progress_; }

  // ---- the steps' elements (StudioControllerStepViews.cpp); every one may be missing ----
  struct StepViews {
    std::vector<engine::VisualElement*> panels;  // one per step: only the current one shows
    engine::VisualElement* tabContainer = nullptr;  // its children are the step tabs
    engine::TextElement* heading = nullptr;
    std::vector<std::string> headings;  // one per step
    engine::TextElement* stepText = nullptr;  // shows the step's name
    engine::VisualElement* objectListContainer = nullptr;  // shown in steps without a clip
    engine::ScrollView* objectListScroll = nullptr;
    engine::VisualElement* clipArea = nullptr;  // shown in clip steps
    engine::VisualElement* siblingFirst = nullptr;  // behind siblingSecond in clip steps
    engine::VisualElement* siblingSecond = nullptr;
    engine::VisualElement* laterSteps = nullptr;     // every step but step 0
    engine::VisualElement* hiddenInStep4 = nullptr;  // every step but step 4
    engine::VisualElement* step4Only = nullptr;      // step 4, or every step with free navigation
    engine::VisualElement* clipHint = nullptr;       // hidden on every step change
    engine::VisualElement* pairHints = nullptr;      // step 4 with its clip: one hint per arm
    engine::TextElement* title = nullptr;  // the record list's title in steps 0 and 3
  };
  StepViews stepViews;
  std::string firstListTitle;   // the title in step 0
  std::string secondListTitle;  // the title in step 3
  // The title of step n: the first list's in step 0, the second's in step 3, else a fixed text.
  std::string TitleOf(std::int32_t n) const;
  void UpdateTitle();
  // The set-up list changed: its settings go into the definition copy's solver data and the
  // preview solver; without a copy the preview is marked for a rebuild.
  std::function<void(SolverDataC&)> listPanelApplyTo;
  void ApplyListPanelSettings();
  std::vector<std::int32_t> stepClips;  // the clip entry of each step (0: none)
  std::int32_t clipEntry = 0;
  // Whether built-in clip c can be played; how many entries a joint type's slot holds.
  std::function<bool(std::int32_t clip)> isClipAvailable;
  std::function<std::size_t(std::int32_t jointType)> jointEntryCount;
  // What a step change asks of the clip set and the preview (binding the clip's character,
  // sampling it at time 0, building the preview character, posing the preview).
  std::function<void(std::int32_t step, std::int32_t clip)> prepareStep;
  // The object list's scroll offset, saved when a clip step is entered and restored after it.
  engine::Vector2 savedListScroll;

  // ---- joint set-up (StudioControllerJointSetup.cpp) ----
  // What the definition is made from, the definition rebuilt from it, and the node hierarchy (one
  // parent per node, -1 for a root).
  std::shared_ptr<SkeletonDefinitionA> definitionSource;
  std::shared_ptr<SkeletonDefinitionA> currentDefinition;
  std::vector<std::int32_t> hierarchy;
  const JointChoiceTable* builderInput = nullptr;  // the finger branches the user picked
  // The last set-up build: its messages, joint chains and whether the trunk was found.
  JointLabelList jointLabels;
  DiagramChains jointChains;
  bool setupValid = false;
  // The diagrams on their elements, the skeleton options, the side warning (each may be missing).
  std::array<PropertyRowsPanel*, 3> diagramPanels{};
  const SkeletonOptions* skeletonOptions = nullptr;
  engine::TextElement* sideWarning = nullptr;
  // The set-up list's rows, the hint control's (text, error) rows, the second list's hints by
  // record (none: no hint), the texts the current clip adds to the hints.
  std::function<void(const DiagramChains&)> setListRows;
  std::function<void(const std::vector<JointLabelList::Row>&)> setHintRows;
  std::function<void(const std::vector<std::optional<std::string>>&)> setSecondListHints;
  std::vector<std::string> clipTexts;
  // One corrected local matrix per node, from the last set-up stage.
  std::vector<engine::Matrix4x4> localMatrices;
  // Rebuilds the definition from its source and the picks, shows the set-up everywhere and
  // refreshes the marks, the set-up stage and the guide preview.
  void RebuildJointSetup();
  // The marked objects of the step, the set-up stage's local matrices and hints, the main view's
  // pose and the guide preview.
  void RefreshJointMarks();
  // Whether the current definition's slot of joint type 4 (side true) or 5 has entries; of any
  // joint type.
  bool HasSideEntries(bool side) const;
  bool HasJointEntries(std::int32_t jointType) const;
  // The joint types the set-up needs, each with its keypoints; a keypoint's display name; the
  // character's name the summary gives.
  std::vector<SetupReportText::RequiredJoint> requiredJoints;
  std::function<std::string(std::int32_t keypoint)> keypointDisplayName;
  std::string avatarName;
  // The summary of what the current definition still misses (the picks of both lists count as
  // assigned); none when every required joint type has entries or there is no definition.
  std::optional<std::string> BuildSetupReport() const;
  // A copy of the options made through their JSON text (nothing is shared with the source).
  static SkeletonOptions CopySkeletonOptions(const SkeletonOptions& options);
  // The JSON text of a copy of the current definition (its slots and solver data; the copy takes
  // copied options) whose solver data the set-up list (applyListPanel, when given) and then the
  // editor write; empty without a definition.
  std::string ExportDefinitionJson(const std::function<void(SolverDataC&)>& applyListPanel) const;

  // ---- the preview view's focus, pose and options (StudioControllerPreview.cpp) ----
  // Two targets this close (squared distance) are the same: the user has not moved the view.
  static constexpr float kSameFocusSq = 1e-10f;
  // The focus rule: while the preview view still turns around the last focus point, only its
  // target moves to the box's centre (the user's zoom stays); otherwise the box is framed. The
  // centre is remembered as the new focus point.
  void FocusPreview(engine::Vector3 centre, engine::Vector3 size);
  const std::optional<engine::Vector3>& RememberedFocus() const { return rememberedFocus_; }
  // Whether bone lies in the list and is there.
  static bool HasBone(std::span<const engine::Ref<engine::Transform>> bones, std::int32_t bone);
  // The preview figure's bone the body rows hold for the left (true) or right hand; -1 when the
  // row holds none.
  std::function<std::int32_t(bool left)> handRowBone;
  // The chains of the two hands (left, right) whose lengths the hand reference points take: the
  // hand and its middle finger's second and third bones.
  std::array<std::array<std::int32_t, 3>, 2> handChains{SkeletonDefinition::LeftHandChain,
                                                         SkeletonDefinition::RightHandChain};
  // Frames (by the focus rule) the preview figure's hand that the body rows hold: the box of the
  // hand bone and the bone above it, grown over every bone below the hand (its fingers); nothing
  // when the row holds no bone or the hand has no parent.
  void FocusPreviewOnHand(bool left);
  void FocusPreviewOnLeftHand() { FocusPreviewOnHand(true); }
  void FocusPreviewOnRightHand() { FocusPreviewOnHand(false); }
  // Frames the box of the preview bones of the last two entries of the joint type's slot, grown
  // over the bones of the extra joint types' entries; nothing with fewer than two entries.
  void FocusPreviewOnLimb(std::int32_t jointType, std::span<const std::int32_t> extraJointTypes);
  std::vector<std::int32_t> limbFocusExtrasA;  // with joint type 4
  std::vector<std::int32_t> limbFocusExtrasB;  // with joint type 5
  void FocusPreviewOnLimbA() { FocusPreviewOnLimb(4, limbFocusExtrasA); }
  void FocusPreviewOnLimbB() { FocusPreviewOnLimb(5, limbFocusExtrasB); }
  // Turns the main view: 90 degrees when flag is set, else 180.
  static constexpr float kSideViewAngle = 90.0f;
  static constexpr float kFrontViewAngle = 180.0f;
  std::function<void(float degrees)> setMainViewAngle;
  void SetMainViewAngle(bool flag);

  // ---- the preview view's objects (StudioControllerGuides.cpp) ----
  enum class PreviewObjects { None, Instance, AvatarAndInstance };
  // Whether the clip's instance exists (made when it is missing).
  std::function<bool(std::int32_t clip)> ensureClipInstance;
  std::function<void(PreviewObjects)> showPreviewObjects;
  // The preview shows the current clip's instance alone outside the shape step (or while clip 1
  // cannot play), the main avatar beside it in the shape step while the avatar toggle is on, and
  // nothing without an instance.
  void ShowPreviewObjects();
  void ShowPreviewObjectsAndRefresh();
  // Nothing selected, the trails reset, the guides off (the overlays refresh).
  void ClearSelectionAndRefresh();
  // Bone i of the main avatar takes the local position and rotation of bone i of the preview
  // view's character, for the bones both have. Allocates nothing once the scratch lists grew.
  void CopyReferencePose(std::span<const engine::Ref<engine::Transform>> mainBones);
  // The preview view binds a copy of the current definition carrying copied options, the solver
  // data written by the set-up list (applyListPanel, when given) and then the editor, with its
  // chain stage switched on; when binding fails the preview is posed from the set-up's local
  // matrices instead. Returns whether the binding held; nothing (false) without a definition. A
  // binding that held makes the copy's solver data the one later edits go into (definitionData);
  // one that failed clears it.
  bool ApplyOptionsToReference(const std::function<void(SolverDataC&)>& applyListPanel);

  // ---- guide preview (StudioControllerGuide.cpp) ----
  // The editor on its document, when there is one: it then follows the subjects too.
  ConfigEditorPanel* configPanel = nullptr;
  // The reference character's trunk subject (the editor's secondary subject); null: not built.
  const ScaledValueRef* referenceSubject = nullptr;
  GuidePreview guide;
  // The user's trunk chain passes paired with the editor's primary copy (A: main view, B: preview).
  ScaledValueRef userSubjectA;
  ScaledValueRef userSubjectB;
  // Derives the guide preview from the set-up (one parent and one local matrix per node, the
  // chains by joint type), hands the subjects to the editor and refreshes the overlays. Without a
  // valid trunk the user subjects are absent and the editor's shape rows hide.
  void BuildGuidePreview(std::span<const std::int32_t> parents, std::span<const engine::Matrix4x4> locals,
                         const DiagramChains& chains);

  // ---- guides on the views (StudioControllerGuides.cpp) ----
  // The built-in clip's character in the main view (A) and the preview view (B), once built.
  SceneCharacterObject* referenceObjectA = nullptr;
  SceneCharacterObject* referenceObjectB = nullptr;
  // Both views back to their own objects and framing.
  std::function<void()> showDefaultObjects;
  // The guides show in the shape step while the editor shows the reference (selector off).
  bool AreGuidesShown() const;
  // The views follow AreGuidesShown: not interactive while it holds, the reference objects shown
  // exactly then; on a change (or with force) the reference objects go back to rest and are framed,
  // or the views go back to their own objects, and the main view turns orthographic. The overlays
  // refresh in every case.
  void SetGuidesShown(bool force);
  bool GuidesShown() const { return guidesShown_; }

  // ---- the reference character (StudioControllerReference.cpp) ----
  // Clip 1's rig description as one offset per bone (its point list).
  std::vector<engine::Vector3> referenceRigPoints;
  // Builds what the preview character needs outside the controller (the main avatar, the
  // reference objects A and B over clip 1's rig, the reference bones); false when it cannot.
  std::function<bool()> buildPreviewParts;
  // Rebuilds clip 1's character's IK rig with the editor's offset.
  std::function<void(float offset)> rebuildReferenceIk;
  // The reference character's trunk passes with the editor's secondary copy: the editor's
  // secondary subject and the trail subject (empty until the preview character is built), the
  // passes of objects A and B with their subjects, and the comparison subjects (the passes with a
  // profile fitted from the secondary copy to the reference's measures).
  ScaledValueRef referenceSubjectValue;
  ScaledValueRef referenceTrailSubjectValue;
  std::shared_ptr<ChainPassShape> referencePassA;
  std::shared_ptr<ChainPassShape> referencePassB;
  ScaledValueRef referenceChainSubjectA;
  ScaledValueRef referenceChainSubjectB;
  ScaledValueRef comparisonSubjectA;
  ScaledValueRef comparisonSubjectB;
  // The reference bones of clip 1's character and the transform they are measured in (the
  // reference trail's bend dots).
  OverlayCharacter referenceCharacter;
  // The bones of the static trunk chain the anchor splits at (bone 5, the last spine bone), and
  // the hands' bones whose span turns the pass across the body.
  static constexpr std::int32_t kTrunkAnchor = 4;
  static constexpr std::int32_t kLeftHandBone = 31;
  static constexpr std::int32_t kRightHandBone = 12;
  // The marker scale of the reference's bend dots.
  static constexpr float kReferenceBendScale = 0.37f;
  // Once, the first time the shape step needs it: the parts, the reference and trail subjects
  // (the editor's secondary subject follows), then the fit. Nothing when the parts cannot be built.
  void BuildPreviewCharacter();
  bool PreviewCharacterBuilt() const { return referenceTrailSubject; }
  // The trunk chain pass of a character: its static trunk chain's bones in the root's space,
  // split at kTrunkAnchor, across from the left hand to the right; null when a bone is missing.
  static std::shared_ptr<ChainPassShape> MakeTrunkChainPass(std::span<const engine::Ref<engine::Transform>> bones,
                                                            const engine::Transform& root);
  // Of reference object A; null without it.
  std::shared_ptr<ChainPassShape> MakeTrunkChainPass() const;
  // Clip 1's offsets with the spine (bones 2-5) times scale X and the neck and head (6-8) times
  // scale Y go to both reference objects; their passes are made anew, the editor shows the
  // measures (reference subject's, pass A's) and the overlays refresh. Nothing before the build.
  void FitReferenceCharacters();
  // The editor's offset changed.
  void RebuildReferenceIk();
  // The two hand records of a character (left: hand 31 to the middle finger's bones 39, 40;
  // right: 12, 20, 21), each as long as its hand chain in the root's space; none when a bone is
  // missing.
  std::vector<BendIndicator> MakeHandReferencePoints(std::span<const engine::Ref<engine::Transform>> bones,
                                                     const engine::Transform& root) const;
  // The same into a list the caller keeps (cleared; its capacity is reused).
  void MakeHandReferencePoints(std::span<const engine::Ref<engine::Transform>> bones, const engine::Transform& root,
                               std::vector<BendIndicator>& out) const;

  // ---- presses and menus (StudioControllerPointer.cpp) ----
  // Areas whose presses keep the selection: the report area, both record lists, the detail panels,
  // the diagrams, the playback bar and the hint control.
  std::vector<const engine::VisualElement*> selectionKeepers;
  // A press on the page content: outside every keeper it deselects the object.
  void OnPageContentPointerDown(const engine::VisualElement* target);
  // The names of the values a record can take (index = value).
  std::vector<std::string> valueNames;
  // Opens the value menu of a record (its candidates and current value; -1 none) beside element
  // (5 units right of its right edge's midpoint) through menus; choosing calls apply with the value
  // (-1: clear). Returns the menu element.
  engine::VisualElement* OpenValueMenu(std::span<const std::int32_t> candidates, std::int32_t current,
                                       engine::VisualElement& element, ContextMenuPanel& menus,
                                       std::function<void(std::int32_t)> apply) const;
  // The values of a step for its report: step 0 and 3 the first and second list's records with
  // their objects, other steps the named toggles under the step's panel with their values.
  using StepValues = std::map<std::string, std::variant<std::int32_t, bool>>;
  StepValues CollectStepValues(std::int32_t step, engine::VisualElement* stepPanel) const;
  // Which of a step's values its report keeps (by name); a step without a rule keeps them all.
  std::vector<std::function<bool(const std::string& name)>> stepValueRules;
  // For each step (in the order of the step panels) its kept values, under the step's report name;
  // a step with none adds nothing.
  void FillStepValues(std::map<std::string, StepValues>& payload) const;

  // ---- clip preview (StudioControllerClip.cpp) ----
  ui::PlaybackBar* playbackBar = nullptr;
  // The current clip's length in seconds (the clip set's; 0 without a clip).
  std::function<float()> clipDuration;
  // Clears the preview character's chain and spring stages (each only when present) and applies
  // the configuration again, so that no solver history crosses a jump in clip time.
  std::function<void()> clearPreviewStages;
  float clipTime = 0.0f;
  static constexpr float kClipFramesPerSecond = 60.0f;
  static constexpr std::int32_t kStartFrame = 238;
  static constexpr std::int32_t kStepFrameKinds = 10;
  // The user moved the playback bar to fraction x: a clip of some length goes to that time (one of
  // length 0 keeps its time); the solver history and the trails reset.
  void SeekToFraction(float x);
  // Clip time frame / 60, the bar paused there (at its end for a clip of length 0); resets as above.
  void SeekToFrame(std::int32_t frame);
  // The frame of a guided step kind 0..9; another kind throws std::invalid_argument naming it, and
  // nothing changes.
  void SeekToStepFrame(std::int32_t kind);
  void SeekToStartFrame() { SeekToFrame(kStartFrame); }
  static std::int32_t StepFrame(std::int32_t kind, bool optionCFlag);
  void ResetPreviewStages();

  // ---- trails (StudioControllerTrails.cpp) ----
  // One point list per limb tuple: the main avatar's and the reference character's, each at most
  // MainStudioPanel::kMaxTrailPoints long.
  std::vector<std::vector<engine::Vector3>> mainTrails;
  std::vector<std::vector<engine::Vector3>> referenceTrails;
  // Draws the trails of two or more points (main, reference) at three times the view's width.
  std::function<void(std::span<const std::vector<engine::Vector3>>, std::span<const std::vector<engine::Vector3>>)>
      drawTrailLines;

  // ---- the preview avatar's overlays (StudioControllerAvatarOverlays.cpp) ----
  using AvatarPolyline = std::vector<engine::Vector3>;
  using MarkerPair = std::array<ChainMarkerRecord, 2>;
  // The marker length every joint-marker drawing is given; the strokes are 0.3 of it.
  static constexpr float kMarkerLength = 0.37f;
  static constexpr float kMarkerStrokeFactor = 0.3f;
  // One keypoint list per joint chain of the set-up (sample = the avatar's bone index), in joint
  // type order; empty while the set-up is invalid.
  std::vector<std::vector<KeypointSample>> avatarChainTable;
  // The bone runs the chain lines go through, one per chain of the table.
  std::vector<std::vector<std::int32_t>> avatarChains;
  // The end markers of the table's first two chains; none with fewer than two chains or no pose.
  std::optional<MarkerPair> avatarMarkerPair;
  // First layer: each chain's first bone; second layer: each chain's last bone.
  std::vector<std::int32_t> avatarLayerA;
  std::vector<std::int32_t> avatarLayerB;

  // The records of the table's first two chains (each its own reference) over world matrices.
  static std::optional<MarkerPair> MakeMarkerPair(ChainGeometry::Matrices world,
                                                  std::span<const std::vector<KeypointSample>> table);
  // The drawers fill the first n lines of out and return n; out never shrinks, so its lines keep
  // their capacity from frame to frame.
  // Per record: one stroke from its end bone along its direction turned back into world space,
  // kMarkerStrokeFactor x length long. Points are in the root's space (rootInverse: world -> root).
  static std::size_t DrawJointMarkers(std::vector<AvatarPolyline>& out, ChainGeometry::Matrices world,
                               const engine::Matrix4x4& rootInverse, const MarkerPair& pair, float length);
  // One polyline per bone run, through the bones' positions.
  static std::size_t DrawChains(std::vector<AvatarPolyline>& out, ChainGeometry::Matrices world,
                         const engine::Matrix4x4& rootInverse, std::span<const std::vector<std::int32_t>> chains);
  // Layers A and B: one polyline through the layer's bones. Layer C: each chain's span, from its
  // first to its last bone. Bones outside the matrices are skipped.
  static std::size_t DrawLayerA(std::vector<AvatarPolyline>& out, ChainGeometry::Matrices world,
                         const engine::Matrix4x4& rootInverse, std::span<const std::int32_t> layer);
  static std::size_t DrawLayerB(std::vector<AvatarPolyline>& out, ChainGeometry::Matrices world,
                         const engine::Matrix4x4& rootInverse, std::span<const std::int32_t> layer);
  static std::size_t DrawLayerC(std::vector<AvatarPolyline>& out, ChainGeometry::Matrices world,
                         const engine::Matrix4x4& rootInverse, std::span<const std::vector<std::int32_t>> chains);
  // Rebuilds the chain table, chains, layers and (given the pose's world matrices) the marker pair
  // from the joint set-up, then refreshes the overlays.
  void BuildAvatarOverlays(ChainGeometry::Matrices world);
  // The marker pair of the current pose; nothing without a pair.
  void UpdateMarkerPair(ChainGeometry::Matrices world);
  // Whether user chain subject B exists (the preview solves the user's set-up).
  bool userChainSubjectB = false;
  // Per frame while a clip plays: point i of each list is the first bone of limb tuple i (the main
  // avatar's in the main reference space, the reference character's in the preview root's space).
  void RecordTrails(std::span<const engine::Vector3> mainPoints, std::span<const engine::Vector3> referencePoints);
  void DrawTrails();
  // Empties every trail; then draws them when user chain subject B exists.
  void ResetTrails();

  // The avatar tab's reference figure for one frame of its clip: the reference trail's outline and
  // hand dots drawn anew while the trail shows (nothing otherwise).
  void DrawReferenceFigure();
  // The built-in character on screen took a new pose: the trunk passes of reference objects A and
  // B follow their bones, and the overlays refresh.
  void FollowReferencePose();
  // One frame of a playing clip on the avatar tab: the reference trail subject's trunk follows the
  // reference character, the first bone of each limb tuple adds a point to its trail on the main
  // avatar (in its root's space) and on the preview's figure (in the preview root's space), and
  // the trails draw. Nothing is recorded for a figure without a root.
  void FollowPlayback();

  // ---- trunk rotations (StudioControllerTrails.cpp) ----
  // The static trunk chain: the bone numbers 1 to 8, ending at the head.
  static constexpr std::array<std::int32_t, 8> kTrunkChain{1, 2, 3, 4, 5, 6, 7, 8};
  // Per frame while a clip plays: the reference trail subject's chain pass follows the reference
  // character's trunk (its bones in the reference transform's space). Allocates nothing once the
  // scratch lists have grown. Nothing when a trunk bone is missing.
  void ApplyTrunkRotations(ChainPassData& pass, std::span<const engine::Ref<engine::Transform>> referenceBones,
                           const engine::Transform& referenceTransform);

  // ---- hover ----
  // Stores and pushes a hover triple (object, first-list record, second-list record) to every
  // widget, in a fixed order; nothing when it equals the stored one.
  void SyncHover(std::int32_t object, std::int32_t firstRecord, std::int32_t secondRecord);
  void HoverObject(std::int32_t object, bool latch);
  void HoverFirstRecord(std::int32_t record);
  void HoverSecondRecord(std::int32_t record);
  // Once per frame: the row under the pointer, else the main view's object under it; hovers it,
  // or clears a latched hover when nothing is under the pointer.
  void PollHover();
  std::int32_t HoveredObject() const { return hoveredObject_; }
  // Whether the view element shows the pick marker (an object under the pointer in the view).
  bool ViewMarkerOn() const { return viewMarker_; }

  // ---- selection and activation ----
  void SelectObject(std::int32_t object);
  void DeselectObject();
  // With a pick: reports (16, 1), assigns the object to the picked record, deselects. Otherwise
  // selects the object.
  void SelectObjectWithReport(std::int32_t object, const std::string& text);
  // Reports (16, 8) (the record name, or null when no record holds the object) and focuses the
  // main view on the object; a negative object only deselects.
  void ActivateObject(std::int32_t object, const std::string& text1, const std::string& text2);

  // ---- picks ----
  struct Pick {
    RecordCatalog* list = nullptr;
    std::int32_t index = -1;
  };
  // Picks record index of list, or clears the pick when it is already picked.
  void PickRecord(RecordCatalog& list, std::int32_t index);
  void PickOrActivateRecord(RecordCatalog& list, std::int32_t index, const std::string& listText);
  void ClearPick();
  const std::optional<Pick>& ActivePick() const { return pick_; }
  // The pick caption's text while a pick is active.
  const std::optional<std::string>& PickCaption() const { return caption_; }
  // The element that shows the pick caption while a record waits for its object (null: none).
  engine::TextElement* pickCaption = nullptr;
  // The caption of record index of list: its display name between the two caption texts, shown
  // in the caption element; HidePickCaption hides the element and forgets the text.
  void ShowPickCaption(const RecordCatalog& list, std::int32_t index);
  void HidePickCaption();
  // The first list's assignments overwritten by the second list's.
  std::map<std::int32_t, std::int32_t> CollectPickedIds() const;

 private:
  std::int32_t hoveredObject_ = -1;
  std::int32_t hoveredFirst_ = -1;
  std::int32_t hoveredSecond_ = -1;
  bool hoverLatch_ = false;
  bool viewMarker_ = false;
  std::optional<Pick> pick_;
  std::optional<std::string> caption_;
  // The elements' part of a step change (before the overlays refresh).
  void ApplyStepViews(std::int32_t n, std::int32_t clip);
  void ApplyTabViews();

  std::int32_t progress_ = 0;
  bool guidesShown_ = false;
  std::vector<StepTab> tabs_;
  std::vector<std::vector<engine::Vector3>> mainTrailLines_;
  std::vector<std::vector<engine::Vector3>> referenceTrailLines_;
  std::vector<engine::Vector3> mainTrailPoints_;
  std::vector<engine::Vector3> referenceTrailPoints_;
  // The limb tuples' first bones of one figure in its root's space, into points (emptied first).
  void LimbTuplePoints(const OverlayCharacter& character, std::vector<engine::Vector3>& points) const;
  std::vector<engine::Vector3> trunkPoints_;
  std::vector<engine::Quaternion> trunkRotations_;
  std::optional<engine::Vector3> rememberedFocus_;
  std::vector<engine::Vector3> posePositions_;
  std::vector<engine::Quaternion> poseRotations_;
  // The refresh's line lists, one per kind so that each keeps the size and capacity of its kind
  // and a warm refresh allocates nothing; the hand records, bone list and fitted profile likewise.
  OverlayLineList outlineLines_;
  OverlayLineList dotLines_;
  OverlayLineList pairLines_;
  OverlayLineList midpointLines_;
  OverlayLineList rayLines_;
  std::vector<BendIndicator> handPoints_;
  std::vector<engine::Ref<engine::Transform>> referenceBones_;
  ProfileCurveSet comparisonProfile_;
  // The editor's subjects: the user's trunk (when set up) and the reference's (when built).
  void HandSubjectsToEditor();
  std::vector<engine::Ref<engine::Transform>> focusSet_;
  // The line steps of RefreshOverlays: the reference comparison (in it), the user's chains and bend
  // dots (when a), the reference trail (when h), the guide lines each visible role asks for.
  void DrawOverlayLines(const OverlayVisibility& v, bool a, bool comparison, bool h);
  // Whether the reference trail shows (h), and its outline and hand dots drawn.
  bool ReferenceTrailShown() const;
  void DrawReferenceTrailLines();
  void DrawChainOutline(OverlayRole role, const ChainPassData& chain, const ProfileCurveSet& profile);
  // The hand bend dots of a reference character, twice the chain's margin wide.
  void DrawHandDots(OverlayRole role, std::span<const engine::Ref<engine::Transform>> bones,
                    const engine::Transform* root, const ChainPassData& chain, const ProfileCurveSet& profile);
  // A copy of the current definition with copied options whose solver data the set-up list (when
  // given) and then the editor wrote; null without a definition.
  std::shared_ptr<SkeletonDefinitionA> MakeDefinitionCopy(const std::function<void(SolverDataC&)>& applyListPanel) const;
};

}  // namespace appweave
