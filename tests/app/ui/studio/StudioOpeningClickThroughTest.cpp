// A studio opening on the real studio editor document, clicked through as a person would: a body
// row's select button, then a click on a bone in the joint view assigns the bone to that row; a
// bone another row holds is refused (also from the finger list); apply writes the assignments into
// the definition (FindJointBone answers them) and marks the request applied; tabs and the close
// dialogs.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <cctype>

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/core/seams/MessageQueueSeam.h"
#include "app/core/seams/TelemetrySeam.h"
#include "platform/engine/ui/TextElement.h"
#include "platform/engine/base/JsonUtility.h"
#include "app/ui/framework/FrameworkSheets.h"
#include "app/ui/studio/JointTables.h"
#include "app/core/StoredAvatarDefinition.h"
#include "app/pose/SolverDataC.h"
#include "app/solver_gen1/SkeletonDefinitionA.h"
#include "app/ui/framework/UiPanelBase.h"
#include "app/ui/studio/ConfigEditorModel.h"
#include "app/ui/studio/MainInitRoutine.h"
#include "app/ui/studio/StudioController.h"
#include "app/ui/studio/SolverWeightsPanel.h"
#include "app/ui/studio/StudioDialogPanel.h"
#include "platform/engine/ui/UiScriptDriver.h"
#include "platform/engine/ui/TextField.h"
#include "app/ui/framework/PlaybackBar.h"
#include "app/ui/framework/RowListController.h"
#include "app/ui/framework/SkeletonOptionsView.h"
#include "app/ui/framework/StudioControlTexts.h"
#include "app/ui/framework/UiTexts.h"
#include "app/ui/studio/StudioPanelTexts.h"
#include "app/ui/studio/StudioTexts.h"
#include "app/ui/studio/StudioViewTexts.h"
#include "app/ui/studio/data/JointRowTexts.h"
#include "app/ui/studio/data/StudioEditorNames.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/render/RenderPipeline.h"
#include "platform/engine/render/Texture2D.h"
#include "platform/engine/ui/NumberFields.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Toggle.h"
#include "app/avatar/RestPoseSolver.h"
#include "platform/engine/core/GameObject.h"
#include "tests/app/core/CoreTestSupport.h"
#include "tests/app/ui/framework/FrameworkTestSupport.h"
#include "tests/app/ui/studio/StudioViewTestSupport.h"
#include "tests/support/LayoutChecker.h"

namespace appweave {
namespace {

namespace N = StudioEditorNames;

class EditorHost : public ui::UiPanelBase {};

// Clips always available, ten seconds long; records which entries' characters the studio hands
// to a view.
class RecordingClipSet final : public ClipSet {
 public:
  bool IsAvailable(std::int32_t) override { return true; }
  std::optional<std::string> GetLoadError(std::int32_t) override { return std::nullopt; }
  float GetDuration(std::int32_t) override { return 10.0f; }
  void SamplePose(std::int32_t, float) override {}
  const std::vector<std::string>& GetMessages() const override { return messages; }
  void DestroyInstances() override {}
  engine::Ref<engine::GameObject> CharacterTemplate() const override { return nullptr; }
  const CharacterParts& GetCharacter(std::int32_t) override { return character; }
  void BindCharacter(std::int32_t entry, const std::function<void(const CharacterParts&)>&) override {
    bindings.push_back(entry);
  }
  TakeDetails GetRigDescription(std::int32_t) override { return TakeDetails(); }
  engine::Ref<engine::Transform> GetInstanceTransform(std::int32_t) override { return nullptr; }
  CharacterParts character;
  std::vector<std::string> messages;
  std::vector<std::int32_t> bindings;
};


class StudioOpeningClickThroughTest : public ui::test_support::FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    engine::RenderPipeline::SetCameraRenderingEnabled(false);
    host = MakePanelFromFile<EditorHost>(N::kDocument);
    descriptor->Name = "Robot";
    descriptor->definition = test_support::MakeFigureDefinition();
    Frame();  // the panel's start restarts its routines: an opening starts after it
    Open(true);
  }

  // Starts an opening (ending the running one) and runs frames until it is open.
  void Open(bool editMode) {
    if (opening != nullptr) opening->Abort();
    StudioOpeningOptions options = test_support::FigureOpeningOptions(descriptor, request);
    if (buildAvatar) options.buildAvatar = buildAvatar;
    options.editMode = editMode;
    options.writeBack = [this] {
      ++writeBacks;
      if (storeInto != nullptr) StoredAvatarDefinition::Store(*storeInto, *descriptor->definition);
    };
    options.panel = host.get();
    if (pointerOverViews) options.pointerOver = [](const engine::VisualElement&) { return true; };
    options.clipSet = clips;
    if (fakePreview) {
      options.bindPreview = [this](const std::shared_ptr<ISkeletonDefinitionA>& definition) {
        bound.push_back(std::dynamic_pointer_cast<SkeletonDefinitionA>(definition));
        return bindHolds;
      };
      options.solvePreview = [this](bool switchOn, float dt) {
        solves.emplace_back(switchOn, dt);
        return true;
      };
      options.clearPreviewHistory = [this] { ++historyResets; };
    }
    options.bodyTexture = engine::Texture2D::Create(512, 1024);
    options.handTexture = engine::Texture2D::Create(512, 512);
    options.secondaryName = secondaryName;
    options.showDialog = [this](std::string title, std::string text, std::shared_ptr<ui::DialogButton> first,
                                std::shared_ptr<ui::DialogButton> second) {
      dialogs.push_back(title);
      dialogTexts.push_back(text);
      return PressButton(pressFirst ? first : second, holdDialogs ? dialogRelease : nullptr);
    };
    if (!withDialogs) options.showDialog = nullptr;
    if (dialogPage != nullptr) {
      options.showDialog = [page = dialogPage](std::string title, std::string text,
                                               std::shared_ptr<ui::DialogButton> first,
                                               std::shared_ptr<ui::DialogButton> second) {
        return page->Ask(std::move(title), std::move(text), std::move(first), std::move(second));
      };
    }
    opening = std::make_shared<StudioOpening>(host, Find(N::kEditorRoot).shared_from_this(), std::move(options));
    host->StartCoroutine(StudioOpening::MainInitRoutine(opening));
    for (int i = 0; i < 20 && !opening->IsOpen() && !opening->IsClosed(); ++i) Frame();
  }
  // Presses the button, once release is set when there is one.
  static engine::IEnumerator PressButton(std::shared_ptr<ui::DialogButton> button, std::shared_ptr<bool> release) {
    while (release != nullptr && !*release) co_yield nullptr;
    button->Pressed = true;
  }
  void TearDown() override {
    opening.reset();
    FrameworkTest::TearDown();
  }

  // Cancel asks to discard; "keep editing" leaves the studio open, then "discard" closes it
  // unapplied.
  void CancelKeepingThenDiscarding() {
    pressFirst = false;
    ASSERT_TRUE(engine::UiScriptDriver::Click(N::kCancelButton));
    Frames(3);
    EXPECT_EQ(dialogs, std::vector<std::string>{"Discard your changes?"});
    EXPECT_TRUE(opening->IsOpen());
    pressFirst = true;
    ASSERT_TRUE(engine::UiScriptDriver::Click(N::kCancelButton));
    Frames(3);
    EXPECT_TRUE(opening->IsClosed());
    EXPECT_FALSE(request->applied);
  }
  // A row's select button, inside its list.
  void ClickSelect(const char* list, const char* row) {
    engine::VisualElement* rowElement = Find(list).Q(row);
    ASSERT_NE(rowElement, nullptr) << row;
    Click(*rowElement->Q("joint-row-select"));
  }
  // The bone's point in the joint view element's own coordinates.
  engine::Vector2 BonePoint(std::int32_t bone) {
    const auto& view = *opening->JointView();
    for (int i = 0; i < 3; ++i) PanelOf().UpdateStylesAndLayout();
    const engine::Vector3 v = view.ViewCamera()->WorldToViewportPoint(view.GetBone(bone)->position());
    const engine::Rect box = view.Element()->layout();
    return engine::Vector2(box.width * v.x, box.height * (1.0f - v.y));
  }
  engine::Vector2 BoneOnScreen(std::int32_t bone) {
    const engine::Vector2 local = BonePoint(bone);
    return PanelOf().PanelToScreen(opening->JointView()->Element()->LocalToWorld(local));
  }
  // A primary click on the bone's point in the joint view.
  void ClickBone(std::int32_t bone) { ClickAt(BoneOnScreen(bone)); }
  // The bone list's row of a bone, and the rows carrying a class.
  engine::VisualElement& BoneRow(int bone) {
    return *opening->BoneList()->rows()[static_cast<std::size_t>(bone)].element;
  }
  // The marks are on the row, hover and selection on its backdrop (its first child).
  std::vector<int> RowsWith(std::string_view className) {
    std::vector<int> rows;
    for (const RowRecord& row : opening->BoneList()->rows()) {
      if (row.element->ClassListContains(className) || row.element->ElementAt(0)->ClassListContains(className)) {
        rows.push_back(row.index);
      }
    }
    return rows;
  }

  engine::Ref<EditorHost> host;
  std::shared_ptr<AvatarDescriptor> descriptor = std::make_shared<AvatarDescriptor>();
  std::shared_ptr<StudioOpenRequest> request = std::make_shared<StudioOpenRequest>();
  std::shared_ptr<StudioOpening> opening;
  int writeBacks = 0;
  engine::Ref<StudioDialogPanel> dialogPage;  // set: the dialogs show on this page
  AvatarDescriptorRecord* storeInto = nullptr;  // apply stores the set-up with this record
  std::shared_ptr<ClipSet> clips;  // null: no built-in clips
  // The preview's solver faked: the definitions bound and the solves (switch, dt).
  bool fakePreview = false;
  bool bindHolds = true;
  std::vector<std::shared_ptr<SkeletonDefinitionA>> bound;
  std::vector<std::pair<bool, float>> solves;
  int historyResets = 0;  // the preview solver's history cleared
  std::vector<std::string> dialogs;
  std::vector<std::string> dialogTexts;
  bool pressFirst = true;
  bool withDialogs = true;   // cleared before Open: the opening has no dialog shower
  bool holdDialogs = false;  // set before a dialog: it stays open until dialogRelease is set
  std::shared_ptr<bool> dialogRelease = std::make_shared<bool>(false);
  std::optional<std::string> secondaryName;
  bool pointerOverViews = false;  // set before Open: the pointer is over every view
  // Set before Open: builds the views' avatars in place of the three-bone figure.
  std::function<engine::Ref<AvatarComponent>(std::int32_t)> buildAvatar;
};

