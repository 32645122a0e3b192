#pragma once
// The steps of drawing a camera that are not renderers, shared by the render pipelines: the
// lighting, the clear its clear flags ask for, the OnRenderObject messages and the gizmos. Each
// draws into the graphics device's current target. Main thread only.

#include <cstdint>
#include <functional>

#include "platform/engine/core/Ref.h"
#include "platform/engine/render/Material.h"

namespace engine {

class Camera;

namespace internal {

// The first enabled directional light, else a key light from above, over the camera's right
// shoulder.
void SetCameraLighting(const Camera& camera);
// Colour and depth for Skybox and SolidColor (the background colour), depth for Depth, nothing
// for Nothing, inside the device's viewport.
void ClearForCamera(const Camera& camera);
// OnRenderObject of every active behaviour; an exception is logged and the others still run.
// True when a behaviour with a render message of its own gives no RenderObjectStamp (the camera
// then draws every frame).
bool SendRenderObject();
// What the active behaviours' render messages draw from, as one stamp: false when it cannot be
// told (a behaviour not yet sent the message, or one whose message gives no stamp).
bool RenderObjectStamp(std::uint64_t& stamp);

// The gizmos of a camera that draws them: OnDrawGizmos of every active behaviour (each from white
// and the identity matrix, as the engine's gizmo state), then every recorded shape; what
// OnDrawGizmos recorded is this camera's alone and dropped after. restoreCameraState puts the
// camera's target, viewport and matrices back before the messages and before the drawing.
class CameraGizmoDrawer {
 public:
  void Draw(const std::function<void()>& restoreCameraState);

 private:
  Ref<Material> material_;
};

}  // namespace internal
}  // namespace engine
