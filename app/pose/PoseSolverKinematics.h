#pragma once
// PoseSolverKinematics: small rotation and chain-plane functions shared by the limb set-up, the
// finger rest correction and the limb solve: a swing-twist decomposition on normalised rotations
// with w >= 0, an ease-out curve, an in-place rotation of a list of rotations, and the plane
// geometry of a finger chain. Pure (apart from warnings to the engine's log); any thread.

#include <span>
#include <string_view>

#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

class PoseSolverKinematics {
 public:
  PoseSolverKinematics() = delete;

  // Warnings logged for degenerate chains (shared with the limb set-up's frame aiming).
  static constexpr std::string_view kChainAxisTooShort =
      "Chain axis is too short to define a plane";
  static constexpr std::string_view kAimAxisTooShort =
      "Aim axis is too short; point left unchanged";
  static constexpr std::string_view kAimDirectionParallel =
      "Aim direction is parallel to the axis; point left unchanged";

  // The twist of q about axis, canonical: q normalised and flipped to w >= 0 first, so the result
  // has w >= 0 (an angle in [0, 180] about axis or -axis). Identity for a zero axis or no twist.
  static engine::Quaternion NormalizedTwistAbout(engine::Quaternion q, engine::Vector3 axis);
  // q * inverse(twist), normalised (identity when degenerate).
  static engine::Quaternion SwingAbout(engine::Quaternion q, engine::Vector3 axis);
  // 1 - (1 - x)^3, unclamped.
  static float EaseOutCubic(float x);
  // Every element = q * element.
  static void PremultiplyAll(std::span<engine::Quaternion> rotations, engine::Quaternion q);
  // Unit normal of the plane through the axis p0 -> p3 that best fits p1 and p2 (the direction in
  // which they deviate least from the axis); (0, 1, 0) with a warning for a zero axis.
  static engine::Vector3 ChainNormal(engine::Vector3 p0, engine::Vector3 p1, engine::Vector3 p2,
                                     engine::Vector3 p3);
  // Unit eigenvector of the smaller eigenvalue of [[xx, xy], [xy, yy]].
  static engine::Vector2 MinorEigenvector(float xx, float xy, float yy);
  // p1 turned about the axis p0 -> p2 into the plane through the axis whose normal is direction's
  // part perpendicular to the axis, keeping its distance from the axis; the side nearer p1 wins.
  static engine::Vector3 AimPoint(engine::Vector3 p0, engine::Vector3 p1, engine::Vector3 p2,
                                  engine::Vector3 direction);
};

}  // namespace appweave
