#include <memory>
#include <string>
#include <vector>

#include "app/ui/framework/GradientStripElement.h"
#include "app/ui/framework/ProgressPulseElement.h"
#include "app/ui/framework/seams/SupportSectionFakes.h"
#include "app/ui/pages/PageTexts.h"
#include "app/ui/pages/StreamOutputSection.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/UiRasterizer.h"
#include "tests/app/ui/browser/BrowserTestSupport.h"

namespace appweave::browser {
namespace {

namespace Texts = BrowserTexts;
namespace P = ui::PageTexts;

class PageSetupTest : public BrowserPageTest {
 protected:
  void BeforeBuild() override {
    page_->Support = support_;
    page_->NoticeCheck = notices_;
    notices_->Answer = ui::RemoteNotice{"<b>Update</b> ready", "See <link=x>notes</link>"};
    AppState::Settings->OscOutputFormat = format_;
  }
  std::shared_ptr<ui::FakeSupportSections> support_ = std::make_shared<ui::FakeSupportSections>();
  std::shared_ptr<ui::FakeRemoteNoticeCheck> notices_ = std::make_shared<ui::FakeRemoteNoticeCheck>();
  std::int32_t format_ = 0;
};

// A controller that keeps the user on its page while Locked.
class LockingController final : public MainController {
 public:
  bool PageControlEnabled() const override { return !Locked; }
  bool Locked = false;
};

class PageControlTest : public PageSetupTest {
 protected:
  void BeforeBuild() override {
    PageSetupTest::BeforeBuild();
    locking_ = controllerObject_->AddComponent<LockingController>();
    page_->Controller = locking_;
  }
  engine::Ref<LockingController> locking_;
};

TEST_F(PageControlTest, ThePageControlFollowsTheControllersQuery) {
  engine::VisualElement& body = page_->RequirePart(ui::UiTexts::kPartFrameBody);
  EXPECT_TRUE(body.enabledSelf());
  locking_->Locked = true;
  Frames(1);
  EXPECT_FALSE(body.enabledSelf());
  locking_->Locked = false;
  Frames(1);
  EXPECT_TRUE(body.enabledSelf());
}

TEST_F(PageSetupTest, TheFootersStripAndPulseMoveOnlyWhileTheControllerWaits) {
  engine::VisualElement* indicator = page_->QueryInFooter();
  ASSERT_NE(indicator, nullptr);
  auto* strip = dynamic_cast<GradientStripElement*>(indicator->Q({}, ui::UiTexts::kBusyIndicator));
  auto* pulse = indicator->Q<ProgressPulseElement>();
  ASSERT_NE(strip, nullptr);
  ASSERT_NE(pulse, nullptr);
  EXPECT_FALSE(ui::UiPanelBase::IsShown(*indicator));
  EXPECT_FALSE(strip->IsAnimating());
  EXPECT_FALSE(pulse->GetBusy());
  page_->Controller->PendingWaits = 1;
  Frames(2);
  EXPECT_TRUE(ui::UiPanelBase::IsShown(*indicator));
  EXPECT_TRUE(strip->IsAnimating());
  EXPECT_TRUE(pulse->GetBusy());
  page_->Controller->PendingWaits = 0;
  Frames(90);  // the fade in ends, then the fade out
  EXPECT_FALSE(ui::UiPanelBase::IsShown(*indicator));
  EXPECT_FALSE(strip->IsAnimating());
  EXPECT_FALSE(pulse->GetBusy());
}

class NoticeFormatTest : public PageSetupTest {
 protected:
  void BeforeBuild() override {
    format_ = 5;
    PageSetupTest::BeforeBuild();
  }
};

TEST_F(PageSetupTest, NoNoticeIsAskedForOutsideFormat5) { EXPECT_EQ(notices_->Requests, 0); }

// The header's stream output settings: format 1 names itself, carries its three scales and offers
// the fingers option; the first option is stored as the second-port switch.
TEST_F(PageSetupTest, TheHeaderShowsTheStreamOutputSettingsAndStoresTheFirstOption) {
  AppState::Settings->OscOutputFormat = 1;
  Frames(2);
  engine::VisualElement& features = *Root().Q(Texts::kHeaderFeatures);
  EXPECT_EQ(features.Q<engine::Button>(P::kStreamFormatButton)->text(), "Skeleton packet");
  EXPECT_TRUE(ui::UiPanelBase::IsShown(*features.Q(P::kStreamParams)));
  EXPECT_TRUE(ui::UiPanelBase::IsShown(*features.Q(P::kStreamOptionB)));
  ASSERT_FALSE(AppState::Settings->SecondPortEnabled);
  features.Q<engine::Toggle>(P::kStreamOptionA)->SetValue(true);
  Frames(1);
  EXPECT_TRUE(AppState::Settings->SecondPortEnabled);
}

// Every format's settings fit the header of a 1920x1080 window: no field runs past the window's
// right edge, and no input is squeezed by its field's label below the room for a five-digit port
// (five digits of the 11 px font and the input's padding: 40 px), as a long label ("Marked bone
// scale") once squeezed its input to 13 px.
TEST_F(PageSetupTest, EveryFormatsStreamSettingsFitTheHeader) {
  constexpr float kScreenWidth = 1920.0f;
  constexpr float kFiveDigitsPx = 40.0f;
  constexpr float kTolPx = 0.5f;
  engine::Panel& panel = *Root().panel();
  panel.SetScreenSize(1920, 1080);
  engine::VisualElement& features = *Root().Q(Texts::kHeaderFeatures);
  const auto shown = [&features](engine::VisualElement& e) {
    for (engine::VisualElement* at = &e; at != nullptr && at != features.parent(); at = at->parent()) {
      const engine::ComputedStyle& style = at->computedStyle();
      if (style.display() == engine::DisplayStyle::None || style.visibility() == engine::Visibility::Hidden) return false;
    }
    return true;
  };
  for (const std::int32_t format : ui::StreamOutputSection::FormatList()) {
    SCOPED_TRACE(format);
    AppState::Settings->OscOutputFormat = format;
    Frames(2);
    for (int i = 0; i < 3; ++i) panel.UpdateStylesAndLayout();
    int fields = 0;
    int inputs = 0;
    features.Visit([&](engine::VisualElement& e) {
      if (!shown(e)) return true;
      if (e.ClassListContains("stream-field") || e.ClassListContains("stream-format-button")) {
        ++fields;
        const engine::Rect box = e.worldBound();
        EXPECT_LE(box.x + box.width, kScreenWidth + kTolPx) << e.name() << " is cut at the window's edge";
      }
      if (e.ClassListContains("text-input") && e.parent() != nullptr) {
        ++inputs;
        const engine::Rect box = e.worldBound();
        const engine::Rect field = e.parent()->worldBound();
        EXPECT_GE(box.width, kFiveDigitsPx) << e.parent()->name() << "'s input is squeezed";
        EXPECT_LE(box.x + box.width, field.x + field.width + kTolPx) << e.parent()->name() << "'s input leaves its field";
      }
      return true;
    });
    EXPECT_GE(fields, 3) << "the format button, host and port show for every format";
    EXPECT_GE(inputs, 2) << "the host and the port";
  }
  panel.SetScreenSize(0, 0);
}

// The stream's control block beside the live output follows the stream.
TEST_F(PageSetupTest, TheStreamControlFollowsTheStream) {
  ASSERT_NE(page_->StreamControl(), nullptr);
  engine::VisualElement& host = *Root().Q(Texts::kNoticeHost);
  auto& state = *host.Q<engine::TextElement>(P::kStreamStateLabel);
  engine::VisualElement& main = *host.Q(P::kStreamMainButton);
  EXPECT_EQ(state.text(), "Start streaming");
  EXPECT_FALSE(main.enabledSelf());  // no stream source yet
  EXPECT_FALSE(ui::UiPanelBase::IsShown(*host.Q(P::kStreamInfoPopup)));
  AppState::StreamActive = true;
  AppState::ActivityRunning = true;
  Frames(2);
  EXPECT_EQ(state.text(), "Streaming");
  EXPECT_TRUE(main.enabledSelf());
  AppState::ActivityRunning = false;
  Frames(2);
  EXPECT_EQ(state.text(), "Start streaming");
  EXPECT_TRUE(main.ClassListContains(P::kStreamIdleClass));
}

// The info popup opens from the footer towards the screen's centre, out of the bottom pane that
// clips what overflows it: it is drawn whole over the 3D view, its first line in its own colour.
TEST_F(PageSetupTest, TheStreamInfoPopupIsDrawnWholeOverTheView) {
  engine::VisualElement& host = *Root().Q(Texts::kNoticeHost);
  engine::VisualElement& popup = *host.Q(P::kStreamInfoPopup);
  ClickOn(*host.Q(P::kStreamInfoButton));
  Frames(2);
  ASSERT_TRUE(ui::UiPanelBase::IsShown(popup));
  const engine::Rect box = popup.worldBound();
  const engine::Rect pane = Root().Q(ui::UiTexts::kPartBottomPane)->worldBound();
  ASSERT_LT(box.y, pane.y);  // it rises out of the pane
  EXPECT_EQ(Root().panel()->Pick(engine::Vector2(box.x + box.width / 2, box.y + 2)), &popup);
  // At scale 1 a panel unit is a pixel; 2 or 3 px in is inside the popup's padding (6 px).
  const engine::Ref<engine::Texture2D> image = engine::UiRasterizer::RenderPanel(*Root().panel());
  const auto pixels = image->GetPixels32();
  const auto at = [&](float x, float y) {
    const int column = static_cast<int>(x), row = image->height() - 1 - static_cast<int>(y);
    return pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(image->width()) + static_cast<std::size_t>(column)];
  };
  const engine::Color32 colour(0x2A, 0x2E, 0x35, 255);  // .stream-info-popup's background
  // Down its left padding: the first line, the part above the pane, the last line.
  for (const float y : {box.y + 2, (box.y + pane.y) / 2, box.y + box.height - 2}) {
    EXPECT_EQ(at(box.x + 3, y), colour) << "at y " << y << " of " << box.y << " to " << box.y + box.height;
  }
}

TEST_F(NoticeFormatTest, InFormat5TheNoticeIsAskedForOnceAndShownAsPlainText) {
  Frames(3);
  EXPECT_EQ(notices_->Requests, 1);
  ASSERT_EQ(support_->Popups.size(), 1u);
  const auto& popup = support_->Popups[0];
  EXPECT_EQ(popup.Button, Root().Q(Texts::kNoticeButton));
  EXPECT_EQ(popup.Kind, 10);
  EXPECT_EQ(popup.First, engine::RichText::Escape("<b>Update</b> ready"));
  EXPECT_EQ(popup.Second, engine::RichText::Escape("See <link=x>notes</link>"));
  EXPECT_NE(popup.First, "<b>Update</b> ready");
}

TEST_F(PageSetupTest, HidingTheOverlaysHidesTheMessageAreaAtOnce) {
  engine::VisualElement& area = *Root().Q(ui::UiTexts::kMessageArea);
  EXPECT_TRUE(ui::UiPanelBase::IsShown(area));
  AppState::OverlaysHidden = true;
  Frames(1);
  EXPECT_FALSE(ui::UiPanelBase::IsShown(area));
  AppState::OverlaysHidden = false;
  Frames(1);
  EXPECT_TRUE(ui::UiPanelBase::IsShown(area));
}

}  // namespace
}  // namespace appweave::browser
