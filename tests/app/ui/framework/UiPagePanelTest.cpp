#include "app/ui/framework/UiPagePanel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/foundation/Errors.h"
#include "app/ui/framework/FrameworkElements.h"
#include "app/ui/framework/GradientStripElement.h"
#include "app/ui/framework/PageUiHelpers.h"
#include "app/ui/framework/ProgressPulseElement.h"
#include "app/ui/framework/seams/PageServiceFakes.h"
#include "platform/engine/base/Time.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Panel.h"
#include "platform/engine/ui/ProgressBar.h"
#include "platform/engine/ui/TextField.h"
#include "tests/app/ui/framework/FrameworkTestSupport.h"

namespace appweave::ui {
namespace {

using engine::VisualElement;
using test_support::FrameworkTest;

// The tests find these parts by name, so a renamed element breaks them. The button and the field
// have fixed heights so that simulated clicks have an area to hit. The progress bar runs from 10
// to 20 rather than from 0 to 1, so a fraction written straight into its value would be noticed.
constexpr std::string_view kFrameParts = R"(<Document>
  <VisualElement name="FrameBody" style="position: absolute; left: 0; top: 0; right: 0; bottom: 0">
    <VisualElement name="BodySlot" style="height: 100px"/>
    <VisualElement name="BodyGroup" style="height: 400px">
      <Button name="content-button" style="height: 50px"/>
      <TextField name="content-field" style="height: 30px"/>
    </VisualElement>
    <VisualElement name="BodyGroupSlot" style="height: 100px">
      <VisualElement name="item-a" style="height: 10px"/>
      <VisualElement name="item-b" style="height: 10px"/>
      <VisualElement name="busy-indicator">
        <GradientStripElement class="busy-indicator"/>
        <ProgressPulseElement progress="1"/>
      </VisualElement>
      <VisualElement name="page-progress"><ProgressBar low-value="10" high-value="20"/></VisualElement>
    </VisualElement>
  </VisualElement>
  <VisualElement name="FrameExtra"/>
</Document>)";

class TestPage : public UiPagePanel {};

class UiPagePanelTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    // The frame markup added below uses GradientStripElement and ProgressPulseElement, so the
    // framework's element types are registered before it is built.
    RegisterFrameworkElements();
    page = MakePanel<TestPage>(R"(<Document><VisualElement class="page-layout-overlay" style="left: 5px; top: 6px"/></Document>)");
    Root().Add(test_support::StandInPageFrame::Make(kFrameParts));
    // The presenter's host lies outside the page's document.
    host = std::make_shared<VisualElement>();
    host->SetName("page-message-presenter");
    presenterContainer = std::make_shared<VisualElement>();
    presenter = std::make_shared<FakeMessagePresenter>(presenterContainer);
    // userData accepts values of unrelated types (a later test stores an int), so the pointer is
    // converted to the interface type first. Stored as a pointer to the fake, it would be a value
    // of a different type.
    host->userData = std::shared_ptr<MessagePresenter>(presenter);
    PanelOf().visualTree().Add(host);
    page->backdrop = object_->AddComponent<BackdropCapture>();
    Frames(2);
  }

  engine::Ref<TestPage> page;
  std::shared_ptr<VisualElement> host;
  std::shared_ptr<VisualElement> presenterContainer;
  std::shared_ptr<FakeMessagePresenter> presenter;
};

TEST_F(UiPagePanelTest, WhileAMessageShowsNoInputReachesTheFrameBody) {
  page->SetupPageButtons();
  EXPECT_EQ(page->messagePresenter, presenter);
  EXPECT_NE(presenterContainer->Q("FrameExtra"), nullptr);  // the presenter took it in
  int clicks = 0;
  UiPanelBase::OnClick(Find("content-button"), [&clicks] { ++clicks; });
  auto& field = Find<engine::TextField>("content-field");

  presenter->ShowMessage(1000.0f);
  // Both kinds of input are tried against the frame body: a pointer press on the button, then
  // focus and typing on the field.
  Click(Find("content-button"));
  Click(field);
  engine::UiScriptDriver::Type("x");
  Frame();
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(field.value(), "");

  presenter->HideMessage();
  Click(Find("content-button"));
  Click(field);
  // A different letter from the blocked one: had the x only been delayed until the message went
  // away, the field would read "xy".
  engine::UiScriptDriver::Type("y");
  Frame();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(field.value(), "y");
}

