// The main studio panel's work on the studio page document: the footer's busy spinners and the
// orthographic-view toggle.
#include <cmath>
#include <memory>

#include "app/ui/studio/MainStudioPanel.h"
#include "app/ui/studio/StudioTexts.h"
#include "app/ui/studio/seams/ViewportCamera.h"
#include "platform/engine/base/Time.h"
#include "platform/engine/ui/Toggle.h"
#include "platform/engine/ui/UiEvents.h"
#include "platform/engine/ui/VisualElement.h"

namespace appweave {
namespace {

// How often a spinner turns a step.
constexpr std::int64_t kSpinnerStepMs = 33;

void ScheduleSpin(engine::VisualElement* spinner) {
  if (spinner == nullptr) return;
  // The repeating callback holds the spinner weakly, so the schedule does not keep the element
  // alive, and a tick after its end does nothing.
  const std::weak_ptr<engine::VisualElement> ref = spinner->weak_from_this();
  spinner->Execute([ref] {
           if (const auto element = ref.lock()) {
             element->style().SetNumber(engine::StyleProperty::Rotate, MainStudioPanel::SpinnerDegrees());
           }
         })
      .Every(kSpinnerStepMs);
}

}  // namespace

// The angle comes from the clock and not from a running sum, so late ticks cause no drift and all
// spinners show the same angle. At time 12.25 the remainder is 0.25, which gives 90 degrees.
float MainStudioPanel::SpinnerDegrees() { return std::fmod(engine::Time::time(), 1.0f) * 360.0f; }

void MainStudioPanel::StartSpinners(engine::VisualElement& footerPartA, engine::VisualElement& footerPartB) {
  ScheduleSpin(footerPartB.Q(StudioTexts::kSpinner));
  // The spinner is searched inside the busy row and not in the whole of part A, so another element
  // of that name elsewhere in the part is not picked by mistake.
  if (engine::VisualElement* busy = footerPartA.Q(StudioTexts::kFooterBusyRow)) {
    ScheduleSpin(busy->Q(StudioTexts::kSpinner));
  }
}

std::function<void()> MainStudioPanel::BindOrthographicToggle(ViewportCamera& view, engine::VisualElement& root,
                                                              const char* toggleName) {
  engine::Toggle* toggle = root.Q<engine::Toggle>(toggleName);
  // An empty action instead of an empty function lets the caller run the result without testing
  // it.
  if (toggle == nullptr) return [] {};
  // The view's state is the starting truth: the toggle takes it over silently, before the change
  // callback exists.
  toggle->SetValueWithoutNotify(view.IsOrthographic());
  ViewportCamera* viewPtr = &view;
  const auto changed = toggle->RegisterValueChangedCallback(
      [viewPtr](engine::ChangeEvent<bool>& e) { viewPtr->SetOrthographic(e.newValue); });
  const auto pressed =
      toggle->RegisterCallback<engine::PointerDownEvent>([](engine::PointerDownEvent& e) { e.StopPropagation(); });
  const std::weak_ptr<engine::VisualElement> ref = toggle->weak_from_this();
  // A switch made elsewhere shows in the toggle without switching the view again.
  const int shown = view.AddOrthographicChanged([ref](bool orthographic) {
    if (const auto element = ref.lock()) static_cast<engine::Toggle&>(*element).SetValueWithoutNotify(orthographic);
  });
  // The action carries its own copies of the registrations. The view's listener goes first and in
  // any case, which is why the view must still exist; the toggle's callbacks are removed only
  // while the toggle lives.
  return [viewPtr, ref, changed, pressed, shown] {
    viewPtr->RemoveOrthographicChanged(shown);
    if (const auto element = ref.lock()) {
      element->UnregisterCallback(changed);
      element->UnregisterCallback(pressed);
    }
  };
}

}  // namespace appweave
