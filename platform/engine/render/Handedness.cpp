/*
 * Mirrors matrices and triangle index lists between the two frames by changing signs and swapping
 * indices.
 */
#include "platform/engine/render/Handedness.h"

#include <utility>

namespace engine::Handedness {

Matrix4x4 Matrix(const Matrix4x4& m, MirrorAxis axis) {
  const int k = axis == MirrorAxis::X ? 0 : 2;
  Matrix4x4 out = m;
  for (int i = 0; i < 4; ++i) {
    // The diagonal element is negated by both factors of S M S, so it keeps its sign.
    if (i == k) continue;
    out(k, i) = -m(k, i);
    out(i, k) = -m(i, k);
  }
  return out;
}

void ReverseWinding(std::span<int32_t> triangles) {
  // An incomplete last triangle stays untouched: with 5 indices only the first three are handled.
  for (size_t t = 0; t + 2 < triangles.size(); t += 3) std::swap(triangles[t + 1], triangles[t + 2]);
}

}  // namespace engine::Handedness