TEST_F(UiPagePanelTest, ContentShowsExactlyWhileAFooterItemShowsOverAFreshBackdrop) {
  page->SetupPageButtons();
  page->StartPageFlow();
  VisualElement& content = page->GetPageContent();
  EXPECT_FALSE(UiPanelBase::IsShown(content));
  // The markup gives item-a no display style, so it is starting the page that hides it.
  EXPECT_FALSE(UiPanelBase::IsShown(Find("item-a")));
  // An item added after the flow started is not watched.
  auto late = std::make_shared<VisualElement>();
  // The new element is visible, so if it were watched, the content would open within the next
  // three frames.
  page->GetPageFooter().Add(late);
  Frames(3);
  EXPECT_FALSE(UiPanelBase::IsShown(content));

  UiPanelBase::Show(Find("item-a"));
  Frames(3);
  EXPECT_TRUE(UiPanelBase::IsShown(content));
  // An assertion that ends the test, because the next line uses the texture.
  ASSERT_TRUE(page->backdrop->texture);
  EXPECT_EQ(content.style().backgroundImage(), engine::Ref<engine::Texture>(page->backdrop->texture));
  // One item after the other without a gap keeps the content open.
  UiPanelBase::Show(Find("item-b"));
  // item-b is already showing when item-a goes, so at no point are both watched items hidden.
  UiPanelBase::Hide(Find("item-a"));
  // 30 frames of 0.02 s make 0.6 s, the same span that hides the content further down, so a fade
  // out started by mistake would have finished by now.
  engine::PlayerLoop::RunFrames(30, 0.02);
  EXPECT_TRUE(UiPanelBase::IsShown(content));
  UiPanelBase::Hide(Find("item-b"));
  engine::PlayerLoop::RunFrames(30, 0.02);  // the fade out, then hidden
  EXPECT_FALSE(UiPanelBase::IsShown(content));

  // Opened while a message shows: no backdrop, the content marked.
  presenter->ShowMessage(1000.0f);
  UiPanelBase::Show(Find("item-a"));
  Frames(3);
  EXPECT_TRUE(UiPanelBase::IsShown(content));
  EXPECT_TRUE(content.ClassListContains(UiTexts::kContentMessageClass));
  // The first opening left a texture in this inline style. The keyword None shows that it was
  // replaced and that the old picture does not stay behind the content.
  EXPECT_EQ(content.style().Get(engine::StyleProperty::BackgroundImage).keyword, engine::StyleKeyword::None);
}

TEST_F(UiPagePanelTest, TheBusyIndicatorShowsWhileWorkIsPending) {
  std::size_t pending = 0;
  // The lambda captures pending by reference and the coroutine keeps asking it, so the test drives
  // the indicator just by assigning the variable and running frames.
  page->StartCoroutine(page->CreateRoutineD([&pending] { return pending; }));
  VisualElement& indicator = *page->QueryInFooter();
  auto& strip = *indicator.Q<GradientStripElement>();
  auto& pulse = *indicator.Q<ProgressPulseElement>();
  Frames(3);
  EXPECT_FALSE(UiPanelBase::IsShown(indicator));
  EXPECT_FALSE(strip.IsAnimating());
  EXPECT_FALSE(pulse.GetBusy());
  pending = 2;
  Frames(2);
  EXPECT_TRUE(UiPanelBase::IsShown(indicator));
  EXPECT_TRUE(strip.IsAnimating());
  EXPECT_TRUE(pulse.GetBusy());
  pending = 0;
  // 40 frames of 0.02 s are 0.8 s, enough for both fades one after the other. The strip and the
  // pulse must be at rest by then as well.
  engine::PlayerLoop::RunFrames(40, 0.02);  // the fade in ends, then the fade out
  EXPECT_FALSE(UiPanelBase::IsShown(indicator));
  EXPECT_FALSE(strip.IsAnimating());
  EXPECT_FLOAT_EQ(strip.progress(), 1.0f);  // resting: the whole sign
  EXPECT_FALSE(pulse.GetBusy());
  // It turns once a second in 33 ms steps: at 0.25 s into a second it stands at 90 degrees.
  const double intoSecond = engine::Time::timeAsDouble() - std::floor(engine::Time::timeAsDouble());
  // One long frame lands the clock a quarter past a whole second: at 3.6 s, intoSecond is 0.6 and
  // the step is 0.65, giving 4.25 s. The step lies above 0.25 s and at most at 1.25 s, so time
  // never runs backwards. The indicator is hidden here, and its rotation is still kept up to date.
  engine::PlayerLoop::RunFrame(1.25 - intoSecond);
  EXPECT_NEAR(indicator.style().Get(engine::StyleProperty::Rotate).number, 90.0f, 0.01f);
}

