// `SagField`: lowers the query point by a bowl over the local horizontal radius (most at the
// horizontal radii), weighted by direction: positive weights raise the child's surface toward its
// rim, negative weights let it sag.
#pragma once

#include <memory>

#include "app/ik/DeformerParams.h"
#include "app/ik/IPointField.h"
#include "platform/engine/math/Matrix4x4.h"

namespace appweave {

class SagField final : public IPointField {
 public:
  // Throws engine::NullReferenceException for null params or child.
  SagField(std::shared_ptr<SagParams> params, PointFieldPtr child, float radiusX, float height, float radiusZ,
           const engine::Matrix4x4& localToWorld);

  // r = clamp01(|(l.x / RadiusX, l.z / RadiusZ)|); child(p - (0, 0.5 * Height * E * r^2, 0)).
  // A zero horizontal radius leaves the point where it is.
  float Evaluate(engine::Vector3 point) const override;

  const std::shared_ptr<SagParams>& Params() const { return params_; }

 private:
  std::shared_ptr<SagParams> params_;
  float radiusX_;
  float height_;
  float radiusZ_;
  engine::Matrix4x4 localToWorld_;
  engine::Matrix4x4 worldToLocal_;
  PointFieldPtr child_;
};

}  // namespace appweave
