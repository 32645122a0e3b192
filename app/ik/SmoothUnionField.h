// `SmoothUnionField`: the union of two fields with a polynomial smooth minimum where their values
// are close (within BlendRange) and the plain minimum elsewhere.
#pragma once

#include "app/ik/IPointField.h"

namespace appweave {

class SmoothUnionField final : public IPointField {
 public:
  // smoothness and blendRange are clamped to at least 1e-5; throws engine::NullReferenceException
  // for a null field.
  SmoothUnionField(PointFieldPtr first, PointFieldPtr second, float smoothness, float blendRange);

  float Evaluate(engine::Vector3 point) const override;
  // Polynomial smooth minimum: with h = clamp01(0.5 + 0.5 (b - a) / k), (a - b) h + b - k h (1 - h).
  static float SmoothMin(float a, float b, float k);

  float Smoothness() const { return smoothness_; }
  float BlendRange() const { return blendRange_; }

 private:
  PointFieldPtr first_;
  PointFieldPtr second_;
  float smoothness_;
  float blendRange_;
};

}  // namespace appweave
