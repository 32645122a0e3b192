#include "platform/engine/math/Gradient.h"

#include <gtest/gtest.h>

#include <limits>

namespace engine {
namespace {

TEST(GradientTest, DefaultIsOpaqueWhite) {
  const Gradient g;
  EXPECT_EQ(g.Evaluate(0.3f), Color::white);
  EXPECT_EQ(g.colorKeys().size(), 2u);
}

TEST(GradientTest, BlendInterpolatesColourAndAlphaSeparately) {
  Gradient g;
  g.SetKeys({{Color::blue, 1.0f}, {Color::red, 0.0f}}, {{1.0f, 0.0f}, {0.0f, 0.5f}});
  EXPECT_EQ(g.colorKeys()[0].time, 0.0f);  // sorted
  EXPECT_EQ(g.Evaluate(0.5f), (Color{0.5f, 0, 0.5f, 0}));
  EXPECT_EQ(g.Evaluate(0.25f), (Color{0.75f, 0, 0.25f, 0.5f}));
  EXPECT_EQ(g.Evaluate(-1.0f), (Color{1, 0, 0, 1}));
  EXPECT_EQ(g.Evaluate(2.0f), (Color{0, 0, 1, 0}));
}

TEST(GradientTest, FixedTakesTheKeyAtOrAfterTime) {
  Gradient g;
  g.SetMode(GradientMode::Fixed);
  g.SetKeys({{Color::red, 0.2f}, {Color::green, 0.6f}, {Color::blue, 1.0f}}, {{1.0f, 0.0f}});
  EXPECT_EQ(g.Evaluate(0.1f), Color::red);
  EXPECT_EQ(g.Evaluate(0.2f), Color::red);
  EXPECT_EQ(g.Evaluate(0.21f), Color::green);
  EXPECT_EQ(g.Evaluate(0.6f), Color::green);
  EXPECT_EQ(g.Evaluate(0.7f), Color::blue);
}

TEST(GradientTest, NaNTimesStayWithinTheKeys) {
  // A NaN time reads as the start; a NaN key time cannot send the search past the last key.
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  for (const GradientMode mode : {GradientMode::Blend, GradientMode::Fixed}) {
    Gradient g;
    g.SetMode(mode);
    g.SetKeys({{Color::red, 0.0f}, {Color::green, 0.5f}, {Color::blue, 1.0f}}, {{1.0f, 0.0f}});
    EXPECT_EQ(g.Evaluate(kNaN), Color::red);
    g.SetKeys({{Color::red, 0.0f}, {Color::green, kNaN}, {Color::blue, 1.0f}},
              {{0.0f, 0.0f}, {1.0f, kNaN}, {1.0f, 1.0f}});
    for (const float t : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
      // A blend towards a NaN key is NaN, but read in bounds; a fixed key is one of the keys.
      const Color c = g.Evaluate(t);
      const Color rgb{c.r, c.g, c.b, 1.0f};
      if (mode == GradientMode::Fixed) {
        EXPECT_TRUE(rgb == Color::red || rgb == Color::green || rgb == Color::blue) << t;
      }
    }
  }
}

TEST(GradientTest, EmptyKeyListsFallBackToWhiteAndOpaque) {
  Gradient g;
  g.SetKeys({}, {});
  EXPECT_EQ(g.Evaluate(0.5f), Color::white);
}

}  // namespace
}  // namespace engine
