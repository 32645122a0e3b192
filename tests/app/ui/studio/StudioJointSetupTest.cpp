// The joint set-up rebuilt on the test humanoid from the user's picks: the definition's chains
// reach the diagrams, the set-up stage's matrices pose the main view and feed the guide preview,
// whose trunk becomes the editor's subject; an arm without picks shows the side warning and the
// second list's hints for that side.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "app/avatar/RigChainLayout.h"
#include "app/avatar/SkeletonDefinition.h"
#include "app/solver_gen1/SkeletonDefinitionA.h"
#include "app/ui/framework/UiPanelBase.h"
#include "app/ui/studio/ConfigEditorModel.h"
#include "app/ui/studio/DiagramAnchorTables.h"
#include "app/ui/studio/PropertyRowsPanel.h"
#include "app/ui/studio/StudioController.h"
#include "app/ui/studio/seams/FakeStudioWidgets.h"
#include "app/ui/studio/seams/FakeViewportCamera.h"
#include "platform/engine/core/Resources.h"
#include "platform/engine/ui/TextElement.h"
#include "tests/app/solver_gen1/Gen1TestRig.h"
#include "tests/fixtures/AvatarTestSupport.h"

namespace appweave {
namespace {

// The studio's own anchor tables (the pictures are not needed to place markers).
MainStudioPanel::Settings ShippedSettings() {
  MainStudioPanel::Settings settings;
  std::string error;
  if (const auto tables = DiagramAnchorTables::Load(engine::Resources::Folder() / DiagramAnchorTables::kDataFile, error)) {
    tables->ApplyTo(settings);
  }
  return settings;
}

class StudioJointSetupTest : public test_support::SceneTest {
 protected:
  void SetUp() override {
    test_support::InstallGen1Seams();
    avatar_ = test_support::MakeRiggedAvatar();
    widgets.Connect(controller);
    controller.configEditor = &editor;
    editor.SetActiveFlag(true);
    controller.showOverlays = [](const OverlayVisibility&) {};
    controller.definitionSource = SkeletonDefinitionA::FromBinding(*avatar_.rig);
    controller.hierarchy = avatar_.rig->ParentIndices();
    controller.diagramPanels = {&body, nullptr, nullptr};
    controller.sideWarning = warning.get();
    controller.setHintRows = [this](const std::vector<JointLabelList::Row>& rows) { hintRows = rows; };
    controller.setSecondListHints = [this](const std::vector<std::optional<std::string>>& h) { hints = h; };
    // Every keypoint picked at the humanoid bone the layout puts it on (record index = keypoint).
    const BoneNameAliasTable aliases(*avatar_.rig);
    for (const ChainLayout& layout : kChainLayouts) {
      const auto chain = aliases.Chain(ChainPosition(layout.type));
      for (int32_t i = 0; i < layout.length; ++i) {
        const std::int32_t keypoint = layout.points[static_cast<size_t>(i)].keypoint;
        widgets.first.objects[static_cast<std::size_t>(keypoint)] = avatar_.rig->IndexOfTransform(chain[static_cast<size_t>(i)]);
        if (static_cast<int>(layout.type) == 4) armKeypoints.push_back(keypoint);
      }
    }
  }

