// The browser page opens an avatar's set-up through the studio panel beside it: the details'
// button (the selected avatar) and the avatar list's row menu (the one selected row) hand the
// avatar to the panel's item handler, which opens it for editing; without a studio panel the
// page says so and nothing opens.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/ui/studio/MainStudioPanel.h"
#include "app/ui/studio/seams/FakeStudioRoutines.h"
#include "platform/menukit/MenuView.h"
#include "tests/app/ui/browser/BrowserTestSupport.h"

namespace appweave::browser {
namespace {

namespace Texts = BrowserTexts;

class AvatarSetUpRouteTest : public BrowserPageTest {
 protected:
  void BeforeBuild() override {
    if (!withStudio) return;
    studio = object_->AddComponent<MainStudioPanel>(routines);
    studio->SetEnabled(false);  // it prepares no document of the page's
  }
  // The names of the row menu's entries after a right click on the row (separators left out).
  std::vector<std::string> RowMenu(int row) {
    ClickOn(*Row(Texts::kAvatarPanel, row).Q<engine::Label>(), 1);
    std::vector<std::string> names;
    if (menukit::MenuView::Current() == nullptr) return names;
    for (const auto& entry : menukit::MenuView::Current()->entries()) {
      if (!entry.item.isSeparator) names.push_back(entry.item.name);
    }
    return names;
  }

  bool withStudio = true;
  std::shared_ptr<FakeStudioRoutines> routines = std::make_shared<FakeStudioRoutines>();
  engine::Ref<MainStudioPanel> studio;
};

TEST_F(AvatarSetUpRouteTest, TheDetailsButtonOpensTheSelectedAvatarsSetUpForEditing) {
  workspace_->Avatars[1]->Selected = true;
  Frames(2);
  ASSERT_TRUE(engine::UiScriptDriver::IsReachable(Texts::kSetUpAvatarButton));
  ASSERT_TRUE(engine::UiScriptDriver::Click(Texts::kSetUpAvatarButton));
  Frames(2);
  ASSERT_EQ(routines->calls, (std::vector<std::string>{"init 1 "}));
  ASSERT_NE(routines->lastItem, nullptr);
  EXPECT_EQ(routines->lastItem->Name, "knight");
  EXPECT_EQ(routines->lastItem->Id, workspace_->Avatars[1]->Id);
  EXPECT_NE(routines->lastSet.lock(), nullptr);  // the page holds the set while the studio runs
}

TEST_F(AvatarSetUpRouteTest, TheAvatarRowsMenuOpensTheSelectedRowsSetUp) {
  ChooseTab(LibraryTab::Avatars);
  // Nothing selected: the row's menu has no set-up entry.
  EXPECT_EQ(RowMenu(0), std::vector<std::string>{});
  menukit::MenuView::DismissCurrent();
  ClickOn(*Row(Texts::kAvatarPanel, 0).Q<engine::Label>());
  Frames(10);
  // The set-up entry comes after the built-in ones, which keep their places at the top.
  const std::vector<std::string> entries = RowMenu(0);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0], UiTexts::kListMenuEdit);
  EXPECT_EQ(entries[1], UiTexts::kListMenuSelectionCommand);
  EXPECT_EQ(entries[2], Texts::kSetUpAvatarEntry);
  ClickOn(*menukit::MenuView::Current()->entries().back().row);
  Frames(2);
  ASSERT_EQ(routines->calls, (std::vector<std::string>{"init 1 "}));
  EXPECT_EQ(routines->lastItem->Id, workspace_->Avatars[0]->Id);
}

class AvatarSetUpWithoutStudioTest : public AvatarSetUpRouteTest {
 protected:
  void SetUp() override {
    withStudio = false;
    AvatarSetUpRouteTest::SetUp();
  }
};

TEST_F(AvatarSetUpWithoutStudioTest, WithoutAStudioPanelThePageSaysSoAndOpensNothing) {
  workspace_->Avatars[0]->Selected = true;
  Frames(2);
  ASSERT_TRUE(engine::UiScriptDriver::Click(Texts::kSetUpAvatarButton));
  Frames(2);
  EXPECT_TRUE(routines->calls.empty());
  ASSERT_FALSE(messages->posted.empty());
  EXPECT_EQ(messages->posted.back().first, Texts::kNoStudioForSetUp);
  EXPECT_EQ(messages->posted.back().second, MessageKind::Warning);
}

}  // namespace
}  // namespace appweave::browser
