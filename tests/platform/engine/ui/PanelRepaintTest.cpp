// The panel's repaint walk over hidden subtrees: nothing below a hidden element is drawn while it
// is hidden, and what was marked there is drawn, and counted in the changed area, once it shows.

#include <gtest/gtest.h>

#include "platform/engine/ui/MeshGenerationContext.h"
#include "tests/platform/engine/ui/UiTestSupport.h"

namespace engine {
namespace {

TEST(PanelRepaintTest, AMarkBelowAHiddenElementIsDrawnWhenItShows) {
  PlayerLoop::Reset();
  Panel panel;
  panel.SetScreenSize(400, 300);
  auto spacer = test_support::Make("spacer", "height: 10px");
  auto box = test_support::Make("box", "height: 50px; padding-left: 30px");
  auto canvas = test_support::Make("canvas", "width: 40px; height: 20px");
  float lineWidth = 2;
  canvas->generateVisualContent = [&](MeshGenerationContext& ctx) {
    Painter2D& p = ctx.painter2D();
    p.lineWidth = lineWidth;
    p.BeginPath();
    p.MoveTo(Vector2(0, 0));
    p.LineTo(Vector2(10, 0));
    p.Stroke();
  };
  box->Add(canvas);
  panel.visualTree().Add(spacer);
  panel.visualTree().Add(box);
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
  PlayerLoop::Reset();
}

// Each ancestor's extent takes in where a repainted element below it is drawn now, so that a later
// change of the ancestor redraws that place too.
TEST(PanelRepaintTest, AncestorsTakeInWhereAMovedElementIsDrawnNow) {
  PlayerLoop::Reset();
  Panel panel;
  panel.SetScreenSize(400, 300);
  auto spacer = test_support::Make("spacer", "height: 10px");
  auto box = test_support::Make("box", "height: 50px; padding-left: 30px");
  auto canvas = test_support::Make("canvas", "width: 40px; height: 20px");
  box->Add(canvas);
  panel.visualTree().Add(spacer);
  panel.visualTree().Add(box);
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
  PlayerLoop::Reset();
}

}  // namespace
}  // namespace engine
