#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/core/AppState.h"
#include "app/core/Workspace.h"
#include "app/foundation/TextUtil.h"
#include "app/ui/browser/BrowserPages.h"
#include "app/ui/browser/BrowserTexts.h"
#include "app/ui/browser/UsageEvents.h"
#include "app/ui/framework/FrameworkElements.h"
#include "app/ui/framework/UiTexts.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "platform/engine/ui/ListView.h"
#include "platform/engine/ui/Panel.h"
#include "platform/engine/ui/RadioButtonGroup.h"
#include "platform/engine/ui/TextElement.h"
#include "platform/engine/ui/TextField.h"
#include "platform/engine/ui/Toggle.h"
#include "platform/engine/ui/UiScriptDriver.h"
#include "platform/menukit/MenuView.h"
#include "tests/app/core/CoreTestSupport.h"

namespace appweave::browser {
namespace {

using engine::PlayerLoop;
namespace Texts = BrowserTexts;

class LibraryTabsTest : public test_support::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    folder_ = Folder() + "/workspace";
    workspace_ = Workspace::Create(folder_);
    AppState::CurrentWorkspace = workspace_;
    for (const char* name : {"Anna", "Ben", "Cleo"}) {
      auto entry = std::make_shared<TakeDetails>();
      entry->Name = name;
      workspace_->TakeDetailsList.push_back(entry);
    }
    for (const char* name : {"robot", "knight"}) {
      auto avatar = std::make_shared<AvatarDescriptorRecord>();
      avatar->Name = name;
      workspace_->Avatars.push_back(avatar);
    }
    // The page frame's panes closed: the centre view spans the screen.
    AppState::Settings->LayoutSize0 = AppState::Settings->LayoutSize1 = AppState::Settings->LayoutSize2 = -1.0f;
    RegisterFrameworkElements();
    object_ = engine::GameObject::Create("browser");
    document_ = object_->AddComponent<engine::UIDocument>();
    auto& document = document_;
    document->panelSettings = std::make_shared<engine::PanelSettings>();
    document->visualTreeAsset = engine::VisualTreeAsset::Load(Texts::kDocumentPath);
    document->SetEnabled(false);
    document->SetEnabled(true);
    object_->AddComponent<ContextMenuPanel>();
    // The controller's own routines stay off: the page only raises its flags and reads its mode.
    controllerObject_ = engine::GameObject::Create("controller");
    controllerObject_->SetActive(false);
    controller_ = controllerObject_->AddComponent<MainController>();
    page_ = object_->AddComponent<BrowserPages>();
    page_->Controller = controller_;
    page_->ListItemTemplate = LoadUiDocument(std::string(ui::UiTexts::kListRowTemplatePath));
    Frames(3);
    ASSERT_TRUE(page_->built());
  }
  void TearDown() override {
    menukit::MenuView::DismissCurrent();
    engine::Object::DestroyImmediate(object_);
    engine::Object::DestroyImmediate(controllerObject_);
    engine::Input::Source().Reset();
    PlayerLoop::Reset();
    AppState::CurrentWorkspace.reset();
    CoreTest::TearDown();
  }

