// The studio opening's state object on the real studio editor document: a step change samples the
// step's clip, poses the preview from the set-up, brings both views back to their own objects and
// leaves the weights section and the finger rows' hints as the set-up says; on the generated
// humanoid, the frame after a body-shape change binds the preview to a definition carrying the new
// profile and copies the preview's solved pose onto the joint view's figure.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/avatar/AvatarComponent.h"
#include "app/avatar/BoneHandle.h"
#include "app/avatar/SkeletonDefinition.h"
#include "app/ui/studio/MainStudioPanel.h"
#include "app/avatar/RigSource.h"
#include "app/avatar/SolverHost.h"
#include "app/pose/SolverDataC.h"
#include "app/ik/IkStageKinematics.h"
#include "app/solver_gen1/BodySolverA.h"
#include "app/solver_gen1/SkeletonDefinitionA.h"
#include "app/solver_gen1/StageKinematics.h"
#include "app/ui/framework/UiPanelBase.h"
#include "app/ui/studio/ConfigEditorModel.h"
#include "app/ui/studio/MainInitRoutine.h"
#include "app/ui/studio/StudioController.h"
#include "app/ui/studio/StudioOverlayLines.h"
#include "app/ui/studio/StudioPanelTexts.h"
#include "app/ui/studio/data/JointRowTexts.h"
#include "app/ui/studio/data/StudioEditorNames.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/render/RenderPipeline.h"
#include "platform/engine/render/Texture2D.h"
#include "platform/engine/ui/TextElement.h"
#include "app/ui/studio/SceneCharacterObject.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Transform.h"
#include "tests/app/ik/IkTestSupport.h"
#include "tests/app/solver_gen1/Gen1TestRig.h"
#include "tests/app/ui/framework/FrameworkTestSupport.h"
#include "tests/app/ui/studio/StudioViewTestSupport.h"

namespace appweave {
namespace {

namespace N = StudioEditorNames;

constexpr float kTol = 1e-5f;

class EditorHost : public ui::UiPanelBase {};

// Every entry available, one second long; records the samples and the rig description requests.
// Without a character template the studio makes no reference figure.
class RecordingClipSet final : public ClipSet {
 public:
  bool IsAvailable(std::int32_t) override { return true; }
  std::optional<std::string> GetLoadError(std::int32_t) override { return std::nullopt; }
  float GetDuration(std::int32_t) override { return 1.0f; }
  void SamplePose(std::int32_t entry, float time) override { samples.emplace_back(entry, time); }
  const std::vector<std::string>& GetMessages() const override { return messages; }
  void DestroyInstances() override {}
  engine::Ref<engine::GameObject> CharacterTemplate() const override { return characterTemplate; }
  const CharacterParts& GetCharacter(std::int32_t) override { return character; }
  TakeDetails GetRigDescription(std::int32_t entry) override {
    rigRequests.push_back(entry);
    return TakeDetails();
  }
  engine::Ref<engine::Transform> GetInstanceTransform(std::int32_t) override { return instance; }
  void ReadInstanceBones(std::int32_t entry, std::vector<engine::Ref<engine::Transform>>& bones) override {
    instanceBoneRequests.push_back(entry);
    bones = instanceBones;
  }
  std::vector<std::pair<std::int32_t, float>> samples;
  std::vector<engine::Ref<engine::Transform>> instanceBones;
  std::vector<std::int32_t> instanceBoneRequests;
  std::vector<std::string> messages;
  engine::Ref<engine::GameObject> characterTemplate;
  CharacterParts character;
  engine::Ref<engine::Transform> instance;
  std::vector<std::int32_t> rigRequests;
};

class StudioOpeningControllerTest : public ui::test_support::FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    engine::RenderPipeline::SetCameraRenderingEnabled(false);
    host = MakePanelFromFile<EditorHost>(N::kDocument);
    descriptor->Name = "Robot";
    Frame();  // the panel's start restarts its routines: an opening starts after it
  }
  void TearDown() override {
    if (opening != nullptr) opening->Abort();
    opening.reset();
    FrameworkTest::TearDown();
  }
  void Open(StudioOpeningOptions options) {
    options.clipSet = clips;
    opening = test_support::RunOpening(host, Find(N::kEditorRoot), std::move(options));
    ASSERT_TRUE(opening->IsOpen());
  }
  // Opens on the generated humanoid with its solver bound, both views building their own.
  void OpenOnBoundHumanoid();
  // Each finger row's hint (empty: none), by row name, as its title's tooltip shows it.
  std::vector<std::string> FingerHints() {
    std::vector<std::string> hints;
    const JointRecordCatalog& rows = *opening->JointPanels()->fingerRows;
    for (std::int32_t i = 0; i < rows.RecordCount(); ++i) {
      engine::VisualElement* row = Find(N::kFingerRows).Q(rows.RecordName(i));
      EXPECT_NE(row, nullptr) << rows.RecordName(i);
      if (row == nullptr) continue;
      const std::string& hint = row->Q(JointRowTexts::kTitleElement)->tooltip;
      EXPECT_EQ(row->ClassListContains(JointRowTexts::kHintedClass), !hint.empty()) << rows.RecordName(i);
      hints.push_back(hint);
    }
    return hints;
  }
  bool WeightsShown() {
    return ui::UiPanelBase::IsShown(*Find(N::kEditorRoot).Q(StudioPanelTexts::kWeightsSection));
  }

  engine::Ref<EditorHost> host;
  std::shared_ptr<AvatarDescriptor> descriptor = std::make_shared<AvatarDescriptor>();
  std::shared_ptr<StudioOpenRequest> request = std::make_shared<StudioOpenRequest>();
  std::shared_ptr<RecordingClipSet> clips = std::make_shared<RecordingClipSet>();
  std::shared_ptr<StudioOpening> opening;
  // OpenOnBoundHumanoid: the preview view's humanoid, and the titles of the dialogs shown.
  test_support::HumanoidFixture previewFigure;
  std::vector<std::string> dialogs;
};

