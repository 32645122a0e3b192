/*
 * Works the library's description and avatar lists as a user would, by clicks, renames and menu
 * entries, and checks the result in three places: the live workspace, the telemetry events and the
 * workspace loaded again from its folder. The fixture's workspace starts with three descriptions
 * (Anna, Ben, Cleo) and two avatars (robot, knight). Descriptions are the tab shown first, so
 * avatar tests call ChooseTab before they touch a row. Frames run between steps so that the lists
 * can catch up with the input and the data.
 */
#include "tests/app/ui/browser/BrowserTestSupport.h"

namespace appweave::browser {
namespace {

namespace Texts = BrowserTexts;
using LibraryTabsTest = BrowserPageTest;

// The page is built on its own, without the fixture's scene, so these are the values the members
// hold before any start-up. The folder preference is read through a static getter, so a value
// stored earlier would show up here.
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

// Entry 2 is selected beforehand so that activating entry 1 has something to clear. Activating a
// description also stops playback, which is why it is switched on first.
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
  // The telemetry query returns the events gathered so far, not just the new ones: the second
  // toggle makes the size 2 and its event is at index 1.
  events = telemetry->Of(UsageEvents::kDescriptions, UsageEvents::kSelected);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1]->properties, (TelemetryProperties{{"selected", false}}));
}

// Differs from the descriptions in one point: playback was on before the avatar was chosen and has
// to stay on.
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
  // The avatar tab is the chosen one here, so this also shows that the title of the tab not in
  // view follows its list.
  workspace_->TakeDetailsList.pop_back();
  Frames(1);
  EXPECT_EQ(TabText(0), "Descriptions: 2");
  EXPECT_EQ(TabText(1), "Avatars: 3");
}

// The slash in "a/b" becomes an underscore. The second rename asks for "knight", which the other
// avatar already has, so the renamed one gets " (1)" and the other keeps its name.
TEST_F(LibraryTabsTest, AvatarRenamesFlattenSlashesAndStayUnique) {
  ChooseTab(LibraryTab::Avatars);
  RenameRow(Texts::kAvatarPanel, 0, "a/b");
  EXPECT_EQ(workspace_->Avatars[0]->Name, "a_b");
  Frames(10);
  RenameRow(Texts::kAvatarPanel, 0, "knight");
  EXPECT_EQ(workspace_->Avatars[0]->Name, "knight (1)");
  EXPECT_EQ(telemetry->Of(UsageEvents::kAvatars, UsageEvents::kChanged).size(), 2u);
  // The rename is saved: the workspace read back from its folder holds the new name.
  const std::shared_ptr<Workspace> saved = Workspace::Load(folder_);
  // Stops the test before the entries are indexed, should the saved list be short.
  ASSERT_EQ(saved->Avatars.size(), 2u);
  EXPECT_EQ(saved->Avatars[0]->Name, "knight (1)");
  EXPECT_EQ(saved->Avatars[1]->Name, "knight");
}

// Unlike avatars, descriptions may share a name: entry 0 becomes "Ben" although entry 1 is called
// that too, and no number is added.
TEST_F(LibraryTabsTest, DescriptionRenamesKeepTheTextAndTheSameNameSendsNothing) {
  RenameRow(Texts::kDescriptionPanel, 0, "Anna");
  EXPECT_TRUE(telemetry->Of(UsageEvents::kDescriptions, UsageEvents::kChanged).empty());
  Frames(10);
  RenameRow(Texts::kDescriptionPanel, 0, "Ben");
  EXPECT_EQ(workspace_->TakeDetailsList[0]->Name, "Ben");
  EXPECT_EQ(Workspace::Load(folder_)->TakeDetailsList[0]->Name, "Ben");  // saved
  const auto events = telemetry->Of(UsageEvents::kDescriptions, UsageEvents::kChanged);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]->properties, (TelemetryProperties{{"setting", std::string("name")}}));
}

