// The browser page on a 1280 x 800 screen at raised UI scales: the header's stream settings and
// the footer's stream block stay on the screen with their captions whole. The header wraps its
// settings onto a second line (the bar grows and the panes move down with it), the footer stacks
// its sections and scrolls them, and a chosen scale larger than the screen holds is applied as the
// largest tenth that leaves the page its minimum size.
#include <string>
#include <vector>

#include "app/ui/pages/PageTexts.h"
#include "app/ui/pages/PanelScaleSetting.h"
#include "platform/engine/base/Screen.h"
#include "platform/engine/ui/ScrollView.h"
#include "tests/app/ui/browser/BrowserTestSupport.h"
#include "tests/support/LayoutChecker.h"

namespace appweave::browser {
namespace {

constexpr float kTolPixel = 0.01f;

class BrowserScaleTest : public BrowserPageTest {
 protected:
  void BeforeBuild() override {
    engine::Screen::SetResolution(1280, 800);
    scale_ = object_->AddComponent<ui::PanelScaleSetting>();
  }
  void TearDown() override {
    BrowserPageTest::TearDown();
    engine::Screen::SetResolution(1920, 1080);
  }
  engine::Panel& PagePanel() { return *Root().panel(); }
  // The element's box in panel units, after the layout of the present scale.
  engine::Rect Box(std::string_view name) {
    engine::VisualElement* element = Root().Q(name);
    EXPECT_NE(element, nullptr) << name;
    return element != nullptr ? element->worldBound() : engine::Rect();
  }
  void ExpectOnScreen(std::string_view name) {
    const engine::Rect box = Box(name);
    const engine::Vector2 size = PagePanel().panelSize();
    EXPECT_GE(box.x, -kTolPixel) << name;
    EXPECT_GE(box.y, -kTolPixel) << name;
    EXPECT_LE(box.x + box.width, size.x + kTolPixel) << name << " ends at " << box.x + box.width << " of " << size.x;
    EXPECT_LE(box.y + box.height, size.y + kTolPixel) << name << " ends at " << box.y + box.height << " of " << size.y;
  }
  // The layout checker's findings in the header (top bar) and the footer (bottom pane).
  std::vector<std::string> HeaderAndFooterFindings() {
    std::vector<std::string> found;
    for (const test_support::LayoutFinding& finding : test_support::CheckLayout(PagePanel())) {
      if (finding.Path.find("/TopBar/") != std::string::npos || finding.Path.find("/BottomPane/") != std::string::npos) {
        found.push_back(test_support::Describe(finding));
      }
    }
    return found;
  }

  engine::Ref<ui::PanelScaleSetting> scale_;
};

TEST_F(BrowserScaleTest, StreamControlsStayWholeOnTheScreenAtRaisedScales) {
  struct Case {
    float chosen;
    float applied;  // 1280 / 960 = 1.33 and 800 / 540 = 1.48 hold 1.3 at most
  };
  for (const Case c : {Case{1.2f, 1.2f}, Case{2.0f, 1.3f}}) {
    SCOPED_TRACE(c.chosen);
    scale_->SetAndKeep("test", c.chosen);
    Frames(3);
    EXPECT_NEAR(scale_->Get(), c.chosen, 1e-6f);
    EXPECT_NEAR(PagePanel().scale(), c.applied, 1e-6f);

    // The header: "Second port" lies inside the screen and inside the header (however many lines
    // its settings take beside the record control); the panes start below it.
    ExpectOnScreen("second-port");
    const engine::Rect header = Box(BrowserTexts::kHeaderContainer);
    const engine::Rect second = Box("second-port");
    EXPECT_LE(second.y + second.height, header.y + header.height + kTolPixel);
    EXPECT_GE(Box(BrowserTexts::kLibraryArea).y, header.y + header.height - kTolPixel);

    // The footer: scrolled to it, the stream button lies wholly in the footer's view and on the
    // screen.
    auto* footer = Root().Q<engine::ScrollView>("browser-footer");
    ASSERT_NE(footer, nullptr);
    engine::VisualElement& button = *Root().Q(ui::PageTexts::kStreamMainButton);
    footer->ScrollTo(button);
    Frames(1);
    ExpectOnScreen(ui::PageTexts::kStreamMainButton);
    const engine::Rect view = footer->contentViewport().worldBound();
    const engine::Rect shown = button.worldBound();
    EXPECT_GE(shown.x, view.x - kTolPixel);
    EXPECT_GE(shown.y, view.y - kTolPixel);
    EXPECT_LE(shown.x + shown.width, view.x + view.width + kTolPixel);
    EXPECT_LE(shown.y + shown.height, view.y + view.height + kTolPixel);

    // Nothing in either is cut, off the screen or its caption clipped ("Sec", "Start stre").
    EXPECT_EQ(HeaderAndFooterFindings(), std::vector<std::string>{});
  }
}

TEST_F(BrowserScaleTest, TheAppliedScaleFollowsTheScreen) {
  struct Case {
    float chosen;
    int width, height;
    float applied;
  };
  // The largest tenth at which the screen holds 960 x 540 panel units, never above the chosen
  // scale nor under 0.5.
  const std::vector<Case> cases{
      {2.0f, 1920, 1080, 2.0f},  // 1920 / 960 = 2 exactly
      {2.0f, 1280, 800, 1.3f},   // 1.33 by width
      {1.5f, 1600, 600, 1.1f},   // 600 / 540 = 1.11 by height
      {0.8f, 1280, 800, 0.8f},   // smaller than the screen holds
      {1.0f, 400, 300, 0.5f},    // a tiny screen: the smallest scale there is
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(ui::PanelScaleSetting::Fitted(c.chosen, c.width, c.height), c.applied, 1e-6f)
        << c.chosen << " at " << c.width << "x" << c.height;
  }
  // A resized screen is followed in the next frame, the chosen scale kept.
  scale_->SetAndKeep("test", 2.0f);
  Frames(1);
  EXPECT_NEAR(PagePanel().scale(), 1.3f, 1e-6f);
  engine::Screen::SetResolution(1920, 1080);
  Frames(1);
  EXPECT_NEAR(PagePanel().scale(), 2.0f, 1e-6f);
  EXPECT_NEAR(scale_->Get(), 2.0f, 1e-6f);
}

}  // namespace
}  // namespace appweave::browser
