/*
 * Stands in for an orbit camera with a real scene object and camera component, which it creates on
 * construction and destroys with itself, so direction and projection are read back from the
 * engine.
 */
#include "app/ui/framework/seams/FakeOrbitCameraController.h"

#include <cmath>

#include "platform/engine/core/Transform.h"
#include "platform/engine/math/Quaternion.h"

namespace appweave {

FakeOrbitCameraController::FakeOrbitCameraController()
    : object_(engine::GameObject::Create("Orbit camera")), camera_(object_->AddComponent<engine::Camera>()) {}

FakeOrbitCameraController::~FakeOrbitCameraController() {
  if (object_) engine::Object::DestroyImmediate(object_);
}

engine::Vector3 FakeOrbitCameraController::Forward() { return object_->transform()->forward(); }

bool FakeOrbitCameraController::IsOrthographic() { return camera_->orthographic(); }

void FakeOrbitCameraController::SetOrthographic(bool orthographic) { camera_->SetOrthographic(orthographic); }

void FakeOrbitCameraController::LookAlong(engine::Vector3 direction) {
  // Looking straight up or down, the usual up vector is parallel to the view and leaves the roll
  // undefined, so Z takes over. The threshold expects a unit-length direction.
  const bool vertical = std::abs(direction.y) > 0.999f;
  object_->transform()->SetRotation(
      engine::Quaternion::LookRotation(direction, vertical ? engine::Vector3(0, 0, 1) : engine::Vector3(0, 1, 0)));
}

}  // namespace appweave