TEST_F(LibraryTabsTest, DeletingTheSelectedDescriptionSavesAndReportsTheCount) {
  engine::VisualElement& name = *Row(Texts::kDescriptionPanel, 1).Q<engine::Label>();
  ClickOn(name);
  Frames(10);
  // The second argument picks the right mouse button, which opens the menu on the row selected
  // just before.
  ClickOn(name, 1);
  ASSERT_NE(menukit::MenuView::Current(), nullptr);
  const auto entries = menukit::MenuView::Current()->entries();
  // Delete is the last entry in the descriptions' menu. The avatars' menu has a further entry
  // after it, so the avatar tests take theirs by index.
  ClickOn(*entries.back().row);
  Frames(1);
  ASSERT_EQ(workspace_->TakeDetailsList.size(), 2u);
  EXPECT_EQ(workspace_->TakeDetailsList[1]->Name, "Cleo");
  const auto events = telemetry->Of(UsageEvents::kDescriptions, UsageEvents::kDeleted);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]->properties, (TelemetryProperties{{"count", std::int32_t{1}}}));
  EXPECT_EQ(Workspace::Load(folder_)->TakeDetailsList.size(), 2u);  // saved
}

TEST_F(LibraryTabsTest, DeletingRemovesEverySelectedDescription) {
  ClickOn(*Row(Texts::kDescriptionPanel, 0).Q<engine::Label>());
  Frames(10);
  // Control is held only around the second click, which makes that click add row 2 to the
  // selection instead of replacing row 0. The frame in between lets the key state be taken in
  // first.
  engine::Input::Source().SetKey(engine::KeyCode::LeftControl, true);
  Frames(1);
  engine::VisualElement& cleo = *Row(Texts::kDescriptionPanel, 2).Q<engine::Label>();
  ClickOn(cleo);
  engine::Input::Source().SetKey(engine::KeyCode::LeftControl, false);
  Frames(10);
  EXPECT_EQ(List(Texts::kDescriptionPanel).selectedIndices(), (std::vector<int>{0, 2}));
  // The right click lands on a row that is already selected and keeps the whole selection, so one
  // command removes both entries and sends one event with a count of 2.
  ClickOn(cleo, 1);
  ASSERT_NE(menukit::MenuView::Current(), nullptr);
  ClickOn(*menukit::MenuView::Current()->entries().back().row);
  Frames(1);
  ASSERT_EQ(workspace_->TakeDetailsList.size(), 1u);
  EXPECT_EQ(workspace_->TakeDetailsList[0]->Name, "Ben");
  const auto events = telemetry->Of(UsageEvents::kDescriptions, UsageEvents::kDeleted);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]->properties, (TelemetryProperties{{"count", std::int32_t{2}}}));
}

