/*
 * Stretches a child field by dividing the query point's local coordinates by the factors and
 * sampling the child there. The child's value is returned as it is, not rescaled.
 */
#include "app/ik/ScaleField.h"

#include "app/ik/IkTexts.h"
#include "platform/engine/base/EngineException.h"

namespace appweave {

using engine::Vector3;

namespace {
float Unscale(float value, float factor) { return factor == 0.0f ? value : value / factor; }
}  // namespace

ScaleField::ScaleField(std::shared_ptr<ScaleParams> params, PointFieldPtr child, const engine::Matrix4x4& localToWorld)
    : localToWorld_(localToWorld),
      worldToLocal_(localToWorld.inverse()),
      params_(std::move(params)),
      child_(std::move(child)) {
  if (!params_ || !child_) throw engine::NullReferenceException(std::string(ik_texts::kNullFieldPart));
}

float ScaleField::Evaluate(Vector3 point) const {
  const ScaleParams& p = *params_;
  const Vector3 l = worldToLocal_.MultiplyPoint3x4(point);
  // With X = 2, local x 0.6 samples the child at 0.3, so a surface at 0.3 appears at 0.6.
  const Vector3 scaled{Unscale(l.x, p.X), Unscale(l.y, p.Y), Unscale(l.z, p.Z)};
  return child_->Evaluate(localToWorld_.MultiplyPoint3x4(scaled));
}

}  // namespace appweave
