/*
 * Deforms the shared mesh by its bones on the CPU and serves the result as world-space buffers, a
 * bounding box or a baked mesh. UpdateSkinning does the work, and both bounds and BakeMesh run it
 * first, so they see the current bone transforms. The skinned buffers are overwritten by each of
 * these calls, so spans taken from them earlier should not be kept across one.
 */
#include "platform/engine/render/SkinnedMeshRenderer.h"

#include "platform/engine/core/ObjectRemap.h"
#include "platform/engine/render/MeshSkinning.h"

namespace engine {

void SkinnedMeshRenderer::RemapReferences(const ObjectRemap& remap) {
  for (Ref<Transform>& bone : bones_) bone = remap(bone);
  rootBone_ = remap(rootBone_);
}

bool SkinnedMeshRenderer::UpdateSkinning() {
  if (!sharedMesh_) {
    skinnedPositions_.clear();
    skinnedNormals_.clear();
    return false;
  }
  const Mesh& mesh = *sharedMesh_;
  // Stands in for any slot without a bone or bind pose, and is also handed to SkinVertices for the
  // whole mesh.
  const Matrix4x4 own = transform()->localToWorldMatrix();
  const std::vector<Matrix4x4>& bindposes = mesh.bindposes();
  boneMatrices_.resize(bones_.size());
  for (size_t i = 0; i < bones_.size(); ++i) {
    // A missing bone or bind pose counts as identity: the vertex stays with the renderer.
    boneMatrices_[i] = (bones_[i] && i < bindposes.size()) ? bones_[i]->localToWorldMatrix() * bindposes[i] : own;
  }
  const size_t n = mesh.vertices().size();
  skinnedPositions_.resize(n);
  // Normals are skinned only when there is one per vertex; any other count leaves the buffer
  // empty.
  skinnedNormals_.resize(mesh.normals().size() == n ? n : 0);
  SkinningInput input{mesh.vertices(), mesh.normals(), mesh.boneWeights(), boneMatrices_, own};
  SkinVertices(input, skinnedPositions_, skinnedNormals_);
  return true;
}

Bounds SkinnedMeshRenderer::bounds() {
  // A mesh with no vertices skins successfully but has no front() to start from, so it takes the
  // local box too.
  if (!UpdateSkinning() || skinnedPositions_.empty()) {
    const Ref<Transform> root = rootBone_ ? rootBone_ : transform();
    // Starts as a zero-size box at the transformed centre and grows by all eight corners, since a
    // rotated box needs each of them.
    Bounds b(root->localToWorldMatrix().MultiplyPoint3x4(localBounds_.center), Vector3::zero);
    const Vector3 e = localBounds_.extents;
    for (int corner = 0; corner < 8; ++corner) {
      // Each bit of corner picks the sign on one axis: 5 is binary 101, giving +x, -y, +z.
      const Vector3 local = localBounds_.center + Vector3((corner & 1) ? e.x : -e.x, (corner & 2) ? e.y : -e.y,
                                                            (corner & 4) ? e.z : -e.z);
      b.Encapsulate(root->localToWorldMatrix().MultiplyPoint3x4(local));
    }
    return b;
  }
  Vector3 lo = skinnedPositions_.front(), hi = skinnedPositions_.front();
  for (const Vector3& p : skinnedPositions_) {
    lo = Vector3::Min(lo, p);
    hi = Vector3::Max(hi, p);
  }
  Bounds b;
  b.SetMinMax(lo, hi);
  return b;
}

void SkinnedMeshRenderer::BakeMesh(Mesh& mesh) {
  if (!UpdateSkinning()) {
    mesh.Clear();
    return;
  }
  const Mesh& source = *sharedMesh_;
  const Ref<Transform> t = transform();
  // Scale is left out, so it stays in the baked vertices: with a renderer scale of 2, a vertex 1
  // unit out in the mesh is baked 2 units out.
  const Matrix4x4 toLocal = Matrix4x4::TRS(t->position(), t->rotation(), Vector3::one).inverse();
  std::vector<Vector3> positions(skinnedPositions_.size());
  for (size_t i = 0; i < positions.size(); ++i) positions[i] = toLocal.MultiplyPoint3x4(skinnedPositions_[i]);
  std::vector<Vector3> normals(skinnedNormals_.size());
  for (size_t i = 0; i < normals.size(); ++i) normals[i] = toLocal.MultiplyVector(skinnedNormals_[i]).normalized();
  // The source's uv, colours and indices are read after this Clear, so mesh must be a different
  // object from the shared mesh.
  mesh.Clear();
  mesh.SetIndexFormat(source.indexFormat());
  mesh.SetVertices(std::move(positions));
  mesh.SetNormals(std::move(normals));
  mesh.SetUVs(source.uv());
  mesh.SetColors32(source.colors32());
  mesh.SetSubMeshCount(source.subMeshCount());
  for (int s = 0; s < source.subMeshCount(); ++s) {
    mesh.SetIndices(source.GetIndices(s), source.GetTopology(s), s, false);
  }
  mesh.RecalculateBounds();
}

}  // namespace engine
