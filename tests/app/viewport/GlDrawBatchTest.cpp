/*
 * Drives the drawing kit's batches and reads the outcome from the engine's GL call log, the number
 * of logged info messages and the shared GlDrawState. Drawing belongs between GlDrawBegin, which
 * binds a camera and its pose, and GlDrawEnd, which lets them go; calls outside that span are
 * refused with a message. Within a batch the state remembers the open primitive, so lines in a row
 * share one, while a mesh or a material setting closes it. Later tests cover the materials and
 * meshes that initialisation builds, what triggers building them again, and drawing after the
 * engine destroyed them.
 */
#include "app/viewport/gldraw/GlDrawBatch.h"

#include <gtest/gtest.h>

#include "app/viewport/gldraw/GlDrawLines.h"
#include "app/viewport/gldraw/GlDrawPalette.h"
#include "app/viewport/gldraw/GlDrawPrimitives.h"
#include "app/viewport/gldraw/GlDrawShapes.h"
#include "app/viewport/gldraw/GlDrawState.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Transform.h"
#include "tests/app/viewport/GlDrawTestSupport.h"

namespace appweave {
namespace {

using engine::Quaternion;
using engine::Vector3;
using test_support::GlDrawFixture;

constexpr engine::Color kRed = GlDrawPalette::Red;

// No batch is open when a test body starts, so the tests here call GlDrawBegin themselves.
class GlDrawBatchTest : public GlDrawFixture {};

TEST_F(GlDrawBatchTest, ConsecutiveLinesShareOnePrimitiveThatEndsBeforeItBegins) {
  GlDrawBegin();
  GlDrawLine(Vector3(0, 0, 0), Vector3(1, 0, 0), kRed);
  GlDrawLine(Vector3(0, 1, 0), Vector3(1, 1, 0), kRed);
  GlDrawEnd();
  // The first mode change ends (nothing yet open) before it begins.
  EXPECT_EQ(Trace(), "End SetPass:GlDrawLine Begin:1 Color Vertex Vertex Color Vertex Vertex End");
  EXPECT_EQ(Vertices(), (std::vector<Vector3>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}));
  // GlDrawEnd resets the mode; otherwise the next batch would take a closed primitive for an open
  // one and skip its Begin.
  EXPECT_EQ(GlDrawState::Instance().CurrentMode, GlDrawMode::None);
}

TEST_F(GlDrawBatchTest, AMeshBetweenLinesClosesTheLinesAndTheNextLineReopensWithTheLineMaterial) {
  GlDrawBegin();
  GlDrawLine(Vector3(0, 0, 0), Vector3(1, 0, 0), kRed);
  // The mesh needs the solid material's pass, so the line primitive has to end first, and the next
  // line must set the line pass again.
  GlDrawCube(Vector3(0, 0, 0), Quaternion::identity, 1.0f, kRed);
  GlDrawLine(Vector3(0, 0, 0), Vector3(1, 0, 0), kRed);
  GlDrawEnd();
  // The End before the cube closes the first line. The End after the cube comes from the second
  // line's mode change, with nothing open at that point.
  EXPECT_EQ(Trace(),
            "End SetPass:GlDrawLine Begin:1 Color Vertex Vertex End "
            "SetPass:GlDrawSolid DrawMesh:Cube "
            "End SetPass:GlDrawLine Begin:1 Color Vertex Vertex End");
}

TEST_F(GlDrawBatchTest, ASecondBeginLogsAndKeepsTheFirstCameraAndPose) {
  GlDrawBegin();
  const engine::Ref<engine::Camera> other = MakeCamera(Vector3(5, 5, 5), false);
  // Made current so that a second GlDrawBegin that rebound the camera would show up as position
  // (5, 5, 5) instead of (0, 0, -10).
  engine::Camera::SetCurrent(other.get());
  const size_t before = InfoCount();
  GlDrawBegin();
  engine::Camera::SetCurrent(nullptr);
  EXPECT_EQ(InfoCount(), before + 1);
  const GlDrawState& s = GlDrawState::Instance();
  EXPECT_TRUE(s.BatchOpen);
  EXPECT_EQ(s.BatchCamera, camera_);
  EXPECT_EQ(s.CameraPosition, Vector3(0, 0, -10));
  GlDrawEnd();
}

TEST_F(GlDrawBatchTest, TheCameraRenderingNowIsBoundBeforeTheMainCamera) {
  const engine::Ref<engine::Camera> other = MakeCamera(Vector3(5, 6, 7), false);
  // A turned camera tells a copied rotation from the identity that the state falls back to after
  // the batch.
  other->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
  engine::Camera::SetCurrent(other.get());
  GlDrawBegin();
  engine::Camera::SetCurrent(nullptr);
  // A reference to the shared state, so the same name shows the bound values now and the cleared
  // ones after GlDrawEnd.
  const GlDrawState& s = GlDrawState::Instance();
  EXPECT_EQ(s.BatchCamera, other);
  EXPECT_EQ(s.CameraPosition, Vector3(5, 6, 7));
  EXPECT_EQ(s.CameraRotation, Quaternion::Euler(0, 90, 0));
  GlDrawEnd();
  EXPECT_FALSE(s.BatchCamera);
  EXPECT_EQ(s.CameraPosition, Vector3::zero);
  // Compared component by component, so the reset rotation has to be exactly (0, 0, 0, 1).
  const Quaternion r = s.CameraRotation;
  EXPECT_EQ((std::vector<float>{r.x, r.y, r.z, r.w}), (std::vector<float>{0, 0, 0, 1}));
}

TEST_F(GlDrawBatchTest, TheKitsMaterialsAreHiddenAndNeverSaved) {
  // An empty batch is enough to get both materials built.
  GlDrawBegin();
  GlDrawEnd();
  const GlDrawState& s = GlDrawState::Instance();
  ASSERT_TRUE(s.LineMaterial);
  ASSERT_TRUE(s.SolidMaterial);
  EXPECT_EQ(s.LineMaterial->hideFlags(), engine::HideFlags::HideAndDontSave);
  EXPECT_EQ(s.SolidMaterial->hideFlags(), engine::HideFlags::HideAndDontSave);
}

TEST_F(GlDrawBatchTest, DrawingOutsideABatchLogsOncePerPrimitiveCallAndDrawsNothing) {
  GlDrawBegin();
  GlDrawEnd();
  // Drops what the finished batch logged, so the empty trace at the end speaks for the refused
  // calls alone.
  engine::GL::ClearCallLog();
  const size_t before = InfoCount();
  GlDrawLine(Vector3(0, 0, 0), Vector3(1, 0, 0), kRed);
  EXPECT_EQ(InfoCount(), before + 1);
  GlDrawCubeOutlined(Vector3(0, 0, 0), Quaternion::identity, 1.0f, kRed, kRed);  // fill and outline
  // The outlined cube is two primitive calls, each refused with its own message: 1 + 2 = 3.
  EXPECT_EQ(InfoCount(), before + 3);
  GlDrawEnd();  // no batch to end
  EXPECT_EQ(InfoCount(), before + 4);
  EXPECT_EQ(Trace(), "");
}

TEST_F(GlDrawBatchTest, WithNoCameraAtAllNoBatchOpens) {
  // Leaves neither a current nor a main camera for GlDrawBegin to bind.
  engine::Object::DestroyImmediate(camera_->gameObject());
  const size_t before = InfoCount();
  GlDrawBegin();
  EXPECT_EQ(InfoCount(), before + 1);
  EXPECT_FALSE(GlDrawState::Instance().BatchOpen);
  GlDrawLine(Vector3(0, 0, 0), Vector3(1, 0, 0), kRed);  // refused: no batch
  EXPECT_EQ(InfoCount(), before + 2);
  EXPECT_EQ(Count(engine::GLCall::Kind::Vertex), 0);
}

// Initialisation leaves write 1 and test 8, a pair that neither setting restores: true gives 1 and
// 4, false gives 0 and 8. Once the switch has been used, the starting state is out of its reach.
TEST_F(GlDrawBatchTest, DepthTestSwitchesBothMaterialsBetweenTwoStatesOtherThanTheInitialOne) {
  GlDrawInitialize();
  const GlDrawState& s = GlDrawState::Instance();
  struct Expect {
    int write;
    int test;
  };
  const auto check = [&](Expect e) {
    // Both materials must follow the switch together, or lines and solids would be tested against
    // depth by different rules.
    for (const auto* m : {&s.LineMaterial, &s.SolidMaterial}) {
      EXPECT_EQ((*m)->GetInt("_ZWrite"), e.write) << (*m)->name();
      EXPECT_EQ((*m)->GetInt("_ZTest"), e.test) << (*m)->name();
    }
  };
  check({1, 8});
  GlDrawSetDepthTest(true);
  check({1, 4});
  GlDrawSetDepthTest(false);
  check({0, 8});
  // The line material's blend and cull state as initialisation set it.
  EXPECT_EQ(s.LineMaterial->GetInt("_SrcBlend"), 5);
  EXPECT_EQ(s.LineMaterial->GetInt("_DstBlend"), 10);
  EXPECT_EQ(s.LineMaterial->GetInt("_Cull"), 2);
  EXPECT_EQ(s.SolidMaterial->GetInt("_Cull"), 2);
}

TEST_F(GlDrawBatchTest, ParameterBIsClampedAndParameterAIsNot) {
  // Taken before the kit is initialised; being a reference, it shows the material as soon as the
  // setter below has built it.
  const GlDrawState& s = GlDrawState::Instance();
  GlDrawSetSolidParamA(-0.2f);  // initialises the kit itself
  ASSERT_TRUE(s.SolidMaterial);
  EXPECT_EQ(s.SolidMaterial->GetFloat("_Shading"), -0.2f);
  EXPECT_EQ(s.SolidMaterial->GetFloat("_CameraLight"), 0.0f);  // not set: the shader's default
  struct Case {
    float in;
    float out;
  };
  // One value above the range 0 to 1, one below it and one inside, which must pass through
  // unchanged.
  for (const Case& c : {Case{1.7f, 1.0f}, Case{-0.2f, 0.0f}, Case{0.3f, 0.3f}}) {
    GlDrawSetSolidParamB(c.in);
    EXPECT_EQ(s.SolidMaterial->GetFloat("_CameraLight"), c.out) << c.in;
  }
}

TEST_F(GlDrawBatchTest, SettingsInsideABatchCloseTheOpenPrimitive) {
  GlDrawBegin();
  GlDrawLine(Vector3(0, 0, 0), Vector3(1, 0, 0), kRed);
  // Changing a material in the middle of a primitive requires ending that primitive first, so the
  // mode is None before GlDrawEnd runs.
  GlDrawSetSolidParamA(0.5f);
  EXPECT_EQ(GlDrawState::Instance().CurrentMode, GlDrawMode::None);
  GlDrawEnd();
  // One End follows the vertices: GlDrawEnd adds no second one when the setting has already closed
  // the primitive.
  EXPECT_EQ(Trace(), "End SetPass:GlDrawLine Begin:1 Color Vertex Vertex End");
}

TEST_F(GlDrawBatchTest, InitialisationFillsEverySlotOnceAndAgainAfterTheScratchMeshIsDestroyed) {
  GlDrawInitialize();
  GlDrawState& s = GlDrawState::Instance();
  EXPECT_TRUE(s.ScratchMesh);
  EXPECT_EQ(s.SolidMaterial->GetFloat("_Shading"), 0.25f);
  for (const auto* mesh : {&s.DiscMesh, &s.QuadMesh, &s.CubeMesh, &s.SphereMesh, &s.CylinderMesh, &s.CapsuleMesh,
                           &s.ConeMesh, &s.PyramidMesh, &s.BoneMesh}) {
    EXPECT_TRUE(*mesh);
  }
  for (const auto* outline : {&s.CircleOutline, &s.QuadOutline, &s.CubeOutline, &s.SphereOutline, &s.CylinderOutline,
                              &s.CapsuleOutline, &s.ConeOutline, &s.PyramidOutline, &s.BoneOutline}) {
    EXPECT_FALSE(outline->empty());
  }
  // A second handle to the first material, kept for comparison after the state's own handle has
  // been replaced.
  const engine::Ref<engine::Material> firstLine = s.LineMaterial;
  GlDrawInitialize();  // initialised: nothing is built again
  EXPECT_EQ(s.LineMaterial, firstLine);

  // The scratch mesh marks the kit as initialised. With it gone, the next setting call builds
  // everything again, materials included.
  engine::Object::DestroyImmediate(s.ScratchMesh);
  GlDrawSetSolidParamA(0.1f);
  EXPECT_TRUE(s.ScratchMesh);
  EXPECT_NE(s.LineMaterial.get(), firstLine.get());
  EXPECT_TRUE(firstLine);  // the old one is left alone
  // The rebuild writes the default 0.25 first and the requested 0.1 after it; the other order
  // would lose the caller's value.
  EXPECT_EQ(s.SolidMaterial->GetFloat("_Shading"), 0.1f);
}

TEST_F(GlDrawBatchTest, MissingGeometryOrMaterialsDrawNothingAndAnOddLastPointIsLeftOut) {
  GlDrawBegin();
  GlDrawMesh(engine::Ref<engine::Mesh>(), Vector3::zero, Quaternion::identity, Vector3::one, kRed);
  // Points are taken in pairs: the first two make a segment, and the third has no partner.
  const std::vector<Vector3> odd = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  GlDrawLineList(odd, Vector3::zero, Quaternion::identity, Vector3::one, kRed);
  GlDrawLineList({}, Vector3::zero, Quaternion::identity, Vector3::one, kRed);
  GlDrawEnd();
  EXPECT_EQ(Count(engine::GLCall::Kind::DrawMeshNow), 0);
  EXPECT_EQ(Vertices(), (std::vector<Vector3>{{0, 0, 0}, {1, 0, 0}}));

  // Materials the engine destroyed under the kit: no mesh draw and no line primitive.
  GlDrawState& s = GlDrawState::Instance();
  // The scratch mesh stays alive, so GlDrawBegin sees an initialised kit and does not replace
  // these two materials.
  engine::Object::DestroyImmediate(s.SolidMaterial);
  engine::Object::DestroyImmediate(s.LineMaterial);
  engine::GL::ClearCallLog();
  GlDrawBegin();
  GlDrawCube(Vector3::zero, Quaternion::identity, 1.0f, kRed);
  GlDrawLine(Vector3(0, 0, 0), Vector3(1, 0, 0), kRed);
  // The setter must cope with destroyed materials as well, not just the draw calls.
  GlDrawSetDepthTest(true);
  GlDrawEnd();
  EXPECT_EQ(Count(engine::GLCall::Kind::DrawMeshNow), 0);
  EXPECT_EQ(Count(engine::GLCall::Kind::Begin), 0);
  EXPECT_EQ(Count(engine::GLCall::Kind::SetPass), 0);
}

}  // namespace
}  // namespace appweave
