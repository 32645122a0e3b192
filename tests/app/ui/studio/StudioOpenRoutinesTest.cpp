// The studio panel's handler sets open the studio through the opening routines: an item handler
// opens the avatar for editing on the panel's own editor (the set's data as the title's second
// name), shown while the opening runs; an import's item handler hides the import overlay and opens
// it guided; apply marks the opening's request applied, and the editor is hidden once it closed.
// The panel's own screen asks on the panel's dialog page before a cancel after a change.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "app/solver_gen1/SkeletonDefinitionA.h"
#include "app/ui/framework/UiPanelBase.h"
#include "app/ui/studio/JointTables.h"
#include "app/ui/studio/MainStudioOpening.h"
#include "app/ui/studio/MainStudioPanel.h"
#include "app/ui/studio/StudioDialogPanel.h"
#include "app/ui/studio/StudioOpenRoutines.h"
#include "app/ui/studio/StudioTexts.h"
#include "app/ui/studio/StudioViewTexts.h"
#include "app/ui/studio/data/StudioEditorNames.h"
#include "platform/engine/render/RenderPipeline.h"
#include "platform/engine/render/Texture2D.h"
#include "platform/engine/ui/TextElement.h"
#include "platform/engine/ui/UiScriptDriver.h"
#include "tests/app/ui/framework/FrameworkTestSupport.h"
#include "tests/app/ui/studio/StudioViewTestSupport.h"

namespace appweave {
namespace {

namespace T = StudioViewTexts;

class StudioOpenRoutinesTest : public ui::test_support::FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    engine::RenderPipeline::SetCameraRenderingEnabled(false);
    descriptor->Name = "Robot";
    descriptor->definition = test_support::MakeFigureDefinition();
  }
  void TearDown() override {
    if (routines != nullptr && routines->LastOpening() != nullptr) routines->LastOpening()->Abort();
    FrameworkTest::TearDown();
  }

  // The panel over the studio document with routines whose screen is the panel's editor, each
  // view's avatar a test figure.
  void MakeStudioPanel() {
    routines = std::make_shared<StudioOpenRoutines>(
        [this]() -> std::optional<StudioOpenRoutines::Screen> {
          StudioOpenRoutines::Screen screen;
          screen.host = panel;
          screen.root = Find(StudioEditorNames::kEditorRoot).shared_from_this();
          screen.shown = &Find(StudioTexts::kEditorHost);
          screen.options = test_support::FigureOpeningOptions(nullptr, nullptr);
          screen.options.panel = panel.get();
          screen.options.bodyTexture = engine::Texture2D::Create(512, 1024);
          screen.options.handTexture = engine::Texture2D::Create(512, 512);
          return screen;
        },
        [this] { ++overlayHides; });
    panel = MakePanelFromFile<MainStudioPanel>(StudioTexts::kStudioDocument, routines);
    Frames(2);
  }
  // Starts the routine on the panel and runs frames until its opening is open or closed.
  void Run(engine::IEnumerator routine) {
    panel->StartCoroutine(std::move(routine));
    for (int i = 0; i < 20; ++i) {
      Frame();
      const auto opening = routines != nullptr ? routines->LastOpening() : nullptr;
      if (opening != nullptr && (opening->IsOpen() || opening->IsClosed())) break;
    }
  }
  std::string Text(const char* name) { return Find<engine::TextElement>(name).text(); }
  bool EditorShown() { return ui::UiPanelBase::IsShown(Find(StudioTexts::kEditorHost)); }

  std::shared_ptr<AvatarDescriptor> descriptor = std::make_shared<AvatarDescriptor>();
  std::shared_ptr<StudioOpenRoutines> routines;
  engine::Ref<MainStudioPanel> panel;
  int overlayHides = 0;
};

TEST_F(StudioOpenRoutinesTest, AnItemHandlerOpensTheAvatarForEditingAndApplyMarksItsRequest) {
  MakeStudioPanel();
  EXPECT_FALSE(EditorShown());
  const auto set = MainStudioPanel::MakeItemHandlersWithData(*panel, "Walk");
  Run(set->itemHandler(descriptor));
  const auto opening = routines->LastOpening();
  ASSERT_NE(opening, nullptr);
  ASSERT_TRUE(opening->IsOpen());
  EXPECT_TRUE(EditorShown());
  EXPECT_TRUE(set->applied);
  EXPECT_EQ(Text(T::kTitle), "Robot (Walk)");
  EXPECT_EQ(Text(T::kApplyButton), T::kApplyCaptions[0]);
  EXPECT_EQ(Text(T::kHeading), T::kHeadings[0]);
  EXPECT_EQ(overlayHides, 0);

  // One opening at a time: a second handler's routine opens nothing.
  Run(MainStudioPanel::MakeItemHandlers(*panel)->itemHandler(descriptor));
  EXPECT_EQ(routines->LastOpening(), opening);

  ASSERT_TRUE(engine::UiScriptDriver::Click(T::kApplyButton));
  Frames(3);
  EXPECT_TRUE(opening->IsClosed());
  EXPECT_TRUE(routines->LastRequest()->applied);
  EXPECT_FALSE(EditorShown());
}

TEST_F(StudioOpenRoutinesTest, AnImportsItemHandlerHidesTheOverlayAndOpensTheAvatarGuided) {
  MakeStudioPanel();
  const auto set = MainStudioPanel::MakeImportHandlers(*panel, nullptr);
  Run(set->itemHandler(descriptor));
  const auto opening = routines->LastOpening();
  ASSERT_NE(opening, nullptr);
  ASSERT_TRUE(opening->IsOpen());
  EXPECT_EQ(overlayHides, 1);
  EXPECT_EQ(Text(T::kTitle), "Robot");
  EXPECT_EQ(Text(T::kApplyButton), T::kApplyCaptions[2]);
  EXPECT_EQ(Text(T::kHeading), T::kHeadings[2]);
  ASSERT_TRUE(engine::UiScriptDriver::Click(T::kCancelButton));
  Frames(3);
  EXPECT_TRUE(opening->IsClosed());
  EXPECT_FALSE(routines->LastRequest()->applied);
  EXPECT_FALSE(EditorShown());
}

