/*
 * Blends the bone matrices of each vertex into one matrix and applies it to the position and, if
 * wanted, the normal. Vertices are independent of each other and nothing is kept between calls.
 */
#include "platform/engine/render/MeshSkinning.h"

namespace engine {

namespace {

// Adds w × m into acc (the 3 × 4 affine part; skinning matrices are affine).
void Accumulate(Matrix4x4& acc, const Matrix4x4& m, float w) {
  acc.m00 += m.m00 * w, acc.m01 += m.m01 * w, acc.m02 += m.m02 * w, acc.m03 += m.m03 * w;
  acc.m10 += m.m10 * w, acc.m11 += m.m11 * w, acc.m12 += m.m12 * w, acc.m13 += m.m13 * w;
  acc.m20 += m.m20 * w, acc.m21 += m.m21 * w, acc.m22 += m.m22 * w, acc.m23 += m.m23 * w;
}

}  // namespace

void SkinVertices(const SkinningInput& in, std::span<Vector3> outPositions, std::span<Vector3> outNormals) {
  const size_t n = in.positions.size();
  // Weights of any other length are ignored as a whole, which sends every vertex to the fallback.
  const bool hasWeights = in.weights.size() == n;
  const bool doNormals = in.normals.size() == n && outNormals.size() >= n;
  const size_t boneCount = in.boneMatrices.size();
  const auto bone = [&](int index) -> const Matrix4x4& {
    return index >= 0 && static_cast<size_t>(index) < boneCount ? in.boneMatrices[static_cast<size_t>(index)] : in.fallback;
  };
  for (size_t i = 0; i < n && i < outPositions.size(); ++i) {
    Matrix4x4 m = Matrix4x4::zero;
    float total = 0.0f;
    if (hasWeights) {
      const BoneWeight& w = in.weights[i];
      // Example: weights 0.75 and 0.25 on bones that shift x by 4 and 8 blend to a shift of 3 + 2
      // = 5.
      if (w.weight0 != 0.0f) Accumulate(m, bone(w.boneIndex0), w.weight0), total += w.weight0;
      if (w.weight1 != 0.0f) Accumulate(m, bone(w.boneIndex1), w.weight1), total += w.weight1;
      if (w.weight2 != 0.0f) Accumulate(m, bone(w.boneIndex2), w.weight2), total += w.weight2;
      if (w.weight3 != 0.0f) Accumulate(m, bone(w.boneIndex3), w.weight3), total += w.weight3;
    }
    if (total == 0.0f) {
      m = in.fallback;
    }
    // Accumulate never touches the bottom row, so after a blend this element is still the 0 it
    // started with.
    m.m33 = 1.0f;
    outPositions[i] = m.MultiplyPoint3x4(in.positions[i]);
    if (doNormals) outNormals[i] = m.MultiplyVector(in.normals[i]);
  }
}

}  // namespace engine