// The slider of the slider row named row below under.
engine::Slider& RowSlider(engine::VisualElement& under, std::string_view row) {
  engine::VisualElement* element = under.Q(std::string(row));
  if (element == nullptr) throw std::runtime_error("no slider row named " + std::string(row));
  auto* slider = element->Q<engine::Slider>("slider-row-slider");
  if (slider == nullptr) throw std::runtime_error("the row " + std::string(row) + " has no slider");
  return *slider;
}

// Hips with a left and a right upper arm beside it (0.2 m to each side): a rig whose mirror
// pairs the two arms by name.
engine::Ref<AvatarComponent> MakeArmsFigure(const std::string& name) {
  const auto object = engine::GameObject::Create(name);
  const auto add = [](const char* boneName, const engine::Ref<engine::Transform>& parent, engine::Vector3 at) {
    const auto bone = engine::GameObject::Create(boneName);
    bone->transform()->SetParent(parent, false);
    bone->transform()->SetLocalPositionAndRotation(at, engine::Quaternion::identity);
    return bone->transform();
  };
  const auto hips = add("Hips", object->transform(), engine::Vector3(0.0f, 1.0f, 0.0f));
  add("LeftArm", hips, engine::Vector3(0.2f, 0.4f, 0.0f));
  add("RightArm", hips, engine::Vector3(-0.2f, 0.4f, 0.0f));
  const auto rig = object->AddComponent<RestPoseSolver>();
  if (!rig->ComputeRestPose("Hips")) throw std::runtime_error("the arms figure has no rest pose");
  const auto avatar = object->AddComponent<AvatarComponent>();
  avatar->rig = rig;
  return avatar;
}

// The definition's set-up and options as text, to see that nothing of them changed.
std::string SetUpText(const AvatarDescriptor& descriptor) {
  const auto* definition = dynamic_cast<const SkeletonDefinitionA*>(descriptor.definition.get());
  return definition != nullptr ? definition->ToJson() + engine::JsonUtility::ToJson(definition->OptionsA()) : "";
}

TEST_F(StudioOpeningClickThroughTest, ASelectedRowTakesTheClickedBoneAndApplyWritesItBack) {
  ASSERT_TRUE(opening->IsOpen()) << "closed: " << opening->IsClosed();
  StudioJointPanels* panels = opening->JointPanels();
  ASSERT_NE(panels, nullptr);
  JointRecordCatalog& body = *panels->bodyRows;
  JointRecordCatalog& fingers = *panels->fingerRows;
  const std::int32_t pelvis = 0;
  ASSERT_EQ(body.RecordName(pelvis), "pelvis");

  ClickSelect(N::kBodyRows, "pelvis");
  ClickBone(0);  // Hips
  EXPECT_EQ(body.ObjectOfRecord(pelvis), 0);
  EXPECT_EQ(opening->JointView()->SelectedBone(), 0);
  const std::int32_t head = 1;
  ASSERT_EQ(body.RecordName(head), "head");
  ClickSelect(N::kBodyRows, "head");
  ClickBone(2);  // Head
  EXPECT_EQ(body.ObjectOfRecord(head), 2);

  // On the fingers' tab a bone another row holds is refused.
  const std::string fingerRow = fingers.RecordName(0);
  Click(Find(N::kTabHeaderPrefix + std::string("3")));
  ClickSelect(N::kFingerRows, fingerRow.c_str());
  ClickBone(0);
  EXPECT_EQ(fingers.ObjectOfRecord(0), -1);
  EXPECT_EQ(body.ObjectOfRecord(pelvis), 0);
  ClickSelect(N::kFingerRows, fingerRow.c_str());  // the same row again lets go of it

  // Without a picked row a bone click assigns nothing.
  ClickBone(1);
  EXPECT_EQ(body.RecordOfObject(1), -1);
  EXPECT_EQ(fingers.RecordOfObject(1), -1);

  const auto avatar = opening->JointView()->Avatar();
  const auto camera = opening->JointView()->ViewCamera();
  ASSERT_TRUE(engine::UiScriptDriver::Click(N::kApplyButton));
  Frames(2);
  ASSERT_TRUE(opening->IsClosed());
  EXPECT_EQ(writeBacks, 1);
  EXPECT_TRUE(request->applied);
  // The definition's joint set-up is built from the lists: the pelvis row's keypoint is the hips.
  const auto* definition = dynamic_cast<const SkeletonDefinitionA*>(descriptor->definition.get());
  const JointRecord& pelvisRow = body.Table()[static_cast<std::size_t>(pelvis)];
  EXPECT_EQ(definition->FindJointBone(pelvisRow.jointType, pelvisRow.keypoint), 0);
  // After the close the headers and rows do nothing, and the views' objects are gone.
  const std::int32_t tab = opening->ActiveTab();
  Click(Find(N::kTabHeaderPrefix + std::string("1")));
  EXPECT_EQ(opening->ActiveTab(), tab);
  EXPECT_TRUE(avatar == nullptr);
  EXPECT_TRUE(camera == nullptr);
}

// The figure's bones: Hips 0, Spine 1 (child of 0), Head 2 (child of 1).
TEST_F(StudioOpeningClickThroughTest, ClickingTheBoneARowHoldsKeepsItWhileItsNeighboursStayRefused) {
  ASSERT_TRUE(opening->IsOpen());
  JointRecordCatalog& body = *opening->JointPanels()->bodyRows;
  const std::int32_t pelvis = 0;
  const std::int32_t head = 1;
  ClickSelect(N::kBodyRows, "pelvis");
  ClickBone(0);
  ClickSelect(N::kBodyRows, "head");
  ClickBone(2);
  ASSERT_EQ(body.ObjectOfRecord(pelvis), 0);
  ASSERT_EQ(body.ObjectOfRecord(head), 2);
  int changes = 0;
  const int id = body.changed.Add([&changes] { ++changes; });

  // The head row again, then its own bone: it keeps Head and the pick ends.
  ClickSelect(N::kBodyRows, "head");
  engine::VisualElement& headState = *Find(N::kBodyRows).Q("head")->Q("joint-row-state");
  ASSERT_TRUE(headState.ClassListContains("joint-row-selected"));
  ClickBone(2);
  EXPECT_EQ(body.ObjectOfRecord(head), 2);
  EXPECT_EQ(body.ObjectOfRecord(pelvis), 0);
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(headState.ClassListContains("joint-row-selected"));

  // Spine lies between the pelvis's Hips and the head's own Head: the head row may not move to it
  // (its own bone counts as held), and the pelvis row may not take a bone its descendant holds.
  ClickSelect(N::kBodyRows, "head");
  ClickBone(1);
  EXPECT_EQ(body.ObjectOfRecord(head), 2);
  EXPECT_EQ(body.RecordOfObject(1), -1);
  ClickSelect(N::kBodyRows, "head");  // lets go of the pick
  ClickSelect(N::kBodyRows, "pelvis");
  ClickBone(2);
  EXPECT_EQ(body.ObjectOfRecord(pelvis), 0);
  EXPECT_EQ(body.ObjectOfRecord(head), 2);
  ClickBone(0);  // its own bone again: kept
  EXPECT_EQ(body.ObjectOfRecord(pelvis), 0);
  EXPECT_EQ(changes, 2);
  body.changed.Remove(id);
}

// The preview solves a working copy of the set-up on the tabs with a clip: on the avatar tab (2)
// a mirror step with the switch off, then the shown step with it on, each with the frame's time.
TEST_F(StudioOpeningClickThroughTest, TheAvatarTabsPreviewBindsTheEditedSetUpAndSolvesItEachFrame) {
  clips = std::make_shared<test_support::FakeClipSet>(10.0f);
  fakePreview = true;
  Open(true);
  ASSERT_TRUE(opening->IsOpen());
  JointRecordCatalog& body = *opening->JointPanels()->bodyRows;
  ClickSelect(N::kBodyRows, "pelvis");
  ClickBone(0);
  Frames(2);  // tab 0 has no clip: nothing is bound or solved
  EXPECT_TRUE(bound.empty());
  EXPECT_TRUE(solves.empty());
  EXPECT_FALSE(opening->PreviewView()->IsActive());

  Click(Find(N::kTabHeaderPrefix + std::string("2")));
  EXPECT_TRUE(opening->PreviewView()->IsActive());
  Frame();
  ASSERT_EQ(bound.size(), 1u);  // in the click's last frame or this one
  ASSERT_NE(bound[0], nullptr);
  const JointRecord& pelvis = body.Table()[0];
  EXPECT_EQ(bound[0]->FindJointBone(pelvis.jointType, pelvis.keypoint), 0);
  // A working copy: the avatar's own definition changes only on apply.
  const auto* live = dynamic_cast<const SkeletonDefinitionA*>(descriptor->definition.get());
  EXPECT_NE(bound[0].get(), live);
  EXPECT_EQ(live->FindJointBone(pelvis.jointType, pelvis.keypoint), -1);
  const float dt = static_cast<float>(ui::test_support::kFrame);
  solves.clear();
  Frame();  // no change: no new binding
  EXPECT_EQ(bound.size(), 1u);
  EXPECT_EQ(solves, (std::vector<std::pair<bool, float>>{{false, dt}, {true, dt}}));
  EXPECT_FALSE(ui::UiPanelBase::IsShown(Find(N::kClipMessage)));

  // Another tab with a clip binds the set-up over that clip's character, then solves one step
  // with the switch off.
  Click(Find(N::kTabHeaderPrefix + std::string("1")));
  solves.clear();
  Frame();
  EXPECT_EQ(bound.size(), 2u);
  EXPECT_EQ(solves, (std::vector<std::pair<bool, float>>{{false, dt}}));

  // A changed list binds anew; a binding that fails solves nothing and shows the clip's message.
  bindHolds = false;
  body.Assign(1, 2);
  solves.clear();
  Frame();
  EXPECT_EQ(bound.size(), 3u);
  EXPECT_TRUE(solves.empty());
  EXPECT_TRUE(ui::UiPanelBase::IsShown(Find(N::kClipMessage)));
  // The clip loaded: the message says the preview could not be shown, not that the clip is missing.
  EXPECT_EQ(dynamic_cast<engine::TextElement&>(Find(N::kClipMessage)).text(), "The preview could not be shown.");
}

