/*
 * Does the parts of a camera's picture that come from no renderer, all through the one shared
 * GraphicsDevice. Clearing works on the target and viewport the caller has already set, while the
 * gizmo drawer puts them back itself through the callback it is given. What the render messages
 * draw from can also be folded into one stamp, so that a caller can compare it with an earlier
 * one.
 */
#include "platform/engine/render/CameraDrawSteps.h"

#include "platform/engine/base/Debug.h"
#include "platform/engine/core/ActiveBehaviours.h"
#include "platform/engine/core/InputStamp.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/render/BuiltinShaders.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/Gizmos.h"
#include "platform/engine/render/GraphicsDevice.h"
#include "platform/engine/render/Light.h"
#include "platform/engine/render/PrimitiveMeshes.h"

namespace engine::internal {

void SetCameraLighting(const Camera& camera) {
  for (Light* light : Light::AllLights()) {
    // The destroyed test comes first, so the other questions are put only to a light that still
    // exists.
    if (light->IsDestroyed() || light->type() != LightType::Directional || !light->isActiveAndEnabled()) continue;
    GraphicsDevice::Get().SetLighting(light->transform()->forward(), light->color() * light->intensity(),
                                      Color(0.25f, 0.25f, 0.25f, 1.0f));
    return;
  }
  const Ref<Transform> t = camera.transform();
  // For an unrotated camera this gives (-0.35, -0.6, 1): the light travels forward, down and to
  // the left. It is about 1.22 long and passed on unnormalised.
  const Vector3 dir = t->forward() - t->up() * 0.6f - t->right() * 0.35f;
  GraphicsDevice::Get().SetLighting(dir, Color(0.85f, 0.85f, 0.85f, 1.0f), Color(0.3f, 0.3f, 0.3f, 1.0f));
}

void ClearForCamera(const Camera& camera) {
  GraphicsDevice& device = GraphicsDevice::Get();
  switch (camera.clearFlags()) {
    case CameraClearFlags::Skybox:
    case CameraClearFlags::SolidColor: device.Clear(true, true, camera.backgroundColor()); break;
    case CameraClearFlags::Depth: device.Clear(true, false, camera.backgroundColor()); break;
    case CameraClearFlags::Nothing: break;
  }
}

bool SendRenderObject() {
  bool unfollowed = false;
  ForEachActiveBehaviour([&unfollowed](MonoBehaviour& b) {
    const bool before = unfollowed;
    unfollowed = true;  // a message that throws may have drawn part of its own
    std::uint64_t stamp = 0;
    unfollowed = before || (b.SendRenderObject() && !b.RenderObjectStamp(stamp));
  });
  return unfollowed;
}

bool RenderObjectStamp(std::uint64_t& stamp) {
  InputStamp all;
  bool told = true;
  ForEachActiveBehaviour([&](MonoBehaviour& b) {
    // Returning ends only this one call, so after a failure the flag turns the remaining calls
    // into no-ops.
    if (!told) return;
    switch (b.renderObjectKind()) {
      case MonoBehaviour::RenderObjectKind::None: return;
      case MonoBehaviour::RenderObjectKind::Unknown: told = false; return;
      case MonoBehaviour::RenderObjectKind::Own: {
        std::uint64_t own = 0;
        told = b.RenderObjectStamp(own);
        // The address goes in with the number, so another behaviour giving the same number does
        // not pass for this one.
        all.Add(static_cast<const void*>(&b)).Add(own);
        return;
      }
    }
  });
  // Written even on failure, when it covers only part of the behaviours; use it only if the result
  // is true.
  stamp = all.value();
  return told;
}

void CameraGizmoDrawer::Draw(const std::function<void()>& restoreCameraState) {
  // Created on the first draw and kept; a material destroyed in between also tests false and is
  // replaced.
  if (!material_) material_ = Material::Create(std::string(kFallbackShaderName));
  restoreCameraState();
  // Shapes already waiting are drawn too but survive: with 5 waiting and 3 added, 8 are drawn and
  // 5 remain.
  const size_t recorded = Gizmos::Commands().size();
  ForEachActiveBehaviour([](MonoBehaviour& b) {
    Gizmos::SetColor(Color(1.0f, 1.0f, 1.0f, 1.0f));
    Gizmos::SetMatrix(Matrix4x4::identity);
    b.SendDrawGizmos();
  });
  restoreCameraState();
  GraphicsDevice& device = GraphicsDevice::Get();
  for (const GizmoCommand& cmd : Gizmos::Commands()) {
    switch (cmd.kind) {
      case GizmoCommand::Kind::Line: {
        ShaderVertex v[2];
        v[0].position = cmd.a, v[1].position = cmd.b;
        v[0].color = v[1].color = cmd.color;
        device.DrawImmediate(v, PrimitiveKind::Lines, cmd.matrix, *GraphicsDevice::ImmediateMaterial(), 0);
        break;
      }
      case GizmoCommand::Kind::Cube:
      case GizmoCommand::Kind::Sphere: {
        const bool cube = cmd.kind == GizmoCommand::Kind::Cube;
        // A sphere's radius is doubled into a scale, so radius 0.5 gives scale 1; a cube carries
        // its size in b.
        const Vector3 size = cube ? cmd.b : Vector3::one * (2.0f * cmd.radius);
        material_->SetColor("_Color", cmd.color);
        // The shape is scaled and moved to a first, then the matrix recorded with it applies.
        device.DrawMesh(*PrimitiveMeshes::Get(cube ? PrimitiveType::Cube : PrimitiveType::Sphere), -1,
                        cmd.matrix * Matrix4x4::TRS(cmd.a, Quaternion::identity, size), *material_, 0);
        break;
      }
    }
  }
  Gizmos::DropCommandsAfter(recorded);
}

}  // namespace engine::internal
