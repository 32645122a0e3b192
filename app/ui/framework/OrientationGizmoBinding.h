// Ties a 3D view's orientation gizmo (drawn by the scene-gizmo kit into a texture) to the view's
// orbit camera and to the element that shows it: the gizmo follows the camera, the part under
// the pointer lights up, and a primary click on a part moves the camera to an axis view (arms) or
// toggles the projection (centre). A click on an arm shows the scene from that arm's side, so the
// view then looks along the opposite axis. Every change of the named view or of the projection is
// reported as a usage event (23, 1). The view keeps the binding for its lifetime; once the orbit
// camera is destroyed the binding looks along +z, is perspective and ignores clicks, so a gizmo
// that outlives its view never reaches a dead component. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/core/StudioViewObjects.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/ui/UiEvents.h"
#include "platform/engine/ui/VisualElement.h"
#include "platform/scenegizmo/SceneGizmo.h"

namespace appweave {

class OrientationGizmoBinding {
 public:
  // The element under the pointer in the current frame (none: the pointer is over no element).
  using PointerElementSource = std::function<engine::VisualElement*()>;

  // gizmoHost carries the SceneGizmo; element shows it; orbitCamera is the view's camera
  // controller; routines run on hostPage. Without a pointer source the element's panel is asked
  // what lies under the mouse. A missing gizmo, orbit camera or camera raises
  // engine::NullReferenceException naming it.
  OrientationGizmoBinding(engine::GameObject& gizmoHost, engine::VisualElement& element,
                          engine::Ref<IOrbitCamera> orbitCamera, engine::MonoBehaviour& hostPage,
                          PointerElementSource pointerElement = nullptr);

  // The axis view the camera looks along, or the free view's name.
  std::string ViewName() const;
  std::string ProjectionName() const;
  // The mouse over the element, (0, 0) its lower left and (1, 1) its upper right.
  engine::Vector2 PointerToViewport() const;
  void OnGizmoClick();

 private:
  struct Context {
    std::weak_ptr<engine::VisualElement> element;
    engine::Ref<IOrbitCamera> camera;
    engine::Ref<scenegizmo::SceneGizmo> gizmo;
    PointerElementSource pointerElement;
  };
  // The orbit camera while it and its camera live; null otherwise.
  static IOrbitCamera* LiveCamera(const Context& context);
  static engine::IEnumerator HoverRoutine(std::shared_ptr<Context> context);
  static engine::Vector2 PointerToViewport(const Context& context);
  static std::string ViewName(const Context& context);
  static std::string ProjectionName(const Context& context);
  static void OnGizmoClick(const Context& context);

  std::shared_ptr<Context> context_;
};

}  // namespace appweave