// The configuration editor's focus values 0-9 hold the clip at their step frames; value 7 follows
// the editor's spring switch; the subscriber's own value leaves the clip as it is.
TEST_F(StudioOpeningClickThroughTest, TheConfigurationEditorsFocusValuePausesTheClipAtItsStepFrame) {
  constexpr float kTolS = 1e-5f;
  ASSERT_TRUE(opening->IsOpen());
  ConfigEditorPanel* config = opening->ConfigPanel();
  ASSERT_NE(config, nullptr);
  ConfigEditorModel& model = config->Model();
  struct Case {
    ConfigFocusTarget value;
    bool spring;
    int frame;
  };
  const Case cases[] = {
      {ConfigFocusTarget::FrontLowLevels, false, 3054}, {ConfigFocusTarget::FrontOtherParts, true, 2532},
      {ConfigFocusTarget::SideLowLevels, false, 2115},  {ConfigFocusTarget::SideTop, false, 4050},
      {ConfigFocusTarget::OptionCValue1, false, 2532},  {ConfigFocusTarget::OptionCValue1, true, 1277},
      {ConfigFocusTarget::OptionBValue, true, 106},     {ConfigFocusTarget::OptionCValue2, false, 1277},
  };
  for (const Case& c : cases) {
    Click(Find(N::kTabHeaderPrefix + std::string(opening->ActiveTab() == 1 ? "2" : "1")));  // plays again
    ASSERT_FALSE(opening->BarPaused());
    model.SetOptionCFlag(c.spring);
    model.FocusRequested.Raise(c.value);
    EXPECT_NEAR(opening->ClipTime(), static_cast<float>(c.frame) / 60.0f, kTolS)
        << static_cast<int>(c.value) << " spring " << c.spring;
    EXPECT_TRUE(opening->BarPaused());
  }
  const float held = opening->ClipTime();
  model.FocusRequested.Raise(ConfigFocusTarget::None);
  EXPECT_EQ(opening->ClipTime(), held);
  EXPECT_THROW(opening->OnConfigSeek(11), std::invalid_argument);
}

// The bone list holds one row per bone of the joint view (Hips 0 > Spine 1 > Head 2); a text typed
// into the search field shows the rows whose name holds it (any letter case) with their ancestors;
// the starting text filters nothing and comes back at close.
TEST_F(StudioOpeningClickThroughTest, TheSearchFieldShowsTheBonesWhoseNamesHoldItsTextWithTheirAncestors) {
  ASSERT_TRUE(opening->IsOpen());
  RowListController* list = opening->BoneList();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(dynamic_cast<engine::Label&>(Find(N::kListCount)).text(), "3 bones");
  const auto shown = [list] {
    std::vector<int> rows;
    for (const RowRecord& row : list->rows()) {
      if (row.shown) rows.push_back(row.index);
    }
    return rows;
  };
  auto& search = dynamic_cast<engine::TextField&>(Find(N::kSearchField));
  EXPECT_EQ(search.value(), "");
  Frames(3);
  EXPECT_EQ(shown(), (std::vector<int>{0, 1, 2}));
  struct Case {
    const char* text;
    std::vector<int> rows;
  };
  const Case cases[] = {
      {"spine", {0, 1}}, {"HEAD", {0, 1, 2}}, {"hips", {0}}, {"i", {0, 1}}, {"x", {}}, {"", {0, 1, 2}},
  };
  for (const Case& c : cases) {
    search.SetValue(c.text);
    Frames(3);
    EXPECT_EQ(shown(), c.rows) << "\"" << c.text << "\"";
  }
  search.SetValue("spine");
  ASSERT_TRUE(engine::UiScriptDriver::Click(N::kCancelButton));
  Frames(2);
  ASSERT_TRUE(opening->IsClosed());
  EXPECT_EQ(search.value(), "");
  search.SetValue("head");  // after close the field filters nothing
  Frames(3);
}

// Apply stores the written set-up with the avatar's record; the record goes through its JSON, and
// the next opening, on a definition made again from the avatar, shows the stored assignments.
TEST_F(StudioOpeningClickThroughTest, AnAppliedSetUpStoredWithTheRecordIsReadBackByTheNextOpening) {
  ASSERT_TRUE(opening->IsOpen());
  AvatarDescriptorRecord record;
  record.Name = "Robot";
  storeInto = &record;
  ClickSelect(N::kBodyRows, "pelvis");
  ClickBone(0);
  ClickSelect(N::kBodyRows, "head");
  ClickBone(2);
  ASSERT_TRUE(engine::UiScriptDriver::Click(N::kApplyButton));
  Frames(2);
  ASSERT_TRUE(opening->IsClosed());
  ASSERT_FALSE(record.definitionJson.empty());
  storeInto = nullptr;
  const auto applied = std::dynamic_pointer_cast<SkeletonDefinitionA>(descriptor->definition);
  ASSERT_NE(applied, nullptr);

  AvatarDescriptorRecord reread;
  engine::JsonUtility::FromJsonOverwrite(engine::JsonUtility::ToJson(record), reread);
  EXPECT_EQ(reread.definitionJson, record.definitionJson);
  const std::shared_ptr<SkeletonDefinitionA> remade = test_support::MakeFigureDefinition();
  const JointRecord& pelvisRow = JointTables::GetTable(false)[0];
  ASSERT_EQ(remade->FindJointBone(pelvisRow.jointType, pelvisRow.keypoint), -1);
  ASSERT_TRUE(StoredAvatarDefinition::Restore(reread, *remade));
  descriptor = std::make_shared<AvatarDescriptor>();
  descriptor->Name = "Robot";
  descriptor->definition = remade;
  Open(true);
  ASSERT_TRUE(opening->IsOpen());
  // Every row shows what the applied definition answers: the pelvis its hips.
  const JointRecordCatalog& body = *opening->JointPanels()->bodyRows;
  EXPECT_EQ(body.ObjectOfRecord(0), 0);
  for (std::int32_t row = 0; row < body.RecordCount(); ++row) {
    const JointRecord& r = body.Table()[static_cast<std::size_t>(row)];
    EXPECT_EQ(body.ObjectOfRecord(row), applied->FindJointBone(r.jointType, r.keypoint)) << r.name;
  }
  EXPECT_EQ(remade->ToJson(), applied->ToJson());
}

// The dialogs on the studio's dialog page, answered by clicks: cancel after a change asks (B)
// and keeps editing or discards, putting the options back; a guided apply with body rows left
// asks (A) and its second button shows the first tab.
TEST_F(StudioOpeningClickThroughTest, TheDialogPageAsksBeforeACancelAfterAChangeAndBeforeAGuidedApplyWithGaps) {
  RegisterFrameworkSheets();  // as the studio does at start-up: the controls' own looks
  dialogPage = host->gameObject()->AddComponent<StudioDialogPanel>();
  dialogPage->AttachTo(Root());
  Open(true);
  ASSERT_TRUE(opening->IsOpen());
  EXPECT_FALSE(dialogPage->IsShowing());
  const AlignmentFlags before = opening->SavedFlags();
  ClickSelect(N::kBodyRows, "pelvis");
  ClickBone(0);
  ASSERT_TRUE(engine::UiScriptDriver::Click(N::kCancelButton));
  Frames(3);
  ASSERT_TRUE(dialogPage->IsShowing());
  EXPECT_EQ(dialogPage->Title(), "Discard your changes?");
  // In the framework's dialog look: a shade laid over the studio, not a strip below it, and a
  // 480 px box.
  engine::VisualElement& shade = Find(StudioDialogPanel::kDialog);
  EXPECT_EQ(shade.resolvedStyle().Enum<engine::Position>(engine::StyleProperty::Position), engine::Position::Absolute);
  ASSERT_NE(shade.childCount(), 0);
  EXPECT_NEAR(shade.ElementAt(0)->layout().width, 480.0f, 0.5f);
  EXPECT_EQ(dynamic_cast<engine::Button&>(Find(StudioDialogPanel::kFirstButton)).text(), "Discard");
  EXPECT_EQ(dynamic_cast<engine::Button&>(Find(StudioDialogPanel::kSecondButton)).text(), "Keep editing");
  ASSERT_TRUE(engine::UiScriptDriver::Click(StudioDialogPanel::kSecondButton));
  Frames(3);
  EXPECT_FALSE(dialogPage->IsShowing());
  ASSERT_TRUE(opening->IsOpen());
  EXPECT_EQ(opening->JointPanels()->bodyRows->ObjectOfRecord(0), 0);
  ASSERT_TRUE(engine::UiScriptDriver::Click(N::kCancelButton));
  Frames(3);
  ASSERT_TRUE(dialogPage->IsShowing());
  ASSERT_TRUE(engine::UiScriptDriver::Click(StudioDialogPanel::kFirstButton));
  Frames(3);
  EXPECT_FALSE(dialogPage->IsShowing());
  EXPECT_TRUE(opening->IsClosed());
  EXPECT_EQ(StudioOpening::ReadFlags(*descriptor), before);
  EXPECT_FALSE(request->applied);

  Open(false);
  ASSERT_TRUE(opening->IsOpen());
  Click(Find(N::kNextTabButton));
  ASSERT_EQ(opening->ActiveTab(), 1);
  ASSERT_TRUE(engine::UiScriptDriver::Click(N::kApplyButton));
  Frames(3);
  ASSERT_TRUE(dialogPage->IsShowing());
  EXPECT_EQ(dialogPage->Title(), "The set-up is not complete");
  ASSERT_TRUE(engine::UiScriptDriver::Click(StudioDialogPanel::kSecondButton));
  Frames(3);
  EXPECT_FALSE(dialogPage->IsShowing());
  EXPECT_TRUE(opening->IsOpen());
  EXPECT_EQ(opening->ActiveTab(), 0);
  EXPECT_FALSE(request->applied);
}

