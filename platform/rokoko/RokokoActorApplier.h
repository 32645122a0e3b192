// The plugin's actor component: poses a character's humanoid bones from one actor record. Body
// pose i drives humanoid bone i (the engine's humanoid bone numbering, 0 to 54) in world space;
// poses without a bone on the character and an actor without a body change nothing.
#pragma once

#include <functional>

#include "platform/engine/animation/HumanBodyBones.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Transform.h"
#include "platform/rokoko/RkvFrame.h"

namespace rokoko {

class RokokoActorApplier {
 public:
  using BoneLookup = std::function<engine::Ref<engine::Transform>(engine::HumanBodyBones)>;

  BoneLookup Bones;

  // Main thread.
  void Apply(const RkvActor& actor) const;
};

}  // namespace rokoko
