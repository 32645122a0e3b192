/*
 * Lays a few buttons at fixed places beneath the popup layer and moves a simulated pointer over
 * them, with frame lengths chosen to land on either side of the service's delays. Tooltips are
 * read through HoverPopup, and popups that are attached or shown on request through OpenPopup. The
 * tests cover when these open and close, where the body and arrow lie near a screen edge, how the
 * contents are built and what telemetry is sent. The service must start with a pointer tracker
 * present, so the fixture adds one before the first frame.
 */
#include "app/ui/pages/PopupLayerService.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "app/ui/framework/FrameworkSheets.h"
#include "app/ui/pages/PageTexts.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/ui/Panel.h"
#include "platform/engine/ui/TextElement.h"
#include "tests/app/ui/framework/FrameworkTestSupport.h"

namespace appweave::ui {
namespace {

using engine::VisualElement;

constexpr float kTolPx = 0.5f;
constexpr float kMarginPx = 8.0f;   // the templates' margin in Popups.sheet
constexpr float kPaddingPx = 8.0f;  // the popup body's padding there

class PopupTest : public test_support::FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    // The popups' look comes with the layer, as the framework registers it at start-up.
    RegisterFrameworkSheets();
    service = MakePanelFromFile<PopupLayerService>(PageTexts::kPopupLayerDocument);
    // The application's elements lie beneath the popup layer.
    auto app = engine::VisualTreeAsset::Parse(R"(<Document>
      <VisualElement name="app" style="position: absolute; left: 0; top: 0; right: 0; bottom: 0">
        <Button name="save-button" class="tooltip--reported" tooltip="Save the take"
                style="position: absolute; left: 100px; top: 100px; width: 80px; height: 30px"/>
        <Button name="info" style="position: absolute; left: 400px; top: 100px; width: 80px; height: 30px"/>
        <Button name="right-edge" style="position: absolute; left: 1900px; top: 500px; width: 20px; height: 20px"/>
        <Button name="left-edge" style="position: absolute; left: 0; top: 500px; width: 20px; height: 20px"/>
      </VisualElement></Document>)", "app.xml");
    // CloneTree fills a container, so a holder takes the clone and its first child, the app
    // element, is then moved into the root.
    auto holder = std::make_shared<VisualElement>();
    app->CloneTree(*holder);
    Root().Insert(0, holder->Children()[0]);
    // The tracker is looked up by the service when it starts.
    object_->AddComponent<UiPointerTracker>();
    // No button lies at this point, so the tests use it throughout as the place where the pointer
    // is over nothing.
    MoveMouse({1000, 20});
    Frames(2);
  }
  VisualElement& Body(VisualElement& popup) { return *popup.Q(PageTexts::kPopupBody); }
  const std::vector<test_support::RecordingTelemetry::Event>& Events() { return scope.Telemetry->Events; }

  test_support::AppStateScope scope;
  engine::Ref<PopupLayerService> service;
};

TEST_F(PopupTest, AReportedTooltipSendsOnlyWhenHeldHalfASecond) {
  MoveMouse(CentreOf(Find("save-button")));
  Frame();
  ASSERT_NE(service->HoverPopup(), nullptr);
  EXPECT_EQ(service->HoverPopup()->name(), "BelowCenter");  // its owner lies in the upper half
  // The hold is still short of half a second: 0.4 s and the default frame in which the pointer
  // leaves come to about 0.42 s, so neither showing nor leaving is reported.
  Frame(0.4);
  MoveMouse({1000, 20});
  Frame();
  EXPECT_EQ(service->HoverPopup(), nullptr);
  EXPECT_TRUE(Events().empty());

  MoveMouse(CentreOf(Find("save-button")));
  Frame();
  // Half a second after the tooltip appeared the first event goes out, while the pointer is still
  // there; the second follows only when it leaves.
  Frame(0.5);
  ASSERT_EQ(Events().size(), 1u);
  EXPECT_EQ(Events()[0].Category, 5);
  EXPECT_EQ(Events()[0].Kind, 4);
  Frame(0.76);
  MoveMouse({1000, 20});
  // A frame of no length lets the service notice the leave without adding to the measured time.
  Frame(0.0);
  ASSERT_EQ(Events().size(), 2u);
  EXPECT_EQ(Events()[1].Category, 5);
  EXPECT_EQ(Events()[1].Kind, 3);
  const auto& properties = Events()[1].Properties;
  ASSERT_EQ(properties.size(), 2u);
  EXPECT_EQ(properties[0].first, "element");
  // The element's name is reported with its hyphen turned into an underscore.
  EXPECT_EQ(std::get<std::string>(properties[0].second), "save_button");
  EXPECT_EQ(properties[1].first, "duration");
  // The hold of 0.5 + 0.76 = 1.26 s is reported in tenths, as 1.3.
  EXPECT_FLOAT_EQ(std::get<float>(properties[1].second), 1.3f);
}

