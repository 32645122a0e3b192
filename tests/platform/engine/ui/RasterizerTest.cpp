#include "platform/engine/ui/UiRasterizer.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <vector>

#include <unistd.h>

#include "platform/engine/render/Graphics.h"
#include "platform/engine/render/RenderTexture.h"
#include "platform/engine/core/Resources.h"
#include "platform/engine/ui/MeshGenerationContext.h"
#include "platform/engine/ui/UiImageCache.h"
#include "platform/engine/ui/TextElement.h"
#include "tests/platform/engine/ui/UiTestSupport.h"

namespace engine {
namespace {

using test_support::Make;

// Pixel at panel (x, y) of an image rendered at scale 1 (texture rows start at the bottom).
Color32 At(const Texture2D& t, int x, int y) {
  const auto pixels = t.GetPixels32();
  return pixels[static_cast<std::size_t>(t.height() - 1 - y) * static_cast<std::size_t>(t.width()) + static_cast<std::size_t>(x)];
}

class RasterizerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PlayerLoop::Reset();
    panel.SetScreenSize(200, 120);
    test_support::SetInline(panel.visualTree(), "background-color: #ffffff");
  }
  void TearDown() override { PlayerLoop::Reset(); }
  Panel panel;
};

TEST_F(RasterizerTest, BoxesCornersStrokesTextAndImages) {
  auto box = Make("box", "position: absolute; left: 10px; top: 10px; width: 60px; height: 40px; "
                         "background-color: #ff0000; border-radius: 20px");
  panel.visualTree().Add(box);
  auto canvas = Make("canvas", "position: absolute; left: 100px; top: 10px; width: 80px; height: 40px");
  canvas->generateVisualContent = [](MeshGenerationContext& ctx) {
    Painter2D& p = ctx.painter2D();
    p.lineWidth = 4;
    p.strokeColor = Color(0, 0, 1, 1);
    p.BeginPath();
    p.MoveTo(Vector2(0, 20));
    p.LineTo(Vector2(80, 20));
    p.Stroke();
  };
  panel.visualTree().Add(canvas);
  auto label = std::make_shared<Label>("Hello");
  test_support::SetInline(*label, "position: absolute; left: 10px; top: 70px; font-size: 20px; color: #000000");
  panel.visualTree().Add(label);
  auto target = RenderTexture::Create(4, 4, 0);
  {
    // Fill the render texture green through a texture copy of its pixels.
    auto green = Texture2D::Create(4, 4);
    std::vector<Color32> px(16, Color32(0, 255, 0, 255));
    green->SetPixels32(px);
    green->Apply();
    Graphics::Blit(green, target);
  }
  auto view = Make("view", "position: absolute; left: 120px; top: 70px; width: 40px; height: 40px");
  view->style().SetBackgroundImage(target);
  panel.visualTree().Add(view);

  const auto image = UiRasterizer::RenderPanel(panel);
  ASSERT_EQ(image->width(), 200);
  EXPECT_EQ(At(*image, 40, 30), Color32(255, 0, 0, 255));   // box centre
  EXPECT_EQ(At(*image, 11, 11), Color32(255, 255, 255, 255));  // outside the rounded corner
  EXPECT_EQ(At(*image, 140, 30), Color32(0, 0, 255, 255));  // middle of the 4 px stroke
  EXPECT_EQ(At(*image, 140, 26), Color32(255, 255, 255, 255));  // beside it
  EXPECT_EQ(At(*image, 140, 90), Color32(0, 255, 0, 255));  // the render texture

  // Text: dark pixels inside the label's box, none just outside it.
  const Rect lb = label->worldBound();
  ASSERT_GT(lb.width, 30);
  int inside = 0, outside = 0;
  for (int y = 60; y < 115; ++y) {
    for (int x = 0; x < 110; ++x) {
      const bool dark = At(*image, x, y).r < 128;
      const bool in = x >= lb.x && x < lb.x + lb.width && y >= lb.y && y < lb.y + lb.height;
      (in ? inside : outside) += dark ? 1 : 0;
    }
  }
  EXPECT_GT(inside, 20);
  EXPECT_EQ(outside, 0);

  const auto part = UiRasterizer::RenderElement(panel, *box);
  EXPECT_EQ(part->width(), 60);
  EXPECT_EQ(At(*part, 30, 20), Color32(255, 0, 0, 255));
  const auto path = std::filesystem::temp_directory_path() / "ui_rasterizer_test.png";
  UiRasterizer::WritePng(*image, path.string());
  EXPECT_GT(std::filesystem::file_size(path), 100u);
  std::filesystem::remove(path);
  EXPECT_NE(UiRasterizer::DumpTree(panel.visualTree()).find("Label ("), std::string::npos);
}

