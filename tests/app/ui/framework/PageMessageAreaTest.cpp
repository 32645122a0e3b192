// A page's message area: added (in a layer over the page) to a document that has none, bound to
// the document's own where there is one, and showing what is posted.
#include "app/ui/framework/PageMessageArea.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/ui/framework/MessageQueueStore.h"
#include "app/ui/framework/UiTexts.h"
#include "platform/engine/ui/TextElement.h"
#include "tests/app/ui/framework/FrameworkTestSupport.h"
#include "tests/fixtures/ScopedSeam.h"

namespace appweave::ui {
namespace {

class PageMessageAreaTest : public test_support::FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    seam_ = std::make_unique<appweave::test_support::ScopedSeam<IMessageQueue>>(MessageQueueStore::Shared());
  }
  void TearDown() override {
    seam_.reset();
    FrameworkTest::TearDown();
  }
  std::string PopupText() {
    engine::VisualElement* popup = Root().Q(UiTexts::kMessagePopup);
    if (popup == nullptr) return "(no popup)";
    return test_support::ShownMessage(popup->Q<engine::Label>(UiTexts::kMessageLabel)->text());
  }
  std::unique_ptr<appweave::test_support::ScopedSeam<IMessageQueue>> seam_;
};

TEST_F(PageMessageAreaTest, APageWithoutAnAreaGetsOneOverItAndShowsWhatIsPosted) {
  MakePanel<PageMessageArea>(R"(<Document><VisualElement name="page-body" style="height: 200px"/></Document>)");
  Frames(2);
  engine::VisualElement* layer = Root().Q(PageMessageArea::kLayerName);
  ASSERT_NE(layer, nullptr);
  // The layer spans the page and lets presses through to it; the area lies inside the layer.
  EXPECT_EQ(layer->pickingMode, engine::PickingMode::Ignore);
  EXPECT_NE(layer->Q(UiTexts::kMessageArea), nullptr);
  EXPECT_NEAR(layer->worldBound().width, 1920.0f, 0.01f);
  EXPECT_NEAR(layer->worldBound().height, 1080.0f, 0.01f);
  MessageQueue::Post("The take could not be stored.", MessageKind::Error);
  Frames(3);
  EXPECT_EQ(PopupText(), "The take could not be stored.");
}

TEST_F(PageMessageAreaTest, APageWithItsOwnAreaKeepsItAndGetsNoSecond) {
  MakePanelFromFile<PageMessageArea>(UiTexts::kMessageAreaDocument);
  Frames(2);
  EXPECT_EQ(Root().Q(PageMessageArea::kLayerName), nullptr);
  EXPECT_EQ(Root().Query(UiTexts::kMessageArea).size(), 1u);
  MessageQueue::Post("Saved.", MessageKind::Success);
  Frames(3);
  EXPECT_EQ(PopupText(), "Saved.");
}

}  // namespace
}  // namespace appweave::ui
