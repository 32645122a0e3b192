// `ChainIkJoint`: one joint of a ChainIkSolver's tree: the transform it turns, its captured rest
// pose, an optional hinge (about the rest's local x, y or z) or cone limit measured against the
// rest rotation, its depth for the weighting, and the child joints and targets it serves.
// Main thread only (it reads and writes its transform).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

// 0 none, 1-3 hinge about the rest's local x, y, z, 4 cone; any other value limits nothing.
enum class JointLimitType : int32_t { None = 0, HingeX = 1, HingeY = 2, HingeZ = 3, Cone = 4 };

class ChainIkJoint {
 public:
  int32_t index = 0;
  bool enabled = true;  // disabled joints are not turned, not reset and not listed
  engine::Ref<engine::Transform> transform;
  float depth = 1.0f;  // 1 at the root; +1 per step where the joint and its parent are enabled
  std::vector<int32_t> children;
  std::vector<int32_t> targetIndices;
  engine::Vector3 restLocalPosition;
  engine::Quaternion restLocalRotation;

  JointLimitType limitType() const { return limitType_; }
  // A different type resets both angles to 0.
  void SetLimitType(JointLimitType type);
  float minAngle() const { return minAngle_; }  // degrees, in [-180, 0]
  void SetMinAngle(float degrees);
  float maxAngle() const { return maxAngle_; }  // degrees, in [0, 180]; the cone's angle
  void SetMaxAngle(float degrees);

  // Rest = the transform's current local position and rotation.
  void CaptureRest();
  // Keeps the local rotation within the limit: a hinge's angle is clamped to [min, max] (or
  // wrapped into it with wrap), a cone's deviation is cut to max by a slerp from the rest.
  void ApplyLimit(bool wrap);
  // The present deviation from the rest rotation, degrees: the signed hinge angle or the cone
  // angle. A joint without a limit logs an information message and gives 0.
  float CurrentLimitAngle() const;

 private:
  // The hinge angle of local rotation L against the rest, degrees, for types 1-3.
  float HingeAngle(engine::Quaternion local) const;

  JointLimitType limitType_ = JointLimitType::None;
  float minAngle_ = 0.0f;
  float maxAngle_ = 0.0f;
};

}  // namespace appweave
