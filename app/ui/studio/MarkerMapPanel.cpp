/*
 * Binds a list of names to marker elements below one picture, and turns pointer events on them
 * into indices for the handler lists. A marker's index is its position in the constructor's names
 * list, and the same index runs through assignments, selection, highlight and events. Events only
 * report: classes change when a caller answers through the setters. Geometry events drive the
 * layout, first the picture's size, then each marker's pixel shift. The registered callbacks
 * capture this panel, so Detach has to run before it goes away, which the destructor ensures.
 */
#include "app/ui/studio/MarkerMapPanel.h"

#include <algorithm>
#include <cmath>

#include "app/ui/framework/ElementQuery.h"
#include "app/ui/framework/UiPanelBase.h"
#include "app/ui/studio/StudioOpenRoutines.h"
#include "app/ui/studio/StudioPanelTexts.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/ui/UiEvents.h"

namespace appweave {
namespace {

using engine::Length;
using engine::StyleProperty;

// False for -1, which callers pass for no marker, for an index past the end, and for a slot left
// empty because its name had no point or element.
bool SlotHolds(const std::vector<std::shared_ptr<engine::VisualElement>>& markers, std::int32_t index) {
  return index >= 0 && static_cast<std::size_t>(index) < markers.size() && markers[static_cast<std::size_t>(index)];
}

}  // namespace

// Slots are sized by names rather than points, so a name that cannot be shown keeps an empty slot
// and the later indices do not shift.
MarkerMapPanel::MarkerMapPanel(engine::VisualElement& host, const std::string& pictureName,
                               const engine::Ref<engine::Texture>& texture, const std::vector<std::string>& names,
                               const std::vector<MapPoint>& points, std::vector<std::string> labels, float markerSize)
    : host_(host.shared_from_this()), labels_(std::move(labels)) {
  picture_ = ui::ElementQuery::Require(host, pictureName).shared_from_this();
  picture_->style().SetBackgroundImage(texture);
  const float width = static_cast<float>(texture->width());
  const float height = static_cast<float>(texture->height());
  aspect_ = width / height;
  markers_.resize(names.size());
  assignments_.assign(names.size(), -1);

  for (std::size_t e = 0; e < names.size(); ++e) {
    const std::string& name = names[e];
    const auto match = std::find_if(points.begin(), points.end(), [&](const MapPoint& p) { return p.name == name; });
    engine::VisualElement* element = picture_->Q(name);
    if (match == points.end() || element == nullptr) {
      // The slot stays null here, which is why every loop over the markers tests its entry first.
      if (element != nullptr) ui::UiPanelBase::Hide(*element);
      continue;
    }
    ui::UiPanelBase::Show(*element);
    engine::InlineStyle& style = element->style();
    // Sizes and positions are shares of the texture, each axis by its own dimension: a marker of
    // 32 on a texture 1024 wide and 512 high gets 3.125% and 6.25%, which is square again once the
    // picture has the texture's ratio.
    style.SetLength(StyleProperty::Width, Length::Percent(markerSize / width * 100.0f));
    style.SetLength(StyleProperty::Height, Length::Percent(markerSize / height * 100.0f));
    style.SetLength(StyleProperty::Left, Length::Percent(match->position.x / width * 100.0f));
    style.SetLength(StyleProperty::Top, Length::Percent(match->position.y / height * 100.0f));
    std::shared_ptr<engine::VisualElement> marker = element->shared_from_this();
    markers_[e] = marker;
    marker->AddToClassList(StudioPanelTexts::kMarkerClass);
    marker->EnableInClassList(StudioPanelTexts::kMarkerSpecialClass, name == StudioPanelTexts::kSpecialPointName);

    const auto index = static_cast<std::int32_t>(e);
    const engine::CallbackId enter =
        marker->RegisterCallback<engine::PointerEnterEvent>([this, index](engine::PointerEnterEvent&) { markerHovered.Raise(index); });
    const engine::CallbackId leave = marker->RegisterCallback<engine::PointerLeaveEvent>([this, index](engine::PointerLeaveEvent&) {
      // Another marker may have been highlighted before this leave arrives; the test keeps a late
      // leave from clearing that newer highlight.
      if (highlighted_ == index) markerHovered.Raise(-1);
    });
    const engine::CallbackId click =
        marker->RegisterCallback<engine::ClickEvent>([this, index](engine::ClickEvent&) { markerClicked.Raise(index); });
    // The closure holds its own shared pointer to the marker, so the element is still alive when
    // its three callbacks are removed.
    unregisterActions_.push_back([marker, enter, leave, click] {
      marker->UnregisterCallback(enter);
      marker->UnregisterCallback(leave);
      marker->UnregisterCallback(click);
    });
  }
  for (const MapPoint& p : points) {
    // A point that no name claims is only logged; the panel works on without it.
    if (std::find(names.begin(), names.end(), p.name) == names.end()) {
      engine::Debug::LogError(std::string(StudioPanelTexts::kUnknownPointBefore) + p.name +
                              StudioPanelTexts::kUnknownPointAfter + pictureName);
    }
  }
  // A new host size fits the picture (its markers are laid out in the next pass, which moves the
  // picture); a move of either changes where the markers fall on the device's pixels.
  geometryCallback_ = host_->RegisterCallback<engine::GeometryChangedEvent>([this](engine::GeometryChangedEvent&) {
    FitPicture();
    LayoutMarkers();
  });
  pictureGeometryCallback_ =
      picture_->RegisterCallback<engine::GeometryChangedEvent>([this](engine::GeometryChangedEvent&) { LayoutMarkers(); });
  geometryRegistered_ = true;
  // Covers a host that already has a size; with no layout yet this does nothing and the first
  // geometry event does the fitting.
  FitPicture();
}

MarkerMapPanel::~MarkerMapPanel() { Detach(); }

engine::VisualElement* MarkerMapPanel::Marker(std::int32_t index) const {
  return SlotHolds(markers_, index) ? markers_[static_cast<std::size_t>(index)].get() : nullptr;
}

void MarkerMapPanel::SetAssignments(const std::vector<std::int32_t>& assignments) {
  // Lists of different lengths are accepted: surplus entries are ignored, and slots beyond a short
  // list keep their former assignment.
  const std::size_t count = std::min(assignments.size(), markers_.size());
  for (std::size_t i = 0; i < count; ++i) {
    const std::int32_t a = assignments[i];
    assignments_[i] = a;
    if (!markers_[i]) continue;
    markers_[i]->EnableInClassList(StudioPanelTexts::kMarkerAssignedClass, a >= 0);
    // An assignment past the end of the labels still marks the marker as assigned, but leaves its
    // tooltip empty.
    markers_[i]->tooltip = a >= 0 && static_cast<std::size_t>(a) < labels_.size() ? labels_[static_cast<std::size_t>(a)] : std::string();
  }
}

bool MarkerMapPanel::ContainsMarker(const engine::VisualElement* element) const {
  // Without this test a null element would compare equal to an empty slot and be reported as a
  // marker.
  if (element == nullptr) return false;
  return std::any_of(markers_.begin(), markers_.end(), [&](const auto& m) { return m.get() == element; });
}

// Sets the class on one marker and takes it off all others, so -1 clears the selection.
void MarkerMapPanel::SetSelected(std::int32_t index) {
  for (std::size_t i = 0; i < markers_.size(); ++i) {
    if (markers_[i]) markers_[i]->EnableInClassList(StudioPanelTexts::kMarkerSelectedClass, static_cast<std::int32_t>(i) == index);
  }
}

// Moves the single tracked highlight: the old marker loses the class before the new index is
// stored. The leave handlers compare against this stored index.
void MarkerMapPanel::SetHighlighted(std::int32_t index) {
  if (index == highlighted_) return;
  if (SlotHolds(markers_, highlighted_)) {
    markers_[static_cast<std::size_t>(highlighted_)]->RemoveFromClassList(StudioPanelTexts::kMarkerHighlightClass);
  }
  highlighted_ = index;
  if (SlotHolds(markers_, index)) markers_[static_cast<std::size_t>(index)]->AddToClassList(StudioPanelTexts::kMarkerHighlightClass);
}

// Switches the class on one marker without touching the tracked index, so several markers can be
// lit at once and Highlighted does not change.
void MarkerMapPanel::SetMarkerHighlight(std::int32_t index, bool on) {
  if (SlotHolds(markers_, index)) {
    markers_[static_cast<std::size_t>(index)]->EnableInClassList(StudioPanelTexts::kMarkerHighlightClass, on);
  }
}

// Can be called again without harm: the flag guards the geometry callbacks and the action list is
// emptied after its run.
void MarkerMapPanel::Detach() {
  SetHighlighted(-1);
  SetSelected(-1);
  if (geometryRegistered_) {
    host_->UnregisterCallback(geometryCallback_);
    picture_->UnregisterCallback(pictureGeometryCallback_);
    geometryRegistered_ = false;
  }
  for (const auto& marker : markers_) {
    if (marker) marker->tooltip.clear();
  }
  for (const std::function<void()>& action : unregisterActions_) action();
  unregisterActions_.clear();
}

void MarkerMapPanel::FitPicture() {
  const float a = host_->layout().width;
  const float g = host_->layout().height;
  // Before the first layout the size is zero, and the ratio below would divide by it.
  if (a <= 0.0f || g <= 0.0f) return;
  engine::InlineStyle& style = picture_->style();
  // The host is wider than the picture's ratio, so height is the limit: ratio 2 in a 300 by 100
  // host gives 200 by 100. In a 100 by 100 host the other branch gives 100 by 50.
  if (aspect_ < a / g) {
    style.SetLength(StyleProperty::Width, Length::Pixels(aspect_ * g));
    style.SetLength(StyleProperty::Height, Length::Pixels(g));
  } else {
    style.SetLength(StyleProperty::Width, Length::Pixels(a));
    style.SetLength(StyleProperty::Height, Length::Pixels(a / aspect_));
  }
}


void MarkerMapPanel::LayoutMarkers() {
  const float scale = StudioOpenRoutines::PanelScale(*picture_);
  for (const auto& marker : markers_) {
    if (!marker) continue;
    // The origin as laid out, without the translation this sets: the parent's world transform of
    // the layout position.
    const engine::Vector2 position(marker->layout().x, marker->layout().y);
    const engine::VisualElement* parent = marker->parent();
    const engine::Vector2 world = parent != nullptr ? parent->LocalToWorld(position) : position;
    marker->style().SetTranslate(engine::Length::Pixels(PixelSnapOffset(world.x, scale)),
                                 engine::Length::Pixels(PixelSnapOffset(world.y, scale)));
  }
}

float MarkerMapPanel::PixelSnapOffset(float world, float scale) {
  const float pixels = world * scale;
  float nearest = std::round(pixels);  // halves away from zero
  if (std::abs(pixels - std::trunc(pixels)) == 0.5f && std::fmod(nearest, 2.0f) != 0.0f) {
    nearest -= std::copysign(1.0f, pixels);  // a tie: the even neighbour
  }
  return nearest / scale - world;
}

}  // namespace appweave
