/*
 * Deforms a child field by moving the query point rather than the child: the local frame supplies
 * height and azimuth, and the shift is applied in the incoming point's own space.
 */
#include "app/ik/TaperField.h"

#include "app/ik/FieldShaping.h"
#include "app/ik/IkTexts.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/math/Mathf.h"

namespace appweave {

using engine::Vector3;

TaperField::TaperField(std::shared_ptr<TaperParams> params, PointFieldPtr child, const engine::Matrix4x4& localToWorld)
    : worldToLocal_(localToWorld.inverse()),
      localToWorld_(localToWorld),
      params_(std::move(params)),
      child_(std::move(child)) {
  if (!params_ || !child_) throw engine::NullReferenceException(std::string(ik_texts::kNullFieldPart));
}

float TaperField::Evaluate(Vector3 point) const {
  const TaperParams& p = *params_;
  // Returning early also keeps the division by Height below defined.
  if (p.Height == 0.0f) return child_->Evaluate(point);
  const Vector3 l = worldToLocal_.MultiplyPoint3x4(point);
  const float m = engine::Mathf::Clamp(l.y / p.Height, -1.0f, 1.0f);
  const float f = (m + 1.0f) * 0.5f;
  // With Height 0.5 and local y 0.25, f is 0.75: an Amount of 0.2 ramps to 0.15, an Amount of -0.2
  // to 0.05.
  const float ramp = p.Amount > 0.0f ? p.Amount * f : -p.Amount * (1.0f - f);
  const Vector3 n = FieldShaping::HorizontalDirection(point, localToWorld_.GetPosition());
  const float e = FieldShaping::AngularWeight(p.Front, p.Side, p.Back, FieldShaping::Azimuth(l));
  return child_->Evaluate(point + n * (ramp * e));
}

}  // namespace appweave
