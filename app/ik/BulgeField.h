// `BulgeField`: shifts the query point horizontally away from the field's vertical axis by a
// Gaussian band over the local height, weighted by direction (front, side, back). Positive values
// pull the child's surface in, negative ones push it out.
#pragma once

#include <memory>

#include "app/ik/DeformerParams.h"
#include "app/ik/IPointField.h"
#include "platform/engine/math/Matrix4x4.h"

namespace appweave {

class BulgeField final : public IPointField {
 public:
  // Throws engine::NullReferenceException for null params or child.
  BulgeField(std::shared_ptr<BulgeParams> params, PointFieldPtr child, const engine::Matrix4x4& localToWorld);

  // With l the local point: m = clamp(l.y / Height, -1, 1) remapped by Centre, D the Gaussian
  // window of m, E the angular weight of l, n the horizontal direction from the centre:
  // child(p + n * D * E). A zero Height leaves the point where it is.
  float Evaluate(engine::Vector3 point) const override;

  const std::shared_ptr<BulgeParams>& Params() const { return params_; }

 private:
  engine::Matrix4x4 worldToLocal_;
  engine::Matrix4x4 localToWorld_;
  std::shared_ptr<BulgeParams> params_;
  PointFieldPtr child_;
};

}  // namespace appweave
