// The studio panel's handler sets open the studio through the opening routines: an item handler
// opens the avatar for editing on the panel's own editor (the set's data as the title's second
// name), shown while the opening runs; an import's item handler hides the import overlay and opens
// it guided; apply marks the opening's request applied, and the editor is hidden once it closed.
// The panel's own screen asks on the panel's dialog page before a cancel after a change. An import
// shows the file's name in the footer's import overlay; files the loader refused are posted with
// their reasons and asked about once on the panel's dialog page, where trying again is the
// import's completion.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "app/core/seams/MessageQueueSeam.h"
#include "app/solver_gen1/SkeletonDefinitionA.h"
#include "app/ui/framework/UiPanelBase.h"
#include "app/ui/studio/JointTables.h"
#include "app/ui/studio/MainStudioOpening.h"
#include "app/ui/studio/MainStudioPanel.h"
#include "app/ui/studio/StudioImportRoutines.h"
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
    MessageQueueSeam::Install(nullptr);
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
  // The panel with its own routines over the studio document, the messages recorded; returns its
  // import overlay.
  engine::VisualElement& MakeOwnPanel() {
    MessageQueueSeam::Install(messages);
    panel = MakePanelFromFile<MainStudioPanel>(StudioTexts::kStudioDocument);
    Frames(2);
    return MainStudioPanel::GetFooterPartB(*panel);
  }
  std::string Text(const char* name) { return Find<engine::TextElement>(name).text(); }
  bool EditorShown() { return ui::UiPanelBase::IsShown(Find(StudioTexts::kEditorHost)); }

  std::shared_ptr<AvatarDescriptor> descriptor = std::make_shared<AvatarDescriptor>();
  std::shared_ptr<StudioOpenRoutines> routines;
  engine::Ref<MainStudioPanel> panel;
  int overlayHides = 0;
  std::shared_ptr<ui::test_support::RecordingMessages> messages = std::make_shared<ui::test_support::RecordingMessages>();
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

// The import through the panel's own routines, on the studio document: the overlay names the file
// while it loads; a refused file hides it, is posted with its reason and asked about; "Try again"
// is the completion (the retry runs), "Close" is not.
TEST_F(StudioOpenRoutinesTest, AnImportShowsItsFileAndARefusedFileIsSaidWithItsReason) {
  engine::VisualElement& overlay = MakeOwnPanel();
  ASSERT_FALSE(ui::UiPanelBase::IsShown(overlay));
  for (const bool retry : {true, false}) {
    SCOPED_TRACE(retry);
    int retries = 0;
    const auto set = MainStudioPanel::MakeImportHandlers(*panel, [&retries] { ++retries; });
    panel->StartCoroutine(set->pathHandler("/models/robot.glb"));
    Frames(2);
    EXPECT_TRUE(ui::UiPanelBase::IsShown(overlay));
    EXPECT_EQ(Text(StudioTexts::kImportOverlayText), "Importing robot.glb");

    messages->Messages.clear();
    panel->StartCoroutine(set->pairHandler("/models/robot.glb", "unsupported file type .glb.."));
    Frames(2);
    EXPECT_FALSE(ui::UiPanelBase::IsShown(overlay));
    ASSERT_EQ(messages->Messages.size(), 1u);
    EXPECT_EQ(messages->Messages[0].Text, "Could not import robot.glb: Unsupported file type .glb.");
    EXPECT_EQ(messages->Messages[0].Kind, MessageKind::Error);
    const engine::Ref<StudioDialogPanel> dialog = panel->GetComponent<StudioDialogPanel>();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(dialog->IsShowing());
    EXPECT_EQ(Text(StudioDialogPanel::kTitle), "The file was not imported");
    EXPECT_EQ(Text(StudioDialogPanel::kText), "Could not import robot.glb: Unsupported file type .glb.");
    EXPECT_EQ(Find<engine::Button>(StudioDialogPanel::kFirstButton).text(), "Try again");
    EXPECT_EQ(Find<engine::Button>(StudioDialogPanel::kSecondButton).text(), "Close");
    EXPECT_EQ(retries, 0);  // nothing runs before the answer
    ASSERT_TRUE(engine::UiScriptDriver::Click(retry ? StudioDialogPanel::kFirstButton : StudioDialogPanel::kSecondButton));
    Frames(2);
    EXPECT_FALSE(dialog->IsShowing());
    EXPECT_EQ(retries, retry ? 1 : 0);
  }
}

