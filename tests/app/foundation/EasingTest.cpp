/*
 * Checks easing curves, small arithmetic helpers and a grid iterator against hand-computed
 * results, mainly at inputs where a formula changes branch or leaves its usual range. The tests
 * share no state, so each one can be read and run alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "app/foundation/Easing.h"

namespace appweave {
namespace {

constexpr float kTolerance = 1e-6f;  // a few float ulps around 1

TEST(EasingTest, CurvesAtTheirEdgeInputs) {
  struct Case {
    const char* name;
    float (*curve)(float);
    float t;
    float expected;
  };
  // The unclamped curves simply continue their polynomial: QuadIn(-1) is (-1)² = 1, and QuadOut(2)
  // is 1 - (1 - 2)² = 0.
  const Case cases[] = {
      {"SineInOut clamps below", &Easing::SineInOut, -1.0f, 0.0f},
      {"SineInOut clamps above", &Easing::SineInOut, 2.0f, 1.0f},
      {"SineInOut middle", &Easing::SineInOut, 0.5f, 0.5f},
      {"QuadIn unclamped", &Easing::QuadIn, -1.0f, 1.0f},
      {"QuadOut unclamped", &Easing::QuadOut, 2.0f, 0.0f},
      {"QuadOut middle", &Easing::QuadOut, 0.5f, 0.75f},
      {"CubicIn", &Easing::CubicIn, 0.5f, 0.125f},
      {"CubicOut", &Easing::CubicOut, 0.5f, 0.875f},
      {"AbsSinePulse peak", &Easing::AbsSinePulse, 0.25f, 1.0f},
      {"AbsSinePulse zero", &Easing::AbsSinePulse, 0.5f, 0.0f},
      {"AbsSinePulse negative lobe", &Easing::AbsSinePulse, 0.75f, 1.0f},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(c.curve(c.t), c.expected, kTolerance) << c.name;
  }
  // (5 - 2) / (4 - 2) = 1.5. With a range of zero width the division is left to IEEE rules: 3 / 0
  // is infinite and 0 / 0 is NaN.
  EXPECT_FLOAT_EQ(Easing::InverseLerpUnclamped(2.0f, 4.0f, 5.0f), 1.5f);
  EXPECT_TRUE(std::isinf(Easing::InverseLerpUnclamped(2.0f, 2.0f, 5.0f)));
  EXPECT_TRUE(std::isnan(Easing::InverseLerpUnclamped(2.0f, 2.0f, 2.0f)));
}

TEST(EasingTest, GreatestCommonDivisor) {
  // Its magnitude, 2^31, does not fit an int32, so the divisor of kMin and 0 stays negative. kMin
  // % -1 overflows in C++, which is why that pair is tried in both orders.
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  struct Case {
    std::int32_t a, b, expected;
  };
  const Case cases[] = {{12, -18, 6},    {-12, 0, 12},  {0, 7, 7},     {0, 0, 0},
                        {kMin, 0, kMin}, {kMin, -1, 1}, {-1, kMin, 1}, {kMin, 6, 2}};
  for (const Case& c : cases) {
    EXPECT_EQ(Easing::Gcd(c.a, c.b), c.expected) << c.a << ", " << c.b;
  }
}

TEST(EasingTest, QuadraticRoots) {
  struct Case {
    float a, b, c;
    bool solved;
    float x1, x2;
  };
  // With a = 0 the equation is linear, and 2x - 4 = 0 reports its one root twice. Otherwise the
  // larger root comes first: x² - 3x + 2 gives 2, then 1.
  const Case cases[] = {
      {0, 2, -4, true, 2, 2}, {1, 0, 1, false, 0, 0}, {1, -3, 2, true, 2, 1},
      {0, 0, 5, false, 0, 0}, {1, -2, 1, true, 1, 1},
  };
  for (const Case& c : cases) {
    const QuadraticRoots roots = Easing::SolveQuadratic(c.a, c.b, c.c);
    EXPECT_EQ(roots.Solved, c.solved) << c.a << " " << c.b << " " << c.c;
    if (c.solved) {
      EXPECT_FLOAT_EQ(roots.X1, c.x1);
      EXPECT_FLOAT_EQ(roots.X2, c.x2);
    } else {
      EXPECT_TRUE(std::isnan(roots.X1) && std::isnan(roots.X2));
    }
  }
}

TEST(EasingTest, GridCellsRowByRowAndRepeatable) {
  using Cell = GridCellRange::Cell;
  const GridCellRange cells = Easing::GridCells(2, 2);
  // The second pass shows that iterating does not use the range up.
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<Cell> seen(cells.begin(), cells.end());
    EXPECT_EQ(seen, (std::vector<Cell>{{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
  }
  // A zero or negative side must give begin() == end() at once, or a loop over the cells would not
  // stop where it should.
  for (auto [w, h] : {std::pair{3, 0}, std::pair{0, 3}, std::pair{-1, 2}}) {
    const GridCellRange empty = Easing::GridCells(w, h);
    EXPECT_TRUE(empty.begin() == empty.end()) << w << "x" << h;
  }
  const GridCellRange wide = Easing::GridCells(3, 1);
  EXPECT_EQ(std::distance(wide.begin(), wide.end()), 3);
}

}  // namespace
}  // namespace appweave
