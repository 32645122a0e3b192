// `ScaleField`: scales the child about the field's local frame: child(LocalToWorld * (l.x / X,
// l.y / Y, l.z / Z)) with l the local point, so a factor above 1 stretches the child's volume
// along that local axis.
#pragma once

#include <memory>

#include "app/ik/DeformerParams.h"
#include "app/ik/IPointField.h"
#include "platform/engine/math/Matrix4x4.h"

namespace appweave {

class ScaleField final : public IPointField {
 public:
  // Throws engine::NullReferenceException for null params or child.
  ScaleField(std::shared_ptr<ScaleParams> params, PointFieldPtr child, const engine::Matrix4x4& localToWorld);

  // A zero factor leaves its axis unscaled (no volume can be squeezed to nothing).
  float Evaluate(engine::Vector3 point) const override;

  const std::shared_ptr<ScaleParams>& Params() const { return params_; }

 private:
  engine::Matrix4x4 localToWorld_;
  engine::Matrix4x4 worldToLocal_;
  std::shared_ptr<ScaleParams> params_;
  PointFieldPtr child_;
};

}  // namespace appweave
