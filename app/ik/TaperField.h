// `TaperField`: shifts the query point horizontally away from the field's vertical axis by an
// amount that grows linearly over the local height band [-Height, Height] (from the bottom with a
// positive Amount, from the top with a negative one), weighted by direction. Positive shifts
// narrow the child's surface.
#pragma once

#include <memory>

#include "app/ik/DeformerParams.h"
#include "app/ik/IPointField.h"
#include "platform/engine/math/Matrix4x4.h"

namespace appweave {

class TaperField final : public IPointField {
 public:
  // Throws engine::NullReferenceException for null params or child.
  TaperField(std::shared_ptr<TaperParams> params, PointFieldPtr child, const engine::Matrix4x4& localToWorld);

  // f = (clamp(l.y / Height, -1, 1) + 1) / 2; F = Amount * f (Amount > 0) or -Amount * (1 - f);
  // child(p + n * F * E). A zero Height leaves the point where it is.
  float Evaluate(engine::Vector3 point) const override;

  const std::shared_ptr<TaperParams>& Params() const { return params_; }

 private:
  engine::Matrix4x4 worldToLocal_;
  engine::Matrix4x4 localToWorld_;
  std::shared_ptr<TaperParams> params_;
  PointFieldPtr child_;
};

}  // namespace appweave
