#include "platform/engine/display/FrameCompositor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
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

TEST_F(FrameCompositorTest, APageAloneShowsTheFramebufferWhereItIsClear) {
  // One panel: half-transparent red over part of the screen, opaque green beside it, clear
  // elsewhere (where the framebuffer, or the background, shows as it is).
  Panel page;
  Box(page, "position: absolute; left: 10px; top: 10px; width: 20px; height: 10px; background-color: rgba(255, 0, 0, 0.5)");
  Box(page, "position: absolute; left: 0; top: 0; width: 5px; height: 5px; background-color: #00ff00");
  const Ref<Texture2D> frame = compositor.ComposeFrame();
  struct Point {
    int x, y;
    Color32 expected;
  } points[] = {
      {20, 5, kBlue},                      // the opaque framebuffer alone
      {35, 27, Color32(24, 77, 30, 255)},  // 51/255 green over the background
      {2, 17, kBackground},                // the framebuffer is clear here
      {25, 12, Color32(128, 0, 127, 255)}, // red over blue
      {17, 17, Color32(143, 16, 19, 255)}, // red over the background
      {2, 2, Color32(0, 255, 0, 255)},     // the page's own opaque green
  };
  for (const Point& p : points) EXPECT_EQ(At(*frame, p.x, p.y), p.expected) << p.x << ", " << p.y;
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

// The largest channel difference between frame and a whole drawing of the same panels by a fresh
// compositor, outside `text` (layout pixels) and inside it, with the pixel where it is worst.
struct Difference {
  int outside = 0, inside = 0;
  int x = -1, y = -1;
};
Difference FromWholeDrawing(const FrameCompositor::Frame& frame, const Rect& text) {
  const std::vector<Color32> drawn(frame.pixels.begin(), frame.pixels.end());
  FrameCompositor whole;
  whole.background = kBackground;
  const FrameCompositor::Frame reference = whole.Compose();
  Difference d;
  if (reference.pixels.size() != drawn.size()) return Difference{255, 255, -1, -1};
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    const float x = static_cast<float>(i % kWidth) + 0.5f, y = static_cast<float>(i / kWidth) + 0.5f;
    const bool inText = x >= text.x && x < text.x + text.width && y >= text.y && y < text.y + text.height;
    const Color32 a = drawn[i], b = reference.pixels[i];
    const int worst = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
    int& into = inText ? d.inside : d.outside;
    if (worst > into) {
      into = worst;
      d.x = static_cast<int>(i % kWidth);
      d.y = static_cast<int>(i / kWidth);
    }
  }
  return d;
}

// A glyph that a part's edge cuts is filled by cairo with its own rounding: a level at most.
constexpr int kCutGlyphTolerance = 1;  // levels of 255

