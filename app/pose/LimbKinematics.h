#pragma once
// LimbKinematics: the small rotation functions of the first-generation limb set-up, finger rest
// correction, mirrored set-up stage and leg plant: aiming a bone about an axis into a plane, the
// twist part of a rotation, the bend plane of a finger, rotating a matrix about a parent-space
// axis, frame-to-frame rotation deltas, the same-length re-aim of a leg toward a point, and the
// arm's forearm twist alignment (both solver generations).
//
// Pure apart from the warnings AimFrame writes to the engine's log (thread-safe) and the pose
// AlignForearmTwist is given; any thread. Angles are degrees; directions need not be unit length
// unless a line says so.

#include "app/pose/PoseHierarchy.h"
#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Plane.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

class LimbKinematics {
 public:
  LimbKinematics() = delete;

  // The smallest twist about the axis a -> c that brings b into the plane through that axis whose
  // normal is d made perpendicular to the axis. Identity (with a warning) when the axis is shorter
  // than 1e-6 or d is parallel to it; identity without a warning when b lies on the axis. Of the two
  // possible angles the one of smaller magnitude wins, the one toward cross(axis, normal) on a tie.
  static engine::Quaternion AimFrame(engine::Vector3 a, engine::Vector3 b, engine::Vector3 c,
                                     engine::Vector3 d);
  // The twist part of q about axis (q's vector part projected on the unit axis, with q's w,
  // normalised). Identity for an axis shorter than 1e-6 or a zero result. q is not canonicalised.
  static engine::Quaternion TwistAbout(engine::Quaternion q, engine::Vector3 axis);
  // The plane through p0 whose normal is the finger's bend normal (PoseSolverKinematics::ChainNormal
  // of the four points, normalised).
  static engine::Plane PlaneThrough(engine::Vector3 p0, engine::Vector3 p1, engine::Vector3 p2,
                                    engine::Vector3 p3);
  // TRS(position of m, AngleAxis(angleDeg, axis) * rotation of m, lossy scale of m): the turn is
  // about an axis of m's parent space.
  static engine::Matrix4x4 RotateMatrix(const engine::Matrix4x4& m, float angleDeg,
                                        engine::Vector3 axis);
  // delta = inverse(previous) * current; then previous = current.
  static void StepDelta(engine::Quaternion& previous, engine::Quaternion& delta,
                        engine::Quaternion current);
  // A point at |v| from origin whose horizontal (x, z) position is target's, on the side of v's
  // y sign; direction = point - origin and rotation = FromToRotation(v, direction). False (all outs
  // neutral: zero vectors, identity) when v is (nearly) zero or target lies horizontally farther
  // than |v| (with 1e-6 of slack on the squares).
  static bool FromToDelta(engine::Vector3 origin, engine::Vector3 v, engine::Vector3 target,
                          engine::Vector3& direction, engine::Vector3& point,
                          engine::Quaternion& rotation);
  // Turns the forearm of pose about its own x axis toward the upper arm's orientation (the upper
  // arm's rotation swung so that its x axis lies along the forearm's) by weight (0 keeps it, 1
  // takes the upper arm's twist); its position and x axis stay. The hand's local is recomputed
  // against the new forearm, so its global stays. upper must be the forearm's parent and the
  // forearm the hand's, with forearm < hand; only bones forearm .. hand - 1 are written.
  static void AlignForearmTwist(PoseHierarchy& pose, int upper, int forearm, int hand, float weight);
};

}  // namespace appweave
