/*
 * Keeps `markers_` in step with each frame in three passes: move or create a marker for every
 * entry, destroy those whose id is not in `seen_`, then apply the display mode to what is left.
 * The last pass comes after creation, so new markers get the current mode in the same sync.
 */
#include "app/viewport/scene/MarkerSpawner.h"

#include <algorithm>

#include "app/foundation/CommonExtensionsTransform.h"
#include "app/viewport/scene/RendererToggle.h"
#include "app/viewport/scene/ViewSceneValues.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/core/Transform.h"

namespace appweave {

void MarkerSpawner::SyncMarkers(const link::ObjsFrame& frame) {
  if (frame.objs_size() == 0) {
    ClearMarkers();
    return;
  }
  const engine::Vector3 s = transform()->position();
  seen_.clear();
  for (const link::ObjEntry& entry : frame.objs()) {
    const std::uint32_t id = entry.obj_id();
    seen_.push_back(id);
    // For a spawner at (1, 0, 2), an object at x = 0.5, z = 3 gets its marker at (0.5, 0.01, 5).
    const engine::Vector3 position(s.x - entry.position_x(), s.y + kLift, s.z + entry.position_z());
    // An id that occurs twice in one frame finds the marker made for its first entry, so it gets
    // no second marker and the later position wins.
    const auto known = std::find_if(markers_.begin(), markers_.end(), [id](const auto& m) { return m.first == id; });
    if (known != markers_.end()) {
      if (const engine::Ref<RendererToggle> toggle = known->second->GetComponent<RendererToggle>()) {
        toggle->SetPosition(position);
      }
      continue;
    }
    const engine::Ref<engine::GameObject> marker = engine::Object::Instantiate(markerPrefab);
    marker->transform()->SetPositionAndRotation(position, engine::Quaternion::identity);
    marker->SetName(std::string(ViewSceneValues::kFloorMarkerPrefix) + std::to_string(id));
    marker->transform()->SetParent(transform(), true);
    CommonExtensions::SetLayerRecursive(marker, gameObject()->layer());
    // The template is kept inactive in the scene; its copies show.
    marker->SetActive(true);
    markers_.emplace_back(id, marker);
  }
  // The predicate runs exactly once per element, so each lost marker is destroyed once, and
  // remove_if keeps the rest in order.
  const auto gone = std::remove_if(markers_.begin(), markers_.end(), [this](const auto& m) {
    if (std::find(seen_.begin(), seen_.end(), m.first) != seen_.end()) return false;
    engine::Object::Destroy(m.second);
    return true;
  });
  markers_.erase(gone, markers_.end());
  for (const auto& [id, marker] : markers_) {
    if (const engine::Ref<RendererToggle> toggle = marker->GetComponent<RendererToggle>()) {
      toggle->mode = displayMode;
      toggle->Refresh();
    }
  }
}

void MarkerSpawner::ClearMarkers() {
  for (const auto& [id, marker] : markers_) engine::Object::Destroy(marker);
  markers_.clear();
}

}  // namespace appweave