TEST_F(PopupTest, APressPutsTheTooltipAwayUntilThePointerLeavesWhatWasPressed) {
  VisualElement& save = Find("save-button");
  MoveMouse(CentreOf(save));
  Frame();
  ASSERT_NE(service->HoverPopup(), nullptr);
  // What the click opens below the button is not covered by its tooltip, while the pointer rests.
  Click(save);
  EXPECT_EQ(service->HoverPopup(), nullptr);
  Frames(3);
  EXPECT_EQ(service->HoverPopup(), nullptr);
  // A click made the moment the pointer arrives shows no tooltip after it either.
  MoveMouse({1000, 20});
  Frame();
  Click(save);
  Frames(3);
  EXPECT_EQ(service->HoverPopup(), nullptr);
  // Once the pointer has left, coming back shows the tooltip again.
  MoveMouse({1000, 20});
  Frame();
  MoveMouse(CentreOf(save));
  Frame();
  ASSERT_NE(service->HoverPopup(), nullptr);
  EXPECT_EQ(service->HoverPopup()->name(), "BelowCenter");
}

TEST_F(PopupTest, ATooltipIsAsTallAsItsTextWithinTheBodysPadding) {
  MoveMouse(CentreOf(Find("save-button")));
  Frames(3);
  ASSERT_NE(service->HoverPopup(), nullptr);
  // The body's height follows from the text's, so layout is run several times to let both settle
  // before they are measured.
  for (int i = 0; i < 3; ++i) PanelOf().UpdateStylesAndLayout();
  VisualElement& body = Body(*service->HoverPopup());
  VisualElement& text = *service->HoverPopup()->Q(PageTexts::kPopupBodyLabel);
  // The body's 8 px padding above and below the one line of "Save the take".
  EXPECT_GT(text.layout().height, 10.0f);
  EXPECT_NEAR(body.layout().height, text.layout().height + 2 * kPaddingPx, kTolPx);
  const engine::Rect line = text.worldBound();
  const engine::Rect box = body.worldBound();
  // The heights could agree while the text sat outside the box, so its position is compared too,
  // in panel coordinates.
  EXPECT_GE(line.y, box.y - kTolPx);
  EXPECT_LE(line.y + line.height, box.y + box.height + kTolPx);
}

// Attaches a popup to the info button and rests the pointer there, so that each test begins with
// the popup open.
class AttachedPopupTest : public PopupTest {
 protected:
  void SetUp() override {
    PopupTest::SetUp();
    service->AttachPopup(Find("info"), PopupText{"Info", "About this"}, PopupPlacement::BelowCenter, nullptr,
                         PopupKind::Kind1, std::nullopt);
    MoveMouse(CentreOf(Find("info")));
    Frames(2);
  }
  // Asks for both a popup and its being shown, and tests the pointer first because it is null when
  // nothing is open.
  bool Open() { return service->OpenPopup() != nullptr && UiPanelBase::IsShown(*service->OpenPopup()); }
};

TEST_F(AttachedPopupTest, ClosesAQuarterSecondAfterThePointerLeaves) {
  ASSERT_TRUE(Open());
  EXPECT_EQ(service->OpenPopup()->name(), "BelowCenter");
  MoveMouse({1000, 20});
  // The time away adds up to 0.2 s here and to 0.25 s with the 0.05 s below. The zero-length
  // frames give the service another update without moving the clock, so the checks fall just
  // before and just on the delay.
  Frame(0.2);
  Frame(0.0);
  EXPECT_TRUE(Open());
  Frame(0.05);
  Frame(0.0);
  EXPECT_FALSE(Open());
}

