// The panel's repaint walk over hidden subtrees: nothing below a hidden element is drawn while it
// is hidden, and what was marked there is drawn, and counted in the changed area, once it shows.

#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/ui/MeshGenerationContext.h"
#include "tests/platform/engine/ui/UiTestSupport.h"

namespace engine {
namespace {

// A 400 x 300 panel: a 10 px spacer, then a 50 px box padded 30 px on the left holding a 40 x 20
// canvas.
class PanelRepaintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PlayerLoop::Reset();
    panel.SetScreenSize(400, 300);
    box->Add(canvas);
    panel.visualTree().Add(spacer);
    panel.visualTree().Add(box);
  }
  void TearDown() override { PlayerLoop::Reset(); }
  Panel panel;
  std::shared_ptr<VisualElement> spacer = test_support::Make("spacer", "height: 10px");
  std::shared_ptr<VisualElement> box = test_support::Make("box", "height: 50px; padding-left: 30px");
  std::shared_ptr<VisualElement> canvas = test_support::Make("canvas", "width: 40px; height: 20px");
};

TEST_F(PanelRepaintTest, AMarkBelowAHiddenElementIsDrawnWhenItShows) {
  float lineWidth = 2;
  canvas->generateVisualContent = [&](MeshGenerationContext& ctx) {
    Painter2D& p = ctx.painter2D();
    p.lineWidth = lineWidth;
    p.BeginPath();
    p.MoveTo(Vector2(0, 0));
    p.LineTo(Vector2(10, 0));
    p.Stroke();
  };
  panel.UpdateStylesAndLayout();
  panel.Repaint();
  const int drawn = canvas->repaintCount();
  ASSERT_EQ(canvas->displayList().states.at(0).lineWidth, 2.0f);

  test_support::SetInline(*box, "display: none");
  panel.UpdateStylesAndLayout();
  panel.Repaint();
  lineWidth = 5;
  canvas->MarkDirtyRepaint();
  panel.Repaint();
  EXPECT_EQ(canvas->repaintCount(), drawn);  // hidden: not drawn

  panel.StartGathering();
  const std::uint64_t since = panel.paintVersion();
  test_support::SetInline(*box, "display: flex");
  panel.UpdateStylesAndLayout();
  panel.Repaint();
  EXPECT_EQ(canvas->repaintCount(), drawn + 1);
  EXPECT_EQ(canvas->displayList().states.at(0).lineWidth, 5.0f);
  // The box is back at (0, 10) 400 x 50: the changed area is its extent, 2 px around it.
  VisualElement::PixelExtent area;
  ASSERT_TRUE(panel.ChangedSince(since, area));
  EXPECT_EQ(area.x0, -2);
  EXPECT_EQ(area.y0, 8);
  EXPECT_EQ(area.x1, 402);
  EXPECT_EQ(area.y1, 62);
  // The canvas itself where the padding puts it: (30, 10) 40 x 20.
  EXPECT_EQ(canvas->paintedExtent.x0, 28);
  EXPECT_EQ(canvas->paintedExtent.y0, 8);
  EXPECT_EQ(canvas->paintedExtent.x1, 72);
  EXPECT_EQ(canvas->paintedExtent.y1, 32);
}

// Each ancestor's extent takes in where a repainted element below it is drawn now, so that a later
// change of the ancestor redraws that place too.
TEST_F(PanelRepaintTest, AncestorsTakeInWhereAMovedElementIsDrawnNow) {
  panel.UpdateStylesAndLayout();
  panel.Repaint();
  ASSERT_EQ(box->paintedExtent.y1, 62);

  panel.StartGathering();
  const std::uint64_t since = panel.paintVersion();
  canvas->style().SetTranslate(Length::Pixels(100), Length::Pixels(100));  // drawn at (130, 110) now
  panel.UpdateStylesAndLayout();
  panel.Repaint();
  EXPECT_EQ(canvas->paintedExtent.x0, 128);
  EXPECT_EQ(canvas->paintedExtent.y0, 108);
  EXPECT_EQ(canvas->paintedExtent.x1, 172);
  EXPECT_EQ(canvas->paintedExtent.y1, 132);
  // The box's own extent (-2, 8) to (402, 62) grown over it.
  EXPECT_EQ(box->paintedExtent.x0, -2);
  EXPECT_EQ(box->paintedExtent.y0, 8);
  EXPECT_EQ(box->paintedExtent.x1, 402);
  EXPECT_EQ(box->paintedExtent.y1, 132);
  // Changed: where the canvas was and where it is.
  VisualElement::PixelExtent area;
  ASSERT_TRUE(panel.ChangedSince(since, area));
  EXPECT_EQ(area.x0, 28);
  EXPECT_EQ(area.y0, 8);
  EXPECT_EQ(area.x1, 172);
  EXPECT_EQ(area.y1, 132);
}

}  // namespace
}  // namespace engine
