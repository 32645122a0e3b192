// The kit's shapes, handles and world-space lines, read back from the GL call log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/viewport/gldraw/GlDrawBatch.h"
#include "app/viewport/gldraw/GlDrawHandles.h"
#include "app/viewport/gldraw/GlDrawLines.h"
#include "app/viewport/gldraw/GlDrawPalette.h"
#include "app/viewport/gldraw/GlDrawShapes.h"
#include "app/viewport/gldraw/GlDrawState.h"
#include "platform/engine/core/Transform.h"
#include "tests/app/viewport/GlDrawTestSupport.h"

namespace appweave {
namespace {

using engine::Color;
using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;

constexpr float kTol = 1e-4f;
constexpr Color kWhite = GlDrawPalette::White;

void ExpectNear(Vector3 got, Vector3 want, const std::string& what) {
  test_support::ExpectNear(got, want, kTol, what);
}

// The size check returns from this helper before the loop can index past the shorter list; the
// calling test itself carries on.
void ExpectVertices(const std::vector<Vector3>& got, const std::vector<Vector3>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) ExpectNear(got[i], want[i], "vertex " + std::to_string(i));
}

// A batch is already open when a test starts. The camera's pose is taken when a batch begins, so
// tests that move the camera end this batch and begin another.
class GlDrawShapesTest : public test_support::GlDrawInBatchFixture {};

TEST_F(GlDrawShapesTest, SizeArgumentsBecomeTheScaleOfTheUnitShape) {
  // An off-centre position and a turn are used so that a mistake in either shows up in the
  // matrices, not just one in the scale.
  const Vector3 at(1, 2, 3);
  const Quaternion r = Quaternion::Euler(0, 30, 0);
  GlDrawCylinder(at, r, 0.5f, 1.0f, kWhite);
  GlDrawCone(at, r, 0.75f, 1.0f, kWhite);
  GlDrawBone(at, r, 4.0f, 2.5f, kWhite);
  GlDrawSphere(at, r, 0.0f, kWhite);
  GlDrawQuad(at, r, 2.0f, 3.0f, kWhite);
  GlDrawCube(at, r, Vector3(1, 2, 3), kWhite);
  GlDrawPyramid(at, r, 2.0f, 5.0f, kWhite);
  GlDrawCapsule(at, r, 1.0f, 4.0f, kWhite);
  GlDrawSphere(at, r, 0.5f, 1.0f, kWhite);
  // The scales depend on the unit meshes. Cylinder and capsule are 2 high, so lengths 1 and 4
  // become 0.5 and 2. Cone and pyramid are 1 high and keep theirs, and the bone's length goes to
  // z.
  const std::vector<Vector3> scales = {{0.5f, 0.5f, 0.5f}, {0.75f, 1, 0.75f}, {4, 4, 2.5f}, {0, 0, 0}, {2, 3, 1},
                                       {1, 2, 3},           {2, 5, 2},         {1, 2, 1},    {0.5f, 1, 0.5f}};
  const std::vector<Matrix4x4> matrices = MeshMatrices();
  ASSERT_EQ(matrices.size(), scales.size());
  for (size_t i = 0; i < scales.size(); ++i) {
    const Matrix4x4 want = Matrix4x4::TRS(at, r, scales[i]);
    for (int e = 0; e < 16; ++e) EXPECT_NEAR(matrices[i][e], want[e], kTol) << "shape " << i << " element " << e;
  }
  // The cone's base lies at the position and its apex 1 along the rotated Y axis.
  ExpectNear(matrices[1].MultiplyPoint3x4(Vector3(0, 1, 0)), at + r * Vector3(0, 1, 0), "cone apex");
  // The zero sphere collapses to the position.
  ExpectNear(matrices[3].MultiplyPoint3x4(Vector3(0.5f, 0.5f, 0.5f)), at, "zero sphere");
}

TEST_F(GlDrawShapesTest, TheBoneOutlineSpansItsLengthAndIsWidestAtAFifthOfIt) {
  // The width 4 scales an outline that is 2/7 across, giving 8/7. The length 2.5 puts the widest
  // point at 0.2 × 2.5 = 0.5.
  GlDrawBoneOutline(Vector3::zero, Quaternion::identity, 4.0f, 2.5f, kWhite);
  float maxZ = 0.0f, widest = 0.0f, widestAt = 0.0f;
  for (const Vector3& p : Vertices()) {
    maxZ = std::max(maxZ, p.z);
    // The strict comparison keeps the z of the first point at the greatest width.
    if (std::fabs(p.x) > widest) widest = std::fabs(p.x), widestAt = p.z;
  }
  EXPECT_NEAR(maxZ, 2.5f, kTol);
  EXPECT_NEAR(2 * widest, 8.0f / 7.0f, kTol);
  EXPECT_NEAR(widestAt, 0.5f, kTol);
}

TEST_F(GlDrawShapesTest, TheOutlinedFormDrawsTheFillThenItsEdgesOverIt) {
  GlDrawQuadOutlined(Vector3(0, 0, 5), Quaternion::identity, 2.0f, 2.0f, GlDrawPalette::DarkGrey, kWhite);
  // No End comes before the mesh because nothing is open then, and none closes the trace because
  // the fixture's batch is still running.
  EXPECT_EQ(Trace(),
            "SetPass:GlDrawSolid DrawMesh:Quad End SetPass:GlDrawLine Begin:1 Color Vertex Vertex Vertex Vertex "
            "Vertex Vertex Vertex Vertex");
  // Drawing the edges leaves the solid material's colour as the fill set it.
  EXPECT_EQ(GlDrawState::Instance().SolidMaterial->color(), GlDrawPalette::DarkGrey);
  ExpectNear(Vertices()[0], Vector3(-1, -1, 5), "first corner");
}

TEST_F(GlDrawShapesTest, ARibbonFacesTheCameraAndTapersFromStartToEndWidth) {
  // Seen along z, a ribbon along x spreads in y. Its end pair comes first: zero width puts both
  // vertices on (1, 0, 0), then the start follows at ±0.5.
  GlDrawRibbon(Vector3(0, 0, 0), Vector3(1, 0, 0), 1.0f, 0.0f, kWhite);
  // With both ends equal there is no side to spread towards, so the width of 1 has no effect and
  // the corners stay finite.
  GlDrawRibbon(Vector3(2, 2, 2), Vector3(2, 2, 2), 1.0f, 1.0f, kWhite);  // no direction: one point
  ExpectVertices(Vertices(), {{1, 0, 0}, {1, 0, 0}, {0, -0.5f, 0}, {0, 0.5f, 0},
                              {2, 2, 2}, {2, 2, 2}, {2, 2, 2}, {2, 2, 2}});
  // Both ribbons go into one quad primitive, as lines in a row do.
  EXPECT_EQ(Count(engine::GLCall::Kind::Begin), 1);
  EXPECT_EQ(engine::GL::callLog()[2].mode, 7);  // quads
}

TEST_F(GlDrawShapesTest, AGridDrawsItsLinesAlongZThenAlongX) {
  // Counts are cells, so there is one more line than cells: 3 along z and 4 along x. Two cells of
  // 1 and three of 2 centre on the origin as x ±1 and z ±3.
  GlDrawGrid(Vector3::zero, Quaternion::identity, 2, 3, 1.0f, 2.0f, kWhite);
  ExpectVertices(Vertices(), {{-1, 0, -3}, {-1, 0, 3}, {0, 0, -3}, {0, 0, 3}, {1, 0, -3}, {1, 0, 3},
                              {-1, 0, -3}, {1, 0, -3}, {-1, 0, -1}, {1, 0, -1}, {-1, 0, 1}, {1, 0, 1},
                              {-1, 0, 3}, {1, 0, 3}});
  engine::GL::ClearCallLog();
  // A count of -1 gives -1 + 1 = 0 lines, and 0 gives one. The half width of -0.5 turns that line
  // round, so it starts at +0.5.
  GlDrawGrid(Vector3::zero, Quaternion::identity, -1, 0, 1.0f, 2.0f, kWhite);
  // No line along Z; the one line of count 0 along X, as wide as −1 cell.
  ExpectVertices(Vertices(), {{0.5f, 0, 0}, {-0.5f, 0, 0}});
}

TEST_F(GlDrawShapesTest, AxisArrowsReachTheSizeWithAShaftAndACone) {
  // For size 2 the shafts stop at 1.6, and the cones cover the remaining 0.4.
  GlDrawAxisArrows(Vector3::zero, Quaternion::identity, 2.0f);
  ExpectVertices(Vertices(), {{0, 0, 0}, {1.6f, 0, 0}, {0, 0, 0}, {0, 1.6f, 0}, {0, 0, 0}, {0, 0, 1.6f}});
  const std::vector<Matrix4x4> cones = MeshMatrices();
  ASSERT_EQ(cones.size(), 3u);
  const Vector3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int i = 0; i < 3; ++i) {
    ExpectNear(cones[i].MultiplyPoint3x4(Vector3(0, 0, 0)), axes[i] * 1.6f, "cone base");
    // The unit cone stands on its base at y = 0 with its apex at y = 1, so these two points show
    // where it starts and which way it points.
    ExpectNear(cones[i].MultiplyPoint3x4(Vector3(0, 1, 0)), axes[i] * 2.0f, "cone apex");
    // The base is 0.3 across.
    const Vector3 rim = cones[i].MultiplyPoint3x4(Vector3(0.5f, 0, 0)) - cones[i].MultiplyPoint3x4(Vector3(-0.5f, 0, 0));
    EXPECT_NEAR(rim.magnitude(), 0.3f, kTol);
  }
  // Red, green, blue: each shaft opens its own line primitive after the previous cone.
  EXPECT_EQ(Count(engine::GLCall::Kind::Begin), 3);
  std::vector<Color> colors;
  for (const auto& c : engine::GL::callLog()) {
    if (c.kind == engine::GLCall::Kind::Color) colors.push_back(c.color);
  }
  EXPECT_EQ(colors, (std::vector<Color>{GlDrawPalette::Red, GlDrawPalette::Green, GlDrawPalette::Blue}));
}