TEST_F(AttachedPopupTest, ClosesAtOnceOnEscapeOrAnOutsidePress) {
  ASSERT_TRUE(Open());
  engine::Input::Source().SetKey(engine::KeyCode::Escape, true);
  // No time passes in these frames and the pointer still rests on the button, so the closing can
  // only come from the key and not from the quarter-second delay.
  Frame(0.0);
  engine::Input::Source().SetKey(engine::KeyCode::Escape, false);
  Frame(0.0);
  EXPECT_FALSE(Open());

  // The pointer was still on the button when Escape closed the popup, so it has to leave and come
  // back to open it again.
  MoveMouse({1000, 20});
  Frame();
  MoveMouse(CentreOf(Find("info")));
  Frames(2);
  ASSERT_TRUE(Open());
  ClickAt({1000, 20});
  Frame(0.0);
  EXPECT_FALSE(Open());
}

TEST_F(PopupTest, NearAnEdgeTheBodyKeepsTheMarginAndTheArrowStaysInside) {
  struct Case {
    const char* target;
    bool rightEdge;
  };
  // The targets touch the panel's sides: one spans 1900 to 1920 px, the other 0 to 20 px. A body
  // centred below either would run off the panel, so it is pushed in until 8 px remain, with its
  // right side at 1912 or its left side at 8.
  for (const Case c : {Case{"right-edge", true}, Case{"left-edge", false}}) {
    SCOPED_TRACE(c.target);
    service->ShowPopupDefault(Find(c.target), PopupText{"Title", "A body text long enough to be wide"},
                              PopupPlacement::BelowCenter);
    Frames(4);
    VisualElement& popup = *service->OpenPopup();
    PanelOf().UpdateStylesAndLayout();
    const engine::Rect body = Body(popup).worldBound();
    if (c.rightEdge) {
      EXPECT_NEAR(body.x + body.width, 1920.0f - kMarginPx, kTolPx);
    } else {
      EXPECT_NEAR(body.x, kMarginPx, kTolPx);
    }
    VisualElement& arrow = *popup.Q(PageTexts::kPopupArrow);
    const engine::Rect arrowRect = arrow.worldBound();
    // The arrow keeps the same 8 px from both ends of the body, even though the target's centre
    // lies further out than it can then reach.
    EXPECT_GE(arrowRect.x, body.x + kMarginPx - kTolPx);
    EXPECT_LE(arrowRect.x + arrowRect.width, body.x + body.width - kMarginPx + kTolPx);
    // Pointing as close to the target as it can: at the near end of its range.
    const engine::Rect r = arrow.parent()->contentRect();
    // Left is measured within the arrow's parent, so the right-hand limit is the parent's width
    // less the margin and the arrow's own width: in a parent 200 px wide, an arrow of 16 px would
    // stop at 200 - 8 - 16 = 176.
    const float expectedLeft = c.rightEdge ? r.width - kMarginPx - arrowRect.width : kMarginPx;
    EXPECT_NEAR(arrow.style().Get(engine::StyleProperty::Left).length.value, expectedLeft, kTolPx);
    // Closed before the next case, so that the popup read there is the one made for its own
    // target.
    service->Close();
  }
}

TEST_F(PopupTest, MessagePopupsReportAndKindTwoMovesTheActionIntoTheItems) {
  int actions = 0;
  service->ShowMessage(Find("info"), {}, "Nothing to list", PopupPlacement::BelowCenter, [&actions] { ++actions; },
                       {{"element", std::string("info")}});
  VisualElement* popup = service->OpenPopup();
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->ClassListContains(PageTexts::kPopupMessageClass));
  EXPECT_FALSE(UiPanelBase::IsShown(*popup->Q(PageTexts::kPopupItemsSection)));  // kind 1, no items
  // Showing the message is reported at once, unlike a tooltip, which has to be held first.
  ASSERT_EQ(Events().size(), 1u);
  EXPECT_EQ(Events()[0].Category, 6);
  EXPECT_EQ(Events()[0].Kind, 4);
  Frames(2);
  Click(*popup->Q(PageTexts::kPopupAction));  // closes, then runs the action
  EXPECT_EQ(actions, 1);
  EXPECT_EQ(service->OpenPopup(), nullptr);
  ASSERT_EQ(Events().size(), 2u);
  EXPECT_EQ(Events()[1].Kind, 3);

  // Kind 2 shows the items section even with no items, because the action button is moved into it.
  VisualElement& built = service->BuildPopup(PopupText{"T", "B"}, PopupPlacement::AboveStart, [] {}, {}, nullptr,
                                             PopupKind::Kind2, false);
  VisualElement& section = *built.Q(PageTexts::kPopupItemsSection);
  EXPECT_TRUE(UiPanelBase::IsShown(section));
  EXPECT_EQ(built.Q(PageTexts::kPopupAction)->parent(), &section);
  // The result is dropped on purpose: the checks below go on reading built, since a second build
  // for the same placement reuses the same element. It must therefore undo what the first one did,
  // here by moving the action button out of the items section.
  service->BuildPopup(PopupText{"T", "B"}, PopupPlacement::AboveStart, nullptr, {"a", "b"}, nullptr, PopupKind::Kind1,
                      false);
  EXPECT_EQ(built.Q(PageTexts::kPopupItems)->childCount(), 2);
  EXPECT_NE(built.Q(PageTexts::kPopupAction)->parent(), &section);  // back in the body

  // The returned function is not tied to the hint it was made for, so calling it after another
  // popup has taken the hint's place closes that other one.
  const std::function<void()> close = service->ShowText(Find("info"), "Hint", PopupPlacement::BelowStart);
  service->ShowPopupDefault(Find("info"), PopupText{"Other", ""}, PopupPlacement::AboveCenter);
  close();  // closes whatever is open now
  EXPECT_EQ(service->OpenPopup(), nullptr);
}

