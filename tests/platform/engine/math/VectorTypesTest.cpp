// Vector2, Vector4 and the integer vectors: the behaviours that differ from Vector3 or that
// conversions between them rely on.
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "platform/engine/math/Vector2.h"
#include "platform/engine/math/Vector2Int.h"
#include "platform/engine/math/Vector3Int.h"
#include "platform/engine/math/Vector4.h"

namespace engine {
namespace {

TEST(VectorTypesTest, Vector4SharesTheThresholdsOverFourComponents) {
  // Only w is set, which shows that the fourth component counts towards the length as well as the
  // threshold.
  EXPECT_EQ((Vector4{0, 0, 0, 1e-5f}).normalized(), Vector4::zero);
  EXPECT_EQ((Vector4{0, 0, 0, 2e-5f}).normalized(), (Vector4{0, 0, 0, 1}));
  EXPECT_EQ((Vector4{1, 1, 1, 1}).normalized(), (Vector4{0.5f, 0.5f, 0.5f, 0.5f}));
  EXPECT_TRUE((Vector4{0, 0, 0, 0}) == (Vector4{0, 0, 0, 9e-6f}));
  EXPECT_FALSE((Vector4{0, 0, 0, 0}) == (Vector4{0, 0, 0, 1e-5f}));
  EXPECT_EQ(Vector4::Project({1, 2, 3, 4}, Vector4::zero), Vector4::zero);
  EXPECT_EQ((Vector4{1, 2, 3, 4}).ToString(), "(1.00, 2.00, 3.00, 4.00)");
}

TEST(VectorTypesTest, ConversionsDropOrZeroComponents) {
  // These are implicit conversions, so plain assignment compiles even where it loses data: w, or z
  // on the way to Vector2, is dropped silently. Going up, the new component is 0.
  const Vector4 v4 = Vector3{1, 2, 3};
  EXPECT_EQ(v4.w, 0.0f);
  const Vector3 v3 = Vector4{1, 2, 3, 4};
  EXPECT_EQ(v3, (Vector3{1, 2, 3}));
  const Vector2 v2 = Vector3{5, 6, 7};
  EXPECT_EQ(v2, (Vector2{5, 6}));
  const Vector3 fromV2 = Vector2{5, 6};
  EXPECT_EQ(fromV2.z, 0.0f);
  const Vector3 fromInt = Vector3Int{1, -2, 3};
  EXPECT_EQ(fromInt, (Vector3{1, -2, 3}));
}

TEST(VectorTypesTest, Vector2Geometry) {
  EXPECT_EQ((Vector2{3, 4}).normalized(), (Vector2{0.6f, 0.8f}));
  EXPECT_EQ((Vector2{1e-5f, 0}).normalized(), Vector2::zero);
  // Counter-clockwise is positive in the plane, and Perpendicular below turns the same way.
  EXPECT_NEAR(Vector2::SignedAngle(Vector2::right, Vector2::up), 90.0f, 1e-4f);
  EXPECT_NEAR(Vector2::SignedAngle(Vector2::up, Vector2::right), -90.0f, 1e-4f);
  EXPECT_EQ(Vector2::Perpendicular({1, 0}), (Vector2{0, 1}));
  EXPECT_EQ(Vector2::Reflect({1, -1}, Vector2::up), (Vector2{1, 1}));
  // The product of two vectors works per component; it is not a dot product.
  EXPECT_EQ((Vector2{2, 3}) * (Vector2{4, 5}), (Vector2{8, 15}));
  EXPECT_EQ((Vector2{0.5f, -1}).ToString(), "(0.50, -1.00)");
  Vector2 v;
  EXPECT_THROW(v[2], std::out_of_range);
}

TEST(VectorTypesTest, IntegerVectorsRoundHalvesToEven) {
  // Ties go to the even neighbour, so 2.5 and 3.5 become 2 and 4, not 3 and 4.
  EXPECT_EQ(Vector3Int::RoundToInt({2.5f, 3.5f, -2.5f}), (Vector3Int{2, 4, -2}));
  // Floor and ceiling follow the number line, not the magnitude: -3.5 goes down to -4 and up to
  // -3.
  EXPECT_EQ(Vector3Int::FloorToInt({2.5f, -3.5f, 0}), (Vector3Int{2, -4, 0}));
  EXPECT_EQ(Vector3Int::CeilToInt({2.5f, -3.5f, 0}), (Vector3Int{3, -3, 0}));
  EXPECT_EQ(Vector2Int::RoundToInt({0.5f, 1.5f}), (Vector2Int{0, 2}));
  Vector3Int c{5, -5, 1};
  // Each component is limited on its own, in place: 5 drops to 3, -5 rises to 0 and 1 stays.
  c.Clamp({0, 0, 0}, {3, 3, 3});
  EXPECT_EQ(c, (Vector3Int{3, 0, 1}));
  EXPECT_EQ((Vector3Int{1, 2, 3}).ToString(), "(1, 2, 3)");
  EXPECT_EQ((Vector2Int{-1, 2}).ToString(), "(-1, 2)");
  EXPECT_FLOAT_EQ(Vector2Int::Distance({0, 0}, {3, 4}), 5.0f);
  // Integer division truncates towards zero, so -7 / 2 is -3, unlike FloorToInt, which would take
  // -3.5 to -4.
  EXPECT_EQ((Vector3Int{7, -7, 8}) / 2, (Vector3Int{3, -3, 4}));
  Vector3Int i;
  EXPECT_THROW(i[-1], std::out_of_range);
}

TEST(VectorTypesTest, StreamsWriteShortestRoundTripText) {
  std::ostringstream os;
  // Streaming differs from ToString: no fixed two decimals, so 0.1 is not padded to 0.10, and
  // large values switch to an exponent with a capital E.
  os << Vector3{0.1f, 1, -2} << ' ' << Vector2Int{3, -4} << ' ' << Vector4{1e20f, 0, 0, 0.5f};
  EXPECT_EQ(os.str(), "(0.1, 1, -2) (3, -4) (1E+20, 0, 0, 0.5)");
}

}  // namespace
}  // namespace engine
