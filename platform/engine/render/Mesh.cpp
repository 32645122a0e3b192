/*
 * Checks and stores a mesh's index lists and derives its bounds and normals from the stored
 * vertices. Index checks run against the vertices and index format held at the time of the call,
 * so both must be set before the indices, and SetSubMeshCount must have made room for the
 * sub-mesh. Sub-mesh lists and topologies are two parallel arrays that change size together.
 * Methods here that change the mesh bump the shared scene revision on entry, so even a call that
 * then throws has counted as a change.
 */
#include "platform/engine/render/Mesh.h"

#include <limits>
#include <memory>
#include <string>

#include "platform/engine/core/SceneRevision.h"
#include "platform/engine/base/EngineException.h"

namespace engine {

namespace {

// The highest index 16 bits can hold, kept as 64-bit so that it compares with vertex counts and
// index sums without narrowing.
constexpr int64_t kMaxUInt16Index = 65535;

}  // namespace

Ref<Mesh> Mesh::Create(std::string name) {
  auto mesh = std::make_shared<Mesh>();
  mesh->SetName(std::move(name));
  return Ref<Mesh>(std::move(mesh));
}

void Mesh::SetIndexFormat(IndexFormat format) {
  SceneRevision::Bump();
  if (format == IndexFormat::UInt16) {
    if (static_cast<int64_t>(vertices_.size()) > kMaxUInt16Index) {
      throw ArgumentException("Mesh '" + name() + "': " + std::to_string(vertices_.size()) +
                              " vertices need 32-bit indices");
    }
    // The vertex count alone does not settle it, because replacing the vertices leaves the indices
    // as they were: a mesh cut from 70,000 vertices to 100 can still hold index 69,999.
    for (const auto& subMesh : subMeshes_) {
      for (int32_t index : subMesh) {
        if (index > kMaxUInt16Index) {
          throw ArgumentException("Mesh '" + name() + "': an index above 65535 needs 32-bit indices");
        }
      }
    }
  }
  indexFormat_ = format;
}

int IndicesPerPrimitive(MeshTopology topology) {
  switch (topology) {
    case MeshTopology::Triangles: return 3;
    case MeshTopology::Quads: return 4;
    case MeshTopology::Lines: return 2;
    case MeshTopology::LineStrip:
    case MeshTopology::Points: return 1;
  }
  // Reached only by a value that is none of the enumerators, such as a cast integer; 1 keeps the
  // result usable as a divisor.
  return 1;
}

void Mesh::SetSubMeshCount(int count) {
  SceneRevision::Bump();
  if (count < 0) throw ArgumentException("Mesh '" + name() + "': negative sub-mesh count");
  // Both arrays are resized to the same count, so one position is valid in both. Existing entries
  // keep their indices and topology.
  subMeshes_.resize(static_cast<size_t>(count));
  topologies_.resize(static_cast<size_t>(count), MeshTopology::Triangles);
}

MeshTopology Mesh::GetTopology(int subMesh) const {
  if (subMesh < 0 || subMesh >= subMeshCount()) {
    throw ArgumentException("Mesh '" + name() + "': sub-mesh " + std::to_string(subMesh) + " out of range");
  }
  return topologies_[static_cast<size_t>(subMesh)];
}

void Mesh::SetTriangles(std::span<const int32_t> triangles, int subMesh, bool calculateBounds,
                        int baseVertex) {
  SetIndices(triangles, MeshTopology::Triangles, subMesh, calculateBounds, baseVertex);
}

void Mesh::SetIndices(std::span<const int32_t> triangles, MeshTopology topology, int subMesh, bool calculateBounds,
                      int baseVertex) {
  SceneRevision::Bump();
  if (subMesh < 0 || subMesh >= subMeshCount()) {
    throw ArgumentException("Mesh '" + name() + "': sub-mesh " + std::to_string(subMesh) + " out of range");
  }
  const size_t per = static_cast<size_t>(IndicesPerPrimitive(topology));
  // Seven indices fail for triangles (7 % 3 = 1) but pass for a line strip, where the divisor is
  // 1.
  if (triangles.size() % per != 0) {
    throw ArgumentException("Mesh '" + name() + "': index count is not a multiple of " + std::to_string(per));
  }
  const int64_t vertexLimit = static_cast<int64_t>(vertices_.size());
  const int64_t formatLimit = indexFormat_ == IndexFormat::UInt16 ? kMaxUInt16Index : std::numeric_limits<int32_t>::max();
  for (int32_t index : triangles) {
    // Added in 64 bits, since a large index plus baseVertex could overflow 32. Only the sum is
    // judged: index -1 with baseVertex 10 gives 9, which is valid for ten or more vertices.
    const int64_t value = static_cast<int64_t>(index) + baseVertex;
    if (value < 0 || value >= vertexLimit || value > formatLimit) {
      throw ArgumentException("Mesh '" + name() + "': triangle index " + std::to_string(value) +
                              " out of bounds for " + std::to_string(vertexLimit) + " vertices");
    }
  }
  // Written in place once every index passed: the sub-mesh keeps its storage, so a list no longer
  // than before allocates nothing.
  std::vector<int32_t>& absolute = subMeshes_[static_cast<size_t>(subMesh)];
  absolute.resize(triangles.size());
  for (size_t i = 0; i < triangles.size(); ++i) absolute[i] = static_cast<int32_t>(triangles[i] + baseVertex);
  // Set only after the checks, so a refused call leaves the old indices paired with their old
  // topology.
  topologies_[static_cast<size_t>(subMesh)] = topology;
  if (calculateBounds) RecalculateBounds();
}

// Returns the stored list itself, not a copy: a later SetIndices on this sub-mesh shows through
// the reference, and dropping the sub-mesh ends its life.
const std::vector<int32_t>& Mesh::GetIndices(int subMesh) const {
  if (subMesh < 0 || subMesh >= subMeshCount()) {
    throw ArgumentException("Mesh '" + name() + "': sub-mesh " + std::to_string(subMesh) + " out of range");
  }
  return subMeshes_[static_cast<size_t>(subMesh)];
}

std::vector<int32_t> Mesh::triangles() const {
  std::vector<int32_t> all;
  // Joins the lists whatever their topology and keeps no boundaries, so line or quad indices
  // appear here too.
  for (const auto& subMesh : subMeshes_) all.insert(all.end(), subMesh.begin(), subMesh.end());
  return all;
}

void Mesh::RecalculateBounds() {
  SceneRevision::Bump();
  if (vertices_.empty()) {
    bounds_ = Bounds();
    return;
  }
  // Starts from a real vertex instead of zero, which would pull the origin into the box: x values
  // 2 and 5 must give 2 to 5, not 0 to 5.
  Vector3 lo = vertices_.front();
  Vector3 hi = vertices_.front();
  for (const Vector3& v : vertices_) {
    lo = Vector3::Min(lo, v);
    hi = Vector3::Max(hi, v);
  }
  bounds_.SetMinMax(lo, hi);
}

void Mesh::RecalculateNormals() {
  SceneRevision::Bump();
  std::vector<Vector3> sums(vertices_.size(), Vector3::zero);
  // Every stored index is below vertexCount (SetTriangles checks), so the reads stay in range.
  const auto addFace = [&](int32_t ia, int32_t ib, int32_t ic) {
    const auto a = static_cast<size_t>(ia);
    const auto b = static_cast<size_t>(ib);
    const auto c = static_cast<size_t>(ic);
    if (a >= sums.size() || b >= sums.size() || c >= sums.size()) return;  // vertices shrank
    // Left unnormalised on purpose of weighting: the cross product is twice the triangle's area
    // long, so a face of area 2 adds a vector of length 4 and one of area 0.5 a vector of length
    // 1.
    const Vector3 face = Vector3::Cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
    sums[a] += face;
    sums[b] += face;
    sums[c] += face;
  };
  for (size_t s = 0; s < subMeshes_.size(); ++s) {
    const auto& subMesh = subMeshes_[s];
    if (topologies_[s] == MeshTopology::Triangles) {
      for (size_t t = 0; t + 2 < subMesh.size(); t += 3) addFace(subMesh[t], subMesh[t + 1], subMesh[t + 2]);
    } else if (topologies_[s] == MeshTopology::Quads) {
      for (size_t q = 0; q + 3 < subMesh.size(); q += 4) {
        // Splits the quad along its first and third corners: 4, 5, 6, 7 becomes 4, 5, 6 and 4, 6,
        // 7, both with the quad's winding.
        addFace(subMesh[q], subMesh[q + 1], subMesh[q + 2]);
        addFace(subMesh[q], subMesh[q + 2], subMesh[q + 3]);
      }
    }
  }
  for (Vector3& n : sums) n = Vector3::Normalize(n);
  // Holds one entry per vertex, including those no face touches, as the channel size rule demands.
  normals_ = std::move(sums);
}

void Mesh::Clear() {
  SceneRevision::Bump();
  vertices_.clear();
  normals_.clear();
  tangents_.clear();
  uv_.clear();
  colors32_.clear();
  boneWeights_.clear();
  bindposes_.clear();
  // With no sub-meshes left, SetSubMeshCount has to run again before SetIndices accepts anything.
  subMeshes_.clear();
  topologies_.clear();
  bounds_ = Bounds();
}

}  // namespace engine
