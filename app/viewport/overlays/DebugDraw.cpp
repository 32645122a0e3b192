/*
 * Collects shapes through static calls and replays them in the gizmo pass. A submission finds or
 * creates the instance, lets BeginFrame drop an older frame's shapes, then stamps the shape with
 * the current category and appends it. At drawing time every category present is given a switch
 * before the shapes are filtered by it. Switches live in both an editable list and a lookup table,
 * so the methods here that set or remove one update the two together.
 */
#include "app/viewport/overlays/DebugDraw.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "app/viewport/ViewportHelperValues.h"
#include "platform/engine/base/Time.h"
#include "platform/engine/core/GameObject.h"

namespace appweave {

namespace values = ViewportHelperValues;
using engine::Ref;

namespace {

// Weak: the scene owns the instance; this only finds it again (and lets it go with the scene).
std::weak_ptr<DebugDraw>& StoredInstance() {
  static std::weak_ptr<DebugDraw> instance;
  return instance;
}

}  // namespace

Ref<DebugDraw> DebugDraw::Instance() {
  Ref<DebugDraw> instance(StoredInstance().lock());
  if (!instance) {
    instance = engine::GameObject::Create(std::string(values::kDebugDrawObjectName))->AddComponent<DebugDraw>();
    StoredInstance() = instance.shared();
  }
  return instance;
}

std::string DebugDraw::NormaliseCategory(std::string_view name) {
  return std::string(name.empty() ? values::kDefaultDebugCategory : name);
}

// The category stays current across frames, since BeginFrame leaves it alone.
void DebugDraw::SetCategory(std::string name) { Instance()->currentCategory_ = std::move(name); }

void DebugDraw::Submit(DebugShape shape, std::optional<engine::Color> labelColour) {
  const Ref<DebugDraw> instance = Instance();
  // Must precede the push below: in a new frame it clears the list, which would otherwise take
  // this shape with it.
  instance->BeginFrame();
  shape.category = instance->currentCategory_;
  shape.labelColour = labelColour.value_or(engine::Color(1.0f, 1.0f, 1.0f, 1.0f));
  instance->shapes_.push_back(std::move(shape));
}

void DebugDraw::DrawSphere(engine::Vector3 centre, engine::Color colour, float size, std::string label,
                           std::optional<engine::Color> labelColour) {
  DebugShape shape;
  shape.kind = DebugShapeKind::Sphere;
  shape.from = centre;
  shape.colour = colour;
  shape.label = std::move(label);
  shape.size = size;
  Submit(std::move(shape), labelColour);
}

void DebugDraw::DrawLine(engine::Vector3 from, engine::Vector3 to, engine::Color colour, std::string label,
                         std::optional<engine::Color> labelColour) {
  DebugShape shape;
  shape.kind = DebugShapeKind::Line;
  shape.from = from;
  shape.to = to;
  shape.colour = colour;
  shape.label = std::move(label);
  Submit(std::move(shape), labelColour);
}

void DebugDraw::DrawPose(const engine::Matrix4x4& matrix, std::string label,
                         std::optional<engine::Color> labelColour) {
  DebugShape shape;
  shape.kind = DebugShapeKind::Pose;
  shape.matrix = matrix;
  shape.label = std::move(label);
  Submit(std::move(shape), labelColour);
}

void DebugDraw::BeginFrame() {
  const int frame = engine::Time::frameCount();
  // Two shapes submitted in frame 10 stay together; one in frame 12 finds lastFrame_ at 10 and
  // empties the list first.
  if (frame == lastFrame_) return;
  lastFrame_ = frame;
  shapes_.clear();
}

CategoryToggle* DebugDraw::FindToggle(const std::string& name) {
  for (CategoryToggle& toggle : toggles_) {
    // Listed names can be edited through Toggles() and may be empty, so they are normalised here.
    // The returned pointer holds only until toggles_ gains or loses an element.
    if (NormaliseCategory(toggle.name) == name) return &toggle;
  }
  return nullptr;
}

bool DebugDraw::LookUpNew(const std::string& name) {
  if (const CategoryToggle* toggle = FindToggle(name)) {
    toggleLookup_[name] = toggle->enabled;
    return toggle->enabled;
  }
  toggleLookup_[name] = true;
  toggles_.push_back({name, true});
  return true;
}

bool DebugDraw::IsEnabled(std::string_view name) {
  const std::string key = NormaliseCategory(name);
  // The table answers first; the list is searched only for a name the table lacks.
  if (const auto found = toggleLookup_.find(key); found != toggleLookup_.end()) return found->second;
  return LookUpNew(key);
}

void DebugDraw::SetEnabled(std::string_view name, bool enabled) {
  const std::string key = NormaliseCategory(name);
  toggleLookup_[key] = enabled;
  if (CategoryToggle* toggle = FindToggle(key)) {
    toggle->enabled = enabled;
  } else {
    toggles_.push_back({key, enabled});
  }
}

bool DebugDraw::RemoveCategory(std::string_view name) {
  const std::string key = NormaliseCategory(name);
  std::erase_if(toggles_, [&](const CategoryToggle& toggle) { return NormaliseCategory(toggle.name) == key; });
  // The result reflects the table alone, so a toggle that was listed but never looked up is
  // removed and still gives false. A category whose shapes remain in the list comes back, switched
  // on, at the next gizmo pass.
  return toggleLookup_.erase(key) > 0;
}

void DebugDraw::ClearCategories() {
  toggles_.clear();
  toggleLookup_.clear();
}

std::vector<std::string> DebugDraw::GetCategories() const {
  std::vector<std::string> categories;
  for (const DebugShape& shape : shapes_) {
    std::string category = NormaliseCategory(shape.category);
    // A linear search keeps the order of first appearance; switched-off categories are listed too.
    if (std::find(categories.begin(), categories.end(), category) == categories.end()) {
      categories.push_back(std::move(category));
    }
  }
  return categories;
}

void DebugDraw::SyncCategories() {
  for (const DebugShape& shape : shapes_) {
    const std::string key = NormaliseCategory(shape.category);
    if (!toggleLookup_.contains(key)) LookUpNew(key);
  }
}

void DebugDraw::OnDrawGizmos() {
  SyncCategories();
  for (const DebugShape& shape : shapes_) {
    if (IsEnabled(shape.category)) shape.Draw();
  }
}

}  // namespace appweave
