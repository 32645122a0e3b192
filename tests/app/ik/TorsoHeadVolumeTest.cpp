/*
 * Checks the body volume used for distance queries, from its profile up to its drawn outline.
 * Profile rows hold sizes relative to the body; the curve functions interpolate between them, the
 * presets rescale them for a measured body, and the volume multiplies them by its scale to get
 * metres. Distances are signed, negative inside, and the surface coordinates reach length 1 on the
 * surface. The outline tests check that the drawn rings match the volume and that a reused list
 * keeps nothing old.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/ik/ChainPassSet.h"
#include "app/ik/EaseMath.h"
#include "app/ik/ProfileCurves.h"
#include "app/ik/ProfilePresets.h"
#include "app/ik/TorsoHeadVolume.h"
#include "tests/app/ik/PlacementTestSupport.h"
#include "tests/fixtures/AvatarTestSupport.h"

namespace appweave {
namespace {

using engine::Matrix4x4;
using engine::Vector3;
using test_support::HumanoidBody;
using test_support::Near;

constexpr float kTolerance = 1e-5f;  // metres

// The slopes between the rows are 1, 0, 2 and 0.5. An inner tangent is the harmonic mean of its
// two neighbouring slopes, and 0 when one of them is 0. At key 3 that gives 2 / (1/2 + 1/0.5) =
// 0.8, well under the plain average of 1.25, which keeps the curve from overshooting.
TEST(ProfileCurves, InterpolationIsMonotoneAndExtrapolatesTheEndSegment) {
  const std::vector<float> keys{0.0f, 1.0f, 2.0f, 3.0f, 4.0f};
  const std::vector<float> values{0.0f, 1.0f, 1.0f, 3.0f, 3.5f};
  for (size_t i = 0; i < keys.size(); ++i) EXPECT_FLOAT_EQ(ProfileCurves::Interpolate(keys, values, keys[i]), values[i]);
  // Equal neighbours: a flat key, no overshoot anywhere between the rows.
  EXPECT_EQ(ProfileCurves::Tangent(keys, values, 2), 0.0f);
  for (float x = 0.0f; x <= 4.0f; x += 0.01f) {
    const float y = ProfileCurves::Interpolate(keys, values, x);
    // Without the cap, x = 4 would select segment 4 and read values[5], past the end of the array.
    const auto seg = static_cast<size_t>(std::min(std::floor(x), 3.0f));
    EXPECT_GE(y, std::min(values[seg], values[seg + 1]) - 1e-6f) << x;
    EXPECT_LE(y, std::max(values[seg], values[seg + 1]) + 1e-6f) << x;
  }
  EXPECT_LT(ProfileCurves::Interpolate(keys, values, -0.5f), 0.0f) << "the first segment's cubic, not clamped";
  EXPECT_FLOAT_EQ(ProfileCurves::Tangent(keys, values, 3), 2.0f / (1.0f / 2.0f + 1.0f / 0.5f));
}

TEST(ProfileCurves, SmoothMinBlendsOnlyWithinItsWidth) {
  // The inputs differ by 2, more than the width of 0.5, so the plain minimum comes back exactly,
  // in either argument order.
  EXPECT_EQ(ProfileCurves::SmoothMin(1.0f, 3.0f, 0.5f), 1.0f);
  EXPECT_EQ(ProfileCurves::SmoothMin(3.0f, 1.0f, 0.5f), 1.0f);
  // Equal inputs get the deepest blend, a quarter of the width: 0.4 / 4 = 0.1 below the minimum.
  EXPECT_FLOAT_EQ(ProfileCurves::SmoothMin(1.0f, 1.0f, 0.4f), 1.0f - 0.1f);
}

TEST(ProfilePresets, AlternatePresetAndScaledCopies) {
  const auto alternate = ProfilePresets::CreateAlternate();
  EXPECT_EQ(alternate->Row1.Key, 0.4798f);
  EXPECT_EQ(alternate->Row3.BackDepth, 0.1956f);
  EXPECT_EQ(alternate->TopKey, 1.7758f);
  EXPECT_EQ(alternate->Margin, 0.0685f);
  EXPECT_TRUE(ProfileCurveSet{}.Differs(alternate.get()));
  // A default-constructed set holds the same values as the default profile.
  EXPECT_FALSE(ProfileCurveSet{}.Differs(&ProfilePresets::DefaultProfile()));

  ProfileCurveSet set;
  set.Row2.Key = 1.0f;
  set.Row3.Key = 1.5f;
  // Measured body twice the reference length, its extension a quarter of the reference.
  const engine::Vector2 reference = ProfilePresets::ReferenceMeasures;
  // The two measures act on different fields. Twice the length halves the sizes, as they are
  // relative to it. A quarter of the extension stretches the part of a key above 1 by 1 / 0.25 =
  // 4, so Row3 goes from 1.5 to 1 + 0.5 * 4 = 3 and is then capped at 2.
  const auto copy = ProfilePresets::ScaledCopy(set, reference, {2.0f * reference.x, 0.25f * reference.y});
  EXPECT_EQ(copy->Row2.Key, 1.0f) << "a key of exactly 1 stays";
  EXPECT_EQ(copy->Row3.Key, 2.0f) << "stretched 4x from 1: capped at 2";
  EXPECT_EQ(copy->TopKey, 2.0f);
  // Keys below 1 lie on the chain itself and are not stretched.
  EXPECT_EQ(copy->Row1.Key, set.Row1.Key);
  EXPECT_FLOAT_EQ(copy->Row1.HalfWidth, 0.5f * set.Row1.HalfWidth);
  EXPECT_FLOAT_EQ(copy->HeadOffsetUp, 0.5f * set.HeadOffsetUp);
  EXPECT_FLOAT_EQ(copy->Margin, 0.5f * set.Margin);
  // The exponent describes a shape and not a size, so scaling must leave it alone.
  EXPECT_EQ(copy->CrossSectionExponent, set.CrossSectionExponent);
  EXPECT_FALSE(set.Differs(ProfilePresets::ScaledCopy(set, reference, reference).get()));
  // A measured body without length scales nothing and stays finite.
  const auto degenerate = ProfilePresets::ScaledCopy(set, reference, {0.0f, 0.0f});
  for (const float v : degenerate->ToArray()) EXPECT_TRUE(std::isfinite(v));
  // Written over another set, the copy is the same one: nothing of the old values stays.
  ProfileCurveSet over = ProfilePresets::DefaultProfile();
  over.Margin = 9.0f;
  over.CrossSectionExponent = 4.0f;
  ProfilePresets::ScaledCopy(set, reference, {2.0f * reference.x, 0.25f * reference.y}, over);
  EXPECT_FALSE(copy->Differs(&over));
}

class Volume : public ::testing::Test {
 protected:
  test_support::TestBody body_ = HumanoidBody();
  const TorsoHeadVolume& volume() const { return *body_.volume; }
  // Turns the relative sizes of the profile into metres.
  float L() const { return volume().Scale(); }
};

TEST_F(Volume, RadiiFollowTheProfileRows) {
  const ProfileCurveSet& p = *body_.profile;
  const ProfileRadii atRow1 = EaseMath::RadiiAt(volume(), p.Row1.Key);
  EXPECT_FLOAT_EQ(atRow1.HalfWidth, p.Row1.HalfWidth * L());
  EXPECT_FLOAT_EQ(atRow1.Front, p.Row1.FrontDepth * L());
  EXPECT_FLOAT_EQ(atRow1.Back, p.Row1.BackDepth * L());
  // From TopKey upwards the radii stay constant instead of extrapolating, and front and back share
  // the one top depth.
  for (const float t : {p.TopKey, 2.0f, 5.0f}) {
    const ProfileRadii top = EaseMath::RadiiAt(volume(), t);
    EXPECT_FLOAT_EQ(top.HalfWidth, p.TopHalfWidth * L());
    EXPECT_FLOAT_EQ(top.Front, p.TopDepth * L());
    EXPECT_FLOAT_EQ(top.Back, p.TopDepth * L());
  }
  EXPECT_FLOAT_EQ(volume().Get(), p.Margin * L());
}

TEST_F(Volume, AxisAndSurfacePointsOfTheTorso) {
  // On the axis in the middle of the chain: G = 0.
  const Vector3 axis{0.0f, 1.2f, 0.0f};
  const ProfileRadii r = EaseMath::RadiiAt(volume(), 0.5f);
  // On the axis the distance is minus the smallest of the radii, the shortest way out of the cross
  // section.
  EXPECT_NEAR(volume().TorsoDistance(axis), -r.Min(), kTolerance);
  EXPECT_EQ(volume().SurfaceCoordinates(axis), Vector3::zero);
  // On the surface straight ahead and to the side.
  const Vector3 front{0.0f, 1.2f, r.Front};
  EXPECT_NEAR(volume().TorsoDistance(front), 0.0f, kTolerance);
  // DistanceTo counts the margin as part of the body, so a point on the bare surface is already
  // inside by the margin.
  EXPECT_NEAR(volume().DistanceTo(front, VolumeMode::Torso), -body_.profile->Margin * L(), kTolerance);
  EXPECT_TRUE(Near(volume().SurfaceCoordinates(front), {0.0f, 0.0f, 1.0f}, 1e-4f));
  // The point lies on the negative x side, which shows that surface coordinates keep their sign.
  const Vector3 side{-r.HalfWidth, 1.2f, 0.0f};
  EXPECT_NEAR(volume().TorsoDistance(side), 0.0f, kTolerance);
  EXPECT_TRUE(Near(volume().SurfaceCoordinates(side), {-1.0f, 0.0f, 0.0f}, 1e-4f));
  EXPECT_GT(volume().TorsoDistance({0.5f, 1.2f, 0.0f}), 0.0f);
}

TEST_F(Volume, HeadSitsAboveTheChainsEnd) {
  const ProfileCurveSet& p = *body_.profile;
  EXPECT_TRUE(Near(volume().HeadCenter(), {0.0f, 1.62f + p.HeadOffsetUp * L(), p.HeadOffsetForward * L()}));
  const auto radii = volume().HeadRadii();
  // The upward radius is left out of the minimum: the centre is measured with the downward one.
  EXPECT_NEAR(volume().HeadDistance(volume().HeadCenter()), -std::min({radii.Side, radii.Forward, radii.Down}), 1e-6f);
  const Vector3 top = volume().HeadCenter() + Vector3(0.0f, radii.Up, 0.0f);
  EXPECT_NEAR(volume().HeadDistance(top), 0.0f, kTolerance);
  EXPECT_EQ(volume().HeadCoordinates(volume().HeadCenter()), Vector3::zero);
  // The wider tolerance of 0.01 allows the combined distance to differ a little from the plain
  // minimum of the two parts.
  EXPECT_NEAR(volume().BodyDistance(top), std::min(volume().HeadDistance(top), volume().TorsoDistance(top)), 0.01f);
}

TEST_F(Volume, OutlinesCloseTheirRings) {
  const auto outline = volume().TorsoOutline();
  // Three rings come before the 21 body rings, so body ring n is at index 3 + n.
  ASSERT_EQ(outline.size(), 3u + 21u);
  for (const auto& ring : outline) EXPECT_EQ(ring.size(), 32u);
  std::vector<std::vector<Vector3>> polylines{{Vector3::zero}};
  ChainPassSet::BuildSegments(volume(), polylines);
  // The list starts with one line of its own, so the outline begins at index 1: 24 torso rings, 6
  // further closed rings, then 4 lines that are not required to close.
  ASSERT_EQ(polylines.size(), 1u + 24u + 6u + 4u) << "appended, not cleared";
  for (size_t i = 1; i < polylines.size(); ++i) {
    // A ring of 32 points becomes a line of 33 because the first point is repeated to close it.
    ASSERT_EQ(polylines[i].size(), 33u);
    if (i <= 30) {
      EXPECT_TRUE(Near(polylines[i].front(), polylines[i].back(), 1e-5f)) << i;
    }
  }
  // A body ring at parameter 0.5 lies on the torso surface.
  for (const Vector3& p : outline[3 + 5]) EXPECT_NEAR(volume().TorsoDistance(p), 0.0f, 1e-4f);

  // Rebuilt over a longer list of other lines, the list holds exactly the appended outline.
  std::vector<std::vector<Vector3>> rebuilt(40, std::vector<Vector3>(50, Vector3(7.0f, 7.0f, 7.0f)));
  // The old list is larger in both directions, 40 lines of 50 points against 34 of 33, so leftover
  // lines or points would show.
  ChainPassSet::RebuildSegments(volume(), rebuilt);
  ASSERT_EQ(rebuilt.size(), 24u + 6u + 4u);
  for (size_t i = 0; i < rebuilt.size(); ++i) {
    ASSERT_EQ(rebuilt[i].size(), 33u) << i;
    // The offset of one skips the line that was in polylines before the outline was appended.
    for (size_t k = 0; k < 33; ++k) EXPECT_EQ(rebuilt[i][k], polylines[i + 1][k]) << i << " " << k;
  }
  // Asking for a single ring must give the same points as the full outline; point 5 stands for the
  // whole ring.
  for (size_t r = 0; r < outline.size(); ++r) EXPECT_EQ(volume().OutlineRing(static_cast<int>(r))[5], outline[r][5]) << r;
}

// With all radii at zero, any division by a radius would give infinity or NaN. The two points
// cover the torso axis, where the offset from the axis is zero too, and a place near the head.
TEST(VolumeWithoutSize, GivesFiniteDistances) {
  ProfileCurveSet zero;
  for (ProfileKey* row : {&zero.Row0, &zero.Row1, &zero.Row2, &zero.Row3}) row->HalfWidth = row->FrontDepth = row->BackDepth = 0.0f;
  zero.HeadRadiusSide = zero.HeadRadiusForward = zero.HeadRadiusUp = zero.HeadRadiusDown = 0.0f;
  zero.TopHalfWidth = zero.TopDepth = zero.BottomCapRadius = 0.0f;
  const auto body = HumanoidBody();
  const TorsoHeadVolume volume(*body.chain, zero);
  for (const Vector3 p : {Vector3(0.0f, 1.2f, 0.0f), Vector3(0.2f, 1.7f, 0.1f)}) {
    EXPECT_TRUE(std::isfinite(volume.DistanceTo(p, VolumeMode::Torso)));
    EXPECT_TRUE(std::isfinite(volume.DistanceTo(p, VolumeMode::Head)));
    EXPECT_TRUE(std::isfinite(volume.HeadCoordinates(p).magnitude()));
  }
}

}  // namespace
}  // namespace appweave
