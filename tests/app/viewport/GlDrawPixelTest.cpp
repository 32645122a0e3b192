// The drawing kit through the headless renderer: pixels of the screen after a frame. The PNG
// files stay in the build folder (tests/app/viewport/output/) for a person to look at.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/viewport/gldraw/GlColorFunctions.h"
#include "app/viewport/gldraw/GlDrawExamples.h"
#include "app/viewport/gldraw/GlDrawScreen.h"
#include "platform/engine/base/Screen.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/gui/GUI.h"
#include "platform/engine/gui/GUIPass.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/RenderPipeline.h"
#include "platform/engine/render/ScreenFramebuffer.h"
#include "platform/engine/render/Texture2D.h"
#include "tests/app/viewport/GlDrawTestSupport.h"

namespace appweave {
namespace {

using engine::Color;
using engine::Color32;
using engine::Ref;
using engine::Vector3;

constexpr int kW = 1280;
constexpr int kH = 720;

class GlDrawPixelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::ResetEngineAndKit();
    engine::Screen::SetResolution(kW, kH);
  }
  void TearDown() override { test_support::ResetEngineAndKit(); }

  static Ref<engine::Camera> MainCamera(Vector3 position, Vector3 lookAt) {
    const Ref<engine::GameObject> go = engine::GameObject::Create("Main Camera");
    go->SetTag("MainCamera");
    go->transform()->SetPosition(position);
    go->transform()->SetRotation(engine::Quaternion::LookRotation(lookAt - position));
    const Ref<engine::Camera> camera = go->AddComponent<engine::Camera>();
    camera->SetClearFlags(engine::CameraClearFlags::SolidColor);
    camera->SetBackgroundColor(Color(0, 0, 0, 1));
    return camera;
  }
  // The screen pixel at (x, y) of the engine's screen space (origin bottom-left).
  static Color ScreenAt(int x, int y) {
    return Color(engine::ScreenFramebuffer::Get()->colorBuffer()[static_cast<size_t>(y * kW + x)]);
  }
  static float Distance(Color a, Color b) {
    return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
  }
  static void Keep(const std::string& name) {
    engine::ScreenFramebuffer::Get()->WritePng(test_support::OutputDir() + "/" + name);
  }
};

TEST_F(GlDrawPixelTest, TheGalleryShowsEachRowsSolidShapeInItsOwnRainbowColour) {
  const Ref<engine::Camera> camera = MainCamera(Vector3(6, 9, -4), Vector3(6, 0.75f, 1.5f));
  engine::GameObject::Create("Gallery")->AddComponent<GlDrawExampleGallery>();
  engine::RenderPipeline::RenderFrame();
  Keep("gldraw_gallery.png");

  const std::vector<Color> rainbow = GlRainbowColors(9);
  // The solid row at z = 1.5: each shape's middle (the cone, pyramid and bone stand on their
  // pivot: their middle is half their height or length away).
  struct Row {
    float x;
    float y;
    Vector3 toMiddle;
  };
  const Row rows[9] = {{0, 1, {}},     {1.5f, 1, {}},           {3, 1, {}},
                       {4.5f, 0.5f, {0, 0, 0.5f}}, {6, 1, {}},  {7.5f, 0.5f, {0, 0.5f, 0}},
                       {9, 0.5f, {0, 0.5f, 0}},    {10.5f, 1, {}}, {12, 1, {}}};
  for (int k = 0; k < 9; ++k) {
    const Vector3 middle = Vector3(rows[k].x, rows[k].y, 1.5f) + rows[k].toMiddle;
    const Vector3 p = camera->WorldToScreenPoint(middle);
    ASSERT_TRUE(p.x >= 0 && p.x < kW && p.y >= 0 && p.y < kH) << "row " << k << " off screen";
    const Color seen = ScreenAt(static_cast<int>(p.x), static_cast<int>(p.y));
    int nearest = 0;
    for (int j = 1; j < 9; ++j) {
      if (Distance(seen, rainbow[j]) < Distance(seen, rainbow[nearest])) nearest = j;
    }
    EXPECT_EQ(nearest, k) << "row " << k << " at (" << p.x << ", " << p.y << ") shows " << seen.ToString();
  }
}

