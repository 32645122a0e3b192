// `Ellipsoid`: the one geometric primitive of the body and reach volumes, a transformed ellipsoid
// as an IPointField, with the queries of the arm clearance: containment, closest surface point,
// surface points above an in-plane position, a copy re-fitted through a point and a marching
// search for the place where another field crosses zero along a path over the surface.
//
// Axis convention of every axis-taking operation: 0, 1, 2 select local x, y, z; the in-plane
// coordinates are the other two in increasing index order. Matrices map the ellipsoid's unit
// frame into the caller's space (MultiplyPoint3x4 semantics). Single precision throughout.
// Queries allocate nothing (the allocating ThroughPoint excepted). Not thread-safe for writes.
#pragma once

#include <cstdint>
#include <memory>

#include "app/ik/IPointField.h"
#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

// Semi-axes along local x, y and z; several ellipsoids may share one object.
class EllipsoidRadii {
 public:
  EllipsoidRadii() = default;
  EllipsoidRadii(float x, float y, float z) : X(x), Y(y), Z(z) {}
  float X = 0.0f;
  float Y = 0.0f;
  float Z = 0.0f;
};

// A path over one half of an ellipsoid: a line in the plane of two local coordinates, lifted
// onto the surface along the third. Built by FindFieldCrossing, read by PathPoint.
struct SlicePath {
  engine::Vector3 Origin;  // local start
  int32_t PlaneA = 0;      // in-plane coordinate indices
  int32_t PlaneB = 2;
  engine::Vector3 Direction;   // local direction
  engine::Vector2 PlaneRadii;  // radii of PlaneA and PlaneB
  float AxisRadius = 0.0f;
  bool PositiveSide = true;
  int32_t Axis = 1;
};

class Ellipsoid final : public IPointField {
 public:
  // Keeps radii (shared, not copied) and localToWorld; throws engine::NullReferenceException for
  // null radii.
  Ellipsoid(std::shared_ptr<EllipsoidRadii> radii, const engine::Matrix4x4& localToWorld);

  // (l.x/X)^2 + (l.y/Y)^2 + (l.z/Z)^2 - 1 of the local point, radii as stored.
  float Evaluate(engine::Vector3 point) const override;
  // The same value with each radius clamped to at least 1e-6.
  static float ImplicitValue(const Ellipsoid& e, engine::Vector3 point);
  // Inside or on the surface (radii clamped to at least 1e-5).
  bool Contains(engine::Vector3 point) const;
  // The closest surface point (world); the centre answers the end of the shortest semi-axis.
  engine::Vector3 ClosestPoint(engine::Vector3 point) const;
  // The point of the local y-axis segment [-Y, Y] closest to the line.
  engine::Vector3 ClosestAxisPoint(engine::Vector3 linePoint, engine::Vector3 lineDirection) const;
  // The surface point above the point's in-plane position (the radicand clamped at 0), on the
  // positive or negative side of the axis. axis outside 0..2 throws engine::ArgumentException.
  engine::Vector3 SurfacePoint(int32_t axis, bool positiveSide, engine::Vector3 point) const;
  // SurfacePoint of origin + t * direction (in-plane position taken in local space).
  engine::Vector3 SurfacePointAlongLine(int32_t axis, bool positiveSide, engine::Vector3 origin,
                                        engine::Vector3 direction, float t) const;
  // Parameter of point along the line, measured on the larger in-plane direction component;
  // 0 for a (nearly) vertical line. axis outside 0..2 throws engine::ArgumentException.
  float LineParameter(int32_t axis, engine::Vector3 origin, engine::Vector3 direction, engine::Vector3 point) const;

  // A new ellipsoid with the source's matrix and in-plane radii whose axis radius makes point lie
  // on its surface (kept when the point lies outside the in-plane ellipse). Null source gives null.
  static std::shared_ptr<Ellipsoid> ThroughPoint(const Ellipsoid* source, int32_t axis, engine::Vector3 point);
  // The same fit written into out (its own radii object and matrices), allocation-free.
  static void ThroughPoint(const Ellipsoid& source, int32_t axis, engine::Vector3 point, Ellipsoid& out);

  // The surface point at parameter t of path; false (point zero) when the in-plane position lies
  // outside the ellipse by more than 1e-4.
  bool PathPoint(engine::Vector3& point, const SlicePath& path, float t) const;
  // Marches the path from origin along direction over the axis side of the surface up to the
  // in-plane exit (128 steps, 32 bisections) and returns true with the first parameter where field
  // is within 1e-4 of zero or changes sign. exit receives the exit parameter once known. A null
  // field or an axis outside 0..2 gives false.
  bool FindFieldCrossing(const IPointField* field, int32_t axis, bool positiveSide, float& crossing, float& exit,
                         engine::Vector3 origin, engine::Vector3 direction, engine::Vector3& point) const;

  // sum(r2_i * y_i^2 / (t + r2_i)^2) - 1 (the closest-point secular function).
  static float BisectionFunction(engine::Vector3 r2, engine::Vector3 y, float t);
  // One coordinate by axis (0 for an axis outside 0..2); write in place (nothing for a bad axis);
  // copy with it replaced.
  static float AxisComponent(int32_t axis, engine::Vector3 v);
  static void SetAxisComponent(int32_t axis, engine::Vector3& v, float value);
  static engine::Vector3 WithAxisComponent(int32_t axis, engine::Vector3 v, float value);

  engine::Vector3 Center() const { return localToWorld_.GetPosition(); }
  engine::Vector3 Radii() const { return {radii_->X, radii_->Y, radii_->Z}; }
  const std::shared_ptr<EllipsoidRadii>& RadiiObject() const { return radii_; }
  engine::Matrix4x4 WorldToLocal() const { return worldToLocal_; }
  engine::Matrix4x4 LocalToWorld() const { return localToWorld_; }
  float RadiusX() const { return radii_->X; }
  float RadiusY() const { return radii_->Y; }
  float RadiusZ() const { return radii_->Z; }
  void SetRadiusX(float value) { radii_->X = value; }
  void SetRadiusY(float value) { radii_->Y = value; }
  void SetRadiusZ(float value) { radii_->Z = value; }

 private:
  std::shared_ptr<EllipsoidRadii> radii_;
  engine::Matrix4x4 worldToLocal_;
  engine::Matrix4x4 localToWorld_;
};

}  // namespace appweave
