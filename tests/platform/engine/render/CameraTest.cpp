/*
 * Checks the matrices and coordinate conversions of Camera by number, without drawing. Each test
 * puts cameras on posed game objects with a 320 x 200 target and compares results with values
 * worked out by hand or built from Matrix4x4. That target gives the aspect ratio of 1.6 which the
 * expected projections rest on until a test sets its own. The last tests cover frustum corners and
 * the choice of the main camera.
 */
#include "platform/engine/render/Camera.h"

#include <gtest/gtest.h>

#include <array>

#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Transform.h"
#include "tests/platform/engine/render/RenderTestSupport.h"

namespace engine {
namespace {

constexpr float kPixelTolerance = 1e-2f;  // pixels
constexpr float kMetreTolerance = 1e-4f;  // metres

class CameraTest : public ::testing::Test {
 protected:
  test_support::RenderScope scope_;
  // Leaves the lens at its defaults, which the projection test pins down: 60 degrees, near 0.3,
  // far 1000.
  Ref<Camera> Make(Vector3 position, Quaternion rotation) {
    const Ref<GameObject> go = GameObject::Create("Camera");
    go->transform()->SetPositionAndRotation(position, rotation);
    Ref<Camera> cam = go->AddComponent<Camera>();
    cam->SetTargetTexture(RenderTexture::Create(320, 200, 24));
    return cam;
  }
};

TEST_F(CameraTest, WorldToCameraIsMirroredInverseOfTheUnscaledPose) {
  const Quaternion rotation = Quaternion::Euler(10, 30, 5);
  const Ref<Camera> cam = Make(Vector3(1, 2, 3), rotation);
  cam->transform()->SetLocalScale(Vector3(2, 2, 2));  // scale plays no part
  // Read from right to left: the inverse pose takes a world point into the camera's frame, then
  // the scale negates z. A point one metre ahead becomes (0, 0, 1) and then (0, 0, -1).
  const Matrix4x4 expected =
      Matrix4x4::Scale(Vector3(1, 1, -1)) * Matrix4x4::TRS(Vector3(1, 2, 3), rotation, Vector3::one).inverse();
  const Matrix4x4 actual = cam->worldToCameraMatrix();
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-5f) << i;
  // A point in front of the camera has negative camera-space z.
  EXPECT_LT(actual.MultiplyPoint3x4(Vector3(1, 2, 3) + rotation * Vector3::forward).z, 0.0f);
}

TEST_F(CameraTest, ProjectionFollowsSettingsUntilSetAndHoldsUntilReset) {
  const Ref<Camera> cam = Make(Vector3::zero, Quaternion::identity);
  EXPECT_FLOAT_EQ(cam->aspect(), 1.6f);  // from the 320 × 200 pixel rect
  EXPECT_EQ(cam->projectionMatrix(), Matrix4x4::Perspective(60.0f, 1.6f, 0.3f, 1000.0f));
  cam->SetOrthographic(true);
  cam->SetOrthographicSize(2.0f);
  // The half-width is size times aspect: 2 * 1.6 = 3.2.
  EXPECT_EQ(cam->projectionMatrix(), Matrix4x4::Ortho(-3.2f, 3.2f, -2.0f, 2.0f, 0.3f, 1000.0f));
  const Matrix4x4 custom = Matrix4x4::Frustum(-1, 2, -1, 1, 0.5f, 10.0f);
  cam->SetProjectionMatrix(custom);
  // While the custom matrix holds, these setters do not show in the projection, but their values
  // are kept: after the reset the camera is a perspective one of 20 degrees.
  cam->SetFieldOfView(20.0f);
  cam->SetOrthographic(false);
  EXPECT_EQ(cam->projectionMatrix(), custom);
  cam->ResetProjectionMatrix();
  cam->SetAspect(2.0f);
  EXPECT_EQ(cam->projectionMatrix(), Matrix4x4::Perspective(20.0f, 2.0f, 0.3f, 1000.0f));
  cam->ResetAspect();
  EXPECT_FLOAT_EQ(cam->aspect(), 1.6f);
}

TEST_F(CameraTest, PointConversionsRoundTripInBothProjectionsAndAPixelRect) {
  for (bool ortho : {false, true}) {
    const Ref<Camera> cam = Make(Vector3(0.5f, 1.0f, -4.0f), Quaternion::Euler(15, -20, 0));
    cam->SetOrthographic(ortho);
    // In pixels the rect is x 80 to 240 and y 20 to 140, so screen points carry an offset as well
    // as a scale.
    cam->SetRect(Rect(0.25f, 0.1f, 0.5f, 0.6f));
    const Vector3 world(0.3f, 0.7f, 1.5f);
    const Vector3 screen = cam->WorldToScreenPoint(world);
    const Vector3 back = cam->ScreenToWorldPoint(screen);
    EXPECT_NEAR((back - world).magnitude(), 0.0f, kMetreTolerance) << (ortho ? "ortho" : "perspective");
    const Vector3 viewport = cam->WorldToViewportPoint(world);
    const Vector3 again = cam->ViewportToScreenPoint(viewport);
    EXPECT_NEAR(again.x, screen.x, kPixelTolerance);
    EXPECT_NEAR(again.y, screen.y, kPixelTolerance);
    // z is the distance along the camera's forward axis.
    const Vector3 local = cam->transform()->InverseTransformPoint(world);
    EXPECT_NEAR(screen.z, local.z, kMetreTolerance);
    const Ray ray = cam->ScreenPointToRay(screen);
    const Vector3 toPoint = world - ray.origin();
    // The cross product of two unit vectors has the sine of their angle as its length, so a value
    // near zero means the ray runs through the point.
    EXPECT_NEAR(Vector3::Cross(ray.direction(), toPoint.normalized()).magnitude(), 0.0f, 1e-4f);
  }
}

TEST_F(CameraTest, FrustumCornersAreCameraLocalInTheEngineOrder) {
  const Ref<Camera> cam = Make(Vector3(5, 5, 5), Quaternion::Euler(0, 90, 0));  // pose plays no part
  cam->SetFieldOfView(90.0f);
  cam->SetAspect(2.0f);
  std::array<Vector3, 4> corners;
  cam->CalculateFrustumCorners(Rect(0, 0, 1, 1), 3.0f, MonoOrStereoscopicEye::Mono, corners);
  // tan(45°) = 1: half-height 3, half-width 6 at distance 3.
  const std::array<Vector3, 4> expected = {Vector3(-6, -3, 3), Vector3(-6, 3, 3), Vector3(6, 3, 3), Vector3(6, -3, 3)};
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR((corners[i] - expected[i]).magnitude(), 0.0f, 1e-4f) << i;
  // Size 1 and aspect 2 give half-height 1 and half-width 2. The rect below is the upper right
  // quarter of the view, so corner 0 (bottom left) is the view's centre and corner 2 (top right)
  // is (2, 1).
  cam->SetOrthographic(true);
  cam->SetOrthographicSize(1.0f);
  cam->CalculateFrustumCorners(Rect(0.5f, 0.5f, 0.5f, 0.5f), 2.0f, MonoOrStereoscopicEye::Mono, corners);
  EXPECT_NEAR((corners[0] - Vector3(0, 0, 2)).magnitude(), 0.0f, 1e-4f);
  EXPECT_NEAR((corners[2] - Vector3(2, 1, 2)).magnitude(), 0.0f, 1e-4f);
}

TEST_F(CameraTest, MainIsTheFirstEnabledTaggedCamera) {
  EXPECT_FALSE(Camera::main());
  const Ref<Camera> a = Make(Vector3::zero, Quaternion::identity);
  const Ref<Camera> b = Make(Vector3::zero, Quaternion::identity);
  b->gameObject()->SetTag("MainCamera");
  // Found although the other camera was created first, since that one lacks the tag.
  EXPECT_EQ(Camera::main(), b);
  b->SetEnabled(false);
  EXPECT_FALSE(Camera::main());
  EXPECT_EQ(Camera::allCameras().size(), 1u);
  (void)a;
}

}  // namespace
}  // namespace engine
