#include "app/ui/framework/UserMenuPanel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/core/AppState.h"
#include "app/tracking/LocalServiceConfig.h"
#include "app/ui/framework/ContextMenuPanel.h"
#include "app/ui/framework/CustomFieldElement.h"
#include "app/ui/framework/seams/PageServiceFakes.h"
#include "platform/engine/base/Application.h"
#include "platform/engine/base/PlayerPrefs.h"
#include "platform/engine/base/Time.h"
#include "platform/engine/ui/Panel.h"
#include "platform/engine/ui/TextElement.h"
#include "platform/menukit/MenuKitNames.h"
#include "tests/app/ui/framework/FrameworkTestSupport.h"

namespace appweave::ui {
namespace {

using engine::VisualElement;
using test_support::FrameworkTest;

// Used for screen pixels and panel units alike. It also absorbs rounding in the expected values,
// such as 1106.6667 for 1660 / 1.5.
constexpr float kTolPx = 0.01f;

// The row packs its buttons to the right. On a 1920 wide panel the account button spans 1920 - 100
// - 80 = 1740 to 1820, and the settings button 1660 to 1740. The geometry tests derive their
// numbers from these edges.
constexpr std::string_view kFrame = R"(<Document>
  <VisualElement name="FrameBody" style="position: absolute; left: 0; top: 0; right: 0; bottom: 0">
    <VisualElement name="BodySlot" style="position: absolute; left: 0; top: 0; right: 0; bottom: 0">
      <VisualElement style="flex-direction: row; height: 40px; justify-content: flex-end; padding-right: 100px">
        <Button name="header-settings-button" style="width: 80px"/>
        <Button name="header-account-button" style="width: 80px"/>
      </VisualElement>
    </VisualElement>
    <VisualElement name="BodyGroup"/>
    <VisualElement name="BodyGroupSlot"/>
  </VisualElement>
</Document>)";

class MenuPage : public UiPagePanel {};

struct Account final : IAccountRecord {
  explicit Account(std::string name) : name_(std::move(name)) {}
  std::string Name() const override { return name_; }
  std::string name_;
};

class UserMenuPanelTest : public FrameworkTest {
 protected:
  // The order matters: the frame must be in the tree before BodySlot can be found, and the menu
  // document must be cloned before the frames run. The web client is handed over right after the
  // panel is added, ahead of the first frame.
  void SetUp() override {
    FrameworkTest::SetUp();
    app = std::make_unique<test_support::AppStateScope>();
    page = MakePanel<MenuPage>("<Document/>");
    Root().Add(test_support::StandInPageFrame::Make(kFrame));
    engine::VisualTreeAsset::Load(UiTexts::kUserMenuDocument)->CloneTree(Find("BodySlot"));
    scale = object_->AddComponent<FakeUiScaleSetting>();
    dialog = object_->AddComponent<FakeDialogPanel>();
    floating = object_->AddComponent<FakeFloatingPanel>();
    menu = object_->AddComponent<UserMenuPanel>();
    menu->accountClient = client;
    Frames(3);
  }
  // Some tests end at a scale of 1.5 or 2, so it is put back to 1 while the base fixture is still
  // up.
  void TearDown() override {
    app.reset();
    settings_->SetScale(1.0f);
    FrameworkTest::TearDown();
  }
  VisualElement& Menu() { return Find(UiTexts::kUserMenu); }
  // The menu's rectangle in screen pixels.
  engine::Rect MenuOnScreen() {
    // One pass may not settle a menu whose place and size depend on other elements, so the layout
    // is run several times before the bounds are read.
    for (int i = 0; i < 3; ++i) PanelOf().UpdateStylesAndLayout();
    const engine::Rect r = Menu().worldBound();
    // worldBound is in panel units, and the panel scale turns units into pixels: x 1106.667 at
    // scale 1.5 is 1660 on screen.
    const float s = PanelOf().scale();
    return engine::Rect(r.x * s, r.y * s, r.width * s, r.height * s);
  }

