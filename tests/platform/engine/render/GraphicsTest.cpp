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

// An orthographic camera on (0, 0, -5) looking along +z over 4 m × 4 m: 16 pixels a metre, pixel
// column c centred on x = (c + 0.5) / 16 - 2 and row r (row 0 at the bottom) on y likewise.
class LineShapeTest : public GraphicsTest {
 protected:
  void SetUp() override {
    const Ref<GameObject> go = GameObject::Create("Camera");
    go->transform()->SetPositionAndRotation(Vector3(0, 0, -5), Quaternion::identity);
    camera_ = go->AddComponent<Camera>();
    camera_->SetOrthographic(true);
    camera_->SetOrthographicSize(2.0f);
    camera_->SetTargetTexture(RenderTexture::Create(64, 64, 24));
    camera_->SetClearFlags(CameraClearFlags::SolidColor);
    camera_->SetBackgroundColor(Color(0, 0, 0, 1));
    line_ = GameObject::Create("Line")->AddComponent<LineRenderer>();
  }
  std::vector<Color32> Draw() {
    camera_->Render();
    return test_support::Pixels(camera_->targetTexture());
  }
  static bool Lit(const std::vector<Color32>& px, int column, int row) { return px[row * 64 + column].r > 128; }
  static int LitInColumn(const std::vector<Color32>& px, int column) {
    int lit = 0;
    for (int row = 0; row < 64; ++row) lit += Lit(px, column, row) ? 1 : 0;
    return lit;
  }

  Ref<Camera> camera_;
  Ref<LineRenderer> line_;
};

TEST_F(LineShapeTest, TheWidthRunsFromTheStartWidthToTheEndWidthTimesTheMultiplier) {
  constexpr int kTolPixels = 1;
  line_->SetPositions(std::vector<Vector3>{{-2, 0, 0}, {2, 0, 0}});
  line_->SetStartWidth(0.5f);
  line_->SetEndWidth(2.5f);
  line_->SetWidthMultiplier(0.5f);
  const auto px = Draw();
  // Column c lies at t = (c + 0.5) / 64 along the line: (0.25 + t) m wide, 16 (0.25 + t) pixels.
  EXPECT_NEAR(LitInColumn(px, 8), 6, kTolPixels);    // t 0.133: 6.1 px
  EXPECT_NEAR(LitInColumn(px, 32), 12, kTolPixels);  // t 0.508: 12.1 px
  EXPECT_NEAR(LitInColumn(px, 56), 18, kTolPixels);  // t 0.883: 18.1 px
}

TEST_F(LineShapeTest, CapVerticesRoundTheEndsAndCornerVerticesTheOuterSideOfATurn) {
  // A 1 m wide line from x = -1 to 1: its caps are half discs of 0.5 m beyond the ends.
  line_->SetPositions(std::vector<Vector3>{{-1, 0, 0}, {1, 0, 0}});
  auto px = Draw();
  EXPECT_FALSE(Lit(px, 12, 32));  // (-1.22, 0.03): beyond the square end
  line_->SetNumCapVertices(8);
  px = Draw();
  EXPECT_TRUE(Lit(px, 12, 32));   // within 0.5 m of the end point
  EXPECT_TRUE(Lit(px, 51, 32));   // (1.22, 0.03), the other end
  EXPECT_FALSE(Lit(px, 9, 38));   // (-1.41, 0.41): 0.58 m from the end point, outside the disc
  EXPECT_TRUE(Lit(px, 32, 32));   // the line itself

  // A 0.5 m wide line right, then up: the outer side of the turn is the lower right. Pixel (35, 31)
  // at (0.219, -0.031) lies outside both segments' strips but within 0.25 m of the corner.
  line_->SetNumCapVertices(0);
  line_->SetWidthMultiplier(0.5f);
  line_->SetPositions(std::vector<Vector3>{{-1, 0, 0}, {0, 0, 0}, {0, 1, 0}});
  px = Draw();
  EXPECT_FALSE(Lit(px, 35, 31));
  line_->SetNumCornerVertices(8);
  px = Draw();
  EXPECT_TRUE(Lit(px, 35, 31));
  EXPECT_FALSE(Lit(px, 37, 29));  // (0.34, -0.16): 0.38 m from the corner
  EXPECT_FALSE(Lit(px, 28, 36));  // (-0.22, 0.28): inside the turn, outside both strips
}

TEST_F(GraphicsTest, ALowerSortingOrderDrawsFirstWithinAQueue) {
  // Two overlapping lines of one transparent queue: the nearer one would draw last by distance;
  // the farther one's higher sorting order puts it on top.
  const Ref<GameObject> go = GameObject::Create("Camera");
  go->transform()->SetPositionAndRotation(Vector3(0, 0, -5), Quaternion::identity);
  const Ref<Camera> cam = go->AddComponent<Camera>();
  cam->SetTargetTexture(RenderTexture::Create(16, 16, 24));
  cam->SetClearFlags(CameraClearFlags::SolidColor);
  cam->SetBackgroundColor(Color(0, 0, 0, 1));
  const auto lineAt = [](float z, Color colour) {
    const Ref<LineRenderer> line = GameObject::Create("Line")->AddComponent<LineRenderer>();
    line->SetPositions(std::vector<Vector3>{{-3, 0, z}, {3, 0, z}});
    line->SetStartColor(colour);
    line->SetEndColor(colour);
    return line;
  };
  const Ref<LineRenderer> far = lineAt(1.0f, Color(1, 0, 0, 1));
  const Ref<LineRenderer> near = lineAt(-1.0f, Color(0, 0, 1, 1));
  cam->Render();
  EXPECT_EQ(test_support::Pixels(cam->targetTexture())[8 * 16 + 8], Color32(0, 0, 255, 255));
  far->SetSortingOrder(1);
  cam->Render();
  EXPECT_EQ(test_support::Pixels(cam->targetTexture())[8 * 16 + 8], Color32(255, 0, 0, 255));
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