TEST_F(StudioOpeningControllerTest, AStepChangePreparesTheStepShowsTheViewsOwnObjectsAndKeepsRowsAndHints) {
  const auto figure = test_support::MakeFigure("Definition");
  descriptor->definition = SkeletonDefinitionA::FromBinding(*figure->rig);
  engine::Object::DestroyImmediate(figure->gameObject());
  Open(test_support::FigureOpeningOptions(descriptor, request));
  StudioController& controller = *opening->Controller();
  const auto& joint = *opening->JointView();
  const auto& preview = *opening->PreviewView();

  // The figure has no arms: every finger row asks for its side's arm; no finger is mapped, so the
  // weights section stays hidden.
  const std::vector<std::string> left(5, "Set up the left arm first");
  const std::vector<std::string> right(5, "Set up the right arm first");
  std::vector<std::string> expected = left;
  expected.insert(expected.end(), right.begin(), right.end());
  EXPECT_EQ(FingerHints(), expected);
  EXPECT_FALSE(WeightsShown());
  // The hints only say what to do first: a hinted row's select button still works.
  EXPECT_TRUE(Find(N::kFingerRows).Q("left-thumb")->Q(JointRowTexts::kSelectElement)->enabledSelf());

  // The user moved both views and displaced the preview's spine.
  opening->JointView()->FrameBounds(engine::Vector3(9, 9, 9), engine::Vector3(1, 1, 1));
  opening->PreviewView()->FrameBounds(engine::Vector3(7, 7, 7), engine::Vector3(1, 1, 1));
  preview.GetBone(1)->SetLocalPositionAndRotation(engine::Vector3(0.2f, 0.7f, 0.1f),
                                                   engine::Quaternion::Euler(0.0f, 0.0f, 30.0f));
  clips->samples.clear();

  opening->ShowTab(3);  // the fourth step, with the whole-body clip (entry 1)
  EXPECT_EQ(controller.mode, 3);
  EXPECT_EQ(controller.clipEntry, 1);
  // The step's clip is sampled at its start.
  ASSERT_EQ(clips->samples.size(), 1u);
  EXPECT_EQ(clips->samples[0], (std::pair<std::int32_t, float>{1, 0.0f}));
  EXPECT_TRUE(preview.IsActive());
  // The preview is posed from the set-up: the figure's spine is back at 0.5 m above the hips.
  const engine::Vector3 spine = preview.GetBone(1)->localPosition();
  EXPECT_NEAR(spine.x, 0.0f, kTol);
  EXPECT_NEAR(spine.y, 0.5f, kTol);
  EXPECT_NEAR(spine.z, 0.0f, kTol);
  EXPECT_NEAR(preview.GetBone(1)->localRotation().w, 1.0f, kTol);
  // Both views frame their own avatar again; the joint view turns orthographic.
  for (const StudioViewportCamera* view : {&joint, &preview}) {
    EXPECT_NEAR((view->FramedBounds().center - view->AvatarBounds().center).magnitude(), 0.0f, kTol);
    EXPECT_NEAR((view->GetPivot() - view->AvatarBounds().center).magnitude(), 0.0f, kTol);
  }
  EXPECT_TRUE(joint.IsOrthographic());
  EXPECT_FALSE(preview.IsOrthographic());
  // The rows and hints are those of the set-up, unchanged by the step.
  EXPECT_EQ(FingerHints(), expected);
  EXPECT_FALSE(WeightsShown());
}

// A humanoid avatar whose solver host is set up and bound to the layout's definition.
struct BoundHumanoid {
  test_support::RiggedAvatar rigged;
  engine::Ref<AvatarComponent> avatar;
};

BoundHumanoid MakeBoundHumanoid() {
  BoundHumanoid made{test_support::MakeRiggedAvatar(), {}};
  auto aliases = BodySolverGen1Seam::Get().CreateBoneNameAliasTable(*made.rigged.rig);
  const auto definition =
      test_support::LayoutDefinition(*made.rigged.rig, dynamic_cast<BoneNameAliasTable&>(*aliases));
  auto solver = std::make_shared<SolverHost>();
  solver->Setup(definition, made.rigged.rig);
  solver->BindRig(std::make_shared<RigSource>(engine::Ref<SkeletonPose>{}, made.rigged.rig, aliases));
  made.avatar = made.rigged.humanoid.avatar->AddComponent<AvatarComponent>();
  made.avatar->rig = made.rigged.rig;
  made.avatar->solverHost = solver;
  return made;
}

void StudioOpeningControllerTest::OpenOnBoundHumanoid() {
  test_support::InstallGen1Seams();
  {
    const BoundHumanoid source = MakeBoundHumanoid();
    descriptor->definition = std::dynamic_pointer_cast<SkeletonDefinitionA>(source.avatar->solverHost->Definition());
    engine::Object::DestroyImmediate(source.rigged.humanoid.avatar);
  }
  StudioOpeningOptions options = test_support::FigureOpeningOptions(descriptor, request);
  options.buildAvatar = [this](std::int32_t slot) {
    BoundHumanoid made = MakeBoundHumanoid();
    if (slot == 1) previewFigure = made.rigged.humanoid;
    return made.avatar;
  };
  // Every dialog is answered with its first button.
  options.showDialog = [this](std::string title, std::string, std::shared_ptr<ui::DialogButton> first,
                              std::shared_ptr<ui::DialogButton>) {
    dialogs.push_back(title);
    first->Pressed = true;
    return engine::IEnumerator();
  };
  Open(std::move(options));
}

