/*
 * Pins the kit's generated geometry to numbers worked out by hand: how many points there are,
 * where selected ones lie and which way the triangles wind. The builders are called directly, the
 * round ones with 30 segments, which makes 12 degrees a step. The last test instead sends outlines
 * through a real batch and reads the transformed points back from the GL call log, so it alone
 * uses the fixture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/viewport/gldraw/GlDrawBatch.h"
#include "app/viewport/gldraw/GlDrawPrimitives.h"
#include "app/viewport/gldraw/GlDrawState.h"
#include "app/viewport/gldraw/GlShapeMeshes.h"
#include "app/viewport/gldraw/GlShapeOutlines.h"
#include "tests/app/viewport/GlDrawTestSupport.h"

namespace appweave {
namespace {

using engine::Mesh;
using engine::Quaternion;
using engine::Vector3;

constexpr float kTol = 1e-5f;
constexpr float kDeg = 0.01745329f;

void ExpectNear(Vector3 got, Vector3 want, const std::string& what) {
  test_support::ExpectNear(got, want, kTol, what);
}

TEST(GlShapeGeometryTest, MeshesAndOutlinesHaveTheirCountsAtThirtySegments) {
  struct MeshCase {
    const char* name;
    engine::Ref<Mesh> mesh;
    int vertices;
    size_t triangles;
  };
  // The round meshes store their closing rim vertex twice, so 30 segments take 31 rim vertices:
  // the disc adds a centre (32), the cone an apex and a base centre (33). The pyramid and the bone
  // have three vertices per triangle: 6 × 3 = 18 and 8 × 3 = 24.
  const MeshCase meshes[] = {
      {"disc", GlBuildDiscMesh(30), 32, 30},
      {"cone", GlBuildConeMesh(30), 33, 60},
      {"pyramid", GlBuildPyramidMesh(), 18, 6},
      {"bone", GlBuildBoneMesh(), 24, 8},
  };
  for (const MeshCase& c : meshes) {
    EXPECT_EQ(c.mesh->vertexCount(), c.vertices) << c.name;
    EXPECT_EQ(c.mesh->triangles().size(), 3 * c.triangles) << c.name;
  }
  EXPECT_TRUE(GlBuildDiscMesh(30)->normals().empty());  // the disc is not lit
  EXPECT_EQ(GlBuildConeMesh(30)->normals().size(), 33u);

  struct OutlineCase {
    const char* name;
    std::vector<Vector3> points;
    size_t count;
  };
  // Outlines are point pairs, two per line segment, so a 30-segment circle has 60 points and the
  // cube's 12 edges have 24. The capsule's 132 are 62 for each half and 8 for its four side lines.
  const OutlineCase outlines[] = {
      {"circle", GlBuildCircleOutline(30), 60},   {"quad", GlBuildQuadOutline(), 8},
      {"cube", GlBuildCubeOutline(), 24},         {"sphere", GlBuildSphereOutline(30), 180},
      {"cylinder", GlBuildCylinderOutline(30), 128}, {"capsule", GlBuildCapsuleOutline(30), 132},
      {"cone", GlBuildConeOutline(30), 68},       {"pyramid", GlBuildPyramidOutline(), 16},
      {"bone", GlBuildBoneOutline(), 24},
  };
  for (const OutlineCase& c : outlines) EXPECT_EQ(c.points.size(), c.count) << c.name;
}

TEST(GlShapeGeometryTest, TheDiscFansFromItsCentreTurningTowardMinusXAndFacesMinusZ) {
  const engine::Ref<Mesh> disc = GlBuildDiscMesh(30);
  const auto& v = disc->vertices();
  const std::vector<int32_t> tris = disc->triangles();
  EXPECT_EQ((std::vector<int32_t>(tris.begin(), tris.begin() + 6)), (std::vector<int32_t>{1, 0, 2, 2, 0, 3}));
  ExpectNear(v[0], Vector3(0, 0, 0), "centre");
  ExpectNear(v[1], Vector3(0, 0.5f, 0), "first rim vertex");
  ExpectNear(v[2], Vector3(-0.5f * std::sin(12 * kDeg), 0.5f * std::cos(12 * kDeg), 0), "second rim vertex");
  ExpectNear(v[31], v[1], "the last repeats the first");
  // Clockwise seen from −Z: the face normal (b − a) × (c − a) points to −Z for every triangle.
  for (size_t t = 0; t < tris.size(); t += 3) {
    // The first triangle, 1-0-2, has the edges (0, -0.5, 0) and about (-0.104, -0.011, 0), which
    // gives a z of about -0.052.
    const Vector3 n = Vector3::Cross(v[tris[t + 1]] - v[tris[t]], v[tris[t + 2]] - v[tris[t]]);
    EXPECT_LT(n.z, 0.0f) << "triangle " << t / 3;
  }
}

TEST(GlShapeGeometryTest, EveryTriangleOfTheSolidKitMeshesFacesOutward) {
  struct Case {
    const char* name;
    engine::Ref<Mesh> mesh;
    Vector3 inside;
  };
  // Each reference point must lie strictly within its solid, on the inner side of all its faces,
  // or the sign test below would reject a correctly wound face.
  const Case cases[] = {
      {"cone", GlBuildConeMesh(30), Vector3(0, 0.3f, 0)},
      {"pyramid", GlBuildPyramidMesh(), Vector3(0, 0.3f, 0)},
      {"bone", GlBuildBoneMesh(), Vector3(0, 0, 0.3f)},
  };
  for (const Case& c : cases) {
    const auto& v = c.mesh->vertices();
    const std::vector<int32_t> tris = c.mesh->triangles();
    for (size_t t = 0; t < tris.size(); t += 3) {
      const Vector3 a = v[tris[t]], b = v[tris[t + 1]], d = v[tris[t + 2]];
      const Vector3 n = Vector3::Cross(b - a, d - a);
      const Vector3 centroid = (a + b + d) / 3.0f;
      // A normal that agrees with the direction from the inner point to the face points outward.
      // Requiring more than zero also fails a triangle without area, whose normal is zero.
      EXPECT_GT(Vector3::Dot(n, centroid - c.inside), 0.0f) << c.name << " triangle " << t / 3;
    }
  }
}

TEST(GlShapeGeometryTest, TheConeRimTurnsFromPlusZTowardPlusXAroundItsApex) {
  const engine::Ref<Mesh> cone = GlBuildConeMesh(30);
  const auto& v = cone->vertices();
  ExpectNear(v[0], Vector3(0, 1, 0), "apex");
  ExpectNear(v[1], Vector3(0, 0, 0), "base centre");
  ExpectNear(v[2], Vector3(0, 0, 0.5f), "first rim vertex");
  ExpectNear(v[3], Vector3(0.5f * std::sin(12 * kDeg), 0, 0.5f * std::cos(12 * kDeg)), "second rim vertex");
  const std::vector<int32_t> tris = cone->triangles();
  EXPECT_EQ((std::vector<int32_t>(tris.begin(), tris.begin() + 6)), (std::vector<int32_t>{2, 1, 3, 2, 3, 0}));
}

TEST(GlShapeGeometryTest, TheCapsuleArcsGoOneStepPastTheQuarterCircle) {
  const std::vector<Vector3> capsule = GlBuildCapsuleOutline(30);
  const auto upperXY = [](float deg) {
    return Vector3(-0.5f * std::sin(deg * kDeg), 0.5f * std::cos(deg * kDeg) + 0.5f, 0);
  };
  // Upper XY arc: 16 segments from −96° to 96°.
  ExpectNear(capsule[0], upperXY(-96), "arc start");
  // Steps of 12 degrees do not land on 90, so the arc ends at 96, where y is about 0.448, a little
  // below the half circle's lowest 0.5.
  ExpectNear(capsule[31], upperXY(96), "arc end");
  // Its YZ half circle: 15 segments from 180° to 360°, all at y >= 0.5.
  const auto upperYZ = [](float deg) {
    return Vector3(0, -0.5f * std::sin(deg * kDeg) + 0.5f, 0.5f * std::cos(deg * kDeg));
  };
  ExpectNear(capsule[32], upperYZ(180), "half circle start");
  ExpectNear(capsule[61], upperYZ(360), "half circle end");
  // The tolerance absorbs rounding: in floats the sine of 180 degrees does not come out as exactly
  // zero.
  for (size_t i = 32; i < 62; ++i) EXPECT_GE(capsule[i].y, 0.5f - kTol) << i;
  // The lower half mirrors the upper one through the origin in y.
  ExpectNear(capsule[62], Vector3(0.5f * std::sin(-96 * kDeg), -0.5f * std::cos(-96 * kDeg) - 0.5f, 0), "lower arc");
  ExpectNear(capsule[124], Vector3(0, -0.5f, -0.5f), "first side line");
  ExpectNear(capsule[131], Vector3(0.5f, 0.5f, 0), "last side line");
}

TEST(GlShapeGeometryTest, TheBoneIsWidestAtItsWaistAndMeetsItsAxisOnlyAtItsEnds) {
  const std::vector<Vector3> bone = GlBuildBoneOutline();
  const float a = 1.0f / 7.0f;
  float widest = 0.0f;
  for (const Vector3& p : bone) {
    const float half = std::fmax(std::fabs(p.x), std::fabs(p.y));
    if (half > widest) widest = half;
    // A point counts as on the axis only when x and y are exactly zero; all others must lie at the
    // waist, z = 0.2.
    if (half == 0.0f) {
      EXPECT_TRUE(p.z == 0.0f || p.z == 1.0f) << p.z;
    } else {
      EXPECT_NEAR(p.z, 0.2f, kTol);
    }
  }
  EXPECT_NEAR(widest, a, kTol);
  EXPECT_EQ(a, 0.14285715f);
}

class GlDrawLineListTest : public test_support::GlDrawFixture {};

TEST_F(GlDrawLineListTest, PlacesEachPointByScaleThenRotationThenPosition) {
  GlDrawBegin();
  // The outline is read after GlDrawBegin because the fixture left a fresh record, whose geometry
  // the batch builds.
  GlDrawLineList(GlDrawState::Instance().QuadOutline, Vector3(1, 2, 3), Quaternion::identity, Vector3(2, 4, 1),
                 engine::Color(1, 1, 1, 1));
  // Unequal scales expose a wrong order: (1, 0, 0) scales to (3, 0, 0) and turns to (0, 0, -3),
  // while turning first would give (0, 0, -2).
  GlDrawLineList(std::vector<Vector3>{{1, 0, 0}, {0, 0, 1}}, Vector3(0, 0, 0), Quaternion::Euler(0, 90, 0),
                 Vector3(3, 1, 2), engine::Color(1, 1, 1, 1));
  GlDrawEnd();
  const std::vector<Vector3> v = Vertices();
  // Stops the test on a mismatch, since the loop below indexes ten points: 8 from the quad and 2
  // from the second list.
  ASSERT_EQ(v.size(), 10u);
  const Vector3 want[10] = {{0, 0, 3}, {2, 0, 3}, {2, 0, 3}, {2, 4, 3}, {2, 4, 3},
                            {0, 4, 3}, {0, 4, 3}, {0, 0, 3}, {0, 0, -3}, {2, 0, 0}};
  for (size_t i = 0; i < 10; ++i) ExpectNear(v[i], want[i], "vertex " + std::to_string(i));
  EXPECT_EQ(Count(engine::GLCall::Kind::Begin), 1);  // one line primitive for both lists
}

}  // namespace
}  // namespace appweave
