#include "platform/engine/render/Graphics.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/base/Screen.h"
#include "platform/engine/base/SystemInfo.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/GL.h"
#include "platform/engine/render/LineRenderer.h"
#include "platform/engine/render/ScreenCapture.h"
#include "platform/engine/render/ScreenFramebuffer.h"
#include "platform/engine/render/Shader.h"
#include "platform/engine/render/Texture2D.h"
#include "tests/platform/engine/render/RenderTestSupport.h"

namespace engine {
namespace {

class GraphicsTest : public ::testing::Test {
 protected:
  test_support::RenderScope scope_;
};

// A 2 × 2 texture: bottom row red, top row blue.
Ref<Texture2D> TwoRows() {
  Ref<Texture2D> t = Texture2D::Create(2, 2);
  t->SetPixels32(std::vector<Color32>{{255, 0, 0, 255}, {255, 0, 0, 255}, {0, 0, 255, 255}, {0, 0, 255, 255}});
  t->Apply();
  t->SetFilterMode(FilterMode::Point);
  return t;
}

TEST_F(GraphicsTest, BlitKeepsTheOrientationInBothDeviceSettings) {
  const Ref<Texture2D> source = TwoRows();
  Ref<Material> viaPass = Material::Create(Shader::Find("Headless/UnlitTexture"));
  for (bool top : {false, true}) {
    SystemInfo::SetGraphicsUVStartsAtTop(top);
    const Ref<RenderTexture> plain = RenderTexture::Create(8, 8, 0);
    const Ref<RenderTexture> shaded = RenderTexture::Create(8, 8, 0);
    Graphics::Blit(source, plain);
    Graphics::Blit(source, shaded, *viaPass, -1);
    for (const Ref<RenderTexture>& rt : {plain, shaded}) {
      EXPECT_EQ(rt->colorBuffer()[0], Color32(255, 0, 0, 255)) << "top = " << top;
      EXPECT_EQ(rt->colorBuffer()[63], Color32(0, 0, 255, 255)) << "top = " << top;
    }
    EXPECT_EQ(RenderTexture::active(), shaded);
  }
}

TEST_F(GraphicsTest, ScreenCaptureAndReadPixelsCopyWhatWasDrawn) {
  Screen::SetResolution(16, 8);
  Graphics::SetRenderTarget({});
  GL::Clear(true, true, Color(0, 1, 0, 1));
  const Ref<RenderTexture> grabbed = RenderTexture::GetTemporary(8, 4, 0);
  ScreenCapture::CaptureScreenshotIntoRenderTexture(grabbed);
  EXPECT_EQ(grabbed->colorBuffer()[0], Color32(0, 255, 0, 255));
  Ref<Texture2D> read = Texture2D::Create(4, 4, TextureFormat::ARGB32, false);
  RenderTexture::SetActive(grabbed);
  read->ReadPixels(Rect(6, 2, 4, 4), 0, 0);  // half outside the source: that part is skipped
  RenderTexture::SetActive({});
  read->Apply();
  EXPECT_EQ(Color32(read->GetPixel(0, 0)), Color32(0, 255, 0, 255));
  EXPECT_EQ(Color32(read->GetPixel(3, 3)), Color32(0, 0, 0, 0));
  RenderTexture::ReleaseTemporary(grabbed);
}

TEST_F(GraphicsTest, LineRenderersDrawCameraFacingStripsWithTheirColours) {
  const Ref<GameObject> go = GameObject::Create("Camera");
  go->transform()->SetPositionAndRotation(Vector3(0, 0, -5), Quaternion::identity);
  const Ref<Camera> cam = go->AddComponent<Camera>();
  cam->SetTargetTexture(RenderTexture::Create(64, 64, 24));
  cam->SetClearFlags(CameraClearFlags::SolidColor);
  cam->SetBackgroundColor(Color(0, 0, 0, 1));
  const Ref<LineRenderer> line = GameObject::Create("Line")->AddComponent<LineRenderer>();
  line->SetPositions(std::vector<Vector3>{{-2, 0, 0}, {0, 0, 0}, {2, 0, 0}});
  line->SetWidthMultiplier(0.5f);
  line->SetStartColor(Color(1, 0, 0, 1));
  line->SetEndColor(Color(0, 0, 1, 1));
  cam->Render();
  const auto px = test_support::Pixels(cam->targetTexture());
  const Color32 left = px[32 * 64 + 12];
  const Color32 right = px[32 * 64 + 52];
  EXPECT_GT(left.r, 200);
  EXPECT_LT(left.b, 60);
  EXPECT_GT(right.b, 200);
  EXPECT_EQ(px[50 * 64 + 32], Color32(0, 0, 0, 255));  // well above the strip: clear
}

TEST_F(GraphicsTest, MeshesDrawEveryIndexTopology) {
  const Ref<RenderTexture> rt = RenderTexture::Create(16, 16, 24);
  Graphics::SetRenderTarget(rt);
  GL::LoadIdentity();
  GL::LoadProjectionMatrix(Matrix4x4::identity);
  Ref<Material> m = Material::Create(Shader::Find("Headless/UnlitColor"));
  m->SetInt("_Cull", 0);
  ASSERT_TRUE(m->SetPass(0));
  // Corners of the lower-left quarter and, for the line kinds, a row through it.
  const std::vector<Vector3> quarter = {{-1, -1, 0}, {-1, 0, 0}, {0, 0, 0}, {0, -1, 0}};
  const std::vector<Vector3> row = {{-1, -0.4375f, 0}, {0, -0.4375f, 0}, {0, -0.9375f, 0}};
  struct Case {
    MeshTopology topology;
    const std::vector<Vector3>* vertices;
    std::vector<int32_t> indices;
    int lit;
  };
  const std::vector<Case> cases = {
      {MeshTopology::Triangles, &quarter, {0, 1, 2, 0, 2, 3}, 64},
      {MeshTopology::Quads, &quarter, {0, 1, 2, 3}, 64},
      {MeshTopology::Lines, &row, {0, 1}, 8},
      {MeshTopology::LineStrip, &row, {0, 1, 2}, 12},
      {MeshTopology::Points, &quarter, {1, 3}, 2},
  };
  for (const Case& c : cases) {
    GL::Clear(true, true, Color(0, 0, 0, 1));
    Ref<Mesh> mesh = Mesh::Create("kinds");
    mesh->SetVertices(*c.vertices);
    mesh->SetSubMeshCount(1);
    mesh->SetIndices(c.indices, c.topology, 0);
    Graphics::DrawMeshNow(*mesh, Matrix4x4::identity);
    int lit = 0;
    for (const Color32& px : test_support::Pixels(rt)) lit += px.r != 0;
    EXPECT_EQ(lit, c.lit) << "topology " << static_cast<int>(c.topology);
  }
}

}  // namespace
}  // namespace engine
