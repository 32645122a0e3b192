/*
 * Carries points from the current pose of a chain to its reference pose. The two setters cache a
 * chain's locals, composed globals and curve; Evaluate then picks one curve parameter for the
 * point, builds a rigid frame there on both curves and moves the point from one frame to the
 * other. Both chains must be set, with two or more elements each, before Evaluate. It can leave
 * the opposite map in the caller's state, which InitialGuess reads, so that call depends on an
 * earlier Evaluate with the same state.
 */
#include "app/ik/SpineCurveModel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "app/foundation/Errors.h"
#include "app/ik/IkTexts.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/math/Mathf.h"

namespace appweave {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;

namespace {

// Each round keeps two thirds of the interval, so 12 rounds leave about 0.0077 of it: with 8
// samples, a bracket of 0.25 shrinks to about 0.002.
constexpr int32_t kTernaryRounds = 12;

Vector3 Column3(const Matrix4x4& m, int index) {
  const engine::Vector4 c = m.GetColumn(index);
  return {c.x, c.y, c.z};
}

void RequireChain(std::size_t size) {
  if (size < 2) throw IndexError(std::string(ik_texts::kChainTooShort));
}

}  // namespace

// The limit comes first in each std::max because a failed comparison returns the first argument: a
// NaN length or scale becomes the minimum.
SpineCurveModel::SpineCurveModel(int32_t samples, float length, float tangentScale)
    : length_(std::max(1e-5f, length)), tangentScale_(std::max(0.01f, tangentScale)), samples_(std::max(8, samples)) {}

void SpineCurveModel::Compose(std::span<const Matrix4x4> locals, std::vector<Matrix4x4>& globals) {
  globals.resize(locals.size());
  for (std::size_t i = 0; i < locals.size(); ++i) globals[i] = i == 0 ? locals[0] : globals[i - 1] * locals[i];
}

void SpineCurveModel::SetReferenceChain(std::span<const Matrix4x4> locals) {
  Compose(locals, referenceGlobals_);
  referenceLocals_.assign(locals.begin(), locals.end());
  referenceCurve_ = BuildCurve(referenceLocals_);
}

void SpineCurveModel::SetCurrentChain(std::span<const Matrix4x4> locals) {
  Compose(locals, currentGlobals_);
  currentLocals_.assign(locals.begin(), locals.end());
  currentCurve_ = BuildCurve(currentLocals_);
}

SpineCurve SpineCurveModel::BuildCurve(std::span<const Matrix4x4> locals) const {
  // A short chain is accepted here and only marks the curve invalid; Evaluate raises the error
  // later.
  if (locals.size() < 2) return SpineCurve{};
  const Matrix4x4 g0 = locals[0];
  const Matrix4x4 g1 = locals[0] * locals[1];
  SpineCurve c;
  c.Start = g0.GetPosition();
  c.End = g1.MultiplyPoint3x4(Vector3(0.0f, length_, 0.0f));
  const Vector3 u0 = RotationOf(g0) * Vector3::up;
  const Vector3 u1 = RotationOf(g1) * Vector3::up;
  // With length 0.5 and scale 0.6 both tangents are 0.3 long. RotationOf drops the matrices'
  // scale, so it does not stretch them.
  c.StartTangent = u0 * length_ * tangentScale_;
  c.EndTangent = u1 * length_ * tangentScale_;
  c.StartDirection = Vector3::Normalize(u0);
  c.EndDirection = Vector3::Normalize(u1);
  c.Valid = true;
  return c;
}

Quaternion SpineCurveModel::RotationOf(const Matrix4x4& m) {
  const Vector3 forward = Column3(m, 2);
  const Vector3 up = Column3(m, 1);
  if (forward.sqrMagnitude() < 1e-10f || up.sqrMagnitude() < 1e-10f) return Quaternion::identity;
  return Quaternion::LookRotation(Vector3::Normalize(forward), Vector3::Normalize(up));
}

Vector3 SpineCurveModel::BendPivot(Vector3 p1, Vector3 d1, Vector3 p2, Vector3 d2) {
  const Vector3 a = Vector3::Normalize(d1);
  const Vector3 b = Vector3::Normalize(d2);
  const float ab = Vector3::Dot(a, b);
  // This is the squared sine of the angle between the lines, and the divisor below. The limit of
  // 1e-6 is a sine of 0.001, about 0.06 degrees.
  const float denominator = 1.0f - ab * ab;
  if (std::fabs(denominator) < 1e-6f) return (p1 + p2) * 0.5f;
  // Closest points of two lines with unit directions: s on the first, t on the second.
  const Vector3 w = p1 - p2;
  // s and t follow from requiring the vector that joins the two points to be perpendicular to both
  // lines.
  const float aw = Vector3::Dot(a, w);
  const float bw = Vector3::Dot(b, w);
  const float s = (ab * bw - aw) / denominator;
  const float t = (bw - ab * aw) / denominator;
  return ((p1 + a * s) + (p2 + b * t)) * 0.5f;
}

Vector3 SpineCurveModel::ReferencePoint(float t) const {
  return referenceCurve_.Valid ? HermitePoint(engine::Mathf::Clamp01(t), referenceCurve_.Segment()) : Vector3::zero;
}

Vector3 SpineCurveModel::CurrentPoint(float t) const {
  return currentCurve_.Valid ? HermitePoint(engine::Mathf::Clamp01(t), currentCurve_.Segment()) : Vector3::zero;
}

Vector3 SpineCurveModel::ReferenceTangent(float t) const {
  if (!referenceCurve_.Valid) return Vector3::up;
  return Vector3::Normalize(HermiteTangent(engine::Mathf::Clamp01(t), referenceCurve_.Segment()));
}

Vector3 SpineCurveModel::CurrentTangent(float t) const {
  if (!currentCurve_.Valid) return Vector3::up;
  return Vector3::Normalize(HermiteTangent(engine::Mathf::Clamp01(t), currentCurve_.Segment()));
}

float SpineCurveModel::ClosestParameter(Vector3 x, const SpineCurve& curve) const {
  const HermiteSegment segment = curve.Segment();
  const auto distanceSq = [&](float t) { return (HermitePoint(t, segment) - x).sqrMagnitude(); };
  const float step = 1.0f / static_cast<float>(samples_);
  float best = 0.0f;
  float bestDistance = std::numeric_limits<float>::infinity();
  // Both ends are sampled, and the strict comparison keeps the lower parameter on a tie.
  for (int32_t i = 0; i <= samples_; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(samples_);
    const float d = distanceSq(t);
    if (d < bestDistance) {
      bestDistance = d;
      best = t;
    }
  }
  // The nearest point is sought between the best sample's two neighbours; clamping keeps the
  // search on the segment when the best sample is an end.
  float lo = std::max(0.0f, best - step);
  float hi = std::min(1.0f, best + step);
  for (int32_t round = 0; round < kTernaryRounds; ++round) {
    const float third = (hi - lo) / 3.0f;
    const float m1 = lo + third;
    const float m2 = hi - third;
    if (distanceSq(m1) < distanceSq(m2)) {
      hi = m2;
    } else {
      lo = m1;
    }
  }
  return (lo + hi) * 0.5f;
}

float SpineCurveModel::BendWeight(Vector3 x) const {
  // Locals and globals are filled from the same span, so this check also covers the globals read
  // below.
  RequireChain(currentLocals_.size());
  float angle = 0.0f;
  Vector3 axis;
  currentLocals_[1].rotation().ToAngleAxis(angle, axis);
  if (std::fabs(angle) <= 1.0f) return 0.0f;
  const Vector3 s = currentGlobals_[0].GetPosition();
  const Vector3 w = currentGlobals_[1].MultiplyPoint3x4(Vector3(0.0f, length_, 0.0f));
  // The two segments' perpendiculars within the bend plane meet near the centre of the bend.
  const Vector3 up0 = Column3(currentGlobals_[0], 1);
  const Vector3 up1 = Column3(currentGlobals_[1], 1);
  // A pure twist passes the angle test but leaves the up axes parallel and n zero; the pivot then
  // falls on the chord and the weight is 0.
  const Vector3 n = Vector3::Cross(up0, up1);
  const Vector3 pivot =
      BendPivot(s, Vector3::Normalize(Vector3::Cross(up0, n)), w, Vector3::Normalize(Vector3::Cross(up1, n)));
  const Vector3 chord = Vector3::Normalize(w - s);
  // v runs from the chord to the pivot at a right angle, so g is the pivot's distance from the
  // chord.
  const Vector3 v = (pivot - s) - chord * Vector3::Dot(pivot - s, chord);
  const float g = v.magnitude();
  if (g <= 1e-6f) return 0.0f;
  // Full weight needs a bend of 20 degrees and a point at least halfway from the chord to the
  // pivot. At 10 degrees and a quarter of the way it is 0.5 * 0.5 = 0.25; on the outer side it is
  // 0.
  return std::min(1.0f, std::fabs(angle) / 20.0f) * engine::Mathf::Clamp01((Vector3::Dot(x - s, v) / g) / (0.5f * g));
}

Matrix4x4 SpineCurveModel::FrameAt(std::span<const Matrix4x4> globals, float t, const SpineCurve& curve) {
  RequireChain(globals.size());
  const HermiteSegment segment = curve.Segment();
  const Vector3 p = HermitePoint(t, segment);
  const Vector3 d = Vector3::Normalize(HermiteTangent(t, segment));
  const Quaternion q = Quaternion::Slerp(globals[0].rotation(), globals[1].rotation(), t);
  // The slerp supplies the roll about the curve; the shortest turn then lays its y axis on the
  // tangent. Unit scale keeps the frame rigid, so mapping between two frames preserves a point's
  // distance from the curve point.
  const Quaternion rotation = Quaternion::FromToRotation(q * Vector3::up, d) * q;
  return Matrix4x4::TRS(p, rotation, Vector3::one);
}

Vector3 SpineCurveModel::Evaluate(Vector3 x, ISolverState* state) const {
  RequireChain(currentGlobals_.size());
  RequireChain(referenceGlobals_.size());
  const Vector3 s = currentGlobals_[0].GetPosition();
  const Vector3 w = currentGlobals_[1].MultiplyPoint3x4(Vector3(0.0f, length_, 0.0f));
  const float h = engine::Mathf::Clamp01(BendWeight(x));
  const float e = ClosestParameter(x, currentCurve_);
  // Toward the inside of a bend, where the closest-curve parameter is ambiguous, the chord
  // parameter replaces it. A chord of no length has no parameter of its own.
  const float chordLength = (w - s).magnitude();
  const float g =
      chordLength > 0.0f ? engine::Mathf::Clamp01(Vector3::Dot(x - s, (w - s) / chordLength) / chordLength) : e;
  // With e = 0.4, g = 0.6 and h = 0.25, t is 0.45. Both inputs lie in [0, 1], so t does too, and
  // FrameAt needs no clamp.
  const float t = e + (g - e) * h;
  const Matrix4x4 current = FrameAt(currentGlobals_, t, currentCurve_);
  const Matrix4x4 reference = FrameAt(referenceGlobals_, t, referenceCurve_);
  if (state != nullptr) {
    auto* frame = dynamic_cast<CurveFrame*>(state);
    if (frame == nullptr) throw engine::NullReferenceException(std::string(ik_texts::kForeignState));
    // The inverse of the map applied to x below: it leads from reference space back to current
    // space.
    frame->Matrix = current * reference.inverse();
  }
  return (reference * current.inverse()).MultiplyPoint3x4(x);
}

// The stored map belongs to the parameter of the last evaluated point, so the result is only an
// estimate when the target's own parameter differs.
Vector3 SpineCurveModel::InitialGuess(const ISolverState& state, Vector3 target) const {
  const auto* frame = dynamic_cast<const CurveFrame*>(&state);
  if (frame == nullptr) throw engine::NullReferenceException(std::string(ik_texts::kForeignState));
  return frame->Matrix.MultiplyPoint3x4(target);
}

}  // namespace appweave
