/*
 * Keeps a set of marker objects and parent lines in step with tracked transforms, a camera and
 * per-point state. Rebuild fills the marker list and the lookup by transform together; the
 * per-frame update then reads each marker's selected flag and the highlight and style maps to size
 * it. Colour takes two steps: the highlight and style setters store a colour on each marker, and
 * ApplyMaterials brings it to the material, so it has to run after them. Hidden flags use one
 * index for both markers and points, so the two lists must be in the same order for the flags to
 * fit both.
 */
#include "app/viewport/overlays/TransformMarkerOverlay.h"

#include <algorithm>
#include <string>
#include <unordered_set>

#include "app/foundation/CommonExtensionsTransform.h"
#include "app/foundation/Errors.h"
#include "app/viewport/scene/ViewSceneValues.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Vector4.h"

namespace appweave {

using engine::Ref;
using engine::Transform;
using engine::Vector3;

namespace {

// Every transform of the list is present (NullReferenceException otherwise, naming the caller).
void RequirePresent(std::span<const Ref<Transform>> transforms, const char* caller) {
  for (const Ref<Transform>& t : transforms) {
    if (!t) throw engine::NullReferenceException(std::string(caller) + ": a transform of the list is missing");
  }
}

}  // namespace

void TransformMarkerOverlay::Start() {
  // Keeps the template itself out of the view; Rebuild activates each copy it makes.
  if (markerPrefab) markerPrefab->gameObject()->SetActive(false);
}

void TransformMarkerOverlay::ApplyLayer(const Ref<engine::GameObject>& object) const {
  // Layer 0 counts as a real layer and is applied, children included.
  if (markerLayer >= 0) CommonExtensions::SetLayerRecursive(object, markerLayer);
}

void TransformMarkerOverlay::Rebuild(std::span<const Ref<Transform>> transforms) {
  RequirePresent(transforms, "TransformMarkerOverlay.Rebuild");
  // The lookup holds one marker per transform, so a repeated transform would leave its second
  // marker out of reach by transform. This check and the template check come before the old
  // markers are destroyed, so a throw leaves the overlay as it was.
  std::unordered_set<const Transform*> seen;
  for (const Ref<Transform>& t : transforms) {
    if (!seen.insert(t.get()).second) {
      throw InvalidDataError("TransformMarkerOverlay.Rebuild: the transform '" + t->name() + "' is listed twice");
    }
  }
  if (!transforms.empty() && !markerPrefab) {
    throw engine::NullReferenceException("TransformMarkerOverlay.Rebuild: the marker template is missing");
  }

  for (const Ref<TransformMarker>& marker : markers_) {
    if (marker) engine::Object::Destroy(marker->gameObject());
  }
  markers_.clear();
  markersByTransform_.clear();
  for (const Ref<Transform>& t : transforms) {
    const Ref<TransformMarker> marker = engine::Object::Instantiate(markerPrefab);
    ApplyLayer(marker->gameObject());
    marker->tracked = t;
    marker->gameObject()->SetActive(true);
    marker->transform()->SetParent(transform(), true);
    markers_.push_back(marker);
    // The vector's order gives the index used by SetMarkerTint and the hidden flags, while the map
    // serves selection by transform. Both must be filled and cleared together.
    markersByTransform_.emplace(t.get(), marker);
  }
}

void TransformMarkerOverlay::UpdateMarkers() {
  if (markers_.empty()) return;
  const engine::Camera& camera = *viewCamera;
  const Vector3 eye = camera.transform()->position();
  for (const Ref<TransformMarker>& marker : markers_) {
    const engine::Matrix4x4 m = marker->tracked->localToWorldMatrix();
    // The fourth column of a local-to-world matrix is its translation, so one matrix gives both
    // the position and the rotation.
    const engine::Vector4 column = m.GetColumn(3);
    const Vector3 position(column.x, column.y, column.z);
    marker->transform()->SetPositionAndRotation(position, m.rotation());
    const float base = camera.orthographic() ? camera.orthographicSize() * kOrthographicMarkerFactor
                                             : Vector3::Distance(position, eye) * markerSizeFactor;
    // The cap applies before the other factors, so a marker can end up larger than maxMarkerSize.
    // With a cap of 0.03 and an orthographic size of 2, the base 0.07 is cut to 0.03, and a
    // selected marker of scale 1 gets 0.036.
    const float size = GetScaleFor(marker->tracked) * std::min(maxMarkerSize, base) *
                       (marker->selected ? kSelectedScale : 1.0f);
    marker->transform()->SetLocalScale(Vector3(size, size, size));
  }
}

void TransformMarkerOverlay::DrawLines(std::span<const Vector3> points, std::span<const std::int32_t> parents) {
  // Signed 64-bit, so that the comparisons below with a signed parent index convert nothing to
  // unsigned.
  const auto count = static_cast<std::int64_t>(points.size());
  for (std::size_t j = 0; j < parents.size(); ++j) {
    // A point without a parent needs no check, as nothing reads its position for a line. For
    // parents {-1, 0, 1} there are two lines, from point 0 to 1 and from point 1 to 2.
    if (parents[j] == -1) continue;
    if (static_cast<std::int64_t>(j) >= count || parents[j] < 0 || parents[j] >= count) {
      throw IndexError("TransformMarkerOverlay.DrawLines: point " + std::to_string(j) + " or its parent " +
                       std::to_string(parents[j]) + " lies outside the " + std::to_string(count) + " points");
    }
  }
  // The four-iterator form also compares lengths, so a list that merely begins like the old one
  // still causes a rebuild. Only the parents are compared; moved points take the cheaper path
  // below.
  if (!std::equal(lineParents_.begin(), lineParents_.end(), parents.begin(), parents.end())) {
    RebuildLines(points, parents);
    return;
  }
  if (lines_.empty()) return;
  const engine::Camera& camera = *viewCamera;
  const Vector3 eye = camera.transform()->position();
  for (const auto& [j, line] : lines_) {
    const Vector3 from = points[static_cast<std::size_t>(parents[static_cast<std::size_t>(j)])];
    const Vector3 to = points[static_cast<std::size_t>(j)];
    line->SetPosition(0, from);
    line->SetPosition(1, to);
    if (camera.orthographic()) {
      const float width = camera.orthographicSize() * kOrthographicLineFactor;
      line->SetStartWidth(width);
      line->SetEndWidth(width);
    } else {
      // Each end gets a width from its own distance to the eye, so the line tapers in space but
      // looks evenly thick on screen.
      line->SetStartWidth(Vector3::Distance(eye, from) * lineWidthFactor);
      line->SetEndWidth(Vector3::Distance(eye, to) * lineWidthFactor);
    }
  }
}

void TransformMarkerOverlay::RebuildLines(std::span<const Vector3> points, std::span<const std::int32_t> parents) {
  const bool anyLine = std::any_of(parents.begin(), parents.end(), [](std::int32_t p) { return p != -1; });
  // Checked before the old lines go, so a throw keeps both them and their parent list. A list made
  // up of -1 alone needs no template.
  if (anyLine && !linePrefab) {
    throw engine::NullReferenceException("TransformMarkerOverlay.DrawLines: the line template is missing");
  }
  for (const auto& [j, line] : lines_) {
    if (line) engine::Object::Destroy(line->gameObject());
  }
  lines_.clear();
  // Stored for the comparison in the next DrawLines and for RefreshVisibility, which looks up the
  // parent of each line here. It must therefore be replaced together with the lines and before the
  // refresh at the end.
  lineParents_.assign(parents.begin(), parents.end());
  for (std::size_t j = 0; j < parents.size(); ++j) {
    if (parents[j] == -1) continue;
    const Ref<engine::LineRenderer> line = engine::Object::Instantiate(linePrefab);
    line->transform()->SetParent(transform(), false);
    ApplyLayer(line->gameObject());
    line->gameObject()->SetActive(true);
    line->SetPositionCount(2);
    line->SetPosition(0, points[static_cast<std::size_t>(parents[j])]);
    line->SetPosition(1, points[j]);
    line->SetStartColor(lineColour);
    line->SetEndColor(lineColour);
    line->sharedMaterial()->SetColor(ViewSceneValues::kColourProperty, lineColour);
    lines_.emplace(static_cast<std::int32_t>(j), line);
  }
  // The new lines were all activated above, so the hidden flags have to be applied to them again.
  RefreshVisibility();
}

void TransformMarkerOverlay::SetHiddenFlags(std::optional<std::vector<bool>> flags) {
  hiddenFlags_ = std::move(flags);
  RefreshVisibility();
}

bool TransformMarkerOverlay::IsHidden(std::int32_t index) const {
  // The sign is tested before the cast, which would turn -1 into a huge index. With flags {false,
  // true}, index 1 is hidden and index 2, past the end, is visible.
  return hiddenFlags_ && index >= 0 && static_cast<std::size_t>(index) < hiddenFlags_->size() &&
         (*hiddenFlags_)[static_cast<std::size_t>(index)];
}

void TransformMarkerOverlay::RefreshVisibility() {
  for (std::size_t i = 0; i < markers_.size(); ++i) {
    markers_[i]->gameObject()->SetActive(!IsHidden(static_cast<std::int32_t>(i)));
  }
  for (const auto& [j, line] : lines_) {
    if (!line) continue;
    // The lookup stays in range and never yields -1, because lines are made only for entries of
    // this same parent list that have a parent.
    line->gameObject()->SetActive(!IsHidden(j) && !IsHidden(lineParents_[static_cast<std::size_t>(j)]));
  }
}

void TransformMarkerOverlay::SetMarkersVisible(bool visible) {
  for (std::size_t i = 0; i < markers_.size(); ++i) {
    // The visible argument is not stored: the next RefreshVisibility sets the markers from the
    // hidden flags alone.
    markers_[i]->gameObject()->SetActive(visible && !IsHidden(static_cast<std::int32_t>(i)));
  }
}

void TransformMarkerOverlay::ApplyMaterials(std::span<const Ref<Transform>> selected, const Ref<Transform>& focused) {
  RequirePresent(selected, "TransformMarkerOverlay.ApplyMaterials");
  for (const Ref<Transform>& t : selected) {
    // Checking the whole selection first means that a throw recolours no marker and that the
    // lookup in the last loop finds its entry.
    if (!markersByTransform_.contains(t.get())) {
      throw IndexError("TransformMarkerOverlay.ApplyMaterials: the selected transform '" + t->name() +
                       "' has no marker");
    }
  }
  // The first pass resets every marker to unselected, which also clears the flag that enlarges it;
  // the second pass then overrides the selected ones. An empty focus matches no marker.
  for (const Ref<TransformMarker>& marker : markers_) {
    marker->SetState(false, IsEmphasised(marker->tracked), focused && marker->tracked == focused);
  }
  for (const Ref<Transform>& t : selected) {
    const Ref<TransformMarker>& marker = markersByTransform_.at(t.get());
    marker->SetState(true, IsEmphasised(t), focused && marker->tracked == focused);
  }
}

void TransformMarkerOverlay::SetHighlight(std::span<const Ref<Transform>> transforms, float scale,
                                          engine::Color colour) {
  RequirePresent(transforms, "TransformMarkerOverlay.SetHighlight");
  highlighted_.clear();
  for (const Ref<Transform>& t : transforms) highlighted_.emplace(t.get(), t);
  highlightScale_ = scale;
  highlightColour_ = colour;
  ApplyStyleColours();
}

void TransformMarkerOverlay::SetMarkerStyles(std::span<const MarkerStyleEntry> entries) {
  // A separate pass before the clear, so that a missing transform leaves the old styles in place.
  for (const MarkerStyleEntry& entry : entries) {
    if (!entry.transform) {
      throw engine::NullReferenceException("TransformMarkerOverlay.SetMarkerStyles: a transform of the list is missing");
    }
  }
  styles_.clear();
  for (const MarkerStyleEntry& entry : entries) {
    styles_.insert_or_assign(entry.transform.get(), StyleSlot{entry.transform, MarkerStyle{entry.colour, entry.scale}});
  }
  ApplyStyleColours();
}

void TransformMarkerOverlay::ApplyStyleColours() {
  for (const Ref<TransformMarker>& marker : markers_) {
    const auto it = styles_.find(marker->tracked.get());
    // Also written to markers that are neither highlighted nor styled; it stays unseen there,
    // because ColourFor uses it only for emphasised markers.
    marker->styleColour = it != styles_.end() ? it->second.style.colour : highlightColour_;
  }
}

bool TransformMarkerOverlay::IsEmphasised(const Ref<Transform>& transform) const {
  return highlighted_.contains(transform.get()) || styles_.contains(transform.get());
}

float TransformMarkerOverlay::GetScaleFor(const Ref<Transform>& transform) const {
  // For size the highlight wins, whereas for colour the style wins. A transform highlighted at
  // scale 2 and styled at scale 1.5 is sized by 2 but shown in its style's colour.
  if (highlighted_.contains(transform.get())) return highlightScale_;
  const auto it = styles_.find(transform.get());
  return it != styles_.end() ? it->second.style.scale : 1.0f;
}

void TransformMarkerOverlay::SetMarkerTint(std::int32_t index, bool tinted, bool tintVariant) {
  if (index < 0 || static_cast<std::size_t>(index) >= markers_.size()) {
    throw IndexError("TransformMarkerOverlay.SetMarkerTint: marker " + std::to_string(index) + " of " +
                     std::to_string(markers_.size()));
  }
  markers_[static_cast<std::size_t>(index)]->SetTint(tinted, tintVariant);
}

}  // namespace appweave
