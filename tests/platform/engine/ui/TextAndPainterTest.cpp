#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/engine/input/Input.h"
#include "platform/engine/ui/MeshGenerationContext.h"
#include "platform/engine/ui/RichText.h"
#include "platform/engine/ui/TextElement.h"
#include "platform/engine/ui/TextLayout.h"
#include "platform/engine/ui/UiFont.h"
#include "tests/platform/engine/ui/UiTestSupport.h"
#include "tests/support/AllocationCounter.h"

namespace engine {
namespace {

TEST(RichTextTest, TagsApplyAndBrokenTagsShowAsText) {
  struct Case {
    const char* text;
    std::vector<std::string> spans;
  };
  const Case cases[] = {
      {"a<b>b</b>c", {"a", "b", "c"}},
      {"<color=#ff000080>x</color>", {"x"}},
      {"<color=red>x</color>", {"<color=red>x</color>"}},  // only #RRGGBB(AA)
      {"<b>x</i>", {"x</i>"}},                              // mismatched close shows
      {"1 < 2", {"1 < 2"}},
      {"<noparse><b></noparse>", {"<b>"}},
      {"<size=abc>t", {"<size=abc>t"}},
      {"<link=\"go\">here</link>!", {"here", "!"}},
  };
  std::vector<RichTextSpan> spans;
  for (const Case& c : cases) {
    RichText::Parse(c.text, true, spans);
    std::vector<std::string> texts;
    for (const auto& s : spans) texts.push_back(s.text);
    EXPECT_EQ(texts, c.spans) << c.text;
  }
  RichText::Parse("<color=#ff000080>x</color><link=go>y</link>", true, spans);
  EXPECT_TRUE(spans[0].hasColor);
  EXPECT_NEAR(spans[0].color.a, 128 / 255.0f, 1e-6);
  EXPECT_EQ(spans[1].link, "go");
  // Escape makes untrusted text show exactly.
  const std::string evil = "<b>x</noparse><link=a>";
  RichText::Parse(RichText::Escape(evil), true, spans);
  std::string joined;
  for (const auto& s : spans) joined += s.text;
  EXPECT_EQ(joined, evil);
}

// <size=N%> sets a span to N percent of the element's font size, also inside a pixel size.
TEST(RichTextTest, PercentSizesAreOfTheElementsFontSize) {
  constexpr float kTolPx = 1e-4f;
  UiFont& font = UiFont::Default();
  TextStyle style;
  style.fontSize = 16;
  TextLayout layout;
  layout.Build("a<size=120%>M</size><size=30><size=50%>M</size>M</size>", style);
  const auto& glyphs = layout.glyphs();
  ASSERT_EQ(glyphs.size(), 4u);
  const float sizes[] = {16, 19.2f, 8, 30};
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    EXPECT_NEAR(glyphs[i].size, sizes[i], kTolPx) << i;
    EXPECT_NEAR(glyphs[i].advance, font.Advance(glyphs[i].codePoint, sizes[i]), kTolPx) << i;
  }
  // The font scales linearly: 120 % of 16 px is 1.2 times the 16 px advance.
  EXPECT_NEAR(glyphs[1].advance, 1.2f * font.Advance('M', 16), kTolPx);
  EXPECT_NEAR(layout.size().y, font.LineHeight(30), kTolPx);
  layout.Build("<size=120%>MM</size>", style);
  EXPECT_NEAR(layout.size().y, 1.2f * font.LineHeight(16), kTolPx);  // the line is as tall as its 19.2 px run

