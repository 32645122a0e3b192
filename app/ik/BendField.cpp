#include "app/ik/BendField.h"

#include <cmath>

#include "app/ik/FieldShaping.h"
#include "app/ik/IkTexts.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/math/Mathf.h"
#include "platform/engine/math/Quaternion.h"

namespace appweave {

using engine::Quaternion;
using engine::Vector3;

BendField::BendField(std::shared_ptr<BendParams> params, const engine::Matrix4x4& parent, const engine::Matrix4x4& limb,
                     PointFieldPtr child, float lower, float upper)
    : parent_(parent), limb_(limb), lower_(lower), upper_(upper), child_(std::move(child)), params_(std::move(params)) {
  if (!params_ || !child_) throw engine::NullReferenceException(std::string(ik_texts::kNullFieldPart));
  UpdateLean();
}

void BendField::SetMatrices(const engine::Matrix4x4& parent, const engine::Matrix4x4& limb) {
  parent_ = parent;
  limb_ = limb;
  UpdateLean();
}

void BendField::UpdateLean() {
  // The limb's up axis in the parent's frame, and how far it turns from the parent's up.
  const Vector3 w = parent_.inverse().rotation() * (limb_.rotation() * Vector3::up);
  float angle = 0.0f;
  Vector3 axis;
  Quaternion::FromToRotation(Vector3::up, w).ToAngleAxis(angle, axis);
  angle_ = std::fabs(angle);
  // up x (up x w) is minus the part of w across up.
  direction_ = Vector3::Normalize(Vector3::Cross(Vector3::up, Vector3::Cross(Vector3::up, w)));
  azimuth_ = FieldShaping::Azimuth(direction_);
}

float BendField::Evaluate(Vector3 point) const {
  if (angle_ < 1.0f || upper_ == lower_) return child_->Evaluate(point);
  const BendParams& p = *params_;
  const float e = FieldShaping::AngularWeight(p.Front, p.Side, p.Back, azimuth_);
  // The angle is in degrees already; FullBend is authored in degrees times 57.29578.
  const float b = engine::Mathf::Clamp01(angle_ * 57.29578f / p.FullBend);
  const float t = engine::Mathf::Clamp01((point.y - lower_) / (upper_ - lower_));
  const float m = FieldShaping::CentreRemap(2.0f * t - 1.0f, p.Centre);
  const float d = FieldShaping::GaussianWindow(m, b * e * p.Amplitude, p.Sharpness);
  return child_->Evaluate(point - direction_ * d);
}

}  // namespace appweave