// The opening as the playback loop's host, keeping both views' local poses of the moment the loop
// has the preview's pose copied (the avatar step solves the preview again afterwards).
class CopyWatchingHost final : public PlaybackLoopHost {
 public:
  explicit CopyWatchingHost(StudioOpening& opening) : o(opening) {}
  bool StopRequested() const override { return o.StopRequested(); }
  void SyncSelection() override { o.SyncSelection(); }
  bool SelectionActive() const override { return o.SelectionActive(); }
  void ClearSelection() override { o.ClearSelection(); }
  std::int32_t ActiveTab() const override { return o.ActiveTab(); }
  std::int32_t ActiveClipEntry() const override { return o.ActiveClipEntry(); }
  bool IsClipAvailable(std::int32_t entry) override { return o.IsClipAvailable(entry); }
  float ClipDuration(std::int32_t entry) override { return o.ClipDuration(entry); }
  void SampleClip(std::int32_t entry, float time) override { o.SampleClip(entry, time); }
  std::string ClipLoadError(std::int32_t entry) override { return o.ClipLoadError(entry); }
  bool IsCharacterView() override { return o.IsCharacterView(); }
  bool SetupPending() const override { return o.SetupPending(); }
  void SetSetupPending(bool pending) override { o.SetSetupPending(pending); }
  bool RebuildSolverSetup() override {
    ++rebuilds;
    return o.RebuildSolverSetup();
  }
  void SetSetupValid(bool valid) override { o.SetSetupValid(valid); }
  void RefreshOverlays() override { o.RefreshOverlays(); }
  float ClipTime() const override { return o.ClipTime(); }
  void SetClipTime(float time) override { o.SetClipTime(time); }
  bool BarPaused() const override { return o.BarPaused(); }
  void SetBarPosition(float fraction) override { o.SetBarPosition(fraction); }
  void SetBarVisible(bool visible) override { o.SetBarVisible(visible); }
  void DrawClipCharacter(std::int32_t entry) override { o.DrawClipCharacter(entry); }
  bool SolveAvatar(bool avatarTab, float dt) override { return o.SolveAvatar(avatarTab, dt); }
  void MirrorAvatarPose() override {
    o.MirrorAvatarPose();
    o.JointView()->ReadLocalPose(mainPositions, mainRotations);
    o.PreviewView()->ReadLocalPose(previewPositions, previewRotations);
  }
  void DrawAvatarOverlays(bool hold) override { o.DrawAvatarOverlays(hold); }
  void DrawReferenceFigure() override { o.DrawReferenceFigure(); }
  void RecordTrails() override { o.RecordTrails(); }
  void ShowClipMessage(const std::string& text, bool shown) override { o.ShowClipMessage(text, shown); }

  StudioOpening& o;
  int rebuilds = 0;
  std::vector<engine::Vector3> mainPositions, previewPositions;
  std::vector<engine::Quaternion> mainRotations, previewRotations;
};

TEST_F(StudioOpeningControllerTest, TheFrameAfterAShapeChangeBindsThePreviewAndCopiesItsPose) {
  OpenOnBoundHumanoid();
  StudioController& controller = *opening->Controller();
  const auto& joint = *opening->JointView();
  const auto& preview = *opening->PreviewView();
  // The lists start from the layout's assignments: both arms and every finger are set up.
  EXPECT_EQ(FingerHints(), std::vector<std::string>(10));
  EXPECT_TRUE(WeightsShown());

  opening->ShowTab(PlaybackLoop::kAvatarTab);
  CopyWatchingHost loop(*opening);
  constexpr float kDt = 1.0f / 60.0f;
  ASSERT_TRUE(PlaybackLoop::Frame(loop, kDt, false));  // the first frame binds the preview to the set-up
  EXPECT_EQ(loop.rebuilds, 1);
  ASSERT_NE(controller.definitionData, nullptr);
  EXPECT_FALSE(controller.previewDirty);

  // The joint view's figure is bent out of the preview's pose; the body shape is edited.
  joint.GetAvatarJoints()[2]->SetLocalRotation(engine::Quaternion::Euler(0.0f, 0.0f, 40.0f));
  ConfigEditorModel& editor = *opening->Editor();
  editor.PrimaryProfile().Row2.HalfWidth = 0.75f;
  editor.SettingsChanged.Raise();
  loop.mainPositions.clear();
  ASSERT_TRUE(PlaybackLoop::Frame(loop, kDt, false));
  EXPECT_EQ(loop.rebuilds, 1);  // the bound copy took the edit: nothing to rebuild

  // The preview's solver runs on a definition carrying the new half width with its chain stage on.
  const auto* bound = dynamic_cast<const SkeletonDefinitionA*>(preview.Avatar()->solverHost->Definition().get());
  ASSERT_NE(bound, nullptr);
  EXPECT_NE(bound, descriptor->definition.get());
  ASSERT_NE(bound->Data(), nullptr);
  EXPECT_EQ(bound->Data(), controller.definitionData);
  EXPECT_EQ(bound->Data()->Profile->Row2.HalfWidth, 0.75f);
  ASSERT_NE(bound->Data()->ChainStage, nullptr);
  EXPECT_TRUE(bound->Data()->ChainStage->Enabled);
  // The avatar's own definition keeps its profile.
  EXPECT_NE(std::dynamic_pointer_cast<SkeletonDefinitionA>(descriptor->definition)->Data()->Profile->Row2.HalfWidth,
            0.75f);
  // In that frame every joint-view bone took the preview's solved local pose, the bent one too.
  ASSERT_EQ(loop.mainPositions.size(), joint.GetAvatarJoints().size());
  ASSERT_EQ(loop.mainPositions.size(), loop.previewPositions.size());
  for (std::size_t i = 0; i < loop.mainPositions.size(); ++i) {
    EXPECT_EQ(loop.mainPositions[i], loop.previewPositions[i]) << i;
    EXPECT_EQ(loop.mainRotations[i], loop.previewRotations[i]) << i;
  }
}

// The opening's seventeen overlay line sets on the generated humanoid: each under its view's avatar
// root, hidden on the first step; on the body-shape step they show exactly as the state object's
// visibility says (a set shows when one of its roles is on), the main side in the joint view and
// the preview side in the preview (in the avatar's set of the role and in the role's own guide
// set); the limb trails draw into their two sets; closing destroys every one.
class StudioOpeningOverlaysTest : public StudioOpeningControllerTest {};

