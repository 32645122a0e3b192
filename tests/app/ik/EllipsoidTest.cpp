/*
 * Checks an ellipsoid given by three radii and a placement matrix, with an implicit value that is
 * -1 at the centre, 0 on the surface and positive outside. Several methods take an axis index and
 * treat the surface as a height along that axis over the plane of the other two, with a flag for
 * the upper or lower half. On top of this, ThroughPoint refits one radius so that the surface
 * meets a point, and FindFieldCrossing walks a line over the surface until another field becomes
 * zero.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "app/ik/Ellipsoid.h"
#include "platform/engine/base/EngineException.h"
#include "tests/fixtures/AvatarTestSupport.h"

namespace appweave {
namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;
using test_support::Near;

// This bounds the implicit value, which has no unit; the next constant bounds distances between
// points.
constexpr float kSurface = 1e-4f;  // implicit value at a surface point
constexpr float kMetres = 1e-4f;

// A field whose zero set is the plane y = level (negative below).
class HeightField final : public IPointField {
 public:
  explicit HeightField(float level) : level_(level) {}
  float Evaluate(Vector3 p) const override { return p.y - level_; }

 private:
  float level_;
};

// Moves and rotates the ellipsoid but keeps the scale at one, so distances in local space equal
// those in world space. Tests can therefore choose points locally and compare lengths in the
// world.
Ellipsoid Placed(Vector3 radii) {
  const Matrix4x4 m = Matrix4x4::TRS({0.3f, -0.2f, 0.5f}, Quaternion::Euler(10, 35, -20), Vector3::one);
  return Ellipsoid(std::make_shared<EllipsoidRadii>(radii.x, radii.y, radii.z), m);
}

TEST(Ellipsoid, ClosestPointOfTheCentreIsTheShortestSemiAxisEnd) {
  const Ellipsoid e = Placed({2.0f, 1.0f, 3.0f});
  // The +y and -y ends are equally near, both 1 away against 2 and 3 on the other axes. The
  // expected point fixes the choice to the positive end.
  EXPECT_TRUE(Near(e.ClosestPoint(e.Center()), e.LocalToWorld().MultiplyPoint3x4({0.0f, 1.0f, 0.0f}), kMetres));
}

TEST(Ellipsoid, ClosestPointLiesOnTheSurfaceAndIsNearest) {
  const Ellipsoid e = Placed({0.5f, 0.3f, 0.8f});
  // The first and third points lie outside and the second inside, so the search is tried from both
  // sides of the surface.
  for (const Vector3 local : {Vector3(1.0f, 0.4f, -0.2f), Vector3(0.1f, 0.05f, 0.2f), Vector3(-0.3f, -0.6f, 1.2f)}) {
    const Vector3 p = e.LocalToWorld().MultiplyPoint3x4(local);
    const Vector3 c = e.ClosestPoint(p);
    EXPECT_NEAR(e.Evaluate(c), 0.0f, kSurface);
    // No surface sample is nearer (coarse latitude-longitude grid).
    const float best = (c - p).magnitude();
    for (int i = 0; i <= 40; ++i) {
      for (int j = 0; j < 80; ++j) {
        const float theta = 3.1415927f * static_cast<float>(i) / 40.0f;
        const float phi = 6.2831855f * static_cast<float>(j) / 80.0f;
        const Vector3 s{0.5f * std::sin(theta) * std::cos(phi), 0.3f * std::cos(theta),
                        0.8f * std::sin(theta) * std::sin(phi)};
        // A grid sample can be no closer than the true nearest point, so the 1e-3 only has to
        // absorb rounding.
        EXPECT_GE((e.LocalToWorld().MultiplyPoint3x4(s) - p).magnitude(), best - 1e-3f);
      }
    }
  }
}

TEST(Ellipsoid, ContainmentAndImplicitValue) {
  const Ellipsoid e = Placed({0.5f, 0.3f, 0.8f});
  EXPECT_TRUE(e.Contains(e.Center()));
  EXPECT_FALSE(e.Contains(e.LocalToWorld().MultiplyPoint3x4({0.0f, 0.31f, 0.0f})));
  EXPECT_NEAR(e.Evaluate(e.LocalToWorld().MultiplyPoint3x4({0.5f, 0.0f, 0.0f})), 0.0f, kSurface);
  EXPECT_NEAR(Ellipsoid::ImplicitValue(e, e.Center()), -1.0f, kSurface);
}

TEST(Ellipsoid, SurfacePointOutsideTheInPlaneEllipseHasNoHeight) {
  const Ellipsoid e(std::make_shared<EllipsoidRadii>(1.0f, 2.0f, 1.0f), Matrix4x4::identity);
  EXPECT_TRUE(Near(e.SurfacePoint(1, true, {0.0f, 5.0f, 0.0f}), {0.0f, 2.0f, 0.0f}));
  // The point's own y of 5 is ignored and replaced by the surface height: 2 * sqrt(1 - 0.36) =
  // 1.6, negative for the lower half.
  EXPECT_TRUE(Near(e.SurfacePoint(1, false, {0.6f, 5.0f, 0.0f}), {0.6f, -1.6f, 0.0f}));
  // At x = 3 the square root would be taken of 1 - 9. The height becomes 0 instead of NaN, and x
  // stays as given, so this result is not on the surface.
  EXPECT_TRUE(Near(e.SurfacePoint(1, true, {3.0f, 5.0f, 0.0f}), {3.0f, 0.0f, 0.0f}));
  EXPECT_TRUE(Near(e.SurfacePointAlongLine(1, true, {0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 0.6f), {0.6f, 1.6f, 0.0f}));
}

TEST(Ellipsoid, BadAxisIsAnArgumentErrorOrFalse) {
  const Ellipsoid e(std::make_shared<EllipsoidRadii>(1.0f, 1.0f, 1.0f), Matrix4x4::identity);
  EXPECT_THROW(e.SurfacePoint(3, true, Vector3::zero), engine::ArgumentException);
  EXPECT_THROW(e.LineParameter(-1, Vector3::zero, Vector3::right, Vector3::one), engine::ArgumentException);
  EXPECT_THROW(Ellipsoid::ThroughPoint(&e, 5, Vector3::one), engine::ArgumentException);
  const HeightField field(0.0f);
  // Starts away from 0 so that the later check shows the crossing is reset even when the call
  // fails early.
  float crossing = 1.0f;
  float exit = 1.0f;
  Vector3 point;
  EXPECT_FALSE(e.FindFieldCrossing(&field, 3, true, crossing, exit, Vector3::zero, Vector3::right, point));
  EXPECT_FALSE(e.FindFieldCrossing(nullptr, 1, true, crossing, exit, Vector3::zero, Vector3::right, point));
  EXPECT_EQ(crossing, 0.0f);
  // The component helpers do not throw on a bad axis: reading gives 0 and writing leaves the
  // vector unchanged.
  EXPECT_FLOAT_EQ(Ellipsoid::AxisComponent(7, {1.0f, 2.0f, 3.0f}), 0.0f);
  Vector3 v{1.0f, 2.0f, 3.0f};
  Ellipsoid::SetAxisComponent(7, v, 9.0f);
  EXPECT_TRUE(Near(v, {1.0f, 2.0f, 3.0f}));
  EXPECT_TRUE(Near(Ellipsoid::WithAxisComponent(2, v, 9.0f), {1.0f, 2.0f, 9.0f}));
}

TEST(Ellipsoid, ThroughPointFitsTheAxisRadius) {
  const Ellipsoid source = Placed({0.5f, 0.5f, 0.5f});
  const Vector3 inside = source.LocalToWorld().MultiplyPoint3x4({0.2f, 0.1f, -0.1f});
  const std::shared_ptr<Ellipsoid> fitted = Ellipsoid::ThroughPoint(&source, 1, inside);
  ASSERT_TRUE(fitted);
  // The new y radius is 0.1 / sqrt(1 - 0.16 - 0.04), about 0.112, down from 0.5; x and z keep
  // their radii.
  EXPECT_NEAR(fitted->Evaluate(inside), 0.0f, kSurface);
  EXPECT_FLOAT_EQ(fitted->RadiusX(), 0.5f);
  EXPECT_FLOAT_EQ(fitted->RadiusZ(), 0.5f);
  // The allocation-free form writes the same ellipsoid.
  Ellipsoid out(std::make_shared<EllipsoidRadii>(), Matrix4x4::identity);
  // Writes both radii and placement into the target, which is why it can start with the identity
  // matrix.
  Ellipsoid::ThroughPoint(source, 1, inside, out);
  EXPECT_EQ(out.Radii(), fitted->Radii());
  EXPECT_EQ(out.LocalToWorld(), source.LocalToWorld());
  // Outside the in-plane ellipse the source's axis radius is kept.
  const Vector3 wide = source.LocalToWorld().MultiplyPoint3x4({0.6f, 0.1f, 0.0f});
  // At x = 0.6 with radius 0.5 the in-plane sum is already 1.44, so no y radius could make the
  // surface reach the point.
  EXPECT_FLOAT_EQ(Ellipsoid::ThroughPoint(&source, 1, wide)->RadiusY(), 0.5f);
  EXPECT_EQ(Ellipsoid::ThroughPoint(nullptr, 1, wide), nullptr);
}

TEST(Ellipsoid, LineParameterMeasuresAlongTheLargerInPlaneComponent) {
  const Ellipsoid e(std::make_shared<EllipsoidRadii>(1.0f, 1.0f, 1.0f), Matrix4x4::Translate({1.0f, 0.0f, 0.0f}));
  // In the plane across y the line moves 2 along x and 1 along z, so x is used: 1 / 2 = 0.5. Using
  // the larger one avoids dividing by a tiny number, and the y values play no part.
  EXPECT_FLOAT_EQ(e.LineParameter(1, {0.0f, 0.0f, 0.0f}, {2.0f, 5.0f, 1.0f}, {1.0f, 9.0f, 0.0f}), 0.5f);
  // The line runs straight along the axis and has no in-plane component to divide by, so the
  // answer is 0.
  EXPECT_FLOAT_EQ(e.LineParameter(1, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {1.0f, 9.0f, 0.0f}), 0.0f);
}

TEST(Ellipsoid, FieldCrossingAlongTheSurfacePath) {
  // Unit sphere, path over the upper half from the pole along +x: the surface height is
  // sqrt(1 - s^2), which crosses y = 0.6 at s = 0.8.
  const Ellipsoid e(std::make_shared<EllipsoidRadii>(1.0f, 1.0f, 1.0f), Matrix4x4::identity);
  const HeightField field(0.6f);
  float crossing = 0.0f;
  float exit = 0.0f;
  Vector3 point;
  ASSERT_TRUE(e.FindFieldCrossing(&field, 1, true, crossing, exit, Vector3::zero, Vector3::right, point));
  EXPECT_NEAR(crossing, 0.8f, 1e-3f);
  // The exit is where the path leaves the in-plane circle, here at its radius of 1, which bounds
  // the search for a crossing.
  EXPECT_NEAR(exit, 1.0f, 1e-5f);
  EXPECT_NEAR(point.y, 0.6f, 1e-3f);
  // A field that is zero at the path start answers the start.
  const HeightField atStart(1.0f);
  ASSERT_TRUE(e.FindFieldCrossing(&atStart, 1, true, crossing, exit, Vector3::zero, Vector3::right, point));
  EXPECT_EQ(crossing, 0.0f);
  EXPECT_TRUE(Near(point, {0.0f, 1.0f, 0.0f}));
  // No zero on the path.
  const HeightField below(-0.5f);
  // The upper half never drops below y = 0, so the field stays at 0.5 or more along the path and
  // has no zero to find.
  EXPECT_FALSE(e.FindFieldCrossing(&below, 1, true, crossing, exit, Vector3::zero, Vector3::right, point));
  EXPECT_NEAR(exit, 1.0f, 1e-5f) << "the exit is known once the path meets the ellipse";
}

}  // namespace
}  // namespace appweave
