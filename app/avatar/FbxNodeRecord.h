// `FbxNodeRecord`: one node of a model file's FBX scene as the avatar source info records it
// (AvatarSourceInfo::ReadFbxSkeleton): name, node attribute type, local translation, rotation
// (degrees) and scaling, parent and children in the file's order, and the position of its name
// in the source info's name list. Records are made while reading and not changed afterwards.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/math/Vector3.h"

namespace engine {
class FbxNode;
}

namespace appweave {

class FbxNodeRecord {
 public:
  FbxNodeRecord* parent = nullptr;  // none for the scene's root node
  engine::Vector3 translation;      // zero unless a rig match was found
  engine::Vector3 rotation;         // degrees
  engine::Vector3 scaling;
  // The file's node while it is being read; cleared when the reading ends (the scene it belongs
  // to is gone then).
  const engine::FbxNode* node = nullptr;
  int32_t attributeType = 0;  // the node attribute's type number (1 = null node), 0 without one
  std::string name;
  std::vector<FbxNodeRecord*> children;  // in the file's child order
  int32_t nameIndex = 0;                 // position of the name in the names list
};

}  // namespace appweave
