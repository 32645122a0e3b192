// The studio views' numbers: texture sizes, fit distance, zoom kept across refits and its limits,
// orbit and pan; and bone picking on a real camera, in both bone orders.
#include "app/ui/studio/ViewportFraming.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/ui/studio/BonePicker.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/render/Camera.h"

namespace appweave {
namespace {

using engine::Vector2;
using engine::Vector3;
constexpr float kTolM = 1e-4f;
constexpr float kTolDeg = 1e-4f;

TEST(ViewportFramingTest, TextureSizeIsTwiceTheElementCappedAndAtLeastSixteen) {
  struct Case {
    float w, h, scale;
    int width, height;
  } cases[] = {
      {300, 150, 1, 600, 300},
      {1500, 600, 1, 2048, 819},  // 3000 x 1200 scaled by 2048/3000: 819.2 goes to 819
      {5, 5, 1, 16, 16},
      {300, 150, 1.5f, 900, 450},
      {1024.25f, 10, 1, 2048, 20},  // 2048.5 over the cap: scaled to 2048, 19.99 rounds to 20
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " at " << c.scale);
    const auto size = ViewportFraming::TextureSize(c.w, c.h, c.scale);
    ASSERT_TRUE(size.has_value());
    EXPECT_EQ(size->width, c.width);
    EXPECT_EQ(size->height, c.height);
  }
  EXPECT_FALSE(ViewportFraming::TextureSize(0, 10, 1));
  EXPECT_FALSE(ViewportFraming::TextureSize(10, -1, 1));
  EXPECT_FALSE(ViewportFraming::TextureSize(10, 10, 0));
  EXPECT_FALSE(ViewportFraming::TextureSize(10, 10, NAN));
}

TEST(ViewportFramingTest, FitDistanceZoomAndDrag) {
  // A 2 m cube: enclosing radius sqrt(3); sqrt(3) / tan 30° = 3; with the 15 % margin 3.45. A
  // view twice as tall as wide fits the narrower horizontal angle: twice that.
  const engine::Bounds cube(Vector3(200, 1, 0), Vector3(2, 2, 2));
  EXPECT_NEAR(ViewportFraming::FitDistance(cube, 600, 300), 3.45f, kTolM);
  EXPECT_NEAR(ViewportFraming::FitDistance(cube, 300, 600), 6.9f, kTolM);

  // The zoom ratio survives a refit, clamped to [0.02, 5]; before any fit the ratio is 1.
  EXPECT_NEAR(ViewportFraming::RefitDistance(4.0f, 2.0f, 3.0f), 6.0f, kTolM);
  EXPECT_NEAR(ViewportFraming::RefitDistance(7.0f, 0.0f, 3.0f), 3.0f, kTolM);
  EXPECT_NEAR(ViewportFraming::RefitDistance(100.0f, 2.0f, 3.0f), 15.0f, kTolM);
  EXPECT_NEAR(ViewportFraming::RefitDistance(0.001f, 2.0f, 3.0f), 0.06f, kTolM);

  // One wheel notch multiplies by e^0.1 = 1.10517; far out and far in stop at 5 and 0.02 x fit.
  EXPECT_NEAR(ViewportFraming::WheelDistance(2.0f, 2.0f, 1.0f), 2.0f * 1.1051709f, kTolM);
  EXPECT_NEAR(ViewportFraming::WheelDistance(2.0f, 2.0f, 100.0f), 10.0f, kTolM);
  EXPECT_NEAR(ViewportFraming::WheelDistance(2.0f, 2.0f, -100.0f), 0.04f, kTolM);
  EXPECT_EQ(ViewportFraming::WheelDistance(2.0f, 0.0f, 1.0f), 0.0f);  // before any fit

  float yaw = 180.0f;
  float pitch = 0.0f;
  ViewportFraming::Orbit(Vector2(10, 0), yaw, pitch);
  EXPECT_NEAR(yaw, 183.0f, kTolDeg);
  EXPECT_NEAR(pitch, 0.0f, kTolDeg);
  ViewportFraming::Orbit(Vector2(0, 1000), yaw, pitch);
  EXPECT_NEAR(pitch, 89.0f, kTolDeg);
  ViewportFraming::Orbit(Vector2(0, -2000), yaw, pitch);
  EXPECT_NEAR(pitch, -89.0f, kTolDeg);

  // Panning by the element's full height moves the pivot by the visible height 2 d tan 30°.
  EXPECT_NEAR(ViewportFraming::PanScale(3.0f, 100.0f) * 100.0f, 2.0f * 3.0f * 0.57735026f, kTolM);
  EXPECT_EQ(ViewportFraming::PanScale(3.0f, 0.0f), 0.0f);
}

// A 100 x 100 view looking along +z from the origin: at depth z a world unit across is
// 50 / (z tan 30°) layout units.
class BonePickerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    camera = engine::GameObject::Create("Camera")->AddComponent<engine::Camera>();
    camera->SetAspect(1.0f);
    camera->SetFieldOfView(60.0f);
  }
  void TearDown() override { engine::Object::DestroyImmediate(camera->gameObject()); }

  // The world point at depth z that lies `units` layout units right of the view's centre.
  static Vector3 RightOfCentre(float units, float z) { return Vector3(units / 50.0f * z * 0.57735026f, 0, z); }

  std::int32_t Pick(const std::vector<Vector3>& bones, float scale = 1.0f, const std::vector<bool>* excluded = nullptr) {
    return BonePicker::Pick(*camera, bones, excluded, [scale](std::int32_t) { return scale; }, 100.0f, 100.0f,
                            Vector2(50, 50));
  }

  engine::Ref<engine::Camera> camera;
};

TEST_F(BonePickerTest, RadiusFollowsTheMarkerSizeAndBonesBehindNeverCount) {
  const std::vector<Vector3> off13{RightOfCentre(13.0f, 5.0f)};
  EXPECT_EQ(Pick(off13, 1.0f), -1);  // 13 > 12
  EXPECT_EQ(Pick(off13, 2.0f), 0);   // 13 <= 24
  EXPECT_EQ(Pick({Vector3(0, 0, -5)}, 2.0f), -1);
  const std::vector<bool> excluded{true};
  EXPECT_EQ(Pick({Vector3(0, 0, 5)}, 1.0f, &excluded), -1);
}

TEST_F(BonePickerTest, WithinOneUnitTheNearerBoneWinsInEitherOrder) {
  const Vector3 under(0, 0, 5);                          // at the cursor, depth 5
  const Vector3 nearer = RightOfCentre(0.5f, 4.0f);      // half a unit off, depth 4
  const Vector3 twoOff = RightOfCentre(2.0f, 4.0f);      // two units off, depth 4
  EXPECT_EQ(Pick({under, nearer}), 1);
  EXPECT_EQ(Pick({nearer, under}), 0);
  // Two units closer to the cursor wins even when farther from the camera.
  EXPECT_EQ(Pick({under, twoOff}), 0);
  EXPECT_EQ(Pick({twoOff, under}), 1);
}

}  // namespace
}  // namespace appweave
