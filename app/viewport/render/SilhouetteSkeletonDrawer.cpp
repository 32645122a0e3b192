/*
 * Draws an avatar's skeleton in two stages: its renderers go into an off-screen colour and depth
 * pair, then joints and bones go into the target the caller was using. Draw returns early unless
 * IsReady, refreshes the small-joint set, saves the device's target and matrices, runs
 * RenderSilhouette, puts them back, gives the overlay material the fresh mask and ends with
 * DrawSkeleton. Start has to come first, because Draw writes textures and colours into the overlay
 * material and should touch only the private copy.
 */
#include "app/viewport/render/SilhouetteSkeletonDrawer.h"

#include <string>

#include "app/viewport/render/SkeletonOverlayDrawing.h"
#include "app/viewport/render/ViewportRenderValues.h"
#include "platform/engine/core/InputStamp.h"
#include "platform/engine/render/GL.h"
#include "platform/engine/render/Graphics.h"
#include "platform/engine/render/GraphicsDevice.h"
#include "platform/engine/render/MeshFilter.h"
#include "platform/engine/render/Shader.h"
#include "platform/engine/render/SkinnedMeshRenderer.h"

namespace appweave {

namespace {

namespace values = ViewportRenderValues;

// The renderer's mesh, or none (a renderer without one adds nothing to the silhouette).
engine::Ref<engine::Mesh> MeshOf(const engine::Ref<engine::Renderer>& renderer) {
  // A skinned renderer holds its own mesh, while the others take theirs from a MeshFilter on the
  // same game object. The renderer must not be null, since the second path dereferences it.
  if (const auto skinned = engine::DynamicRefCast<engine::SkinnedMeshRenderer>(renderer)) return skinned->sharedMesh();
  const engine::Ref<engine::MeshFilter> filter = renderer->gameObject()->GetComponent<engine::MeshFilter>();
  return filter ? filter->sharedMesh() : engine::Ref<engine::Mesh>();
}

}  // namespace

void SilhouetteSkeletonDrawer::Start() {
  OverlayMaterial = engine::Material::CreateCopy(*OverlayMaterial);
  SilhouetteMaterial = engine::Material::CreateCopy(*SilhouetteMaterial);
  Commands.SetName(std::string(values::kSilhouetteBufferName));
}

bool SilhouetteSkeletonDrawer::IsReady() const {
  // Materials, Mesh and the two targets are not part of this test and have to be in place
  // beforehand. An empty list counts as set.
  return Camera && Renderers && BoneTransforms && ParentIndices && Transforms && SmallIndices;
}

bool SilhouetteSkeletonDrawer::RenderObjectStamp(std::uint64_t& stamp) const {
  engine::InputStamp s;
  // Lists and assets enter the stamp by address, so swapping in another list changes it, while
  // editing a list's contents in place does not.
  for (const void* p : {static_cast<const void*>(OverlayMaterial.get()), static_cast<const void*>(SilhouetteMaterial.get()),
                        static_cast<const void*>(ColorTarget.get()), static_cast<const void*>(DepthTarget.get()),
                        static_cast<const void*>(Mesh.get()), static_cast<const void*>(Camera.get()),
                        static_cast<const void*>(Renderers.get()), static_cast<const void*>(BoneTransforms.get()),
                        static_cast<const void*>(ParentIndices.get()), static_cast<const void*>(Transforms.get()),
                        static_cast<const void*>(SmallIndices.get())}) {
    s.Add(p);
  }
  s.Add(BaseSize).Add(JointSizeOverride).Add(BoneWidthOverride).Add(BoneColor).Add(JointColor);
  // The stamp is computed without asking IsReady, so the camera can still be null here.
  if (Camera) s.Add(Camera->worldToCameraMatrix()).Add(Camera->projectionMatrix());
  stamp = s.value();
  return true;
}

void SilhouetteSkeletonDrawer::RenderSilhouette() {
  Commands.Clear();
  const engine::Matrix4x4 view = Camera->worldToCameraMatrix();
  const engine::Matrix4x4 projection = engine::GL::GetGPUProjectionMatrix(Camera->projectionMatrix(), false);
  Commands.SetRenderTarget(ColorTarget, DepthTarget);
  // Clearing colour and depth keeps the previous draw's silhouette out of this one; pixels that no
  // renderer covers stay white.
  Commands.ClearRenderTarget(true, true, engine::Color(1.0f, 1.0f, 1.0f, 1.0f));
  Commands.SetViewProjectionMatrices(view, projection);
  for (const engine::Ref<engine::Renderer>& renderer : *Renderers) {
    if (!renderer) continue;
    const engine::Ref<engine::Mesh> mesh = MeshOf(renderer);
    if (!mesh) continue;
    // Each sub-mesh needs its own draw call, or a body made of several parts would leave holes in
    // the mask.
    for (int subMesh = 0; subMesh < mesh->subMeshCount(); ++subMesh) {
      Commands.DrawRenderer(renderer, SilhouetteMaterial, subMesh, 0);
    }
  }
  Commands.SetViewProjectionMatrices(engine::Matrix4x4::identity, engine::Matrix4x4::identity);
  engine::Graphics::ExecuteCommandBuffer(Commands);
}

void SilhouetteSkeletonDrawer::DrawSkeleton() {
  // With the defaults, joints are 0.025 and bones 0.0125 wide; a small joint comes out at 0.025 x
  // 0.33 = 0.00825 and the bone into it at 0.004125.
  const float jointSize = JointSizeOverride > 0.0f ? JointSizeOverride : BaseSize;
  const float boneWidth = BoneWidthOverride > 0.0f ? BoneWidthOverride : BaseSize * 0.5f;
  engine::Material& material = *OverlayMaterial;
  const engine::Mesh& mesh = *Mesh;
  const std::vector<engine::Ref<engine::Transform>>& drawn = *Transforms;
  const std::vector<engine::Ref<engine::Transform>>& bones = *BoneTransforms;
  const std::vector<std::int32_t>& parents = *ParentIndices;
  for (size_t j = 0; j < drawn.size(); ++j) {
    const engine::Ref<engine::Transform>& t = drawn[j];
    if (!t) continue;
    const bool small = small_.count(static_cast<std::int32_t>(j)) != 0;
    // The first transform gets no bone, whatever its parent entry says. For the others, j indexes
    // Transforms but the parent number indexes BoneTransforms, so each is checked against its own
    // list. A failed check drops the bone only; the joint is still drawn.
    if (j > 0 && j < parents.size() && parents[j] >= 0 && static_cast<size_t>(parents[j]) < bones.size() &&
        bones[static_cast<size_t>(parents[j])]) {
      SkeletonOverlayDrawing::DrawBone(material, mesh, bones[static_cast<size_t>(parents[j])]->position(), t->position(),
                                       small ? boneWidth * kSmallScale : boneWidth, BoneColor);
    }
    SkeletonOverlayDrawing::DrawJoint(material, mesh, t->position(), t->rotation(),
                                      small ? jointSize * kSmallScale : jointSize, JointColor);
  }
}

void SilhouetteSkeletonDrawer::Draw() {
  if (!IsReady()) return;
  // Lists are compared by pointer, so an unchanged one is not copied again. Holding smallSource_
  // as a shared owner keeps the old list alive, so a new list cannot appear at the same address
  // and be taken for it.
  if (SmallIndices != smallSource_) {
    small_.clear();
    small_.insert(SmallIndices->begin(), SmallIndices->end());
    smallSource_ = SmallIndices;
  }
  // The silhouette pass draws elsewhere with its own matrices; the skeleton goes where the
  // caller was drawing, with its matrices.
  engine::GraphicsDevice& device = engine::GraphicsDevice::Get();
  const engine::Ref<engine::RenderTexture> target = device.colorTarget();
  const engine::Matrix4x4 savedView = device.view();
  const engine::Matrix4x4 savedProjection = device.projection();
  RenderSilhouette();
  engine::Graphics::SetRenderTarget(target);
  device.SetViewProjection(savedView, savedProjection);
  OverlayMaterial->SetTexture(SkeletonOverlayDrawing::MaskTextureId(), ColorTarget);
  OverlayMaterial->SetTexture(SkeletonOverlayDrawing::GlobalTextureId(),
                              engine::Shader::GetGlobalTexture(values::kGlobalMaskTexture));
  DrawSkeleton();
}

}  // namespace appweave