TEST_F(StudioOpeningOverlaysTest, TheLineSetsFollowTheStepsVisibilityAndCloseWithTheOpening) {
  OpenOnBoundHumanoid();
  StudioController& controller = *opening->Controller();
  ASSERT_NE(opening->OverlayLines(), nullptr);
  const StudioOverlayLines& lines = *opening->OverlayLines();
  using Set = std::array<bool, StudioOverlayLines::kCount>;
  const auto shown = [&lines] {
    Set visible{};
    for (std::size_t i = 0; i < visible.size(); ++i) visible[i] = lines.Set(i)->Root()->activeSelf();
    return visible;
  };

  // Joint view, preview, preview, then (joint, preview) pairs; the joint view's trunk outline, then
  // the preview's five guide sets.
  const bool inJoint[] = {true, false, false, true, false, true, false, true, false,
                          true, false, true, false, false, false, false, false};
  static_assert(std::size(inJoint) == StudioOverlayLines::kCount);
  std::vector<engine::Ref<engine::GameObject>> roots;
  for (std::size_t i = 0; i < StudioOverlayLines::kCount; ++i) {
    const auto& view = inJoint[i] ? *opening->JointView() : *opening->PreviewView();
    EXPECT_EQ(lines.Set(i)->Root()->transform()->parent(), view.AvatarRoot()) << i;
    roots.push_back(lines.Set(i)->Root());
  }
  EXPECT_EQ(shown(), Set{});

  opening->ShowTab(2);
  ConfigEditorModel& editor = *controller.configEditor;
  // The selector on and active, both subject flags without a primary subject; option B's rows on,
  // option C's off; the preview side shown.
  editor.SetSubjects(nullptr, nullptr, true, true);
  editor.SetSelector(true);
  editor.SetActiveFlag(true);
  editor.SetOptionBFlag(true);
  editor.SetOptionCFlag(false);
  editor.SetSelectorOption2(true);
  controller.userChainSubjectA = false;
  controller.RefreshOverlays();
  // Pair segments (sets 6, 7 and the preview's guide set 15) and limb rays (sets 10, 11 and 17),
  // both sides.
  EXPECT_EQ(shown(), (Set{false, false, false, false, false, true, true, false, false, true, true, false, false, false,
                          true, false, true}));

  editor.SetSelectorOption2(false);
  controller.RefreshOverlays();
  EXPECT_EQ(shown(), (Set{false, false, false, false, false, true, false, false, false, true, false, false, false,
                          false, false, false, false}));

  // Back on the first step nothing shows.
  opening->ShowTab(0);
  controller.RefreshOverlays();
  EXPECT_EQ(shown(), Set{});

  // The trails: two main limbs into set 1 (joint view), one reference limb into set 3 (preview),
  // each at three times its view's line width.
  const engine::Vector3 mainA[] = {{0.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 0.0f}};
  const engine::Vector3 mainB[] = {{0.0f, 2.0f, 0.0f}, {1.0f, 2.0f, 0.0f}};
  const engine::Vector3 referenceA[] = {{0.0f, 0.5f, 0.0f}};
  const engine::Vector3 referenceB[] = {{0.0f, 0.5f, 1.0f}};
  controller.RecordTrails(mainA, referenceA);
  controller.RecordTrails(mainB, referenceB);
  controller.DrawTrails();
  const auto& mainPool = lines.Set(0)->Pool();
  ASSERT_EQ(mainPool.size(), 2u);
  EXPECT_EQ(mainPool[1]->positionCount(), 2);
  EXPECT_EQ(mainPool[1]->GetPosition(0), mainA[1]);
  EXPECT_EQ(mainPool[1]->GetPosition(1), mainB[1]);
  EXPECT_NEAR(mainPool[0]->widthMultiplier(), 3.0f * opening->JointView()->GetOverlayLineWidth(), kTol);
  const auto& referencePool = lines.Set(2)->Pool();
  ASSERT_EQ(referencePool.size(), 1u);
  EXPECT_EQ(referencePool[0]->GetPosition(1), referenceB[0]);
  EXPECT_NEAR(referencePool[0]->widthMultiplier(), 3.0f * opening->PreviewView()->GetOverlayLineWidth(), kTol);

  opening->Abort();
  EXPECT_EQ(opening->OverlayLines(), nullptr);
  Frame();  // destroyed objects go at the end of the frame
  for (std::size_t i = 0; i < roots.size(); ++i) EXPECT_FALSE(roots[i]) << i;
}

// The state object's guide lines of the joint view go into its sets over the joint view's avatar,
// in that avatar root's space, and those of the preview into the preview's guide sets, in the
// preview avatar root's space; the preview's avatar sets keep the avatar's own lines. A change of
// the editor's profile selector ends the selection in the joint view.
TEST_F(StudioOpeningOverlaysTest, TheJointViewsGuideSetsTakeTheStateObjectsLines) {
  OpenOnBoundHumanoid();
  StudioController& controller = *opening->Controller();
  const StudioOverlayLines& lines = *opening->OverlayLines();
  opening->ShowTab(2);
  ConfigEditorModel& editor = *controller.configEditor;
  editor.SetSubjects(nullptr, nullptr, true, true);
  editor.SetSelector(true);
  editor.SetActiveFlag(true);
  editor.SetOptionBValue(0.5f);
  editor.SetOptionBFlag(true);
  controller.userChainSubjectA = false;
  controller.RefreshOverlays();
  ASSERT_FALSE(controller.guide.pairSegments.empty());

  const auto& pool = lines.Set(5)->Pool();
  std::size_t enabled = 0;
  for (const auto& line : pool) enabled += line->enabled() ? 1u : 0u;
  EXPECT_EQ(enabled, controller.guide.pairSegments.size());
  const auto& view = *opening->JointView();
  const engine::Transform& root = *view.AvatarRoot();
  const auto [a, b] = controller.guide.pairSegments[0];
  const engine::Vector3 start = root.InverseTransformPoint(view.GetAvatarJoints()[static_cast<std::size_t>(a)]->position());
  EXPECT_NEAR((pool[0]->GetPosition(0) - start).magnitude(), 0.0f, kTol);
  EXPECT_NEAR(pool[0]->widthMultiplier(),
              lines.Set(5)->Root()->transform()->lossyScale().x * controller.guide.pairLengthSum * 0.5f, kTol);
  // The preview's pair-segment set is the avatar's first layer: the guides leave it alone.
  EXPECT_TRUE(lines.Set(6)->Pool().empty());

  // With the preview side on, the preview's pair segments go into its guide set (15th).
  editor.SetSelectorOption2(true);
  controller.RefreshOverlays();
  const auto& previewPool = lines.Set(14)->Pool();
  std::size_t previewEnabled = 0;
  for (const auto& line : previewPool) previewEnabled += line->enabled() ? 1u : 0u;
  EXPECT_EQ(previewEnabled, controller.guide.pairSegments.size());
  const auto& preview = *opening->PreviewView();
  const engine::Vector3 previewStart = preview.AvatarRoot()->InverseTransformPoint(
      preview.GetAvatarJoints()[static_cast<std::size_t>(a)]->position());
  ASSERT_FALSE(previewPool.empty());
  EXPECT_NEAR((previewPool[0]->GetPosition(0) - previewStart).magnitude(), 0.0f, kTol);
  EXPECT_NEAR(previewPool[0]->widthMultiplier(),
              lines.Set(14)->Root()->transform()->lossyScale().x * controller.guide.pairLengthSum * 0.5f, kTol);
  EXPECT_TRUE(lines.Set(6)->Pool().empty());

  controller.SelectObject(3);
  ASSERT_EQ(opening->JointView()->SelectedBone(), 3);
  editor.SelectorChanged.Raise();
  EXPECT_EQ(opening->JointView()->SelectedBone(), -1);
}

