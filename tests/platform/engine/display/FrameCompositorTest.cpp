#include "platform/engine/display/FrameCompositor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/engine/base/Screen.h"
#include "platform/engine/render/RenderTexture.h"
#include "platform/engine/render/ScreenFramebuffer.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "platform/engine/ui/Panel.h"
#include "platform/engine/ui/StyleSheetParser.h"
#include "platform/engine/ui/TextElement.h"
#include "platform/engine/ui/VisualElement.h"
#include "tests/support/AllocationCounter.h"

namespace engine {
namespace {

constexpr int kWidth = 40;
constexpr int kHeight = 30;
const Color32 kBackground(30, 33, 38, 255);
const Color32 kBlue(0, 0, 255, 255);

void SetInline(VisualElement& e, std::string_view css) {
  std::vector<std::string> images;
  const StyleRule rule = StyleSheetParser::ParseDeclarations(css, "inline", images);
  for (const auto& d : rule.declarations) e.style().Set(d.property, d.value);
}

std::shared_ptr<VisualElement> Box(Panel& panel, std::string_view css) {
  auto e = std::make_shared<VisualElement>();
  SetInline(*e, css);
  panel.visualTree().Add(e);
  return e;
}

// The frame's pixel at column x of row y counted from the top (texture rows start at the bottom).
Color32 At(const Texture2D& frame, int x, int y) {
  const auto pixels = frame.GetPixels32();
  return pixels[static_cast<std::size_t>(frame.height() - 1 - y) * static_cast<std::size_t>(frame.width()) +
                static_cast<std::size_t>(x)];
}

// The framebuffer pixel at column x of its row `row` (row 0 at the bottom).
Color32& ScreenPixel(int x, int row) {
  const Ref<RenderTexture>& screen = ScreenFramebuffer::Get();
  return screen->colorBuffer()[static_cast<std::size_t>(row) * static_cast<std::size_t>(screen->width()) +
                               static_cast<std::size_t>(x)];
}

class FrameCompositorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PlayerLoop::Reset();
    Screen::SetResolution(kWidth, kHeight);
    compositor.background = kBackground;
    // Blue where cameras drew, nothing at framebuffer rows 10..14 left of x = 20 (frame rows
    // 15..19 from the top), and green at a fifth opacity at (35, row 2).
    for (int row = 0; row < kHeight; ++row) {
      for (int x = 0; x < kWidth; ++x) ScreenPixel(x, row) = row >= 10 && row <= 14 && x < 20 ? Color32(0, 0, 0, 0) : kBlue;
    }
    ScreenPixel(35, 2) = Color32(0, 255, 0, 51);
  }
  void TearDown() override {
    Screen::SetResolution(1920, 1080);
    PlayerLoop::Reset();
  }
  FrameCompositor compositor;
};

TEST_F(FrameCompositorTest, ScreenOverBackgroundThenPanelsInSortingOrder) {
  // Half-transparent red (cairo stores it premultiplied as alpha 128, red 128) and opaque green
  // overlapping its left part.
  Panel red, green;
  Box(red, "position: absolute; left: 10px; top: 10px; width: 20px; height: 10px; background-color: rgba(255, 0, 0, 0.5)");
  Box(green, "position: absolute; left: 5px; top: 12px; width: 10px; height: 4px; background-color: #00ff00");
  struct Point {
    int x, y;  // frame pixel, y from the top
    Color32 expected;
  };
  struct Case {
    int greenOrder;
    Color32 overlap;  // at (12, 13), where both boxes lie
  } cases[] = {
      {1, Color32(0, 255, 0, 255)},     // green on top
      {-1, Color32(128, 127, 0, 255)},  // red over green: 0 + 255 * 127 / 255 green
  };
  for (const Case& c : cases) {
    green.sortingOrder = c.greenOrder;
    const Ref<Texture2D> frame = compositor.ComposeFrame();
    ASSERT_EQ(frame->width(), kWidth);
    ASSERT_EQ(frame->height(), kHeight);
    const Point points[] = {
        {20, 5, kBlue},                                // the framebuffer alone
        {35, 27, Color32(24, 77, 30, 255)},            // 51/255 green over the background: (30*204, 255*51 + 33*204, 38*204) / 255
        {17, 17, Color32(143, 16, 19, 255)},           // red over the background: 128 + (30, 33, 38) * 127 / 255
        {25, 12, Color32(128, 0, 127, 255)},           // red over blue
        {7, 13, Color32(0, 255, 0, 255)},              // green alone
        {12, 13, c.overlap},
        {2, 17, kBackground},                          // nothing drew here
    };
    for (const Point& p : points) {
      EXPECT_EQ(At(*frame, p.x, p.y), p.expected) << "green order " << c.greenOrder << " at " << p.x << ", " << p.y;
    }
    for (const Color32& pixel : frame->GetPixels32()) ASSERT_EQ(pixel.a, 255);
  }
}

