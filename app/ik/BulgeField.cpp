/*
 * Evaluates a child field at a query point moved sideways, so that the child's shape narrows or
 * swells around a vertical axis.
 */
#include "app/ik/BulgeField.h"

#include "app/ik/FieldShaping.h"
#include "app/ik/IkTexts.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/math/Mathf.h"

namespace appweave {

using engine::Vector3;

BulgeField::BulgeField(std::shared_ptr<BulgeParams> params, PointFieldPtr child, const engine::Matrix4x4& localToWorld)
    : worldToLocal_(localToWorld.inverse()),
      localToWorld_(localToWorld),
      params_(std::move(params)),
      child_(std::move(child)) {
  if (!params_ || !child_) throw engine::NullReferenceException(std::string(ik_texts::kNullFieldPart));
}

float BulgeField::Evaluate(Vector3 point) const {
  const BulgeParams& p = *params_;
  // Returning here also keeps the division by Height below from dividing by zero.
  if (p.Height == 0.0f) return child_->Evaluate(point);
  const Vector3 l = worldToLocal_.MultiplyPoint3x4(point);
  // With Height 2, a local y of 3 gives 1.5, clamped to 1 before the remap.
  const float m = FieldShaping::CentreRemap(engine::Mathf::Clamp(l.y / p.Height, -1.0f, 1.0f), p.Centre);
  // Taken in world space because the offset is added to the world point.
  const Vector3 n = FieldShaping::HorizontalDirection(point, localToWorld_.GetPosition());
  const float d = FieldShaping::GaussianWindow(m, p.Amplitude, p.Sharpness);
  const float e = FieldShaping::AngularWeight(p.Front, p.Side, p.Back, FieldShaping::Azimuth(l));
  return child_->Evaluate(point + n * (d * e));
}

}  // namespace appweave
