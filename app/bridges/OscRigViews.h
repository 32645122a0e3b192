// Snapshot sources over the avatar library's components: a posed character (its skeleton pose
// in the system skeleton's bone order) and a solved avatar (its rig component, solver host and
// source info). They read the live transforms when the snapshot is taken.
#pragma once

#include "app/bridges/OscFrameScratch.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Ref.h"

namespace appweave {

class AvatarComponent;
class AvatarModel;
class SkeletonPose;

namespace OscRigViews {

// The character's pose component, on it or below it; throws ArgumentMissingError for a missing
// character or a character without one.
engine::Ref<SkeletonPose> PoseOf(const engine::Ref<engine::GameObject>& character);
// The character's pose component (on it or below it) and its export names; throws
// ArgumentMissingError when it has none.
OscPosedCharacterSource PosedCharacter(const engine::Ref<engine::GameObject>& character);
OscPosedCharacterSource PosedCharacter(const engine::Ref<SkeletonPose>& pose,
                                       const std::vector<std::string>& exportNames);
// Throws ArgumentMissingError for a missing avatar or rig.
OscSolvedAvatarSource SolvedAvatar(const engine::Ref<AvatarComponent>& avatar);

}  // namespace OscRigViews
}  // namespace appweave
