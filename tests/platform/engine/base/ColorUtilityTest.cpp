/*
 * Checks the conversion between HTML color text and Color in both directions. A table of texts
 * runs through TryParseHtmlString, and accepted colors are compared as Color32 bytes; two direct
 * checks then cover the formatting.
 */
#include "platform/engine/base/ColorUtility.h"

#include <gtest/gtest.h>

#include "platform/engine/math/Color32.h"

namespace engine {
namespace {

TEST(ColorUtilityTest, ParsesHexAndNamesAndRejectsTheRest) {
  struct Case {
    const char* text;
    bool ok;
    Color32 expected;
  };
  // Short forms double each digit: #F80 becomes FF, 88, 00, or 255, 136, 0. Four digits are RGBA,
  // so #FF80 is 255, 255, 136 with alpha 0.
  const Case cases[] = {
      {"#FF8000", true, {255, 128, 0, 255}},
      {"#ff800080", true, {255, 128, 0, 128}},
      {"#F80", true, {255, 136, 0, 255}},
      {"#F808", true, {255, 136, 0, 136}},
      {"red", true, {255, 0, 0, 255}},
      {"LightBlue", true, {173, 216, 230, 255}},
      {"grey", true, {128, 128, 128, 255}},
      {"FF8000", false, {}},
      {"#FF80", true, {255, 255, 136, 0}},
      {"#GG0000", false, {}},
      {"#12345", false, {}},
      {"", false, {}},
      {"#", false, {}},
      {"reddish", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Color color(0.1f, 0.2f, 0.3f, 0.4f);
    EXPECT_EQ(ColorUtility::TryParseHtmlString(c.text, color), c.ok);
    if (c.ok) {
      const Color32 got(color);
      EXPECT_EQ(got.r, c.expected.r);
      EXPECT_EQ(got.g, c.expected.g);
      EXPECT_EQ(got.b, c.expected.b);
      EXPECT_EQ(got.a, c.expected.a);
    } else {
      EXPECT_EQ(color.r, 0.1f) << "left unchanged";
    }
  }
  // 0.5 * 255 is 127.5 and must round up to 128, hex 80; the alpha 0.25 gives 63.75, so 64, hex
  // 40.
  EXPECT_EQ(ColorUtility::ToHtmlStringRGB(Color(1, 0.5f, 0, 0.25f)), "FF8000");
  EXPECT_EQ(ColorUtility::ToHtmlStringRGBA(Color(1, 0.5f, 0, 0.25f)), "FF800040");
}

}  // namespace
}  // namespace engine
