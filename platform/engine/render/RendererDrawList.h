#pragma once
// The visible renderers of one camera as a list of draws, shared by the render pipelines. An item
// is one sub-mesh (or line) of a renderer that is enabled, on an active object, on a layer in both
// the camera's culling mask and the filter's layer mask, with a rendering layer in the filter's
// mask and a material whose queue lies in the filter's range; a missing material slot draws with
// the error material (magenta). Meshes draw with their filter's mesh, skinned meshes skinned on
// the CPU, line renderers as camera-facing strips. The list keeps its buffers between frames, so
// a warm list allocates nothing. Main thread only.

#include <cstdint>
#include <limits>
#include <vector>

#include "platform/engine/core/Ref.h"
#include "platform/engine/math/Color32.h"
#include "platform/engine/math/Vector3.h"
#include "platform/engine/render/Material.h"

namespace engine {

class Camera;
class Renderer;
class LineRenderer;

namespace internal {

// The last queue of opaque geometry: the default order draws queues up to it front to back.
inline constexpr int kOpaqueQueueLimit = 2500;

struct DrawFilter {
  int32_t layerMask = -1;
  uint32_t renderingLayerMask = 0xFFFFFFFFu;
  int minQueue = std::numeric_limits<int>::min();
  int maxQueue = std::numeric_limits<int>::max();
};

// Order by the renderers' sorting order, then by distance from the camera, after the queue when
// the sort is by queue too; ties keep the order of collection (renderer creation order, then
// sub-mesh).
enum class DrawDistanceOrder {
  None,
  FrontToBack,
  BackToFront,
  ByQueue,  // opaque queues (<= kOpaqueQueueLimit) front to back, the rest back to front
};

class RendererDrawList {
 public:
  RendererDrawList();

  // Collects the camera's visible renderers that pass filter (distances from the camera's
  // position; skinned meshes are skinned here).
  void Collect(const Camera& camera, const DrawFilter& filter);
  void Sort(bool byQueue, DrawDistanceOrder order);

  size_t size() const { return items_.size(); }
  int queue(size_t i) const { return items_[i].queue; }
  const Material& material(size_t i) const { return *items_[i].material; }
  // Draws item i with material's pass (-1: every enabled pass) into the device's target.
  void Draw(size_t i, const Camera& camera, const Material& material, int pass);
  // Draws item i with its own material, every enabled pass.
  void Draw(size_t i, const Camera& camera) { Draw(i, camera, *items_[i].material, -1); }

 private:
  struct Item {
    Renderer* renderer;
    Material* material;
    int subMesh;
    int queue;
    float distance;
    uint32_t order;
  };

  void EnsureMaterials();
  void DrawLine(LineRenderer& line, const Material& material, int pass, const Camera& camera);

  std::vector<Item> items_;
  Vector3 eye_;
  std::vector<Vector3> linePoints_;
  std::vector<Vector3> stripPositions_;
  std::vector<Color32> stripColors_;
  std::vector<int32_t> stripIndices_;
  std::vector<float> lineDistances_;
  Ref<Material> errorMaterial_;
  Ref<Material> lineMaterial_;
};

}  // namespace internal
}  // namespace engine