// A guided apply asks when the issue list holds a flagged item (the figure's hips unassigned: no
// trunk can be built), with that item's text as the question; "show the body joints" goes to the
// first tab reporting the outcome key as its trigger; "apply anyway" applies and the close reports
// the problem outcome with the issue count. Once the hips have their bone nothing is flagged and
// the apply asks nothing. Choosing a bone for a waiting row reports the row and where the bone came
// from.
TEST_F(StudioOpeningClickThroughTest, AGuidedApplyAsksAboutAFlaggedIssueAndTheCloseReportsTheOutcome) {
  auto telemetry = std::make_shared<test_support::RecordingTelemetry>();
  TelemetrySeam::Install(telemetry);
  Open(false);
  ASSERT_TRUE(opening->IsOpen());
  ASSERT_EQ(opening->ValidateSetup(), std::optional<std::string>("Pelvis has no node: the trunk cannot be built"));
  Click(Find(N::kNextTabButton));
  telemetry->events.clear();
  pressFirst = false;
  ASSERT_TRUE(engine::UiScriptDriver::Click(N::kApplyButton));
  Frames(3);
  EXPECT_EQ(dialogs, std::vector<std::string>{"The set-up is not complete"});
  EXPECT_EQ(dialogTexts, std::vector<std::string>{"Pelvis has no node: the trunk cannot be built"});
  EXPECT_EQ(opening->ActiveTab(), 0);
  ASSERT_EQ(telemetry->Of(16, 1).size(), 1u);
  EXPECT_EQ(std::get<std::string>(telemetry->Of(16, 1)[0]->properties[3].second), "outcome");

  pressFirst = true;
  const std::int32_t issues = opening->JointPanels()->issueList->GetItemCount();
  ASSERT_GT(issues, 0);
  ASSERT_TRUE(engine::UiScriptDriver::Click(N::kApplyButton));
  Frames(3);
  ASSERT_TRUE(opening->IsClosed());
  ASSERT_EQ(telemetry->Of(16, 7).size(), 1u);
  using P = TelemetryProperties;
  EXPECT_EQ(telemetry->Of(16, 7)[0]->properties, (P{{"mode", std::string("guided")},
                                                    {"changed", false},
                                                    {"outcome", std::string("applied_with_problems")},
                                                    {"issueCount", issues}}));

  // The hips given their bone from the bone list: reported, nothing flagged, no question.
  dialogs.clear();
  Open(false);
  ASSERT_TRUE(opening->IsOpen());
  telemetry->events.clear();
  ClickSelect(N::kBodyRows, "pelvis");
  opening->SelectJoint(0, "bone_list");
  ASSERT_EQ(telemetry->Of(16, 1).size(), 1u);
  EXPECT_EQ(telemetry->Of(16, 1)[0]->properties, (P{{"record_kind", std::string("body_record")},
                                                    {"value", std::string("pelvis")},
                                                    {"already_assigned", false},
                                                    {"user_action", true},
                                                    {"via", std::string("bone_list")}}));
  EXPECT_EQ(opening->ValidateSetup(), std::nullopt);
  ASSERT_TRUE(engine::UiScriptDriver::Click(N::kApplyButton));
  Frames(3);
  EXPECT_TRUE(dialogs.empty());
  EXPECT_TRUE(opening->IsClosed());
  EXPECT_TRUE(request->applied);
  ASSERT_EQ(telemetry->Of(16, 7).size(), 1u);
  EXPECT_EQ(telemetry->Of(16, 7)[0]->properties[1], (P::value_type{"changed", true}));
  EXPECT_EQ(telemetry->Of(16, 7)[0]->properties[2], (P::value_type{"outcome", {}}));
  TelemetrySeam::Install(nullptr);
}

// Edit mode: a cancel that discards a change reports it as discarded (kind 3); one without a
// change reports no outcome.
TEST_F(StudioOpeningClickThroughTest, ACancelThatDiscardsAChangeReportsTheDiscardedOutcome) {
  auto telemetry = std::make_shared<test_support::RecordingTelemetry>();
  TelemetrySeam::Install(telemetry);
  ClickSelect(N::kBodyRows, "pelvis");
  ClickBone(0);
  ASSERT_TRUE(engine::UiScriptDriver::Click(N::kCancelButton));
  Frames(3);
  ASSERT_TRUE(opening->IsClosed());
  Open(true);
  ASSERT_TRUE(engine::UiScriptDriver::Click(N::kCancelButton));
  Frames(3);
  ASSERT_TRUE(opening->IsClosed());
  TelemetrySeam::Install(nullptr);
  ASSERT_EQ(telemetry->Of(16, 3).size(), 2u);
  using P = TelemetryProperties;
  EXPECT_EQ(telemetry->Of(16, 3)[0]->properties, (P{{"mode", std::string("edit")},
                                                    {"changed", true},
                                                    {"outcome", std::string("changes_discarded")},
                                                    {"issueCount", {}}}));
  EXPECT_EQ(telemetry->Of(16, 3)[1]->properties,
            (P{{"mode", std::string("edit")}, {"changed", false}, {"outcome", {}}, {"issueCount", {}}}));
}

TEST_F(StudioOpeningClickThroughTest, TheTabButtonsAndHeadersSwitchTabsReportingEachChange) {
  ASSERT_TRUE(opening->IsOpen());
  auto telemetry = std::make_shared<test_support::RecordingTelemetry>();
  TelemetrySeam::Install(telemetry);
  EXPECT_EQ(opening->ActiveTab(), 0);
  EXPECT_TRUE(ui::UiPanelBase::IsShown(Find(N::kTabPagePrefix + std::string("0"))));
  EXPECT_FALSE(ui::UiPanelBase::IsShown(Find(N::kTabPagePrefix + std::string("1"))));
  Click(Find(N::kPreviousTabButton));  // already the first tab: nothing
  EXPECT_TRUE(telemetry->events.empty());

  Click(Find(N::kNextTabButton));
  EXPECT_EQ(opening->ActiveTab(), 1);
  EXPECT_TRUE(ui::UiPanelBase::IsShown(Find(N::kTabPagePrefix + std::string("1"))));
  EXPECT_FALSE(ui::UiPanelBase::IsShown(Find(N::kTabPagePrefix + std::string("0"))));
  EXPECT_EQ(opening->ActiveClipEntry(), opening->JointPanels()->tabClipEntries[1]);
  Click(Find(N::kTabHeaderPrefix + std::string("4")));  // edit mode: any header
  EXPECT_EQ(opening->ActiveTab(), 4);
  Click(Find(N::kTabHeaderPrefix + std::string("4")));  // the shown tab: nothing
  TelemetrySeam::Install(nullptr);

  ASSERT_EQ(telemetry->events.size(), 2u);
  const auto& first = telemetry->events[0];
  EXPECT_EQ(first.category, 16);
  EXPECT_EQ(first.kind, 1);
  ASSERT_EQ(first.properties.size(), 5u);
  const std::vector<std::string> keys{"setting", "previous", "value", "trigger", "mode"};
  for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(first.properties[i].first, keys[i]);
  EXPECT_EQ(std::get<std::string>(first.properties[1].second), opening->JointPanels()->tabTelemetryNames[0]);
  EXPECT_EQ(std::get<std::string>(first.properties[3].second), "studio-next-tab");  // the button's own name
  EXPECT_EQ(std::get<std::string>(telemetry->events[1].properties[3].second), "header");
  EXPECT_EQ(std::get<std::string>(first.properties[2].second), "limbs");
  EXPECT_EQ(std::get<std::string>(telemetry->events[1].properties[2].second), "weights");
  // Every tab is reported under its header's name, in lower case (the finger tab as "fingers").
  const auto& names = opening->JointPanels()->tabTelemetryNames;
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::string header = dynamic_cast<engine::TextElement&>(Find(N::kTabHeaderPrefix + std::to_string(i))).text();
    std::transform(header.begin(), header.end(), header.begin(), [](unsigned char c) { return std::tolower(c); });
    EXPECT_EQ(names[i], header) << i;
  }
}

TEST_F(StudioOpeningClickThroughTest, AWeightRowPressHoldsTheClipAtItsStartFrameUntilATabPlaysAgain) {
  constexpr float kTolS = 1e-5f;
  ASSERT_TRUE(opening->IsOpen());
  Click(Find(N::kTabHeaderPrefix + std::string("1")));  // a short page keeps the side area on screen
  ui::UiPanelBase::Show(Find(StudioPanelTexts::kWeightsSection));
  Frames(3);
  auto& field = *Find(StudioPanelTexts::kWeightRowNames[0]).Q<engine::FloatField>("slider-row-field");
  Click(field);
  EXPECT_NEAR(opening->ClipTime(), 238.0f / 60.0f, kTolS);
  EXPECT_TRUE(opening->BarPaused());
  Frames(3);  // the loop holds a paused clip
  EXPECT_NEAR(opening->ClipTime(), 238.0f / 60.0f, kTolS);
  Click(Find(N::kTabHeaderPrefix + std::string("2")));
  EXPECT_FALSE(opening->BarPaused());
  EXPECT_EQ(opening->ClipTime(), 0.0f);
}

// The preview's playback bar: hidden on the clipless first tab, shown with the clip and following
// its time; pause holds it, the slider seeks (and plays on), a weight row press pauses at the start
// frame with the bar there; every jump clears the preview solver's history; closing hides the bar.
TEST_F(StudioOpeningClickThroughTest, ThePlaybackBarPlaysPausesAndSeeksThePreviewsClip) {
  constexpr float kTolS = 1e-4f;
  constexpr float kLength = 10.0f;
  clips = std::make_shared<test_support::FakeClipSet>(kLength);
  fakePreview = true;
  Open(true);
  ASSERT_TRUE(opening->IsOpen());
  ui::PlaybackBar* bar = opening->PlaybackBar();
  ASSERT_NE(bar, nullptr);
  Frames(2);
  EXPECT_FALSE(ui::UiPanelBase::IsShown(bar->Root()));  // tab 0 has no clip

  Click(Find(N::kTabHeaderPrefix + std::string("2")));
  Frames(3);
  EXPECT_TRUE(ui::UiPanelBase::IsShown(bar->Root()));
  EXPECT_TRUE(bar->Playing());
  EXPECT_GT(opening->ClipTime(), 0.0f);
  EXPECT_NEAR(bar->Position(), opening->ClipTime() / kLength, kTolS);

  Click(bar->PauseButton());
  const float held = opening->ClipTime();
  Frames(3);
  EXPECT_TRUE(opening->BarPaused());
  EXPECT_EQ(opening->ClipTime(), held);

  // The user's move of the slider: 0.25 of the clip, playing again, the history cleared.
  const int resets = historyResets;
  bar->PositionSlider().SetValue(0.25f);
  EXPECT_NEAR(opening->ClipTime(), 0.25f * kLength, kTolS);
  EXPECT_FALSE(opening->BarPaused());
  EXPECT_EQ(historyResets, resets + 1);

  // A weight row press pauses at frame 238 and shows it on the bar.
  opening->PauseAtFrame(238);
  EXPECT_TRUE(bar->IsPaused());
  EXPECT_NEAR(bar->Position(), 238.0f / 60.0f / kLength, kTolS);
  EXPECT_EQ(historyResets, resets + 2);
  Click(Find(N::kTabHeaderPrefix + std::string("1")));  // showing a tab plays from the start
  EXPECT_TRUE(bar->Playing());
  EXPECT_LE(opening->ClipTime(), 2.0f / 60.0f + kTolS);  // the click's frames played on from 0
  EXPECT_NEAR(bar->Position(), opening->ClipTime() / kLength, kTolS);

  ASSERT_TRUE(engine::UiScriptDriver::Click(N::kCancelButton));
  Frames(2);
  ASSERT_TRUE(opening->IsClosed());
  EXPECT_FALSE(ui::UiPanelBase::IsShown(bar->Root()));
}

