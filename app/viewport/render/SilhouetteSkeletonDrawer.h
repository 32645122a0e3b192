// `SilhouetteSkeletonDrawer`: draws a configured avatar's own skeleton as joint and bone meshes
// over the 3D view (the style of PoseOverlayDrawer), after rendering the avatar's renderers into
// a pair of render textures with the camera's matrices: that occluder mask lets the overlay
// shader dim the parts of the skeleton that lie behind the body. Joints listed in `SmallIndices`
// (the fingers) are drawn at a third of the size.
//
// It draws only while ready: `Camera`, `Renderers`, `BoneTransforms`, `ParentIndices`,
// `Transforms` and `SmallIndices` all set. Missing renderers and transforms in the lists are
// skipped. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "app/viewport/gldraw/GlDrawPalette.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/math/Color.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/CommandBuffer.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/Mesh.h"
#include "platform/engine/render/RenderTexture.h"
#include "platform/engine/render/Renderer.h"

namespace appweave {

class SilhouetteSkeletonDrawer : public engine::MonoBehaviour {
 public:
  // The share of the sizes the small joints and the bones into them are drawn at.
  static constexpr float kSmallScale = 0.33f;

  SilhouetteSkeletonDrawer() = default;
  SilhouetteSkeletonDrawer(const SilhouetteSkeletonDrawer&) = delete;
  SilhouetteSkeletonDrawer& operator=(const SilhouetteSkeletonDrawer&) = delete;

  // Both replaced by their own copies at start-up; required.
  engine::Ref<engine::Material> OverlayMaterial;
  engine::Ref<engine::Material> SilhouetteMaterial;
  // The silhouette pass's colour and depth targets; required.
  engine::Ref<engine::RenderTexture> ColorTarget;
  engine::Ref<engine::RenderTexture> DepthTarget;
  float BaseSize = 0.025f;  // joint size, and twice the bone width, unless overridden (metres)
  engine::Color BoneColor = GlDrawPalette::Cyan;
  engine::Color JointColor = GlDrawPalette::LightOrange;
  engine::Ref<engine::Mesh> Mesh;
  float JointSizeOverride = 0.0f;  // used instead of BaseSize when above 0
  float BoneWidthOverride = 0.0f;  // used instead of BaseSize x 0.5 when above 0

  // The inputs (null: not set).
  engine::Ref<engine::Camera> Camera;
  std::shared_ptr<const std::vector<engine::Ref<engine::Renderer>>> Renderers;
  std::shared_ptr<const std::vector<engine::Ref<engine::Transform>>> BoneTransforms;
  // Per drawn transform, the index of its parent in BoneTransforms (-1 for none).
  std::shared_ptr<const std::vector<std::int32_t>> ParentIndices;
  // The transforms drawn as joints.
  std::shared_ptr<const std::vector<engine::Ref<engine::Transform>>> Transforms;
  // Positions in Transforms drawn small; the set is rebuilt when another list is set.
  std::shared_ptr<const std::vector<std::int32_t>> SmallIndices;

  // The silhouette pass (recorded into `Commands` and run at once).
  engine::CommandBuffer Commands;

  bool IsReady() const;
  // The silhouette pass, then the skeleton (only when ready). The render target and the matrices
  // current before the call are current again when it draws the skeleton.
  void Draw();

 protected:
  void Start() override;
  void OnDestroy() override { Commands.Clear(); }
  void OnRenderObject() override { Draw(); }
  // What Draw reads beyond the scene: the inputs set, the sizes and colours, and the matrices of
  // the silhouette's camera (whose settings are not the scene's).
  bool RenderObjectStamp(std::uint64_t& stamp) const override;

 private:
  void RenderSilhouette();
  void DrawSkeleton();

  std::shared_ptr<const std::vector<std::int32_t>> smallSource_;
  std::unordered_set<std::int32_t> small_;
};

}  // namespace appweave