TEST_F(RasterizerTest, LinearGradientFillsFollowTheirLineAndKeepTheEndColoursBeyondIt) {
  Gradient blackToWhite;
  blackToWhite.SetKeys({{Color(0, 0, 0, 1), 0.0f}, {Color(1, 1, 1, 1), 1.0f}}, {{1.0f, 0.0f}, {1.0f, 1.0f}});
  Gradient redToBlue;
  redToBlue.SetKeys({{Color(1, 0, 0, 1), 0.0f}, {Color(0, 0, 1, 1), 1.0f}}, {{1.0f, 0.0f}, {1.0f, 1.0f}});
  auto canvas = Make("canvas", "position: absolute; left: 0px; top: 0px; width: 200px; height: 120px");
  canvas->generateVisualContent = [&](MeshGenerationContext& ctx) {
    Painter2D& p = ctx.painter2D();
    const auto rect = [&](float x, float y, float w, float h) {
      p.BeginPath();
      p.MoveTo(Vector2(x, y));
      p.LineTo(Vector2(x + w, y));
      p.LineTo(Vector2(x + w, y + h));
      p.LineTo(Vector2(x, y + h));
      p.ClosePath();
    };
    rect(0, 0, 100, 20);  // horizontal, along the whole width
    p.fillGradient = &blackToWhite;
    p.fillGradientStart = Vector2(0, 10);
    p.fillGradientEnd = Vector2(100, 10);
    p.Fill();
    rect(0, 40, 20, 40);  // vertical, over the top half only: the end colour below it
    p.fillGradient = &redToBlue;
    p.fillGradientStart = Vector2(0, 40);
    p.fillGradientEnd = Vector2(0, 60);
    p.Fill();
    rect(50, 40, 20, 20);  // back to the plain colour
    p.fillGradient = nullptr;
    p.fillColor = Color(0, 1, 0, 1);
    p.Fill();
  };
  panel.visualTree().Add(canvas);
  const auto image = UiRasterizer::RenderPanel(panel);
  EXPECT_LT(At(*image, 1, 10).r, 10);
  EXPECT_NEAR(At(*image, 50, 10).r, 128, 8);
  EXPECT_GT(At(*image, 98, 10).r, 245);
  EXPECT_EQ(At(*image, 50, 10).r, At(*image, 50, 10).b);  // grey all the way
  EXPECT_GT(At(*image, 10, 40).r, 240);
  EXPECT_NEAR(At(*image, 10, 50).r, 128, 10);
  EXPECT_EQ(At(*image, 10, 70), Color32(0, 0, 255, 255));  // beyond the line's end
  EXPECT_EQ(At(*image, 60, 50), Color32(0, 255, 0, 255));
}