  // Percentages the markup does not read show as text.
  std::vector<RichTextSpan> spans;
  for (const char* text : {"<size=0%>t", "<size=1001%>t", "<size=%>t", "<size=12px%>t", "<size=-5%>t"}) {
    RichText::Parse(text, true, spans);
    ASSERT_EQ(spans.size(), 1u) << text;
    EXPECT_EQ(spans[0].text, text);
    EXPECT_EQ(spans[0].FontSize(16), 16.0f) << text;
  }
}

// The width of a text laid out on one line at a font size, kerning included.
float OneLineWidth(std::string_view text, float fontSize) {
  TextStyle style;
  style.fontSize = fontSize;
  TextLayout layout;
  layout.Build(text, style);
  return layout.size().x;
}

// A word wider than its line overflows it unless overflow-wrap lets it break: then it breaks
// before the glyph that would pass the width, each line starting at the left edge, after the
// breaks at spaces have been used.
TEST(TextLayoutTest, AWordTooLongForItsLineBreaksOnlyWhereOverflowWrapAllows) {
  constexpr float kTolPx = 1e-4f;
  const float five = OneLineWidth("aaaaa", 16);  // five "a" with their kerning
  struct Case {
    const char* text;
    float width;
    bool breakWords;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"aaaaaaaaaa", five + 0.25f, false, {"aaaaaaaaaa"}},
      {"aaaaaaaaaa", five + 0.25f, true, {"aaaaa", "aaaaa"}},
      {"xy aaaaaaaaaaaa", five + 0.25f, false, {"xy ", "aaaaaaaaaaaa"}},
      {"xy aaaaaaaaaaaa", five + 0.25f, true, {"xy ", "aaaaa", "aaaaa", "aa"}},
      // The narrowest measure: a glyph a line (never an empty line before a glyph).
      {"abc", 0.0f, true, {"a", "b", "c"}},
      {"abc", 0.0f, false, {"abc"}},
  };
  TextLayout layout;
  for (const Case& c : cases) {
    TextStyle style;
    style.fontSize = 16;
    style.wrap = true;
    style.maxWidth = c.width;
    style.breakWords = c.breakWords;
    layout.Build(c.text, style);
    std::vector<std::string> lines;
    float baseline = -1;
    for (const PlacedGlyph& g : layout.glyphs()) {
      if (g.baseline != baseline) {
        lines.emplace_back();
        baseline = g.baseline;
        EXPECT_NEAR(g.x, 0.0f, kTolPx) << c.text << " line " << lines.size();
      }
      lines.back() += static_cast<char>(g.codePoint);
    }
    EXPECT_EQ(lines, c.lines) << c.text << " breakWords " << c.breakWords;
    const float lineHeight = UiFont::Default().LineHeight(16);
    EXPECT_NEAR(layout.size().y, static_cast<float>(c.lines.size()) * lineHeight, kTolPx) << c.text;
  }
}

// overflow-wrap: anywhere, inherited from a parent, lets a label's longest word break: the label
// measures its narrowest as its widest glyph ("m"), and a path wraps within its width.
TEST(TextElementTest, OverflowWrapAnywhereIsInheritedAndNarrowsTheMinimumWidth) {
  PlayerLoop::Reset();
  Panel panel;
  panel.SetScreenSize(400, 100);
  auto parent = test_support::Make("p", "width: 400px");
  auto label = std::make_shared<Label>("/im/a/path");
  test_support::SetInline(*label, "font-size: 20px");
  parent->Add(label);
  panel.visualTree().Add(parent);
  panel.UpdateStylesAndLayout();
  UiFont& font = UiFont::Default();
  float whole = 0;
  ASSERT_TRUE(label->MeasureMinContentWidth(whole));
  EXPECT_NEAR(whole, std::ceil(OneLineWidth("/im/a/path", 20)), 1e-3);  // one word: no break inside it
  EXPECT_NEAR(label->MeasureTextSize("/im/a/path", 30, MeasureMode::AtMost, 0, MeasureMode::Undefined).y,
              font.LineHeight(20), 1e-3);

  test_support::SetInline(*parent, "width: 400px; overflow-wrap: anywhere");
  panel.UpdateStylesAndLayout();
  float narrowest = 0;
  ASSERT_TRUE(label->MeasureMinContentWidth(narrowest));
  EXPECT_NEAR(narrowest, std::ceil(font.Advance('m', 20)), 1e-3);
  // Within the width of "/im/" the path now takes three lines: "/im/", "a/p", "ath".
  const float narrow = OneLineWidth("/im/", 20) + 0.25f;
  EXPECT_NEAR(label->MeasureTextSize("/im/a/path", narrow, MeasureMode::AtMost, 0, MeasureMode::Undefined).y,
              3 * font.LineHeight(20), 1e-3);
  PlayerLoop::Reset();
}

