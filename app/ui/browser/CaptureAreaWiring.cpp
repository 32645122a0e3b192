// Build: wires the capture area page once its controller is ready: the view switch, the help,
// start and apply buttons, the map's drawing, geometry and pointer callbacks, the area loaded
// from the service's record and pushed into the scene, the height slider, the page-state watcher
// and the page's two long-running routines (dragging and the hold buttons).
#include <string>
#include <tuple>
#include <vector>

#include "app/core/AppState.h"
#include "app/foundation/ValueWatch.h"
#include "app/ui/browser/CaptureAreaPanel.h"
#include "app/ui/browser/SetupTexts.h"
#include "platform/engine/ui/UiEvents.h"

namespace appweave::browser {
namespace {

namespace T = SetupTexts;

constexpr float kHeightLow = 1.5f;
constexpr float kHeightHigh = 3.0f;
constexpr float kHeightPrecision = 10.0f;

using PageStateValue = std::tuple<std::string, bool, bool>;

// Returns copies of the three values as one snapshot; the watcher in Build passes on only First.
PageStateValue GetPageState() {
  const NavigationStateRecord& s = AppState::NavigationState;
  return {s.Text, s.First, s.Second};
}

}  // namespace

// Needs Controller with its Service and Ground in place, which is why the page routine waits for
// Running before calling it. Every call adds callbacks and starts coroutines, so it is meant to
// run once per page.
void CaptureAreaPanel::Build() {
  // The callbacks that need the panel capture this reference and test it before use, since they
  // can be called long after Build has returned.
  const engine::Ref<CaptureAreaPanel> self = SelfAs<CaptureAreaPanel>();
  HelpButton().clickable().AddClicked(&CaptureAreaPanel::OnHelpClicked);
  BindIntField(ViewSwitch(), {std::string(T::kViewChoices[0]), std::string(T::kViewChoices[1])},
               [self](int index) { if (self) self->SetViewIndex(index); },
               [self] { return self ? self->GetViewIndex() : -1; });
  ViewSwitchFirst().tooltip = std::string(T::kViewTooltips[0]);
  ViewSwitchSecond().tooltip = std::string(T::kViewTooltips[1]);
  StartButton().clickable().AddClicked(&CaptureAreaPanel::OnStartClicked);
  ApplyButton().clickable().AddClicked([self] { if (self) self->StartApply(); });

  engine::VisualElement& map = MapElement();
  map.generateVisualContent = [self](engine::MeshGenerationContext& context) { if (self) self->DrawMap(context); };
  // Map scale and origin come from the element's current layout, so a resize moves the labels and
  // everything drawn.
  map.RegisterCallback<engine::GeometryChangedEvent>([self](engine::GeometryChangedEvent&) {
    if (!self) return;
    self->UpdateGuideLabels();
    self->MapElement().MarkDirtyRepaint();
  });
  // A label's own box can change without the map's, for instance when its text gets longer, so
  // each label is watched as well.
  for (engine::Label* label : map.Query<engine::Label>()) {
    label->RegisterCallback<engine::GeometryChangedEvent>([self](engine::GeometryChangedEvent&) {
      if (self) self->UpdateGuideLabels();
    });
  }
  map.RegisterCallback<engine::PointerMoveEvent>([self](engine::PointerMoveEvent& event) {
    if (self) self->OnMapPointerMove(engine::Vector2(event.localPosition.x, event.localPosition.y));
  });
  map.RegisterCallback<engine::PointerLeaveEvent>([self](engine::PointerLeaveEvent&) {
    if (self) self->OnMapPointerLeave();
  });
  // Only button 0 starts a drag, and the release below tests the same button, so letting go of
  // another one does not end it.
  map.RegisterCallback<engine::PointerDownEvent>([self](engine::PointerDownEvent& event) {
    if (self && event.button == 0) self->OnMapPointerDown(engine::Vector2(event.localPosition.x, event.localPosition.y), event.pointerId);
  });
  map.RegisterCallback<engine::PointerUpEvent>([self](engine::PointerUpEvent& event) {
    if (self && event.button == 0) self->OnMapPointerUp(engine::Vector2(event.localPosition.x, event.localPosition.y));
  });
  // Ends a drag whose capture is lost without a release event. After a normal release the handle
  // is already 0 and the call does nothing.
  map.RegisterCallback<engine::PointerCaptureOutEvent>([self](engine::PointerCaptureOutEvent&) {
    if (self) self->EndMapDrag();
  });

  const AreaEndpoint& record = Controller->Service->Host().Area();
  Area = AreaRect::FromPoints(record);
  // The loaded area is clamped before anything uses it, so the ground, the scene and the first
  // drag start from a rectangle within the map's limits. A record without points arrives here as
  // the default square, 3 m on a side.
  ClampArea();
  Controller->Ground->SetGroundPosition(0.0f, Area.OriginY);
  UpdateScene();

  SliderFieldBinding height;
  height.LabelText = std::string(T::kHeightLabel);
  height.OnChange = [self](float value) { if (self) self->SetAreaHeight(value); };
  // The slider starts from the height in the service's record, read through the same reference as
  // the area.
  height.Value = record.Size;
  height.Low = kHeightLow;
  height.High = kHeightHigh;
  height.Precision = kHeightPrecision;
  BindSliderField(HeightSlider(), height);
  TrackSliderDrag(HeightSlider(), &CaptureAreaPanel::OnHeightDragEnded);
  // The area was loaded after the drawing callback was attached, so the map is asked to draw again
  // with it.
  map.MarkDirtyRepaint();

  StartCoroutine(ValueWatch::Observe(&GetPageState, [self](const PageStateValue& state) {
    if (self) self->ShowEditControls(std::get<1>(state));
  }));
  StartCoroutine(CreateHoldButtonRoutine());
  // Set last, so built() turns true only when all the wiring above is done.
  built_ = true;
}

}  // namespace appweave::browser