TEST_F(FrameCompositorTest, ATopLayerPopupOutOfAClippingPaneStandsOverTheCameraPictureAndLaterElements) {
  // A page: a live picture shown by an element (x 0..19, rows 0..19), the camera's framebuffer
  // right of it, and a bottom pane (rows 20..29, overflow hidden) whose popup (x 5..14, rows
  // 5..24) rises out of it over both. The picture comes after the pane in the tree.
  Panel page;
  const auto pane = Box(page, "position: absolute; left: 0; top: 20px; width: 40px; height: 10px; overflow: hidden; "
                              "background-color: rgb(90, 90, 90)");
  auto popup = std::make_shared<VisualElement>();
  SetInline(*popup, "position: absolute; left: 5px; top: -15px; width: 10px; height: 20px; background-color: rgb(200, 30, 30)");
  popup->topLayer = true;
  pane->Add(popup);
  Box(page, "position: absolute; left: 0; top: 0; width: 20px; height: 20px; background-color: rgb(20, 40, 200)");
  const Ref<Texture2D> frame = compositor.ComposeFrame();
  const Color32 red(200, 30, 30, 255);
  EXPECT_EQ(At(*frame, 8, 5), red) << "the popup's first line, over the picture";
  EXPECT_EQ(At(*frame, 14, 19), red) << "its corner just above the pane";
  EXPECT_EQ(At(*frame, 8, 24), red) << "its last line, in the pane";
  EXPECT_EQ(At(*frame, 17, 5), Color32(20, 40, 200, 255)) << "the picture beside it";
  EXPECT_EQ(At(*frame, 25, 5), kBlue) << "the camera's framebuffer beside it";
  EXPECT_EQ(At(*frame, 8, 27), Color32(90, 90, 90, 255)) << "the pane below it";
}

TEST_F(FrameCompositorTest, KeptFrameIsReusedUntilAPanelTheScreenOrTheBackgroundChanges) {
  Panel low, high;
  const auto box = Box(low, "position: absolute; left: 0; top: 0; width: 10px; height: 10px; background-color: #ff0000");
  Box(high, "position: absolute; left: 20px; top: 0; width: 10px; height: 10px; background-color: #00ff00");
  high.sortingOrder = 1;
  compositor.Compose();
  EXPECT_EQ(compositor.counts().panelDraws, 2);
  EXPECT_EQ(compositor.counts().composes, 1);

  {
    test_support::AllocationScope allocations;
    const FrameCompositor::Frame frame = compositor.Compose();
    EXPECT_EQ(allocations.Count(), 0);
    EXPECT_EQ(frame.pixels[5], Color32(255, 0, 0, 255));  // top row, inside the red box
  }
  EXPECT_EQ(compositor.counts().reuses, 1);
  EXPECT_EQ(compositor.counts().panelDraws, 2);

  struct Step {
    const char* what;
    void (*change)(VisualElement& box, Panel& high, FrameCompositor& compositor);
    long long panelDraws, composes;
    std::size_t pixel;  // index into the frame (row-major from the top)
    Color32 expected;
  } steps[] = {
      {"a box's colour", [](VisualElement& b, Panel&, FrameCompositor&) { SetInline(b, "background-color: #0000ff"); }, 3,
       2, 5, Color32(0, 0, 255, 255)},
      {"the framebuffer", [](VisualElement&, Panel&, FrameCompositor&) { ScreenPixel(15, kHeight - 1) = Color32(9, 8, 7, 255); },
       3, 3, 15, Color32(9, 8, 7, 255)},
      // (2, 17) from the top is framebuffer row 12, where nothing drew.
      {"the background", [](VisualElement&, Panel&, FrameCompositor& f) { f.background = Color32(1, 2, 3, 255); }, 3, 4,
       17 * kWidth + 2, Color32(1, 2, 3, 255)},
      {"the order", [](VisualElement&, Panel& h, FrameCompositor&) { h.sortingOrder = -1; }, 3, 5, 25, Color32(0, 255, 0, 255)},
  };
  for (const Step& s : steps) {
    s.change(*box, high, compositor);
    const FrameCompositor::Frame frame = compositor.Compose();
    EXPECT_EQ(compositor.counts().panelDraws, s.panelDraws) << s.what;
    EXPECT_EQ(compositor.counts().composes, s.composes) << s.what;
    EXPECT_EQ(frame.pixels[s.pixel], s.expected) << s.what;
  }
}