TEST(TextElementTest, MeasuresWithTheFontAndRaisesLinkEvents) {
  PlayerLoop::Reset();
  Panel panel;
  panel.SetScreenSize(400, 100);
  auto label = std::make_shared<Label>("Hello <link=\"docs\">docs</link>");
  test_support::SetInline(*label, "font-size: 20px; align-self: flex-start");
  panel.visualTree().Add(label);
  panel.UpdateStylesAndLayout();
  UiFont& font = UiFont::Default();
  float expected = 0;
  for (char c : std::string("Hello docs")) expected += font.Advance(static_cast<char32_t>(c), 20);
  const Vector2 size = label->MeasureTextSize("Hello docs", 0, MeasureMode::Undefined, 0, MeasureMode::Undefined);
  EXPECT_NEAR(size.x, expected, 1.5f);  // kerning may move it a little
  EXPECT_NEAR(label->layout().width, std::ceil(size.x), 1e-3);
  EXPECT_NEAR(label->layout().height, std::ceil(font.LineHeight(20)), 1e-3);
  // Wrapping within a width makes two lines.
  const Vector2 wrapped = label->MeasureTextSize("Hello docs", 60, MeasureMode::AtMost, 0, MeasureMode::Undefined);
  EXPECT_NEAR(wrapped.y, 2 * font.LineHeight(20), 1e-3);

  std::string seen;
  label->RegisterCallback<PointerOverLinkTagEvent>([&](PointerOverLinkTagEvent& e) { seen += "over:" + e.linkID + " "; });
  label->RegisterCallback<PointerOutLinkTagEvent>([&](PointerOutLinkTagEvent& e) { seen += "out:" + e.linkID + " "; });
  label->RegisterCallback<PointerUpLinkTagEvent>([&](PointerUpLinkTagEvent& e) { seen += "click:" + e.linkID + " "; });
  const float linkX = label->layout().width - 10;
  Input::Source().SetMousePosition(Vector3(linkX, 90, 0));
  Input::Source().SetMouseButton(0, true);
  Input::Source().SetMouseButton(0, false);
  Input::Source().SetMousePosition(Vector3(2, 90, 0));
  PlayerLoop::RunFrame(0.016);
  EXPECT_EQ(seen, "over:docs click:docs out:docs ");
  PlayerLoop::Reset();
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST(PainterTest, RecordsStateSnapshotsAndRepaintsWithoutAllocating) {
  PlayerLoop::Reset();
  Panel panel;
  panel.SetScreenSize(100, 100);
  auto canvas = test_support::Make("c", "width: 50px; height: 50px");
  Gradient gradient;
  gradient.SetKeys({{Color(1, 0, 0, 1), 0}, {Color(0, 0, 1, 1), 1}}, {{1, 0}, {1, 1}});
  float width = 2;
  canvas->generateVisualContent = [&](MeshGenerationContext& ctx) {
    Painter2D& p = ctx.painter2D();
    p.lineWidth = width;
    p.strokeColor = Color(1, 0, 0, 1);
    p.BeginPath();
    p.MoveTo(Vector2(0, 0));
    p.Arc(Vector2(25, 25), 10, 0, 180);
    p.Stroke();
    p.lineWidth = width * 2;
    p.strokeGradient = &gradient;
    p.Stroke();
    p.strokeGradient = nullptr;
    p.Fill();
    ctx.DrawText("hi", Vector2(1, 1), 12, Color(0, 0, 0, 1));
  };
  panel.visualTree().Add(canvas);
  panel.UpdateStylesAndLayout();
  panel.Repaint();
  const DisplayList& list = canvas->displayList();
  ASSERT_EQ(list.states.size(), 3u);
  EXPECT_EQ(list.states[0].lineWidth, 2.0f);
  EXPECT_EQ(list.states[1].lineWidth, 4.0f);
  EXPECT_EQ(list.states[1].strokeGradient, 0);
  EXPECT_EQ(list.gradients[0].Evaluate(1).b, 1.0f);
  EXPECT_EQ(list.states[2].strokeGradient, -1);
  EXPECT_EQ(list.texts[0].text, "hi");
  const int before = canvas->repaintCount();
  panel.Repaint();  // nothing marked: no repaint
  EXPECT_EQ(canvas->repaintCount(), before);

  width = 3;
  canvas->MarkDirtyRepaint();
  const ::test_support::AllocationScope allocations;
  panel.Repaint();
  EXPECT_EQ(allocations.Count(), 0);
  EXPECT_EQ(canvas->repaintCount(), before + 1);
  EXPECT_EQ(canvas->displayList().states[0].lineWidth, 3.0f);
  PlayerLoop::Reset();
}

}  // namespace
}  // namespace engine
