/*
 * Records what one clearance solve produced and draws it later as wireframes and markers.
 * AppendClearanceDebugActions queues closures that share one snapshot, and nothing is drawn until
 * they run. Each closure sets the Gizmos matrix and colour it needs and leaves the matrix at
 * identity, so none depends on the one before it. DrawEllipsoidWire builds its rings in the
 * ellipsoid's local axes and passes them to DrawRing, which tests every point against the clip.
 */
#include "app/ik/ClearanceDebugDrawing.h"

#include <cmath>

#include "platform/engine/math/Color.h"
#include "platform/engine/math/Mathf.h"
#include "platform/engine/render/Gizmos.h"

namespace appweave {

using engine::Color;
using engine::Gizmos;
using engine::Matrix4x4;
using engine::Vector3;

namespace {

constexpr int32_t kRingsPerAxis = 9;
constexpr int32_t kRingSegments = 50;
constexpr Vector3 kMarkerCube{0.02f, 0.02f, 0.02f};
constexpr float kMarkerSphere = 0.01f;

// Allocates new radii, so the copy does not share the source's radii object and later changes to
// that object do not reach it.
Ellipsoid CopyOf(const Ellipsoid& e) {
  return Ellipsoid(std::make_shared<EllipsoidRadii>(*e.RadiiObject()), e.LocalToWorld());
}

// Visibility of the ring points of a clipped wireframe: the local coordinate along axis.
struct WireClip {
  bool clip = false;
  int32_t axis = -1;
  bool positiveSide = false;
  Matrix4x4 worldToLocal;

