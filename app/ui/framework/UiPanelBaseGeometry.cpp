// Popup placement, the outside-press routine, pointer coordinates and the camera viewport fit of
// UiPanelBase. Screen points are pixels with y up (the mouse); panel points are the panel's units
// with y down.

#include <memory>
#include <string>

#include "app/foundation/Errors.h"
#include "app/ui/framework/UiPanelBase.h"
#include "platform/engine/base/Screen.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/ui/Panel.h"

namespace appweave::ui {

namespace {

using engine::VisualElement;

engine::Panel& PanelOf(VisualElement& element) {
  if (element.panel() == nullptr) {
    throw ArgumentMissingError("UiPanelBase: element \"" + element.name() + "\" is not on a panel");
  }
  return *element.panel();
}

// The mouse in panel coordinates.
engine::Vector2 MouseInPanel(engine::Panel& panel) {
  const engine::Vector3 m = engine::Input::mousePosition();
  return panel.ScreenToPanel(engine::Vector2(m.x, m.y));
}

bool PressOrWheelThisFrame() {
  if (engine::Input::GetMouseButtonDown(0) || engine::Input::GetMouseButtonDown(1) ||
      engine::Input::GetMouseButtonDown(2)) {
    return true;
  }
  const engine::Vector2 wheel = engine::Input::mouseScrollDelta();
  return wheel.x * wheel.x + wheel.y * wheel.y >= UiTexts::kWheelEpsilonSquared;
}

// Whether a press on picked (outside the element) leaves the element open: picked lies inside
// it, or is drawn above it (later in tree order).
bool PressKeepsOpen(const VisualElement& element, const VisualElement* picked) {
  if (picked == nullptr) return false;
  if (picked != &element && picked->Contains(element)) return false;  // a strict ancestor
  if (element.Contains(*picked)) return true;
  const std::vector<std::int32_t> a = UiPanelBase::GetElementPath(*picked);
  const std::vector<std::int32_t> b = UiPanelBase::GetElementPath(element);
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (a[i] != b[i]) return a[i] > b[i];
  }
  return true;  // one path is a prefix of the other
}

engine::IEnumerator OutsidePressRoutine(std::weak_ptr<VisualElement> elementRef) {
  // A popup opened by a click starts in the frame of that press, before it has a layout: the
  // opening press must not count as a press outside it.
  co_yield nullptr;
  for (;;) {
    const std::shared_ptr<VisualElement> element = elementRef.lock();
    if (!element || !UiPanelBase::IsShown(*element) || element->panel() == nullptr) co_return;
    if (PressOrWheelThisFrame()) {
      const engine::Vector2 local = UiPanelBase::MouseToPanel(*element);
      if (!element->ContainsPoint(local)) {
        VisualElement* picked = element->panel()->Pick(element->LocalToWorld(local));
        if (!PressKeepsOpen(*element, picked)) UiPanelBase::Hide(*element);
      }
    }
    co_yield nullptr;
  }
}

void FitViewport(VisualElement& element, engine::Camera& camera) {
  const engine::Rect r = element.worldBound();
  if (!(r.width > 0.0f) || !(r.height > 0.0f) || element.panel() == nullptr) return;
  engine::Panel& panel = *element.panel();
  const float width = static_cast<float>(engine::Screen::width());
  const float height = static_cast<float>(engine::Screen::height());
  // The panel points of the flipped-screen corners (0, 0) and (width, height).
  const engine::Vector2 a = panel.ScreenToPanel(engine::Vector2(0.0f, height));
  const engine::Vector2 b = panel.ScreenToPanel(engine::Vector2(width, 0.0f));
  const auto f = [](float u0, float u1, float v) { return (v - u0) / (u1 - u0); };
  const float xMin = f(a.x, b.x, r.x);
  const float xMax = f(a.x, b.x, r.x + r.width);
  // The viewport's rows count from the bottom of the screen.
  const float yBottom = f(b.y, a.y, r.y + r.height);
  const float yTop = f(b.y, a.y, r.y);
  camera.SetRect(engine::Rect(xMin, yBottom, xMax - xMin, yTop - yBottom));
}

}  // namespace

UiPanelBase::ScreenHalf UiPanelBase::GetScreenHalf(engine::Vector3 screenPoint) {
  const float width = static_cast<float>(engine::Screen::width());
  const float height = static_cast<float>(engine::Screen::height());
  return ScreenHalf{width * 0.5f > screenPoint.x, screenPoint.y > height * 0.5f};
}

engine::Vector2 UiPanelBase::MouseToPanel(VisualElement& element) {
  return element.WorldToLocal(MouseInPanel(PanelOf(element)));
}

UiPanelBase::EdgeMidpoints UiPanelBase::GetEdgeMidpoints(VisualElement& element) {
  const engine::Rect r = element.worldBound();
  const float xCentre = r.x + r.width * 0.5f;
  const float yCentre = r.y + r.height * 0.5f;
  return EdgeMidpoints{{r.x, yCentre}, {xCentre, r.y}, {r.x + r.width, yCentre}, {xCentre, r.y + r.height}, {0.0f, 0.0f}};
}

engine::Coroutine UiPanelBase::PlacePopupAtMouse(engine::MonoBehaviour& panel, VisualElement& popup) {
  Show(popup);
  VisualElement* parent = popup.parent();
  if (parent == nullptr) {
    throw ArgumentMissingError("UiPanelBase.PlacePopupAtMouse: popup \"" + popup.name() + "\" has no parent");
  }
  const engine::Vector3 m = engine::Input::mousePosition();
  const ScreenHalf half = GetScreenHalf(m);
  const engine::Vector2 p = parent->WorldToLocal(MouseInPanel(PanelOf(*parent)));
  const float w = parent->layout().width;
  const float h = parent->layout().height;
  // The popup opens towards the screen's centre: the corner nearest the mouse's quadrant is pinned.
  engine::InlineStyle& style = popup.style();
  const auto set = [&style](engine::StyleProperty property, bool useValue, float value) {
    if (useValue) {
      style.SetLength(property, engine::Length::Pixels(value));
    } else {
      style.SetKeyword(property, engine::StyleKeyword::Auto);
    }
  };
  set(engine::StyleProperty::Left, half.IsLeft, p.x);
  set(engine::StyleProperty::Right, !half.IsLeft, w - p.x);
  set(engine::StyleProperty::Top, half.IsTop, p.y);
  set(engine::StyleProperty::Bottom, !half.IsTop, h - p.y);
  return RunDeferred(panel, popup);
}

engine::Coroutine UiPanelBase::RunDeferred(engine::MonoBehaviour& panel, VisualElement& element) {
  return panel.StartCoroutine(OutsidePressRoutine(element.weak_from_this()));
}

void UiPanelBase::FitCameraToElement(VisualElement& element, engine::Camera& camera) {
  FitViewport(element, camera);
  const engine::Ref<engine::Camera> cameraRef = camera.GetComponent<engine::Camera>();
  element.RegisterCallback<engine::GeometryChangedEvent>([&element, cameraRef](engine::GeometryChangedEvent&) {
    if (cameraRef) FitViewport(element, *cameraRef);
  });
}

}  // namespace appweave::ui
