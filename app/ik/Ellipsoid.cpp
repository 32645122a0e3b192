/*
 * Answers geometric queries by moving the input into the ellipsoid's local frame, solving there
 * against axis-aligned radii, and mapping the result back. Surface queries treat one axis as
 * height over the plane of the other two. FindFieldCrossing packs such a path into a SlicePath,
 * and PathPoint lifts each parameter onto the surface so that another field can be sampled there.
 * The radii object may be shared, so a radius change shows in every ellipsoid holding it, while
 * the two matrices are kept per ellipsoid and must stay inverses of each other.
 */
#include "app/ik/Ellipsoid.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/ik/IkTexts.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/math/Mathf.h"

namespace appweave {

using engine::Matrix4x4;
using engine::Vector3;

namespace {

// Fixed counts bound the cost: a crossing search evaluates the field at most 1 + 128 + 32 = 161
// times.
constexpr int32_t kMarchSteps = 128;
constexpr int32_t kBisectionSteps = 32;
constexpr int32_t kClosestPointHalvings = 64;
constexpr float kFieldTolerance = 1e-4f;

// The two in-plane coordinate indices of an axis (0..2), in increasing order.
void PlaneIndices(int32_t axis, int32_t& a, int32_t& b) {
  // Axis 0 gives (1, 2), axis 1 gives (0, 2) and axis 2 gives (0, 1).
  a = axis == 0 ? 1 : 0;
  b = axis == 2 ? 1 : 2;
}

// Runs before the axis is used as a vector index.
void CheckAxis(int32_t axis) {
  if (axis < 0 || axis > 2) {
    throw engine::ArgumentException(std::string(ik_texts::kAxisMessage) + " (Parameter '" +
                                    std::string(ik_texts::kAxisParameter) + "')");
  }
}

// Zero or negative radii become the minimum, so the divisions by radii in the callers stay
// defined. The stored radii are not changed.
Vector3 ClampedRadii(const EllipsoidRadii& r, float minimum) {
  return {std::max(minimum, r.X), std::max(minimum, r.Y), std::max(minimum, r.Z)};
}

float Square(float v) { return v * v; }

}  // namespace

Ellipsoid::Ellipsoid(std::shared_ptr<EllipsoidRadii> radii, const Matrix4x4& localToWorld)
    : radii_(std::move(radii)), worldToLocal_(localToWorld.inverse()), localToWorld_(localToWorld) {
  // Tests the member, since the parameter has already been moved from.
  if (!radii_) throw engine::NullReferenceException("Ellipsoid: radii are missing");
}

float Ellipsoid::Evaluate(Vector3 point) const {
  const Vector3 l = worldToLocal_.MultiplyPoint3x4(point);
  // The value has the sign of inside or outside but is not a distance: with all radii 2, the local
  // point (4, 0, 0) gives 4 - 1 = 3 although the surface is 2 away. Radii must be non-zero here;
  // ImplicitValue is the clamped form.
  return Square(l.x / radii_->X) + Square(l.y / radii_->Y) + Square(l.z / radii_->Z) - 1.0f;
}

float Ellipsoid::ImplicitValue(const Ellipsoid& e, Vector3 point) {
  const Vector3 r = ClampedRadii(*e.radii_, 1e-6f);
  const Vector3 l = e.worldToLocal_.MultiplyPoint3x4(point);
  return Square(l.x / r.x) + Square(l.y / r.y) + Square(l.z / r.z) - 1.0f;
}

bool Ellipsoid::Contains(Vector3 point) const {
  const Vector3 r = ClampedRadii(*radii_, 1e-5f);
  const Vector3 l = worldToLocal_.MultiplyPoint3x4(point);
  return Square(l.x / r.x) + Square(l.y / r.y) + Square(l.z / r.z) <= 1.0f;
}

// At t = 0 each term reduces to y^2 / r2, so the function equals the ellipsoid's implicit value
// there. That is why t = 0 can serve as one end of the bracket in ClosestPoint.
float Ellipsoid::BisectionFunction(Vector3 r2, Vector3 y, float t) {
  return r2.x * y.x * y.x / Square(t + r2.x) + r2.y * y.y * y.y / Square(t + r2.y) +
         r2.z * y.z * y.z / Square(t + r2.z) - 1.0f;
}

Vector3 Ellipsoid::ClosestPoint(Vector3 point) const {
  const Vector3 y = worldToLocal_.MultiplyPoint3x4(point);
  const Vector3 r = ClampedRadii(*radii_, 1e-5f);
  // At the centre the secular function is -1 for any t and has no root, so this case is answered
  // directly.
  if (y.sqrMagnitude() < 1e-12f) {
    // The centre: every semi-axis end is a critical point; the shortest one is nearest.
    Vector3 local;
    // On equal radii x wins over y, and y over z, which keeps the answer for a sphere's centre
    // deterministic.
    if (r.y >= r.x && r.x <= r.z) {
      local = {r.x, 0.0f, 0.0f};
    } else if (r.y <= r.x && r.y <= r.z) {
      local = {0.0f, r.y, 0.0f};
    } else {
      local = {0.0f, 0.0f, r.z};
    }
    return localToWorld_.MultiplyPoint3x4(local);
  }
  const Vector3 r2{r.x * r.x, r.y * r.y, r.z * r.z};
  // The closest point is x_i = r2_i y_i / (t + r2_i) for the root t of the secular function F,
  // which falls monotonically on the bracket: t > 0 outside, t in (-min r2, 0] inside.
  float lo = 0.0f;
  float hi = 0.0f;
  const bool outside = y.x * y.x / r2.x + y.y * y.y / r2.y + y.z * y.z / r2.z > 1.0f;
  if (outside) {
    // Doubles until the function is no longer positive, which must happen as it tends to -1. For
    // unit radii and y = (3, 0, 0), hi goes from 1 to 2, the root, and the closest local point is
    // 3 / (2 + 1) = 1 on x.
    hi = 1.0f;
    while (BisectionFunction(r2, y, hi) > 0.0f) hi *= 2.0f;
  } else {
    // Starts 1e-6 above t = -min r2, where the shortest axis's term would divide by zero.
    lo = 1e-6f - std::min({r2.x, r2.y, r2.z});
  }
  for (int32_t i = 0; i < kClosestPointHalvings; ++i) {
    const float mid = (lo + hi) * 0.5f;
    // The function falls with t, so a positive value means the root lies above mid.
    if (BisectionFunction(r2, y, mid) > 0.0f) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  const float t = (lo + hi) * 0.5f;
  // Nearness is measured in local space; it carries over to the caller's space when the matrix
  // scales all axes equally.
  const Vector3 local{r2.x * y.x / (t + r2.x), r2.y * y.y / (t + r2.y), r2.z * y.z / (t + r2.z)};
  return localToWorld_.MultiplyPoint3x4(local);
}

Vector3 Ellipsoid::ClosestAxisPoint(Vector3 linePoint, Vector3 lineDirection) const {
  const float e = std::max(0.0f, radii_->Y);
  if (e <= 1e-6f) return Center();
  const Vector3 p = worldToLocal_.MultiplyPoint3x4(linePoint);
  // This height stays in use for a zero direction or a line parallel to the y axis, where no
  // single height is nearest.
  float s = p.y;
  if (lineDirection.sqrMagnitude() > 1e-12f) {
    const Vector3 d = Vector3::Normalize(worldToLocal_.MultiplyVector(lineDirection));
    // Closest points of p + t d and the local y axis (0, s, 0): with a = d.d, b = d.y, w = p,
    // s = (a w.y - b d.w) / (a - b^2).
    const float a = Vector3::Dot(d, d);
    const float b = d.y;
    const float dw = Vector3::Dot(d, p);
    const float denominator = a - b * b;
    // For p = (1, 0, 0) and d = (0.6, 0.8, 0), s = (0 - 0.8 * 0.6) / 0.36 = -1.33, the height at
    // which the line meets the axis.
    if (std::fabs(denominator) >= 1e-6f) s = (a * p.y - b * dw) / denominator;
  }
  // Clamping last is enough: distance to the line is convex along the axis, so the nearest point
  // of the segment is the clamped one.
  s = engine::Mathf::Clamp(s, -e, e);
  return localToWorld_.MultiplyPoint3x4(Vector3(0.0f, s, 0.0f));
}

Vector3 Ellipsoid::SurfacePoint(int32_t axis, bool positiveSide, Vector3 point) const {
  CheckAxis(axis);
  int32_t a = 0;
  int32_t b = 0;
  PlaneIndices(axis, a, b);
  const Vector3 r = ClampedRadii(*radii_, 1e-6f);
  Vector3 l = worldToLocal_.MultiplyPoint3x4(point);
  // The point's own coordinate along the axis plays no part. With radii (2, 1, 2), axis 1 and
  // local (1, 9, 0), the radicand is 0.75 and the height 0.866.
  const float radicand = 1.0f - Square(l[a] / r[a]) - Square(l[b] / r[b]);
  // Outside the in-plane ellipse the height becomes 0 and the in-plane position is kept, so the
  // result then lies off the surface.
  const float height = r[axis] * std::sqrt(std::max(0.0f, radicand));
  l[axis] = positiveSide ? height : -height;
  return localToWorld_.MultiplyPoint3x4(l);
}

Vector3 Ellipsoid::SurfacePointAlongLine(int32_t axis, bool positiveSide, Vector3 origin, Vector3 direction,
                                         float t) const {
  CheckAxis(axis);
  int32_t a = 0;
  int32_t b = 0;
  PlaneIndices(axis, a, b);
  const Vector3 r = ClampedRadii(*radii_, 1e-6f);
  // The direction is not normalised, so t counts multiples of its length, the same unit that
  // LineParameter and FindFieldCrossing return.
  Vector3 l = worldToLocal_.MultiplyPoint3x4(origin) + worldToLocal_.MultiplyVector(direction) * t;
  const float radicand = 1.0f - Square(l[a] / r[a]) - Square(l[b] / r[b]);
  const float height = r[axis] * std::sqrt(std::max(0.0f, radicand));
  l[axis] = positiveSide ? height : -height;
  return localToWorld_.MultiplyPoint3x4(l);
}

float Ellipsoid::LineParameter(int32_t axis, Vector3 origin, Vector3 direction, Vector3 point) const {
  CheckAxis(axis);
  int32_t a = 0;
  int32_t b = 0;
  PlaneIndices(axis, a, b);
  const Vector3 o = worldToLocal_.MultiplyPoint3x4(origin);
  const Vector3 p = worldToLocal_.MultiplyPoint3x4(point);
  const Vector3 d = worldToLocal_.MultiplyVector(direction);
  if (d[a] * d[a] + d[b] * d[b] < 1e-6f) return 0.0f;
  // Dividing by the larger component limits rounding error. The other coordinates of the point are
  // ignored, so a point off the line still gets a parameter.
  const int32_t c = std::fabs(d[a]) >= std::fabs(d[b]) ? a : b;
  if (std::fabs(d[c]) < 1e-6f) return 0.0f;
  return (p[c] - o[c]) / d[c];
}

void Ellipsoid::ThroughPoint(const Ellipsoid& source, int32_t axis, Vector3 point, Ellipsoid& out) {
  CheckAxis(axis);
  int32_t a = 0;
  int32_t b = 0;
  PlaneIndices(axis, a, b);
  Vector3 r = ClampedRadii(*source.radii_, 1e-5f);
  const Vector3 l = source.worldToLocal_.MultiplyPoint3x4(point);
  // The share of the unit sum left for the axis term: with in-plane radii 2, l[a] = 1 and l[b] = 0
  // it is 0.75, so a height of 0.866 needs an axis radius of 1.
  const float e = 1.0f - Square(l[a] / r[a]) - Square(l[b] / r[b]);
  const float height = std::fabs(l[axis]);
  if (e <= 1e-5f) {
    // Outside the in-plane ellipse no axis radius reaches the point: keep the source's.
    if (height <= 1e-5f) r[axis] = 1e-5f;
  } else {
    r[axis] = std::max(1e-5f, height / std::sqrt(e));
  }
  // Writes through out's radii object. If out shared it with the source or other ellipsoids, their
  // shape would change too.
  out.radii_->X = r.x;
  out.radii_->Y = r.y;
  out.radii_->Z = r.z;
  out.localToWorld_ = source.localToWorld_;
  out.worldToLocal_ = source.worldToLocal_;
}

std::shared_ptr<Ellipsoid> Ellipsoid::ThroughPoint(const Ellipsoid* source, int32_t axis, Vector3 point) {
  // Null is tested before the axis, so a null source gives null even with a bad axis.
  if (source == nullptr) return nullptr;
  CheckAxis(axis);
  // The new radii start at 0 and are filled by the other overload.
  auto out = std::make_shared<Ellipsoid>(std::make_shared<EllipsoidRadii>(), source->localToWorld_);
  ThroughPoint(*source, axis, point, *out);
  return out;
}

bool Ellipsoid::PathPoint(Vector3& point, const SlicePath& path, float t) const {
  const float qa = AxisComponent(path.PlaneA, path.Origin) + t * AxisComponent(path.PlaneA, path.Direction);
  const float qb = AxisComponent(path.PlaneB, path.Origin) + t * AxisComponent(path.PlaneB, path.Direction);
  const float v = 1.0f - Square(qa / path.PlaneRadii.x) - Square(qb / path.PlaneRadii.y);
  // Rounding at the rim can make v slightly negative; within the tolerance the point is accepted
  // at height 0.
  if (v < -kFieldTolerance) {
    point = Vector3::zero;
    return false;
  }
  const float height = path.AxisRadius * std::sqrt(std::max(0.0f, v));
  Vector3 local;
  SetAxisComponent(path.PlaneA, local, qa);
  SetAxisComponent(path.PlaneB, local, qb);
  SetAxisComponent(path.Axis, local, path.PositiveSide ? height : -height);
  point = localToWorld_.MultiplyPoint3x4(local);
  return true;
}

bool Ellipsoid::FindFieldCrossing(const IPointField* field, int32_t axis, bool positiveSide, float& crossing,
                                  float& exit, Vector3 origin, Vector3 direction, Vector3& point) const {
  // Outputs are reset first, so an early false leaves zeros. A later false can still leave exit
  // set.
  crossing = 0.0f;
  exit = 0.0f;
  point = Vector3::zero;
  if (field == nullptr || axis < 0 || axis > 2) return false;

  SlicePath path;
  PlaneIndices(axis, path.PlaneA, path.PlaneB);
  path.Axis = axis;
  path.PositiveSide = positiveSide;
  path.Origin = worldToLocal_.MultiplyPoint3x4(origin);
  path.Direction = worldToLocal_.MultiplyVector(direction);
  const Vector3 radii = Radii();
  path.PlaneRadii = {std::max(1e-6f, radii[path.PlaneA]), std::max(1e-6f, radii[path.PlaneB])};
  path.AxisRadius = std::max(1e-6f, radii[axis]);

  const float da = path.Direction[path.PlaneA];
  const float db = path.Direction[path.PlaneB];
  Vector3 p;
  if (da * da + db * db < 1e-6f) {
    // A path without in-plane direction is a single point.
    if (!PathPoint(p, path, 0.0f)) return false;
    // A single point counts as a crossing just when the field is already near zero there.
    if (std::fabs(field->Evaluate(p)) > kFieldTolerance) return false;
    point = p;
    return true;
  }

  // Where the in-plane ray leaves the in-plane ellipse: the larger root of N s^2 + B s + C = 0.
  const float ra = path.PlaneRadii.x;
  const float rb = path.PlaneRadii.y;
  const float oa = path.Origin[path.PlaneA];
  const float ob = path.Origin[path.PlaneB];
  const float n = Square(da / ra) + Square(db / rb);
  if (n < 1e-6f) return false;
  const float bq = 2.0f * (da * oa / (ra * ra) + db * ob / (rb * rb));
  const float cq = Square(oa / ra) + Square(ob / rb) - 1.0f;
  const float discriminant = bq * bq - 4.0f * n * cq;
  if (discriminant < 0.0f) return false;
  const float root = std::sqrt(discriminant);
  // From the centre of a circle of radius 2 with unit direction, N = 0.25, B = 0 and C = -1, so
  // exit = 1 / 0.5 = 2.
  exit = std::max((-bq - root) / (2.0f * n), (-bq + root) / (2.0f * n));
  // A negative larger root means the whole ellipse lies behind the origin.
  if (exit < 0.0f) return false;

  // The path must start over the ellipse; a ray that would only enter it later gives false.
  if (!PathPoint(p, path, 0.0f)) return false;
  float previousValue = field->Evaluate(p);
  if (std::fabs(previousValue) <= kFieldTolerance) {
    point = p;
    return true;
  }
  float previousS = 0.0f;
  for (int32_t i = 1; i <= kMarchSteps; ++i) {
    // Steps are exit / 128 long, so two sign changes within one step cancel and go unseen.
    const float s = engine::Mathf::Clamp01(static_cast<float>(i) / static_cast<float>(kMarchSteps)) * exit;
    // A skipped sample keeps the previous one, so the next bracket spans the gap.
    if (!PathPoint(p, path, s)) continue;
    const float v = field->Evaluate(p);
    if (std::fabs(v) <= kFieldTolerance) {
      crossing = s;
      point = p;
      return true;
    }
    if (v * previousValue < 0.0f) {
      // Bisect [previousS, s]; lo keeps the value whose sign differs from the far end.
      float lo = previousS;
      float hi = s;
      float loValue = previousValue;
      float mid = lo;
      for (int32_t k = 0; k < kBisectionSteps; ++k) {
        mid = (lo + hi) * 0.5f;
        Vector3 pm;
        if (!PathPoint(pm, path, mid)) break;
        const float vm = field->Evaluate(pm);
        if (std::fabs(vm) <= kFieldTolerance) {
          crossing = mid;
          point = pm;
          return true;
        }
        // Keeps the half whose ends differ in sign; loValue must move together with lo.
        if (loValue * vm < 0.0f) {
          hi = mid;
        } else {
          lo = mid;
          loValue = vm;
        }
      }
      Vector3 pm;
      if (!PathPoint(pm, path, mid)) return false;
      // Reached when no midpoint came within tolerance, as with a steep or jumping field: the sign
      // change itself is accepted as the crossing.
      crossing = mid;
      point = pm;
      return true;
    }
    previousS = s;
    previousValue = v;
  }
  return false;
}

// Bad axes give 0 instead of throwing; FindFieldCrossing rejects them before building a path.
float Ellipsoid::AxisComponent(int32_t axis, Vector3 v) {
  switch (axis) {
    case 0:
      return v.x;
    case 1:
      return v.y;
    case 2:
      return v.z;
    default:
      return 0.0f;
  }
}

void Ellipsoid::SetAxisComponent(int32_t axis, Vector3& v, float value) {
  switch (axis) {
    case 0:
      v.x = value;
      break;
    case 1:
      v.y = value;
      break;
    case 2:
      v.z = value;
      break;
    default:
      break;
  }
}

Vector3 Ellipsoid::WithAxisComponent(int32_t axis, Vector3 v, float value) {
  // v is a by-value copy, so the caller's vector is unchanged.
  SetAxisComponent(axis, v, value);
  return v;
}

}  // namespace appweave
