#pragma once
// Turns one bone (the effector, a head for instance) toward a target through a chain IK solve,
// with a weight that fades out as the target gets far away on the floor (maxDistance), far off
// to the side of the reference's forward direction (maxAngle) or above the effector (1 metre
// gives 0); the weight blends the effector's current rotation toward the full aim. It also
// reports the horizontal and vertical angles from the reference to the target, and while the
// application is not playing it draws the reach (a translucent disc of radius maxDistance) on
// the floor under the reference. Nothing else in the studio calls it.
//
// Engine messages: LateUpdate aims (when aimEnabled and a target is set), after the frame's
// pose; OnRenderObject draws the reach disc. Axis indices: 0 +X, 1 +Y, 2 +Z, 3 -X, 4 -Y, 5 -Z.
// A missing chain root, effector or reference leaves the bone alone. Main thread only.

#include <cstdint>
#include <memory>

#include "app/avatar/ChainIkSolver.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

class AimConstraint : public engine::MonoBehaviour {
 public:
  bool aimEnabled = true;
  bool showReachDisc = true;
  float maxDistance = 1.0f;
  float maxAngle = 90.0f;
  float falloffExponent = 2.0f;
  int32_t forwardAxis = 2;
  int32_t upAxis = 1;
  bool keepUpright = false;
  float heightFalloffExponent = 2.0f;
  engine::Ref<engine::Transform> reference;
  engine::Ref<engine::Transform> chainRoot;
  engine::Ref<engine::Transform> effector;
  engine::Ref<engine::Transform> target;
  // Made on the first aim (25 iterations) and kept.
  std::shared_ptr<ChainIkSolver> solver;
  bool solverReady = false;

  // Aims at the target now, whatever aimEnabled says.
  void AimNow();
  // Aims the effector at point with the weight of the reference, the point and the target.
  void Aim(engine::Vector3 point);
  // Degrees about the world up from the reference's forward to the target, both on the floor.
  float GetHorizontalAngle() const;
  // Degrees about the world right from level to the target as seen from the effector; negative
  // when the target is above it.
  float GetVerticalAngle() const;

 protected:
  void LateUpdate() override;
  void OnRenderObject() override;
  // The disc follows the reference's transform (the scene's) and the settings stamped here.
  bool RenderObjectStamp(std::uint64_t& stamp) const override;
};

}  // namespace appweave