// The clip options' "Character" toggle starts on; it opens only on the shape tab (with the
// whole-body clip) and switches the built-in character's guides beside the avatar; the joint
// selection stays.
TEST_F(StudioOpeningClickThroughTest, TheCharacterToggleSwitchesTheCharactersGuidesOnTheShapeTab) {
  clips = std::make_shared<test_support::FakeClipSet>(10.0f);
  fakePreview = true;
  Open(true);
  ASSERT_TRUE(opening->IsOpen());
  auto& toggle = *Find(N::kClipOptions).Q<engine::Toggle>();
  StudioController& controller = *opening->Controller();
  EXPECT_TRUE(toggle.value());
  EXPECT_TRUE(controller.avatarToggleOn);
  EXPECT_FALSE(toggle.enabledSelf());  // the first tab has no body-shape guides

  Click(Find(N::kTabHeaderPrefix + std::string("2")));
  Frame();
  EXPECT_TRUE(toggle.enabledSelf());
  opening->SelectJoint(1);
  Click(toggle);
  EXPECT_FALSE(toggle.value());
  EXPECT_FALSE(controller.avatarToggleOn);
  EXPECT_EQ(opening->JointView()->SelectedBone(), 1);
  Click(toggle);
  EXPECT_TRUE(controller.avatarToggleOn);
  Click(Find(N::kTabHeaderPrefix + std::string("3")));
  EXPECT_FALSE(toggle.enabledSelf());
}

TEST_F(StudioOpeningClickThroughTest, CancelAsksOnlyAfterAChangeAndAGuidedApplyWithGapsAsksFirst) {
  ASSERT_TRUE(opening->IsOpen());
  const AlignmentFlags before = opening->SavedFlags();
  // Unchanged, edit mode: cancel closes at once.
  ASSERT_TRUE(engine::UiScriptDriver::Click(N::kCancelButton));
  Frames(2);
  EXPECT_TRUE(opening->IsClosed());
  EXPECT_TRUE(dialogs.empty());

  Open(true);
  ASSERT_TRUE(opening->IsOpen());
  ClickSelect(N::kBodyRows, "pelvis");
  ClickBone(0);
  CancelKeepingThenDiscarding();
  EXPECT_EQ(StudioOpening::ReadFlags(*descriptor), before);

  // Guided, with body rows left: apply asks; its second button shows the first tab.
  dialogs.clear();
  Open(false);
  ASSERT_TRUE(opening->IsOpen());
  Click(Find(N::kNextTabButton));
  ASSERT_EQ(opening->ActiveTab(), 1);
  pressFirst = false;
  ASSERT_TRUE(engine::UiScriptDriver::Click(N::kApplyButton));
  Frames(3);
  EXPECT_EQ(dialogs, std::vector<std::string>{"The set-up is not complete"});
  EXPECT_TRUE(opening->IsOpen());
  EXPECT_EQ(opening->ActiveTab(), 0);
  pressFirst = true;
  ASSERT_TRUE(engine::UiScriptDriver::Click(N::kApplyButton));
  Frames(3);
  EXPECT_TRUE(opening->IsClosed());
  EXPECT_TRUE(request->applied);
}

// The bone list chooses bones as the joint view does: a picked row marks the bones it may take,
// a click on a bone's row assigns it to the picked row (a held bone is refused, also for the
// finger list) and selects it in the list and the view. Bones: Hips 0, Spine 1, Head 2.
TEST_F(StudioOpeningClickThroughTest, ABoneChosenInTheBoneListGoesToThePickedRowAndIsSelected) {
  ASSERT_TRUE(opening->IsOpen());
  RowListController& list = *opening->BoneList();
  JointRecordCatalog& body = *opening->JointPanels()->bodyRows;
  JointRecordCatalog& fingers = *opening->JointPanels()->fingerRows;
  const std::int32_t pelvis = 0;
  const std::int32_t head = 1;
  const std::string_view marked = UiTexts::kRowMarkAClass;
  Frames(3);

  ClickSelect(N::kBodyRows, "pelvis");
  EXPECT_EQ(RowsWith(marked), (std::vector<int>{0, 1, 2}));  // nothing held: every bone
  Click(BoneRow(0));
  EXPECT_EQ(body.ObjectOfRecord(pelvis), 0);
  EXPECT_EQ(list.selectedRow(), 0);
  EXPECT_EQ(RowsWith(UiTexts::kRowSelectedClass), std::vector<int>{0});
  EXPECT_EQ(opening->JointView()->SelectedBone(), 0);
  EXPECT_EQ(RowsWith(marked), std::vector<int>{});  // the pick ended

  // A bone chosen in the joint view is selected in the list too; no row is picked.
  ClickBone(1);
  EXPECT_EQ(list.selectedRow(), 1);
  EXPECT_EQ(body.RecordOfObject(1), -1);

  // A finger row (below the pelvis) may take the free bones below Hips: the held Hips is refused.
  const std::string fingerRow = fingers.RecordName(0);
  Click(Find(N::kTabHeaderPrefix + std::string("3")));
  ClickSelect(N::kFingerRows, fingerRow.c_str());
  EXPECT_EQ(RowsWith(marked), (std::vector<int>{1, 2}));
  Click(BoneRow(0));
  EXPECT_EQ(fingers.ObjectOfRecord(0), -1);
  EXPECT_EQ(body.ObjectOfRecord(pelvis), 0);
  Frames(3);  // the refused bone's row is revealed first
  Click(BoneRow(1));
  EXPECT_EQ(fingers.ObjectOfRecord(0), 1);
  EXPECT_EQ(list.selectedRow(), 1);

  // Now the head row has no bone left: Spine is held, and Head lies below the finger's Spine.
  Click(Find(N::kTabHeaderPrefix + std::string("0")));
  ClickSelect(N::kBodyRows, "head");
  EXPECT_EQ(RowsWith(marked), std::vector<int>{});
  Click(BoneRow(2));
  EXPECT_EQ(body.ObjectOfRecord(head), -1);
  EXPECT_EQ(list.selectedRow(), 2);
}

// A double click on a bone's row moves the joint view's pivot onto the bone in 0.2 s, ending at
// 0.15 of the fit distance. The figure stands at slot 0's place, x = 200; Head is 1.8 m up.
TEST_F(StudioOpeningClickThroughTest, ActivatingABonesRowFocusesTheJointViewOnIt) {
  ASSERT_TRUE(opening->IsOpen());
  const auto& view = *opening->JointView();
  Frames(3);
  Click(BoneRow(2));
  // The row's double click (the panel counts clicks in real time, so it is raised here).
  static_cast<RowItemElement&>(BoneRow(2)).RowDoubleClicked.Raise(2);
  Frames(20);  // a third of a second
  constexpr float kTol = 1e-4f;
  const engine::Vector3 pivot = view.GetPivot();
  EXPECT_NEAR(pivot.x, 200.0f, kTol);
  EXPECT_NEAR(pivot.y, 1.8f, kTol);
  EXPECT_NEAR(pivot.z, 0.0f, kTol);
  EXPECT_NEAR(view.Distance(), 0.15f * view.FitDistance(), kTol);
  EXPECT_EQ(view.LabelBone(), 2);
  EXPECT_EQ(opening->BoneList()->selectedRow(), 2);
}

// The bone list's on/off column takes a row and the rows below it out of the joint view's
// picking; switching it off again gives them back.
TEST_F(StudioOpeningClickThroughTest, TheOnOffColumnExcludesARowsBonesFromTheJointView) {
  ASSERT_TRUE(opening->IsOpen());
  RowListController& list = *opening->BoneList();
  auto& view = *opening->JointView();
  Frames(3);
  engine::VisualElement* spineCell = list.GetSideCell(0, 1);
  ASSERT_NE(spineCell, nullptr);
  const engine::Vector2 hips = BonePoint(0);
  const engine::Vector2 spine = BonePoint(1);
  const engine::Vector2 headPoint = BonePoint(2);
  ASSERT_EQ(view.PickBone(headPoint), 2);

  Click(*spineCell);
  EXPECT_EQ(view.PickBone(hips), 0);
  EXPECT_EQ(view.PickBone(spine), -1);
  EXPECT_EQ(view.PickBone(headPoint), -1);
  // A picked row cannot take an excluded bone by a click in the view.
  ClickSelect(N::kBodyRows, "pelvis");
  ClickBone(2);
  EXPECT_EQ(opening->JointPanels()->bodyRows->ObjectOfRecord(0), -1);

  Click(*spineCell);
  EXPECT_EQ(view.PickBone(spine), 1);
  EXPECT_EQ(view.PickBone(headPoint), 2);
}

// The bone under the pointer in the joint view is hovered in the bone list.
TEST_F(StudioOpeningClickThroughTest, ABoneHoveredInTheJointViewIsHoveredInTheBoneList) {
  pointerOverViews = true;
  Open(true);
  ASSERT_TRUE(opening->IsOpen());
  Frames(3);
  MoveMouse(BoneOnScreen(1));
  Frames(2);
  EXPECT_EQ(opening->JointView()->HoveredBone(), 1);
  EXPECT_EQ(opening->BoneList()->hoveredRow(), 1);
  EXPECT_EQ(RowsWith(UiTexts::kRowHoverClass), std::vector<int>{1});
  MoveMouse(BoneOnScreen(2));
  Frames(2);
  EXPECT_EQ(RowsWith(UiTexts::kRowHoverClass), std::vector<int>{2});
}


// A figure set-up with joint links of its own: the pelvis on Hips (0) and the head on Head (2).
std::shared_ptr<SkeletonDefinitionA> FigureDefinitionWithLinks() {
  std::shared_ptr<SkeletonDefinitionA> definition = test_support::MakeFigureDefinition();
  definition->GetJointSlot(3)->SetEntries({JointMapEntry{0, 24, 0.0f, 0}});
  definition->GetJointSlot(6)->SetEntries({JointMapEntry{2, 19, 0.0f, 0}});
  definition->SetJointSlotLinks({JointSlotLink{3, definition->GetJointSlot(3)->Clone()},
                                 JointSlotLink{6, definition->GetJointSlot(6)->Clone()}});
  return definition;
}

