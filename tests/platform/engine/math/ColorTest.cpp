/*
 * Checks float colours, their byte-channel counterpart and the conversions between the two, along
 * with text, HSV, blending and gamma. Going to bytes clamps and rounds, while going back divides
 * by 255, so a round trip through bytes can lose precision. The HSV test goes from RGB to HSV and
 * back instead, and expects the start colour within a small tolerance.
 */
#include "platform/engine/math/Color.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "platform/engine/math/Color32.h"

namespace engine {
namespace {

TEST(ColorTest, ConstantsAndText) {
  EXPECT_EQ(Color::red.ToString(), "RGBA(1.000, 0.000, 0.000, 1.000)");
  EXPECT_EQ(Color::clear.ToString("F1"), "RGBA(0.0, 0.0, 0.0, 0.0)");
  EXPECT_EQ(Color::yellow, (Color{1.0f, 0.92156863f, 0.015686275f, 1.0f}));
  EXPECT_EQ((Color{0.1f, 0.2f, 0.3f}).a, 1.0f);
  EXPECT_EQ((Color32{255, 0, 128, 255}).ToString(), "RGBA(255, 0, 128, 255)");
}

TEST(ColorTest, Color32ConversionClampsAndRoundsHalvesToEven) {
  struct Case {
    float channel;
    int expected;
  };
  // 0.5 * 255 = 127.5 rounds to the even 128; out-of-range channels clamp first.
  const std::vector<Case> cases = {{0.0f, 0}, {1.0f, 255}, {-0.5f, 0}, {2.0f, 255}, {0.5f, 128}, {0.2f, 51}};
  for (const Case& c : cases) {
    const Color32 c32 = Color{c.channel, c.channel, c.channel, c.channel};
    EXPECT_EQ(c32.r, c.expected) << c.channel;
    EXPECT_EQ(c32.a, c.expected) << c.channel;
  }
  const Color32 fromNaN = Color{std::numeric_limits<float>::quiet_NaN(), 1.0f, 0.0f, 1.0f};
  EXPECT_EQ(fromNaN, (Color32{0, 255, 0, 255})) << "a NaN channel becomes 0";
  const Color back = Color32{255, 51, 0, 128};
  EXPECT_EQ(back, (Color{1.0f, 0.2f, 0.0f, 128.0f / 255.0f}));
  // Byte interpolation truncates where the float conversion rounds: halfway from 0 to 255 is 127.5
  // and gives 127, not 128.
  EXPECT_EQ(Color32::Lerp({0, 0, 0, 0}, {255, 255, 255, 255}, 0.5f), (Color32{127, 127, 127, 127}));
  // Unclamped t still saturates the bytes: 200 * 2 = 400 becomes 255 instead of wrapping to 144.
  EXPECT_EQ(Color32::LerpUnclamped({0, 0, 0, 0}, {200, 200, 200, 200}, 2.0f), (Color32{255, 255, 255, 255}));
}

TEST(ColorTest, HsvRoundTripAndKnownHues) {
  float h = 0, s = 0, v = 0;
  Color::RGBToHSV(Color::green, h, s, v);
  EXPECT_NEAR(h, 1.0f / 3.0f, 1e-6f);
  EXPECT_EQ(s, 1.0f);
  EXPECT_EQ(v, 1.0f);
  EXPECT_EQ(Color::HSVToRGB(2.0f / 3.0f, 1, 1), Color::blue);
  // The grey entry has no saturation and so no defined hue; it must still come back as the same
  // grey.
  const std::vector<Color> colors = {{0.2f, 0.4f, 0.6f}, {0.9f, 0.1f, 0.3f}, {0.5f, 0.5f, 0.5f}, {0.7f, 0.7f, 0.1f}};
  for (const Color& c : colors) {
    Color::RGBToHSV(c, h, s, v);
    const Color back = Color::HSVToRGB(h, s, v);
    EXPECT_NEAR(back.r, c.r, 1e-5f);
    EXPECT_NEAR(back.g, c.g, 1e-5f);
    EXPECT_NEAR(back.b, c.b, 1e-5f);
  }
  // With the last argument false, a value of 2 is limited to 1, which gives plain white.
  EXPECT_EQ(Color::HSVToRGB(0, 0, 2.0f, false), Color::white);
}

TEST(ColorTest, ArithmeticAndBlend) {
  EXPECT_EQ(Color::red * Color(0.5f, 0.5f, 0.5f, 0.5f), Color(0.5f, 0, 0, 0.5f));
  EXPECT_EQ(Color::Lerp(Color::black, Color::white, 2.0f), Color::white);
  EXPECT_NEAR(Color::white.grayscale(), 1.0f, 1e-6f);
  EXPECT_NEAR((Color{0.5f, 0.5f, 0.5f, 0.3f}).linear().r, 0.21404f, 1e-4f);
  // Alpha is coverage, not light, so the gamma curve leaves it at 0.3.
  EXPECT_EQ((Color{0.5f, 0.5f, 0.5f, 0.3f}).linear().a, 0.3f);
}

}  // namespace
}  // namespace engine
