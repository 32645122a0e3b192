// The clearance table of the hand placement: displaced hand positions, the shaping of the sampled
// clearances into a strictly increasing table and its inversion.
#include "app/ik/HandPlacement.h"

#include <cmath>

#include "app/ik/EaseMath.h"
#include "app/ik/ProfileCurves.h"
#include "platform/engine/math/Mathf.h"
#include "platform/engine/math/Quaternion.h"

namespace appweave {

using engine::Mathf;
using engine::Quaternion;
using engine::Vector3;

Vector3 HandPlacement::MovePoint(Vector3 p, Vector3 dir, Vector3 pivot, float lineWeight, float delta) {
  const Vector3 u = p - pivot;
  const float w = std::fmax(u.magnitude(), 1e-5f);
  // The rotation that moves p by delta along dir, for small angles, as a rotation vector (radians).
  const Vector3 omega = Vector3::Cross(u, dir) * (delta / (w * w));
  const float angle = omega.magnitude();
  const Vector3 arc = angle > 1e-7f ? pivot + Quaternion::AngleAxis(angle * Mathf::Rad2Deg, omega / angle) * u : p;
  const Vector3 line = p + dir * delta;
  return arc + (line - arc) * Mathf::Clamp01(lineWeight);
}

HandPlacement::Table HandPlacement::ShapeTable(float knee, const Table& e, const Table& delta) {
  // A soft running envelope out from the middle: it never decreases with the displacement.
  Table r{};
  r[kMiddle] = e[kMiddle];
  for (int i = kMiddle + 1; i < kSamples; ++i) r[i] = r[i - 1] + EaseMath::SoftRamp(e[i] - r[i - 1], knee);
  for (int i = kMiddle; i >= 1; --i) r[i - 1] = r[i] - EaseMath::SoftRamp(r[i] - e[i - 1], knee);

  // A slope floor keeps the table strictly increasing, so it can be inverted.
  const auto rise = [&](int i) {
    const float dr = r[i] - r[i - 1];
    const float dd = delta[i] - delta[i - 1];
    return dr + EaseMath::SlopeFloorTerm(dr / dd) * dd;
  };
  Table g{};
  g[kMiddle] = r[kMiddle];
  for (int i = kMiddle + 1; i < kSamples; ++i) g[i] = g[i - 1] + rise(i);
  for (int i = kMiddle; i >= 1; --i) g[i - 1] = g[i] - rise(i);
  return g;
}

HandPlacement::Inversion HandPlacement::InvertTable(const Table& delta, const Table& g, float w, float limit) {
  constexpr int n = kSamples;
  const auto secant = [&](int i) { return (g[i + 1] - g[i]) / (delta[i + 1] - delta[i]); };
  Inversion out;
  float x = 0.0f;
  if (w < g[0]) {
    out.Slope = secant(0);
    x = delta[0] - (g[0] - w) / out.Slope;
  } else if (w > g[n - 1]) {
    out.Slope = secant(n - 2);
    x = delta[n - 1] + (w - g[n - 1]) / out.Slope;
  } else {
    int b = n - 2;
    for (int i = 0; i < n - 1; ++i) {
      if (w <= g[i + 1]) {
        b = i;
        break;
      }
    }
    const float m0 = ProfileCurves::Tangent(delta, g, b);
    const float m1 = ProfileCurves::Tangent(delta, g, b + 1);
    const float h = delta[b + 1] - delta[b];
    float lo = 0.0f;
    float hi = 1.0f;
    for (int step = 0; step < 24; ++step) {
      const float mid = 0.5f * (lo + hi);
      if (ProfileCurves::Hermite(g[b], g[b + 1], m0, m1, h, mid) < w) {
        lo = mid;
      } else {
        hi = mid;
      }
    }
    const float tau = 0.5f * (lo + hi);
    x = delta[b] + tau * h;
    out.Slope = ProfileCurves::HermiteDerivative(g[b], g[b + 1], m0, m1, h, tau) / h;
  }

  // Soft limit: unchanged up to 0.8 limit, then approaching limit asymptotically.
  const float knee = 0.8f * limit;
  const float magnitude = std::fabs(x);
  if (magnitude > knee) {
    const float limited = knee + (limit - knee) * (1.0f - std::exp(-(magnitude - knee) / (limit - knee)));
    x = std::copysign(limited, x);
  }
  out.Displacement = x;
  const float range = g[n - 1] - g[0];
  out.Fraction = range != 0.0f ? (w - g[0]) / range : 0.0f;
  return out;
}

}  // namespace appweave