// A mesh with a texture shows the texture mapped by its vertices' texture coordinates (v up from
// the texture's bottom row), multiplied by the vertex tint; coordinates that span nothing fill the
// triangles with the tint. The texture: bottom row red, green; top row blue, white; point filter.
TEST_F(RasterizerTest, TexturedMeshesMapTheirTextureByTheVertexCoordinates) {
  auto texture = Texture2D::Create(2, 2);
  texture->SetPixels32(std::vector<Color32>{Color32(255, 0, 0, 255), Color32(0, 255, 0, 255), Color32(0, 0, 255, 255),
                                            Color32(255, 255, 255, 255)});
  texture->Apply();
  texture->SetFilterMode(FilterMode::Point);
  constexpr std::array<std::uint16_t, 6> kQuad = {0, 1, 2, 2, 3, 0};
  const auto quad = [&](MeshGenerationContext& ctx, float x, std::array<Vector2, 4> uvs, Color tint, Ref<Texture> t) {
    const std::array<Vector2, 4> corners = {Vector2(x, 0), Vector2(x, 40), Vector2(x + 40, 40), Vector2(x + 40, 0)};
    MeshWriteData mesh = ctx.Allocate(4, 6, std::move(t));
    for (int i = 0; i < 4; ++i) mesh.SetNextVertex(UiVertex{Vector3(corners[i].x, corners[i].y, 0), tint, uvs[i]});
    mesh.SetAllIndices(kQuad);
  };
  const Color white(1, 1, 1, 1);
  auto canvas = Make("canvas", "position: absolute; left: 0px; top: 10px; width: 200px; height: 40px");
  canvas->generateVisualContent = [&](MeshGenerationContext& ctx) {
    // Upright: the texture's top row at the top of the quad.
    quad(ctx, 0, {Vector2(0, 1), Vector2(0, 0), Vector2(1, 0), Vector2(1, 1)}, white, texture);
    // Upside down (v = 0 at the top), tinted half green.
    quad(ctx, 50, {Vector2(0, 0), Vector2(0, 1), Vector2(1, 1), Vector2(1, 0)}, Color(1, 0.5f, 1, 1), texture);
    // One coordinate for every vertex: nothing to map, the tint fills the quad.
    quad(ctx, 100, {Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f)},
         Color(0, 0, 0, 1), texture);
    // No texture: the tint.
    quad(ctx, 150, {}, Color(1, 0, 1, 1), nullptr);
  };
  panel.visualTree().Add(canvas);
  const auto image = UiRasterizer::RenderPanel(panel);
  EXPECT_EQ(At(*image, 10, 20), Color32(0, 0, 255, 255));      // top left: blue
  EXPECT_EQ(At(*image, 30, 20), Color32(255, 255, 255, 255));  // top right: white
  EXPECT_EQ(At(*image, 10, 40), Color32(255, 0, 0, 255));      // bottom left: red
  EXPECT_EQ(At(*image, 30, 40), Color32(0, 255, 0, 255));      // bottom right: green
  // Along the quad's diagonal, where its two triangles meet: no seam of the background.
  EXPECT_EQ(At(*image, 20, 30), At(*image, 21, 30));
  EXPECT_EQ(At(*image, 60, 20), Color32(255, 0, 0, 255));      // upside down: red on top
  EXPECT_EQ(At(*image, 80, 20), Color32(0, 128, 0, 255));      // green at half
  EXPECT_EQ(At(*image, 80, 40), Color32(255, 128, 255, 255));  // white at half green
  EXPECT_EQ(At(*image, 120, 30), Color32(0, 0, 0, 255));
  EXPECT_EQ(At(*image, 170, 30), Color32(255, 0, 255, 255));
}

TEST_F(RasterizerTest, SheetBackgroundImagesComeFromTheDataFolder) {
  const auto folder = std::filesystem::temp_directory_path() / ("ui_images_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder / "img");
  auto blue = Texture2D::Create(2, 2);
  std::vector<Color32> px(4, Color32(0, 0, 255, 255));
  blue->SetPixels32(px);
  blue->Apply();
  blue->WritePng((folder / "img" / "blue.png").string());
  Resources::SetFolder(folder);
  UiImageCache::Clear();
  panel.visualTree().AddStyleSheet(StyleSheetParser::Parse(
      ".pic { background-image: url(\"img/blue.png\"); } .bad { background-image: url(\"../blue.png\"); }", "p.sheet"));
  auto pic = Make("pic", "position: absolute; left: 0; top: 0; width: 20px; height: 20px");
  pic->AddToClassList("pic");
  auto bad = Make("bad", "position: absolute; left: 40px; top: 0; width: 20px; height: 20px");
  bad->AddToClassList("bad");
  panel.visualTree().Add(pic);
  panel.visualTree().Add(bad);
  const auto image = UiRasterizer::RenderPanel(panel);
  EXPECT_EQ(At(*image, 10, 10), Color32(0, 0, 255, 255));
  EXPECT_EQ(At(*image, 50, 10), Color32(255, 255, 255, 255));  // refused: nothing drawn
  Resources::SetFolder({});
  UiImageCache::Clear();
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace engine