TEST_F(GlDrawShapesTest, ScaleHandlesEndInCubesOfAFixedEdge) {
  // The shafts stop at 1.7. The cubes, 0.15 along each edge and centred on 1.85, reach from 1.775
  // to 1.925.
  GlDrawScaleHandles(Vector3::zero, Quaternion::identity, 2.0f);
  ExpectVertices(Vertices(), {{0, 0, 0}, {1.7f, 0, 0}, {0, 0, 0}, {0, 1.7f, 0}, {0, 0, 0}, {0, 0, 1.7f}});
  const std::vector<Matrix4x4> cubes = MeshMatrices();
  ASSERT_EQ(cubes.size(), 3u);
  const Vector3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int i = 0; i < 3; ++i) {
    ExpectNear(cubes[i].MultiplyPoint3x4(Vector3::zero), axes[i] * 1.85f, "cube centre");
    // Transforming (1, 1, 1) as a direction leaves the position out, so the result is the edge
    // length along the three axes.
    ExpectNear(cubes[i].MultiplyVector(Vector3::one), Vector3::one * 0.15f, "cube edge");
  }
}

TEST_F(GlDrawShapesTest, RotationRingsCircleTheLocalAxesEachInItsOwnPrimitive) {
  GlDrawRotationRings(Vector3::zero, Quaternion::identity, 1.0f);
  const std::vector<Vector3> v = Vertices();
  // Three rings of 30 segments with two vertices each: 3 × 30 × 2 = 180, in blocks of 60.
  ASSERT_EQ(v.size(), 180u);
  EXPECT_EQ(Count(engine::GLCall::Kind::Begin), 3);
  // The last ring closes its primitive too, although the batch stays open, so whatever is drawn
  // next has to begin a new one.
  EXPECT_EQ(GlDrawState::Instance().CurrentMode, GlDrawMode::None);
  for (size_t i = 0; i < 60; ++i) {
    EXPECT_NEAR(v[i].x, 0.0f, kTol);          // red, around X
    EXPECT_NEAR(v[60 + i].y, 0.0f, kTol);     // green, around Y
    EXPECT_NEAR(v[120 + i].z, 0.0f, kTol);    // blue, around Z
    EXPECT_NEAR(v[i].magnitude(), 0.5f, kTol);  // diameter 1
  }
}