  test_support::RiggedAvatar avatar_;
  FakeStudioWidgets widgets{kKeypointCount, 2};
  ConfigEditorModel editor{ProfileCurveSet(), ProfileCurveSet(), ConfigOptionValues()};
  StudioController controller;
  std::shared_ptr<engine::VisualElement> host = std::make_shared<engine::VisualElement>();
  PropertyRowsPanel body{*host, 0, ShippedSettings(), {}};
  std::shared_ptr<engine::Label> warning = std::make_shared<engine::Label>();
  std::vector<JointLabelList::Row> hintRows;
  std::vector<std::optional<std::string>> hints;
  std::vector<std::int32_t> armKeypoints;
};

TEST_F(StudioJointSetupTest, AFullSetUpReachesTheDiagramsTheMainViewAndTheEditor) {
  controller.RebuildJointSetup();
  EXPECT_TRUE(controller.setupValid);
  EXPECT_EQ(controller.jointChains.size(), 16u);
  EXPECT_TRUE(controller.HasSideEntries(true));
  EXPECT_TRUE(controller.HasSideEntries(false));
  EXPECT_FALSE(ui::UiPanelBase::IsShown(*warning));
  EXPECT_EQ(hints, (std::vector<std::optional<std::string>>{std::nullopt, std::nullopt}));
  // Markers between the trunk's ends, along both arms and both legs.
  EXPECT_GT(body.JointMarkers().size(), 8u);

  // The set-up stage's matrices pose the main view; step 0 marks the first list's objects once each.
  EXPECT_EQ(controller.localMatrices.size(), controller.hierarchy.size());
  EXPECT_EQ(widgets.mainView.localMatrices.size(), controller.hierarchy.size());
  const std::set<std::int32_t> picked(widgets.first.objects.begin(), widgets.first.objects.end());
  EXPECT_EQ(widgets.mainView.marked.size(), picked.size() - (picked.contains(-1) ? 1 : 0));
  EXPECT_TRUE(controller.previewDirty);

  // The guide preview: the humanoid's trunk is the editor's subject, both arms and legs give lines.
  ASSERT_NE(controller.guide.userChainA, nullptr);
  EXPECT_TRUE(editor.HasPrimarySubject());
  EXPECT_EQ(controller.guide.limbTuples.size(), 2u);
  EXPECT_EQ(controller.guide.pairSegments.size(), 2u);
  EXPECT_GT(controller.guide.pairLengthSum, 0.5f);
}

TEST_F(StudioJointSetupTest, AnArmWithoutPicksWarnsAndHintsItsSide) {
  for (const std::int32_t k : armKeypoints) widgets.first.objects[static_cast<std::size_t>(k)] = -1;
  controller.RebuildJointSetup();
  EXPECT_FALSE(controller.HasSideEntries(true));
  EXPECT_TRUE(ui::UiPanelBase::IsShown(*warning));
  EXPECT_EQ(warning->text(), "The left arm has no joints yet: set up the left arm first.");
  // The second list's records are "hand_left_0" and "hand_left_1": both ask for the left arm.
  ASSERT_EQ(hints.size(), 2u);
  EXPECT_EQ(hints[0], "Set up the left arm first");
  // Without both arms there is no trunk subject and no limb indicator.
  EXPECT_EQ(controller.guide.userChainA, nullptr);
  EXPECT_FALSE(editor.HasPrimarySubject());
  EXPECT_TRUE(controller.guide.limbTuples.empty());
}

TEST_F(StudioJointSetupTest, TheSetUpReportNamesTheUnpickedKeypointOfAMissingArm) {
  controller.requiredJoints = {{4, {armKeypoints[0]}}};
  controller.keypointDisplayName = [](std::int32_t k) { return "K" + std::to_string(k); };
  controller.avatarName = "Ada";
  EXPECT_EQ(controller.BuildSetupReport(), std::nullopt);  // no definition yet
  controller.RebuildJointSetup();
  EXPECT_EQ(controller.BuildSetupReport(), std::nullopt);

  for (const std::int32_t k : armKeypoints) widgets.first.objects[static_cast<std::size_t>(k)] = -1;
  controller.RebuildJointSetup();
  EXPECT_EQ(controller.BuildSetupReport(), "The set-up is not complete. K" + std::to_string(armKeypoints[0]) +
                                               " is not assigned yet. Ada still lacks its arm a.");
}

TEST_F(StudioJointSetupTest, TheExportCarriesTheListsAndTheEditorsSolverData) {
  EXPECT_EQ(controller.ExportDefinitionJson(nullptr), "");  // no definition yet
  controller.RebuildJointSetup();
  SkeletonOptions options;
  options.alignLegs = !options.alignLegs;
  controller.skeletonOptions = &options;
  const SkeletonOptions copy = StudioController::CopySkeletonOptions(options);
  EXPECT_EQ(copy.alignLegs, options.alignLegs);
  editor.PrimaryProfile().Row2.HalfWidth = 0.75f;
  int listApplied = 0;
  const std::string json = controller.ExportDefinitionJson([&listApplied](SolverDataC&) { ++listApplied; });
  EXPECT_EQ(listApplied, 1);
  auto read = std::make_shared<SkeletonDefinitionA>();
  read->FromJsonOverwrite(json);
  ASSERT_NE(read->Data(), nullptr);
  EXPECT_EQ(read->Data()->Profile->Row2.HalfWidth, 0.75f);
  // The controller's own definition keeps its data.
  EXPECT_NE(controller.currentDefinition->Data()->Profile->Row2.HalfWidth, 0.75f);
}

TEST_F(StudioJointSetupTest, TheReferenceBindsACopyWithTheChainStageOnOrFallsBackToTheSetUpPose) {
  FakeViewportCamera preview;
  controller.previewView = &preview;
  EXPECT_FALSE(controller.ApplyOptionsToReference(nullptr));  // no definition yet
  EXPECT_EQ(preview.Calls("BindDefinition"), 0);
  controller.RebuildJointSetup();
  editor.PrimaryProfile().Row2.HalfWidth = 0.75f;
  std::vector<std::string> order;
  const auto list = [&order](SolverDataC& data) {
    order.push_back("list");
    data.Profile->Row2.HalfWidth = 0.5f;  // the editor writes after the list: its value wins
  };
  EXPECT_TRUE(controller.ApplyOptionsToReference(list));
  EXPECT_EQ(order.size(), 1u);
  const auto* bound = dynamic_cast<SkeletonDefinitionA*>(preview.boundDefinition.get());
  ASSERT_NE(bound, nullptr);
  ASSERT_NE(bound, controller.currentDefinition.get());
  ASSERT_NE(bound->Data(), nullptr);
  EXPECT_EQ(bound->Data()->Profile->Row2.HalfWidth, 0.75f);
  EXPECT_EQ(controller.definitionData, bound->Data());  // later edits go into the bound copy
  ASSERT_NE(bound->Data()->ChainStage, nullptr);
  EXPECT_TRUE(bound->Data()->ChainStage->Enabled);
  EXPECT_EQ(preview.Calls("PoseFromLocalMatrices"), 0);
  // The controller's own definition keeps its data.
  EXPECT_NE(controller.currentDefinition->Data()->Profile->Row2.HalfWidth, 0.75f);

  preview.bindResult = false;
  EXPECT_FALSE(controller.ApplyOptionsToReference(nullptr));
  EXPECT_EQ(controller.definitionData, nullptr);
  EXPECT_EQ(preview.Calls("PoseFromLocalMatrices"), 1);
  EXPECT_EQ(preview.localMatrices.size(), controller.localMatrices.size());
  EXPECT_FALSE(preview.localMatrices.empty());
}

}  // namespace
}  // namespace appweave