TEST_F(FrameCompositorTest, ALiveViewsNewPictureIsPutBetweenTheUiUnderAndOverItWithoutDrawingTheUi) {
  Panel panel;
  auto target = RenderTexture::Create(2, 2, 0);
  const auto fill = [&](Color32 c) {
    for (int i = 0; i < 4; ++i) target->colorBuffer()[i] = c;
  };
  fill(Color32(255, 0, 0, 255));
  // A rounded, bordered view with an opaque mark inside it, a half-transparent box and a label
  // across its edge, and a popup in the top layer rising out of a clipping pane below, so that
  // the picture must land under the mark, the box, the border and the popup and over the page,
  // as a whole drawing puts it.
  Box(panel, "position: absolute; left: 0; top: 0; right: 0; bottom: 0; background-color: #203040");
  const auto view = Box(panel, "position: absolute; left: 4px; top: 3px; width: 12px; height: 10px; "
                               "border-width: 1px; border-color: #ffffff; border-radius: 3px");
  view->style().SetBackgroundImage(target);
  const auto mark = Box(panel, "position: absolute; left: 6px; top: 9px; width: 3px; height: 2px; background-color: #ff00ff");
  Box(panel, "position: absolute; left: 12px; top: 8px; width: 15px; height: 9px; background-color: rgba(0, 255, 0, 0.5)");
  auto label = std::make_shared<Label>("Wg");
  SetInline(*label, "position: absolute; left: 10px; top: 0; font-size: 11px; color: #ffff00");
  panel.visualTree().Add(label);
  const auto pane = Box(panel, "position: absolute; left: 0; top: 20px; width: 40px; height: 10px; overflow: hidden");
  auto popup = std::make_shared<VisualElement>();
  SetInline(*popup, "position: absolute; left: 5px; top: -16px; width: 2px; height: 2px; background-color: rgb(200, 30, 30)");
  popup->topLayer = true;
  pane->Add(popup);
  EXPECT_EQ(compositor.Compose().pixels[7 * kWidth + 7], Color32(255, 0, 0, 255));
  compositor.Compose();
  EXPECT_EQ(compositor.counts().panelDraws, 1);

  // Two new pictures: the first makes the view's picture buffer, the second is a live page's
  // steady frame and allocates nothing.
  const Color32 pictures[] = {Color32(0, 0, 255, 255), Color32(0, 200, 100, 255)};
  for (int n = 0; n < 2; ++n) {
    fill(pictures[n]);
    test_support::AllocationScope allocations;
    const FrameCompositor::Frame frame = compositor.Compose();
    const long long allocated = allocations.Count();
    if (n == 1) {
      EXPECT_EQ(allocated, 0) << "a steady live-view frame";
    }
    EXPECT_EQ(frame.pixels[7 * kWidth + 7], pictures[n]) << "picture " << n;
    EXPECT_EQ(frame.pixels[10 * kWidth + 7], Color32(255, 0, 255, 255)) << "the mark stays over picture " << n;
    EXPECT_EQ(frame.pixels[4 * kWidth + 5], Color32(200, 30, 30, 255)) << "the popup stays over picture " << n;
    // The panel's image was drawn once, at the start, and the UI within the view once more, for
    // the first picture: none for the second.
    EXPECT_EQ(compositor.counts().panelDraws, 1);
    EXPECT_EQ(compositor.counts().viewLayerDraws, 1) << "picture " << n;
    EXPECT_EQ(compositor.counts().partialDraws, 0);
    EXPECT_EQ(compositor.counts().viewDraws, n + 1);
    // Only the view's box (and a pixel around it) was composed again.
    EXPECT_EQ(frame.changed.x0, 3);
    EXPECT_EQ(frame.changed.y0, 2);
    EXPECT_EQ(frame.changed.x1, 17);
    EXPECT_EQ(frame.changed.y1, 14);
    const Difference d = FromWholeDrawing(frame, label->layout());
    EXPECT_EQ(d.outside, 0) << "picture " << n << " at " << d.x << ", " << d.y;
    EXPECT_LE(d.inside, kCutGlyphTolerance) << "picture " << n;
  }

  // A change of the UI draws it again where it changed (the mark's box and 2 pixels around), and
  // the next picture goes under the UI as it is now: the view's layers are drawn again there alone.
  SetInline(*mark, "background-color: #00ffff");
  const FrameCompositor::Frame marked = compositor.Compose();
  EXPECT_EQ(compositor.counts().panelDraws, 2);
  EXPECT_EQ(compositor.counts().partialDraws, 1);
  EXPECT_EQ(marked.changed.x0, 4);
  EXPECT_EQ(marked.changed.y0, 7);
  EXPECT_EQ(marked.changed.x1, 11);
  EXPECT_EQ(marked.changed.y1, 13);
  fill(Color32(90, 90, 0, 255));
  const FrameCompositor::Frame frame = compositor.Compose();
  EXPECT_EQ(compositor.counts().panelDraws, 2);
  EXPECT_EQ(compositor.counts().viewDraws, 3);
  EXPECT_EQ(compositor.counts().viewLayerDraws, 1);
  EXPECT_EQ(frame.pixels[7 * kWidth + 7], Color32(90, 90, 0, 255));
  EXPECT_EQ(frame.pixels[10 * kWidth + 7], Color32(0, 255, 255, 255));
  const Difference d = FromWholeDrawing(frame, label->layout());
  EXPECT_EQ(d.outside, 0) << "at " << d.x << ", " << d.y;
  EXPECT_LE(d.inside, kCutGlyphTolerance);
}

