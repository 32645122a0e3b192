#include "platform/engine/ui/StyleResolver.h"

#include <gtest/gtest.h>

#include "tests/platform/engine/ui/UiTestSupport.h"

namespace engine {
namespace {

using test_support::Make;

TEST(StyleResolutionTest, SpecificityThenOrderThenInlineAndInheritance) {
  Panel panel;
  auto sheetA = StyleSheetParser::Parse(
      "#box { width: 30px; } .wide { width: 20px; } VisualElement { width: 10px; height: 5px; color: red; }"
      ".x > .y { height: 7px; } .box-parent .y { font-size: 20px; }",
      "a.sheet");
  auto sheetB = StyleSheetParser::Parse(".wide { width: 25px; } :hover { opacity: 0.5; }", "b.sheet");
  auto parent = Make("parent");
  parent->AddToClassList("x");
  parent->AddToClassList("box-parent");
  parent->AddStyleSheet(sheetA);
  parent->AddStyleSheet(sheetB);
  auto child = Make("child");
  child->AddToClassList("y");
  child->AddToClassList("wide");
  parent->Add(child);
  panel.visualTree().Add(parent);

  const ComputedStyle& s = child->resolvedStyle();
  EXPECT_EQ(s.Get(StyleProperty::Width).length.value, 25.0f);   // class beats type; later sheet wins the tie
  EXPECT_EQ(s.Get(StyleProperty::Height).length.value, 7.0f);   // child combinator matched
  EXPECT_EQ(s.fontSize(), 20.0f);                                // descendant combinator
  EXPECT_EQ(s.color(), Color(1, 0, 0, 1));
  child->SetName("box");
  EXPECT_EQ(child->resolvedStyle().Get(StyleProperty::Width).length.value, 30.0f);  // name beats class
  child->style().SetLength(StyleProperty::Width, Length::Pixels(99));
  EXPECT_EQ(child->resolvedStyle().Get(StyleProperty::Width).length.value, 99.0f);  // inline wins
  child->style().Clear(StyleProperty::Width);
  EXPECT_EQ(child->resolvedStyle().Get(StyleProperty::Width).length.value, 30.0f);
  child->SetPseudoState(kPseudoHover, true);
  EXPECT_EQ(child->resolvedStyle().opacity(), 0.5f);

  // Text properties inherit; others do not.
  auto grandChild = Make("g");
  child->Add(grandChild);
  EXPECT_EQ(grandChild->resolvedStyle().fontSize(), 20.0f);                      // inherited from child
  EXPECT_EQ(grandChild->resolvedStyle().Get(StyleProperty::Height).length.value, 5.0f);  // not inherited
  parent->style().SetColor(StyleProperty::Color, Color(0, 0, 1, 1));
  EXPECT_EQ(grandChild->resolvedStyle().color(), Color(1, 0, 0, 1));  // its own rule beats inheritance
}

TEST(StyleResolutionTest, InlineDisplayReadsBackInTheSameCall) {
  Panel panel;
  auto e = Make("e");
  panel.visualTree().Add(e);
  panel.UpdateStylesAndLayout();
  e->style().SetDisplay(DisplayStyle::None);
  EXPECT_EQ(e->resolvedStyle().display(), DisplayStyle::None);
  e->style().SetDisplay(DisplayStyle::Flex);
  EXPECT_EQ(e->resolvedStyle().display(), DisplayStyle::Flex);
}

TEST(StyleResolutionTest, InlineChangesRestyleDescendantsOnlyForInheritedProperties) {
  Panel panel;
  panel.visualTree().AddStyleSheet(StyleSheetParser::Parse(".p Label { color: red; }", "s.sheet"));
  auto parent = Make("parent");
  auto child = Make("child");
  parent->Add(child);
  panel.visualTree().Add(parent);
  panel.UpdateStylesAndLayout();
  // Display and width are not inherited: the child's resolved style cannot change.
  parent->style().SetDisplay(DisplayStyle::None);
  parent->style().SetLength(StyleProperty::Width, Length::Pixels(40));
  EXPECT_TRUE(parent->styleDirty());
  EXPECT_FALSE(child->styleDirty());
  panel.UpdateStylesAndLayout();
  // Font size is: the child follows.
  parent->style().SetLength(StyleProperty::FontSize, Length::Pixels(30));
  EXPECT_TRUE(child->styleDirty());
  EXPECT_EQ(child->resolvedStyle().fontSize(), 30.0f);
  // A class can match descendants' selectors: it restyles them whatever it sets.
  panel.UpdateStylesAndLayout();
  parent->AddToClassList("p");
  EXPECT_TRUE(child->styleDirty());
}

TEST(StyleResolutionTest, CustomPropertiesAndOneResolvedEventPerChange) {
  Panel panel;
  auto sheet = StyleSheetParser::Parse(".hot { --tint: #ff0000; --speed: 3; --label: go; } .cold { --tint: #0000ff; }", "c.sheet");
  panel.visualTree().AddStyleSheet(sheet);
  auto e = Make("e");
  e->AddToClassList("hot");
  panel.visualTree().Add(e);
  int resolved = 0;
  e->RegisterCallback<CustomStyleResolvedEvent>([&](CustomStyleResolvedEvent&) { ++resolved; });
  panel.UpdateStylesAndLayout();
  EXPECT_EQ(resolved, 1);
  Color tint;
  float speed = 0;
  std::string label;
  ASSERT_TRUE(e->TryGetCustomValue("--tint", tint));
  EXPECT_EQ(tint, Color(1, 0, 0, 1));
  ASSERT_TRUE(e->TryGetCustomValue("--speed", speed));
  EXPECT_EQ(speed, 3.0f);
  ASSERT_TRUE(e->TryGetCustomValue("--label", label));
  EXPECT_EQ(label, "go");
  EXPECT_FALSE(e->TryGetCustomValue("--speed", tint));  // wrong kind
  panel.UpdateStylesAndLayout();
  EXPECT_EQ(resolved, 1);
  e->RemoveFromClassList("hot");
  e->AddToClassList("cold");
  panel.UpdateStylesAndLayout();
  EXPECT_EQ(resolved, 2);
  ASSERT_TRUE(e->TryGetCustomValue("--tint", tint));
  EXPECT_EQ(tint, Color(0, 0, 1, 1));
}

TEST(StyleResolutionTest, ScaleTurnsAboutTheTransformOrigin) {
  Panel panel;
  panel.SetScreenSize(400, 300);
  auto e = test_support::Make("e", "position: absolute; left: 100px; top: 50px; width: 40px; height: 20px; scale: 2");
  panel.visualTree().Add(e);
  panel.UpdateStylesAndLayout();
  EXPECT_EQ(e->worldBound(), Rect(80, 40, 80, 40));  // about the centre by default
  test_support::SetInline(*e, "transform-origin: 0 0");
  panel.UpdateStylesAndLayout();
  EXPECT_EQ(e->worldBound(), Rect(100, 50, 80, 40));  // the top-left corner stays
  test_support::SetInline(*e, "transform-origin: 100% 100%");
  panel.UpdateStylesAndLayout();
  EXPECT_EQ(e->worldBound(), Rect(60, 30, 80, 40));
}

// An inline value of a property that is not inherited resolves without the sheets; anything else
// marked with it (a class, a value handed back to the sheets, more properties than are tracked)
// resolves in full, so the sheets' values follow.
TEST(StyleResolutionTest, InlineOnlyChangesKeepTheSheetsPartAndAClassChangeStillRestyles) {
  Panel panel;
  panel.visualTree().AddStyleSheet(
      StyleSheetParser::Parse(".row { width: 40px; height: 20px; } .row.wide { width: 60px; } .row.red { color: red; }", "r.sheet"));
  auto e = Make("e");
  e->AddToClassList("row");
  panel.visualTree().Add(e);
  panel.UpdateStylesAndLayout();
  ASSERT_EQ(e->resolvedStyle().Get(StyleProperty::Width).length.value, 40.0f);

  e->style().SetDisplay(DisplayStyle::None);
  e->style().SetLength(StyleProperty::Height, Length::Pixels(33));
  EXPECT_TRUE(e->styleDirtyByInlineValuesOnly());
  panel.UpdateStylesAndLayout();
  EXPECT_EQ(e->computedStyle().display(), DisplayStyle::None);
  EXPECT_EQ(e->computedStyle().Get(StyleProperty::Height).length.value, 33.0f);
  EXPECT_EQ(e->computedStyle().Get(StyleProperty::Width).length.value, 40.0f);

  // A class after an inline value, before the resolution: the sheets are matched again.
  e->style().SetDisplay(DisplayStyle::Flex);
  e->AddToClassList("wide");
  EXPECT_FALSE(e->styleDirtyByInlineValuesOnly());
  panel.UpdateStylesAndLayout();
  EXPECT_EQ(e->computedStyle().display(), DisplayStyle::Flex);
  EXPECT_EQ(e->computedStyle().Get(StyleProperty::Width).length.value, 60.0f);
  EXPECT_EQ(e->layout().width, 60.0f);
  EXPECT_EQ(e->layout().height, 33.0f);

  // The inline height handed back: the sheet's 20 px again, laid out.
  e->style().Clear(StyleProperty::Height);
  panel.UpdateStylesAndLayout();
  EXPECT_EQ(e->computedStyle().Get(StyleProperty::Height).length.value, 20.0f);
  EXPECT_EQ(e->layout().height, 20.0f);

  // Five properties at once: more than the inline-only path follows, all of them resolved.
  e->style().SetLength(StyleProperty::Width, Length::Pixels(11));
  e->style().SetLength(StyleProperty::Height, Length::Pixels(12));
  e->style().SetLength(StyleProperty::MarginLeft, Length::Pixels(3));
  e->style().SetLength(StyleProperty::PaddingLeft, Length::Pixels(4));
  e->style().SetLength(StyleProperty::MinHeight, Length::Pixels(5));
  EXPECT_FALSE(e->styleDirtyByInlineValuesOnly());
  panel.UpdateStylesAndLayout();
  EXPECT_EQ(e->layout(), Rect(3, 0, 11, 12));
  EXPECT_EQ(e->contentRect().x, 4.0f);

  // A paint-only inline value repaints without a new layout; a class on top of it still resolves
  // the sheets (red text).
  e->style().SetColor(StyleProperty::BackgroundColor, Color(0, 1, 0, 1));
  e->AddToClassList("red");
  panel.UpdateStylesAndLayout();
  EXPECT_EQ(e->computedStyle().Get(StyleProperty::BackgroundColor).color, Color(0, 1, 0, 1));
  EXPECT_EQ(e->computedStyle().color(), Color(1, 0, 0, 1));
}

// A new name restyles only when a selector of some sheet mentions the old or the new one.
TEST(StyleResolutionTest, ARenameRestylesOnlyWhenASelectorMentionsEitherName) {
  Panel panel;
  panel.visualTree().AddStyleSheet(StyleSheetParser::Parse("#rename-hero { width: 70px; } .renamed { width: 10px; }", "n.sheet"));
  auto e = Make("rename-plain-1");
  e->AddToClassList("renamed");
  panel.visualTree().Add(e);
  panel.UpdateStylesAndLayout();
  ASSERT_EQ(e->layout().width, 10.0f);

  e->SetName("rename-plain-2");
  EXPECT_FALSE(e->styleDirty());
  e->SetName("rename-hero");
  EXPECT_TRUE(e->styleDirty());
  panel.UpdateStylesAndLayout();
  EXPECT_EQ(e->layout().width, 70.0f);
  e->SetName("rename-plain-3");
  panel.UpdateStylesAndLayout();
  EXPECT_EQ(e->layout().width, 10.0f);
}

}  // namespace
}  // namespace engine
