// What pose application and the avatar preview use of the IK library: the per-avatar IK rig that
// a SkeletonPose holds, and the two-value preview options record.
//
// The IK library implements IIkRig and installs an IIkRigFactory in IkRigSeam at start-up.
// Main thread only.
#pragma once

#include <array>
#include <memory>
#include <span>
#include <vector>

#include "app/avatar/seams/SeamRegistry.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

class BoneHandle;  // app/avatar/BoneHandle.h

// Two preview values, in declaration order; a take's editor page creates the record when missing.
struct IkRigOptions {
  float first = 0.0f;
  float second = 0.0f;
};

// The IK rig of one avatar. Runs over the 25 bones of SkeletonDefinition::Body25.
class IIkRig {
 public:
  virtual ~IIkRig() = default;
  // Takes the pose's positions for bones 0 and 1 and every other Body25 bone's current local
  // position (BoneHandle::GetLocalPosition) and writes back, in place, a solved local rotation for
  // each Body25 bone and a solved local position for the bones it moves; other entries are left.
  // positions and rotations hold one entry per skeleton bone (55); bones is the SkeletonPose's
  // bone list. Must not allocate once warm: it runs every frame for every avatar.
  virtual void SolveBody(std::span<engine::Vector3> positions, std::span<engine::Quaternion> rotations,
                         std::span<const BoneHandle> bones) = 0;
  // Solves the avatar IK from the rest local matrices (one per Body25 bone, in that order) with
  // four weights; output is cleared and receives one solved local matrix per input bone.
  virtual void SolveAvatar(std::span<const engine::Matrix4x4> restLocals,
                           std::vector<engine::Matrix4x4>& output, const std::array<float, 4>& weights) = 0;
};

class IIkRigFactory {
 public:
  static constexpr const char* kSeamName = "IK rig";
  virtual ~IIkRigFactory() = default;
  // A new IK rig for one avatar. With the avatar's game object it is added to it as a component
  // (so that it can be built from the avatar for the body pass); without one (missing) it is a
  // detached rig that runs the static avatar pass only.
  virtual std::shared_ptr<IIkRig> CreateIkRig(const engine::Ref<engine::GameObject>& avatar) = 0;
};

using IkRigSeam = SeamRegistry<IIkRigFactory>;

}  // namespace appweave
