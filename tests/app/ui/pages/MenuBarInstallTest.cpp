// A page showing the menu bar, as the studio's pages install it: the bar's account and about
// buttons open the user menu's pages below them, the second press on the button closes the page it
// opened, and what the menu's pages offer (the UI scale, the account dialog) works on the page.
#include "app/ui/pages/MenuBarInstall.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/avatar/BackdropCapture.h"
#include "app/core/AppState.h"
#include "app/core/CoreTexts.h"
#include "app/core/PageTracker.h"
#include "app/ui/framework/FrameworkSheets.h"
#include "app/ui/framework/UiTexts.h"
#include "app/ui/framework/UserMenuPanel.h"
#include "app/ui/framework/seams/UiScaleSetting.h"
#include "app/ui/pages/DiagnosticsPanel.h"
#include "app/ui/pages/PageTexts.h"
#include "app/ui/pages/WheelValueAdjuster.h"
#include "platform/engine/core/Resources.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/ui/TextElement.h"
#include "platform/engine/ui/VisualTreeAsset.h"
#include "tests/app/ui/pages/PagesTestSupport.h"

namespace appweave::ui {
namespace {

namespace texts = PageTexts;
using engine::VisualElement;

constexpr float kTolPx = 0.01f;
constexpr float kTolScale = 1e-4f;

// The page's document as the studio's pages hold the bar: the bar over the body with the frame.
constexpr std::string_view kPage = R"(<Document>
  <Template name="MenuBar" src="UI/Pages/MenuBar.xml"/>
  <Instance template="MenuBar"/>
  <VisualElement name="page-body" style="flex-grow: 1"/>
</Document>)";

constexpr std::string_view kFrame = R"(<Document>
  <VisualElement name="FrameBody" style="position: absolute; left: 0; top: 0; right: 0; bottom: 0">
    <VisualElement name="BodyGroup" style="position: absolute; left: 0; top: 0; right: 0; bottom: 0"/>
    <VisualElement name="BodySlot" style="position: absolute; left: 0; top: 0; right: 0; bottom: 0"/>
  </VisualElement>
</Document>)";

class MenuBarInstallTest : public test_support::FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    RegisterFrameworkSheets();  // as the studio does at start-up: the controls' own looks
    page = MakePanelOn<test_support::TestPage>(engine::VisualTreeAsset::Parse(kPage, "page.xml", engine::Resources::Folder()), {});
    Find("page-body").Add(test_support::StandInPageFrame::Make(kFrame));
    test_support::AddPresenterHost(PanelOf());
    bar = InstallMenuBar(*page);
    Frames(3);
  }

  UserMenuPanel& Menu() { return *page->GetComponent<UserMenuPanel>(); }
  engine::Rect MenuBox() {
    for (int i = 0; i < 3; ++i) PanelOf().UpdateStylesAndLayout();
    return Find(UiTexts::kUserMenu).worldBound();
  }
  // A person's press lasts a few frames: a press outside the menu closes it, the click comes at
  // the release.
  void SlowClick(VisualElement& button) {
    MoveMouse(CentreOf(button));
    engine::Input::Source().SetMouseButton(0, true);
    Frames(3);
    engine::Input::Source().SetMouseButton(0, false);
    Frames(2);
  }

  test_support::AppStateScope scope;
  engine::Ref<test_support::TestPage> page;
  engine::Ref<MenuBarPanel> bar;
};