// The side area's reset button asks before it resets the shown tab: on the body tab of a set-up
// with joint links of its own the body list goes back to them; cancelled, nothing changes.
TEST_F(StudioOpeningClickThroughTest, TheResetButtonAsksThenPutsTheBodyListBackToTheSetUpsOwnJoints) {
  descriptor->definition = FigureDefinitionWithLinks();
  Open(true);
  ASSERT_TRUE(opening->IsOpen());
  JointRecordCatalog& body = *opening->JointPanels()->bodyRows;
  const std::int32_t pelvis = 0;
  const std::int32_t head = 1;
  ASSERT_EQ(body.ObjectOfRecord(pelvis), 0);
  ASSERT_EQ(body.ObjectOfRecord(head), 2);
  body.Unassign(0);
  body.Assign(head, 1);
  std::vector<std::int32_t> expected(static_cast<std::size_t>(body.RecordCount()), -1);
  expected[static_cast<std::size_t>(head)] = 1;
  ASSERT_EQ(body.GetAssignments(), expected);

  pressFirst = false;
  Click(Find(N::kResetButton));
  Frames(2);
  EXPECT_EQ(dialogs, std::vector<std::string>{"Reset Body?"});
  EXPECT_EQ(dialogTexts, std::vector<std::string>{"The set-up of Robot returns to its automatic values on this tab."});
  EXPECT_EQ(body.GetAssignments(), expected);

  pressFirst = true;
  Click(Find(N::kResetButton));
  Frames(2);
  ASSERT_EQ(dialogs.size(), 2u);
  expected[static_cast<std::size_t>(pelvis)] = 0;
  expected[static_cast<std::size_t>(head)] = 2;
  EXPECT_EQ(body.GetAssignments(), expected);
}

// On the shape tab a confirmed reset puts the configuration's values back to a default set-up's,
// on the weights tab the hand weights; the dialog names the set-up with its secondary name.
TEST_F(StudioOpeningClickThroughTest, OnTheShapeAndWeightsTabsAConfirmedResetPutsTheDefaultValuesBack) {
  const std::shared_ptr<SolverDataC> defaults = SolverDataC::CreateDefault();
  auto* definition = dynamic_cast<SkeletonDefinitionA*>(descriptor->definition.get());
  ASSERT_NE(definition, nullptr);
  definition->Data()->Hands->firstFingerTwistKeepA = defaults->Hands->firstFingerTwistKeepA == 0.25f ? 0.75f : 0.25f;
  secondaryName = "Take 2";
  Open(true);
  ASSERT_TRUE(opening->IsOpen());
  ConfigEditorModel& model = opening->ConfigPanel()->Model();
  const float defaultValue = ConfigOptionValues::From(*defaults).optionAValue;
  model.SetOptionAValue(defaultValue == 0.5f ? 0.25f : 0.5f);
  const SolverWeightsPanel& weights = *opening->JointPanels()->weightsPanel;
  ASSERT_NE(weights.BlendA(), defaults->Hands->firstFingerTwistKeepA);

  Click(Find(N::kTabHeaderPrefix + std::string("2")));
  Click(Find(N::kResetButton));
  Frames(2);
  EXPECT_EQ(model.Options().optionAValue, defaultValue);
  Click(Find(N::kTabHeaderPrefix + std::string("4")));
  Click(Find(N::kResetButton));
  Frames(2);
  EXPECT_EQ(weights.BlendA(), defaults->Hands->firstFingerTwistKeepA);
  EXPECT_EQ(dialogs, (std::vector<std::string>{"Reset Shape?", "Reset Weights?"}));
  ASSERT_EQ(dialogTexts.size(), 2u);
  EXPECT_EQ(dialogTexts[0], "The set-up of Take 2 for Robot returns to its automatic values on this tab.");
}

// Without a dialog shower the reset cannot ask: it warns and resets nothing. A studio closed while
// its reset asks is not reset when the answer comes.
TEST_F(StudioOpeningClickThroughTest, TheResetResetsNothingWithoutAskingNorAfterTheStudioClosed) {
  auto messages = std::make_shared<test_support::RecordingMessages>();
  MessageQueueSeam::Install(messages);
  descriptor->definition = FigureDefinitionWithLinks();
  withDialogs = false;
  Open(true);
  ASSERT_TRUE(opening->IsOpen());
  JointRecordCatalog* body = opening->JointPanels()->bodyRows.get();
  body->Assign(1, 1);  // the head on Spine
  Click(Find(N::kResetButton));
  Frames(2);
  EXPECT_EQ(body->ObjectOfRecord(1), 1);
  EXPECT_TRUE(dialogs.empty());
  EXPECT_EQ(messages->posted, (std::vector<std::pair<std::string, MessageKind>>{
                                  {StudioPanelTexts::kResetNoDialogWarning, MessageKind::Warning}}));

  withDialogs = true;
  Open(true);
  ASSERT_TRUE(opening->IsOpen());
  body = opening->JointPanels()->bodyRows.get();
  body->Assign(1, 1);
  holdDialogs = true;
  Click(Find(N::kResetButton));
  Frames(2);
  ASSERT_EQ(dialogs, std::vector<std::string>{"Reset Body?"});
  opening->Abort();
  *dialogRelease = true;
  Frames(2);
  EXPECT_EQ(body->ObjectOfRecord(1), 1);
  EXPECT_EQ(body->ObjectOfRecord(0), 0);
  MessageQueueSeam::Install(nullptr);
}

// Apply writes every edit of the opening, not only the joint rows: the index curl row (shown
// negated: 0.82 on the row is a weight of -0.82), a body-shape value and the limbs tab's leg angle
// reach the definition and its stored text, and the next opening shows them.
TEST_F(StudioOpeningClickThroughTest, ApplyWritesTheWeightsTheShapeValuesAndTheLimbOptionsAndTheNextOpeningShowsThem) {
  constexpr float kTol = 1e-5f;
  constexpr float kRowValue = 0.82f;
  constexpr float kLegAngle = 12.0f;
  ASSERT_TRUE(opening->IsOpen());
  AvatarDescriptorRecord record;
  record.Name = "Robot";
  storeInto = &record;
  const float defaultShape = ConfigOptionValues::From(*SolverDataC::CreateDefault()).optionAValue;
  const float shape = defaultShape == 0.25f ? 0.5f : 0.25f;

  RowSlider(Root(), StudioPanelTexts::kWeightRowNames[0]).SetValue(kRowValue);
  opening->ConfigPanel()->Model().SetOptionAValue(shape);
  Click(Find(N::kTabHeaderPrefix + std::string("1")));
  ASSERT_NE(opening->OptionsView(), nullptr);
  engine::VisualElement& legs = *Find(N::kTabPagePrefix + std::string("1")).Q(std::string(ui::StudioControlTexts::kOptionsGroupA));
  RowSlider(legs, ui::StudioControlTexts::kOptionsMainSlider).SetValue(kLegAngle);
  ASSERT_TRUE(engine::UiScriptDriver::Click(N::kApplyButton));
  Frames(2);
  ASSERT_TRUE(opening->IsClosed());
  ASSERT_TRUE(request->applied);

  const auto expectEdits = [&](const SkeletonDefinitionA& definition) {
    const std::shared_ptr<SolverDataC>& data = definition.Data();
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(data->Hands && data->Hands->curlA);
    ASSERT_EQ(data->Hands->curlA->size(), 4u);
    EXPECT_NEAR((*data->Hands->curlA)[0], -kRowValue, kTol);
    EXPECT_NEAR(ConfigOptionValues::From(*data).optionAValue, shape, kTol);
    EXPECT_NEAR(definition.OptionsA().legAngleUp, kLegAngle, kTol);
  };
  const auto applied = std::dynamic_pointer_cast<SkeletonDefinitionA>(descriptor->definition);
  ASSERT_NE(applied, nullptr);
  {
    SCOPED_TRACE("the applied definition");
    expectEdits(*applied);
  }
  storeInto = nullptr;
  const std::shared_ptr<SkeletonDefinitionA> remade = test_support::MakeFigureDefinition();
  ASSERT_TRUE(StoredAvatarDefinition::Restore(record, *remade));
  {
    SCOPED_TRACE("the definition restored from the stored text");
    expectEdits(*remade);
  }

  descriptor = std::make_shared<AvatarDescriptor>();
  descriptor->Name = "Robot";
  descriptor->definition = remade;
  Open(true);
  ASSERT_TRUE(opening->IsOpen());
  EXPECT_NEAR(opening->JointPanels()->weightsPanel->Weights()[0], -kRowValue, kTol);
  EXPECT_NEAR(RowSlider(Root(), StudioPanelTexts::kWeightRowNames[0]).value(), kRowValue, kTol);
  EXPECT_NEAR(opening->ConfigPanel()->Model().Options().optionAValue, shape, kTol);
  EXPECT_NEAR(opening->OptionsView()->Options().legAngleUp, kLegAngle, kTol);
  // Reopened unchanged: cancel closes without asking.
  ASSERT_TRUE(engine::UiScriptDriver::Click(N::kCancelButton));
  Frames(2);
  EXPECT_TRUE(opening->IsClosed());
  EXPECT_TRUE(dialogs.empty());
}

