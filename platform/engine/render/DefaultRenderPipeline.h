#pragma once
// The pipeline cameras render through unless another is set (see RenderPipeline.h for what it
// draws and in which order). It keeps its draw list and strip buffers between frames, so a
// warm frame allocates nothing. Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/math/Color32.h"
#include "platform/engine/math/Vector3.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/RenderPipeline.h"
#include "platform/engine/render/ShaderPass.h"

namespace engine {

class Renderer;
class LineRenderer;

class DefaultRenderPipeline final : public IRenderPipeline {
 public:
  DefaultRenderPipeline();
  void RenderCamera(Camera& camera) override;

  std::vector<std::shared_ptr<IRenderPass>>& passes() { return passes_; }

 private:
  struct DrawItem {
    Renderer* renderer;
    Material* material;
    int subMesh;
    int queue;
    float distance;
    uint32_t order;
  };

  void EnsureMaterials();
  void Collect(Camera& camera, Vector3 eye);
  void DrawItem_(const DrawItem& item, Camera& camera, Vector3 eye);
  void DrawLine(LineRenderer& line, Material& material, Camera& camera, Vector3 eye);
  void RunPasses(RenderPassEvent event, const CameraRenderData& data);
  void DrawGizmos();

  std::vector<std::shared_ptr<IRenderPass>> passes_;
  std::vector<DrawItem> items_;
  std::vector<Vector3> linePoints_;
  std::vector<Vector3> stripPositions_;
  std::vector<Color32> stripColors_;
  std::vector<int32_t> stripIndices_;
  std::vector<float> lineDistances_;
  Ref<Material> errorMaterial_;
  Ref<Material> lineMaterial_;
  Ref<Material> gizmoMaterial_;
};

}  // namespace engine
