#include "app/viewport/gldraw/GlShapeOutlines.h"

#include <cmath>
#include <initializer_list>

#include "app/viewport/gldraw/GlShapeCorners.h"

namespace appweave {

namespace {

using engine::Vector3;
using namespace GlShapeCorners;

using Points = std::vector<Vector3>;

// The point of a circle at an angle in degrees (radius 0.5).
Vector3 P(float deg) {  // XY plane from (0, 0.5, 0), about Z
  const float a = deg * kDegToRad;
  return {-0.5f * std::sin(a), 0.5f * std::cos(a), 0.0f};
}
Vector3 Q(float deg) {  // XZ plane from (0, 0, 0.5), about Y
  const float a = deg * kDegToRad;
  return {0.5f * std::sin(a), 0.0f, 0.5f * std::cos(a)};
}
Vector3 R(float deg) {  // YZ plane from (0, 0, 0.5), about X
  const float a = deg * kDegToRad;
  return {0.0f, -0.5f * std::sin(a), 0.5f * std::cos(a)};
}
Vector3 PLower(float deg) {  // XY plane from (0, −0.5, 0), about Z
  const float a = deg * kDegToRad;
  return {0.5f * std::sin(a), -0.5f * std::cos(a), 0.0f};
}
Vector3 RLower(float deg) {  // YZ plane from (0, 0, −0.5), about X
  const float a = deg * kDegToRad;
  return {0.0f, 0.5f * std::sin(a), -0.5f * std::cos(a)};
}

// Segments i = first .. last of a circle, each from the point at i steps to the one at i + 1,
// moved by offset.
void AddArc(Points& out, Vector3 (*point)(float), int segments, int first, int last, Vector3 offset) {
  const float step = StepDegrees(segments);
  for (int i = first; i <= last; ++i) {
    out.push_back(point(static_cast<float>(i) * step) + offset);
    out.push_back(point(static_cast<float>(i + 1) * step) + offset);
  }
}

void AddPairs(Points& out, std::initializer_list<Vector3> pairs) { out.insert(out.end(), pairs); }

}  // namespace

Points GlBuildCircleOutline(int32_t segments) {
  Points out;
  AddArc(out, P, segments, 0, segments - 1, Vector3::zero);
  return out;
}

Points GlBuildQuadOutline() {
  const Vector3 a(-0.5f, -0.5f, 0.0f), b(0.5f, -0.5f, 0.0f), c(0.5f, 0.5f, 0.0f), d(-0.5f, 0.5f, 0.0f);
  return {a, b, b, c, c, d, d, a};
}

Points GlBuildCubeOutline() {
  const float h = 0.5f;
  return {
      // bottom face
      {-h, -h, -h}, {h, -h, -h}, {h, -h, -h}, {h, -h, h}, {h, -h, h}, {-h, -h, h}, {-h, -h, h}, {-h, -h, -h},
      // top face
      {-h, h, -h}, {h, h, -h}, {h, h, -h}, {h, h, h}, {-h, h, -h}, {-h, h, h}, {-h, h, h}, {h, h, h},
      // verticals
      {-h, -h, -h}, {-h, h, -h}, {h, -h, -h}, {h, h, -h}, {-h, -h, h}, {-h, h, h}, {h, -h, h}, {h, h, h},
  };
}

Points GlBuildSphereOutline(int32_t segments) {
  Points out;
  AddArc(out, P, segments, 0, segments - 1, Vector3::zero);
  AddArc(out, Q, segments, 0, segments - 1, Vector3::zero);
  AddArc(out, R, segments, 0, segments - 1, Vector3::zero);
  return out;
}

Points GlBuildCylinderOutline(int32_t segments) {
  Points out;
  AddArc(out, Q, segments, 0, segments - 1, Vector3(0.0f, 1.0f, 0.0f));
  AddArc(out, Q, segments, 0, segments - 1, Vector3(0.0f, -1.0f, 0.0f));
  AddPairs(out, {{0.0f, -1.0f, -0.5f}, {0.0f, 1.0f, -0.5f}, {0.0f, -1.0f, 0.5f}, {0.0f, 1.0f, 0.5f},
                 {-0.5f, -1.0f, 0.0f}, {-0.5f, 1.0f, 0.0f}, {0.5f, -1.0f, 0.0f}, {0.5f, 1.0f, 0.0f}});
  return out;
}

Points GlBuildCapsuleOutline(int32_t segments) {
  // Integer division truncating toward zero: the arcs go one step past the quarter circle on
  // each side so that they meet the side lines.
  const int q = segments / 4;
  const int j0 = -(segments / 4) - 1;
  const int m0 = segments / 2;
  const Vector3 up(0.0f, 0.5f, 0.0f), down(0.0f, -0.5f, 0.0f);
  Points out;
  AddArc(out, P, segments, j0, q, up);
  AddArc(out, R, segments, m0, segments - 1, up);
  AddArc(out, PLower, segments, j0, q, down);
  AddArc(out, RLower, segments, m0, segments - 1, down);
  AddPairs(out, {{0.0f, -0.5f, -0.5f}, {0.0f, 0.5f, -0.5f}, {0.0f, -0.5f, 0.5f}, {0.0f, 0.5f, 0.5f},
                 {-0.5f, -0.5f, 0.0f}, {-0.5f, 0.5f, 0.0f}, {0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}});
  return out;
}

Points GlBuildConeOutline(int32_t segments) {
  Points out;
  AddArc(out, Q, segments, 0, segments - 1, Vector3::zero);
  AddPairs(out, {{-0.5f, 0.0f, 0.0f}, A, {0.5f, 0.0f, 0.0f}, A, {0.0f, 0.0f, -0.5f}, A, {0.0f, 0.0f, 0.5f}, A});
  return out;
}

Points GlBuildPyramidOutline() { return {B1, B2, B2, B3, B3, B4, B4, B1, B1, A, B2, A, B4, A, B3, A}; }

Points GlBuildBoneOutline() {
  return {T, W1, T, W4, T, W2, T, W3, W1, H, W4, H, W2, H, W3, H, W1, W4, W4, W3, W3, W2, W2, W1};
}

}  // namespace appweave
