#pragma once
// Linear blend skinning on the CPU: each vertex moves by up to four bone matrices (bone's
// local-to-world × its bind pose) weighted by its BoneWeight. A bone index outside the matrix
// list counts as the fallback matrix (the renderer's own local-to-world), as does a vertex
// whose weights sum to zero or a mesh without weights. Any thread; allocates nothing.

#include <span>

#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Vector3.h"
#include "platform/engine/render/Mesh.h"

namespace engine {

struct SkinningInput {
  std::span<const Vector3> positions;
  std::span<const Vector3> normals;        // empty, or one per position
  std::span<const BoneWeight> weights;     // empty, or one per position
  std::span<const Matrix4x4> boneMatrices;  // per bone slot: world matrix × bind pose
  Matrix4x4 fallback = Matrix4x4::identity;
};

// Writes the skinned positions (and normals, when both spans are non-empty) in the space of the
// bone matrices. outPositions (and outNormals) must hold one entry per input position.
void SkinVertices(const SkinningInput& input, std::span<Vector3> outPositions, std::span<Vector3> outNormals);

}  // namespace engine
