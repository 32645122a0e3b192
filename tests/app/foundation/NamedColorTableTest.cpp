/*
 * Pins down the layout of a shared colour table: which indices repeat earlier colours, which
 * entries the UI colour sets use and which colours can be found by name. Parsing of colour text is
 * checked on its own.
 */
#include "app/foundation/NamedColorTable.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>


namespace appweave {
namespace {

using engine::Color;

// Exact comparison, with no tolerance: aliased entries must hold the very same value.
bool Same(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

TEST(NamedColorTableTest, TableFollowsItsLayout) {
  const auto& c = NamedColorTable::Colors();
  EXPECT_TRUE(Same(c[23], Color(0, 0, 0, 0)));
  EXPECT_TRUE(Same(c[24], c[0]));
  EXPECT_TRUE(Same(c[27], c[0]));
  EXPECT_TRUE(Same(c[28], c[10]));
  const auto& d = NamedColorTable::DColors();
  EXPECT_TRUE(Same(d[3], d[0]));
  EXPECT_TRUE(Same(d[4], c[10]));
  // Every parsed colour is opaque: no text of the table failed to parse.
  for (int i = 0; i < NamedColorTable::kColorCount; ++i) {
    // C23 is transparent black, the same value that a failed parse returns, so its alpha could not
    // reveal a failure.
    if (i != 23) {
      EXPECT_EQ(c[i].a, 1.0f) << "C" << i;
    }
  }
  const engine::ColorBlock& a = NamedColorTable::SetA();
  EXPECT_TRUE(Same(a.normalColor, c[24]));
  EXPECT_TRUE(Same(a.highlightedColor, c[25]));
  EXPECT_TRUE(Same(a.pressedColor, c[26]));
  EXPECT_TRUE(Same(a.disabledColor, c[28]));
  EXPECT_EQ(a.colorMultiplier, 1.0f);
  EXPECT_EQ(a.fadeDuration, 0.1f);
  EXPECT_TRUE(Same(NamedColorTable::SetB().highlightedColor, c[28]));
  EXPECT_TRUE(Same(NamedColorTable::SetC().pressedColor, d[2]));
  EXPECT_TRUE(Same(NamedColorTable::BoneMarker(), c[19]));

  const auto& byName = NamedColorTable::ByName();
  EXPECT_EQ(byName.size(), 20u);
  std::set<int> named;
  for (const auto& [name, colour] : byName) {
    // Traces each name back to its index by value. Of the first 23 colours, 5, 11 and 19 have no
    // name, which leaves the 20 expected.
    for (int i = 0; i < 23; ++i) {
      if (Same(colour, c[i])) named.insert(i);
    }
  }
  EXPECT_EQ(named, (std::set<int>{0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 12, 13, 14, 15, 16, 17, 18, 20,
                                  21, 22}));
}

TEST(NamedColorTableTest, ParseColor) {
  // Alpha is the last pair of digits: 0x80 is 128, or about 0.502.
  EXPECT_TRUE(Same(NamedColorTable::ParseColor("#FF000080"), Color(1, 0, 0, 128 / 255.0f)));
  EXPECT_TRUE(Same(NamedColorTable::ParseColor("red"), Color(1, 0, 0, 1)));
  EXPECT_TRUE(Same(NamedColorTable::ParseColor("not a colour"), Color(0, 0, 0, 0)));
  EXPECT_TRUE(Same(NamedColorTable::ParseColor(""), Color(0, 0, 0, 0)));
}

}  // namespace
}  // namespace appweave
