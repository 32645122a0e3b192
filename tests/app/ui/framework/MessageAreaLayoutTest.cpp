// The message area as a user sees it on a page: in the lower right corner of the view that holds
// it, wherever the page put its container, with its popup, history list and buttons readable,
// centred, unclipped and with a disabled look (the layout checker finds nothing), and a long
// message (a file's path) read whole over several lines.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/ui/framework/FrameworkElements.h"
#include "app/ui/framework/MessageQueue.h"
#include "app/ui/framework/MessageQueueStore.h"
#include "app/ui/framework/UiPanelBase.h"
#include "app/ui/framework/UiTexts.h"
#include "platform/engine/core/Resources.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/ScrollView.h"
#include "platform/engine/ui/TextElement.h"
#include "tests/app/ui/framework/FrameworkTestSupport.h"
#include "tests/fixtures/ScopedSeam.h"
#include "tests/support/LayoutChecker.h"

namespace appweave::ui {
namespace {

using engine::VisualElement;

constexpr float kPxTol = 0.5f;  // layout positions, pixels

// The view: 900 x 600 px at (100, 50); the area's insets are 12 px, its width 360 px.
constexpr float kViewRight = 100.0f + 900.0f;
constexpr float kViewBottom = 50.0f + 600.0f;
constexpr float kAreaInset = 12.0f;
constexpr float kAreaWidth = 360.0f;

// A page view holding the area's container as a page would: in its flow after content it places
// absolutely (the capture area), or in a strip of no height along its lower edge (the studio).
std::string PageXml(std::string_view container) {
  return std::string(R"(<Document>
  <Template name="MessageArea" src="UI/Framework/MessageArea.xml"/>
  <VisualElement name="view" style="position: absolute; left: 100px; top: 50px; width: 900px; height: 600px; background-color: #1E2126">
    <VisualElement name="page-body" style="position: absolute; left: 20px; top: 50px; width: 540px; height: 400px"/>
    )") + std::string(container) + R"(
  </VisualElement>
</Document>)";
}
constexpr std::string_view kInFlow = R"(<Instance template="MessageArea"/>)";
constexpr std::string_view kInStrip =
    R"(<VisualElement style="position: absolute; left: 0; right: 0; bottom: 0; height: 0"><Instance template="MessageArea"/></VisualElement>)";

// A message naming a file whose path has no space to wrap at: wider than the popup on its own.
constexpr std::string_view kLongPath =
    "Checking the new avatar from <palette=accent>/tmp/page-layout-sweep-AVpOhD/humanoid/humanoid.fbx</color>";

class Owner : public engine::MonoBehaviour {};

class MessageAreaLayoutTest : public test_support::FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    RegisterFrameworkElements();
    seam_ = std::make_unique<appweave::test_support::ScopedSeam<IMessageQueue>>(store_);
  }
  void TearDown() override {
    queue_.reset();
    seam_.reset();
    FrameworkTest::TearDown();
  }
  void Show(std::string_view container) {
    owner_ = MakePanelOn<Owner>(engine::VisualTreeAsset::Parse(PageXml(container), "page.xml", engine::Resources::Folder()), {});
    queue_ = std::make_unique<MessageQueue>(*owner_, store_);
    Settle();
  }
  void Settle() {
    Frames(2);
    // A list fitting its rows changes its height once laid out: settle.
    for (int i = 0; i < 3; ++i) PanelOf().UpdateStylesAndLayout();
  }
  // Every finding of the layout checker over the panel, one a line.
  std::string Findings() {
    std::string text;
    for (const auto& f : appweave::test_support::CheckLayout(PanelOf())) text += appweave::test_support::Describe(f) + "\n";
    return text;
  }

  std::shared_ptr<MessageQueueStore> store_ = std::make_shared<MessageQueueStore>();
  std::unique_ptr<appweave::test_support::ScopedSeam<IMessageQueue>> seam_;
  engine::Ref<Owner> owner_;
  std::unique_ptr<MessageQueue> queue_;
};

// Where the page puts the area's container: in its flow, or in a strip of its own.
class MessageAreaPlacementTest : public MessageAreaLayoutTest, public ::testing::WithParamInterface<std::string_view> {};

