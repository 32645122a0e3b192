// `MarkerSpawner`: one floor marker (a copy of `markerPrefab`, carrying a RendererToggle) for every
// tracked object of the latest frame. A synced frame creates markers for new object ids, moves
// the known ones and destroys those whose object is gone; every marker then takes the spawner's
// look. An object lies at (s.x - its x, s.y + 0.01, s.z + its z) for the spawner's world position
// s: the service's x is mirrored and its height unused, so markers lie 1 cm above the spawner.
// Markers enumerate in the order their objects first appeared. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/core/StudioViewObjects.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Ref.h"

namespace appweave {

class MarkerSpawner final : public IMarkerSpawner {
 public:
  // Markers lie this high above the spawner.
  static constexpr float kLift = 0.01f;

  MarkerSpawner() = default;
  MarkerSpawner(const MarkerSpawner& other) = default;

  engine::Ref<engine::GameObject> markerPrefab;
  std::string displayMode = kFirstLook;  // given to every marker at the next sync

  // A frame without objects removes every marker. A marker whose RendererToggle is missing stays
  // where it is.
  void SyncMarkers(const link::ObjsFrame& frame) override;
  void SetDisplayMode(std::string_view mode) override { displayMode = std::string(mode); }
  // Destroys every marker object (at the end of the frame) and forgets them; also run when the
  // spawner is destroyed.
  void ClearMarkers() override;
  std::int32_t Count() const override { return static_cast<std::int32_t>(markers_.size()); }

  // The live markers by object id, in the order their objects first appeared.
  const std::vector<std::pair<std::uint32_t, engine::Ref<engine::GameObject>>>& Markers() const { return markers_; }

 protected:
  void OnDestroy() override { ClearMarkers(); }

 private:
  std::vector<std::pair<std::uint32_t, engine::Ref<engine::GameObject>>> markers_;
  std::vector<std::uint32_t> seen_;  // the ids of the frame being synced
};

}  // namespace appweave