  static void Frames(int count) { PlayerLoop::RunFrames(count, kFrame); }
  engine::VisualElement& Root() { return *document_->rootVisualElement(); }
  engine::ListView& List(std::string_view panel) { return *Root().Q(panel)->Q<engine::ListView>(); }
  engine::VisualElement& Row(std::string_view panel, int i) { return *List(panel).GetRootElementForIndex(i); }
  // A press and release at the element's centre (button 1: the secondary button), one frame.
  static void ClickOn(engine::VisualElement& element, int button = 0) {
    engine::Panel* panel = element.panel();
    const engine::Vector2 at = engine::UiScriptDriver::ScreenCentre(*panel, element);
    engine::Input::Source().SetMousePosition(engine::Vector3(at.x, at.y, 0));
    engine::Input::Source().SetMouseButton(button, true);
    engine::Input::Source().SetMouseButton(button, false);
    Frames(1);
  }
  void ToggleRow(std::string_view panel, int i) {
    ClickOn(*Row(panel, i).Q<engine::Toggle>(ui::UiTexts::kListRowToggleName));
    Frames(10);  // no double click with the next one
  }
  void ChooseTab(LibraryTab tab) {
    ClickOn(*Root().Q<engine::RadioButtonGroup>(Texts::kTabSelector)->Query<engine::Toggle>()[static_cast<int>(tab)]);
    Frames(2);
  }
  std::string TabText(int i) {
    return Root().Q<engine::RadioButtonGroup>(Texts::kTabSelector)->Query<engine::Toggle>()[i]->label();
  }
  // Renames a row in place: a slow second click on the selected row opens the editor over it.
  void RenameRow(std::string_view panel, int i, const std::string& text) {
    engine::VisualElement& name = *Row(panel, i).Q<engine::Label>();
    ClickOn(name);
    Frames(10);
    ClickOn(name);
    Frames(10);
    ASSERT_TRUE(page_->LayoutHelper->IsEditing());
    Root().Q(ui::UiTexts::kEditOverlay)->Q<engine::TextField>()->SetValueWithoutNotify("");
    engine::UiScriptDriver::Type(text);
    Frames(1);
    page_->LayoutHelper->CommitOpenEdit();
    Frames(2);
  }

  static constexpr double kFrame = 0.05;
  std::string folder_;
  std::shared_ptr<Workspace> workspace_;
  engine::Ref<engine::GameObject> object_;
  engine::Ref<engine::GameObject> controllerObject_;
  engine::Ref<engine::UIDocument> document_;
  engine::Ref<MainController> controller_;
  engine::Ref<BrowserPages> page_;
};

TEST_F(LibraryTabsTest, AFreshPageHasItsConstantsAndAnEmptyImportFolder) {
  constexpr float kTol = 1e-6f;
  const BrowserPages fresh;
  EXPECT_EQ(fresh.AdjustmentEditState, 0);
  EXPECT_EQ(fresh.PreviewMode(), 0);
  EXPECT_NEAR(fresh.LabelHeight, 0.2f, kTol);
  EXPECT_NEAR(fresh.NearDistance, 3.0f, kTol);
  EXPECT_NEAR(fresh.FarDistance, 6.0f, kTol);
  EXPECT_NEAR(fresh.FarScale, 0.5f, kTol);
  EXPECT_EQ(BrowserPages::GetImportFolderPreference().Get(), "");
}

TEST_F(LibraryTabsTest, ActivatingADescriptionSelectsOnlyItAndAgainClearsTheList) {
  AppState::Settings->PlaybackActive = true;
  workspace_->TakeDetailsList[2]->Selected = true;
  ToggleRow(Texts::kDescriptionPanel, 1);
  EXPECT_FALSE(workspace_->TakeDetailsList[0]->Selected);
  EXPECT_TRUE(workspace_->TakeDetailsList[1]->Selected);
  EXPECT_FALSE(workspace_->TakeDetailsList[2]->Selected);
  EXPECT_FALSE(AppState::Settings->PlaybackActive);
  ASSERT_FALSE(messages->posted.empty());
  EXPECT_EQ(messages->posted.back().first,
            std::string(Texts::kDescriptionSelectedPrefix) + TextUtil::Wrap("Ben") + std::string(Texts::kSelectedSuffix));
  auto events = telemetry->Of(UsageEvents::kDescriptions, UsageEvents::kSelected);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]->properties, (TelemetryProperties{{"selected", true}}));

  ToggleRow(Texts::kDescriptionPanel, 1);
  for (const auto& entry : workspace_->TakeDetailsList) EXPECT_FALSE(entry->Selected) << entry->Name;
  events = telemetry->Of(UsageEvents::kDescriptions, UsageEvents::kSelected);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1]->properties, (TelemetryProperties{{"selected", false}}));
}

TEST_F(LibraryTabsTest, SelectingAnAvatarKeepsPlaybackAndReportsItsFlag) {
  AppState::Settings->PlaybackActive = true;
  ChooseTab(LibraryTab::Avatars);
  ToggleRow(Texts::kAvatarPanel, 0);
  EXPECT_TRUE(workspace_->Avatars[0]->Selected);
  EXPECT_TRUE(AppState::Settings->PlaybackActive);
  const auto events = telemetry->Of(UsageEvents::kAvatars, UsageEvents::kSelected);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]->properties, (TelemetryProperties{{"selected", true}}));
}

