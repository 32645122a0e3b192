/*
 * Turns joint rotations into signed angles and back, so that angles can be clamped to limits and
 * rebuilt as rotations. The decompositions take the rotation relative to rest, make its w
 * non-negative, isolate the turn about one axis and read its angle with atan2. The axes come from
 * a fixed forward direction or a plane normal made perpendicular to a chain or bone, with a
 * fallback where the remainder is too short to normalise.
 */
#include "app/ik/ChainGeometryMath.h"

#include <cmath>

namespace appweave {
namespace {

using engine::Quaternion;
using engine::Vector3;

constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.29578f;
// Compared with squared lengths, so it corresponds to a length of 1e-6.
constexpr float kTiny = 1e-12f;

Vector3 Xyz(Quaternion q) { return {q.x, q.y, q.z}; }

}  // namespace

Vector3 ChainGeometryMath::NormalizeOr(Vector3 v, Vector3 fallback) {
  const float sq = v.sqrMagnitude();
  if (sq < kTiny) return fallback;
  return v / std::sqrt(sq);
}

// With w >= 0 the half angle is at most 90 degrees, so angles read from the result go the short
// way round: 270 degrees about an axis reads as -90.
Quaternion ChainGeometryMath::Canonical(Quaternion q) { return q.w < 0.0f ? Quaternion(-q.x, -q.y, -q.z, -q.w) : q; }

Quaternion ChainGeometryMath::AngleAxis(Vector3 axis, float angleDeg) {
  const float h = angleDeg * 0.5f * kDegToRad;
  const float s = std::sin(h);
  return {axis.x * s, axis.y * s, axis.z * s, std::cos(h)};
}

Vector3 ChainGeometryMath::ToRotationVector(Quaternion q) {
  q = Canonical(q);
  const Vector3 v = Xyz(q);
  const float sq = v.sqrMagnitude();
  if (sq < kTiny) return Vector3::zero;
  const float s = std::sqrt(sq);
  // atan2 yields the half angle even when q is not exactly of unit length; dividing by s turns v
  // into the unit axis.
  return v * (2.0f * std::atan2(s, q.w) * kRadToDeg / s);
}

Quaternion ChainGeometryMath::FromRotationVector(Vector3 v) {
  const float d = v.magnitude();
  if (d < 1e-6f) return Quaternion::identity;
  const float h = 0.5f * d * kDegToRad;
  const Vector3 a = v / d * std::sin(h);
  return {a.x, a.y, a.z, std::cos(h)};
}

Quaternion ChainGeometryMath::TwistAbout(Quaternion q, Vector3 axis) {
  const float e = Vector3::Dot(Xyz(q), axis);
  // Keeps w and the vector part along the axis. Both vanish for a half turn about a perpendicular
  // axis, where the twist is undefined and the identity stands in.
  const Quaternion t(axis.x * e, axis.y * e, axis.z * e, q.w);
  const float sq = Quaternion::Dot(t, t);
  if (sq < kTiny) return Quaternion::identity;
  const float inv = 1.0f / std::sqrt(sq);
  return {t.x * inv, t.y * inv, t.z * inv, t.w * inv};
}

float ChainGeometryMath::TwistAngle(Quaternion q, Vector3 axis) {
  // Flipping both atan2 arguments keeps the second one non-negative, so the doubled result stays
  // within [-180, 180].
  const float s = q.w < 0.0f ? -1.0f : 1.0f;
  return 2.0f * std::atan2(s * Vector3::Dot(Xyz(q), axis), s * q.w) * kRadToDeg;
}

float ChainGeometryMath::HingeAngle(Quaternion q, Quaternion rest, Vector3 axis) {
  const Quaternion r = Canonical(Conjugate(rest) * q);
  return TwistAngle(TwistAbout(r, axis), axis);
}

float ChainGeometryMath::HingeAngleForward(Quaternion q, Quaternion rest, Vector3 v) {
  return HingeAngle(q, rest, ForwardPerpendicular(v));
}

Vector3 ChainGeometryMath::NormalizedCross(Vector3 a, Vector3 b) { return NormalizeOr(Vector3::Cross(a, b), b); }

Vector3 ChainGeometryMath::RejectNormalized(Vector3 v, Vector3 n) {
  return NormalizeOr(v - n * Vector3::Dot(v, n), v);
}

Vector3 ChainGeometryMath::ForwardPerpendicular(Vector3 v) {
  return NormalizeOr(Forward - v * Vector3::Dot(Forward, v), Forward);
}

Vector3 ChainGeometryMath::BendAxis(Vector3 d, Vector3 c) {
  const Vector3 f = ForwardPerpendicular(c);
  return NormalizeOr(f - d * Vector3::Dot(f, d), f);
}

Vector3 ChainGeometryMath::PlaneNormal(float angleDeg) {
  const float a = angleDeg * kDegToRad;
  return {0.0f, -std::sin(a), std::cos(a)};
}

void ChainGeometryMath::SetLimits(bool mirror, float& min, float& max, float lo, float hi) {
  // Negating an interval swaps its ends: -45 and 90 mirror to -90 and 45.
  min = mirror ? -hi : lo;
  max = mirror ? -lo : hi;
}

ChainGeometryMath::RootAngles ChainGeometryMath::DecomposeRoot(Quaternion q, Quaternion rest, Vector3 d, Vector3 c) {
  const Quaternion r = Canonical(Conjugate(rest) * q);
  const Quaternion t = TwistAbout(r, d);
  RootAngles out;
  out.Twist = TwistAngle(t, d);
  const Vector3 k = BendAxis(d, c);
  // r is swing * twist, so multiplying by the twist's conjugate on the right leaves the swing.
  // ComposeRoot multiplies in the same order; changing one without the other breaks the round
  // trip.
  const Vector3 v = ToRotationVector(Canonical(r * Conjugate(t)));
  out.Flexion = Vector3::Dot(v, k);
  // The spread axis falls back to the bend axis itself when d and k are parallel.
  const Vector3 p = NormalizedCross(d, k);
  out.Spread = Vector3::Dot(v, p);
  return out;
}

Quaternion ChainGeometryMath::ComposeRoot(Quaternion rest, Vector3 d, Vector3 k, float flexion, float spread,
                                          float twist) {
  const Vector3 p = NormalizedCross(d, k);
  // Flexion and spread form a single rotation vector, so neither is applied before the other, and
  // DecomposeRoot can read them back as two dot products.
  const Quaternion swing = FromRotationVector(k * flexion + p * spread);
  return rest * swing * AngleAxis(d, twist);
}

Quaternion ChainGeometryMath::FingerRootGuess(const ChainGeometryParams& params, bool mirror, Quaternion q,
                                              Quaternion rest, Vector3 d, Vector3 c) {
  const RootAngles a = DecomposeRoot(q, rest, d, c);
  const float twist = ClampAngle(a.Twist, -params.TwistLimit(), params.TwistLimit());
  // The sign is flipped before the clamp and again after it. Mirrored, with a ProximalMax of 90, a
  // flexion of -100 becomes 100, is clamped to 90 and returns as -90.
  const float flexion =
      MirrorSign(mirror, ClampAngle(MirrorSign(mirror, a.Flexion), params.ProximalMin(), params.ProximalMax()));
  // A NaN angle compares unequal, so it is recomposed from the clamped values.
  if (!(twist == a.Twist) || !(flexion == a.Flexion)) {
    return ComposeRoot(rest, d, BendAxis(d, c), flexion, a.Spread, twist);
  }
  return q;
}

ChainGeometryMath::ChildGuesses ChainGeometryMath::FingerChildGuesses(const ChainGeometryParams& params, bool mirror,
                                                                      Quaternion qm, Quaternion restm, Vector3 cm,
                                                                      Quaternion qd, Quaternion restd, Vector3 cd) {
  ChildGuesses out;
  out.Middle = ClampHinge(mirror, qm, restm, ForwardPerpendicular(cm), params.MiddleMin(), params.MiddleMax());
  out.Distal = ClampHinge(mirror, qd, restd, ForwardPerpendicular(cd), params.DistalMin(), params.DistalMax());
  return out;
}

Quaternion ChainGeometryMath::ClampHinge(bool mirror, Quaternion q, Quaternion rest, Vector3 k, float min,
                                         float max) {
  // Same double sign flip as in FingerRootGuess: the limits apply to the mirrored angle, while the
  // rotation is built from the angle in its original sense.
  const float a = MirrorSign(mirror, ClampAngle(MirrorSign(mirror, HingeAngle(q, rest, k)), min, max));
  return rest * AngleAxis(k, a);
}

Quaternion ChainGeometryMath::ClampHingeInPlane(Quaternion q, Quaternion rest, Vector3 d, Vector3 n, float min,
                                                float max) {
  // The hinge axis has to be perpendicular to the bone; any part along d would twist the bone
  // instead of bending it.
  const Vector3 k = NormalizeOr(n - d * Vector3::Dot(n, d), n);
  const float a = ClampAngle(HingeAngle(q, rest, k), min, max);
  return rest * AngleAxis(k, a);
}

void ChainGeometryMath::AddFingerChains(std::span<const int32_t> bones, std::vector<int32_t>& roots,
                                        std::vector<int32_t>& children) {
  roots.clear();
  children.clear();
  // The first three entries are skipped, and an incomplete last group is dropped: 14 entries give
  // roots at 3, 6 and 9 but none at 12.
  for (size_t k = 3; k + 2 < bones.size(); k += 3) {
    roots.push_back(bones[k]);
    children.push_back(bones[k + 1]);
    children.push_back(bones[k + 2]);
  }
}

void ChainGeometryMath::AddThumbChain(std::span<const int32_t> bones, std::vector<int32_t>& roots,
                                      std::vector<int32_t>& children) {
  roots.clear();
  children.clear();
  // Both lists are already cleared, so a short input leaves them empty rather than stale.
  if (bones.size() < 3) return;
  roots.push_back(bones[0]);
  children.push_back(bones[1]);
  children.push_back(bones[2]);
}

}  // namespace appweave
