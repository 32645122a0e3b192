// The analytic two-bone limb solve of IkRig and its pure planar functions.
#include <cmath>
#include <string>

#include "app/foundation/Errors.h"
#include "app/ik/IkRig.h"
#include "app/ik/IkTexts.h"
#include "app/ik/RigMath.h"
#include "platform/engine/math/Mathf.h"
#include "platform/engine/math/Vector4.h"

namespace appweave {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;
using engine::Vector4;
using rig_math::RotationAbout;

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kRadToDeg = 57.29578f;

// Signed angle in degrees from a to b (counter-clockwise positive); 0 when either is (nearly) zero.
float SignedAngleDegrees(Vector2 a, Vector2 b) {
  const float lengths = a.sqrMagnitude() * b.sqrMagnitude();
  if (lengths < 1e-30f) return 0.0f;
  const float angle = std::acos(engine::Mathf::Clamp(Vector2::Dot(a, b) / std::sqrt(lengths), -1.0f, 1.0f)) * kRadToDeg;
  return a.x * b.y - a.y * b.x < 0.0f ? -angle : angle;
}

}  // namespace

void IkRig::SolveLimbChain(std::span<Matrix4x4> chain, bool useTip, Vector3 hingeAxis, const Matrix4x4& target) {
  if (chain.size() < (useTip ? 4u : 3u)) throw IndexError(std::string(ik_texts::kLimbChainTooShort));
  const Matrix4x4 end = chain[2];
  // With a tip, the end bone is solved toward the target less the tip's offset from it.
  Matrix4x4 tipOffset = Matrix4x4::identity;
  Matrix4x4 endTarget = target;
  if (useTip) {
    tipOffset = end.inverse() * chain[3];
    endTarget = target * tipOffset.inverse();
  }
  const Vector3 t = endTarget.GetPosition();

  // Swing the whole chain about the root onto the root-to-target line.
  const Vector3 p0 = chain[0].GetPosition();
  const Vector3 to = Vector3::Normalize(t - p0);
  const Matrix4x4 swing = RotationAbout(p0, Quaternion::FromToRotation(Vector3::Normalize(end.GetPosition() - p0), to));
  for (int i = 0; i < 3; ++i) chain[static_cast<std::size_t>(i)] = swing * chain[static_cast<std::size_t>(i)];

  // The bend plane: x along the target line, y to the side the mid joint bends to.
  const Vector3 n = Vector3::Normalize(swing.MultiplyVector(hingeAxis));
  const Vector3 dir = to;
  const Vector3 side = Vector3::Normalize(Vector3::Cross(dir, n));
  // A hinge of no length, or along the target line (or a target at the root), spans no plane:
  // the chain stays swung onto the line, unbent.
  if (side != Vector3::zero) {
    const Vector3 axis = Vector3::Cross(dir, side);
    const Matrix4x4 frame(Vector4(dir.x, dir.y, dir.z, 0.0f), Vector4(side.x, side.y, side.z, 0.0f),
                          Vector4(axis.x, axis.y, axis.z, 0.0f), Vector4(p0.x, p0.y, p0.z, 1.0f));
    const Matrix4x4 toPlane = frame.inverse();
    const auto planar = [&](Vector3 p) {
      const Vector3 l = toPlane.MultiplyPoint3x4(p);
      return Vector2(l.x, l.y);
    };
    const Vector2 l0 = planar(chain[0].GetPosition());
    const Vector2 l1 = planar(chain[1].GetPosition());
    const Vector2 l2 = planar(chain[2].GetPosition());
    const Vector2 lt = planar(t);
    float rootAngle = 0.0f;
    float bendAngle = 0.0f;
    // On failure both angles stay 0: the bones are laid along the line, unbent.
    SolveTwoBone2D(lt, (l1 - l0).magnitude(), (l2 - l1).magnitude(), rootAngle, bendAngle, true, true);
    const float c1 = SignedAngleDegrees(Vector2(1.0f, 0.0f), l1);
    const float c2 = SignedAngleDegrees(l1 - l0, l2 - l1);

    const Matrix4x4 rootTurn =
        RotationAbout(chain[0].GetPosition(), Quaternion::AngleAxis(rootAngle * kRadToDeg - c1, axis));
    chain[0] = rootTurn * chain[0];
    chain[1] = rootTurn * chain[1];
    const Matrix4x4 bendTurn =
        RotationAbout(chain[1].GetPosition(), Quaternion::AngleAxis(bendAngle * kRadToDeg - c2, axis));
    chain[1] = bendTurn * chain[1];
  }

  // The end takes the target's full matrix, reachable or not.
  chain[2] = endTarget;
  if (useTip) chain[3] = chain[2] * tipOffset;
}

bool IkRig::SolveTwoBone2D(Vector2 target, float upperLength, float lowerLength, float& rootAngle, float& bendAngle,
                           bool bendNegative, bool clampReach) {
  rootAngle = 0.0f;
  bendAngle = 0.0f;
  if (upperLength <= 1e-6f || lowerLength <= 1e-6f) return false;
  float d = target.magnitude();
  const float shortest = std::fabs(upperLength - lowerLength);
  const float longest = upperLength + lowerLength;
  if (d > longest || shortest > d) {
    if (!clampReach) return false;
    // Solve for the nearest reachable distance along the target's direction.
    const float r = d < shortest ? shortest : longest;
    target = d < 1e-6f ? Vector2(r, 0.0f) : target.normalized() * r;
    d = r;
  }
  const float c = engine::Mathf::Clamp(
      (d * d - upperLength * upperLength - lowerLength * lowerLength) / ((upperLength + upperLength) * lowerLength),
      -1.0f, 1.0f);
  float bend = std::acos(c);
  if (bendNegative) bend = -bend;
  const float root = std::atan2(target.y, target.x) -
                     std::atan2(lowerLength * std::sin(bend), upperLength + lowerLength * std::cos(bend));
  rootAngle = WrapAngle(root);
  bendAngle = WrapAngle(bend);
  return true;
}

float IkRig::WrapAngle(float angle) {
  if (!std::isfinite(angle)) return angle;
  // Far from the range a subtraction of 2 pi is lost to rounding: reduce first.
  if (std::fabs(angle) > 1024.0f) angle = std::fmod(angle, kTwoPi);
  while (angle >= kPi) angle -= kTwoPi;
  while (angle < -kPi) angle += kTwoPi;
  return angle;
}

void IkRig::TwoBoneForward2D(Vector2& midPoint, Vector2& endPoint, float upperLength, float lowerLength,
                             float rootAngle, float bendAngle) {
  midPoint = Vector2(std::cos(rootAngle), std::sin(rootAngle)) * upperLength;
  endPoint = midPoint + Vector2(std::cos(rootAngle + bendAngle), std::sin(rootAngle + bendAngle)) * lowerLength;
}

Vector3 IkRig::NearestLineSphereHit(Vector3 center, Vector3 linePoint, Vector3 lineDirection, Vector3 reference,
                                    float radius) {
  const float length = lineDirection.magnitude();
  if (length == 0.0f) return linePoint;
  const Vector3 d = lineDirection / length;
  const Vector3 foot = linePoint + d * Vector3::Dot(center - linePoint, d);
  const float h = (center - foot).magnitude();
  const float s = std::sqrt(std::fmax(0.0f, radius * radius - h * h));
  const Vector3 a = foot + d * s;
  const Vector3 b = foot - d * s;
  return (b - reference).sqrMagnitude() < (a - reference).sqrMagnitude() ? b : a;
}

}  // namespace appweave