TEST_F(FrameCompositorTest, APanelShowingARenderTextureIsDrawnAgainWhereItsPixelsChange) {
  Panel panel;
  auto target = RenderTexture::Create(2, 2, 0);
  const auto fill = [&](Color32 c) {
    for (int i = 0; i < 4; ++i) target->colorBuffer()[i] = c;
  };
  fill(Color32(255, 0, 0, 255));
  // A rounded, bordered view with a half-transparent box and a label across its edge, so that
  // drawing only the view's part must match a whole drawing at the seams.
  Box(panel, "position: absolute; left: 0; top: 0; right: 0; bottom: 0; background-color: #203040");
  const auto view = Box(panel, "position: absolute; left: 4px; top: 3px; width: 12px; height: 10px; "
                               "border-width: 1px; border-color: #ffffff; border-radius: 3px");
  view->style().SetBackgroundImage(target);
  Box(panel, "position: absolute; left: 12px; top: 8px; width: 15px; height: 9px; background-color: rgba(0, 255, 0, 0.5)");
  auto label = std::make_shared<Label>("Wg");
  SetInline(*label, "position: absolute; left: 10px; top: 0; font-size: 11px; color: #ffff00");
  panel.visualTree().Add(label);
  EXPECT_EQ(compositor.Compose().pixels[7 * kWidth + 7], Color32(255, 0, 0, 255));
  compositor.Compose();
  EXPECT_EQ(compositor.counts().panelDraws, 1);

  fill(Color32(0, 0, 255, 255));
  const FrameCompositor::Frame frame = compositor.Compose();
  EXPECT_EQ(frame.pixels[7 * kWidth + 7], Color32(0, 0, 255, 255));
  EXPECT_EQ(compositor.counts().panelDraws, 2);
  EXPECT_EQ(compositor.counts().partialDraws, 1);
  // Only the view's box (and a pixel around it) was composed again.
  EXPECT_EQ(frame.changed.x0, 3);
  EXPECT_EQ(frame.changed.y0, 2);
  EXPECT_EQ(frame.changed.x1, 17);
  EXPECT_EQ(frame.changed.y1, 14);
  const std::vector<Color32> partial(frame.pixels.begin(), frame.pixels.end());
  FrameCompositor whole;
  whole.background = kBackground;
  const FrameCompositor::Frame reference = whole.Compose();
  // The same as a whole drawing: exactly, but for text. A glyph that the part's edge cuts is
  // filled by cairo with its own rounding: a level at most.
  constexpr int kCutGlyphTolerance = 1;  // levels of 255
  const Rect text = label->layout();
  ASSERT_EQ(reference.pixels.size(), partial.size());
  for (std::size_t i = 0; i < partial.size(); ++i) {
    const float x = static_cast<float>(i % kWidth) + 0.5f, y = static_cast<float>(i / kWidth) + 0.5f;
    const bool inText = x >= text.x && x < text.x + text.width && y >= text.y && y < text.y + text.height;
    const Color32 a = partial[i], b = reference.pixels[i];
    const int worst = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
    ASSERT_LE(worst, inText ? kCutGlyphTolerance : 0) << "pixel " << i % kWidth << ", " << i / kWidth;
  }
}

TEST_F(FrameCompositorTest, AScreenResizeLaysEveryPanelOutAgain) {
  // Two panels that follow Screen (no size of their own), each with a box half the screen wide.
  Panel first, second;
  const auto a = Box(first, "position: absolute; left: 0; top: 0; width: 50%; height: 5px; background-color: #ff0000");
  const auto b = Box(second, "position: absolute; left: 0; top: 10px; width: 50%; height: 5px; background-color: #00ff00");
  PlayerLoop::RunFrame(0.02);
  EXPECT_EQ(a->layout().width, 20.0f);
  EXPECT_EQ(b->layout().width, 20.0f);

  Screen::SetResolution(100, 30);
  PlayerLoop::RunFrame(0.02);  // the frame's UI step
  EXPECT_EQ(a->layout().width, 50.0f);
  EXPECT_EQ(b->layout().width, 50.0f);
  const FrameCompositor::Frame frame = compositor.Compose();
  ASSERT_EQ(frame.width, 100);
  EXPECT_EQ(frame.pixels[49], Color32(255, 0, 0, 255));
  EXPECT_EQ(frame.pixels[51], Color32(30, 33, 38, 255));  // the new framebuffer is transparent: the background
}

}  // namespace
}  // namespace engine