// An import of three files through one request, two of them refused (one without a reason): both
// are posted and listed in one question; closing it hands back the request's data (the rows'
// refresh) and runs no retry, trying again runs the retry and not the refresh.
TEST_F(StudioOpenRoutinesTest, ARequestsRefusedFilesAreListedInOneQuestion) {
  engine::VisualElement& overlay = MakeOwnPanel();
  for (const bool retry : {false, true}) {
    SCOPED_TRACE(retry);
    messages->Messages.clear();
    int retries = 0;
    auto refreshed = std::make_shared<int>(0);
    const auto refresh = [](std::shared_ptr<int> count) -> engine::IEnumerator {
      ++*count;
      co_return;
    };
    auto [set, collect] =
        MainStudioPanel::MakeImportRequest(*panel, 3, [&retries] { ++retries; }, refresh(refreshed));
    const char* files[3] = {"/m/a.fbx", "/m/b.vrm", "/m/c.tqpk"};
    for (const char* file : files) {
      panel->StartCoroutine(set->pathHandler(file));
      Frames(1);
      EXPECT_EQ(Text(StudioTexts::kImportOverlayText), StudioImportRoutines::OverlayText(file));
      EXPECT_TRUE(ui::UiPanelBase::IsShown(overlay));
      // a.fbx loads, the other two are refused.
      panel->StartCoroutine(file == files[0] ? set->itemHandler(descriptor)
                                             : set->pairHandler(file, file == files[1] ? "the file is damaged" : ""));
      Frames(1);
      EXPECT_FALSE(ui::UiPanelBase::IsShown(overlay));
    }
    EXPECT_TRUE(messages->Messages.empty());  // the request says it all at its end
    panel->StartCoroutine(std::move(collect));
    Frames(2);
    ASSERT_EQ(messages->Messages.size(), 2u);
    EXPECT_EQ(messages->Messages[0].Text, "Could not import b.vrm: The file is damaged.");
    EXPECT_EQ(messages->Messages[1].Text, "Could not import c.tqpk: The loader gave no reason.");
    EXPECT_EQ(Text(StudioDialogPanel::kTitle), "2 of 3 files were not imported");
    EXPECT_EQ(Text(StudioDialogPanel::kText),
              "Could not import b.vrm: The file is damaged.\nCould not import c.tqpk: The loader gave no reason.");
    ASSERT_TRUE(engine::UiScriptDriver::Click(retry ? StudioDialogPanel::kFirstButton : StudioDialogPanel::kSecondButton));
    Frames(3);
    EXPECT_EQ(retries, retry ? 1 : 0);
    EXPECT_EQ(*refreshed, retry ? 0 : 1);
  }
}

TEST(StudioImportRoutinesTest, TheQuestionsTitleCountsTheRefusedOfTheChosen) {
  struct Case {
    std::size_t refused;
    std::int32_t count;
    const char* title;
  } cases[] = {{1, 1, "The file was not imported"},
               {1, 0, "The file was not imported"},
               {1, 4, "1 of 4 files were not imported"},
               {3, 4, "3 of 4 files were not imported"},
               {3, 2, "3 of 3 files were not imported"}};
  for (const Case& c : cases) EXPECT_EQ(StudioImportRoutines::RefusedTitle(c.refused, c.count), c.title);
}

}  // namespace
}  // namespace appweave
