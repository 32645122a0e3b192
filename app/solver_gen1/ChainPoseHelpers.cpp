#include "app/solver_gen1/ChainPoseHelpers.h"

#include <cmath>

#include "platform/engine/base/Debug.h"

namespace appweave {

using engine::Vector2;
using engine::Vector3;

namespace {

// Below this squared length the root-to-end axis has no direction (1e-6 units apart).
constexpr float kAxisEpsilonSq = 1e-12f;
// Below this squared length Cross(axis, up) has no direction: the axis is vertical.
constexpr float kVerticalEpsilonSq = 1e-8f;
// Below this summed scatter both inner joints lie on the axis.
constexpr float kStraightEpsilon = 1e-12f;

constexpr const char* kCoincidentWarning =
    "ChainPoseHelpers: the chain's root and end coincide; the bend normal falls back to up.";

}  // namespace

Vector3 ChainPoseHelpers::ComputeBendNormal(Vector3 root, Vector3 inner1, Vector3 inner2, Vector3 end) {
  const Vector3 axis = end - root;
  if (axis.sqrMagnitude() < kAxisEpsilonSq) {
    engine::Debug::LogWarning(kCoincidentWarning);
    return Vector3::up;
  }
  const Vector3 n = Vector3::Normalize(axis);
  Vector3 u = Vector3::Cross(n, Vector3::up);
  if (u.sqrMagnitude() < kVerticalEpsilonSq) u = Vector3::Cross(n, Vector3::right);
  u = Vector3::Normalize(u);
  const Vector3 w = Vector3::Normalize(Vector3::Cross(n, u));

  // The inner joints relative to the root, projected onto the plane across the axis.
  const Vector3 b = inner1 - root;
  const Vector3 c = inner2 - root;
  const Vector2 b2(Vector3::Dot(b, u), Vector3::Dot(b, w));
  const Vector2 c2(Vector3::Dot(c, u), Vector3::Dot(c, w));
  // Scatter about the root (the projection's origin), not about the joints' mean.
  const float sxx = b2.x * b2.x + c2.x * c2.x;
  const float sxy = b2.x * b2.y + c2.x * c2.y;
  const float syy = b2.y * b2.y + c2.y * c2.y;
  if (std::fabs(sxx) + std::fabs(sxy) + std::fabs(syy) < kStraightEpsilon) return u;

  const Vector2 e = SmallestEigenvector(sxx, sxy, syy);
  return Vector3::Normalize(u * e.x + w * e.y);
}

engine::Plane ChainPoseHelpers::ComputeBendPlane(Vector3 root, Vector3 inner1, Vector3 inner2, Vector3 end) {
  const Vector3 n = Vector3::Normalize(ComputeBendNormal(root, inner1, inner2, end));
  return engine::Plane(n, -Vector3::Dot(n, root));
}

Vector2 ChainPoseHelpers::SmallestEigenvector(float sxx, float sxy, float syy) {
  const float d = sxx - syy;
  const float lambda = (sxx + syy - std::sqrt(d * d + 4.0f * sxy * sxy)) * 0.5f;
  Vector2 v;
  if (std::fabs(sxy) > std::fabs(sxx - lambda)) {
    v = Vector2(1.0f, -(sxx - lambda) / sxy);
  } else if (std::fabs(sxy) > 1e-12f) {
    v = Vector2(-(syy - lambda) / sxy, 1.0f);
  } else {
    v = sxx <= syy ? Vector2(1.0f, 0.0f) : Vector2(0.0f, 1.0f);
  }
  return v.normalized();
}

}  // namespace appweave
