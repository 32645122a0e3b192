// `AvatarFileData`: the content of one avatar file in memory: the skeleton's nodes (names,
// parents, local transforms, in the rig's bone order, parents first) and the skinned meshes with,
// per mesh, the node of each bone slot and of its root bone. Every field starts absent: a file
// without a chunk leaves that chunk's fields absent, and the writer refuses absent node fields.
// Plain data; the meshes are engine objects (main thread).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/foundation/Errors.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"
#include "platform/engine/render/Mesh.h"

namespace appweave {

struct AvatarFileData {
  std::optional<std::vector<engine::Ref<engine::Mesh>>> meshes;
  std::optional<std::vector<std::string>> nodeNames;
  // Per mesh, for each bone slot of its renderer, the node index of that bone.
  std::optional<std::vector<std::vector<int32_t>>> meshBoneLists;
  std::optional<std::vector<int32_t>> parentIndices;  // -1 for a root node
  std::optional<std::vector<engine::Vector3>> localPositions;
  std::optional<std::vector<engine::Quaternion>> localRotations;
  std::optional<std::vector<engine::Vector3>> localScales;
  // Per mesh the node index of its renderer's root bone, -1 for none.
  std::optional<std::vector<int32_t>> meshRootBones;
};

// The field's value; an absent field throws ArgumentMissingError naming it.
template <class T>
const T& RequireField(const std::optional<T>& field, const char* name) {
  if (!field) throw ArgumentMissingError(std::string("avatar file: ") + name + " is missing");
  return *field;
}

// The five per-node fields, each required.
struct AvatarNodeFields {
  const std::vector<std::string>& names;
  const std::vector<int32_t>& parents;
  const std::vector<engine::Vector3>& positions;
  const std::vector<engine::Quaternion>& rotations;
  const std::vector<engine::Vector3>& scales;
};

// The node fields of data; the first absent one throws ArgumentMissingError naming it.
inline AvatarNodeFields RequireNodeFields(const AvatarFileData& data) {
  return {RequireField(data.nodeNames, "nodeNames"), RequireField(data.parentIndices, "parentIndices"),
          RequireField(data.localPositions, "localPositions"), RequireField(data.localRotations, "localRotations"),
          RequireField(data.localScales, "localScales")};
}

}  // namespace appweave