// A panel made without routines opens on its own editor: here the avatar has no file to build
// its views from, so the opening fails after its title is set, and the editor is hidden again.
TEST_F(StudioOpenRoutinesTest, APanelsOwnRoutinesOpenOnItsEditor) {
  panel = MakePanelFromFile<MainStudioPanel>(StudioTexts::kStudioDocument);
  Frames(2);
  auto* own = dynamic_cast<StudioOpenRoutines*>(panel->Routines().get());
  ASSERT_NE(own, nullptr);
  panel->StartCoroutine(MainStudioPanel::MakeItemHandlers(*panel)->itemHandler(descriptor));
  Frames(5);
  EXPECT_EQ(own->LastOpening(), nullptr);  // ended with its routine
  ASSERT_NE(own->LastRequest(), nullptr);
  EXPECT_FALSE(own->LastRequest()->applied);
  EXPECT_EQ(Text(T::kTitle), "Robot");
  EXPECT_FALSE(EditorShown());
}

// Through the panel's own screen (only the avatar built as the test figure): a cancel after a
// joint changed asks on the panel's dialog page; keep editing leaves the change open, discard
// closes with the options put back, nothing written and the request not applied. On a fresh
// document tree the next opening asks on that tree.
TEST_F(StudioOpenRoutinesTest, ThePanelsOwnScreenAsksOnItsDialogBeforeACancelAfterAChange) {
  routines = std::make_shared<StudioOpenRoutines>([this]() -> std::optional<StudioOpenRoutines::Screen> {
    std::optional<StudioOpenRoutines::Screen> screen = MainStudioScreen(*panel, panel);
    if (screen) screen->options.buildAvatar = test_support::FigureOpeningOptions(nullptr, nullptr).buildAvatar;
    return screen;
  });
  panel = MakePanelFromFile<MainStudioPanel>(StudioTexts::kStudioDocument, routines);
  Frames(2);
  const auto definition = std::dynamic_pointer_cast<SkeletonDefinitionA>(descriptor->definition);
  const JointRecord& pelvisRow = JointTables::GetTable(false)[0];
  Run(MainStudioPanel::MakeItemHandlers(*panel)->itemHandler(descriptor));
  const auto opening = routines->LastOpening();
  ASSERT_NE(opening, nullptr);
  ASSERT_TRUE(opening->IsOpen());
  const engine::Ref<StudioDialogPanel> dialog = panel->GetComponent<StudioDialogPanel>();
  ASSERT_TRUE(dialog);
  EXPECT_FALSE(dialog->IsShowing());
  const AlignmentFlags before = opening->SavedFlags();
  opening->PickRow(false, 0);
  opening->ChooseBone(0);
  ASSERT_EQ(opening->JointPanels()->bodyRows->ObjectOfRecord(0), 0);

  ASSERT_TRUE(engine::UiScriptDriver::Click(T::kCancelButton));
  Frames(3);
  ASSERT_TRUE(dialog->IsShowing());
  EXPECT_EQ(Text(StudioDialogPanel::kTitle), "Discard your changes?");
  EXPECT_EQ(Text(StudioDialogPanel::kText),
            "The set-up of Robot changed. Cancel leaves it as it was before the studio opened.");
  EXPECT_EQ(Text(StudioDialogPanel::kFirstButton), "Discard");
  EXPECT_EQ(Text(StudioDialogPanel::kSecondButton), "Keep editing");
  ASSERT_TRUE(engine::UiScriptDriver::Click(StudioDialogPanel::kSecondButton));
  Frames(3);
  EXPECT_FALSE(dialog->IsShowing());
  ASSERT_TRUE(opening->IsOpen());
  EXPECT_EQ(opening->JointPanels()->bodyRows->ObjectOfRecord(0), 0);

  ASSERT_TRUE(engine::UiScriptDriver::Click(T::kCancelButton));
  Frames(3);
  ASSERT_TRUE(dialog->IsShowing());
  ASSERT_TRUE(engine::UiScriptDriver::Click(StudioDialogPanel::kFirstButton));
  Frames(3);
  EXPECT_FALSE(dialog->IsShowing());
  EXPECT_TRUE(opening->IsClosed());
  EXPECT_FALSE(EditorShown());
  EXPECT_EQ(StudioOpening::ReadFlags(*descriptor), before);
  EXPECT_EQ(definition->FindJointBone(pelvisRow.jointType, pelvisRow.keypoint), -1);
  EXPECT_FALSE(routines->LastRequest()->applied);

  panel->Reinitialize();
  Frames(2);
  Run(MainStudioPanel::MakeItemHandlers(*panel)->itemHandler(descriptor));
  const auto again = routines->LastOpening();
  ASSERT_NE(again, nullptr);
  ASSERT_TRUE(again->IsOpen());
  again->PickRow(false, 0);
  again->ChooseBone(0);
  ASSERT_TRUE(engine::UiScriptDriver::Click(T::kCancelButton));
  Frames(3);
  ASSERT_TRUE(dialog->IsShowing());
  EXPECT_EQ(Text(StudioDialogPanel::kTitle), "Discard your changes?");
  ASSERT_TRUE(engine::UiScriptDriver::Click(StudioDialogPanel::kFirstButton));
  Frames(3);
  EXPECT_TRUE(again->IsClosed());
}

}  // namespace
}  // namespace appweave
