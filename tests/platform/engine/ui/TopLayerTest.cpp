// The panel's top layer: a popup opened from inside a pane that clips what overflows it is drawn
// over the whole panel (over the pane's edge and over what the tree draws after it), picked there
// first, and still hidden with its hidden ancestors. The scene, on a 100 x 100 panel: a bottom
// pane (y 60..100, overflow hidden, grey) holding a popup that rises out of it (y 20..70, x 10..50,
// red), and after the pane a "view" over the upper part (y 0..60, blue).
#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/ui/UiRasterizer.h"
#include "tests/platform/engine/ui/UiTestSupport.h"

namespace engine {
namespace {

using test_support::Make;

const Color32 kPopup(200, 30, 30, 255);
const Color32 kView(20, 40, 200, 255);
const Color32 kPane(90, 90, 90, 255);

// Pixel at panel (x, y) of an image rendered at scale 1 (texture rows start at the bottom).
Color32 At(const Texture2D& t, int x, int y) {
  const auto pixels = t.GetPixels32();
  return pixels[static_cast<std::size_t>(t.height() - 1 - y) * static_cast<std::size_t>(t.width()) + static_cast<std::size_t>(x)];
}

void ExpectColour(Color32 got, Color32 want, const char* where) {
  EXPECT_EQ(got.r, want.r) << where;
  EXPECT_EQ(got.g, want.g) << where;
  EXPECT_EQ(got.b, want.b) << where;
  EXPECT_EQ(got.a, want.a) << where;
}

class TopLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PlayerLoop::Reset();
    panel.SetScreenSize(100, 100);
    pane = Make("pane", "position: absolute; left: 0; top: 60px; width: 100px; height: 40px; overflow: hidden; "
                        "background-color: rgb(90, 90, 90)");
    popup = Make("popup", "position: absolute; left: 10px; top: -40px; width: 40px; height: 50px; "
                          "background-color: rgb(200, 30, 30)");
    popup->topLayer = true;
    pane->Add(popup);
    view = Make("view", "position: absolute; left: 0; top: 0; width: 100px; height: 60px; background-color: rgb(20, 40, 200)");
    panel.visualTree().Add(pane);
    panel.visualTree().Add(view);
    panel.UpdateStylesAndLayout();
  }
  void TearDown() override { PlayerLoop::Reset(); }

  Panel panel;
  std::shared_ptr<VisualElement> pane, popup, view;
};

TEST_F(TopLayerTest, APopupRisingOutOfAClippingPaneIsDrawnOverTheViewDrawnAfterIt) {
  const Ref<Texture2D> image = UiRasterizer::RenderPanel(panel);
  // Its first line (panel y 20), above the pane and under the view; its middle, still above the
  // pane; its last line, inside the pane.
  ExpectColour(At(*image, 30, 20), kPopup, "first line");
  ExpectColour(At(*image, 30, 45), kPopup, "middle");
  ExpectColour(At(*image, 30, 69), kPopup, "last line");
  // Beside it the view and the pane are drawn as before.
  ExpectColour(At(*image, 70, 20), kView, "view beside");
  ExpectColour(At(*image, 70, 80), kPane, "pane beside");
  ExpectColour(At(*image, 30, 75), kPane, "pane below");

  // In the tree's own place it would be cut at the pane's top edge and lie under the view.
  popup->topLayer = false;
  panel.visualTree().MarkDirtyRepaint();
  const Ref<Texture2D> clipped = UiRasterizer::RenderPanel(panel);
  ExpectColour(At(*clipped, 30, 20), kView, "first line, not in the top layer");
  ExpectColour(At(*clipped, 30, 69), kPopup, "last line, not in the top layer");
}

TEST_F(TopLayerTest, ThePopupIsPickedOverTheViewAndHiddenWithItsPane) {
  EXPECT_EQ(panel.Pick(Vector2(30, 20)), popup.get());
  EXPECT_EQ(panel.Pick(Vector2(70, 20)), view.get());
  EXPECT_EQ(panel.Pick(Vector2(30, 80)), pane.get());

  // A hidden pane hides its popup, drawn and picked alike.
  test_support::SetInline(*pane, "display: none");
  panel.UpdateStylesAndLayout();
  EXPECT_EQ(panel.Pick(Vector2(30, 20)), view.get());
  const Ref<Texture2D> image = UiRasterizer::RenderPanel(panel);
  ExpectColour(At(*image, 30, 20), kView, "first line, pane hidden");
  ExpectColour(At(*image, 30, 69), Color32(0, 0, 0, 0), "last line, pane hidden");
}

TEST_F(TopLayerTest, OfTwoTopLayerElementsTheLaterInTheTreeIsOnTop) {
  // A second popup, in the view (after the pane), overlapping the first one's right half.
  auto second = Make("second", "position: absolute; left: 30px; top: 10px; width: 40px; height: 20px; "
                               "background-color: rgb(30, 200, 30)");
  second->topLayer = true;
  view->Add(second);
  panel.UpdateStylesAndLayout();
  const Ref<Texture2D> image = UiRasterizer::RenderPanel(panel);
  ExpectColour(At(*image, 40, 25), Color32(30, 200, 30, 255), "overlap");
  ExpectColour(At(*image, 20, 25), kPopup, "first popup's left half");
  EXPECT_EQ(panel.Pick(Vector2(40, 25)), second.get());
  EXPECT_EQ(panel.Pick(Vector2(20, 25)), popup.get());
}

}  // namespace
}  // namespace engine