// The shape step with the whole-body clip available makes the reference figure once, from the
// clip set's character template and the clip's rig description: reference object A in the joint
// view and B in the preview, with the figure's eight line sets under A's root, B's root and the
// clip's instance; the comparison draws the reference chain outline into A's set. Closing destroys
// the figure.
TEST_F(StudioOpeningOverlaysTest, TheShapeStepMakesTheReferenceFigureOnceFromTheClipsCharacter) {
  test_support::IkRigFixture fixture = test_support::BuildIkRigFixture(1.0f);
  const engine::Ref<engine::GameObject> instance = engine::GameObject::Create("clip instance");
  clips->characterTemplate = fixture.humanoid.avatar;
  clips->instance = instance->transform();
  OpenOnBoundHumanoid();
  StudioController& controller = *opening->Controller();
  const StudioOverlayLines& lines = *opening->OverlayLines();
  for (std::size_t i = StudioOverlayLines::kCount; i < StudioOverlayLines::kSetCount; ++i) {
    EXPECT_EQ(lines.Set(i), nullptr) << i;
  }
  EXPECT_TRUE(clips->rigRequests.empty());

  opening->ShowTab(2);
  EXPECT_EQ(clips->rigRequests, std::vector<std::int32_t>{1});
  ASSERT_TRUE(controller.PreviewCharacterBuilt());
  ASSERT_NE(controller.referenceObjectA, nullptr);
  ASSERT_NE(controller.referenceObjectB, nullptr);
  const engine::Ref<engine::GameObject> objectA = controller.referenceObjectA->Character().Object;
  const engine::Ref<engine::GameObject> objectB = controller.referenceObjectB->Character().Object;
  EXPECT_EQ(objectA->layer(), opening->JointView()->SceneLayer());
  EXPECT_EQ(objectB->layer(), opening->PreviewView()->SceneLayer());
  ASSERT_NE(controller.referencePassA, nullptr);
  // Sets 18-23 alternate between A's root (joint view) and B's (preview); 24 and 25 lie under the
  // clip's instance.
  const engine::Ref<engine::Transform> rootA = controller.referenceObjectA->RootParent();
  const engine::Ref<engine::Transform> rootB = controller.referenceObjectB->RootParent();
  for (std::size_t k = 0; k < StudioOverlayLines::kReferenceCount; ++k) {
    const PolylineSet* set = lines.Set(StudioOverlayLines::kCount + k);
    ASSERT_NE(set, nullptr) << k;
    const engine::Ref<engine::Transform> parent = k >= 6 ? clips->instance : (k % 2 == 0 ? rootA : rootB);
    EXPECT_EQ(set->Root()->transform()->parent(), parent) << k;
  }

  // The comparison with the local flag: the reference chain outline of A (set 20) has the body
  // volume's 34 polylines (24 torso rings, 6 head rings, 4 meridians), shown.
  ConfigEditorModel& editor = *controller.configEditor;
  editor.SetSelector(false);
  editor.SetLocalFlag(true);
  controller.RefreshOverlays();
  const PolylineSet& chainA = *lines.Set(StudioOverlayLines::kCount + 2);
  std::size_t enabled = 0;
  for (const auto& line : chainA.Pool()) enabled += line->enabled() ? 1u : 0u;
  EXPECT_EQ(enabled, 34u);
  EXPECT_TRUE(chainA.Root()->activeSelf());

  // Back and forth: the figure is not made again.
  opening->ShowTab(0);
  opening->ShowTab(2);
  EXPECT_EQ(clips->rigRequests, std::vector<std::int32_t>{1});
  EXPECT_EQ(controller.referenceObjectA->Character().Object, objectA);

  opening->Abort();
  Frame();
  EXPECT_FALSE(objectA);
  EXPECT_FALSE(objectB);
  engine::Object::DestroyImmediate(instance);
  engine::Object::DestroyImmediate(fixture.humanoid.avatar);
}

// The configuration editor's offset re-tunes the whole-body clip character's IK rig; the finger
// tab's two hand buttons frame the hand the body rows hold on the preview's figure: on the
// generated humanoid its left hand (31), forearm (30) and the fifteen left finger bones below the
// hand, or the right side's (12, 11, 13-27).
TEST_F(StudioOpeningControllerTest, TheOffsetRetunesTheClipsIkRigAndTheHandButtonsFrameThePreviewsHand) {
  test_support::IkRigFixture body = test_support::BuildIkRigFixture(1.0f);
  clips->character.Object = body.humanoid.avatar;
  clips->character.Pose = body.pose;
  OpenOnBoundHumanoid();
  StudioController& controller = *opening->Controller();

  controller.configEditor->SetOffset(0.25f);
  EXPECT_EQ(body.rig->GetScale(), 0.25f);

  opening->ShowTab(3);
  engine::VisualElement& fingers = *Find(N::kEditorRoot).Q(N::kTabPagePrefix + std::string("3"));
  struct Case {
    const char* button;
    std::int32_t hand;
    std::int32_t forearm;
    std::span<const std::int32_t> fingerBones;
  };
  const Case cases[] = {{N::kLeftHandFocus, 31, 30, SkeletonDefinition::LeftFingers},
                        {N::kRightHandFocus, 12, 11, SkeletonDefinition::RightFingers}};
  for (const Case& c : cases) {
    engine::ClickEvent event;
    fingers.Q<engine::Button>(c.button)->clickable().Invoke(event);
    std::vector<engine::Ref<engine::Transform>> grown;
    for (const std::int32_t bone : c.fingerBones) grown.push_back(previewFigure.Bone(bone));
    const engine::Bounds box =
        MainStudioPanel::FramingBox(*previewFigure.Bone(c.hand), *previewFigure.Bone(c.forearm), grown);
    ASSERT_TRUE(controller.RememberedFocus().has_value()) << c.button;
    EXPECT_NEAR((*controller.RememberedFocus() - box.center).magnitude(), 0.0f, kTol) << c.button;
    EXPECT_NEAR((opening->PreviewView()->CurrentTarget() - box.center).magnitude(), 0.0f, kTol) << c.button;
  }
  opening->Abort();
  opening.reset();
  engine::Object::DestroyImmediate(body.humanoid.avatar);
}