  std::unique_ptr<test_support::AppStateScope> app;
  // GoogleTest builds a new fixture for each test, so the client's counters never carry over from
  // one test to the next.
  std::shared_ptr<test_support::FakeWebApiClient> client = std::make_shared<test_support::FakeWebApiClient>();
  engine::Ref<MenuPage> page;
  engine::Ref<FakeUiScaleSetting> scale;
  engine::Ref<FakeDialogPanel> dialog;
  engine::Ref<FakeFloatingPanel> floating;
  engine::Ref<UserMenuPanel> menu;
};

TEST_F(UserMenuPanelTest, ThePressThatClosesTheMenuOnItsButtonDoesNotReopenIt) {
  // The menu bar: a click on the account button opens the account page unless it shows, or the
  // menu closed in or after the frame of the press that made the click.
  VisualElement& button = Find(UiTexts::kUserMenuMainAnchor);
  int pressFrame = -1;
  // Listening on the way down records the frame before handlers on the button itself or in the
  // bubble phase see the press.
  button.RegisterCallback<engine::PointerDownEvent>(
      [&pressFrame](engine::PointerDownEvent&) { pressFrame = engine::Time::frameCount(); }, engine::TrickleDown::TrickleDown);
  UiPanelBase::OnClick(button, [this, &pressFrame] {
    const auto& closed = menu->LastClosed();
    if (menu->GetVisiblePageName() == UiTexts::kUserMenuMainPage) return;
    // The comparison includes equality because the menu can close in the very frame of the press.
    // With a press at frame 10 and a close at 10 or 11, the click is ignored; a new press at frame
    // 20 is later than that close, so its click opens the page.
    if (closed.Page == UiTexts::kUserMenuMainPage && closed.Frame >= pressFrame) return;
    menu->RefreshSignInState();
  });
  Click(button);
  Frame();
  EXPECT_EQ(menu->GetVisiblePageName(), UiTexts::kUserMenuMainPage);
  // A person's press lasts a few frames: the menu closes at the press, the click comes at release.
  MoveMouse(CentreOf(button));
  // The raw button state is set here instead of calling Click, so that three frames pass between
  // press and release and the menu has closed before the click arrives.
  engine::Input::Source().SetMouseButton(0, true);
  Frames(3);
  engine::Input::Source().SetMouseButton(0, false);
  Frames(2);
  EXPECT_EQ(menu->GetVisiblePageName(), "");
  EXPECT_EQ(menu->LastClosed().Page, UiTexts::kUserMenuMainPage);
  Click(button);  // a later press opens it again
  EXPECT_EQ(menu->GetVisiblePageName(), UiTexts::kUserMenuMainPage);
}

TEST_F(UserMenuPanelTest, TheAccountPageShowsTheSignedInNameAndItsBadge) {
  // This call refreshes the texts and also shows the main page, which is why the placement can be
  // measured further down.
  menu->RefreshSignInState();
  EXPECT_EQ(Find<engine::Label>(UiTexts::kAccountName).text(), UiTexts::kSignedOutText);
  EXPECT_FALSE(UiPanelBase::IsShown(Find(UiTexts::kAccountBadge)));
  EXPECT_EQ(menu->AccountButton().text(), UiTexts::kSignInText);
  // The name covers two cases at once: its first letter lies outside ASCII and must become a whole
  // capital letter in the badge, and its tag must appear as text instead of being read as markup.
  AppState::Account = std::make_shared<Account>("émile <b>");
  menu->RefreshSignInState();
  EXPECT_EQ(Find<engine::Label>(UiTexts::kAccountBadge).text(), "É");
  EXPECT_EQ(Find<engine::Label>(UiTexts::kAccountName).text(), engine::RichText::Escape("émile <b>"));
  EXPECT_TRUE(Find(UiTexts::kAccountBox).ClassListContains(UiTexts::kAccountSignedInClass));
  EXPECT_EQ(menu->AccountButton().text(), UiTexts::kSignOutText);
  // The main page hangs below its button, right-aligned with it.
  const engine::Rect anchor = Find(UiTexts::kUserMenuMainAnchor).worldBound();
  // The anchor is in panel units and this rectangle in pixels. They can be compared directly only
  // because the scale is 1 here.
  const engine::Rect placed = MenuOnScreen();
  EXPECT_NEAR(placed.x + placed.width, anchor.x + anchor.width, kTolPx);
  EXPECT_NEAR(placed.y, anchor.y + anchor.height + 5.0f, kTolPx);
}

TEST_F(UserMenuPanelTest, ScaleButtonsStopAtTheLimitsAndLaterChangesFlash) {
  VisualElement& percent = Find(UiTexts::kScalePercent);
  EXPECT_FALSE(percent.ClassListContains(UiTexts::kScaleFlashClass));  // the first value does not flash
  EXPECT_TRUE(Find(UiTexts::kScaleMinus).enabledSelf());
  EXPECT_TRUE(Find(UiTexts::kScalePlus).enabledSelf());
  // The scale buttons are clicked on the settings page, so it is opened first.
  menu->ShowAboutInfo();
  Click(Find(UiTexts::kScalePlus));
  Frame();
  // One click adds a step of 0.1 to the starting scale of 1, which the label shows as 110%.
  EXPECT_FLOAT_EQ(scale->Get(), 1.1f);
  EXPECT_EQ(scale->LastSource, UiTexts::kScaleSourceStep);
  EXPECT_EQ(Find<engine::Button>(UiTexts::kScalePercent).text(), "110%");
  EXPECT_TRUE(percent.ClassListContains(UiTexts::kScaleFlashClass));
  // One long frame moves the clock far enough for the flash to end, without running many short
  // ones.
  engine::PlayerLoop::RunFrame(0.4);
  EXPECT_FALSE(percent.ClassListContains(UiTexts::kScaleFlashClass));
  scale->SetAndKeep("test", 0.2f);  // clamped
  Frame();
  EXPECT_FALSE(Find(UiTexts::kScaleMinus).enabledSelf());
  // This value already sits at the upper limit, so plus goes off, while minus, disabled by the
  // clamped value before, must come back on.
  scale->SetAndKeep("test", 2.0f);
  Frame();
  EXPECT_FALSE(Find(UiTexts::kScalePlus).enabledSelf());
  EXPECT_TRUE(Find(UiTexts::kScaleMinus).enabledSelf());
}

TEST_F(UserMenuPanelTest, TheMainPageHangsBelowTheAccountButtonNoWiderThanTheRoomToItsLeft) {
  menu->RefreshSignInState();
  Frame();
  ASSERT_EQ(menu->GetVisiblePageName(), UiTexts::kUserMenuMainPage);
  // The header is the whole 1920 x 1080 panel; the account button's lower right corner is at
  // (1820, 40): 100 px of padding to the right, a 40 px row.
  const auto pixels = [](VisualElement& e, engine::StyleProperty property) { return e.style().Get(property).length.value; };
  VisualElement& mainPage = Find(UiTexts::kUserMenuMainPage);
  // From the corner at (1820, 40): right is 1920 - 1820 = 100, top 40 + 5 = 45, maximum width 1820
  // - 5 = 1815 and maximum height 1080 - 40 - 10 = 1030.
  struct Expected {
    const char* what;
    engine::StyleProperty property;
    float px;
  } expected[] = {
      {"right: the room right of the corner", engine::StyleProperty::Right, 100.0f},
      {"top: 5 below the corner", engine::StyleProperty::Top, 45.0f},
      {"maximum width: the room left of the corner, less 5", engine::StyleProperty::MaxWidth, 1815.0f},
      {"maximum height: the room below the corner, less 10", engine::StyleProperty::MaxHeight, 1030.0f},
  };
  for (const Expected& e : expected) EXPECT_NEAR(pixels(Menu(), e.property), e.px, kTolPx) << e.what;
  // The page inside the menu carries the same limits as the menu around it.
  EXPECT_NEAR(pixels(mainPage, engine::StyleProperty::MaxWidth), 1815.0f, kTolPx);
  EXPECT_NEAR(pixels(mainPage, engine::StyleProperty::MaxHeight), 1030.0f, kTolPx);
  // With left on auto, the right offset alone fixes the menu, so a wider page grows leftwards and
  // stays aligned with its button.
  EXPECT_EQ(Menu().style().Get(engine::StyleProperty::Left).keyword, engine::StyleKeyword::Auto);
}

TEST_F(UserMenuPanelTest, TheSettingsPageKeepsItsScreenPlaceWhenTheScaleChanges) {
  menu->ShowAboutInfo();
  Frame();
  const engine::Rect before = MenuOnScreen();
  // The scale changes while the page is open. The menu has to counter it with its own inline scale
  // and offsets, and gets two frames to do so.
  scale->SetAndKeep("test", 1.5f);
  Frames(2);
  const engine::Rect after = MenuOnScreen();
  EXPECT_NEAR(after.x, before.x, 0.5f);
  EXPECT_NEAR(after.y, before.y, 0.5f);
  EXPECT_NEAR(after.width, before.width, 0.5f);
  EXPECT_NEAR(after.height, before.height, 0.5f);
  EXPECT_EQ(menu->GetVisiblePageName(), UiTexts::kUserMenuSettingsPage);
}

// The settings page opens rightwards from the settings button's left edge (x 1660 of the 1920
// wide screen, the header 40 high) and is at most as wide as the room right of it less 5: 255.
// A service line far wider than that fills the page to its limit. Opened at scale 1 and shown at
// 1.5 (s = 1.5 screen pixels a unit, k = 1 / 1.5) the page keeps its screen place and size: left
// 1660 / 1.5 = 1106.667 units, top 40 / 1.5 + 5k = 30, at most (1280 - 1106.667) / k - 5 = 255
// of its own units wide and (720 - 26.667) / k - 10 = 1030 high, 255 screen pixels wide. Opened
// at 1.5 (k = 1) the button is at 1020 of 1280 units: the page's limit is 1280 - 1020 - 5 = 255
// units, 382.5 screen pixels.
TEST_F(UserMenuPanelTest, TheSettingsPageIsAsWideAsTheRoomRightOfItsButtonAtAnyScale) {
  AppState::NavigationFlags.A = true;
  // The long value forces the page to its maximum width. With a short one the screen width would
  // follow the content and say nothing about the limit.
  AppState::ServiceEndpoint.AddressA = std::string(300, 'w');
  const auto pixels = [](VisualElement& e, engine::StyleProperty property) { return e.style().Get(property).length.value; };
  struct Case {
    const char* what;
    float openAt, showAt;
    float left, top, scale, maxWidth, maxHeight;  // inline, in units
    float screenX, screenY, screenWidth;
  };
  // In the second case the panel is 1920 / 1.5 = 1280 by 720 units. Top is 40 + 5 = 45 units or
  // 67.5 pixels, maximum height 720 - 40 - 10 = 670, and left 1020 units or 1530 pixels. In the
  // first case, top 30 units at scale 1.5 gives 45 pixels.
  const Case cases[] = {
      {"opened at 1, shown at 1.5", 1.0f, 1.5f, 1106.6667f, 30.0f, 1.0f / 1.5f, 255.0f, 1030.0f, 1660.0f, 45.0f, 255.0f},
      {"opened at 1.5", 1.5f, 1.5f, 1020.0f, 45.0f, 1.0f, 255.0f, 670.0f, 1530.0f, 67.5f, 382.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The opening scale must be set and laid out before the page opens, because the expected place
    // and size follow from the scale at that moment.
    scale->SetAndKeep("test", c.openAt);
    Frames(2);
    menu->ShowAboutInfo();
    Frame();
    scale->SetAndKeep("test", c.showAt);
    Frames(2);
    ASSERT_EQ(menu->GetVisiblePageName(), UiTexts::kUserMenuSettingsPage);
    EXPECT_NEAR(pixels(Menu(), engine::StyleProperty::Left), c.left, kTolPx);
    EXPECT_NEAR(pixels(Menu(), engine::StyleProperty::Top), c.top, kTolPx);
    EXPECT_NEAR(Menu().style().Get(engine::StyleProperty::Scale).number, c.scale, 1e-5f);
    for (VisualElement* e : {&Menu(), &Find(UiTexts::kUserMenuSettingsPage)}) {
      EXPECT_NEAR(pixels(*e, engine::StyleProperty::MaxWidth), c.maxWidth, kTolPx) << e->name();
      EXPECT_NEAR(pixels(*e, engine::StyleProperty::MaxHeight), c.maxHeight, kTolPx) << e->name();
    }
    const engine::Rect onScreen = MenuOnScreen();
    EXPECT_NEAR(onScreen.x, c.screenX, kTolPx);
    EXPECT_NEAR(onScreen.y, c.screenY, kTolPx);
    EXPECT_NEAR(onScreen.width, c.screenWidth, kTolPx);
    // Closes the menu so that the next case opens it afresh at its own scale.
    UiPanelBase::Hide(Menu());
  }
}

TEST_F(UserMenuPanelTest, PresetsListSixScalesWithTheCurrentOneTicked) {
  engine::DropdownMenu presets = menu->BuildScalePresets();
  ASSERT_EQ(presets.MenuItems().size(), 6u);
  EXPECT_EQ(presets.MenuItems()[0].name, "75%");
  EXPECT_EQ(presets.MenuItems()[5].name, "200%");
  // The scale is still 1 at this point, and the second entry is the one that stands for it.
  EXPECT_EQ(engine::DropdownMenu::StatusOf(presets.MenuItems()[1]), engine::DropdownMenu::Status::Checked);
  EXPECT_EQ(engine::DropdownMenu::StatusOf(presets.MenuItems()[2]), engine::DropdownMenu::Status::Normal);
  EXPECT_TRUE(presets.Choose("150%"));
  EXPECT_FLOAT_EQ(scale->Get(), 1.5f);
  EXPECT_EQ(scale->LastSource, UiTexts::kScaleSourcePreset);
  Frame();  // laid out at the new scale
  menu->ShowAboutInfo();
  engine::VisualElement* below = nullptr;
  // The hook takes the place of the real opening and only notes the element the menu was to hang
  // below. The check then compares addresses, so it must be that very button.
  menu->OpenMenuBelow = [&below](engine::DropdownMenu&, engine::VisualElement& e) { below = &e; };
  Click(Find(UiTexts::kScalePercent));
  EXPECT_EQ(below, &Find(UiTexts::kScalePercent));

  // Without a hook, the context-menu panel beside the menu opens the presets in the page frame's
  // overlay part.
  menu->OpenMenuBelow = nullptr;
  auto* frame = dynamic_cast<CustomFieldElement*>(page->GetPageControl());
  ASSERT_NE(frame, nullptr);
  // The frame is given a raw pointer as its extra part, while this shared pointer keeps the
  // element alive for the rest of the test.
  auto overlayPart = std::make_shared<VisualElement>();
  frame->Add(overlayPart);
  frame->SetFrameExtra(overlayPart.get());
  // The panel is added only now, so the hook was tested without it. One frame passes before the
  // click that relies on it.
  object_->AddComponent<ContextMenuPanel>();
  Frames(1);
  VisualElement& overlay = *overlayPart;
  ASSERT_EQ(overlay.childCount(), 0);
  Click(Find(UiTexts::kScalePercent));
  ASSERT_EQ(overlay.childCount(), 1);
  VisualElement* list = overlay.Q({}, menukit::kMenuListClass);
  EXPECT_NE(list, nullptr);
}

TEST_F(UserMenuPanelTest, TheAccountDialogReportsAndSignsOutWhenConfirmed) {
  AppState::Account = std::make_shared<Account>("ann");
  menu->RefreshSignInState();
  // While an account is set, this button leads to the sign-out dialog. The fake dialog confirms
  // unless told otherwise, so the sign-out completes within the two frames.
  Click(menu->AccountButton());
  Frames(2);
  ASSERT_EQ(dialog->Dialogs.size(), 1u);
  EXPECT_EQ(dialog->Dialogs[0].Title, UiTexts::kSignOutTitle);
  EXPECT_EQ(dialog->Dialogs[0].ConfirmLabel, UiTexts::kSignOutText);
  EXPECT_EQ(client->SignInDeletions, 1);
  EXPECT_EQ(AppState::Account, nullptr);
  ASSERT_EQ(app->Telemetry->Events.size(), 1u);
  EXPECT_EQ(app->Telemetry->Events[0].Category, 7);
  EXPECT_EQ(app->Telemetry->Events[0].Kind, 17);
  EXPECT_EQ(app->Telemetry->Events[0].Properties[1].second, TelemetryValue(std::string("sign_out")));
  EXPECT_EQ(app->Telemetry->Events[0].Properties[2].second, TelemetryValue(true));

  dialog->PressConfirm = false;
  // The account is already gone, so the routine is started directly instead of through the button.
  // A declined dialog must leave the deletion count at 1 and still report an event, with false as
  // its outcome.
  menu->StartCoroutine(menu->AccountDialogRoutine());
  Frames(2);
  EXPECT_EQ(client->SignInDeletions, 1);
  EXPECT_EQ(app->Telemetry->Events[1].Properties[2].second, TelemetryValue(false));
}

// A host without a port gets 8000, and one with a port keeps it, even as a bracketed IPv6 address.
// A host containing a slash or a fragment sign opens nothing, which a null address marks in the
// table.
TEST_F(UserMenuPanelTest, TheServicePageOpensOnlyForAPlainStoredHost) {
  const struct {
    const char* host;
    const char* address;
  } cases[] = {
      {"studio.local", "http://studio.local:8000/"},
      {"[::1]:9000", "http://[::1]:9000/"},
      {"a/b", nullptr},
      {"evil.example/#", nullptr},
  };
  for (const auto& c : cases) {
    // Cleared for each case, so an address opened by an earlier one cannot satisfy or spoil the
    // check.
    app->Opened.clear();
    LocalServiceConfig::SetHost(c.host);
    menu->OpenServicePage();
    if (c.address != nullptr) {
      EXPECT_EQ(app->Opened, std::vector<std::string>{c.address}) << c.host;
    } else {
      EXPECT_TRUE(app->Opened.empty()) << c.host;
    }
  }
  // The two refused hosts count as well: four calls give four events.
  EXPECT_EQ(app->Telemetry->Events.size(), 4u);  // reported each time
  EXPECT_EQ(app->Telemetry->Events[0].Category, 2);
  EXPECT_EQ(app->Telemetry->Events[0].Kind, 0);
}

TEST_F(UserMenuPanelTest, TheVersionOpensTheFloatingPanel) {
  menu->ShowAboutInfo();
  Click(Find(UiTexts::kVersionLabel));
  EXPECT_EQ(floating->ShowCount, 1);
}

// The settings page's service line reads as a caption and its value, with a gap between them,
// not as one run-on word.
TEST_F(UserMenuPanelTest, TheServiceLineKeepsItsCaptionApartFromTheAddress) {
  AppState::NavigationFlags.A = true;
  AppState::ServiceEndpoint.AddressA = "0.1.0";
  menu->ShowAboutInfo();
  for (int i = 0; i < 3; ++i) PanelOf().UpdateStylesAndLayout();
  VisualElement& line = Find(UiTexts::kServiceLine);
  ASSERT_TRUE(UiPanelBase::IsShown(line));
  // The caption is taken as the first child, so the line needs at least that and one more element
  // before the bounds are read.
  ASSERT_GE(line.childCount(), 2);
  const engine::Rect caption = line.ElementAt(0)->worldBound();
  const engine::Rect value = Find(UiTexts::kServiceLabel).worldBound();
  // The gap runs from the caption's right edge to the value's left edge: a caption ending at x 50
  // would need the value to start at 56.
  EXPECT_NEAR(value.x - (caption.x + caption.width), 6.0f, kTolPx);
}

}  // namespace
}  // namespace appweave::ui
