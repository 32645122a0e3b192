/*
 * Joins two fields by a smooth minimum that fades back to the plain one as their values part. The
 * constructor keeps both widths at 1e-5 or more, so neither division in the evaluation meets a
 * zero.
 */
#include "app/ik/SmoothUnionField.h"

#include <algorithm>
#include <cmath>

#include "app/ik/IkTexts.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/math/Mathf.h"

namespace appweave {

SmoothUnionField::SmoothUnionField(PointFieldPtr first, PointFieldPtr second, float smoothness, float blendRange)
    : first_(std::move(first)),
      second_(std::move(second)),
      smoothness_(std::max(1e-5f, smoothness)),
      blendRange_(std::max(1e-5f, blendRange)) {
  if (!first_ || !second_) throw engine::NullReferenceException(std::string(ik_texts::kNullFieldPart));
}

float SmoothUnionField::SmoothMin(float a, float b, float k) {
  const float h = engine::Mathf::Clamp01(0.5f + 0.5f * (b - a) / k);
  // The last term deepens the blend most at a == b: with both 0.1 and k 0.04, h is 0.5 and the
  // result 0.09.
  return (a - b) * h + b - k * h * (1.0f - h);
}

float SmoothUnionField::Evaluate(engine::Vector3 point) const {
  const float a = first_->Evaluate(point);
  const float b = second_->Evaluate(point);
  const float s = SmoothMin(a, b, smoothness_);
  const float hard = std::min(a, b);
  // Fade the smooth blend out as the two values part, so far apart values give the plain minimum.
  const float w = engine::Mathf::Clamp01(1.0f - std::fabs(a - b) / blendRange_);
  // With blendRange_ 0.2, values 0.05 apart keep 0.75 of the smoothing.
  return hard + (s - hard) * w;
}

}  // namespace appweave
