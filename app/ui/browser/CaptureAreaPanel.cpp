// The capture area page's frame: defaults, element accessors and the map metrics.
#include "app/ui/browser/CaptureAreaPanel.h"

#include <algorithm>
#include <string>

#include "app/ui/browser/SetupTexts.h"
#include "app/foundation/Errors.h"
#include "app/ui/framework/ElementQuery.h"

namespace appweave::browser {

namespace T = SetupTexts;

CaptureAreaPanel::CaptureAreaPanel() : GuideDone(std::string(T::kGuideFlagKey), false) {}

// ---- map metrics ----

float CaptureAreaPanel::MapScale() { return MapElement().contentRect().width / (MapRange.Right.x - MapRange.Left.x); }

// Finds the map centre in element pixels by stepping from the content's corner, which stands for
// Left + Bottom. With a 5 m range over 400 pixels the scale is 80, so a centre 2.5 m in lies 200
// pixels from the left. The scale comes from the width alone and serves y as well.
engine::Vector2 CaptureAreaPanel::MapOrigin() {
  const engine::Rect content = MapElement().contentRect();
  return engine::Vector2(content.x, content.y) + (MapRange.Centre - (MapRange.Left + MapRange.Bottom)) * MapScale();
}

// Larger map y gives larger element y, with no flip. HitTest undoes this mapping, so both have to
// change together.
engine::Vector2 CaptureAreaPanel::ToElement(engine::Vector2 mapPoint) {
  return MapOrigin() + (mapPoint - MapRange.Centre) * MapScale();
}

// The text grows with the map but never falls below the size its style gives.
float CaptureAreaPanel::LabelFontSize() {
  engine::VisualElement& map = MapElement();
  return std::max(map.resolvedStyle().fontSize(), map.layout().width * LabelSizeFraction);
}

// Proportional to the map's width, so lines keep their relative thickness when the page is
// resized.
float CaptureAreaPanel::LineWidth() { return MapElement().layout().width * LineWidthFraction; }

// ---- element accessors ----

engine::VisualElement& CaptureAreaPanel::Body() { return ui::ElementQuery::Require(GetRootElement(*this), T::kAreaBody); }
// Like the other accessors, this looks the element up on each call and keeps no reference to it
// here.
engine::RadioButtonGroup& CaptureAreaPanel::ViewSwitch() { return ui::ElementQuery::Require<engine::RadioButtonGroup>(Body(), T::kViewSwitch); }

namespace {

// Item i of the view switch's radio buttons.
engine::Toggle& ChoiceAt(engine::RadioButtonGroup& group, std::size_t i) {
  // The choice is found by its place in the query's result, not by name. A group with too few
  // buttons throws before the index is used.
  const auto buttons = group.Query<engine::Toggle>();
  if (buttons.size() <= i) throw InvalidDataError("UI document: the view switch has fewer than two choices");
  return *buttons[i];
}

}  // namespace

engine::Toggle& CaptureAreaPanel::ViewSwitchFirst() { return ChoiceAt(ViewSwitch(), 0); }
engine::Toggle& CaptureAreaPanel::ViewSwitchSecond() { return ChoiceAt(ViewSwitch(), 1); }

// The four buttons below are looked up inside this container, so one placed outside it in the UI
// document would not be found.
engine::VisualElement& CaptureAreaPanel::HoldButtons() { return ui::ElementQuery::Require(Body(), T::kHoldButtons); }
engine::VisualElement& CaptureAreaPanel::RaiseButton() { return ui::ElementQuery::Require(HoldButtons(), T::kRaiseButton); }
engine::VisualElement& CaptureAreaPanel::LowerButton() { return ui::ElementQuery::Require(HoldButtons(), T::kLowerButton); }
engine::VisualElement& CaptureAreaPanel::TiltNegativeButton() { return ui::ElementQuery::Require(HoldButtons(), T::kTiltNegativeButton); }
engine::VisualElement& CaptureAreaPanel::TiltPositiveButton() { return ui::ElementQuery::Require(HoldButtons(), T::kTiltPositiveButton); }
engine::VisualElement& CaptureAreaPanel::MapFrame() { return ui::ElementQuery::Require(Body(), T::kMapFrame); }
engine::VisualElement& CaptureAreaPanel::HeightSlider() { return ui::ElementQuery::Require(Body(), T::kHeightSlider); }
// The map metrics are all taken from this element, so its size sets the scale of both drawing and
// hit testing.
engine::VisualElement& CaptureAreaPanel::MapElement() { return ui::ElementQuery::Require(MapFrame(), T::kMapElement); }
engine::VisualElement& CaptureAreaPanel::MapHint() { return ui::ElementQuery::Require(MapFrame(), T::kMapHint); }
engine::Button& CaptureAreaPanel::StartButton() { return ui::ElementQuery::Require<engine::Button>(Body(), T::kStartButton); }
engine::Button& CaptureAreaPanel::ApplyButton() { return ui::ElementQuery::Require<engine::Button>(Body(), T::kApplyButton); }
engine::Button& CaptureAreaPanel::HelpButton() { return ui::ElementQuery::Require<engine::Button>(Body(), T::kHelpButton); }
// Its visibility also acts as a state: the hold-button routine moves nothing while this panel is
// shown.
engine::VisualElement& CaptureAreaPanel::IntroPanel() { return ui::ElementQuery::Require(Body(), T::kIntroPanel); }
// Looked up from the root, not from Body, so the viewports need not lie inside the page's body.
engine::VisualElement& CaptureAreaPanel::ViewportArea() { return ui::ElementQuery::Require(GetRootElement(*this), T::kViewportArea); }
// The first two viewports are named by the strings SetViewIndex stores in the navigation state and
// reports, so renaming a view also changes which element is looked up here.
engine::VisualElement& CaptureAreaPanel::ViewportA() { return ui::ElementQuery::Require(ViewportArea(), T::kViewNames[0]); }
engine::VisualElement& CaptureAreaPanel::ViewportB() { return ui::ElementQuery::Require(ViewportArea(), T::kViewNames[1]); }
engine::VisualElement& CaptureAreaPanel::ViewportC() { return ui::ElementQuery::Require(ViewportArea(), T::kViewportOverview); }
// Both guide labels are looked up inside the map element, whose coordinates PlaceGuideLabel uses
// for their left and top.
engine::Label& CaptureAreaPanel::GuideLabelHorizontal() { return ui::ElementQuery::Require<engine::Label>(MapElement(), T::kGuideLabelHorizontal); }
engine::Label& CaptureAreaPanel::GuideLabelVertical() { return ui::ElementQuery::Require<engine::Label>(MapElement(), T::kGuideLabelVertical); }

}  // namespace appweave::browser
