#include "app/core/StudioViewObjects.h"

namespace appweave {

void MarkerSpawner::SyncMarkers(const link::ObjsFrame& frame) {
  std::vector<Marker> markers;
  markers.reserve(static_cast<std::size_t>(frame.objs_size()));
  for (const link::ObjEntry& entry : frame.objs()) {
    // The service's frame is mirrored across x = 0 against the engine's.
    markers.push_back(Marker{entry.obj_id(), engine::Vector3(-entry.position_x(), entry.position_y(), entry.position_z()),
                             Look});
  }
  Markers = std::move(markers);
  ++SyncCount;
}

}  // namespace appweave