// Two avatars picked with Ctrl, deleted: exactly those go, nothing stays selected, and a second
// "Delete selected" is not offered until the user picks again; then only the new pick goes.
TEST_F(LibraryTabsTest, DeletingAvatarsTwiceRemovesOnlyWhatWasPickedEachTime) {
  // Added straight to the workspace, behind robot and knight, to give five rows. The frames after
  // the tab change let the list build them before they are clicked.
  for (const char* name : {"ogre", "pixie", "queen"}) {
    auto avatar = std::make_shared<AvatarDescriptorRecord>();
    avatar->Name = name;
    workspace_->Avatars.push_back(avatar);
  }
  ChooseTab(LibraryTab::Avatars);
  Frames(2);
  // Keeps the list's order, so the comparisons below also catch entries that were moved.
  const auto names = [](const std::vector<std::shared_ptr<AvatarDescriptorRecord>>& avatars) {
    std::vector<std::string> out;
    for (const auto& a : avatars) out.push_back(a->Name);
    return out;
  };
  // The row passed in must belong to the current selection. A failed ASSERT in here leaves only
  // this lambda, not the test.
  const auto deleteFromMenuOn = [this](int row) {
    ClickOn(*Row(Texts::kAvatarPanel, row).Q<engine::Label>(), 1);
    ASSERT_NE(menukit::MenuView::Current(), nullptr);
    // The built-in entries come first: Delete selected is the second (the set-up entry follows).
    const auto entries = menukit::MenuView::Current()->entries();
    ASSERT_GE(entries.size(), 2u);
    ASSERT_EQ(entries[1].item.name, ui::UiTexts::kListMenuSelectionCommand);
    ClickOn(*entries[1].row);
    // At once, not only once the rows are laid out again: nothing stays selected.
    EXPECT_TRUE(List(Texts::kAvatarPanel).selectedIndices().empty());
    Frames(2);
  };
  // robot knight ogre pixie queen: pick knight and pixie.
  ClickOn(*Row(Texts::kAvatarPanel, 1).Q<engine::Label>());
  Frames(10);
  engine::Input::Source().SetKey(engine::KeyCode::LeftControl, true);
  Frames(1);
  ClickOn(*Row(Texts::kAvatarPanel, 3).Q<engine::Label>());
  engine::Input::Source().SetKey(engine::KeyCode::LeftControl, false);
  Frames(10);
  ASSERT_EQ(List(Texts::kAvatarPanel).selectedIndices(), (std::vector<int>{1, 3}));
  deleteFromMenuOn(3);
  // Rows 1 and 3 are gone. Had row 1 been erased first and index 3 then used on the shortened list
  // (robot, ogre, pixie, queen), queen would have gone and pixie stayed.
  EXPECT_EQ(names(workspace_->Avatars), (std::vector<std::string>{"robot", "ogre", "queen"}));
  EXPECT_EQ(names(Workspace::Load(folder_)->Avatars), (std::vector<std::string>{"robot", "ogre", "queen"}));
  EXPECT_TRUE(List(Texts::kAvatarPanel).selectedIndices().empty());
  // The selected look of a row is a class on its element, apart from the list's indices, so it is
  // checked as well.
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(Row(Texts::kAvatarPanel, i).ClassListContains("list-view__item--selected")) << i;
  }
  // Nothing is selected: a right click offers no delete (no menu at all), so nothing more can
  // go unseen.
  ClickOn(*Row(Texts::kAvatarPanel, 0).Q<engine::Label>(), 1);
  if (menukit::MenuView::Current() != nullptr) {
    for (const auto& entry : menukit::MenuView::Current()->entries()) {
      EXPECT_NE(entry.item.name, ui::UiTexts::kListMenuSelectionCommand);
    }
  }
  // Clears away a menu that the right click may have opened, before the next pick is made.
  menukit::MenuView::DismissCurrent();
  EXPECT_EQ(workspace_->Avatars.size(), 3u);
  Frames(10);
  // A new pick, deleted: only it goes.
  ClickOn(*Row(Texts::kAvatarPanel, 2).Q<engine::Label>());
  Frames(10);
  // Row 2 is queen in the shortened list. A leftover of the first pick, 1 and 3, would take ogre
  // as well or raise the count in the second event above 1.
  deleteFromMenuOn(2);
  EXPECT_EQ(names(Workspace::Load(folder_)->Avatars), (std::vector<std::string>{"robot", "ogre"}));
  const auto events = telemetry->Of(UsageEvents::kAvatars, UsageEvents::kDeleted);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0]->properties, (TelemetryProperties{{"count", std::int32_t{2}}}));
  EXPECT_EQ(events[1]->properties, (TelemetryProperties{{"count", std::int32_t{1}}}));
}

// The delete itself leaves nothing selected: a second delete before the rows are laid out again
// (two presses in one frame) removes nothing more.
TEST_F(LibraryTabsTest, ASecondDeleteInTheSameFrameRemovesNothingMore) {
  ChooseTab(LibraryTab::Avatars);
  ClickOn(*Row(Texts::kAvatarPanel, 0).Q<engine::Label>());
  Frames(10);
  ClickOn(*Row(Texts::kAvatarPanel, 0).Q<engine::Label>(), 1);
  ASSERT_NE(menukit::MenuView::Current(), nullptr);
  ASSERT_GE(menukit::MenuView::Current()->entries().size(), 2u);
  ASSERT_EQ(menukit::MenuView::Current()->entries()[1].item.name, ui::UiTexts::kListMenuSelectionCommand);
  // Copied out so that it can still be called after the menu or its entries have gone. Calling it
  // directly also keeps any frame from running between the two deletes.
  const std::function<void()> deleteSelected = menukit::MenuView::Current()->entries()[1].item.action;
  ASSERT_TRUE(deleteSelected);
  deleteSelected();
  deleteSelected();
  // Robot was at index 0. If the second call still used that index, it would now hit knight and
  // leave the list empty.
  ASSERT_EQ(workspace_->Avatars.size(), 1u);
  EXPECT_EQ(workspace_->Avatars[0]->Name, "knight");
  // The second call has nothing to delete, so it sends no event either.
  EXPECT_EQ(telemetry->Of(UsageEvents::kAvatars, UsageEvents::kDeleted).size(), 1u);
}

// The button itself captures nothing in this test: it raises a flag on the controller and reports
// the library as what triggered the request.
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
