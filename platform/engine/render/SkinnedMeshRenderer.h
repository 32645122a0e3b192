#pragma once
// Draws a mesh deformed by a list of bone transforms. Plain data: the bone list (entries may be
// missing, as in imported models; slot i goes with the mesh's bind pose i), the root bone that
// bounds the mesh, the shared mesh, the local bounds and whether it is updated while off screen.
// Copies made by Object::Instantiate point the bones at the copied tree and share the mesh.
//
// Drawing skins the mesh on the CPU (bone local-to-world × bind pose, four weights) into
// buffers the renderer keeps and reuses. A missing or destroyed bone, or a slot without a bind
// pose, counts as identity: its vertices stay where the renderer's own transform puts them.
// Main thread only.

#include <span>
#include <utility>
#include <vector>

#include "platform/engine/core/SceneRevision.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/math/Bounds.h"
#include "platform/engine/render/Mesh.h"
#include "platform/engine/render/Renderer.h"

namespace engine {

class SkinnedMeshRenderer : public Renderer {
 public:
  SkinnedMeshRenderer() = default;
  SkinnedMeshRenderer(const SkinnedMeshRenderer& other) = default;
  ~SkinnedMeshRenderer() override = default;

  const std::vector<Ref<Transform>>& bones() const { return bones_; }
  void SetBones(std::vector<Ref<Transform>> bones) { bones_ = std::move(bones); SceneRevision::Bump(); }
  const Ref<Transform>& rootBone() const { return rootBone_; }
  void SetRootBone(Ref<Transform> rootBone) { rootBone_ = std::move(rootBone); SceneRevision::Bump(); }

  const Ref<Mesh>& sharedMesh() const { return sharedMesh_; }
  void SetSharedMesh(Ref<Mesh> mesh) { sharedMesh_ = std::move(mesh); SceneRevision::Bump(); }
  // Bounds in the root bone's space (the renderer's own when it has no root bone).
  const Bounds& localBounds() const { return localBounds_; }
  void SetLocalBounds(const Bounds& bounds) { localBounds_ = bounds; SceneRevision::Bump(); }
  bool updateWhenOffscreen() const { return updateWhenOffscreen_; }
  void SetUpdateWhenOffscreen(bool value) { updateWhenOffscreen_ = value; SceneRevision::Bump(); }

  void RemapReferences(const ObjectRemap& remap) override;

  // Skins the shared mesh in world space into the renderer's buffers; false (buffers empty)
  // without a readable mesh.
  bool UpdateSkinning();
  // The last UpdateSkinning's world-space vertices and normals (normals empty when the mesh
  // has none).
  std::span<const Vector3> skinnedVertices() const { return skinnedPositions_; }
  std::span<const Vector3> skinnedNormals() const { return skinnedNormals_; }
  // World-space box of the skinned vertices (skins first); the localBounds around the root bone
  // (or the renderer) when there is no mesh.
  Bounds bounds();
  // Writes the current skinned pose into mesh, in the renderer's space without its scale:
  // vertices, normals, uv, colours and every sub-mesh with its topology.
  void BakeMesh(Mesh& mesh);

 private:
  std::vector<Ref<Transform>> bones_;
  Ref<Transform> rootBone_;
  Ref<Mesh> sharedMesh_;
  Bounds localBounds_;
  bool updateWhenOffscreen_ = false;
  std::vector<Matrix4x4> boneMatrices_;
  std::vector<Vector3> skinnedPositions_;
  std::vector<Vector3> skinnedNormals_;
};

}  // namespace engine
