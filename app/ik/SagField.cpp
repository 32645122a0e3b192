/*
 * Bends a child field by sampling it at a point shifted along world y. The local frame only
 * measures direction and radius; the params are read on each call, so edits to the shared object
 * show at once.
 */
#include "app/ik/SagField.h"

#include <cmath>

#include "app/ik/FieldShaping.h"
#include "app/ik/IkTexts.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/math/Mathf.h"

namespace appweave {

using engine::Vector3;

SagField::SagField(std::shared_ptr<SagParams> params, PointFieldPtr child, float radiusX, float height, float radiusZ,
                   const engine::Matrix4x4& localToWorld)
    : params_(std::move(params)),
      radiusX_(radiusX),
      height_(height),
      radiusZ_(radiusZ),
      localToWorld_(localToWorld),
      worldToLocal_(localToWorld.inverse()),
      child_(std::move(child)) {
  if (!params_ || !child_) throw engine::NullReferenceException(std::string(ik_texts::kNullFieldPart));
}

float SagField::Evaluate(Vector3 point) const {
  // Returning early also avoids dividing by a zero radius below.
  if (radiusX_ == 0.0f || radiusZ_ == 0.0f) return child_->Evaluate(point);
  const SagParams& p = *params_;
  const Vector3 l = worldToLocal_.MultiplyPoint3x4(point);
  const float e = FieldShaping::AngularWeight(p.Front, p.Side, p.Back, FieldShaping::Azimuth(l));
  const float sx = l.x / radiusX_;
  const float sz = l.z / radiusZ_;
  const float r = engine::Mathf::Clamp01(std::sqrt(sx * sx + sz * sz));
  // The square keeps the centre flat: height 0.4, weight 0.5 and r 0.5 lower the point by 0.5 *
  // 0.4 * 0.5 * 0.25 = 0.025.
  return child_->Evaluate(point + Vector3(0.0f, -0.5f * height_ * e * r * r, 0.0f));
}

}  // namespace appweave