// While a clip plays on the avatar tab, each frame adds the first bone of every limb tuple to its
// trail: the joint view's trail set draws one line per tuple, as many points as frames, the last
// one the bone's place in the joint view's avatar root now; a held clip adds none.
TEST_F(StudioOpeningOverlaysTest, PlayingTheAvatarTabsClipDrawsTheLimbTrails) {
  OpenOnBoundHumanoid();
  StudioController& controller = *opening->Controller();
  const StudioOverlayLines& lines = *opening->OverlayLines();
  opening->ShowTab(PlaybackLoop::kAvatarTab);
  const std::vector<BendIndicator> tuples = controller.guide.limbTuples;
  ASSERT_EQ(tuples.size(), 2u);  // both arms
  constexpr int kFrames = 3;
  for (int i = 0; i < kFrames; ++i) ASSERT_TRUE(PlaybackLoop::Frame(*opening, 1.0f / 60.0f, false));

  const PolylineSet& trails = *lines.Set(StudioOverlayLines::kMainTrailSet);
  const auto& joint = *opening->JointView();
  std::size_t drawn = 0;
  for (const auto& line : trails.Pool()) {
    if (!line->enabled()) continue;
    ASSERT_LT(drawn, tuples.size());
    EXPECT_EQ(line->positionCount(), kFrames) << drawn;
    const engine::Vector3 now =
        MainStudioPanel::RootLocalPosition(tuples[drawn].a, *joint.AvatarRoot(), joint.GetAvatarJoints());
    EXPECT_NEAR((line->GetPosition(kFrames - 1) - now).magnitude(), 0.0f, kTol) << drawn;
    ++drawn;
  }
  EXPECT_EQ(drawn, tuples.size());
  ASSERT_EQ(controller.mainTrails.size(), tuples.size());

  opening->PauseAtFrame(10);  // held: the trails reset and stay empty
  ASSERT_TRUE(PlaybackLoop::Frame(*opening, 1.0f / 60.0f, false));
  for (const auto& trail : controller.mainTrails) EXPECT_TRUE(trail.empty());
}

// The finger tab's arm buttons frame the preview avatar: the box of the last two bones of the arm's
// joint set-up (hand 31 and forearm 30, or 12 and 11) grown over that hand's fifteen finger bones.
TEST_F(StudioOpeningControllerTest, TheArmButtonsFrameThePreviewAvatarsHandEndAndFingers) {
  OpenOnBoundHumanoid();
  StudioController& controller = *opening->Controller();
  opening->ShowTab(3);
  engine::VisualElement& fingers = *Find(N::kEditorRoot).Q(N::kTabPagePrefix + std::string("3"));
  struct Case {
    const char* button;
    std::int32_t hand;
    std::int32_t forearm;
    std::span<const std::int32_t> fingerBones;
  };
  const Case cases[] = {{N::kLeftArmFocus, 31, 30, SkeletonDefinition::LeftFingers},
                        {N::kRightArmFocus, 12, 11, SkeletonDefinition::RightFingers}};
  for (const Case& c : cases) {
    engine::ClickEvent event;
    fingers.Q<engine::Button>(c.button)->clickable().Invoke(event);
    std::vector<engine::Ref<engine::Transform>> grown;
    for (const std::int32_t bone : c.fingerBones) grown.push_back(previewFigure.Bone(bone));
    const engine::Bounds box =
        MainStudioPanel::FramingBox(*previewFigure.Bone(c.hand), *previewFigure.Bone(c.forearm), grown);
    ASSERT_TRUE(controller.RememberedFocus().has_value()) << c.button;
    EXPECT_NEAR((*controller.RememberedFocus() - box.center).magnitude(), 0.0f, kTol) << c.button;
    EXPECT_NEAR((opening->PreviewView()->CurrentTarget() - box.center).magnitude(), 0.0f, kTol) << c.button;
  }
}

// A set-up without joint links of its own resets its body tab to the automatic mapping of the joint
// view's rig, which finds the humanoid's bones by name: the same bones the layout assigned.
TEST_F(StudioOpeningControllerTest, ABodyTabResetProposesTheAutomaticMappingOfTheJointViewsRig) {
  OpenOnBoundHumanoid();
  JointRecordCatalog& body = *opening->JointPanels()->bodyRows;
  const std::vector<std::int32_t> layout = body.GetAssignments();
  ASSERT_EQ(std::count(layout.begin(), layout.end(), -1), 0);
  for (const std::int32_t bone : layout) body.Unassign(bone);
  ASSERT_EQ(body.GetAssignments(), std::vector<std::int32_t>(layout.size(), -1));

  engine::ClickEvent event;
  Find(N::kEditorRoot).Q<engine::Button>(N::kResetButton)->clickable().Invoke(event);
  Frame();
  EXPECT_EQ(dialogs, std::vector<std::string>{"Reset Body?"});
  EXPECT_EQ(body.GetAssignments(), layout);
}

// With the humanoid's body set up, the shape tab's editor has the trunk-and-head chain as its
// subject: its option rows show, not its empty notice.
TEST_F(StudioOpeningControllerTest, TheShapeTabShowsItsRowsForTheSetUpBody) {
  OpenOnBoundHumanoid();
  opening->ShowTab(PlaybackLoop::kAvatarTab);
  CopyWatchingHost loop(*opening);
  ASSERT_TRUE(PlaybackLoop::Frame(loop, 1.0f / 60.0f, false));
  ASSERT_NE(opening->ConfigPanel(), nullptr);
  const ConfigEditorModel& editor = opening->ConfigPanel()->Model();
  EXPECT_TRUE(editor.ActiveFlag());
  EXPECT_TRUE(editor.HasPrimarySubject());
  EXPECT_FALSE(ui::UiPanelBase::IsShown(Find("cfg-empty")));
}

