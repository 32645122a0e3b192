// The orientation gizmo's camera seam over the viewport's real orbit camera: each axis view the
// gizmo asks for shows the scene from the side of the arm clicked, the projection passes through,
// and a destroyed orbit camera is answered without reaching it.
#include "app/ui/framework/OrbitCameraAdapter.h"

#include <gtest/gtest.h>

#include "app/viewport/camera/OrbitCameraController.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/render/RenderPipeline.h"
#include "platform/engine/runtime/PlayerLoop.h"

namespace appweave {
namespace {

using engine::Vector3;

// Builds a camera object carrying a real orbit controller and a pivot, then drives the controller
// through the adapter and checks the result on the camera's own transform and projection. The
// fixture runs one frame before each test body, so the adapter wraps a controller that has already
// been set up. One test covers a live controller, the other a controller destroyed while its
// camera object lives on.
constexpr float kTolM = 1e-4f;  // metres, and unit-vector components

class OrbitCameraAdapterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::PlayerLoop::Reset();
    engine::RenderPipeline::SetCameraRenderingEnabled(false);
    cameraObject_ = engine::GameObject::Create("Camera");
    cameraObject_->AddComponent<engine::Camera>();
    cameraObject_->transform()->SetPosition(Vector3(0, 1, -4));
    pivot_ = engine::GameObject::Create("Pivot");
    orbit_ = cameraObject_->AddComponent<OrbitCameraController>();
    orbit_->target = pivot_;
    orbit_->pivotHeight = 1.0f;
    // Target and pivot height must be set before this frame runs; the axis views then expect the
    // pivot at (0, 1, 0).
    engine::PlayerLoop::RunFrame(0.02);
  }
  void TearDown() override {
    engine::Object::DestroyImmediate(cameraObject_);
    engine::Object::DestroyImmediate(pivot_);
    engine::PlayerLoop::Reset();
  }
  static void ExpectNear(Vector3 got, Vector3 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, kTolM) << what;
    EXPECT_NEAR(got.y, want.y, kTolM) << what;
    EXPECT_NEAR(got.z, want.z, kTolM) << what;
  }

  engine::Ref<engine::GameObject> cameraObject_, pivot_;
  engine::Ref<OrbitCameraController> orbit_;
};

TEST_F(OrbitCameraAdapterTest, EachAxisViewLooksAlongItsDirectionFromDistanceFiveAroundThePivot) {
  OrbitCameraAdapter adapter(orbit_);
  struct Case {
    const char* name;
    void (OrbitCameraAdapter::*preset)();
    // Each position is the pivot minus five times the forward vector: looking down gives (0, 1, 0)
    // - 5 * (0, -1, 0) = (0, 6, 0).
    Vector3 position;  // pivot at (0, 1, 0), distance 5
    Vector3 forward;
  };
  const Case cases[] = {
      {"along -x", &OrbitCameraAdapter::ViewPresetMinusX, Vector3(5, 1, 0), Vector3(-1, 0, 0)},
      {"along +x", &OrbitCameraAdapter::ViewPresetPlusX, Vector3(-5, 1, 0), Vector3(1, 0, 0)},
      {"down", &OrbitCameraAdapter::ViewPreset3, Vector3(0, 6, 0), Vector3(0, -1, 0)},
      {"along +z", &OrbitCameraAdapter::ViewPreset4, Vector3(0, 1, -5), Vector3(0, 0, 1)},
      {"along -z", &OrbitCameraAdapter::ViewPreset5, Vector3(0, 1, 5), Vector3(0, 0, -1)},
  };
  // The cases share one camera with no reset or frame between them, so each preset must set the
  // whole pose at once, whatever view came before.
  for (const Case& c : cases) {
    (adapter.*c.preset)();
    ExpectNear(cameraObject_->transform()->position(), c.position, c.name);
    ExpectNear(adapter.Forward(), c.forward, c.name);
    ExpectNear(pivot_->transform()->position(), Vector3(0, 1, 0), c.name);
  }
  EXPECT_EQ(adapter.GetCamera(), cameraObject_->GetComponent<engine::Camera>());
  adapter.SetOrthographic(true);
  EXPECT_TRUE(adapter.GetCamera()->orthographic());
  EXPECT_TRUE(adapter.IsOrthographic());
}

TEST_F(OrbitCameraAdapterTest, ADestroyedOrbitCameraIsNoCameraLookingAlongZAndIgnoresRequests) {
  OrbitCameraAdapter adapter(orbit_);
  // Leaves the camera looking down, so the +z expected below cannot have come from its transform.
  adapter.ViewPreset3();
  // Only the component goes; the camera object stays, so its projection and position can still be
  // checked.
  engine::Object::DestroyImmediate(orbit_);
  EXPECT_FALSE(adapter.GetCamera());
  ExpectNear(adapter.Forward(), Vector3(0, 0, 1), "forward");
  EXPECT_FALSE(adapter.IsOrthographic());
  adapter.SetOrthographic(true);
  adapter.ViewPresetMinusX();
  EXPECT_FALSE(cameraObject_->GetComponent<engine::Camera>()->orthographic());
  // A request that got through would have moved the camera to (5, 1, 0).
  ExpectNear(cameraObject_->transform()->position(), Vector3(0, 6, 0), "untouched");
}

}  // namespace
}  // namespace appweave
