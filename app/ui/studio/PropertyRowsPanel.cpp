/*
 * Builds a clickable joint diagram as a tree of UI elements: one lines element under the root,
 * with the markers as its children. Show discards the old children, has the layout compute
 * segments and markers, and creates an element for each marker. Pointer events go out through the
 * handler lists and do not change the highlight themselves; that changes when SetHovered is
 * called. The marker lists hold plain pointers to elements owned by the lines element, so the
 * lists and the children are always cleared together or one right after the other.
 */
#include "app/ui/studio/PropertyRowsPanel.h"

#include "app/ui/studio/DiagramTexts.h"
#include "platform/engine/render/Texture2D.h"
#include "platform/engine/ui/UiEvents.h"

namespace appweave {
namespace {

namespace T = DiagramTexts;

// Collects the layout's inputs for one picture. Kind 0 takes the body picture and its joint marker
// size, any other kind the hand's; the remaining values are the same for all kinds.
DiagramSettings SettingsFor(int kind, const MainStudioPanel::Settings& s) {
  DiagramSettings d;
  const engine::Ref<engine::Texture2D>& picture = kind == 0 ? s.bodyPicture : s.handPicture;
  // Without a picture the diagram still lays out, over a unit square.
  if (picture) d.pictureSize = engine::Vector2(static_cast<float>(picture->width()), static_cast<float>(picture->height()));
  d.largeMarkerSize = s.largeMarkerSize;
  d.slotMarkerSize = s.slotMarkerSize;
  d.jointMarkerSize = kind == 0 ? s.bodyJointMarkerSize : s.handJointMarkerSize;
  d.upperPoint = s.upperBodyPoint;
  d.handPoint = s.handPoint;
  return d;
}

// NameOf returns its fallback by reference, so the fallbacks are named strings that outlast each
// use of the result.
const std::string kFallback = T::kFallbackTooltip;
const std::string kUnassigned = T::kUnassignedTooltip;

}  // namespace

DiagramAnchors PropertyRowsPanel::FillAnchors(const std::vector<MainStudioPanel::NamedEntry>& table) {
  DiagramAnchors anchors;
  for (const MainStudioPanel::NamedEntry& entry : table) anchors[entry.name] = entry.position;
  return anchors;
}

// The root must already be owned by a shared pointer, or the weak reference taken here stays empty
// and Unbind cannot unregister the geometry callback. Fingertip anchors are passed for the hand
// kinds only; the body gets an empty map.
PropertyRowsPanel::PropertyRowsPanel(engine::VisualElement& root, int kind, const MainStudioPanel::Settings& settings,
                                     std::vector<std::string> objectNames)
    : root_(root.weak_from_this()),
      names_(std::move(objectNames)),
      pictureSize_(SettingsFor(kind, settings).pictureSize),
      layout_(kind, FillAnchors(kind == 0 ? settings.bodyAnchors : settings.handAnchors),
              kind == 0 ? DiagramAnchors{} : FillAnchors(settings.fingertipAnchors), SettingsFor(kind, settings)),
      lines_(std::make_shared<DiagramLines>()) {
  lines_->lineWidth = settings.lineWidth;
  lines_->lineColor = settings.lineColor;
  lines_->SetName(T::kLinesName);
  while (engine::VisualElement* old = root.Q(T::kLinesName)) old->RemoveFromHierarchy();
  // Any lines element left under this root by an earlier panel is gone by now, so the name stays
  // unique there. The new one becomes the first child, ahead of whatever the root already holds.
  root.Insert(0, lines_);
  lines_->AddToClassList(T::kLinesClass);
  // Markers are placed in percent and follow a resize by themselves, but the drawn lines need a
  // repaint. The callback holds the lines weakly, so the root does not keep them alive.
  geometryCallback_ = root.RegisterCallback<engine::GeometryChangedEvent>(
      [lines = std::weak_ptr<DiagramLines>(lines_)](engine::GeometryChangedEvent&) {
        if (const auto l = lines.lock()) l->MarkDirtyRepaint();
      });
}

PropertyRowsPanel::~PropertyRowsPanel() { Unbind(); }

// Ids outside the name table, including the -1 of an unassigned slot, give the fallback. The
// reference points into names_ or at the caller's string.
const std::string& PropertyRowsPanel::NameOf(std::int32_t id, const std::string& fallback) const {
  if (id >= 0 && static_cast<std::size_t>(id) < names_.size()) return names_[static_cast<std::size_t>(id)];
  return fallback;
}

// The point is used as the marker's left and top edge. On a 400 by 800 picture, a marker of size
// 20 at (100, 200) gets left 25%, top 25%, width 5% and height 2.5%; the two size percentages
// differ so that it stays square while the parent keeps the picture's proportions.
std::shared_ptr<engine::VisualElement> PropertyRowsPanel::MakeMarker(const std::string& name, engine::Vector2 p,
                                                                     float size) {
  auto element = std::make_shared<engine::VisualElement>();
  element->SetName(name);
  element->AddToClassList(T::kMarkerClass);
  // Percent of the picture, so the markers follow it when it is resized.
  auto& style = element->style();
  style.Set(engine::StyleProperty::Position, engine::StyleData::FromEnum(engine::Position::Absolute));
  style.SetLength(engine::StyleProperty::Left, engine::Length::Percent(100.0f * p.x / pictureSize_.x));
  style.SetLength(engine::StyleProperty::Top, engine::Length::Percent(100.0f * p.y / pictureSize_.y));
  style.SetLength(engine::StyleProperty::Width, engine::Length::Percent(100.0f * size / pictureSize_.x));
  style.SetLength(engine::StyleProperty::Height, engine::Length::Percent(100.0f * size / pictureSize_.y));
  return element;
}

void PropertyRowsPanel::WireHover(engine::VisualElement& element, std::int32_t id) {
  const std::weak_ptr<int> alive = alive_;
  element.RegisterCallback<engine::PointerEnterEvent>([this, alive, id](engine::PointerEnterEvent&) {
    if (!alive.expired()) MarkerHovered.Raise(id);
  });
  element.RegisterCallback<engine::PointerLeaveEvent>([this, alive, id](engine::PointerLeaveEvent&) {
    // Leaving clears the hover only while this marker's object is still the hovered one. If
    // SetHovered has meanwhile moved to another id, a late leave event must not wipe it out.
    if (!alive.expired() && hovered_ == id) MarkerHovered.Raise(-1);
  });
}

void PropertyRowsPanel::AddJointMarker(const DiagramMarker& marker) {
  // The number in the name is the count of joint markers so far, so it has to be read before this
  // marker joins the list.
  auto element = MakeMarker(T::kJointPrefix + std::to_string(jointMarkers_.size()), marker.position, marker.size);
  element->AddToClassList(T::kJointClass);
  element->tooltip = NameOf(marker.id, kFallback);
  element->EnableInClassList(T::kHoverClass, marker.id >= 0 && marker.id == hovered_);
  const std::weak_ptr<int> alive = alive_;
  const std::int32_t id = marker.id;
  element->RegisterCallback<engine::ClickEvent>([this, alive, id](engine::ClickEvent&) {
    if (!alive.expired()) MarkerClicked.Raise(id);
  });
  WireHover(*element, id);
  // The plain pointer is stored before the element is moved into the lines element, which owns it
  // from then on.
  jointMarkers_.emplace_back(element.get(), id);
  lines_->Add(std::move(element));
}

void PropertyRowsPanel::AddSlotMarker(const DiagramMarker& marker) {
  const JointSetupSlot slot = marker.slot;
  auto element = MakeMarker(T::kSlotPrefix + std::to_string(slot.number), marker.position, marker.size);
  element->AddToClassList(T::kSlotClass);
  // Any negative object id becomes -1, so the lists know a single value for "no object".
  const std::int32_t id = slot.objectId >= 0 ? slot.objectId : -1;
  element->EnableInClassList(T::kAssignedClass, id >= 0);
  element->EnableInClassList(T::kHoverClass, id >= 0 && id == hovered_);
  element->tooltip = NameOf(id, kUnassigned);
  const std::weak_ptr<int> alive = alive_;
  engine::VisualElement* raw = element.get();
  // The callback captures a plain pointer: a shared one would make the element own itself through
  // its own callback and never be freed. An empty slot still raises the click, so it can be given
  // an object.
  element->RegisterCallback<engine::ClickEvent>([this, alive, slot, raw](engine::ClickEvent&) {
    if (!alive.expired()) SlotClicked.Raise(slot, raw);
  });
  // An empty slot has no object to announce, so it gets no hover callbacks.
  if (id >= 0) WireHover(*element, id);
  slotMarkers_.emplace_back(raw, id);
  lines_->Add(std::move(element));
}

// This marker is only a notice: it has no callbacks and joins neither list, so SetHovered and
// ContainsMarker pass it by.
void PropertyRowsPanel::AddMissingMarker(const DiagramMarker& marker) {
  auto element = MakeMarker(T::kMissingName, marker.position, marker.size);
  element->AddToClassList(T::kMissingName);
  element->tooltip =
      std::string(T::kMissingFirst) + (Kind() == 1 ? T::kMissingLeft : T::kMissingRight) + T::kMissingLast;
  lines_->Add(std::move(element));
}

void PropertyRowsPanel::Show(const DiagramChains& chains, bool showUpper, const DiagramSlots* slots) {
  // Clearing the lines element drops the old markers, so the lists pointing at them are emptied
  // before anything else runs. New markers take their highlight from hovered_, which survives the
  // rebuild.
  lines_->Clear();
  jointMarkers_.clear();
  slotMarkers_.clear();
  layout_.Build(chains, showUpper, slots);
  lines_->segments = layout_.Segments();
  for (const DiagramMarker& marker : layout_.Markers()) {
    switch (marker.kind) {
      case DiagramMarker::Kind::Joint: AddJointMarker(marker); break;
      case DiagramMarker::Kind::Slot: AddSlotMarker(marker); break;
      case DiagramMarker::Kind::Missing: AddMissingMarker(marker); break;
    }
  }
  lines_->MarkDirtyRepaint();
}

void PropertyRowsPanel::SetHovered(std::int32_t id) {
  if (id == hovered_) return;
  hovered_ = id;
  for (const auto* list : {&jointMarkers_, &slotMarkers_}) {
    for (const auto& [element, markerId] : *list) {
      // Without the test for a negative id, ending a hover with -1 would highlight every empty
      // slot.
      element->EnableInClassList(T::kHoverClass, markerId >= 0 && markerId == hovered_);
    }
  }
}

bool PropertyRowsPanel::ContainsMarker(const engine::VisualElement* element) const {
  for (const auto* list : {&jointMarkers_, &slotMarkers_}) {
    for (const auto& entry : *list) {
      if (entry.first == element) return true;
    }
  }
  return false;
}

void PropertyRowsPanel::Unbind() {
  // Runs once; the destructor calls it again after an explicit Unbind, and that second call
  // returns here.
  if (!bound_) return;
  bound_ = false;
  if (const auto root = root_.lock()) root->UnregisterCallback(geometryCallback_);
  lines_->RemoveFromHierarchy();
  jointMarkers_.clear();
  slotMarkers_.clear();
}

}  // namespace appweave
