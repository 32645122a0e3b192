// `FloorGrid`: builds, once when it starts, a flat square grid of thin lines on the floor as one
// triangle mesh (each line a narrow quad) on a child object, drawn with `lineMaterial` and no
// shadows. Unit cells; the grid spans -cellCount/2 .. +cellCount/2 in x and z at y = `height`,
// shifted by `offset` in world space at build time. Later changes to the fields or the object do
// not rebuild it; the grid moves with the object because it lives on a child. Main thread only.
#pragma once

#include <cstdint>

#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/math/Vector3.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/Mesh.h"

namespace appweave {

class FloorGrid : public engine::MonoBehaviour {
 public:
  // The most cells whose 8 x (cellCount + 1) vertices a 16-bit index mesh still draws (65,535).
  static constexpr int32_t kMaxCellCount = 8190;

  FloorGrid() = default;
  FloorGrid(const FloorGrid& other) = default;

  int32_t cellCount = 5;      // unit cells along each side
  engine::Vector3 offset;     // world offset added to every grid point (metres)
  engine::Ref<engine::Material> lineMaterial;
  float lineWidth = 0.01f;    // metres
  float height = 0.01f;       // y of the grid plane before `offset` (metres)
  engine::Ref<engine::Mesh> gridMesh;  // the built mesh, owned by the component

  // Builds the mesh (vertices in this object's local space at the time of the call) and a child
  // object that draws it, both named ViewportHelperValues::kFloorGridName. An earlier grid is not
  // removed. More than kMaxCellCount cells is logged and builds nothing.
  void Build();

 protected:
  void Start() override { Build(); }
  void OnDestroy() override;
};

}  // namespace appweave
