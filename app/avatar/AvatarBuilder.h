// `AvatarBuilder`: rebuilds a driven avatar from its descriptor: reads the descriptor's avatar file
// (which must lie inside the workspace root), builds the node hierarchy and one skinned mesh
// object per stored mesh, adds AvatarComponent, RestPoseSolver and AvatarSourceInfo, captures the
// rest pose and sets up the avatar's SolverHost over the descriptor's definition.
//
// Objects built for one avatar: the root (named after the avatar file without extension), one
// object per node (named after it, below its parent node or the root, with the stored local
// transform), one object per mesh below the root ("Mesh<j>") with a SkinnedMeshRenderer whose
// bones are the stored node objects, its root bone (when the stored index is a node), its mesh,
// the default material once per sub-mesh, the mesh's bounds, update-when-offscreen on.
//
// Any failure destroys everything the build made, the meshes read from the file included, and
// then leaves BuildAvatar with its error. Main thread only.
#pragma once

#include <memory>

#include "app/avatar/AvatarComponent.h"
#include "app/avatar/AvatarDescriptor.h"
#include "app/avatar/AvatarFileData.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/render/Material.h"

namespace appweave {

class AvatarBuilder {
 public:
  AvatarBuilder() = delete;

  // Errors: ArgumentMissingError for a missing descriptor or workspace or an absent chunk;
  // InvalidDataError for an avatar file path that leaves the workspace root; the avatar file
  // reader's errors (IoError, InvalidDataError, EndOfStreamError); IndexError for a parent that is
  // not an earlier node or a bone slot that is not a node; SolverHost::Setup's errors. A failing
  // rest-pose capture does not stop the build.
  static engine::Ref<AvatarComponent> BuildAvatar(const std::shared_ptr<AvatarDescriptor>& descriptor,
                                                  bool renderersEnabled);
  // The root of the avatar's objects (unnamed); on failure what it made is destroyed (the meshes
  // in data stay the caller's).
  static engine::Ref<engine::GameObject> BuildSkinnedMeshObject(const AvatarFileData& data, bool renderersEnabled);

  // The material of every rebuilt avatar's sub-meshes, loaded from the resources on first need
  // (and again after it was destroyed); none before.
  static const engine::Ref<engine::Material>& DefaultMaterial();
  static void SetDefaultMaterial(engine::Ref<engine::Material> material);
};

}  // namespace appweave