TEST_F(GlDrawShapesTest, ATriangleEmitsItsSecondVertexFirst) {
  // Swapping the first two corners reverses the winding of the triangle, which matters where faces
  // are culled by orientation.
  GlDrawTriangle(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), kWhite);
  ExpectVertices(Vertices(), {{1, 0, 0}, {0, 0, 0}, {0, 1, 0}});
  EXPECT_EQ(engine::GL::callLog()[2].mode, 4);
}

TEST_F(GlDrawShapesTest, FlatDiscsAndEllipsesTakeTheirRotationAndSize) {
  // A quarter turn about x takes the disc's local y to z: half of the size 4 moves the top of the
  // rim from z = 3 to z = 5.
  GlDrawMeshShape(Vector3(2, 0, 3), Quaternion::Euler(90, 0, 0), 4.0f, kWhite);
  // An ellipse takes no rotation argument; it uses the batch camera's.
  GlDrawEllipse(Vector3::zero, 2.0f, 1.0f, kWhite);  // facing the camera (identity)
  const std::vector<Matrix4x4> m = MeshMatrices();
  ASSERT_EQ(m.size(), 2u);
  // The disc's rim lies in y = 0 around (2, 0, 3), 4 across.
  ExpectNear(m[0].MultiplyPoint3x4(Vector3(0, 0.5f, 0)), Vector3(2, 0, 5), "rim top");
  ExpectNear(m[0].MultiplyPoint3x4(Vector3(0.5f, 0, 0)), Vector3(4, 0, 3), "rim side");
  // Width and height become the x and y scale, while the flat z axis keeps 1.
  ExpectNear(m[1].MultiplyVector(Vector3::one), Vector3(2, 1, 1), "ellipse scale");
}

