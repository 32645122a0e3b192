/*
 * Connects a gizmo drawn into a texture with the orbit camera it controls. The constructor checks
 * its parts, shows the texture in the element, then attaches a click handler and starts a hover
 * routine on the host page. Both work on one shared Context and turn the mouse position into gizmo
 * coordinates the same way, so the part that lights up is the part a click acts on. A click
 * compares the view and projection names before and after the camera call and reports the
 * differences.
 */
#include "app/ui/framework/OrientationGizmoBinding.h"

#include <string>
#include <utility>

#include "app/core/seams/TelemetrySeam.h"
#include "app/ui/framework/UiTexts.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/ui/Panel.h"

namespace appweave {

namespace {

constexpr std::int32_t kGizmoEventCategory = 23;
constexpr std::int32_t kGizmoEventKind = 1;
// Cosine of the largest angle still counted as an axis view, about 2.6 degrees for unit vectors.
constexpr float kAxisDot = 0.999f;

// Look directions in the order of UiTexts::kGizmoViewNames, so both tables must change together.
// There is no row for looking straight up, which therefore gets the free view's name.
const engine::Vector3 kAxisViews[5] = {{1, 0, 0}, {-1, 0, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};

void Report(std::string_view what, const std::string& before, const std::string& after) {
  TelemetryProperties properties;
  properties.emplace_back(std::string(UiTexts::kReportSettingKey), std::string(what));
  properties.emplace_back(std::string(UiTexts::kReportPreviousKey), before);
  properties.emplace_back(std::string(UiTexts::kReportValueKey), after);
  Telemetry::Send(kGizmoEventCategory, kGizmoEventKind, properties);
}

// The element under the mouse on the element's panel.
engine::VisualElement* PickUnderMouse(const std::weak_ptr<engine::VisualElement>& element) {
  const auto e = element.lock();
  engine::Panel* panel = e ? e->panel() : nullptr;
  // An element that is gone or not attached to a panel has nothing to pick from; null then counts
  // as the pointer being elsewhere.
  if (panel == nullptr) return nullptr;
  const engine::Vector3 m = engine::Input::mousePosition();
  return panel->Pick(panel->ScreenToPanel(engine::Vector2(m.x, m.y)));
}

}  // namespace

OrientationGizmoBinding::OrientationGizmoBinding(engine::GameObject& gizmoHost, engine::VisualElement& element,
                                                 engine::Ref<IOrbitCamera> orbitCamera,
                                                 engine::MonoBehaviour& hostPage, PointerElementSource pointerElement)
    : context_(std::make_shared<Context>()) {
  context_->element = element.weak_from_this();
  context_->camera = std::move(orbitCamera);
  context_->gizmo = gizmoHost.GetComponent<scenegizmo::SceneGizmo>();
  // The three checks come before the gizmo, element or page is touched, so a throw leaves no
  // callback or routine behind.
  if (!context_->gizmo) throw engine::NullReferenceException("orientation gizmo: " + gizmoHost.name() + " has no SceneGizmo");
  if (!context_->camera) throw engine::NullReferenceException("orientation gizmo: no orbit camera");
  const engine::Ref<engine::Camera> camera = context_->camera->GetCamera();
  if (!camera) throw engine::NullReferenceException("orientation gizmo: the orbit camera has no camera");
  std::weak_ptr<engine::VisualElement> weakElement = context_->element;
  // The fallback captures its own weak reference to the element rather than the context, which
  // would otherwise own a function that owns the context.
  context_->pointerElement = pointerElement ? std::move(pointerElement) : [weakElement] { return PickUnderMouse(weakElement); };

  context_->gizmo->SetReferenceCamera(camera->transform());
  element.style().SetBackgroundImage(engine::Ref<engine::Texture>(context_->gizmo->renderTexture()));
  // The click handler holds the context weakly, so the element does not extend its life. The hover
  // routine below takes a shared reference, so the context lasts while either the binding or the
  // routine exists.
  std::weak_ptr<Context> weak = context_;
  element.RegisterCallback<engine::ClickEvent>([weak](engine::ClickEvent&) {
    if (const auto c = weak.lock()) OnGizmoClick(*c);
  });
  hostPage.StartCoroutine(HoverRoutine(context_));
}

std::string OrientationGizmoBinding::ViewName() const { return ViewName(*context_); }
std::string OrientationGizmoBinding::ProjectionName() const { return ProjectionName(*context_); }
engine::Vector2 OrientationGizmoBinding::PointerToViewport() const { return PointerToViewport(*context_); }
void OrientationGizmoBinding::OnGizmoClick() { OnGizmoClick(*context_); }

IOrbitCamera* OrientationGizmoBinding::LiveCamera(const Context& context) {
  if (!context.camera || !context.camera->GetCamera()) return nullptr;
  return context.camera.get();
}

// Takes the first row whose dot product with the forward vector exceeds kAxisDot. The rows are at
// least 90 degrees apart, so no two can match. A forward of (0, 0, 1) scores 1 on the fourth row;
// turned 10 degrees away it scores about 0.985 and the free name is returned. A lost camera counts
// as looking along +z and so gets that row's name.
std::string OrientationGizmoBinding::ViewName(const Context& context) {
  const IOrbitCamera* orbit = LiveCamera(context);
  const engine::Vector3 forward = orbit != nullptr ? orbit->transform()->forward() : engine::Vector3::forward;
  for (std::size_t row = 0; row < 5; ++row) {
    if (engine::Vector3::Dot(forward, kAxisViews[row]) > kAxisDot) return std::string(UiTexts::kGizmoViewNames[row]);
  }
  return std::string(UiTexts::kGizmoFreeViewName);
}

std::string OrientationGizmoBinding::ProjectionName(const Context& context) {
  const IOrbitCamera* orbit = LiveCamera(context);
  const bool orthographic = orbit != nullptr && orbit->IsOrthographic();
  return std::string(orthographic ? UiTexts::kGizmoOrthographicName : UiTexts::kGizmoPerspectiveName);
}

engine::Vector2 OrientationGizmoBinding::PointerToViewport(const Context& context) {
  const auto element = context.element.lock();
  engine::Panel* panel = element ? element->panel() : nullptr;
  // Far outside the 0 to 1 range, so the point lies on no part of the gizmo.
  if (panel == nullptr) return engine::Vector2(-10, -10);
  const engine::Vector3 m = engine::Input::mousePosition();
  const engine::Vector2 local = element->WorldToLocal(panel->ScreenToPanel(engine::Vector2(m.x, m.y)));
  const engine::Rect box = element->layout();
  // Panel y runs downwards and the gizmo's upwards, hence the flip: in a 200 by 200 box, local
  // (50, 150) becomes (0.25, 0.25).
  return engine::Vector2(local.x / box.width, 1.0f - local.y / box.height);
}

void OrientationGizmoBinding::OnGizmoClick(const Context& context) {
  IOrbitCamera* orbit = LiveCamera(context);
  if (orbit == nullptr) return;
  // Both names must be read before the switch changes the camera, as they are computed from its
  // current state.
  const std::string oldView = ViewName(context);
  const std::string oldProjection = ProjectionName(context);
  const engine::Vector2 uv = PointerToViewport(context);
  // The orbit camera's presets name the side the camera stands on; an arm's view is seen from
  // that arm, looking back along the opposite axis.
  switch (context.gizmo->PartAt(uv.x, uv.y)) {
    case 0: orbit->SetOrthographic(!orbit->IsOrthographic()); break;
    case 1: orbit->ViewPresetPlusX(); break;   // +X arm: looking along -x
    case 2: orbit->ViewPresetMinusX(); break;  // -X arm: looking along +x
    case 4: orbit->ViewPresetTop(); break;     // +Y arm: looking down
    case 5: orbit->ViewPresetPlusZ(); break;   // +Z arm: looking along -z
    case 6: orbit->ViewPresetMinusZ(); break;  // -Z arm: looking along +z
    default: break;  // -Y has no view; nothing under the pointer
  }
  const std::string newView = ViewName(context);
  // An arm whose view already shows leaves the name unchanged and sends nothing. View and
  // projection are compared separately, so one click can send two events.
  if (newView != oldView) Report(UiTexts::kGizmoViewEventText, oldView, newView);
  const std::string newProjection = ProjectionName(context);
  if (newProjection != oldProjection) Report(UiTexts::kGizmoProjectionEventText, oldProjection, newProjection);
}

// Runs once per frame and has no exit of its own, so it goes on until the host page stops it. The
// context comes by value because the coroutine must own it across its pauses.
engine::IEnumerator OrientationGizmoBinding::HoverRoutine(std::shared_ptr<Context> context) {
  for (;;) {
    const auto element = context->element.lock();
    // The element itself must be the one picked; another element lying over it turns the highlight
    // off even though the mouse is inside its box.
    if (element && context->pointerElement() == element.get()) {
      const engine::Vector2 uv = PointerToViewport(*context);
      context->gizmo->Highlight(uv.x, uv.y);
    } else {
      context->gizmo->Highlight(-10, -10);  // outside the gizmo: nothing lit
    }
    co_yield nullptr;
  }
}

}  // namespace appweave