TEST_P(MessageAreaPlacementTest, TheAreaStandsInTheViewsLowerRightCorner) {
  Show(GetParam());
  MessageQueue::Post("Saved.", MessageKind::Success);
  Settle();
  const engine::Rect area = Find(UiTexts::kMessageArea).worldBound();
  EXPECT_NEAR(area.x, kViewRight - kAreaInset - kAreaWidth, kPxTol);
  EXPECT_NEAR(area.x + area.width, kViewRight - kAreaInset, kPxTol);
  EXPECT_NEAR(area.y + area.height, kViewBottom - kAreaInset, kPxTol);
  const engine::Rect popup = Find(UiTexts::kMessagePopup).worldBound();
  EXPECT_NEAR(popup.y + popup.height, kViewBottom - kAreaInset, kPxTol);
  EXPECT_EQ(Findings(), "");
}

INSTANTIATE_TEST_SUITE_P(Containers, MessageAreaPlacementTest, ::testing::Values(kInFlow, kInStrip));

TEST_F(MessageAreaLayoutTest, APathTooLongForALineWrapsWholeInThePopupAndTheList) {
  Show(kInFlow);
  MessageQueue::Post("humanoid was added.", MessageKind::Success);
  MessageQueue::Post(kLongPath, MessageKind::Plain);
  Settle();
  // The popup shows the newest message over three lines, none cut.
  auto& popupLabel = *Find(UiTexts::kMessagePopup).Q<engine::Label>(UiTexts::kMessageLabel);
  EXPECT_EQ(Findings(), "");
  std::vector<float> baselines;
  for (const engine::PlacedGlyph& g : popupLabel.layoutForDrawing().glyphs()) {
    if (baselines.empty() || g.baseline != baselines.back()) baselines.push_back(g.baseline);
  }
  EXPECT_EQ(baselines.size(), 3u);
  EXPECT_LE(popupLabel.layoutForDrawing().size().x, popupLabel.contentRect().width + kPxTol);
  // Its History button stays one caption line tall, beside the message's middle line and 8 px
  // from the text's box.
  auto& button = Find<engine::Button>(UiTexts::kMessagePopupButton);
  const engine::Rect text = popupLabel.worldBound();
  EXPECT_NEAR(button.worldBound().x - (text.x + text.width), 8.0f, kPxTol);
  EXPECT_NEAR(button.contentRect().height, std::ceil(button.layoutForDrawing().size().y), kPxTol);
  EXPECT_NEAR(button.worldBound().center().y, popupLabel.worldBound().center().y, kPxTol);

  // The history list: its rows grow to their lines, its buttons are reachable and read.
  Click(Find(UiTexts::kMessagePopupButton));
  Settle();
  ASSERT_TRUE(UiPanelBase::IsShown(Find(UiTexts::kMessageListPanel)));
  EXPECT_EQ(Findings(), "");
  auto& scroll = Find<engine::ScrollView>(UiTexts::kMessageListScroll);
  ASSERT_EQ(scroll.childCount(), 2);
  auto& row = *scroll.ElementAt(0)->Q<engine::Label>(UiTexts::kMessageLabel);
  EXPECT_NEAR(row.contentRect().height, row.layoutForDrawing().size().y, 1.0f);
}

TEST_F(MessageAreaLayoutTest, AViewMadeAfterTheMessagesOffersTheirHistoryThroughAReadableButton) {
  store_->AddToHistory({"Take walk loaded.", MessageKind::Success});
  Show(kInFlow);
  VisualElement& history = Find(UiTexts::kMessageHistoryButton);
  ASSERT_TRUE(UiPanelBase::IsShown(history));
  EXPECT_FALSE(UiPanelBase::IsShown(Find(UiTexts::kMessagePopup)));
  const engine::Rect box = history.worldBound();
  EXPECT_NEAR(box.x + box.width, kViewRight - kAreaInset, kPxTol);
  EXPECT_NEAR(box.y + box.height, kViewBottom - kAreaInset, kPxTol);
  EXPECT_EQ(Findings(), "");
}

}  // namespace
}  // namespace appweave::ui
