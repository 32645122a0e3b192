// What a take export reads from an avatar slot, gathered once: the recorded clip, the skeleton
// description (parents, names, rest pose, local scales), the avatar's source information and the
// slot's mode with its translated bones; and the frame-range copies an export works on.
// Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/avatar/seams/AppCoreSeam.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

class IAvatarSlot;

struct TakeExportSource {
  std::shared_ptr<const IRecordedClip> clip;  // local positions and rotations per frame, 60 fps
  // Skeleton description, one entry per bone; parents precede their children.
  std::vector<std::int32_t> parents;
  std::vector<std::string> boneNames;
  std::vector<engine::Vector3> restOffsets;
  std::vector<engine::Quaternion> restRotations;
  std::vector<engine::Vector3> localScales;
  // Avatar source information.
  bool centimetres = false;
  std::int32_t sourceKind = 0;  // 1: a model file
  bool rootNameFlag = false;
  std::vector<std::string> sourceBoneNames;  // the model file's own names, one per bone
  bool keepRoot = false;
  // The slot.
  std::int32_t mode = 1;  // 2: an avatar driven from an external source
  std::vector<std::int32_t> translatedBones;  // mode 2
};

// The frame-range copies of one export (each frame its own arrays) and whether the take has no
// avatar (the system's own 55-bone skeleton: bone 0 the entity root, bone 1 the hips).
struct ExportFrames {
  std::vector<std::vector<engine::Vector3>> positions;
  std::vector<std::vector<engine::Quaternion>> rotations;
  bool takeIsEmpty = false;
};

// Reads the slot's avatar slot component. Throws ArgumentMissingError when the slot has no clip,
// no skeleton description or no source information.
TakeExportSource GatherExportSource(IAvatarSlot& slot);

}  // namespace appweave