// Draws a texture a quarter of the screen wide in the middle, from OnGUI.
class ImageOverlay : public engine::MonoBehaviour {
 public:
  Ref<engine::Texture2D> image;

 protected:
  void OnGUI() override { GlDrawScreenImage(image, engine::Vector2(0.5f, 0.5f), 0.25f, Color(1, 1, 1, 1)); }
};

TEST_F(GlDrawPixelTest, AScreenImageCoversItsRectangleInTheGuiPass) {
  MainCamera(Vector3(0, 0, -10), Vector3(0, 0, 0));
  const Ref<engine::Texture2D> red = engine::Texture2D::Create(4, 2);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 4; ++x) red->SetPixel(x, y, Color(1, 0, 0, 1));
  }
  red->Apply();
  const Ref<ImageOverlay> overlay = engine::GameObject::Create("Overlay")->AddComponent<ImageOverlay>();
  overlay->image = red;
  engine::GUIPass::Install();
  engine::RenderPipeline::RenderFrame();
  Keep("gldraw_screen_image.png");
  // 320 × 160 pixels around the middle: GUI x 480..800, y 280..440 (the same rows from below).
  const Color32 inside(255, 0, 0, 255);
  EXPECT_EQ(Color32(ScreenAt(640, 360)), inside);
  EXPECT_EQ(Color32(ScreenAt(481, 360)), inside);  // left edge, halfway up
  EXPECT_EQ(Color32(ScreenAt(798, 360)), inside);  // right edge
  EXPECT_EQ(Color32(ScreenAt(640, 281)), inside);  // bottom edge
  EXPECT_EQ(Color32(ScreenAt(640, 438)), inside);  // top edge
  EXPECT_NE(Color32(ScreenAt(478, 360)), inside);  // outside
  EXPECT_NE(Color32(ScreenAt(640, 442)), inside);
  EXPECT_NE(Color32(ScreenAt(481, 281)), inside);  // a corner, rounded off (radius 100, at most 80)

  // Without an image nothing is drawn.
  overlay->image = Ref<engine::Texture2D>();
  engine::RenderPipeline::RenderFrame();
  EXPECT_NE(Color32(ScreenAt(640, 360)), inside);
}

// A texture that reports no width.
class NoWidthTexture : public engine::Texture {
 public:
  int width() const override { return 0; }
  int height() const override { return 16; }
  engine::PixelView SampleView() const override { return {}; }
};

TEST_F(GlDrawPixelTest, AnImageOfNoWidthIsNotHandedToTheGui) {
  engine::GUI::Reset();
  GlDrawScreenImage(Ref<engine::Texture>(std::make_shared<NoWidthTexture>()), engine::Vector2(0.5f, 0.5f), 0.25f,
                    Color(1, 1, 1, 1));
  EXPECT_TRUE(engine::GUI::Commands().empty());
  const Ref<engine::Texture2D> image = engine::Texture2D::Create(4, 2);
  GlDrawScreenImage(image, engine::Vector2(0.25f, 0.75f), 0.5f, Color(1, 0, 0, 1));
  ASSERT_EQ(engine::GUI::Commands().size(), 1u);
  // 640 wide, its aspect 2: 320 high, centred at (320, 540) in GUI coordinates.
  EXPECT_EQ(engine::GUI::Commands()[0].position, engine::Rect(0, 380, 640, 320));
  EXPECT_EQ(engine::GUI::Commands()[0].borderRadius, 100.0f);
  EXPECT_EQ(engine::GUI::Commands()[0].imageAspect, 1.0f);
}

}  // namespace
}  // namespace appweave
