// LimbSolveStateB: the curve-driven limb target. The source limb (first bone to end) is scaled to
// the target limb's length and, in the trunk's rest frame (x lateral, y up, z forward), corrected
// for the rigs' proportions: a lateral pull along the reach curve, a forward push, and an arm spread
// away from the body; then blended toward full extension and, near the floor, placed after the
// source end's horizontal position.
#include <cmath>

#include "app/foundation/MatrixUtil.h"
#include "app/solver_gen2/LimbSolveStateB.h"
#include "platform/engine/math/Mathf.h"

namespace appweave {
namespace {

using engine::Mathf;
using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;

// value with its magnitude clamped to at most limit, sign kept.
float ClampMagnitude(float value, float limit) { return value < 0.0f ? std::fmax(value, -limit) : std::fmin(value, limit); }

// A normalised component moved toward goal by weight.
float Blend(float normalised, float goal, float weight) { return normalised + (goal - normalised) * weight; }

}  // namespace

Vector3 LimbSolveStateB::RescaleAcross(float length, Vector3 v, float newAxis) {
  const float a = v.x;
  const float b = v.y;
  const float c = v.z;
  const float h = std::sqrt(b * b + c * c);
  if (h < 0.005f || std::fabs(a) > length - 0.005f) return Vector3(newAxis, b, c);
  // Fade the rescale in over 1 cm from either degenerate end (no axis offset, or at the tip).
  const float fade = Mathf::Clamp01(std::fmax(h - 0.005f, (length - 0.005f) - std::fabs(a)) / 0.01f);
  const float R = std::sqrt((b * b + c * c) / (1.0f - a * a / (length * length)));
  const float h2 = R * std::sqrt(std::fmax(0.0f, 1.0f - newAxis * newAxis / (length * length)));
  return Vector3(newAxis, b + (b * h2 / h - b) * fade, c + (c * h2 / h - c) * fade);
}

float LimbSolveStateB::PushOut(float a, float exponent) {
  const float base = a > 1.0f ? 0.00999999f : 1.0f - a;
  return 1.0f - std::pow(base, exponent);
}

void LimbSolveStateB::ComputeTarget(const PoseHierarchy& sourcePose, const PoseHierarchy& targetPose,
                                    Vector3& position, Quaternion& rotation) {
  if (!ready_ || !options_.Enabled || targetOnly_) {
    position = Vector3::zero;
    rotation = Quaternion::identity;
    return;
  }
  const Vector3 sR = sourcePose.GlobalRef(sourceRootBone_).GetPosition();
  const Vector3 sE = sourcePose.GlobalRef(sourceEndBone_).GetPosition();
  const Vector3 tR = targetPose.GlobalRef(targetRootBone_).GetPosition();
  const float Lt = targetLength_;

  if (!options_.RetargetDirection) {
    position = targetPose.GlobalRef(targetEndBone_).GetPosition();
  } else {
    const Vector3 d = sE - sR;
    const float len = d.magnitude();
    const Vector3 dir = len > 0.001f ? d / len : lastDirection_;
    // Init left the state not ready when the source limb has no length.
    const Vector3 v = dir * (len * Lt / sourceLength_);
    Vector3 wv = v;
    if (IsLimbType()) {
      const Quaternion qDelta = targetPose.GlobalRef(trunkReferenceBone_).rotation() * trunkReferenceRestInverse_;
      Vector3 u = Quaternion::Inverse(qDelta) * v;

      // Lateral: the reach curve maps the source's sideways reach to the target's. An arm is only
      // pulled when it crosses the midline (arm 4 on +x), every other limb on -x.
      const float xn = u.x / Lt;
      const float e = reachCurve_.Evaluate(std::fabs(xn));
      const bool lateral = limbType_ == 4 ? u.x > 0.0f : u.x < 0.0f;
      if (lateral) {
        const float s = xn < 0.0f ? -e : e;
        const float x = ClampMagnitude(Blend(xn, s, Mathf::Clamp01(options_.LateralCurveWeight)) * Lt, Lt - 0.001f);
        u = RescaleAcross(Lt, u, x);
      }

      // Forward: push the forward component out, more or less strongly as the limb points up or
      // down (within 45 degrees of the horizontal).
      {
        const Vector3 n = Vector3(0.0f, u.y, u.z).normalized();
        float theta = Vector3::Angle(n, Vector3::forward);
        if (u.y < 0.0f) theta = -theta;
        const float c = Mathf::Clamp01((Mathf::Clamp(theta, -45.0f, 45.0f) + 45.0f) / 90.0f);
        const float wf = options_.ForwardWeightDown + (options_.ForwardWeightUp - options_.ForwardWeightDown) * c;
        const float k =
            Mathf::Clamp01(options_.ForwardPushDown + (options_.ForwardPushUp - options_.ForwardPushDown) * c);
        const float zn = u.z / Lt;
        const float r = Mathf::Clamp01(PushOut(std::fabs(zn), 1.0f + 3.0f * k));
        const float s = zn < 0.0f ? -r : r;
        const float z = ClampMagnitude(Blend(zn, s, Mathf::Clamp01(wf)) * Lt, Lt - 0.001f);
        const Vector3 w = RescaleAcross(Lt, Vector3(u.z, u.x, u.y), z);
        u = Vector3(w.y, w.z, w.x);
      }

      // Arm spread: turn the arm away from the body in the frontal plane; straight out to the side
      // stays, hanging along the body turns the most (45 degrees at a slope of 1).
      if (limbType_ == 4 || limbType_ == 5) {
        const bool up = u.y > 0.0f;
        const float a = up ? options_.ArmSpreadUp : options_.ArmSpreadDown;
        const Vector3 V = up ? Vector3::up : Vector3::down;
        const Vector3 S = limbType_ == 4 ? Vector3::left : Vector3::right;
        Vector3 F = limbType_ == 4 ? Vector3::back : Vector3::forward;
        if (up) F = -F;
        if (a > 0.0f) {
          const Vector3 un = u.normalized();
          const Vector3 nf = Vector3(un.x, un.y, 0.0f).normalized();
          const float phi = Vector3::Angle(nf, V);
          const float beta = 90.0f + (Vector3::Dot(nf, S) > 0.0f ? phi : -phi);
          const float gamma = 90.0f + std::atan2(a, 1.0f) * Mathf::Rad2Deg;
          const float delta = beta < 90.0f ? gamma * beta / 90.0f : gamma + (beta - 90.0f) * (180.0f - gamma) / 90.0f;
          const Vector3 r = Quaternion::Euler(F * (delta - beta)) * u;
          const Vector3 ns = Vector3(0.0f, un.y, un.z).normalized();
          const float t = Mathf::Clamp01(Vector3::Angle(ns, V) / 90.0f);
          u = r + (u - r) * t;
        }
      }
      wv = qDelta * u;
    }

    const float L = wv.magnitude();
    const Vector3 dirN = wv / (L + 0.00001f);
    lastDirection_ = dirN;
    const float length = Lt * (options_.ExtensionBlend + (1.0f - options_.ExtensionBlend) * L / Lt);
    position = tR + dirN * length;
  }

  if (options_.GroundBlend) {
    // Near the floor the end follows the source end's horizontal place relative to the pelvis.
    const float gx = targetRootFlat_.x + (sE.x - sourceRootFlat_.x) * heightRatio_;
    const float gz = targetRootFlat_.z + (sE.z - sourceRootFlat_.z) * heightRatio_;
    // A negative fade height from the data would divide by zero; it fades like a zero one.
    const float h = Mathf::Clamp01(position.y / (std::fmax(options_.GroundBlendHeight, 0.0f) + 0.00001f));
    position.x = position.x * h + gx * (1.0f - h);
    position.z = position.z * h + gz * (1.0f - h);
  }
  rotation = MatrixUtil::ExtractRotation(targetPose.GlobalRef(targetEndBone_));
}

void LimbSolveStateB::BlendToTransform(Vector3& position, Quaternion& rotation) const {
  if (!ready_ || !options_.Enabled || !options_.OverrideTarget) return;
  const engine::Transform& target = *options_.OverrideTarget;
  const Matrix4x4 M = target.localToWorldMatrix();
  const Quaternion q = target.rotation() * Quaternion::Euler(options_.OverrideEuler);
  const float w = Mathf::Clamp01(options_.OverrideWeight);
  position = position + (M.MultiplyPoint3x4(options_.OverrideOffset) - position) * w;
  rotation = Quaternion::Lerp(rotation, q, options_.OverrideWeight);
}

float LimbSolveStateB::GetFloorLift(Vector3 point) const {
  if (!ready_ || !options_.Enabled || options_.FloorMode != 1) return 0.0f;
  const float h = std::fmax(options_.FloorHeight, tipRestHeight_);
  return h > point.y ? h - point.y : 0.0f;
}

}  // namespace appweave