// Cancel compares the whole set-up apply would write: an edit of a weight, a body-shape value or
// a limb option alone makes it ask, and a confirmed cancel keeps none of it.
TEST_F(StudioOpeningClickThroughTest, CancelAsksAfterAnyEditApplyWouldWriteAndKeepsNoneOfIt) {
  struct Case {
    const char* name;
    std::function<void()> edit;
  };
  const Case cases[] = {
      {"a weight row", [this] { RowSlider(Root(), StudioPanelTexts::kWeightRowNames[1]).SetValue(0.4f); }},
      {"a body-shape value",
       [this] {
         ConfigEditorModel& model = opening->ConfigPanel()->Model();
         model.SetOptionAValue(model.Options().optionAValue == 0.25f ? 0.5f : 0.25f);
       }},
      {"a limb option",
       [this] {
         engine::VisualElement& arms =
             *Find(N::kTabPagePrefix + std::string("1")).Q(std::string(ui::StudioControlTexts::kOptionsGroupB));
         RowSlider(arms, ui::StudioControlTexts::kOptionsMainSlider).SetValue(30.0f);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = SetUpText(*descriptor);
    dialogs.clear();
    Open(true);
    ASSERT_TRUE(opening->IsOpen());
    c.edit();
    CancelKeepingThenDiscarding();
    EXPECT_EQ(SetUpText(*descriptor), before);
  }
}

// The mirror buttons copy the first side's rows to the other side through the joint view's rig:
// the left upper arm row on LeftArm puts the right upper arm row on RightArm.
TEST_F(StudioOpeningClickThroughTest, TheBodyMirrorButtonCopiesTheLeftRowsToTheRightBonesOfTheRig) {
  auto messages = std::make_shared<test_support::RecordingMessages>();
  MessageQueueSeam::Install(messages);
  buildAvatar = [](std::int32_t slot) { return MakeArmsFigure("Arms " + std::to_string(slot)); };
  {
    const auto figure = MakeArmsFigure("Definition");
    descriptor->definition = SkeletonDefinitionA::FromBinding(*figure->rig);
    engine::Object::DestroyImmediate(figure->gameObject());
  }
  Open(true);
  ASSERT_TRUE(opening->IsOpen());
  const RestPoseSolver& rig = *opening->JointView()->Avatar()->rig;
  const std::int32_t left = rig.IndexOfName("LeftArm");
  const std::int32_t right = rig.IndexOfName("RightArm");
  ASSERT_GE(left, 0);
  ASSERT_GE(right, 0);
  JointRecordCatalog& body = *opening->JointPanels()->bodyRows;
  const auto rowNamed = [&body](const std::string& name) {
    for (std::int32_t i = 0; i < body.RecordCount(); ++i) {
      if (body.RecordName(i) == name) return i;
    }
    return -1;
  };
  const std::int32_t leftRow = rowNamed("left-upper-arm");
  const std::int32_t rightRow = rowNamed("right-upper-arm");
  ASSERT_GE(leftRow, 0);
  ASSERT_GE(rightRow, 0);
  body.Assign(leftRow, left);
  ASSERT_EQ(body.ObjectOfRecord(rightRow), -1);

  Click(*Find(N::kBodyMapHost).Q(N::kMirrorButton));
  EXPECT_EQ(body.ObjectOfRecord(rightRow), right);
  EXPECT_EQ(body.ObjectOfRecord(leftRow), left);
  EXPECT_EQ(messages->posted,
            (std::vector<std::pair<std::string, MessageKind>>{{"Mirrored 1 joints to the other side.", MessageKind::Success}}));
  MessageQueueSeam::Install(nullptr);
}

// Each tab with a clip drives the preview's avatar from that clip's character: showing the tab
// hands the clip's character to the preview before the set-up is bound over it.
TEST_F(StudioOpeningClickThroughTest, ATabWithAClipBindsThePreviewToThatClipsCharacter) {
  auto recording = std::make_shared<RecordingClipSet>();
  clips = recording;
  fakePreview = true;
  Open(true);
  ASSERT_TRUE(opening->IsOpen());
  const std::array<std::int32_t, 5>& entries = opening->JointPanels()->tabClipEntries;
  std::vector<std::int32_t> expected;
  for (std::int32_t tab = 1; tab < 5; ++tab) {
    Click(Find(N::kTabHeaderPrefix + std::to_string(tab)));
    Frame();
    if (entries[static_cast<std::size_t>(tab)] != 0) expected.push_back(entries[static_cast<std::size_t>(tab)]);
    EXPECT_EQ(recording->bindings, expected) << "tab " << tab;
  }
  EXPECT_FALSE(expected.empty());
}

// The opening's labelled controls: each view's "Orthographic" switch sets its projection; the
// title, the side area's subtitle and the assignment count follow the shown tab (the count the
// shown list's); the headers that open carry the unlocked class (edit mode:
// all of them, and the strip its unlocked-all class), and the close puts the first screen back.
TEST_F(StudioOpeningClickThroughTest, TheViewSwitchesTitlesCountAndHeaderClassesFollowTheStudio) {
  ASSERT_TRUE(opening->IsOpen());
  for (const char* viewName : {N::kJointViewport, N::kPreviewViewport}) {
    SCOPED_TRACE(viewName);
    const auto& view = viewName == N::kJointViewport ? opening->JointView() : opening->PreviewView();
    auto* toggle = Find(viewName).Q<engine::Toggle>(N::kProjectionToggle);
    ASSERT_NE(toggle, nullptr);
    const bool before = view->IsOrthographic();
    EXPECT_EQ(toggle->value(), before);
    toggle->SetValue(!before);
    EXPECT_EQ(view->IsOrthographic(), !before);
  }

  const auto text = [this](const char* name) { return dynamic_cast<engine::TextElement&>(Find(name)).text(); };
  JointRecordCatalog& body = *opening->JointPanels()->bodyRows;
  const std::string rows = std::to_string(body.RecordCount());
  EXPECT_EQ(text(N::kTabTitle), "Body joints");
  EXPECT_EQ(text(N::kTabSubtitle), "Choose the avatar's bone for each body joint.");
  EXPECT_EQ(text(N::kAssignmentCount), "0 of " + rows + " assigned");
  body.Assign(0, 0);
  EXPECT_EQ(text(N::kAssignmentCount), "1 of " + rows + " assigned");
  Click(Find(N::kTabHeaderPrefix + std::string("1")));
  EXPECT_EQ(text(N::kTabTitle), "Limb alignment");
  EXPECT_EQ(text(N::kAssignmentCount), "");
  Click(Find(N::kTabHeaderPrefix + std::string("3")));
  EXPECT_EQ(text(N::kTabTitle), "Finger joints");
  EXPECT_EQ(text(N::kAssignmentCount), opening->JointPanels()->fingerRows->GetCountText());

  const auto unlocked = [this] {
    std::vector<int> tabs;
    for (int i = 0; i < 5; ++i) {
      if (Find(N::kTabHeaderPrefix + std::to_string(i)).ClassListContains(N::kTabUnlockedClass)) tabs.push_back(i);
    }
    return tabs;
  };
  EXPECT_EQ(unlocked(), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_TRUE(Find(N::kTabStrip).ClassListContains(N::kUnlockedAllClass));
  opening->Abort();
  EXPECT_FALSE(Find(N::kTabStrip).ClassListContains(N::kUnlockedAllClass));
  EXPECT_EQ(text(N::kTabTitle), "Body joints");
  EXPECT_EQ(text(N::kAssignmentCount), "");

  // Guided: a header opens once its tab was reached.
  Open(false);
  ASSERT_TRUE(opening->IsOpen());
  EXPECT_FALSE(Find(N::kTabStrip).ClassListContains(N::kUnlockedAllClass));
  EXPECT_EQ(unlocked(), (std::vector<int>{0}));
  Click(Find(N::kNextTabButton));
  Click(Find(N::kNextTabButton));
  Click(Find(N::kTabHeaderPrefix + std::string("0")));
  EXPECT_EQ(opening->ActiveTab(), 0);
  EXPECT_EQ(unlocked(), (std::vector<int>{0, 1, 2}));
}

// Cancel's question depends on the mode: in edit mode, after a change, it names the set-up being
// discarded (the take's name when the studio edits one); guided, it asks to leave, naming the
// avatar, even before any change.
TEST_F(StudioOpeningClickThroughTest, CancelsQuestionFollowsTheModeAndNamesTheSetUp) {
  struct Case {
    bool editMode;
    std::optional<std::string> take;
    const char* title;
    const char* text;
  };
  const Case cases[] = {
      {true, std::nullopt, "Discard your changes?",
       "The set-up of Robot changed. Cancel leaves it as it was before the studio opened."},
      {true, "Take 2", "Discard your changes?",
       "The set-up of Take 2 changed. Cancel leaves it as it was before the studio opened."},
      {false, std::nullopt, "Leave the guided set-up?",
       "The set-up of Robot is not finished. Leaving now keeps none of it."},
  };
  pressFirst = false;  // keep editing
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    dialogs.clear();
    dialogTexts.clear();
    secondaryName = c.take;
    Open(c.editMode);
    ASSERT_TRUE(opening->IsOpen());
    if (c.editMode) opening->JointPanels()->bodyRows->Assign(0, 0);
    ASSERT_TRUE(engine::UiScriptDriver::Click(N::kCancelButton));
    Frames(3);
    EXPECT_EQ(dialogs, std::vector<std::string>{c.title});
    EXPECT_EQ(dialogTexts, std::vector<std::string>{c.text});
    EXPECT_TRUE(opening->IsOpen());
  }
}

// The limbs tab's reset, once confirmed, puts the leg and arm options back and leaves the hand
// options (the weights tab's) as they are; the weights tab's reset puts the hand options back.
TEST_F(StudioOpeningClickThroughTest, TheLimbsResetPutsTheLegAndArmOptionsBackAndTheWeightsResetTheHandOnes) {
  constexpr float kTol = 1e-5f;
  ASSERT_TRUE(opening->IsOpen());
  SkeletonOptions& options = opening->OptionsView()->Options();
  engine::VisualElement& page = Find(N::kTabPagePrefix + std::string("1"));
  RowSlider(*page.Q(std::string(ui::StudioControlTexts::kOptionsGroupA)), ui::StudioControlTexts::kOptionsMainSlider)
      .SetValue(12.0f);
  RowSlider(*page.Q(std::string(ui::StudioControlTexts::kOptionsGroupB)), ui::StudioControlTexts::kOptionsMainSlider)
      .SetValue(30.0f);
  RowSlider(*page.Q(std::string(ui::StudioControlTexts::kOptionsGroupC)), ui::StudioControlTexts::kOptionsMainSlider)
      .SetValue(20.0f);
  ASSERT_NEAR(options.legAngleUp, 12.0f, kTol);
  ASSERT_NEAR(options.armAngleRight, 30.0f, kTol);
  ASSERT_NEAR(options.handAngleRight, 20.0f, kTol);

  Click(Find(N::kTabHeaderPrefix + std::string("1")));
  Click(Find(N::kResetButton));
  Frames(2);
  EXPECT_EQ(dialogs, std::vector<std::string>{"Reset Limbs?"});
  EXPECT_NEAR(options.legAngleUp, 0.0f, kTol);
  EXPECT_NEAR(options.armAngleRight, 0.0f, kTol);
  EXPECT_NEAR(options.handAngleRight, 20.0f, kTol);
  Click(Find(N::kTabHeaderPrefix + std::string("4")));
  Click(Find(N::kResetButton));
  Frames(2);
  EXPECT_NEAR(options.handAngleRight, 0.0f, kTol);
}


// Apply, and cancel confirmed by "Discard", take the editor off the screen: its root is hidden,
// so none of its buttons lies under the pointer any more, and the document is back on its first
// screen (the body page under the body header) for the next opening, which shows the editor again.
TEST_F(StudioOpeningClickThroughTest, ApplyAndADiscardedCancelTakeTheEditorOffTheScreenUntilTheNextOpening) {
  namespace V = StudioViewTexts;
  const auto tabShown = [this](int i) { return ui::UiPanelBase::IsShown(Find(N::kTabPagePrefix + std::to_string(i))); };
  const auto headerSelected = [this](int i) {
    return Find(N::kTabHeaderPrefix + std::to_string(i)).ClassListContains(V::kTabSelectedClass);
  };
  struct Case {
    const char* name;
    bool apply;
  };
  float weight = 0.4f;
  for (const Case c : {Case{"apply", true}, Case{"cancel, then discard", false}}) {
    SCOPED_TRACE(c.name);
    request = std::make_shared<StudioOpenRequest>();
    Open(true);
    ASSERT_TRUE(opening->IsOpen());
    EXPECT_TRUE(ui::UiPanelBase::IsShown(Find(N::kEditorRoot)));
    EXPECT_TRUE(engine::UiScriptDriver::IsReachable(N::kApplyButton));
    // A change, so the cancel asks (and "Discard" is pressed), then the limbs tab.
    RowSlider(Root(), StudioPanelTexts::kWeightRowNames[1]).SetValue(weight);
    weight += 0.2f;
    opening->GoToTab(1, "test");
    ASSERT_TRUE(tabShown(1));
    dialogs.clear();
    pressFirst = true;
    ASSERT_TRUE(engine::UiScriptDriver::Click(c.apply ? N::kApplyButton : N::kCancelButton));
    Frames(3);
    ASSERT_TRUE(opening->IsClosed());
    EXPECT_EQ(request->applied, c.apply);
    EXPECT_EQ(dialogs.size(), c.apply ? 0u : 1u);
    EXPECT_FALSE(ui::UiPanelBase::IsShown(Find(N::kEditorRoot)));
    for (const char* button : {N::kApplyButton, N::kCancelButton, N::kNextTabButton, N::kPreviousTabButton}) {
      EXPECT_FALSE(engine::UiScriptDriver::IsReachable(button)) << button;
    }
    EXPECT_TRUE(tabShown(0));
    EXPECT_FALSE(tabShown(1));
    EXPECT_TRUE(headerSelected(0));
    EXPECT_FALSE(headerSelected(1));
  }
  Open(true);
  ASSERT_TRUE(opening->IsOpen());
  EXPECT_TRUE(ui::UiPanelBase::IsShown(Find(N::kEditorRoot)));
  EXPECT_TRUE(engine::UiScriptDriver::IsReachable(N::kApplyButton));
}

// A cleared joint row shows no bone: its label's last name is not drawn once the row is empty
// (the count says one fewer), and shows again with the row's next bone.
TEST_F(StudioOpeningClickThroughTest, AClearedJointRowShowsNoBoneName) {
  ASSERT_TRUE(opening->IsOpen());
  engine::VisualElement& row = *Find(N::kBodyRows).Q("pelvis");
  auto& value = *row.Q<engine::Label>(JointRowTexts::kValueElement);
  const auto visible = [&] {
    PanelOf().UpdateStylesAndLayout();
    return value.resolvedStyle().visibility() == engine::Visibility::Visible;
  };
  opening->PickRow(false, 0);
  opening->ChooseBone(0);
  ASSERT_EQ(opening->JointPanels()->bodyRows->ObjectOfRecord(0), 0);
  EXPECT_EQ(value.text(), "Hips");
  EXPECT_TRUE(visible());
  Click(*row.Q(JointRowTexts::kClearElement));
  ASSERT_EQ(opening->JointPanels()->bodyRows->ObjectOfRecord(0), -1);
  EXPECT_FALSE(visible());
  opening->PickRow(false, 0);
  opening->ChooseBone(0);
  EXPECT_TRUE(visible());
}

// A weights row and a limb option never read the same: the limbs tab's thumb twist scale and the
// weights' kept thumb twist say which they are.
TEST_F(StudioOpeningClickThroughTest, NoWeightsRowReadsLikeALimbOption) {
  ASSERT_TRUE(opening->IsOpen());
  const auto labels = [](engine::VisualElement& scope) {
    std::map<std::string, int> seen;
    for (engine::Label* label : scope.Query<engine::Label>(ui::UiTexts::kSliderRowLabel)) {
      if (!label->text().empty()) ++seen[label->text()];
    }
    return seen;
  };
  const std::map<std::string, int> limbs = labels(Find(N::kTabPagePrefix + std::string("1")));
  const std::map<std::string, int> weights = labels(Find(StudioPanelTexts::kWeightsSection));
  ASSERT_GE(limbs.size(), 5u);
  ASSERT_EQ(weights.size(), 6u);
  for (const auto& [text, count] : weights) {
    EXPECT_EQ(count, 1) << "\"" << text << "\"";
    EXPECT_EQ(limbs.count(text), 0u) << "\"" << text << "\" is a weights row and a limb option";
  }
  EXPECT_EQ(weights.count("Twist kept"), 1u);
  EXPECT_EQ(limbs.count("Thumb twist"), 1u);
}

// Each caption of the apply button ("Apply", "Finish set-up" guided, "Apply to take" for a take's
// avatar) stands on one line inside the button.
TEST_F(StudioOpeningClickThroughTest, EveryCaptionOfTheApplyButtonFitsIt) {
  struct Case {
    bool editMode;
    std::optional<std::string> secondary;
    const char* caption;
  };
  const Case cases[] = {{true, std::nullopt, "Apply"}, {false, std::nullopt, "Finish set-up"}, {true, "walk", "Apply to take"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    secondaryName = c.secondary;
    Open(c.editMode);
    ASSERT_TRUE(opening->IsOpen());
    ASSERT_EQ(Find<engine::Button>(N::kApplyButton).text(), c.caption);
    for (int i = 0; i < 3; ++i) PanelOf().UpdateStylesAndLayout();
    for (const test_support::LayoutFinding& finding : test_support::CheckLayout(PanelOf())) {
      if (finding.Rule == test_support::LayoutRule::TextOverflow && finding.Element == N::kApplyButton) {
        ADD_FAILURE() << test_support::Describe(finding);
      }
    }
  }
}

// A header that opens looks it: guided, the headers of steps not reached lie flat on the tab
// column with a grey caption, the reached ones have a button face and a light caption, the shown
// one the accent colour; in edit mode every header has its face.
TEST_F(StudioOpeningClickThroughTest, TheHeadersThatOpenLookDifferentFromThoseThatDoNot) {
  constexpr float kTol = 0.5f / 255.0f;
  const auto rgb = [](int r, int g, int b) { return engine::Color(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f); };
  const engine::Color flat = rgb(0x23, 0x27, 0x2D), face = rgb(0x2A, 0x2E, 0x35), accent = rgb(0x3D, 0x6F, 0xB6);
  const engine::Color grey = rgb(0x9A, 0xA3, 0xAD), light = rgb(0xE6, 0xE8, 0xEB), white = rgb(0xFF, 0xFF, 0xFF);
  const auto expectLook = [&](int tab, engine::Color background, engine::Color caption) {
    PanelOf().UpdateStylesAndLayout();
    engine::VisualElement& header = Find(N::kTabHeaderPrefix + std::to_string(tab));
    const engine::Color b = header.resolvedStyle().backgroundColor();
    const engine::Color c = header.resolvedStyle().color();
    EXPECT_NEAR(b.r, background.r, kTol) << "tab " << tab;
    EXPECT_NEAR(b.g, background.g, kTol) << "tab " << tab;
    EXPECT_NEAR(b.b, background.b, kTol) << "tab " << tab;
    EXPECT_NEAR(c.r, caption.r, kTol) << "tab " << tab;
    EXPECT_NEAR(c.b, caption.b, kTol) << "tab " << tab;
  };
  Open(false);
  ASSERT_TRUE(opening->IsOpen());
  expectLook(0, accent, white);
  for (int tab = 1; tab < 5; ++tab) expectLook(tab, flat, grey);
  Click(Find(N::kNextTabButton));
  expectLook(0, face, light);
  expectLook(1, accent, white);
  expectLook(2, flat, grey);

  Open(true);
  ASSERT_TRUE(opening->IsOpen());
  expectLook(0, accent, white);
  for (int tab = 1; tab < 5; ++tab) expectLook(tab, face, light);
}

// A point grabbed on the shape tab's range graph turns the joint view to that graph's view: the
// side graph (depths) to the orthographic side view, the front graph (widths) back to the front.
TEST_F(StudioOpeningClickThroughTest, AGrabOnTheRangeGraphTurnsTheJointViewToThatGraphsView) {
  ASSERT_TRUE(opening->IsOpen());
  ASSERT_NE(opening->ConfigPanel(), nullptr);
  StudioViewportCamera& view = *opening->JointView();
  view.SetOrthographic(false);
  ui::RangeGraphControl& graph = opening->ConfigPanel()->Graph();
  graph.PointChanged.Raise(ui::RangeGraphView::Side);
  EXPECT_TRUE(view.IsOrthographic());
  EXPECT_FLOAT_EQ(view.Yaw(), 90.0f);
  graph.PointChanged.Raise(ui::RangeGraphView::Front);
  EXPECT_TRUE(view.IsOrthographic());
  EXPECT_FLOAT_EQ(view.Yaw(), 180.0f);
  // Once closed, a late event turns nothing.
  view.SetOrthographic(false);
  opening->Abort();
  graph.PointChanged.Raise(ui::RangeGraphView::Side);
  EXPECT_FLOAT_EQ(view.Yaw(), 180.0f);
}

// The choice report says whether the chosen bone was already held: the hips, held by the body
// list's first row, chosen again for that row is reported as held; a bone no row holds is not.
TEST_F(StudioOpeningClickThroughTest, TheChoiceReportSaysWhetherTheBoneWasAlreadyHeldEvenByTheFirstRow) {
  ASSERT_TRUE(opening->IsOpen());
  JointRecordCatalog& body = *opening->JointPanels()->bodyRows;
  body.Assign(0, 0);
  body.Unassign(2);
  ASSERT_EQ(body.RecordOfObject(0), 0);
  ASSERT_LT(body.RecordOfObject(2), 0);
  auto telemetry = std::make_shared<test_support::RecordingTelemetry>();
  TelemetrySeam::Install(telemetry);
  opening->PickRow(false, 0);
  opening->ChooseBone(0);  // the hips, held by row 0 itself
  opening->PickRow(false, 1);
  opening->ChooseBone(2);  // the head, held by no row
  TelemetrySeam::Install(nullptr);
  std::vector<const test_support::RecordingTelemetry::Event*> choices;
  for (const auto* event : telemetry->Of(16, 1)) {
    if (Telemetry::Find(event->properties, StudioTexts::kKeyAssigned) != nullptr) choices.push_back(event);
  }
  ASSERT_EQ(choices.size(), 2u);
  EXPECT_TRUE(std::get<bool>(*Telemetry::Find(choices[0]->properties, StudioTexts::kKeyAssigned)));
  EXPECT_FALSE(std::get<bool>(*Telemetry::Find(choices[1]->properties, StudioTexts::kKeyAssigned)));
  EXPECT_EQ(body.ObjectOfRecord(1), 2);
}

}  // namespace
}  // namespace appweave
