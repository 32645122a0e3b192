/*
 * Measures and limits how far one joint's transform has turned from its captured rest rotation.
 * CaptureRest stores the reference pose, the setters keep the allowed range around it, and
 * ApplyLimit reads the present local rotation and writes back one inside the range. All angles are
 * in degrees and in the parent's space, so a caller that sets a world rotation calls ApplyLimit
 * afterwards.
 */
#include "app/avatar/ChainIkJoint.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/base/Debug.h"
#include "platform/engine/math/Mathf.h"

namespace appweave {

using engine::Quaternion;
using engine::Vector3;

namespace {

constexpr float kSameRotationDot = 0.999999f;

// The angle between two rotations, degrees; 0 when they are the same rotation.
float ConeAngle(Quaternion a, Quaternion b) {
  // A quaternion and its negative are the same rotation, so the sign of the dot product is
  // dropped. Angles under about 0.16 degrees pass the threshold and read as 0.
  const float dot = std::fabs(Quaternion::Dot(a, b));
  if (dot > kSameRotationDot) return 0.0f;
  return 2.0f * std::acos(std::min(dot, 1.0f)) * engine::Mathf::Rad2Deg;
}

struct HingeAxes {
  Vector3 reference;  // the rest's axis the angle is measured from
  Vector3 measured;   // the same axis of the rotation being measured
  Vector3 hinge;      // the rest's axis the hinge turns about
};

// The measured axis is perpendicular to the hinge; an axis along the hinge would not move as the
// joint turns. Callers test IsHinge first, so the default case serves HingeZ.
HingeAxes AxesOf(JointLimitType type, Quaternion rest, Quaternion local) {
  switch (type) {
    case JointLimitType::HingeX:
      return {rest * Vector3::forward, local * Vector3::forward, rest * Vector3::right};
    case JointLimitType::HingeY:
      return {rest * Vector3::right, local * Vector3::right, rest * Vector3::up};
    default:
      return {rest * Vector3::up, local * Vector3::up, rest * Vector3::forward};
  }
}

Vector3 UnitAxis(JointLimitType type) {
  return type == JointLimitType::HingeX ? Vector3::right : type == JointLimitType::HingeY ? Vector3::up : Vector3::forward;
}

bool IsHinge(JointLimitType type) {
  return type == JointLimitType::HingeX || type == JointLimitType::HingeY || type == JointLimitType::HingeZ;
}

}  // namespace

void ChainIkJoint::SetLimitType(JointLimitType type) {
  // Set the type before the angles, because a change discards them. A hinge or cone left at 0 and
  // 0 holds the joint at its rest.
  if (type != limitType_) {
    minAngle_ = 0.0f;
    maxAngle_ = 0.0f;
  }
  limitType_ = type;
}

// The minimum is never positive and the maximum never negative, so the rest angle 0 is inside
// every range.
void ChainIkJoint::SetMinAngle(float degrees) { minAngle_ = std::clamp(degrees, -180.0f, 0.0f); }

void ChainIkJoint::SetMaxAngle(float degrees) { maxAngle_ = std::clamp(degrees, 0.0f, 180.0f); }

void ChainIkJoint::CaptureRest() {
  restLocalPosition = transform->localPosition();
  restLocalRotation = transform->localRotation();
}

float ChainIkJoint::HingeAngle(Quaternion local) const {
  const HingeAxes axes = AxesOf(limitType_, restLocalRotation, local);
  // Projecting onto the hinge's plane removes any tilt off the hinge, leaving only the turn about
  // it.
  const Vector3 projected = Vector3::ProjectOnPlane(axes.measured, axes.hinge);
  return Vector3::SignedAngle(axes.reference, projected, axes.hinge);
}

void ChainIkJoint::ApplyLimit(bool wrap) {
  const Quaternion local = transform->localRotation();
  if (IsHinge(limitType_)) {
    const float a = HingeAngle(local);
    float limited = std::clamp(a, minAngle_, maxAngle_);
    if (wrap) {
      const float range = maxAngle_ - minAngle_;
      if (range > 0.0f) {
        // With limits -30 and 60 and an angle of 100, the offset 130 loses one range of 90,
        // leaving 40, so the result is 10. Clamping would give 60.
        const float r = (a - minAngle_) - std::floor((a - minAngle_) / range) * range;
        limited = minAngle_ + std::clamp(r, 0.0f, range);
      } else {
        limited = minAngle_;
      }
    }
    // The rotation is rebuilt from the rest and one angle, which also discards any turn about the
    // other axes.
    transform->SetLocalRotation(restLocalRotation * Quaternion::AngleAxis(limited, UnitAxis(limitType_)));
  } else if (limitType_ == JointLimitType::Cone) {
    if (maxAngle_ == 0.0f) {
      transform->SetLocalRotation(restLocalRotation);
      return;
    }
    const float theta = ConeAngle(local, restLocalRotation);
    // A deviation of 80 with a maximum of 20 slerps a quarter of the way from the rest. The
    // maximum is above 0 here, so theta is too and the division is defined.
    if (theta > maxAngle_) transform->SetLocalRotation(Quaternion::Slerp(restLocalRotation, local, maxAngle_ / theta));
  }
}

float ChainIkJoint::CurrentLimitAngle() const {
  const Quaternion local = transform->localRotation();
  if (IsHinge(limitType_)) {
    if (std::fabs(Quaternion::Dot(local, restLocalRotation)) > kSameRotationDot) return 0.0f;
    return HingeAngle(local);
  }
  if (limitType_ == JointLimitType::Cone) return ConeAngle(local, restLocalRotation);
  engine::Debug::Log("chain IK: joint '" + transform->name() + "' has no limit to measure");
  return 0.0f;
}

}  // namespace appweave
