/*
 * Renders small scenes into textures and checks single pixels or whole images, covering
 * projection, culling, command buffers, gizmos, camera order and destroyed targets. The fixture's
 * helpers place cameras and meshes as game objects; a test then draws through Camera::Render, a
 * PlayerLoop frame, a CommandBuffer or immediate GL calls and reads the target's pixels back.
 * Several tests repeat the drawing with SystemInfo's UV-origin setting off and on and expect the
 * same picture. Row 0 of a target is its bottom row, so a larger y is higher in the image.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/engine/base/LogCapture.h"
#include "platform/engine/base/SystemInfo.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/CommandBuffer.h"
#include "platform/engine/render/GL.h"
#include "platform/engine/render/Gizmos.h"
#include "platform/engine/render/Graphics.h"
#include "platform/engine/render/GraphicsDevice.h"
#include "platform/engine/render/MeshFilter.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/render/PngEncoder.h"
#include "platform/engine/render/PrimitiveMeshes.h"
#include "platform/engine/render/RenderPipeline.h"
#include "platform/engine/render/Shader.h"
#include "platform/engine/render/Texture2D.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "tests/platform/engine/render/RenderTestSupport.h"

namespace engine {
namespace {

const Color32 kBackground(0, 0, 0, 255);

class CameraRenderTest : public ::testing::Test {
 protected:
  test_support::RenderScope scope_;

  // The target is set here because its size gives the pixel size and aspect ratio that projection
  // and screen points depend on.
  Ref<Camera> MakeCamera(Vector3 position, Quaternion rotation, int width, int height) {
    const Ref<GameObject> go = GameObject::Create("Camera");
    go->transform()->SetPositionAndRotation(position, rotation);
    Ref<Camera> cam = go->AddComponent<Camera>();
    cam->SetTargetTexture(RenderTexture::Create(width, height, 24));
    cam->SetClearFlags(CameraClearFlags::SolidColor);
    cam->SetBackgroundColor(Color(0, 0, 0, 1));
    return cam;
  }

  // Callers may drop the returned reference and the mesh is still drawn; they keep it only to move
  // the object or set its layer.
  static Ref<GameObject> MeshObject(const Ref<Mesh>& mesh, const Ref<Material>& material) {
    const Ref<GameObject> go = GameObject::Create(mesh->name());
    go->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
    go->AddComponent<MeshRenderer>()->SetSharedMaterials({material});
    return go;
  }

  static Ref<Material> Unlit(Color c) {
    Ref<Material> m = Material::Create(Shader::Find("Headless/UnlitColor"));
    m->SetColor(c);
    return m;
  }

  // Pixels are stored row by row, so (80, 56) in a 96-wide target is element 56 * 96 + 80 = 5456.
  // There is no range check: x and y must lie inside the target.
  static Color32 At(const Ref<RenderTexture>& rt, int x, int y) { return rt->colorBuffer()[y * rt->width() + x]; }
};

TEST_F(CameraRenderTest, FloorTextureChangesColourWhereTheCameraProjectsItsMiddle) {
  // Floor from z = 1 (v = 0) to z = 20 (v = 1), red below v = 0.5 and blue above: the switch
  // lies at z = 10.5, which only perspective-correct interpolation puts at the right row.
  const Ref<Camera> cam = MakeCamera(Vector3(0, 1, 0), Quaternion::Euler(10, 0, 0), 160, 240);
  Ref<Mesh> floor = Mesh::Create("Floor");
  floor->SetVertices({{-4, 0, 1}, {-4, 0, 20}, {4, 0, 20}, {4, 0, 1}});
  floor->SetUVs({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
  floor->SetSubMeshCount(1);
  floor->SetTriangles(std::vector<int32_t>{0, 1, 2, 0, 2, 3}, 0);
  // One texel wide and two high: element 0 is the bottom row, so red covers v from 0 to 0.5 and
  // blue the rest. Point filtering keeps the switch sharp; a blend would leave no row where pure
  // red meets pure blue.
  Ref<Texture2D> tex = Texture2D::Create(1, 2);
  tex->SetPixels32(std::vector<Color32>{{255, 0, 0, 255}, {0, 0, 255, 255}});
  tex->Apply();
  tex->SetFilterMode(FilterMode::Point);
  tex->SetWrapMode(TextureWrapMode::Clamp);
  Ref<Material> m = Material::Create(Shader::Find("Headless/UnlitTexture"));
  m->SetMainTexture(tex);
  MeshObject(floor, m);
  cam->Render();
  const Ref<RenderTexture> rt = cam->targetTexture();
  // With the default 60 degree field of view this point lies about 4.6 degrees above the view
  // axis, near row 137 of 240.
  const float expectedRow = cam->WorldToScreenPoint(Vector3(0, 0, 10.5f)).y;
  int switchRow = -1;
  // Starts at 1 because each row is compared with the one below it. Without a red-to-blue step
  // switchRow stays -1 and the assertion after the loop stops the test.
  for (int y = 1; y < rt->height(); ++y) {
    if (At(rt, 80, y - 1).r == 255 && At(rt, 80, y).b == 255) switchRow = y;
  }
  ASSERT_GE(switchRow, 0);
  EXPECT_NEAR(static_cast<float>(switchRow), expectedRow, 1.0f);
}

TEST_F(CameraRenderTest, OnePixelPointLandsOnTheProjectedPixel) {
  Ref<Mesh> point = Mesh::Create("Point");
  const Vector3 world(0.37f, -0.21f, 2.3f);
  point->SetVertices({world});
  point->SetSubMeshCount(1);
  point->SetIndices(std::vector<int32_t>{0}, MeshTopology::Points, 0);
  MeshObject(point, Unlit(Color(1, 1, 1, 1)));
  for (bool ortho : {false, true}) {
    const Ref<Camera> cam = MakeCamera(Vector3(0.1f, 0.2f, -1.0f), Quaternion::Euler(4, -3, 0), 200, 120);
    cam->SetOrthographic(ortho);
    cam->SetOrthographicSize(1.0f);
    // In pixels of the 200 x 120 target this is x 40 to 160 and y 30 to 90, so the point matches
    // only if drawing and WorldToScreenPoint apply the same offset and scale.
    cam->SetRect(Rect(0.2f, 0.25f, 0.6f, 0.5f));
    cam->Render();
    const Vector3 s = cam->WorldToScreenPoint(world);
    const Ref<RenderTexture> rt = cam->targetTexture();
    std::vector<std::pair<int, int>> lit;
    for (int y = 0; y < rt->height(); ++y) {
      for (int x = 0; x < rt->width(); ++x) {
        if (At(rt, x, y).r == 255) lit.emplace_back(x, y);
      }
    }
    ASSERT_EQ(lit.size(), 1u) << (ortho ? "ortho" : "perspective");
    EXPECT_EQ(lit[0].first, static_cast<int>(std::floor(s.x)));
    EXPECT_EQ(lit[0].second, static_cast<int>(std::floor(s.y)));
    Object::DestroyImmediate(cam->gameObject());
  }
}

TEST_F(CameraRenderTest, CameraRenderIsTheSameInBothDeviceSettings) {
  MeshObject(PrimitiveMeshes::Get(PrimitiveType::Cube), Material::Create(Shader::Fallback()))
      ->transform()
      ->SetPositionAndRotation(Vector3(0, 0, 3), Quaternion::Euler(20, 30, 0));
  MeshObject(PrimitiveMeshes::Get(PrimitiveType::Quad), Unlit(Color(1, 0.5f, 0, 1)))
      ->transform()
      ->SetPosition(Vector3(0.8f, 0.6f, 2));
  const Ref<Camera> cam = MakeCamera(Vector3::zero, Quaternion::identity, 96, 64);
  cam->Render();
  const std::string gl = PngEncoder::Encode(cam->targetTexture()->SampleView());
  SystemInfo::SetGraphicsUVStartsAtTop(true);
  cam->Render();
  const std::string flipped = PngEncoder::Encode(cam->targetTexture()->SampleView());
  EXPECT_EQ(gl, flipped);
  // And the image is upright: the quad (up and right of centre) is in the upper right.
  const Ref<RenderTexture> rt = cam->targetTexture();
  // The quad's centre projects near (70, 49) of the 96 x 64 target and the quad covers (80, 56);
  // upside down it would lie below row 32. A green of 0.5 is 127.5 in bytes and rounds to 128.
  EXPECT_EQ(At(rt, 80, 56), Color32(255, 128, 0, 255));
}

TEST_F(CameraRenderTest, BackFacesAreCulledInBothDeviceSettings) {
  for (bool top : {false, true}) {
    SystemInfo::SetGraphicsUVStartsAtTop(top);
    const Ref<RenderTexture> rt = RenderTexture::Create(16, 16, 24);
    Graphics::SetRenderTarget(rt);
    GL::Clear(true, true, Color(0, 0, 0, 1));
    Ref<Material> m = Unlit(Color(1, 1, 1, 1));
    m->SetInt("_Cull", static_cast<int>(CullMode::Back));
    ASSERT_TRUE(m->SetPass(0));
    // With both matrices at identity the vertices are already in clip space: -1 to 1 spans the 16
    // pixels.
    GL::LoadIdentity();
    GL::LoadProjectionMatrix(Matrix4x4::identity);
    // Left: clockwise as seen (front). Right: counter-clockwise (back).
    GL::Begin(GL::TRIANGLES);
    GL::Vertex3(-0.9f, -0.5f, 0), GL::Vertex3(-0.5f, 0.5f, 0), GL::Vertex3(-0.1f, -0.5f, 0);
    GL::Vertex3(0.1f, -0.5f, 0), GL::Vertex3(0.9f, -0.5f, 0), GL::Vertex3(0.5f, 0.5f, 0);
    GL::End();
    // Both probes lie inside their triangles: pixel (4, 6) has its centre at (-0.4375, -0.1875)
    // and (12, 6) at (0.5625, -0.1875). Black at the second therefore means culled, not missed.
    EXPECT_EQ(At(rt, 4, 6).r, 255) << "front face, top = " << top;
    EXPECT_EQ(At(rt, 12, 6).r, 0) << "back face, top = " << top;
  }
}

TEST_F(CameraRenderTest, CommandBufferMatricesAreGlFormInBothDeviceSettings) {
  // The viewport renderer's recipe: the device projection with row 1 negated back when the
  // device starts at the top; drawing into a render texture then keeps the image upright.
  const Ref<Camera> cam = MakeCamera(Vector3::zero, Quaternion::identity, 32, 32);
  Ref<Mesh> quad = PrimitiveMeshes::Build(PrimitiveType::Quad);
  Ref<Material> m = Unlit(Color(0, 1, 0, 1));
  std::vector<std::vector<Color32>> images;
  for (bool top : {false, true}) {
    SystemInfo::SetGraphicsUVStartsAtTop(top);
    // Asked for the render-texture form, the device projection has m11 negated when the device
    // starts at the top. Negating it again below restores the GL sign, without which the second
    // image would come out upside down.
    Matrix4x4 proj = GL::GetGPUProjectionMatrix(cam->projectionMatrix(), true);
    if (top) {
      EXPECT_FLOAT_EQ(proj.m11, -cam->projectionMatrix().m11);
      proj.m11 = -proj.m11;
    }
    CommandBuffer cmd("view");
    cmd.SetRenderTarget(cam->targetTexture());
    cmd.ClearRenderTarget(true, true, Color(0, 0, 0, 1));
    cmd.SetViewProjectionMatrices(cam->worldToCameraMatrix(), proj);
    // A quad in the upper half of the view.
    cmd.DrawMesh(quad, Matrix4x4::TRS(Vector3(0, 0.3f, 2), Quaternion::identity, Vector3(1, 0.5f, 1)), m);
    Graphics::ExecuteCommandBuffer(cmd);
    images.push_back(test_support::Pixels(cam->targetTexture()));
    // The buffer's matrices persist after it ran.
    EXPECT_EQ(GL::modelview(), cam->worldToCameraMatrix());
  }
  EXPECT_TRUE(images[0] == images[1]);
  // The quad spans y 0.05 to 0.55 at distance 2, about rows 17 to 23 of 32, so row 20 is inside it
  // and row 8 is well below.
  EXPECT_EQ(images[0][20 * 32 + 16], Color32(0, 255, 0, 255));  // upper half drawn
  EXPECT_EQ(images[0][8 * 32 + 16], Color32(0, 0, 0, 255));     // lower half clear
}

// Counts the callbacks that camera rendering makes on a behaviour and notes the state each one
// finds, so tests can tell how often and in what order cameras ran.
class GizmoDrawer : public MonoBehaviour {
 public:
  int gizmoCalls = 0;
  int renderObjectCalls = 0;
  std::vector<size_t> commandsBefore;  // recorder size at each OnDrawGizmos
  Ref<Camera> seenCurrent;

 protected:
  void OnDrawGizmos() override {
    ++gizmoCalls;
    // Taken before the cube is added, so it counts only shapes left over from an earlier camera.
    commandsBefore.push_back(Gizmos::Commands().size());
    Gizmos::SetColor(Color(1, 0, 0, 1));
    Gizmos::DrawCube(Vector3(0, 0, 3), Vector3(1, 1, 1));
  }
  void OnRenderObject() override {
    ++renderObjectCalls;
    seenCurrent = Camera::current();
  }
};

TEST_F(CameraRenderTest, GizmosDrawOnlyForCamerasThatHaveThemOn) {
  const Ref<GizmoDrawer> drawer = GameObject::Create("Drawer")->AddComponent<GizmoDrawer>();
  const Ref<Camera> plain = MakeCamera(Vector3::zero, Quaternion::identity, 32, 32);
  const Ref<Camera> withGizmos = MakeCamera(Vector3::zero, Quaternion::identity, 32, 32);
  withGizmos->SetDepth(-1);  // rendered first
  withGizmos->SetDrawGizmos(true);
  PlayerLoop::RunFrame(0.02);
  EXPECT_EQ(drawer->gizmoCalls, 1);
  EXPECT_EQ(drawer->renderObjectCalls, 2);
  EXPECT_EQ(drawer->seenCurrent, plain);  // the last camera rendered
  EXPECT_FALSE(Camera::current());
  EXPECT_GT(At(withGizmos->targetTexture(), 16, 16).r, 100);
  // This camera renders after the one with gizmos, so shapes left in the recorder would show up
  // here.
  EXPECT_EQ(At(plain->targetTexture(), 16, 16), kBackground);
  EXPECT_TRUE(Gizmos::Commands().empty());  // the gizmo pass used them up
}

TEST_F(CameraRenderTest, EachGizmoCameraGetsItsOwnGizmoShapes) {
  const Ref<GizmoDrawer> drawer = GameObject::Create("Drawer")->AddComponent<GizmoDrawer>();
  const Ref<Camera> a = MakeCamera(Vector3::zero, Quaternion::identity, 32, 32);
  const Ref<Camera> b = MakeCamera(Vector3::zero, Quaternion::identity, 32, 32);
  a->SetDrawGizmos(true);
  b->SetDrawGizmos(true);
  PlayerLoop::RunFrame(0.02);
  EXPECT_EQ(drawer->gizmoCalls, 2);
  // The second camera does not inherit the first camera's shapes.
  EXPECT_EQ(drawer->commandsBefore, (std::vector<size_t>{0, 0}));
  EXPECT_EQ(test_support::Pixels(a->targetTexture()), test_support::Pixels(b->targetTexture()));
  EXPECT_TRUE(Gizmos::Commands().empty());
}

TEST_F(CameraRenderTest, CamerasRenderInDepthOrderWithTheirClearFlagsAndMasks) {
  const Ref<RenderTexture> shared = RenderTexture::Create(16, 16, 24);
  // Created before the early camera, so creation order alone would draw the two the wrong way
  // round; the depth of 1 is what puts this one last.
  const Ref<Camera> late = MakeCamera(Vector3::zero, Quaternion::identity, 16, 16);
  const Ref<Camera> early = MakeCamera(Vector3::zero, Quaternion::identity, 16, 16);
  late->SetTargetTexture(shared);
  early->SetTargetTexture(shared);
  late->SetDepth(1);
  late->SetClearFlags(CameraClearFlags::Depth);  // keeps the early camera's colour
  early->SetBackgroundColor(Color(0, 0, 1, 1));
  const Ref<GameObject> quad = MeshObject(PrimitiveMeshes::Get(PrimitiveType::Quad), Unlit(Color(1, 1, 0, 1)));
  // The quad covers about columns 8 to 14 and rows 5 to 10 of the 16 x 16 target: (12, 8) is on it
  // and (2, 8) beside it.
  quad->transform()->SetPositionAndRotation(Vector3(0.5f, 0, 2), Quaternion::identity);
  quad->SetLayer(3);
  early->SetCullingMask(~(1 << 3));  // the early camera does not see layer 3
  PlayerLoop::RunFrame(0.02);
  EXPECT_EQ(At(shared, 2, 8), Color32(0, 0, 255, 255));   // early camera's clear colour
  EXPECT_EQ(At(shared, 12, 8), Color32(255, 255, 0, 255));  // late camera's quad on top
  // With camera rendering off, the frame must leave the black clear below alone; a camera that
  // still ran would paint (12, 8) yellow again.
  RenderPipeline::SetCameraRenderingEnabled(false);
  GraphicsDevice::Get().SetRenderTarget(shared);
  GL::Clear(true, true, Color(0, 0, 0, 1));
  PlayerLoop::RunFrame(0.02);
  EXPECT_EQ(At(shared, 12, 8), kBackground);
}

TEST_F(CameraRenderTest, DrawingIntoADestroyedTextureIsAReportedError) {
  LogCapture log;
  const Ref<RenderTexture> rt = RenderTexture::Create(8, 8, 24);
  Graphics::SetRenderTarget(rt);
  Object::DestroyImmediate(rt);
  GL::Clear(true, true, Color(1, 1, 1, 1));
  GL::Begin(GL::LINES);
  GL::Vertex3(0, 0, 0), GL::Vertex3(1, 1, 0);
  GL::End();
  EXPECT_GE(log.Count(LogType::Error), 2u);
  EXPECT_TRUE(log.Contains(LogType::Error, "destroyed"));
  const Ref<Camera> cam = MakeCamera(Vector3::zero, Quaternion::identity, 8, 8);
  Object::DestroyImmediate(cam->targetTexture());
  // Drops the errors of the first half, so the check below can only be met by the camera's own
  // render.
  log.Clear();
  cam->Render();
  EXPECT_TRUE(log.Contains(LogType::Error, "destroyed"));
}

}  // namespace
}  // namespace engine
