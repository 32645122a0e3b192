// The menu bar on its document: workspace switches and their reports, the account badge following
// the signed-in account, the remembered-folder menu and the folder button.
#include "app/ui/pages/MenuBarPanel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/core/Workspace.h"
#include "app/ui/pages/PageTexts.h"
#include "platform/engine/ui/RichText.h"
#include "platform/engine/ui/TextElement.h"
#include "platform/filebrowser/FileBrowser.h"
#include "tests/app/ui/pages/PagesTestSupport.h"
#include "tests/platform/engine/base/TempFolder.h"

namespace appweave::ui {
namespace {

namespace texts = PageTexts;

// Drives the menu bar against replaced surroundings: a queued file browser, a dialog that records
// what it is asked to show, and a scope that captures telemetry and opened addresses. The bar
// takes its workspace and account from the global application state, so tests change that state
// and then run a frame or click to see the bar follow. The workspace must be in place before the
// bar is built, because the button's text is taken at set-up. The global state and the file
// browser are reset after each test so that nothing reaches the next one.
struct NamedAccount final : IAccountRecord {
  explicit NamedAccount(std::string name) : name_(std::move(name)) {}
  std::string Name() const override { return name_; }
  std::string name_;
};

class MenuBarPanelTest : public test_support::FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    // The file browser's queued answers and recorded requests are static, so they are cleared here
    // as well as in the teardown.
    filebrowser::FileBrowser::Reset();
    workspace_ = std::make_shared<Workspace>();
    workspace_->Root = folder_.path() + "/current";
    // Set before the panel is made: the workspace button reads its folder at set-up.
    AppState::CurrentWorkspace = workspace_;
    bar = MakePanelFromFile<MenuBarPanel>(texts::kMenuBarDocument);
    page = object_->AddComponent<test_support::TestPage>();
    dialog = object_->AddComponent<FakeDialogPanel>();
    Frames(2);
  }
  void TearDown() override {
    filebrowser::FileBrowser::Reset();
    AppState::CurrentWorkspace.reset();
    AppState::Account.reset();
    FrameworkTest::TearDown();
  }
  // The (22, 2) reports as "source success failure".
  std::vector<std::string> WorkspaceReports() const {
    // Properties are read by position: source, success, failure. An event with a different order
    // or type would make std::get throw and fail the test.
    std::vector<std::string> reports;
    for (const auto& event : scope.Telemetry->Events) {
      if (event.Category != 22 || event.Kind != 2) continue;
      const auto& p = event.Properties;
      // The failure may hold something other than a string, in which case it is written as "-"; a
      // cancelled browse reads "browse false cancelled".
      const auto* failure = std::get_if<std::string>(&p[2].second);
      reports.push_back(std::get<std::string>(p[0].second) + " " + (std::get<bool>(p[1].second) ? "true" : "false") +
                        " " + (failure ? *failure : "-"));
    }
    return reports;
  }

  test_support::AppStateScope scope;
  engine::test_support::TempFolder folder_;
  std::shared_ptr<Workspace> workspace_;
  engine::Ref<MenuBarPanel> bar;
  engine::Ref<test_support::TestPage> page;
  engine::Ref<FakeDialogPanel> dialog;
};

TEST_F(MenuBarPanelTest, TheCurrentFolderIsUnchangedAMarkedFolderIsRefusedWithANoticeAndCancelsAreReported) {
  const std::string marked = folder_.path() + "/marked";
  std::filesystem::create_directories(marked);
  // The marker file is created empty, so its presence alone is what gets the folder refused.
  std::ofstream(marked + "/" + std::string(texts::kWorkspaceMarkerFile)) << "";
  // Answers are used in the order queued, one for each browse below: the current folder, then an
  // empty answer standing for a cancel, then the marked folder.
  filebrowser::FileBrowser::QueueAnswer({workspace_->Root});
  filebrowser::FileBrowser::QueueAnswer({});
  filebrowser::FileBrowser::QueueAnswer({marked});
  bar->BrowseWorkspace();
  bar->BrowseWorkspace();
  bar->BrowseWorkspace();
  Frames(3);
  EXPECT_EQ(WorkspaceReports(), (std::vector<std::string>{"browse false unchanged", "browse false cancelled",
                                                          "browse false not_a_workspace"}));
  // Of the three failures only the refused folder brings up a notice; an unchanged folder and a
  // cancel are just reported.
  ASSERT_EQ(dialog->Dialogs.size(), 1u);
  EXPECT_EQ(dialog->Dialogs[0].Title, texts::kWorkspaceNoticeTitle);
  // Compares the shared pointers, so even a new workspace object with the same root would fail.
  EXPECT_EQ(AppState::CurrentWorkspace, workspace_);
  ASSERT_EQ(filebrowser::FileBrowser::Requests().size(), 3u);
  EXPECT_EQ(filebrowser::FileBrowser::Requests()[0].StartFolder, workspace_->Root);
  EXPECT_EQ(filebrowser::FileBrowser::Requests()[0].Kind, filebrowser::FileDialogKind::OpenFolder);
  // The workspace button shows the folder it had at set-up.
  EXPECT_EQ(Find<engine::TextElement>(texts::kMenuWorkspace).text(), workspace_->Root);
}