TEST_F(FrameCompositorTest, AChangedElementIsDrawnAgainOnlyWhereItWasAndIsAndAHiddenOneNowhere) {
  Panel panel;
  Box(panel, "position: absolute; left: 0; top: 0; right: 0; bottom: 0; background-color: #203040");
  const auto box = Box(panel, "position: absolute; left: 10px; top: 4px; width: 6px; height: 5px; background-color: #ff0000");
  const auto hidden = Box(panel, "display: none; position: absolute; left: 0; top: 0; width: 8px; height: 8px; "
                                 "background-color: #00ff00");
  compositor.Compose();
  EXPECT_EQ(compositor.counts().panelDraws, 1);
  EXPECT_EQ(compositor.counts().composes, 1);

  // A spinner turning while it is not shown: nothing to draw, nothing to compose.
  hidden->style().SetNumber(StyleProperty::Rotate, 30.0f);
  const FrameCompositor::Frame still = compositor.Compose();
  EXPECT_TRUE(still.changed.empty());
  EXPECT_EQ(compositor.counts().composes, 1);

  // A hover's new colour: the box and 2 pixels around it.
  SetInline(*box, "background-color: #0000ff");
  const FrameCompositor::Frame hovered = compositor.Compose();
  EXPECT_EQ(compositor.counts().partialDraws, 2);
  EXPECT_EQ(hovered.changed.x0, 8);
  EXPECT_EQ(hovered.changed.y0, 2);
  EXPECT_EQ(hovered.changed.x1, 18);
  EXPECT_EQ(hovered.changed.y1, 11);
  EXPECT_EQ(hovered.pixels[6 * kWidth + 12], Color32(0, 0, 255, 255));

  // Moved 10 pixels right: where it was and where it is.
  box->style().SetLength(StyleProperty::Left, Length::Pixels(20.0f));
  const FrameCompositor::Frame moved = compositor.Compose();
  EXPECT_EQ(compositor.counts().partialDraws, 3);
  EXPECT_EQ(moved.changed.x0, 8);
  EXPECT_EQ(moved.changed.y0, 2);
  EXPECT_EQ(moved.changed.x1, 28);
  EXPECT_EQ(moved.changed.y1, 11);
  EXPECT_EQ(moved.pixels[6 * kWidth + 12], Color32(0x20, 0x30, 0x40, 255));
  EXPECT_EQ(moved.pixels[6 * kWidth + 22], Color32(0, 0, 255, 255));
  const Difference d = FromWholeDrawing(moved, Rect());
  EXPECT_EQ(d.outside, 0) << "at " << d.x << ", " << d.y;
  EXPECT_EQ(compositor.counts().panelDraws, 4) << "none of them whole but the first";
}

TEST_F(FrameCompositorTest, AnElementMovingOverALiveViewIsDrawnWhereItMovedAndThePictureGoesBetweenTheLayers) {
  // The name label over a live 3D view: each frame it follows the character and the view has a
  // new picture; neither draws the panel, or the UI within the view's box, whole.
  Panel panel;
  auto target = RenderTexture::Create(2, 2, 0);
  const auto fill = [&](Color32 c) {
    for (int i = 0; i < 4; ++i) target->colorBuffer()[i] = c;
  };
  fill(Color32(255, 0, 0, 255));
  Box(panel, "position: absolute; left: 0; top: 0; right: 0; bottom: 0; background-color: #203040");
  const auto view = Box(panel, "position: absolute; left: 4px; top: 3px; width: 30px; height: 20px");
  view->style().SetBackgroundImage(target);
  const auto tag = Box(panel, "position: absolute; left: 6px; top: 5px; width: 3px; height: 2px; background-color: #ff00ff");
  compositor.Compose();
  EXPECT_EQ(compositor.counts().panelDraws, 1);

  const Color32 pictures[] = {Color32(0, 0, 255, 255), Color32(0, 200, 100, 255), Color32(90, 90, 0, 255)};
  for (int n = 0; n < 3; ++n) {
    const int left = 6 + 5 * (n + 1);
    tag->style().SetLength(StyleProperty::Left, Length::Pixels(static_cast<float>(left)));
    fill(pictures[n]);
    const FrameCompositor::Frame frame = compositor.Compose();
    EXPECT_EQ(compositor.counts().panelDraws, 2 + n);
    EXPECT_EQ(compositor.counts().partialDraws, 1 + n) << "frame " << n;
    // The layers were drawn whole once, for the first picture; then only where the tag moved.
    EXPECT_EQ(compositor.counts().viewLayerDraws, 1) << "frame " << n;
    EXPECT_EQ(frame.pixels[6 * kWidth + left + 1], Color32(255, 0, 255, 255)) << "the tag over picture " << n;
    EXPECT_NE(frame.pixels[6 * kWidth + left - 4], Color32(255, 0, 255, 255)) << "where the tag was, picture " << n;
    EXPECT_EQ(frame.pixels[15 * kWidth + 20], pictures[n]) << "picture " << n;
    // The view's box and a pixel around it.
    EXPECT_EQ(frame.changed.x0, 3);
    EXPECT_EQ(frame.changed.y0, 2);
    EXPECT_EQ(frame.changed.x1, 35);
    EXPECT_EQ(frame.changed.y1, 24);
    const Difference d = FromWholeDrawing(frame, Rect());
    EXPECT_EQ(d.outside, 0) << "frame " << n << " at " << d.x << ", " << d.y;
  }
}