TEST_F(MenuBarInstallTest, TheAccountButtonOpensTheAccountPageBelowItAndItsNextPressClosesIt) {
  VisualElement& account = Find(texts::kMenuAccount);
  EXPECT_FALSE(UiPanelBase::IsShown(Find(UiTexts::kUserMenu)));
  Click(account);
  Frame();
  EXPECT_EQ(Menu().GetVisiblePageName(), UiTexts::kUserMenuMainPage);
  EXPECT_TRUE(UiPanelBase::IsShown(Find(UiTexts::kUserMenuMainPage)));
  EXPECT_FALSE(UiPanelBase::IsShown(Find(UiTexts::kUserMenuSettingsPage)));
  EXPECT_EQ(Find<engine::TextElement>(UiTexts::kAccountName).text(), UiTexts::kSignedOutText);
  // The button stands at the bar's right end; the page hangs 5 px below it, kept 5 px inside the
  // screen's right edge, as wide as its contents ask.
  const engine::Rect button = account.worldBound();
  const engine::Rect menu = MenuBox();
  EXPECT_NEAR(button.x + button.width, 1920.0f, kTolPx);
  EXPECT_NEAR(menu.x + menu.width, 1920.0f - 5.0f, kTolPx);
  EXPECT_NEAR(menu.y, button.y + button.height + 5.0f, kTolPx);
  EXPECT_GT(menu.width, 100.0f);
  // The press on the button closes the page, and its click does not open it again.
  SlowClick(account);
  EXPECT_EQ(Menu().GetVisiblePageName(), "");
  EXPECT_EQ(Menu().LastClosed().Page, UiTexts::kUserMenuMainPage);
  Click(account);
  EXPECT_EQ(Menu().GetVisiblePageName(), UiTexts::kUserMenuMainPage);
}

TEST_F(MenuBarInstallTest, TheAboutButtonOpensTheSettingsPageWhoseScaleControlsScaleThePage) {
  VisualElement& about = Find(texts::kMenuAbout);
  Click(about);
  Frame();
  EXPECT_EQ(Menu().GetVisiblePageName(), UiTexts::kUserMenuSettingsPage);
  // The page opens rightwards from the about button's left edge, 5 px below the bar.
  const engine::Rect button = about.worldBound();
  const engine::Rect account = Find(texts::kMenuAccount).worldBound();
  const engine::Rect menu = MenuBox();
  EXPECT_NEAR(menu.x, std::max(5.0f, button.x), kTolPx);
  EXPECT_NEAR(menu.y, account.y + account.height + 5.0f, kTolPx);
  // Its plus button sets the scale of the page's own panel.
  const engine::Ref<UiScaleSetting> scale = page->GetComponent<UiScaleSetting>();
  ASSERT_TRUE(scale);
  scale->SetAndKeep("test", 1.0f);
  Frame();
  Click(Find(UiTexts::kScalePlus));
  EXPECT_NEAR(scale->Get(), 1.1f, kTolScale);
  EXPECT_NEAR(settings_->scale(), 1.1f, kTolScale);
}

TEST_F(MenuBarInstallTest, TheMenusAccountButtonAsksThroughThePagesDialog) {
  Click(Find(texts::kMenuAccount));
  Frame();
  Click(Menu().AccountButton());
  Frames(2);
  EXPECT_TRUE(UiPanelBase::IsShown(Find(texts::kDialog)));
  EXPECT_EQ(Find<engine::TextElement>(texts::kDialogTitle).text(), UiTexts::kSignInTitle);
  // The dialog wears its own sheet on a page that names none: its 480 px box in the screen's middle.
  for (int i = 0; i < 3; ++i) PanelOf().UpdateStylesAndLayout();
  VisualElement* box = Find(texts::kDialog).Q({}, "dialog__box");
  ASSERT_NE(box, nullptr);
  const engine::Rect r = box->worldBound();
  EXPECT_NEAR(r.width, 480.0f, kTolPx);
  EXPECT_NEAR(r.x + r.width / 2, 1920.0f / 2, kTolPx);
}

// A page whose flow shows the content only while a footer item shows, as the studio and library
// pages run it: the account menu's Sign out asks through the dialog, the dialog takes the answer
// and closes, and a confirmed sign-out signs the user out and reports the sign-in page; the
// version label of the settings page opens the diagnostics panel the bar installs.
constexpr std::string_view kFlowFrame = R"(<Document>
  <VisualElement name="FrameBody" style="position: absolute; left: 0; top: 0; right: 0; bottom: 0">
    <VisualElement name="BodySlot" style="position: absolute; left: 0; top: 0; right: 0; bottom: 0"/>
    <VisualElement name="BodyGroup" style="position: absolute; left: 0; right: 0; bottom: 0">
      <VisualElement name="BodyGroupSlot">
        <VisualElement name="busy-indicator" style="height: 20px"/>
      </VisualElement>
    </VisualElement>
  </VisualElement>
  <VisualElement name="FrameExtra"/>