TEST_F(MenuBarPanelTest, SigningOutClearsTheBadgeWithinAFrame) {
  EXPECT_FALSE(UiPanelBase::IsShown(Find(texts::kMenuAccountBadge)));
  EXPECT_EQ(Find(texts::kMenuAccount).tooltip, texts::kMenuSignedOutTooltip);
  // Nothing tells the bar about the change; it has to notice the new account by itself during the
  // next frame.
  AppState::Account = std::make_shared<NamedAccount>("ada");
  Frame();
  EXPECT_TRUE(UiPanelBase::IsShown(Find(texts::kMenuAccountBadge)));
  EXPECT_EQ(Find<engine::TextElement>(texts::kMenuAccountBadge).text(), "A");
  EXPECT_FALSE(UiPanelBase::IsShown(Find(texts::kMenuAccountSignedOut)));
  EXPECT_TRUE(Find(texts::kMenuAccount).ClassListContains(texts::kMenuAccountSignedInClass));
  // The tooltip is a fixed opening followed by the full name, while the badge carries only the
  // first letter.
  EXPECT_EQ(Find(texts::kMenuAccount).tooltip, std::string(texts::kMenuSignedInTooltip) + "ada");
  AppState::Account.reset();
  Frame();
  EXPECT_FALSE(UiPanelBase::IsShown(Find(texts::kMenuAccountBadge)));
  EXPECT_TRUE(UiPanelBase::IsShown(Find(texts::kMenuAccountSignedOut)));
  EXPECT_FALSE(Find(texts::kMenuAccount).ClassListContains(texts::kMenuAccountSignedInClass));
  EXPECT_EQ(Find(texts::kMenuAccount).tooltip, texts::kMenuSignedOutTooltip);
}

// The badge is the name's first character, however many bytes it takes, upper-cased, and shown
// as text: a name starting with markup does not start a tag.
TEST_F(MenuBarPanelTest, TheBadgeIsTheNamesFirstCharacter) {
  struct Case {
    const char* name;
    const char* badge;  // as the user reads it
  };
  // The cases cover a two-byte letter with an upper-case form, a three-byte character without one,
  // a markup character and plain ASCII. Taking one byte instead of one character would split the
  // first two.
  for (const Case c : {Case{"\xC3\xA9mile", "\xC3\x89"}, Case{"\xE6\x97\xA5\xE6\x9C\xAC", "\xE6\x97\xA5"},
                       Case{"<b>x", "<"}, Case{"zoe", "Z"}}) {
    SCOPED_TRACE(c.name);
    // Accounts replace each other without a sign-out between them, so the badge must follow a
    // change of account and not only signing in and out.
    AppState::Account = std::make_shared<NamedAccount>(c.name);
    Frame();
    // The label holds the escaped form, so the expected character is escaped too; for the other
    // three badges the user reads the same character.
    EXPECT_EQ(Find<engine::TextElement>(texts::kMenuAccountBadge).text(), engine::RichText::Escape(c.badge));
  }
  AppState::Account.reset();
  Frame();
}

TEST_F(MenuBarPanelTest, RememberedFoldersShowOncePerDisplayTextAndBrowseComesLast) {
  // Each entry pairs the display text with the path as remembered. Backslashes display as slashes,
  // so the first two paths both read "C:/w/a" and merge; the first one stays, with its original
  // spelling.
  const auto entries = MenuBarPanel::RecentEntries({"C:\\w\\a", "C:/w/a", "/b"});
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0], (std::pair<std::string, std::string>{"C:/w/a", "C:\\w\\a"}));
  EXPECT_EQ(entries[1], (std::pair<std::string, std::string>{"/b", "/b"}));
  // With nothing remembered the menu holds only the browse entry and no separator.
  Workspace::RecentFolders().Set({});
  const auto alone = bar->BuildWorkspaceMenu();
  ASSERT_EQ(alone.MenuItems().size(), 1u);
  EXPECT_EQ(alone.MenuItems()[0].name, texts::kWorkspaceBrowseLabel);
  Workspace::RecentFolders().Set({"/x", "/y"});
  const auto menu = bar->BuildWorkspaceMenu();
  // Two folders, a separator and the browse entry make four, which puts the separator at index 2.
  ASSERT_EQ(menu.MenuItems().size(), 4u);
  EXPECT_TRUE(menu.MenuItems()[2].isSeparator);
}

TEST_F(MenuBarPanelTest, OnLinuxOnlyTheLinuxFolderButtonShowsAndOpensTheWorkspaceFolder) {
  EXPECT_TRUE(UiPanelBase::IsShown(Find(texts::kMenuFolderLinux)));
  EXPECT_FALSE(UiPanelBase::IsShown(Find(texts::kMenuFolderWindows)));
  EXPECT_FALSE(UiPanelBase::IsShown(Find(texts::kMenuFolderMac)));
  // A folder name with '#' and a space still names that folder.
  workspace_->Root = folder_.path() + "/take #1";
  // The root was changed after set-up, so the address below shows that the click uses the
  // workspace's present folder and not the one on the button.
  Click(Find(texts::kMenuFolderLinux));
  ASSERT_EQ(scope.Opened.size(), 1u);
  // The space becomes %20 and '#' becomes %23; left as it is, '#' would start a URL fragment and
  // cut the path short at "take ".
  EXPECT_EQ(scope.Opened[0], "file://" + folder_.path() + "/take%20%231");
  ASSERT_FALSE(scope.Telemetry->Events.empty());
  // Opening the folder is reported in the same category as the workspace switches but with kind 0,
  // so WorkspaceReports would leave it out.
  EXPECT_EQ(scope.Telemetry->Events.back().Category, 22);
  EXPECT_EQ(scope.Telemetry->Events.back().Kind, 0);
}

}  // namespace
}  // namespace appweave::ui
