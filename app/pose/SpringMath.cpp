/*
 * Moves values, vectors and rotations toward a goal, or offsets toward zero, at a pace given as a
 * half-life. The Approach functions blend by a fraction and need no velocity; the Damp and Decay
 * functions share one spring step and carry a velocity. The functions keep no state, so the caller
 * holds value and velocity between steps. For a switch of motion source, the AddDelta functions
 * store the jump in an offset, which the AndAdd functions then fade out on top of the new input.
 */
#include "app/pose/SpringMath.h"

#include <cmath>

#include "platform/engine/math/Mathf.h"

namespace appweave {

namespace {

using engine::Quaternion;
using engine::Vector3;

// The damping rate of the spring and decay steps: HalfLifeToDamping(h, 1e-5) / 2.
float SpringRate(float halfLife) {
  // Works out as 2 Ln2 / (halfLife + 1e-5): a half-life of 0.2 gives about 6.93. The small term
  // keeps a half-life of zero from dividing by zero.
  return SpringMath::HalfLifeToDamping(halfLife, 0.00001f) / 2.0f;
}

// When dt equals the half-life and eps is negligible, Decay receives Ln2, the point where an
// exponential has fallen to one half.
float ApproachFraction(float halfLife, float dt, float eps) {
  return 1.0f - SpringMath::Decay(SpringMath::Ln2 * dt / (halfLife + eps));
}

// One spring step on a displacement j0 from its goal (the goal itself is added by the caller).
struct SpringStep {
  float e;
  float y;
  float dt;
  template <class T>
  void Apply(T& displacement, T& velocity) const {
    // Closed form of a critically damped spring, so it is not a small-step approximation.
    // Displacement 1, velocity 0, y 2 and dt 0.5 give j1 = 2, then displacement 2e and velocity
    // -2e. j1 must be taken before the displacement is overwritten.
    const T j1 = velocity + displacement * y;
    displacement = (displacement + j1 * dt) * e;
    velocity = (velocity - j1 * y * dt) * e;
  }
};

SpringStep MakeStep(float halfLife, float dt) {
  const float y = SpringRate(halfLife);
  return {SpringMath::Decay(y * dt), y, dt};
}

}  // namespace

float SpringMath::HalfLifeToDamping(float halfLife, float eps) {
  return 4.0f * Ln2 / (halfLife + eps);
}
float SpringMath::DampingToHalfLife(float damping, float eps) {
  return 4.0f * Ln2 / (damping + eps);
}
float SpringMath::FrequencyToStiffness(float frequency) {
  const float w = 2.0f * Pi * frequency;
  return w * w;
}
// The stiffness must not be negative, or the root is NaN.
float SpringMath::StiffnessToFrequency(float stiffness) {
  return std::sqrt(stiffness) / (2.0f * Pi);
}

float SpringMath::ApproachFloat(float x, float goal, float halfLife, float dt, float eps) {
  const float t = ApproachFraction(halfLife, dt, eps);
  return (1.0f - t) * x + t * goal;
}
Vector3 SpringMath::ApproachVector(Vector3 x, Vector3 goal, float halfLife, float dt, float eps) {
  return Vector3::Lerp(x, goal, ApproachFraction(halfLife, dt, eps));
}
Quaternion SpringMath::ApproachRotation(Quaternion x, Quaternion goal, float halfLife, float dt,
                                        float eps) {
  return Quaternion::SlerpUnclamped(x, goal, ApproachFraction(halfLife, dt, eps));
}
// The part of the way to cover in this step when goal is the remaining difference, as if
// approaching from zero.
float SpringMath::ApproachAmountFloat(float goal, float halfLife, float dt, float eps) {
  return goal * ApproachFraction(halfLife, dt, eps);
}
Vector3 SpringMath::ApproachAmountVector(Vector3 goal, float halfLife, float dt, float eps) {
  return goal * ApproachFraction(halfLife, dt, eps);
}
Quaternion SpringMath::ApproachAmountRotation(Quaternion goal, float halfLife, float dt,
                                              float eps) {
  return Quaternion::SlerpUnclamped(Quaternion::identity, goal,
                                    ApproachFraction(halfLife, dt, eps));
}

// The spring acts on the distance to the goal, and the velocity is measured against a goal at
// rest, so a moving goal is followed with a lag.
void SpringMath::DampFloat(float& value, float& velocity, float goal, float halfLife, float dt) {
  float displacement = value - goal;
  MakeStep(halfLife, dt).Apply(displacement, velocity);
  value = displacement + goal;
}

void SpringMath::DampVector(Vector3& value, Vector3& velocity, Vector3 goal, float halfLife,
                            float dt) {
  // The step depends on half-life and dt alone, so one serves all three axes.
  const SpringStep step = MakeStep(halfLife, dt);
  for (int i = 0; i < 3; ++i) {
    float displacement = value[i] - goal[i];
    step.Apply(displacement, velocity[i]);
    value[i] = displacement + goal[i];
  }
}

void SpringMath::DampRotation(Quaternion& rotation, Vector3& angularVelocity, Quaternion goal,
                              float halfLife, float dt) {
  // Canonical picks the shorter way round: a difference of 270 degrees is handled as 90 degrees
  // the other way. The difference stands to the left of the goal, so it must be multiplied back on
  // the left below.
  Vector3 displacement = ToRotationVector(Canonical(rotation * Quaternion::Inverse(goal)));
  MakeStep(halfLife, dt).Apply(displacement, angularVelocity);
  rotation = FromRotationVector(displacement) * goal;
}

void SpringMath::DecayFloat(float& value, float& velocity, float halfLife, float dt) {
  MakeStep(halfLife, dt).Apply(value, velocity);
}

void SpringMath::DecayVector(Vector3& value, Vector3& velocity, float halfLife, float dt) {
  MakeStep(halfLife, dt).Apply(value, velocity);
}

void SpringMath::DecayRotation(Quaternion& rotation, Vector3& angularVelocity, float halfLife,
                               float dt) {
  // Taken without Canonical, so the offset should come with w not negative, as AddRotationDelta
  // leaves it.
  Vector3 displacement = ToRotationVector(rotation);
  MakeStep(halfLife, dt).Apply(displacement, angularVelocity);
  rotation = FromRotationVector(displacement);
}

void SpringMath::AddDelta(Vector3& offsetPosition, Vector3& offsetVelocity, Vector3 sourcePosition,
                          Vector3 sourceVelocity, Vector3 destinationPosition,
                          Vector3 destinationVelocity) {
  // Keeps the sum of motion and offset unbroken across the switch: with offset 0, source 5 and
  // destination 3 the offset becomes 2, and 3 + 2 is still 5. Call it once per switch.
  offsetPosition = (offsetPosition + sourcePosition) - destinationPosition;
  offsetVelocity = (offsetVelocity + sourceVelocity) - destinationVelocity;
}

void SpringMath::DampVectorAndAdd(Vector3& outPosition, Vector3& outVelocity,
                                  Vector3& offsetPosition, Vector3& offsetVelocity,
                                  Vector3 inputPosition, Vector3 inputVelocity, float halfLife,
                                  float dt) {
  // Only the offset is smoothed; the input passes through without lag.
  DecayVector(offsetPosition, offsetVelocity, halfLife, dt);
  outPosition = inputPosition + offsetPosition;
  outVelocity = inputVelocity + offsetVelocity;
}

void SpringMath::AddRotationDelta(Quaternion& offsetRotation, Vector3& offsetVelocity,
                                  Quaternion sourceRotation, Vector3 sourceVelocity,
                                  Quaternion destinationRotation, Vector3 destinationVelocity) {
  offsetRotation =
      Canonical((offsetRotation * sourceRotation) * Quaternion::Inverse(destinationRotation));
  offsetVelocity = (offsetVelocity + sourceVelocity) - destinationVelocity;
}

void SpringMath::DampRotationAndAdd(Quaternion& outRotation, Vector3& outVelocity,
                                    Quaternion& offsetRotation, Vector3& offsetVelocity,
                                    Quaternion inputRotation, Vector3 inputVelocity, float halfLife,
                                    float dt) {
  DecayRotation(offsetRotation, offsetVelocity, halfLife, dt);
  outRotation = offsetRotation * inputRotation;
  // The offset rotation is applied after the input's, so the input's angular velocity has to be
  // turned by it before the two are added.
  outVelocity = (offsetRotation * inputVelocity) + offsetVelocity;
}

Quaternion SpringMath::AbsComponents(Quaternion q) {
  return {std::fabs(q.x), std::fabs(q.y), std::fabs(q.z), std::fabs(q.w)};
}

Quaternion SpringMath::Canonical(Quaternion q) {
  // q and -q are the same rotation; the form with w not negative has an angle of at most 180
  // degrees.
  return q.w < 0.0f ? Quaternion(-q.x, -q.y, -q.z, -q.w) : q;
}

Quaternion SpringMath::InverseRotation(Quaternion q) { return Quaternion::Inverse(q); }
Quaternion SpringMath::MultiplyRotations(Quaternion a, Quaternion b) { return a * b; }
Vector3 SpringMath::RotateVector(Quaternion q, Vector3 v) { return q * v; }

Vector3 SpringMath::ToRotationVector(Quaternion q) {
  float angle = 0.0f;
  Vector3 axis;
  q.ToAngleAxis(angle, axis);
  // Degrees to radians: the vector's length is the angle, so 90 degrees about y gives (0, 1.5708,
  // 0).
  return axis * (angle * 0.017453292f);
}

Quaternion SpringMath::FromRotationVector(Vector3 v) {
  const float length = v.magnitude();
  // Guards the division by length below; so small a turn counts as none.
  if (length < 0.00000001f) return Quaternion::identity;
  return Quaternion::AngleAxis(length * 57.29578f, v / length);
}

}  // namespace appweave
