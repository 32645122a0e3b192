/*
 * Checks the drawing kit's colour helpers, its linear remap and two small value types against
 * values worked out by hand or by the same formula written out again. The functions are called
 * directly, with no engine set-up; the one shared state is the engine's random generator, which
 * the random colour test seeds itself.
 */
#include "app/viewport/gldraw/GlColorFunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "app/viewport/gldraw/GlEmbeddedData.h"
#include "app/viewport/gldraw/GlVector2Pair.h"
#include "platform/engine/base/Random.h"

namespace appweave {
namespace {

using engine::Color;

constexpr float kTol = 1e-6f;

// Compares channel by channel, so a failure names both the case and the channel that is off.
void ExpectColor(Color got, Color want, const std::string& what) {
  EXPECT_NEAR(got.r, want.r, kTol) << what;
  EXPECT_NEAR(got.g, want.g, kTol) << what;
  EXPECT_NEAR(got.b, want.b, kTol) << what;
  EXPECT_NEAR(got.a, want.a, kTol) << what;
}

TEST(GlColorFunctionsTest, AlphaLerpLightenAndDarkenClampTheirFactor) {
  struct Case {
    const char* what;
    Color got;
    Color want;
  };
  const Color magenta(1, 0, 1, 1);
  // Results stay within 0 to 1 even for factors outside it. Darken and lighten blend toward opaque
  // black and opaque white, so alpha moves as well: lightening (0, 0.5, 1, 0) by 0.5 takes green
  // to 0.75 and alpha to 0.5.
  const Case cases[] = {
      {"alpha × 0.1", GlColorWithAlpha(magenta, 0.1f), Color(1, 0, 1, 0.1f)},
      {"alpha × 3", GlColorWithAlpha(magenta, 3.0f), Color(1, 0, 1, 1)},
      {"alpha × −1", GlColorWithAlpha(magenta, -1.0f), Color(1, 0, 1, 0)},
      {"alpha × 0.5 of 0.5", GlColorWithAlpha(Color(1, 0, 1, 0.5f), 0.5f), Color(1, 0, 1, 0.25f)},
      {"alpha set 2", GlColorWithAlphaSet(Color(1, 0, 0, 0.5f), 2.0f), Color(1, 0, 0, 1)},
      {"alpha set 0.3", GlColorWithAlphaSet(Color(1, 0, 0, 0.5f), 0.3f), Color(1, 0, 0, 0.3f)},
      {"lerp 0.25", GlColorLerp(Color(0, 0, 0, 0), Color(1, 1, 1, 1), 0.25f), Color(0.25f, 0.25f, 0.25f, 0.25f)},
      {"lerp 7", GlColorLerp(Color(0, 0, 0, 0), Color(1, 1, 1, 1), 7.0f), Color(1, 1, 1, 1)},
      {"darken 0.5", GlColorDarken(Color(1, 1, 1, 0), 0.5f), Color(0.5f, 0.5f, 0.5f, 0.5f)},
      {"darken 1", GlColorDarken(Color(0.2f, 0.4f, 0.6f, 0), 1.0f), Color(0, 0, 0, 1)},
      {"lighten 0.5", GlColorLighten(Color(0, 0.5f, 1, 0), 0.5f), Color(0.5f, 0.75f, 1, 0.5f)},
  };
  for (const Case& c : cases) ExpectColor(c.got, c.want, c.what);
}

TEST(GlColorFunctionsTest, RainbowColoursFollowTheSineAndANegativeCountIsEmpty) {
  const std::vector<Color> one = GlRainbowColors(1);
  ASSERT_EQ(one.size(), 1u);
  ExpectColor(one[0], Color(128.0f / 255.0f, (std::sin(2.0f) * 127 + 128) / 255, (std::sin(4.0f) * 127 + 128) / 255, 1),
              "one colour");
  // Plain numbers beside the formula, so that a slip made in both places would show: sin 2 is
  // 0.909, and (0.909 x 127 + 128) / 255 is 0.9548.
  EXPECT_NEAR(one[0].g, 0.9548f, 0.0001f);
  EXPECT_NEAR(one[0].b, 0.1250f, 0.0001f);
  const std::vector<Color> nine = GlRainbowColors(9);
  ASSERT_EQ(nine.size(), 9u);
  // Colour i of n sits at i x 5/n along the sine, here about 2.22, with green and blue 2 and 4
  // further on.
  const float t = 4 * (5.0f / 9);
  ExpectColor(nine[4], Color((std::sin(t) * 127 + 128) / 255, (std::sin(t + 2) * 127 + 128) / 255,
                             (std::sin(t + 4) * 127 + 128) / 255, 1),
              "fifth of nine");
  EXPECT_TRUE(GlRainbowColors(0).empty());
  // A negative count has to be caught before it becomes a vector size, where −3 would turn into a
  // huge unsigned number.
  EXPECT_TRUE(GlRainbowColors(-3).empty());
}

TEST(GlColorFunctionsTest, RandomColoursAreOpaqueAndTakeThreeDraws) {
  engine::Random::InitState(7);
  // Drawn one after another in red, green, blue order, which is the order the function must use.
  // The fourth value is kept to show afterwards that exactly three were taken.
  const float r = engine::Random::value(), g = engine::Random::value(), b = engine::Random::value();
  const float next = engine::Random::value();
  engine::Random::InitState(7);
  ExpectColor(GlRandomColor(), Color(r, g, b, 1), "random");
  EXPECT_EQ(engine::Random::value(), next);
}

TEST(GlColorFunctionsTest, RemapIsLinearUnclampedAndPassesValuesThroughAnEmptyRange) {
  EXPECT_EQ(GlRemap(5, 0, 10, 0, 100), 50.0f);
  // With both input ends at 3 the division would be by zero, so the value comes back unchanged.
  EXPECT_EQ(GlRemap(5, 3, 3, 0, 1), 5.0f);
  // −5 lies half a range below the start and gives −0.5, not 0.
  EXPECT_EQ(GlRemap(-5, 0, 10, 0, 1), -0.5f);
  EXPECT_EQ(GlRemap(1, 0, 2, 10, 20), 15.0f);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_TRUE(std::isnan(GlRemap(1, 0, nan, 0, 1)));  // a NaN range is no empty range
}

TEST(GlColorFunctionsTest, SmallTypesHoldTheirValues) {
  const GlVector2Pair unset;
  EXPECT_EQ(unset.First(), engine::Vector2(0.5f, 0.5f));
  EXPECT_EQ(unset.Second(), engine::Vector2(0.5f, 0.5f));
  const GlVector2Pair pair(1, 2, 3, 4);
  EXPECT_EQ(pair.First(), engine::Vector2(1, 2));
  EXPECT_EQ(pair.Second(), engine::Vector2(3, 4));

  const GlEmbeddedData data = GlEmbeddedData::Create();
  EXPECT_EQ(data.TableA.size(), 19243u);
  EXPECT_EQ(data.TableB.size(), 12731u);
  EXPECT_EQ(data.ValueA, 345);
  EXPECT_EQ(data.ValueB, 216);
  EXPECT_FALSE(data.Flag);
  // The generator's first and last bytes, worked out from its recipe (README).
  const auto xorshift = [](uint32_t x, size_t steps) {
    for (size_t i = 0; i < steps; ++i) {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
    }
    return static_cast<uint8_t>(x & 0xFFu);
  };
  EXPECT_EQ(data.TableA[0], xorshift(0x9E3779B9u, 1));
  EXPECT_EQ(data.TableA[19242], xorshift(0x9E3779B9u, 19243));
  // The second table runs from a seed of its own, so it does not depend on the first.
  EXPECT_EQ(data.TableB[12730], xorshift(0x85EBCA6Bu, 12731));
}

}  // namespace
}  // namespace appweave
