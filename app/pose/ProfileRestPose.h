#pragma once
// The rest pose of a bound rig profile as this library's PoseHierarchy. The rig binding creates its
// rest poses through the pose-kinematics seam, which this library fills, so a bound profile's rest
// pose is a PoseHierarchy; the limb solvers read it without a virtual call per bone.

#include "app/avatar/RigProfileBase.h"
#include "app/foundation/Errors.h"
#include "app/pose/PoseHierarchy.h"

namespace appweave {

// Throws InvalidOperationError when the profile has no rest pose or one made by another factory.
inline const PoseHierarchy& ProfileRestPose(const RigProfileBase& profile) {
  const auto* pose = dynamic_cast<const PoseHierarchy*>(profile.RestPose().get());
  if (pose == nullptr) {
    throw InvalidOperationError("rig profile has no rest pose made by the pose kinematics library");
  }
  return *pose;
}

}  // namespace appweave