// A pause at a frame makes the preview's own solver forget its history: its spring stage, run by
// the avatar tab's frames, has not run since.
TEST_F(StudioOpeningControllerTest, APauseAtAFrameClearsThePreviewSolversStageHistory) {
  InstallStageKinematics();
  OpenOnBoundHumanoid();
  opening->ConfigPanel()->Model().SetOptionCFlag(true);  // the spring stage on
  opening->ShowTab(PlaybackLoop::kAvatarTab);
  CopyWatchingHost loop(*opening);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(PlaybackLoop::Frame(loop, 1.0f / 60.0f, false));
  auto* solver = dynamic_cast<BodySolverA*>(&opening->PreviewView()->Avatar()->solverHost->SolverA());
  ASSERT_NE(solver, nullptr);
  ASSERT_NE(solver->SpringStage(), nullptr);
  ASSERT_TRUE(solver->SpringStage()->HasRun());
  // The view clears the stages it has (the spring stage's own flag says so)...
  const SpringStageA* spring = solver->SpringStage();
  opening->PreviewView()->ClearSolverHistory();
  EXPECT_FALSE(spring->HasRun());
  ASSERT_TRUE(PlaybackLoop::Frame(loop, 1.0f / 60.0f, false));
  ASSERT_TRUE(solver->SpringStage()->HasRun());
  // ...and a pause leaves the preview's solver with stages that have not run.
  opening->PauseAtFrame(238);
  EXPECT_FALSE(solver->SpringStage()->HasRun());
  StageKinematicsSeam::Install(nullptr);
}

// An apply without edits keeps the whole joint set-up: every body and finger row's bone, the head
// chain (neck, upper neck and head below the chest) among them, and the next opening's count says
// every row is assigned.
TEST_F(StudioOpeningControllerTest, ApplyWithoutEditsKeepsEveryJointTheHeadChainAmongThem) {
  OpenOnBoundHumanoid();
  const auto definition = std::dynamic_pointer_cast<SkeletonDefinitionA>(descriptor->definition);
  ASSERT_NE(definition, nullptr);
  const auto& count = *Find(N::kEditorRoot).Q<engine::TextElement>(N::kAssignmentCount);
  EXPECT_EQ(count.text(), "14 of 14 assigned");
  const std::vector<std::int32_t> body = opening->JointPanels()->bodyRows->GetAssignments();
  const std::vector<std::int32_t> fingers = opening->JointPanels()->fingerRows->GetAssignments();
  std::vector<std::int32_t> headNodes;
  for (const JointMapEntry& e : definition->GetJointSlot(6)->Entries()) headNodes.push_back(e.nodeIndex);
  ASSERT_EQ(headNodes.size(), 3u);

  opening->Choose(StudioOpening::Choice::Apply);
  Frames(2);
  ASSERT_TRUE(opening->IsClosed());
  ASSERT_TRUE(request->applied);
  std::vector<std::int32_t> applied;
  for (const JointMapEntry& e : definition->GetJointSlot(6)->Entries()) applied.push_back(e.nodeIndex);
  EXPECT_EQ(applied, headNodes);

  StudioOpeningOptions options = test_support::FigureOpeningOptions(descriptor, request);
  options.buildAvatar = [](std::int32_t) { return MakeBoundHumanoid().avatar; };
  Open(std::move(options));
  EXPECT_EQ(opening->JointPanels()->bodyRows->GetAssignments(), body);
  EXPECT_EQ(opening->JointPanels()->fingerRows->GetAssignments(), fingers);
  EXPECT_EQ(count.text(), "14 of 14 assigned");
}

}  // namespace
// On the avatar tab a frame draws the preview avatar's bone runs (set 2) and the two joint markers
// (set 5): each marker a 0.111-long stroke from its chain's end bone, in the avatar root's space.
TEST_F(StudioOpeningOverlaysTest, AnAvatarTabFrameDrawsTheAvatarsChainsAndMarkers) {
  OpenOnBoundHumanoid();
  StudioController& controller = *opening->Controller();
  const StudioOverlayLines& lines = *opening->OverlayLines();
  opening->ShowTab(PlaybackLoop::kAvatarTab);
  ASSERT_TRUE(PlaybackLoop::Frame(*opening, 1.0f / 60.0f, false));

  ASSERT_FALSE(controller.avatarChains.empty());
  ASSERT_TRUE(controller.avatarMarkerPair.has_value());
  std::size_t chainPoints = 0;
  for (const auto& chain : controller.avatarChains) chainPoints += chain.size();
  const auto points = [](const PolylineSet& set) {
    std::size_t n = 0;
    for (const auto& line : set.Pool()) {
      if (line->enabled()) n += static_cast<std::size_t>(line->positionCount());
    }
    return n;
  };
  EXPECT_EQ(points(*lines.Set(StudioOverlayLines::kAvatarChainSet)), chainPoints);
  const PolylineSet& markers = *lines.Set(StudioOverlayLines::kAvatarMarkerSet);
  EXPECT_EQ(points(markers), 4u);
  const auto& preview = *opening->PreviewView();
  const engine::Matrix4x4 rootInverse = preview.AvatarRoot()->worldToLocalMatrix();
  for (std::size_t i = 0; i < 2; ++i) {
    const auto& bone = preview.GetAvatarJoints()[static_cast<std::size_t>((*controller.avatarMarkerPair)[i].endSample)];
    const engine::Vector3 end = rootInverse.MultiplyPoint3x4(bone->position());
    EXPECT_NEAR((markers.Pool()[i]->GetPosition(0) - end).magnitude(), 0.0f, kTol) << i;
    EXPECT_NEAR((markers.Pool()[i]->GetPosition(1) - end).magnitude(), 0.111f, kTol) << i;
  }
}

