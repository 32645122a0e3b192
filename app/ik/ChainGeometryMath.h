// `ChainGeometryMath`: the rotation and axis functions of the hand pose fit, shared by the hand
// chain model and the finger and thumb fits: quaternion conjugates and rotation vectors in degrees,
// the signed angle of a joint about a hinge axis, the split of a finger root rotation into flexion,
// spread and twist and its inverse, bend axes, the clamped first guesses of the joints, and the
// builders of the chain lists.
//
// Conventions: angles in degrees (to radians by 0.017453292, back by 57.29578), all arithmetic in
// 32-bit floats. Quaternions are (x, y, z, w); a * b applies b first (in a's frame); q * v rotates v;
// a joint's rotation relative to its rest rotation is r = conj(rest) * q, so q = rest * r.
// "Normalised with fallback F": divided by the length when the squared length is at least 1e-12,
// else F. Pure functions, any thread.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "app/ik/ChainGeometryParams.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

class ChainGeometryMath {
 public:
  ChainGeometryMath() = delete;

  // The forward axis (0, 0, 1) that bend axes start from.
  static constexpr engine::Vector3 Forward{0.0f, 0.0f, 1.0f};

  static engine::Quaternion Conjugate(engine::Quaternion q) { return {-q.x, -q.y, -q.z, q.w}; }
  // -q when q.w < 0, else q (the same rotation with a non-negative w).
  static engine::Quaternion Canonical(engine::Quaternion q);
  // (axis sin h, cos h), h = angle / 2 in radians; the axis is used as given (not normalised).
  static engine::Quaternion AngleAxis(engine::Vector3 axis, float angleDeg);
  // Rotation vector in degrees (axis times angle) of q made canonical; zero for |xyz|^2 < 1e-12.
  static engine::Vector3 ToRotationVector(engine::Quaternion q);
  // The rotation of a rotation vector in degrees; the identity below a length of 1e-6.
  static engine::Quaternion FromRotationVector(engine::Vector3 v);
  // The part of q that turns about the unit axis: (axis (q.xyz . axis), q.w) normalised; the
  // identity when that is shorter than 1e-6.
  static engine::Quaternion TwistAbout(engine::Quaternion q, engine::Vector3 axis);
  // 2 atan2(s (q.xyz . axis), s q.w) in degrees with s the sign of q.w (q not normalised).
  static float TwistAngle(engine::Quaternion q, engine::Vector3 axis);
  // Signed angle in [-180, 180] of q relative to rest about the unit axis.
  static float HingeAngle(engine::Quaternion q, engine::Quaternion rest, engine::Vector3 axis);
  // HingeAngle about ForwardPerpendicular(v).
  static float HingeAngleForward(engine::Quaternion q, engine::Quaternion rest, engine::Vector3 v);

  // cross(a, b) normalised with fallback b.
  static engine::Vector3 NormalizedCross(engine::Vector3 a, engine::Vector3 b);
  // v without its component along the unit n, normalised with fallback v.
  static engine::Vector3 RejectNormalized(engine::Vector3 v, engine::Vector3 n);
  // Forward made perpendicular to the unit v, normalised with fallback Forward.
  static engine::Vector3 ForwardPerpendicular(engine::Vector3 v);
  // The bend axis of a joint with unit segment direction d in a chain with unit direction c:
  // ForwardPerpendicular(c) made perpendicular to d (falling back to ForwardPerpendicular(c)).
  static engine::Vector3 BendAxis(engine::Vector3 d, engine::Vector3 c);
  // (0, -sin a, cos a) with a the angle in radians: the normal of the thumb's bend plane.
  static engine::Vector3 PlaneNormal(float angleDeg);
  static float MirrorSign(bool mirror, float x) { return mirror ? -x : x; }
  // min = lo, max = hi; mirrored, min = -hi and max = -lo.
  static void SetLimits(bool mirror, float& min, float& max, float lo, float hi);

  // Flexion (about BendAxis(d, c)), spread (about d x that axis) and twist (about d) of a finger
  // root rotation q relative to rest; swing first, twist last.
  struct RootAngles {
    float Flexion = 0.0f;
    float Spread = 0.0f;
    float Twist = 0.0f;
  };
  static RootAngles DecomposeRoot(engine::Quaternion q, engine::Quaternion rest, engine::Vector3 d,
                                  engine::Vector3 c);
  // rest * FromRotationVector(k flexion + p spread) * AngleAxis(d, twist), p = NormalizedCross(d, k).
  static engine::Quaternion ComposeRoot(engine::Quaternion rest, engine::Vector3 d, engine::Vector3 k, float flexion,
                                        float spread, float twist);
  // q with its twist clamped to +-TwistLimit and its flexion to the proximal limits (mirrored for
  // the right hand); q itself, bit for bit, when neither clamp changed anything. Spread is kept.
  static engine::Quaternion FingerRootGuess(const ChainGeometryParams& params, bool mirror, engine::Quaternion q,
                                            engine::Quaternion rest, engine::Vector3 d, engine::Vector3 c);
  // Pure hinge rotations of the middle and distal bones about ForwardPerpendicular of their chain
  // directions, with the hinge angles clamped to the middle and distal limits (mirrored for the
  // right hand); the off-axis part of the incoming rotations is dropped.
  struct ChildGuesses {
    engine::Quaternion Middle;
    engine::Quaternion Distal;
  };
  static ChildGuesses FingerChildGuesses(const ChainGeometryParams& params, bool mirror, engine::Quaternion qm,
                                         engine::Quaternion restm, engine::Vector3 cm, engine::Quaternion qd,
                                         engine::Quaternion restd, engine::Vector3 cd);
  // rest * AngleAxis(k, a), a = HingeAngle(q, rest, k) clamped to [min, max] (in the mirrored sense
  // when mirror is set).
  static engine::Quaternion ClampHinge(bool mirror, engine::Quaternion q, engine::Quaternion rest, engine::Vector3 k,
                                       float min, float max);
  // The same about the plane normal n made perpendicular to the unit bone direction d (falling
  // back to n); never mirrored.
  static engine::Quaternion ClampHingeInPlane(engine::Quaternion q, engine::Quaternion rest, engine::Vector3 d,
                                              engine::Vector3 n, float min, float max);

  // Clears roots and children, then for k = 3, 6, 9, ... while k + 2 < bones.size(): root bones[k],
  // children bones[k + 1], bones[k + 2]. A 15-entry finger list gives index to little finger.
  static void AddFingerChains(std::span<const int32_t> bones, std::vector<int32_t>& roots,
                              std::vector<int32_t>& children);
  // Clears both lists; with three entries or more, root bones[0], children bones[1], bones[2].
  static void AddThumbChain(std::span<const int32_t> bones, std::vector<int32_t>& roots,
                            std::vector<int32_t>& children);

  // v / |v| when |v|^2 >= 1e-12, else fallback.
  static engine::Vector3 NormalizeOr(engine::Vector3 v, engine::Vector3 fallback);
  // The angle clamped to [lo, hi]: below lo gives lo, above hi gives hi, anything else (NaN too)
  // passes.
  static float ClampAngle(float angle, float lo, float hi) { return angle < lo ? lo : (angle > hi ? hi : angle); }
};

}  // namespace appweave
