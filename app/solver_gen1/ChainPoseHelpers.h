// `ChainPoseHelpers`: in which plane does a four-joint chain bend? Stateless geometry over the
// positions of a root, two inner joints and an end (a limb's upper, middle and lower joint and
// its tip, or a finger's three joints and its fingertip), shared by both solver generations: the
// limb records rebuild fingers as planar chains with it, and the limb chain pose applier calls it
// on every pose it applies.
//
// All positions are in one common space (normally world space, metres). To normalise means the
// engine's rule: divide by the magnitude when it is greater than 1e-5, else the zero vector.
// Nothing is stored between calls; any thread (the warnings go through the engine's thread-safe
// log).
#pragma once

#include "platform/engine/math/Plane.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

class ChainPoseHelpers {
 public:
  ChainPoseHelpers() = delete;

  // The unit normal of the plane that contains the root-to-end axis and fits the two inner joints
  // best in the least-squares sense (the direction across the axis in which the inner joints,
  // taken relative to the root, spread least). Its sign follows the eigenvector rule of
  // SmallestEigenvector; a caller that needs a consistent side orients it itself.
  // - root and end closer than 1e-6: logs a warning on every such call and returns Vector3.up;
  // - inner joints on the axis (a straight chain): the first axis of the plane perpendicular to
  //   the chain axis, Cross(axis, up), or Cross(axis, right) for a vertical axis.
  static engine::Vector3 ComputeBendNormal(engine::Vector3 root, engine::Vector3 inner1,
                                           engine::Vector3 inner2, engine::Vector3 end);

  // The bend plane through the root: normal ComputeBendNormal(...) normalised once more,
  // distance -(normal . root). A degenerate axis gives the horizontal plane through the root.
  static engine::Plane ComputeBendPlane(engine::Vector3 root, engine::Vector3 inner1,
                                        engine::Vector3 inner2, engine::Vector3 end);

  // The unit eigenvector of the smaller eigenvalue of the symmetric matrix
  // [[sxx, sxy], [sxy, syy]]; a diagonal matrix gives (1, 0) when sxx <= syy, else (0, 1). The
  // zero vector only when the computed vector normalises to zero.
  static engine::Vector2 SmallestEigenvector(float sxx, float sxy, float syy);
};

}  // namespace appweave
