/*
 * Parses short style sheets from string literals and inspects the resulting rules: selectors with
 * their combinators and specificity, declarations and custom properties. Malformed text has to
 * raise an exception whose message starts with the source name, line and column. An overflowing
 * number is the milder case, costing only its own declaration.
 */
#include "platform/engine/ui/StyleSheetParser.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/engine/ui/UiParseException.h"

namespace engine {
namespace {

TEST(StyleSheetParserTest, ReadsSelectorsDeclarationsAndSpecificity) {
  const auto sheet = StyleSheetParser::Parse(
      "/* c */ Button.big > #ok:hover, .a .b { width: 50%; margin: 1px 2px; color: #ff000080; }\n"
      "* { --tint: rgb(0, 255, 0); --speed: 2.5; --label: \"hi\"; flex: 1 0 10px; }",
      "a.sheet");
  ASSERT_EQ(sheet->rules.size(), 2u);
  const StyleRule& r = sheet->rules[0];
  ASSERT_EQ(r.selectors.size(), 2u);
  const StyleSelector& s0 = r.selectors[0];
  ASSERT_EQ(s0.parts.size(), 2u);
  EXPECT_EQ(s0.parts[0].type, "Button");
  EXPECT_EQ(s0.parts[0].classes[0], "big");
  EXPECT_EQ(s0.parts[1].name, "ok");
  EXPECT_EQ(s0.combinators[0], StyleCombinator::Child);
  // The name counts 10000, the class and the pseudo-state 100 each, and the type 1.
  EXPECT_EQ(s0.specificity, 10000 + 200 + 1);
  EXPECT_EQ(r.selectors[1].combinators[0], StyleCombinator::Descendant);
  EXPECT_EQ(r.selectors[1].specificity, 200);
  ASSERT_EQ(r.declarations.size(), 6u);  // width, four margins, colour
  EXPECT_EQ(r.declarations[0].value.length, Length::Percent(50));
  // The shorthand expands in the order top, right, bottom, left after the width at index 0, so
  // index 2 is the right margin, taken from the second value, 2px.
  EXPECT_EQ(r.declarations[2].property, StyleProperty::MarginRight);
  EXPECT_EQ(r.declarations[2].value.length.value, 2.0f);
  EXPECT_NEAR(r.declarations[5].value.color.a, 128.0f / 255.0f, 1e-6);
  const StyleRule& r1 = sheet->rules[1];
  ASSERT_EQ(r1.customs.size(), 3u);
  EXPECT_EQ(r1.customs[0].value.kind, CustomStyleValue::Kind::Color);
  EXPECT_EQ(r1.customs[1].value.number, 2.5f);
  EXPECT_EQ(r1.customs[2].value.text, "hi");
  // Custom properties are kept in their own list, so flex fills declarations 0 to 2 as grow,
  // shrink and basis; the last is the 10px.
  EXPECT_EQ(r1.declarations[2].value.length.value, 10.0f);
}

TEST(StyleSheetParserTest, BrokenInputGivesFileLineAndColumn) {
  struct Case {
    const char* text;
    const char* where;
  };
  // Positions count from 1. Unterminated strings and comments are reported where they open, a
  // missing brace at the end of the input, and the unclosed function at the semicolon that
  // interrupts it.
  const Case cases[] = {
      {"a {\n  width: 10px\n", "s.sheet:3:1:"},            // missing '}'
      {"a {\n  width: blue;\n}", "s.sheet:2:10:"},         // bad value
      {".a b..c { }", "s.sheet:1:6:"},                     // bad selector
      {"a { color: \"x }", "s.sheet:1:12:"},               // unterminated string
      {"/* open", "s.sheet:1:1:"},                         // unterminated comment
      {"a:wobble { }", "s.sheet:1:3:"},                    // unknown pseudo-state
      {"{ width: 1px; }", "s.sheet:1:1:"},                 // no selector
      {"a { color: rgb(1, 2; }", "s.sheet:1:20:"},         // unterminated function
  };
  for (const Case& c : cases) {
    try {
      StyleSheetParser::Parse(c.text, "s.sheet");
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const UiParseException& e) {
      // Searching backwards from position 0 makes this a prefix test. The colon ending each
      // expected position keeps column 1 from matching column 12.
      EXPECT_EQ(std::string(e.what()).rfind(c.where, 0), 0u) << c.text << " -> " << e.what();
    }
  }
}

TEST(StyleSheetParserTest, AlignContentTakesItsSixValues) {
  const std::pair<const char*, AlignContent> values[] = {
      {"flex-start", AlignContent::FlexStart},       {"center", AlignContent::Center},
      {"flex-end", AlignContent::FlexEnd},           {"stretch", AlignContent::Stretch},
      {"space-between", AlignContent::SpaceBetween}, {"space-around", AlignContent::SpaceAround},
  };
  for (const auto& [name, value] : values) {
    const auto sheet = StyleSheetParser::Parse(std::string("a { align-content: ") + name + "; }", "s.sheet");
    // Stops before the indexing below if the declaration was not stored.
    ASSERT_EQ(sheet->rules[0].declarations.size(), 1u) << name;
    EXPECT_EQ(sheet->rules[0].declarations[0].property, StyleProperty::AlignContent) << name;
    EXPECT_EQ(sheet->rules[0].declarations[0].value.enumValue, static_cast<int>(value)) << name;
  }
  EXPECT_THROW(StyleSheetParser::Parse("a { align-content: baseline; }", "s.sheet"), UiParseException);
  EXPECT_EQ(GetStylePropertyInfo(StyleProperty::AlignContent).initial.enumValue,
            static_cast<int>(AlignContent::FlexStart));
}

// 1e999 exceeds the floating-point range. Unlike a bad keyword it does not throw: the width is
// left out and the height after it survives as the only declaration.
TEST(StyleSheetParserTest, NonFiniteNumbersAreDropped) {
  const auto sheet = StyleSheetParser::Parse("a { width: 1e999px; height: 3px; }", "s.sheet");
  ASSERT_EQ(sheet->rules[0].declarations.size(), 1u);
  EXPECT_EQ(sheet->rules[0].declarations[0].property, StyleProperty::Height);
}

}  // namespace
}  // namespace engine