// Every text a popup shows is set at 120 % of the popup's font size: the title, the message and
// each item line.
TEST_F(PopupTest, EveryTextAMessagePopupShowsIsSized) {
  service->ShowMessage(Find("info"), {{"Frames", "120"}}, "Nothing to list", PopupPlacement::BelowCenter, nullptr, {});
  VisualElement* popup = service->OpenPopup();
  ASSERT_NE(popup, nullptr);
  // A missing element reads as "(none)", so the comparison fails with a clear text instead of
  // following a null pointer. The cast is unchecked and holds only for text elements.
  const auto text = [](VisualElement* e) { return e != nullptr ? static_cast<engine::TextElement*>(e)->text() : "(none)"; };
  // The caller passes no title; the service supplies this one itself.
  EXPECT_EQ(text(popup->Q(PageTexts::kPopupTitle)), "<size=120%>Details</size>");
  EXPECT_EQ(text(popup->Q(PageTexts::kPopupMessage)), "<size=120%>Nothing to list</size>");
  VisualElement& items = *popup->Q(PageTexts::kPopupItems);
  ASSERT_EQ(items.childCount(), 1);
  VisualElement* line = nullptr;
  // The item line is found by its class anywhere below the container, so the check does not depend
  // on how deep it is nested. Returning true keeps the visit going.
  items.Visit([&line](VisualElement& e) {
    if (e.ClassListContains(PageTexts::kPopupItemClass)) line = &e;
    return true;
  });
  // A detail's name and value are joined into one line with a bullet before them and a colon
  // between.
  EXPECT_EQ(text(line), "<size=120%>\u2022 Frames: 120</size>");
  service->Close();
}

TEST_F(PopupTest, TooltipOwnersAndElementKeys) {
  // The lookups below are static and follow parent links, so two loose elements do without a panel
  // or the service.
  auto outer = std::make_shared<VisualElement>();
  auto inner = std::make_shared<VisualElement>();
  outer->Add(inner);
  outer->tooltip = "outer tip";
  EXPECT_EQ(PopupLayerService::FindTooltipOwner(inner.get()), outer.get());  // a child shows its owner's tip
  inner->SetEnabled(false);
  // A disabled element ends the search, so the outer tip is not shown through it.
  EXPECT_EQ(PopupLayerService::FindTooltipOwner(inner.get()), nullptr);  // disabled itself, no class
  inner->tooltip = "inner tip";
  // This class lets a disabled element show a tip of its own.
  inner->AddToClassList(PageTexts::kDisabledTooltipClass);
  EXPECT_EQ(PopupLayerService::FindTooltipOwner(inner.get()), inner.get());
  outer->AddToClassList(PageTexts::kInfoAnchorClass);
  inner->SetEnabled(true);
  // With no tip of its own the inner element would again fall back to the outer one, whose tip is
  // still set; the anchor class is what keeps that from showing.
  inner->tooltip.clear();
  EXPECT_EQ(PopupLayerService::FindTooltipOwner(inner.get()), nullptr);  // info anchors never show tooltips

  outer->SetName("record-button");
  inner->SetName("unity-label");
  // The inner label's name is passed over and the key comes from its parent, so pointing at a
  // button's label reports the button.
  EXPECT_EQ(PopupLayerService::GetElementKey(*inner), "record_button");
}

}  // namespace
}  // namespace appweave::ui
