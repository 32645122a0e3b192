// `BumpField`: shifts the query point against a horizontal direction (yaw about the vertical) by
// a Gaussian band over the world height [Lower, Upper]: the child's surface moves along that
// direction (for a positive amplitude) within the band.
#pragma once

#include <memory>

#include "app/ik/DeformerParams.h"
#include "app/ik/IPointField.h"

namespace appweave {

class BumpField final : public IPointField {
 public:
  // Throws engine::NullReferenceException for null params or child.
  BumpField(std::shared_ptr<BumpParams> params, PointFieldPtr child, float lower, float upper);

  // child(p - h * D), h = Euler(0, Yaw, 0) * forward. An empty band leaves the point.
  float Evaluate(engine::Vector3 point) const override;

  const std::shared_ptr<BumpParams>& Params() const { return params_; }

 private:
  std::shared_ptr<BumpParams> params_;
  float lower_;
  float upper_;
  PointFieldPtr child_;
};

}  // namespace appweave
