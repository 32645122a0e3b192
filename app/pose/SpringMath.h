#pragma once
// SpringMath: frame-rate-independent smoothing steps on float32, Vector3 and rotations.
//
// Families: approach steps (first-order damper), spring steps (critically damped toward a goal),
// decay steps (a spring toward zero / the identity) and offset blending (carry the jump between two
// signals and let it decay). Every step replaces e^-x by the rational approximation
// D(x) = 1 / (1 + x + 0.48 x^2 + 0.235 x^3), so a step costs a few multiplications and divisions.
// h is a half-life and dt a time step, both in seconds; a rotation's velocity is an angular
// velocity in radians per second. All state lives in the caller's in-out arguments: pure, any
// thread.
//
// Rotations handed to the rotation spring and offset steps are canonicalised to w >= 0 (q and -q
// are the same rotation), so their rotation vector is the short-way displacement to damp away.

#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

class SpringMath {
 public:
  SpringMath() = delete;

  static constexpr float Ln2 = 0.6931472f;
  static constexpr float Pi = 3.1415927f;

  // 4 ln 2 / (h + eps), and the same expression the other way round.
  static float HalfLifeToDamping(float halfLife, float eps);
  static float DampingToHalfLife(float damping, float eps);
  // (2 pi f)^2 and sqrt(k) / (2 pi) (NaN for a negative k).
  static float FrequencyToStiffness(float frequency);
  static float StiffnessToFrequency(float stiffness);

  // Approach steps: t = 1 - D(ln 2 dt / (h + eps)) of the remaining distance.
  static float ApproachFloat(float x, float goal, float halfLife, float dt,
                             float eps);  // t unclamped
  static engine::Vector3 ApproachVector(engine::Vector3 x, engine::Vector3 goal, float halfLife,
                                        float dt, float eps);  // t clamped to [0, 1]
  static engine::Quaternion ApproachRotation(engine::Quaternion x, engine::Quaternion goal,
                                             float halfLife, float dt, float eps);
  static float ApproachAmountFloat(float goal, float halfLife, float dt, float eps);
  static engine::Vector3 ApproachAmountVector(engine::Vector3 goal, float halfLife, float dt,
                                              float eps);
  static engine::Quaternion ApproachAmountRotation(engine::Quaternion goal, float halfLife,
                                                   float dt, float eps);

  // Critically damped springs toward goal (damping rate 2 ln 2 / (h + 1e-5)).
  static void DampFloat(float& value, float& velocity, float goal, float halfLife, float dt);
  static void DampVector(engine::Vector3& value, engine::Vector3& velocity, engine::Vector3 goal,
                         float halfLife, float dt);
  static void DampRotation(engine::Quaternion& rotation, engine::Vector3& angularVelocity,
                           engine::Quaternion goal, float halfLife, float dt);

  // Springs toward zero (the identity rotation).
  static void DecayFloat(float& value, float& velocity, float halfLife, float dt);
  static void DecayVector(engine::Vector3& value, engine::Vector3& velocity, float halfLife,
                          float dt);
  static void DecayRotation(engine::Quaternion& rotation, engine::Vector3& angularVelocity,
                            float halfLife, float dt);

  // Offset blending: when the followed signal switches from source to destination, AddDelta folds
  // the jump into the offset (destination + offset == the old source output); every frame after
  // that DampVectorAndAdd decays the offset and adds it to the destination signal.
  static void AddDelta(engine::Vector3& offsetPosition, engine::Vector3& offsetVelocity,
                       engine::Vector3 sourcePosition, engine::Vector3 sourceVelocity,
                       engine::Vector3 destinationPosition, engine::Vector3 destinationVelocity);
  static void DampVectorAndAdd(engine::Vector3& outPosition, engine::Vector3& outVelocity,
                               engine::Vector3& offsetPosition, engine::Vector3& offsetVelocity,
                               engine::Vector3 inputPosition, engine::Vector3 inputVelocity,
                               float halfLife, float dt);
  static void AddRotationDelta(engine::Quaternion& offsetRotation, engine::Vector3& offsetVelocity,
                               engine::Quaternion sourceRotation, engine::Vector3 sourceVelocity,
                               engine::Quaternion destinationRotation,
                               engine::Vector3 destinationVelocity);
  static void DampRotationAndAdd(engine::Quaternion& outRotation, engine::Vector3& outVelocity,
                                 engine::Quaternion& offsetRotation,
                                 engine::Vector3& offsetVelocity, engine::Quaternion inputRotation,
                                 engine::Vector3 inputVelocity, float halfLife, float dt);

  // (|x|, |y|, |z|, |w|).
  static engine::Quaternion AbsComponents(engine::Quaternion q);
  // q, or -q when w < 0: the same rotation with w >= 0.
  static engine::Quaternion Canonical(engine::Quaternion q);
  static engine::Quaternion InverseRotation(engine::Quaternion q);
  static engine::Quaternion MultiplyRotations(engine::Quaternion a, engine::Quaternion b);
  static engine::Vector3 RotateVector(engine::Quaternion q, engine::Vector3 v);
  // Axis times angle in radians (from the engine's ToAngleAxis).
  static engine::Vector3 ToRotationVector(engine::Quaternion q);
  // The identity below a length of 1e-8, else AngleAxis(|v| in degrees, v / |v|).
  static engine::Quaternion FromRotationVector(engine::Vector3 v);

  // D(x), the decay factor every step uses in place of e^-x.
  static float Decay(float x) { return 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x); }
};

}  // namespace appweave
