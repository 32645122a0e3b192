// `CharacterTemplate`: the character every take, profile and live view is copied from, built in
// code because the player loads no scene assets. A 55-bone skeleton in the standard hierarchy
// (children in bone-index order, bones named as the skeleton names them) in a T-pose, in metres,
// facing +z with the right arm along +x:
//
//   CharacterTemplate
//     Character   bone 0 with bones 1-54 below: the SkeletonPose (set up from the hips) and the
//                 IkRig, which each copy builds anew from the take's details
//     Overlay     the same skeleton again: the SkeletonRig the overlay copies poses into
//
// Each copy replaces the bone offsets by its take's measured ones, so the T-pose only has to be
// plausible. Main thread only.
#pragma once

#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Ref.h"

namespace appweave::player {

class CharacterTemplate {
 public:
  CharacterTemplate() = delete;

  static engine::Ref<engine::GameObject> Build();
};

}  // namespace appweave::player
