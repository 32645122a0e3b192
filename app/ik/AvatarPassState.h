// The state of one static avatar pass (IkRig::SolveAvatar): the shared read-only tables, the
// calling thread's scratch lists, the leg reach and the four weights. Every list is indexed by rig
// index; world matrices are relative to the space of the root bone's parent.
#pragma once

#include <vector>

#include "app/ik/RigBoneIndices.h"
#include "platform/engine/math/Matrix4x4.h"

namespace appweave {

struct AvatarPassState {
  const RigAncestorTable* ancestors = nullptr;
  std::vector<engine::Matrix4x4>* chain = nullptr;
  std::vector<engine::Matrix4x4>* world = nullptr;
  float legReach = 0.0f;  // metres below the hip joint the feet are placed
  std::vector<engine::Matrix4x4>* local = nullptr;
  RigBoneIndices bones;
  float footTilt = 0.0f;
  const RigParentArray* parents = nullptr;
  float torsoPitch = 0.0f;
  float headPitch = 0.0f;
};

}  // namespace appweave
