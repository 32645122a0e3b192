/*
 * Answers clearance queries by taking a point into a local frame of the chain and comparing it
 * with radii scaled to the chain's length. Torso queries go through Measure, which locates the
 * point along the chain, reads the radii there, shapes the cap and folds the result into one
 * normalised radius G; the torso distance and the surface coordinates both start from it. Head
 * queries use their own offset frame at the chain's end. Nothing is cached here, so a re-posed
 * chain takes effect on the next call.
 */
#include "app/ik/TorsoHeadVolume.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/ik/EaseMath.h"
#include "app/ik/ProfileCurves.h"
#include "app/ik/SolverHelperLiterals.h"
#include "platform/engine/math/Mathf.h"

namespace appweave {
namespace {

using engine::Mathf;
using engine::Matrix4x4;
using engine::Vector3;

constexpr float kTwoPi = 6.2831855f;

// |a| / r for a radius r > 0; a zero radius holds only its own axis (0 there, beyond everywhere
// else), so no size ever divides by zero.
float Ratio(float a, float r) {
  if (r > 0.0f) return std::fabs(a) / r;
  return a == 0.0f ? 0.0f : std::numeric_limits<float>::infinity();
}

Vector3 Column(const Matrix4x4& m, int c) { return {m(0, c), m(1, c), m(2, c)}; }

}  // namespace

float ProfileRadii::Min() const { return std::min(std::min(HalfWidth, Front), Back); }

Matrix4x4 TorsoHeadVolume::HeadFrame() const {
  // Only the translation is replaced below, so the head keeps the orientation of the chain's end.
  Matrix4x4 f = path_->Evaluate(2.0f);
  const float l = Scale();
  const Vector3 origin = f.GetPosition() + Column(f, 1) * (profile_->HeadOffsetUp * l) +
                         Column(f, 2) * (profile_->HeadOffsetForward * l);
  f.m03 = origin.x;
  f.m13 = origin.y;
  f.m23 = origin.z;
  return f;
}

HeadEllipsoidRadii TorsoHeadVolume::HeadRadii() const {
  const float l = Scale();
  return {profile_->HeadRadiusSide * l, profile_->HeadRadiusForward * l, profile_->HeadRadiusUp * l,
          profile_->HeadRadiusDown * l};
}

Vector3 TorsoHeadVolume::HeadCoordinates(Vector3 point) const {
  const ProfileCurveSet& p = *profile_;
  // Up and down together count as one radius: 0.1, 0.1, 0.12 and 0.08 at scale 1 average to 0.1.
  const float mean =
      (p.HeadRadiusSide + p.HeadRadiusForward + 0.5f * (p.HeadRadiusUp + p.HeadRadiusDown)) * Scale() / 3.0f;
  if (!(mean > 0.0f)) return Vector3::zero;
  return (point - HeadCenter()) / mean;
}

TorsoHeadVolume::CapShapeResult TorsoHeadVolume::CapShape(float t, Vector3 local, const ProfileRadii& radii) const {
  // The weight l falls from 1 at t = 0 to 0 at t = 0.1, while e rises from 0 at t = 1.9 to 1 at t
  // = 2. Between the two caps both weights are zero, so local height adds nothing to G there.
  const float d = Mathf::Clamp(t / 0.1f, 0.0f, 1.0f);
  const float e = Mathf::Clamp((t - 2.0f) / 0.1f + 1.0f, 0.0f, 1.0f);
  const float l = 1.0f - EaseMath::SmootherStep(d);
  const float m = radii.Min();
  CapShapeResult cap;
  cap.Radius = m + (profile_->BottomCapRadius * Scale() - m) * Mathf::Clamp01(l);
  cap.Offset = std::min(local.y, 0.0f) * l + std::max(local.y, 0.0f) * EaseMath::SmootherStep(e);
  return cap;
}

TorsoHeadVolume::Section TorsoHeadVolume::Measure(Vector3 point) const {
  Section s;
  s.T = path_->Locate(point, s.Local);
  s.Radii = EaseMath::RadiiAt(*this, s.T);
  s.Cap = CapShape(s.T, s.Local, s.Radii);
  const float p = profile_->CrossSectionExponent;
  const float depth = s.Local.z > 0.0f ? s.Radii.Front : s.Radii.Back;
  // With exponent 2 and no cap offset, a point at 0.6 of the half width and 0.8 of the depth has G
  // = 1, exactly on the surface.
  s.G = std::pow(std::pow(Ratio(s.Local.x, s.Radii.HalfWidth), p) + std::pow(Ratio(s.Cap.Offset, s.Cap.Radius), p) +
                     std::pow(Ratio(s.Local.z, depth), p),
                 1.0f / p);
  return s;
}

float TorsoHeadVolume::TorsoDistance(Vector3 point) const {
  const Section s = Measure(point);
  // G = 1.5 with a smallest size of 0.1 gives 0.05. A positive size means that no radius used in G
  // was zero; otherwise the result is 0, which avoids multiplying an infinite G by zero.
  const float size = std::min(s.Radii.Min(), s.Cap.Radius);
  return size > 0.0f ? (s.G - 1.0f) * size : 0.0f;
}

Vector3 TorsoHeadVolume::SurfaceCoordinates(Vector3 point) const {
  const Section s = Measure(point);
  Vector3 n(s.Local.x, s.Cap.Offset, s.Local.z);
  n = n.sqrMagnitude() > 1e-12f ? n.normalized() * s.G : Vector3::zero;
  const Matrix4x4 frame = path_->Evaluate(s.T);
  return Column(frame, 0) * n.x + Column(frame, 1) * n.y + Column(frame, 2) * n.z;
}

float TorsoHeadVolume::HeadDistance(Vector3 point) const {
  const Vector3 local = HeadFrame().inverse().MultiplyPoint3x4(point);
  const HeadEllipsoidRadii r = HeadRadii();
  const float rx = r.Side;
  const float rz = r.Forward;
  const float ry = local.y > 0.0f ? r.Up : r.Down;
  // A head without size is a point.
  if (!(std::min({rx, ry, rz}) > 0.0f)) return local.magnitude();
  // The estimate is exact for a sphere: radius 0.1 and a point 0.2 from the centre give k0 = 2, k1
  // = 20 and a distance of 0.1.
  const float k0 = Vector3(local.x / rx, local.y / ry, local.z / rz).magnitude();
  const float k1 = Vector3(local.x / (rx * rx), local.y / (ry * ry), local.z / (rz * rz)).magnitude();
  if (k1 > 1e-6f) return k0 * (k0 - 1.0f) / k1;
  // At the centre k1 vanishes, so the depth is taken as the smallest radius instead of dividing by
  // it.
  return -std::min({rx, rz, ry});
}

float TorsoHeadVolume::DistanceTo(Vector3 point, VolumeMode mode) const {
  return (mode == VolumeMode::Torso ? TorsoDistance(point) : HeadDistance(point)) - Get();
}

float TorsoHeadVolume::BodyDistance(Vector3 point) const {
  // Unlike DistanceTo, this leaves the margin out. The floor keeps the blend width above zero when
  // BlendWidth or the chain length is zero.
  return ProfileCurves::SmoothMin(TorsoDistance(point), HeadDistance(point),
                                  std::max(profile_->BlendWidth * Scale(), 1e-5f));
}

std::array<Vector3, TorsoHeadVolume::kRingPoints> TorsoHeadVolume::RingPoints(const ProfileRadii& radii, float offset,
                                                                             float scale, const Matrix4x4& frame) const {
  // Raising |cos| and |sin| to 2 / p makes their p-th powers sum to cos² + sin² = 1, which puts
  // the points on the superellipse; p = 2 gives a plain ellipse.
  const float exponent = 2.0f / profile_->CrossSectionExponent;
  std::array<Vector3, kRingPoints> ring;
  for (int i = 0; i < kRingPoints; ++i) {
    const float a = static_cast<float>(i) * kTwoPi / static_cast<float>(kRingPoints);
    const float c = std::cos(a);
    const float s = std::sin(a);
    const float x = Mathf::Sign(c) * std::pow(std::fabs(c), exponent) * radii.HalfWidth * scale;
    const float z = Mathf::Sign(s) * std::pow(std::fabs(s), exponent) * (s > 0.0f ? radii.Front : radii.Back) * scale;
    ring[static_cast<size_t>(i)] = frame.MultiplyPoint3x4({x, offset, z});
  }
  return ring;
}

std::vector<std::vector<Vector3>> TorsoHeadVolume::TorsoOutline() const {
  std::vector<std::vector<Vector3>> rings;
  for (int i = 0; i < kOutlineRings; ++i) {
    const std::array<Vector3, kRingPoints> ring = OutlineRing(i);
    rings.emplace_back(ring.begin(), ring.end());
  }
  return rings;
}

std::array<Vector3, TorsoHeadVolume::kRingPoints> TorsoHeadVolume::OutlineRing(int index) const {
  static_assert(solver_helper_literals::kCapRingFractions.size() == kCapRings);
  if (index < kCapRings) {
    const float p = profile_->CrossSectionExponent;
    const float m = solver_helper_literals::kCapRingFractions[static_cast<std::size_t>(index)];
    const float depth = -Scale() * profile_->BottomCapRadius;
    // The ring shrinks as the cap deepens: with exponent 2, a fraction of 0.6 leaves a scale of
    // 0.8.
    return RingPoints(EaseMath::RadiiAt(*this, 0.0f), m * depth, std::pow(1.0f - std::pow(m, p), 1.0f / p),
                      path_->Evaluate(0.0f));
  }
  // Index 3 gives t = 0, index 13 gives 1 and index 23 gives 2.
  const float t = static_cast<float>(index - kCapRings) * 2.0f / static_cast<float>(kBodyRings - 1);
  return RingPoints(EaseMath::RadiiAt(*this, t), 0.0f, 1.0f, path_->Evaluate(t));
}

}  // namespace appweave