TEST_F(GlDrawShapesTest, ACameraFacingDiscTurnsWithTheBatchCamera) {
  // The kit uses the pose stored at GlDrawBegin, so turning the camera inside the open batch would
  // have no effect.
  GlDrawEnd();
  camera_->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
  GlDrawBegin();
  engine::GL::ClearCallLog();
  GlDrawDiscOutlined(Vector3::zero, 2.0f, GlDrawPalette::Grey, kWhite);
  EXPECT_EQ(Count(engine::GLCall::Kind::DrawMeshNow), 1);
  EXPECT_EQ(Count(engine::GLCall::Kind::Begin), 1);
  const std::vector<Vector3> v = Vertices();
  ASSERT_EQ(v.size(), 60u);  // 30 segments in one line primitive
  for (const Vector3& p : v) EXPECT_NEAR(p.x, 0.0f, kTol);  // in the camera's image plane (YZ)
  // The disc's radius is 1, and a quarter turn about y takes local x to -z.
  ExpectNear(MeshMatrices()[0].MultiplyPoint3x4(Vector3(0.5f, 0, 0)), Vector3(0, 0, -1), "disc turned");
}

TEST_F(GlDrawShapesTest, AnArrowIsAShaftRibbonAndAHeadTaperingToItsEnd) {
  // Seen from the side, so that the ribbons lie across the line of sight.
  GlDrawEnd();
  // Viewed along its own direction, a ribbon would have no side to spread towards, so the camera
  // has to leave the z axis.
  camera_->transform()->SetPosition(Vector3(-10, 0, 4));
  GlDrawBegin();
  engine::GL::ClearCallLog();
  // The shaft takes 0.8 of the length 10, so the head starts at z = 8.
  GlDrawArrow(Vector3(0, 0, 0), Vector3(0, 0, 10), 0.8f, 0.1f, 0.4f, kWhite);
  const std::vector<Vector3> v = Vertices();
  // Shaft and head are one ribbon of four vertices each, and both give their end pair before their
  // start pair.
  ASSERT_EQ(v.size(), 8u);
  // Shaft from z = 0 to z = 8, 0.1 wide; head from 0.4 wide at z = 8 to a point at z = 10.
  ExpectNear((v[0] + v[1]) * 0.5f, Vector3(0, 0, 8), "shaft end");
  ExpectNear((v[2] + v[3]) * 0.5f, Vector3(0, 0, 0), "shaft start");
  EXPECT_NEAR((v[0] - v[1]).magnitude(), 0.1f, kTol);
  EXPECT_NEAR((v[2] - v[3]).magnitude(), 0.1f, kTol);
  ExpectNear(v[4], Vector3(0, 0, 10), "head tip");
  ExpectNear(v[5], Vector3(0, 0, 10), "head tip");
  ExpectNear((v[6] + v[7]) * 0.5f, Vector3(0, 0, 8), "head base");
  EXPECT_NEAR((v[6] - v[7]).magnitude(), 0.4f, kTol);

  struct Clamp {
    float given;
    float as;
  };
  // The shaft's share is limited to 0 to 1. Drawing once with the given share and once with its
  // limit must yield the same vertices, so no positions need to be written out.
  for (const Clamp c : {Clamp{1.5f, 1.0f}, Clamp{-1.0f, 0.0f}}) {
    engine::GL::ClearCallLog();
    GlDrawArrow(Vector3(0, 0, 0), Vector3(0, 0, 10), c.given, 0.1f, 0.4f, kWhite, GlDrawPalette::Red);
    const std::vector<Vector3> given = Vertices();
    // Cleared between the two draws, or the second list would also contain the first arrow.
    engine::GL::ClearCallLog();
    GlDrawArrow(Vector3(0, 0, 0), Vector3(0, 0, 10), c.as, 0.1f, 0.4f, kWhite, GlDrawPalette::Red);
    ExpectVertices(given, Vertices());
  }
}

}  // namespace
}  // namespace appweave
