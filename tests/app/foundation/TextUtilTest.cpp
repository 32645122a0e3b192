/*
 * Checks small helpers that keep no state between calls: rich text wrapping and formatting, closed
 * value ranges, axis index conversions and single-component vector edits. Most checks are tables
 * of inputs and exact results. The wrapping helpers are also run through the real rich text
 * parser, because what matters is how the wrapped text is displayed and not just which tags it
 * contains.
 */
#include "app/foundation/TextUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/foundation/AxisUtil.h"
#include "app/foundation/ValueRange.h"
#include "app/foundation/VectorExt.h"
#include "platform/engine/ui/RichText.h"

namespace appweave {
namespace {

TEST(TextUtilTest, WrapsAndFormats) {
  EXPECT_EQ(TextUtil::Wrap("Take 1"), std::string(TextUtil::kWrapOpen) + "Take 1" +
                                          std::string(TextUtil::kWrapClose));
  struct Row {
    engine::Color c;
    const char* code;
  };
  // Each channel is multiplied by 255 and cut to a whole number: 0.5 gives 127.5 and so 7F, 0.25
  // gives 63.75 and so 3F, 0.999 gives 254.745 and so FE, 0.004 gives 1.02 and so 01.
  const Row rows[] = {{{1, 0, 0, 1}, "FF0000FF"},
                      {{0.5f, 0.25f, 0, 0}, "7F3F0000"},  // truncated, not rounded
                      {{0.999f, 0.004f, 1, 1}, "FE01FFFF"}};
  for (const Row& r : rows) {
    EXPECT_EQ(TextUtil::ColorCode(r.c), r.code);
    EXPECT_EQ(TextUtil::ColorWrap("x", r.c), "<color=#" + std::string(r.code) + ">x</color>");
  }
  EXPECT_EQ(TextUtil::FormatTextInt("frames", 3), "frames: 3");
  // The number sizes the text and never shows; one the rich text would not read leaves it alone.
  EXPECT_EQ(TextUtil::FormatIntText(140, "Faster solving"), "<size=140%>Faster solving</size>");
  // The number and the text may come in either order, and both orders size the text the same way.
  EXPECT_EQ(TextUtil::FormatIntText("frames", 120), "<size=120%>frames</size>");
  // 1 and 1000 are the smallest and largest sizes accepted; 0 and 1001, just outside them, return
  // the bare text.
  EXPECT_EQ(TextUtil::FormatIntText(1, "x"), "<size=1%>x</size>");
  EXPECT_EQ(TextUtil::FormatIntText(1000, "x"), "<size=1000%>x</size>");
  for (const int32_t n : {0, -3, 1001}) EXPECT_EQ(TextUtil::FormatIntText(n, "frames"), "frames") << n;
  // Empty text gets no tags even when the size is valid.
  EXPECT_EQ(TextUtil::FormatIntText(120, ""), "");
}

// A name set off in a message shows as written: a file or take named like markup neither resizes
// nor recolours the message, and its own text stays whole in the highlight colour.
TEST(TextUtilTest, WrappedNamesShowAsWrittenInRichText) {
  constexpr float kTol = 1e-6f;
  // The names cover an opening tag that is left open, a nested pair, a closing tag that could end
  // the highlight early, a noparse pair and bare brackets.
  for (const std::string name : {"<size=300>big.glb", "a<b>c</b>", "</color>x", "<noparse>y</noparse>", "<<"}) {
    for (const std::string& wrapped : {TextUtil::Wrap(name), TextUtil::ColorWrap(name, engine::Color(1, 0, 0, 1))}) {
      std::vector<engine::RichTextSpan> spans;
      engine::RichText::Parse("Could not import " + wrapped + ".", true, spans);
      std::string shown;
      std::string highlighted;
      for (const auto& span : spans) {
        // The parser may cut the message into several spans, so the pieces are joined before
        // comparing.
        shown += span.text;
        EXPECT_NEAR(span.sizeScale, 0.0f, kTol) << name;
        EXPECT_NEAR(span.size, 0.0f, kTol) << name;
        EXPECT_FALSE(span.bold) << name;
        if (span.hasColor) highlighted += span.text;
      }
      // The full stop after the name must survive too, which shows that the wrapping closes
      // properly.
      EXPECT_EQ(shown, "Could not import " + name + ".");
      // Equality in both directions matters: the whole name is coloured and none of the words
      // around it are.
      EXPECT_EQ(highlighted, name);
    }
  }
}

TEST(TextUtilTest, ValueRangeContainsBothBoundsAndNoNaN) {
  const auto r = ValueRange<float>::Create(1.0f, 2.0f);
  struct Row {
    float v;
    bool in;
  };
  // NaN fails both bound comparisons, so it counts as outside.
  const Row rows[] = {{1, true}, {2, true}, {1.5f, true}, {0.999f, false}, {2.001f, false},
                      {std::nanf(""), false}};
  for (const Row& row : rows) EXPECT_EQ(r.Contains(row.v), row.in) << row.v;
  // Reversed bounds are not swapped into order: 1.5 would have to be at least 2 and at most 1.
  EXPECT_FALSE(ValueRange<float>::Create(2, 1).Contains(1.5f));
  EXPECT_EQ(r.ToString(), "(1, 2)");
  EXPECT_TRUE(r == ValueRange<float>::Create(1, 2));
  EXPECT_TRUE(ValueRange<int>::Create(-1, 1).Contains(0));
}

TEST(TextUtilTest, AxisConversions) {
  struct Row {
    int axis;
    engine::Vector3 vector, mask;
    float component;
    const char* name;
  };
  // Indices 0 to 2 are the positive axes and 3 to 5 the negative ones. The mask drops the sign, so
  // 3 has the same mask as 0. Indices outside 0 to 5 give a zero vector but a mask of all ones.
  const Row rows[] = {
      {0, {1, 0, 0}, {1, 0, 0}, 1, "+X"},   {1, {0, 1, 0}, {0, 1, 0}, 2, "+Y"},
      {2, {0, 0, 1}, {0, 0, 1}, 3, "+Z"},   {3, {-1, 0, 0}, {1, 0, 0}, -1, "-X"},
      {4, {0, -1, 0}, {0, 1, 0}, -2, "-Y"}, {5, {0, 0, -1}, {0, 0, 1}, -3, "-Z"},
      {6, {0, 0, 0}, {1, 1, 1}, 0, "None"}, {-1, {0, 0, 0}, {1, 1, 1}, 0, "None"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.axis);
    EXPECT_EQ(AxisUtil::ToVector(r.axis), r.vector);
    EXPECT_EQ(AxisUtil::AxisMask(r.axis), r.mask);
    // The component carries the axis sign: index 4 picks y from (1, 2, 3) and returns -2.
    EXPECT_EQ(AxisUtil::Component(r.axis, {1, 2, 3}), r.component);
    EXPECT_EQ(AxisUtil::ToName(r.axis), r.name);
  }
  EXPECT_EQ(AxisUtil::CapsuleDirectionAxis(0), engine::Vector3(1, 0, 0));
  EXPECT_EQ(AxisUtil::CapsuleDirectionAxis(1), engine::Vector3(0, 1, 0));
  EXPECT_EQ(AxisUtil::CapsuleDirectionAxis(2), engine::Vector3(0, 0, 1));
  // An index beyond 2 falls back to the z axis.
  EXPECT_EQ(AxisUtil::CapsuleDirectionAxis(7), engine::Vector3(0, 0, 1));
}

TEST(TextUtilTest, VectorComponentReplacement) {
  EXPECT_EQ(VectorExt::WithX({1, 2, 3}, 9), engine::Vector3(9, 2, 3));
  EXPECT_EQ(VectorExt::WithZ({1, 2, 3}, 9), engine::Vector3(1, 2, 9));
  EXPECT_EQ(VectorExt::WithX2D({1, 2}, 9).x, 9);
  // For a colour, the fourth component is its alpha.
  EXPECT_EQ(VectorExt::WithW(engine::Color(0.1f, 0.2f, 0.3f, 1), 0.5f).a, 0.5f);
  EXPECT_EQ(VectorExt::WithW(engine::Vector4(1, 2, 3, 4), 0).w, 0);
  VectorExt::Noop();
}

}  // namespace
}  // namespace appweave