TEST_F(FrameCompositorTest, ALayerTakesPartOnlyInTheRowsWhereItIsNotClear) {
  // A page, and above it a panel that shows only a half-transparent toast at rows 5..7.
  Panel page, toasts;
  toasts.sortingOrder = 1;
  Box(page, "position: absolute; left: 0; top: 0; right: 0; bottom: 0; background-color: #203040");
  Box(toasts, "position: absolute; left: 10px; top: 5px; width: 6px; height: 3px; background-color: rgba(255, 255, 255, 0.4)");
  const FrameCompositor::Frame frame = compositor.Compose();
  // 30 rows of the page, 3 of the toast.
  EXPECT_EQ(compositor.counts().layerRows, 33);
  EXPECT_EQ(frame.pixels[2 * kWidth + 12], Color32(0x20, 0x30, 0x40, 255));
  // 0.4 of white (102 premultiplied) over the page: 102 + c * 153 / 255.
  EXPECT_EQ(frame.pixels[6 * kWidth + 12], Color32(121, 131, 140, 255));
  EXPECT_EQ(frame.pixels[6 * kWidth + 20], Color32(0x20, 0x30, 0x40, 255));
}

TEST_F(FrameCompositorTest, AFramebufferHiddenUnderAnOpaquePageIsNotComposedAgainWhenItChanges) {
  Panel page;
  const auto cover = Box(page, "position: absolute; left: 0; top: 0; right: 0; bottom: 0; background-color: #203040");
  compositor.Compose();
  EXPECT_EQ(compositor.counts().composes, 1);
  // A camera drew into the framebuffer the page hides: the kept frame stands.
  ScreenPixel(3, 3) = Color32(9, 8, 7, 255);
  EXPECT_TRUE(compositor.Compose().changed.empty());
  EXPECT_EQ(compositor.counts().composes, 1);
  // A hole in the page shows the framebuffer as it is now.
  SetInline(*cover, "right: 20px");
  ScreenPixel(30, kHeight - 1) = Color32(1, 2, 3, 255);
  const FrameCompositor::Frame frame = compositor.Compose();
  EXPECT_EQ(frame.pixels[30], Color32(1, 2, 3, 255));
  EXPECT_EQ(frame.pixels[25], Color32(0, 0, 255, 255));
  EXPECT_EQ(frame.pixels[5], Color32(0x20, 0x30, 0x40, 255));
  // No longer hidden: each change of the framebuffer is composed again.
  ScreenPixel(31, kHeight - 1) = Color32(4, 5, 6, 255);
  EXPECT_EQ(compositor.Compose().pixels[31], Color32(4, 5, 6, 255));
  // A page over the whole window that is not opaque everywhere does not hide it either: the
  // framebuffer's new pixel shows through a fifth of white (51 premultiplied).
  SetInline(*cover, "right: 0; background-color: rgba(255, 255, 255, 0.2)");
  compositor.Compose();
  ScreenPixel(3, kHeight - 1) = Color32(100, 0, 0, 255);
  EXPECT_EQ(compositor.Compose().pixels[3], Color32(131, 51, 51, 255));
}

