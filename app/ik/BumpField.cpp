/*
 * Evaluates a child field at a point shifted along one horizontal direction, by an amount that
 * depends on the point's height between two fixed bounds.
 */
#include "app/ik/BumpField.h"

#include "app/ik/FieldShaping.h"
#include "app/ik/IkTexts.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/math/Mathf.h"
#include "platform/engine/math/Quaternion.h"

namespace appweave {

using engine::Vector3;

BumpField::BumpField(std::shared_ptr<BumpParams> params, PointFieldPtr child, float lower, float upper)
    : params_(std::move(params)), lower_(lower), upper_(upper), child_(std::move(child)) {
  if (!params_ || !child_) throw engine::NullReferenceException(std::string(ik_texts::kNullFieldPart));
}

float BumpField::Evaluate(Vector3 point) const {
  // Equal bounds would make the height fraction below divide by zero.
  if (upper_ == lower_) return child_->Evaluate(point);
  const BumpParams& p = *params_;
  const Vector3 h = engine::Quaternion::Euler(0.0f, p.Yaw, 0.0f) * Vector3::forward;
  const float t = engine::Mathf::Clamp01((point.y - lower_) / (upper_ - lower_));
  // Maps the fraction to [-1, 1]: bounds 1 and 3 with height 2.5 give t = 0.75, hence 0.5.
  const float m = FieldShaping::CentreRemap(2.0f * t - 1.0f, p.Centre);
  const float d = FieldShaping::GaussianWindow(m, p.Amplitude, p.Sharpness);
  return child_->Evaluate(point - h * d);
}

}  // namespace appweave