</Document>)";

struct NamedAccount final : IAccountRecord {
  explicit NamedAccount(std::string name) : name_(std::move(name)) {}
  std::string Name() const override { return name_; }
  std::string name_;
};

class MenuBarOnAFlowPageTest : public test_support::FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    RegisterFrameworkSheets();
    page = MakePanelOn<test_support::TestPage>(engine::VisualTreeAsset::Parse(kPage, "page.xml", engine::Resources::Folder()), {});
    Find("page-body").Add(test_support::StandInPageFrame::Make(kFlowFrame));
    test_support::AddPresenterHost(PanelOf());
    page->backdrop = object_->AddComponent<BackdropCapture>();
    InstallMenuBar(*page);
    page->GetComponent<UserMenuPanel>()->accountClient = client;
    Frames(3);
    page->SetupPageButtons();
    page->StartPageFlow();
    Frames(2);
    handler_ = PageTracker::AddPageChanged([this](const std::string& name) { pages.push_back(name); });
  }
  void TearDown() override {
    PageTracker::RemovePageChanged(handler_);
    FrameworkTest::TearDown();
  }
  UserMenuPanel& Menu() { return *page->GetComponent<UserMenuPanel>(); }

  test_support::AppStateScope scope;
  std::shared_ptr<test_support::FakeWebApiClient> client = std::make_shared<test_support::FakeWebApiClient>();
  engine::Ref<test_support::TestPage> page;
  std::vector<std::string> pages;

 private:
  int handler_ = 0;
};

TEST_F(MenuBarOnAFlowPageTest, SignOutAsksTakesTheAnswerAndSignsOut) {
  EXPECT_FALSE(UiPanelBase::IsShown(page->GetPageContent()));  // nothing in the footer shows
  AppState::Account = std::make_shared<NamedAccount>("ann");
  Click(Find(texts::kMenuAccount));
  Frame();
  Click(Menu().AccountButton());
  Frames(6);
  ASSERT_TRUE(UiPanelBase::IsShown(Find(texts::kDialog)));
  EXPECT_EQ(Find<engine::TextElement>(texts::kDialogTitle).text(), UiTexts::kSignOutTitle);
  EXPECT_TRUE(UiPanelBase::IsShown(page->GetPageContent()));

  // Cancel: the dialog closes and nobody is signed out.
  Click(Find(texts::kDialogButtonSecond));
  Frames(6);
  EXPECT_FALSE(UiPanelBase::IsShown(Find(texts::kDialog)));
  EXPECT_NE(AppState::Account, nullptr);
  EXPECT_EQ(client->SignInDeletions, 0);

  // Sign out, confirmed.
  Click(Find(texts::kMenuAccount));
  Frame();
  Click(Menu().AccountButton());
  Frames(6);
  ASSERT_TRUE(UiPanelBase::IsShown(Find(texts::kDialog)));
  Click(Find(texts::kDialogButtonFirst));
  Frames(6);
  EXPECT_FALSE(UiPanelBase::IsShown(Find(texts::kDialog)));
  EXPECT_EQ(AppState::Account, nullptr);
  EXPECT_EQ(client->SignInDeletions, 1);
  EXPECT_NE(std::find(pages.begin(), pages.end(), CoreTexts::kPageSignIn), pages.end());
}

TEST_F(MenuBarOnAFlowPageTest, TheVersionLabelOpensTheDiagnosticsPanel) {
  ASSERT_TRUE(page->GetComponent<DiagnosticsPanel>());
  ASSERT_TRUE(page->GetComponent<WheelValueAdjuster>());
  VisualElement& panel = Find("diagnostics");
  EXPECT_FALSE(UiPanelBase::IsShown(panel));
  Click(Find(texts::kMenuAbout));
  Frame();
  Click(Find(UiTexts::kVersionLabel));
  Frames(2);
  EXPECT_TRUE(UiPanelBase::IsShown(panel));
}

}  // namespace
}  // namespace appweave::ui