// With the selector off on the avatar tab the built-in character is on screen: the loop poses the
// reference figure in both views with the clip character's rotations (the figure keeps its own
// place and fitted offsets) instead of solving the avatar, and the trunk passes follow the new pose.
TEST_F(StudioOpeningOverlaysTest, TheCharacterViewPosesTheReferenceFigureFromTheClip) {
  test_support::IkRigFixture fixture = test_support::BuildIkRigFixture(1.0f);
  clips->characterTemplate = fixture.humanoid.avatar;
  clips->character.Object = fixture.humanoid.avatar;
  clips->character.Pose = fixture.pose;
  OpenOnBoundHumanoid();
  StudioController& controller = *opening->Controller();
  opening->ShowTab(PlaybackLoop::kAvatarTab);
  EXPECT_FALSE(opening->IsCharacterView());  // the selector on: the user's own guides
  controller.configEditor->SetSelector(false);
  controller.SetGuidesShown(false);
  ASSERT_TRUE(opening->IsCharacterView());
  opening->ShowTab(1);
  EXPECT_FALSE(opening->IsCharacterView());  // another tab
  opening->ShowTab(PlaybackLoop::kAvatarTab);
  ASSERT_TRUE(opening->IsCharacterView());

  // The clip character's third spine bone turns 30 degrees about z, and its hips (bone 1, whose
  // place a pose carries) rise a metre.
  constexpr std::size_t kBone = 4;
  constexpr std::size_t kHips = 1;
  const engine::Quaternion bent = engine::Quaternion::Euler(0.0f, 0.0f, 30.0f);
  fixture.pose->Bones()[kBone].Transform()->SetLocalRotation(bent);
  const engine::Ref<engine::Transform> clipHips = fixture.pose->Bones()[kHips].Transform();
  constexpr float kRise = 1.0f;
  clipHips->SetLocalPosition(clipHips->localPosition() + engine::Vector3(0.0f, kRise, 0.0f));
  const std::vector<engine::Ref<engine::Transform>> bonesA = controller.referenceObjectA->BoneTransforms();
  const std::vector<engine::Ref<engine::Transform>> bonesB = controller.referenceObjectB->BoneTransforms();
  ASSERT_GT(bonesA.size(), kBone);
  ASSERT_GT(bonesB.size(), kBone);
  const engine::Vector3 hipsA = bonesA[kHips]->localPosition();
  const engine::Vector3 hipsB = bonesB[kHips]->localPosition();
  const std::shared_ptr<ChainPassShape> before = StudioController::MakeTrunkChainPass(bonesA, *controller.referenceObjectA->RootParent());
  ASSERT_NE(before, nullptr);
  ASSERT_TRUE(PlaybackLoop::Frame(*opening, 1.0f / 60.0f, false));
  EXPECT_NEAR(engine::Quaternion::Angle(bonesA[kBone]->localRotation(), bent), 0.0f, 1e-3f);
  EXPECT_NEAR(engine::Quaternion::Angle(bonesB[kBone]->localRotation(), bent), 0.0f, 1e-3f);
  // The figure's hips stay where its own rig holds them (the rig's scale may still move them a
  // little); they do not rise with the clip's.
  EXPECT_LT((bonesA[kHips]->localPosition() - hipsA).magnitude(), kRise / 2);
  EXPECT_LT((bonesB[kHips]->localPosition() - hipsB).magnitude(), kRise / 2);
  // Pass A now bends as the turned figure's trunk does: its points are the ones the same
  // rotations give the pass made before the turn, and its head end has moved.
  ChainPassData expected = before->Chain();
  controller.ApplyTrunkRotations(expected, bonesA, *controller.referenceObjectA->RootParent());
  const std::vector<engine::Vector3>& got = controller.referencePassA->Chain().Positions();
  ASSERT_EQ(got.size(), expected.Positions().size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR((got[i] - expected.Positions()[i]).magnitude(), 0.0f, kTol) << i;
  }
  EXPECT_GT((got.back() - before->Chain().Positions().back()).magnitude(), 0.01f) << "the pass did not follow the turned trunk";

  opening->Abort();
  opening.reset();
  engine::Object::DestroyImmediate(fixture.humanoid.avatar);
}

// A press on the editor's page outside its lists, rows, pictures, side and shared areas clears the
// joint selection of the joint view and the bone list; a press inside the side area keeps it.
TEST_F(StudioOpeningControllerTest, APressOnThePageOutsideTheListsClearsTheJointSelection) {
  OpenOnBoundHumanoid();
  opening->SelectJoint(5);
  ASSERT_EQ(opening->JointView()->SelectedBone(), 5);
  ASSERT_EQ(opening->BoneList()->selectedRow(), 5);
  Click(*Find(N::kSideArea).Q(N::kTabSubtitle));
  EXPECT_EQ(opening->JointView()->SelectedBone(), 5);
  EXPECT_EQ(opening->BoneList()->selectedRow(), 5);
  Click(*Find(N::kTabPagePrefix + std::string("0")).Q(N::kTabPageLabel));
  EXPECT_EQ(opening->JointView()->SelectedBone(), -1);
  EXPECT_EQ(opening->BoneList()->selectedRow(), -1);
}

// A row waiting for its bone says so in the joint view's hint: its joint's name between the two
// caption texts; the same row again, or a bone given to it, hides the hint.
TEST_F(StudioOpeningControllerTest, APickedRowsCaptionShowsInTheJointViewsHint) {
  OpenOnBoundHumanoid();
  engine::TextElement& hint = *Find(N::kJointViewport).Q<engine::TextElement>(N::kViewportHint);
  EXPECT_FALSE(ui::UiPanelBase::IsShown(hint));
  const JointRecordCatalog& rows = *opening->JointPanels()->bodyRows;
  std::int32_t leftHand = -1;
  for (std::int32_t row = 0; row < rows.RecordCount(); ++row) {
    if (rows.RecordName(row) == "left-hand") leftHand = row;
  }
  ASSERT_GE(leftHand, 0);
  opening->PickRow(false, leftHand);
  EXPECT_TRUE(ui::UiPanelBase::IsShown(hint));
  EXPECT_EQ(hint.text(), "Choose the node for left hand in the list or the view");
  opening->PickRow(false, leftHand);
  EXPECT_FALSE(ui::UiPanelBase::IsShown(hint));
  EXPECT_FALSE(opening->Controller()->PickCaption().has_value());

  // Picked again and given the bone it holds: the pick ends and the hint goes.
  opening->PickRow(false, leftHand);
  ASSERT_TRUE(ui::UiPanelBase::IsShown(hint));
  opening->ChooseBone(rows.ObjectOfRecord(leftHand));
  EXPECT_FALSE(ui::UiPanelBase::IsShown(hint));
}

}  // namespace appweave