TEST_F(LibraryTabsTest, TabsShowOneListAndTheirTitlesFollowTheCounts) {
  EXPECT_TRUE(ui::UiPanelBase::IsShown(*Root().Q(Texts::kDescriptionPanel)));
  EXPECT_FALSE(ui::UiPanelBase::IsShown(*Root().Q(Texts::kAvatarPanel)));
  EXPECT_EQ(TabText(0), "Descriptions: 3");
  EXPECT_EQ(TabText(1), "Avatars: 2");
  ChooseTab(LibraryTab::Avatars);
  EXPECT_EQ(page_->GetSelectedLibraryTab(), LibraryTab::Avatars);
  EXPECT_FALSE(ui::UiPanelBase::IsShown(*Root().Q(Texts::kDescriptionPanel)));
  EXPECT_TRUE(ui::UiPanelBase::IsShown(*Root().Q(Texts::kAvatarPanel)));
  // An add and a delete show without a refresh.
  workspace_->Avatars.push_back(std::make_shared<AvatarDescriptorRecord>());
  workspace_->TakeDetailsList.pop_back();
  Frames(1);
  EXPECT_EQ(TabText(0), "Descriptions: 2");
  EXPECT_EQ(TabText(1), "Avatars: 3");
}

TEST_F(LibraryTabsTest, AvatarRenamesFlattenSlashesAndStayUnique) {
  ChooseTab(LibraryTab::Avatars);
  RenameRow(Texts::kAvatarPanel, 0, "a/b");
  EXPECT_EQ(workspace_->Avatars[0]->Name, "a_b");
  Frames(10);
  RenameRow(Texts::kAvatarPanel, 0, "knight");
  EXPECT_EQ(workspace_->Avatars[0]->Name, "knight (1)");
  EXPECT_EQ(telemetry->Of(UsageEvents::kAvatars, UsageEvents::kChanged).size(), 2u);
}

TEST_F(LibraryTabsTest, DescriptionRenamesKeepTheTextAndTheSameNameSendsNothing) {
  RenameRow(Texts::kDescriptionPanel, 0, "Anna");
  EXPECT_TRUE(telemetry->Of(UsageEvents::kDescriptions, UsageEvents::kChanged).empty());
  Frames(10);
  RenameRow(Texts::kDescriptionPanel, 0, "Ben");
  EXPECT_EQ(workspace_->TakeDetailsList[0]->Name, "Ben");
  const auto events = telemetry->Of(UsageEvents::kDescriptions, UsageEvents::kChanged);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]->properties, (TelemetryProperties{{"setting", std::string("name")}}));
}

TEST_F(LibraryTabsTest, DeletingTheSelectedDescriptionSavesAndReportsTheCount) {
  engine::VisualElement& name = *Row(Texts::kDescriptionPanel, 1).Q<engine::Label>();
  ClickOn(name);
  Frames(10);
  ClickOn(name, 1);
  ASSERT_NE(menukit::MenuView::Current(), nullptr);
  const auto entries = menukit::MenuView::Current()->entries();
  ClickOn(*entries.back().row);
  Frames(1);
  ASSERT_EQ(workspace_->TakeDetailsList.size(), 2u);
  EXPECT_EQ(workspace_->TakeDetailsList[1]->Name, "Cleo");
  const auto events = telemetry->Of(UsageEvents::kDescriptions, UsageEvents::kDeleted);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]->properties, (TelemetryProperties{{"count", std::int32_t{1}}}));
  EXPECT_EQ(Workspace::Load(folder_)->TakeDetailsList.size(), 2u);  // saved
}

TEST_F(LibraryTabsTest, NewDescriptionButtonRaisesTheCaptureRequest) {
  ASSERT_TRUE(engine::UiScriptDriver::Click(Texts::kNewDescriptionButton));
  Frames(1);
  EXPECT_TRUE(controller_->RequestCalibration);
  const auto events = telemetry->Of(UsageEvents::kDescriptionCapture, UsageEvents::kCaptureRequested);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]->properties, (TelemetryProperties{{"trigger", std::string("library")}}));
}

}  // namespace
}  // namespace appweave::browser