  bool Visible(Vector3 q) const {
    if (!clip) return true;
    // Stays 0 for an axis outside 0 to 2, which passes the test for either side.
    float h = 0.0f;
    if (axis >= 0 && axis <= 2) {
      // One row of the inverse matrix is enough, as only the coordinate along the clip axis
      // matters.
      const engine::Vector4 row = worldToLocal.GetRow(axis);
      h = row.x * q.x + row.y * q.y + row.z * q.z + row.w;
    }
    // Points exactly on the plane count as visible on both sides, so the middle ring survives
    // either choice.
    return positiveSide ? h >= 0.0f : h <= 0.0f;
  }
};

void DrawRing(const WireClip& clip, const engine::Quaternion& rotation, Vector3 centre, Vector3 offset, Vector3 b,
              Vector3 c) {
  Vector3 previous;
  bool previousVisible = false;
  // Runs to kRingSegments inclusive: the 51st point falls on the first and closes the ring in
  // steps of 7.2 degrees.
  for (int32_t j = 0; j <= kRingSegments; ++j) {
    const float theta = 2.0f * engine::Mathf::PI * static_cast<float>(j) / static_cast<float>(kRingSegments);
    const Vector3 q = rotation * (offset + b * std::cos(theta) + c * std::sin(theta)) + centre;
    const bool visible = clip.Visible(q);
    // A segment that crosses the clip plane is left out whole, not cut, so the wire can end a
    // little short of the plane.
    if (j > 0 && visible && previousVisible) Gizmos::DrawLine(previous, q);
    previous = q;
    previousVisible = visible;
  }
}

// Shows one crossing twice: a cube at the rest-space point under the hips matrix, and a sphere at
// the point the solver finds for it from the stored state, which needs no matrix.
void DrawCrossing(const ClearanceDebugSnapshot& s, Vector3 crossing, Color restColour, Color solvedColour) {
  Gizmos::SetMatrix(s.context.hips);
  Gizmos::SetColor(restColour);
  Gizmos::DrawCube(crossing, kMarkerCube);
  Gizmos::SetMatrix(Matrix4x4::identity);
  Gizmos::SetColor(solvedColour);
  const SolveResult solved = LevenbergMarquardt::Solve(s.model, s.state, crossing, ArmClearanceSolver::kSolveSettings);
  Gizmos::DrawSphere(solved.Solution, kMarkerSphere);
}

}  // namespace

ClearanceDebugSnapshot::ClearanceDebugSnapshot(const ClearanceContext& contextIn, const Ellipsoid& reachIn,
                                               const Ellipsoid& fittedIn, const SpineCurveModel& modelIn,
                                               const CurveFrame& stateIn)
    : context(contextIn), reach(CopyOf(reachIn)), fitted(CopyOf(fittedIn)), model(modelIn), state(stateIn) {}

void DrawEllipsoidWire(const Ellipsoid& e, bool clip, int32_t axis, bool positiveSide) {
  const WireClip wireClip{clip, axis, positiveSide, e.WorldToLocal()};
  const Vector3 r = e.Radii();
  const engine::Quaternion rotation = e.LocalToWorld().rotation();
  const Vector3 centre = e.Center();
  for (int32_t a = 0; a < 3; ++a) {
    // b and c are the two axes other than a: 1 and 2, 0 and 2, then 0 and 1.
    const int32_t b = a == 0 ? 1 : 0;
    const int32_t c = a == 2 ? 1 : 2;
    for (int32_t i = 0; i < kRingsPerAxis; ++i) {
      // Spaces the rings evenly from -r[a] to r[a]; i = 0 gives -r[a], i = 4 the centre and i = 8
      // r[a].
      const float o = r[a] * (2.0f * static_cast<float>(i) / static_cast<float>(kRingsPerAxis - 1) - 1.0f);
      // Scale of the cross-section at offset o: halfway out (i = 6) it is sqrt(0.75), about 0.866,
      // and at both ends 0, so those rings shrink to points. The fmax keeps rounding from putting
      // a negative number under the root.
      const float k = std::sqrt(std::fmax(0.0f, 1.0f - o * o / (r[a] * r[a])));
      const Vector3 offset = Ellipsoid::WithAxisComponent(a, Vector3::zero, o);
      const Vector3 bAxis = Ellipsoid::WithAxisComponent(b, Vector3::zero, k * r[b]);
      const Vector3 cAxis = Ellipsoid::WithAxisComponent(c, Vector3::zero, k * r[c]);
      DrawRing(wireClip, rotation, centre, offset, bAxis, cAxis);
    }
  }
}

void AppendClearanceDebugActions(std::shared_ptr<const ClearanceDebugSnapshot> snapshot, DebugActionList& actions) {
  // The raw pointer stays valid because every closure also captures the shared pointer that owns
  // the snapshot.
  const ClearanceDebugSnapshot* s = snapshot.get();
  actions.emplace_back([snapshot, s] {
    Gizmos::SetMatrix(s->context.hips);
    Gizmos::SetColor(Color(1.0f, 0.92156863f, 0.015686275f, 1.0f));
    DrawEllipsoidWire(s->reach, false, -1, false);
    Gizmos::SetColor(Color(0.0f, 1.0f, 0.0f, 1.0f));
    // Draws only the half on the side of local axis 1 that context.up selects.
    DrawEllipsoidWire(s->fitted, true, 1, s->context.up);
    Gizmos::SetMatrix(Matrix4x4::identity);
  });
  // Tested when the actions are queued, so a crossing that was not found adds no action.
  if (s->context.torsoFound) {
    actions.emplace_back([snapshot, s] {
      DrawCrossing(*s, s->context.torsoPoint, Color(1.0f, 0.0f, 0.0f, 0.5f), Color(1.0f, 0.0f, 0.0f, 1.0f));
    });
  }
  if (s->context.pelvisFound) {
    actions.emplace_back([snapshot, s] {
      DrawCrossing(*s, s->context.pelvisPoint, Color(0.0f, 0.0f, 1.0f, 0.5f), Color(0.0f, 0.0f, 1.0f, 1.0f));
    });
  }
  actions.emplace_back([snapshot, s] {
    Gizmos::SetMatrix(s->context.hips);
    Gizmos::SetColor(Color(0.0f, 1.0f, 1.0f, 1.0f));
    Gizmos::DrawSphere(s->context.pathStart, kMarkerSphere);
    Gizmos::SetColor(Color(1.0f, 0.0f, 1.0f, 0.5f));
    Gizmos::DrawCube(s->context.clamped, kMarkerCube);
    Gizmos::SetColor(Color(0.0f, 1.0f, 0.0f, 0.5f));
    Gizmos::DrawCube(s->context.corrected, kMarkerCube);
    // The markers above are rest-space points; target and result are already in current space.
    Gizmos::SetMatrix(Matrix4x4::identity);
    Gizmos::SetColor(Color(1.0f, 0.0f, 1.0f, 1.0f));
    Gizmos::DrawSphere(s->context.target, kMarkerSphere);
    Gizmos::SetColor(Color(0.0f, 1.0f, 0.0f, 1.0f));
    Gizmos::DrawSphere(s->context.result, kMarkerSphere);
  });
}

}  // namespace appweave
