#include "app/ik/ChainPassData.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/ik/EaseMath.h"
#include "platform/engine/math/Mathf.h"

namespace appweave {

using engine::Mathf;
using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;

int32_t ChainPassData::FindSegment(float t) const {
  const auto n = PointCount();
  int32_t found = 0;
  // Params never decrease, so the last index passing the test is the largest.
  for (int32_t i = 1; i <= n - 2; ++i) {
    if (params_[static_cast<size_t>(i)] <= t) found = i;
  }
  return found;
}

Matrix4x4 ChainPassData::Evaluate(float t) const {
  const auto c = static_cast<size_t>(FindSegment(t));
  const size_t d = c + 1;
  const float span = params_[d] - params_[c];
  const float u = span > 0.0f ? Mathf::Clamp01((t - params_[c]) / span) : 0.0f;
  const float h = (positions_[d] - positions_[c]).magnitude();
  const float u2 = u * u;
  const float u3 = u2 * u;
  // Cubic Hermite with the unit tangents scaled by the segment's length.
  const Vector3 position = positions_[c] * (2.0f * u3 - 3.0f * u2 + 1.0f) + tangents_[c] * ((u3 - 2.0f * u2 + u) * h) +
                           positions_[d] * (3.0f * u2 - 2.0f * u3) + tangents_[d] * ((u3 - u2) * h);
  return Matrix4x4::TRS(position, Quaternion::Slerp(rotations_[c], rotations_[d], u), Vector3::one);
}

float ChainPassData::AxisHeight(int32_t index, Vector3 point) const {
  const auto i = static_cast<size_t>(index);
  return Vector3::Dot(point - positions_[i], rotations_[i] * Vector3::up);
}

float ChainPassData::SegmentParameter(int32_t segment, Vector3 point) const {
  const auto a = static_cast<size_t>(segment);
  const Vector3 chord = positions_[a + 1] - positions_[a];
  const float q = std::max(chord.magnitude(), 1e-6f);
  const float ha = AxisHeight(segment, point);
  const float hb = AxisHeight(segment + 1, point);
  const float w = ha - hb;  // the gap between the two joint planes at the point
  const float chordFraction = Vector3::Dot(point - positions_[a], chord) / (q * q);
  const float planeFraction = ha / std::max(w, 0.25f * q);
  // Planes well apart (w >= q / 2) use the plane fraction, converging ones (w <= q / 4) the chord.
  const float y = EaseMath::SmootherStep(Mathf::Clamp((w / q - 0.25f) * 4.0f, 0.0f, 1.0f));
  return params_[a] + (params_[a + 1] - params_[a]) * (chordFraction + (planeFraction - chordFraction) * y);
}

float ChainPassData::Locate(Vector3 point, Vector3& local) const {
  const auto n = PointCount();
  int32_t a = 0;
  for (int32_t i = 1; i <= n - 2; ++i) {
    if (AxisHeight(i, point) >= 0.0f) a = i;
  }
  float v = SegmentParameter(a, point);

  // Through each joint's plane the parameter passes smoothly from one segment's to the next's.
  for (int32_t i = std::max(a, 1); i <= std::min(a + 1, n - 2); ++i) {
    const auto k = static_cast<size_t>(i);
    const float zone = 0.1f * std::min((positions_[k] - positions_[k - 1]).magnitude(),
                                       (positions_[k + 1] - positions_[k]).magnitude());
    const float h = AxisHeight(i, point);
    if (zone > 0.0f && std::fabs(h) < zone) {
      const float previous = SegmentParameter(i - 1, point);
      const float next = SegmentParameter(i, point);
      v = previous + (next - previous) * EaseMath::SmootherStep(h * 0.5f / zone + 0.5f);
    }
  }

  // How much the joint planes squeeze the point (as on the inner side of a strong bend).
  float bend = std::numeric_limits<float>::max();
  for (int32_t j = 0; j + 1 < n; ++j) {
    const auto k = static_cast<size_t>(j);
    const float ha = AxisHeight(j, point);
    const float hb = AxisHeight(j + 1, point);
    const float length = std::max((positions_[k + 1] - positions_[k]).magnitude(), 1e-6f);
    bend = std::min(bend, (std::max(std::max(-ha, hb), 0.0f) * 0.5f + (ha - hb)) / length);
  }
  const float fallback = 1.0f - EaseMath::SmootherStep(Mathf::Clamp(2.0f * bend, 0.0f, 1.0f));

  // There the parameter leans toward that of the point's projection on the first-to-last chord
  // (a chain whose ends coincide has no chord and keeps its parameter).
  const Vector3 chord = positions_.back() - positions_.front();
  const float chordSq = chord.sqrMagnitude();
  if (fallback > 0.0f && chordSq > 0.0f) {
    const float f = Vector3::Dot(point - positions_.front(), chord) / chordSq;
    float chordParameter = params_.front();
    if (f > 0.0f) {
      chordParameter = params_.back();
      float g = 0.0f;
      for (size_t k = 0; k + 1 < params_.size(); ++k) {
        const float h = std::max(g, Vector3::Dot(positions_[k + 1] - positions_.front(), chord) / chordSq);
        if (g < f && f <= h) {
          chordParameter =
              params_[k] + (params_[k + 1] - params_[k]) * Mathf::Clamp((f - g) / std::max(h - g, 1e-6f), 0.0f, 1.0f);
        }
        g = h;
      }
    }
    v += (chordParameter - v) * Mathf::Clamp01(fallback);
  }

  v = Mathf::Clamp(v, params_.front(), params_.back());
  local = Evaluate(v).inverse().MultiplyPoint3x4(point);
  return v;
}

}  // namespace appweave