TEST_F(FrameCompositorTest, ATextureTheLayersCannotStandForIsDrawnAgainWhereItShows) {
  // Each shows its texture in a 12 x 10 box at (4, 3) over an opaque page, with a label across
  // the box's edge.
  struct Case {
    const char* what;
    const char* holder;  // the view's parent, over the whole panel
    bool renderTexture;
  } cases[] = {
      {"a view in a half-opaque group", "opacity: 0.5", true},
      {"a view cut by its parent's clip", "overflow: hidden; right: 30px; bottom: 24px", true},
      {"a texture that is not a render target", "", false},
  };
  for (const Case& c : cases) {
    Panel panel;
    Box(panel, "position: absolute; left: 0; top: 0; right: 0; bottom: 0; background-color: #203040");
    const auto holder = Box(panel, std::string("position: absolute; left: 0; top: 0; right: 0; bottom: 0; ") + c.holder);
    auto view = std::make_shared<VisualElement>();
    SetInline(*view, "position: absolute; left: 4px; top: 3px; width: 12px; height: 10px");
    holder->Add(view);
    auto label = std::make_shared<Label>("Wg");
    SetInline(*label, "position: absolute; left: 10px; top: 0; font-size: 11px; color: #ffff00");
    panel.visualTree().Add(label);
    Ref<RenderTexture> target = RenderTexture::Create(2, 2, 0);
    Ref<Texture2D> still = Texture2D::Create(2, 2);
    const auto fill = [&](Color32 color) {
      if (c.renderTexture) {
        for (int i = 0; i < 4; ++i) target->colorBuffer()[i] = color;
      } else {
        still->SetPixels32(std::vector<Color32>(4, color));
        still->Apply();
      }
    };
    fill(Color32(255, 0, 0, 255));
    if (c.renderTexture) {
      view->style().SetBackgroundImage(target);
    } else {
      view->style().SetBackgroundImage(still);
    }
    FrameCompositor drawn;
    drawn.background = kBackground;
    drawn.Compose();
    fill(Color32(0, 0, 255, 255));
    const FrameCompositor::Frame frame = drawn.Compose();
    EXPECT_EQ(drawn.counts().viewDraws, 0) << c.what;
    EXPECT_EQ(drawn.counts().panelDraws, 2) << c.what;
    EXPECT_EQ(drawn.counts().partialDraws, 1) << c.what;
    const Difference d = FromWholeDrawing(frame, label->layout());
    EXPECT_EQ(d.outside, 0) << c.what << " at " << d.x << ", " << d.y;
    EXPECT_LE(d.inside, kCutGlyphTolerance) << c.what;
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

// A label over the live view that changes every frame (a name tag following the performer): its
// part of the UI is drawn again each frame, and once warm that drawing allocates nothing.
TEST_F(FrameCompositorTest, ALabelRedrawnEveryFrameAllocatesNothingOnceWarm) {
  Panel panel;
  panel.SetScreenSize(kWidth, kHeight);
  Box(panel, "position: absolute; left: 0; top: 0; right: 0; bottom: 0; background-color: #203040");
  auto label = std::make_shared<Label>("Actor 1");
  SetInline(*label, "position: absolute; left: 2px; top: 2px; font-size: 9px; color: #ffff00");
  panel.visualTree().Add(label);
  compositor.Compose();
  const Color32 colours[] = {Color32(0, 255, 255, 255), Color32(255, 255, 0, 255)};
  for (int n = 0; n < 6; ++n) {
    label->style().SetColor(StyleProperty::Color, Color(colours[n % 2]));
    test_support::AllocationScope allocations;
    compositor.Compose();
    const long long allocated = allocations.Count();
    if (n >= 2) {
      EXPECT_EQ(allocated, 0) << "frame " << n;
    }
  }
  EXPECT_EQ(compositor.counts().partialDraws, 6);
}

}  // namespace
}  // namespace engine
