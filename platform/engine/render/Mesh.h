#pragma once
// A triangle mesh as plain data: per-vertex channels (positions, normals, tangents, the first
// texture-coordinate set, 32-bit colours, four bone weights), bind poses (one per bone slot of
// the renderer that skins it), triangle sub-meshes over one shared index list, the index format
// and the bounds. Nothing is drawn here; the rasteriser reads these arrays.
//
// A channel is either empty or holds one value per vertex (readers of the channels test the
// size). Sub-mesh indices are absolute vertex indices (base vertex already added). A mesh marked
// not readable (UploadMeshData(true), as packaged meshes can come) keeps its data for the
// renderer but scripts must not read it; isReadable tells them. Main thread only.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/engine/core/SceneRevision.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/math/Bounds.h"
#include "platform/engine/math/Color32.h"
#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/math/Vector3.h"
#include "platform/engine/math/Vector4.h"
#include "platform/engine/render/MeshTopology.h"

namespace engine {

// Up to four influences of one vertex; unused influences have weight 0 and index 0.
struct BoneWeight {
  float weight0 = 0.0f;
  float weight1 = 0.0f;
  float weight2 = 0.0f;
  float weight3 = 0.0f;
  int boneIndex0 = 0;
  int boneIndex1 = 0;
  int boneIndex2 = 0;
  int boneIndex3 = 0;

  friend bool operator==(const BoneWeight&, const BoneWeight&) = default;
};

// Width of the stored indices: 16-bit meshes address at most 65,536 vertices.
enum class IndexFormat { UInt16, UInt32 };

class Mesh final : public Object {
 public:
  Mesh() = default;
  // A new empty mesh (16-bit indices, readable).
  static Ref<Mesh> Create(std::string name = {});
  // A copy of every channel, sub-mesh and setting (a new object with its own id).
  Mesh(const Mesh& other) = default;
  ~Mesh() override = default;

  int vertexCount() const { return static_cast<int>(vertices_.size()); }

  const std::vector<Vector3>& vertices() const { return vertices_; }
  // A 16-bit mesh may hold more than 65,535 vertices here, but the renderer refuses to draw it
  // (a logged error) until it is switched to 32-bit indices.
  void SetVertices(std::vector<Vector3> value) { vertices_ = std::move(value); SceneRevision::Bump(); }
  // Replaces the vertices with a copy of value in the storage the mesh already holds: only more
  // vertices than it ever held allocate.
  void CopyVertices(std::span<const Vector3> value) { vertices_.assign(value.begin(), value.end()); }
  const std::vector<Vector3>& normals() const { return normals_; }
  void SetNormals(std::vector<Vector3> value) { normals_ = std::move(value); SceneRevision::Bump(); }
  const std::vector<Vector4>& tangents() const { return tangents_; }
  void SetTangents(std::vector<Vector4> value) { tangents_ = std::move(value); SceneRevision::Bump(); }
  const std::vector<Vector2>& uv() const { return uv_; }
  void SetUVs(std::vector<Vector2> value) { uv_ = std::move(value); SceneRevision::Bump(); }
  const std::vector<Color32>& colors32() const { return colors32_; }
  void SetColors32(std::vector<Color32> value) { colors32_ = std::move(value); SceneRevision::Bump(); }
  const std::vector<BoneWeight>& boneWeights() const { return boneWeights_; }
  void SetBoneWeights(std::vector<BoneWeight> value) { boneWeights_ = std::move(value); SceneRevision::Bump(); }
  const std::vector<Matrix4x4>& bindposes() const { return bindposes_; }
  void SetBindposes(std::vector<Matrix4x4> value) { bindposes_ = std::move(value); SceneRevision::Bump(); }

  IndexFormat indexFormat() const { return indexFormat_; }
  // Switching to 16 bits while an index exceeds 65,535, or while the mesh holds more than
  // 65,535 vertices, throws ArgumentException.
  void SetIndexFormat(IndexFormat format);

  int subMeshCount() const { return static_cast<int>(subMeshes_.size()); }
  // Grows with empty sub-meshes or drops the last ones. A negative count throws
  // ArgumentException.
  void SetSubMeshCount(int count);
  // Sets sub-mesh `subMesh`'s triangle list; baseVertex is added to every index. Throws
  // ArgumentException (and changes nothing) for a sub-mesh out of range, a count that is not a
  // multiple of 3, an index outside [0, vertexCount) after adding baseVertex, or one above
  // 65,535 in the 16-bit format. calculateBounds recomputes the bounds afterwards.
  void SetTriangles(std::span<const int32_t> triangles, int subMesh, bool calculateBounds = true,
                    int baseVertex = 0);
  // Sets sub-mesh `subMesh`'s indices with any topology; the same checks as SetTriangles, with
  // the count a whole number of the topology's primitives.
  void SetIndices(std::span<const int32_t> indices, MeshTopology topology, int subMesh, bool calculateBounds = true,
                  int baseVertex = 0);
  // The topology of one sub-mesh (Triangles unless SetIndices said otherwise); a sub-mesh out of
  // range throws ArgumentException.
  MeshTopology GetTopology(int subMesh) const;
  // The absolute indices of one sub-mesh; an index out of range throws ArgumentException.
  const std::vector<int32_t>& GetIndices(int subMesh) const;
  // Every sub-mesh's indices, in sub-mesh order.
  std::vector<int32_t> triangles() const;

  const Bounds& bounds() const { return bounds_; }
  void SetBounds(const Bounds& value) { bounds_ = value; SceneRevision::Bump(); }
  // The box around every vertex (an empty mesh gets a zero box at the origin).
  void RecalculateBounds();
  // Area-weighted face normals summed per vertex over every triangle and quad sub-mesh, then
  // normalised.
  void RecalculateNormals();

  bool isReadable() const { return readable_; }
  // Stands for handing the data to the graphics device; with markNoLongerReadable scripts may not
  // read the mesh any more.
  void UploadMeshData(bool markNoLongerReadable) {
    if (markNoLongerReadable) readable_ = false;
  }

  // Drops every channel and sub-mesh (the index format stays).
  void Clear();

 protected:
  // A destroyed mesh lets its arrays go at once; references to it stay safe.
  void OnObjectDestroy() override { Clear(); }

 private:
  std::vector<Vector3> vertices_;
  std::vector<Vector3> normals_;
  std::vector<Vector4> tangents_;
  std::vector<Vector2> uv_;
  std::vector<Color32> colors32_;
  std::vector<BoneWeight> boneWeights_;
  std::vector<Matrix4x4> bindposes_;
  std::vector<std::vector<int32_t>> subMeshes_;
  std::vector<MeshTopology> topologies_;  // parallel to subMeshes_
  IndexFormat indexFormat_ = IndexFormat::UInt16;
  Bounds bounds_;
  bool readable_ = true;
};

}  // namespace engine