TEST_F(UiPagePanelTest, ProgressClampsItsFractionAndHoldsTheEndBeforeHiding) {
  PageUiHelpers& helpers = page->GetHandlers();
  // Repeated calls must return the same helper object, not a new one each time.
  EXPECT_EQ(&helpers, &page->GetHandlers());
  auto& bar = *helpers.GetProgressRoot().Q<engine::ProgressBar>();
  // The fraction is clamped before it is mapped onto the bar's range of 10 to 20. Unclamped, -0.5
  // would give 5 and 2.0 would give 30.
  helpers.SetSliderFraction("Loading", -0.5f);
  EXPECT_EQ(bar.value(), 10.0f);
  helpers.SetSliderFraction("Loading", 2.0f);
  EXPECT_EQ(bar.value(), 20.0f);
  EXPECT_EQ(bar.title(), "Loading");
  page->StartCoroutine(helpers.CreateRoutineB("Done"));
  // The two steps bracket the hold: at 0.45 s the bar still shows its end value, and at 0.55 s the
  // progress root is hidden.
  engine::PlayerLoop::RunFrame(0.45);
  EXPECT_TRUE(UiPanelBase::IsShown(helpers.GetProgressRoot()));
  EXPECT_EQ(bar.value(), 20.0f);
  engine::PlayerLoop::RunFrame(0.1);
  EXPECT_FALSE(UiPanelBase::IsShown(helpers.GetProgressRoot()));
}

TEST_F(UiPagePanelTest, PresenterHostsOverlaysAndMissingPartsAreChecked) {
  // A value of the wrong type is an error at setup. An empty userData is accepted and leaves the
  // presenter null, and the error comes only when the presenter's state is asked for.
  host->userData = 5;
  EXPECT_THROW(page->SetupPageButtons(), InvalidDataError);
  host->userData.reset();
  page->SetupPageButtons();
  EXPECT_EQ(page->messagePresenter, nullptr);
  EXPECT_THROW(page->GetMessagePresenterState(), InvalidOperationError);

  page->ApplyPageLayout();
  VisualElement& overlay = *Root().Q({}, "page-layout-overlay");
  EXPECT_EQ(overlay.resolvedStyle().position(), engine::Position::Absolute);
  // The markup set left to 5px inline. Applying the layout clears that value, so positions come
  // from elsewhere than the page's own markup.
  EXPECT_FALSE(overlay.style().Get(engine::StyleProperty::Left).HasValue());

  // Page elements that share the parts' names, placed before the parts in the document, are not
  // taken for them.
  for (const char* decoy : {"BodyGroup", "BodyGroupSlot", "FrameExtra"}) {
    auto element = std::make_shared<VisualElement>();
    element->SetName(decoy);
    // The decoys are empty, so finding content-button and item-a below proves that the lookups
    // reached the real parts.
    page->GetPageHeader().Add(element);
  }
  EXPECT_NE(page->GetPageContent().Q("content-button"), nullptr);
  EXPECT_NE(page->GetPageFooter().Q("item-a"), nullptr);
  EXPECT_NE(page->QueryInFooter(), nullptr);
  EXPECT_EQ(page->RequirePart("FrameExtra").parent(), page->GetPageControl());

  // Caught by hand instead of with EXPECT_THROW because the text is checked too: it has to name
  // the part that was asked for.
  try {
    page->RequirePart("NoSuchPart");
    FAIL() << "no error";
  } catch (const InvalidDataError& e) {
    EXPECT_NE(std::string(e.what()).find("NoSuchPart"), std::string::npos);
  }
}

}  // namespace
}  // namespace appweave::ui
