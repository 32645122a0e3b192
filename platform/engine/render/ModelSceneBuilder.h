#pragma once
// Makes game objects from a ModelScene on the main thread: a root object named after the scene,
// one object per node (local transform as stored, children in node order), one Mesh per model
// mesh, a SkinnedMeshRenderer on each node that draws a skinned mesh (a MeshFilter and a
// MeshRenderer for the others), one Material per model material, the engine components that
// nodes list by kind, and, when the scene is animated, an Animation on the root with one clip
// per animation (the first is the default clip).
//
// The scene is validated first. Any failure destroys everything the build made (meshes and
// materials included) before the error leaves Build, so a failed build leaves nothing behind.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/render/ModelScene.h"

namespace engine {

struct ModelBuildOptions {
  // false builds the root inactive, as an asset that is copied rather than shown (a prefab).
  bool rootActive = true;
  // Shader of the materials made from the scene's materials.
  std::string shaderName = "Standard";
};

class ModelSceneBuilder {
 public:
  ModelSceneBuilder() = delete;

  // The component kinds a node may list; any other kind is skipped with a warning.
  static constexpr std::array<std::string_view, 10> kComponentKinds{
      "Light",    "Camera",    "AudioSource", "Animator", "Animation", "AnimationSequence",
      "ParticleSystem", "Rigidbody", "BoxCollider", "Cloth"};

  // Throws ArgumentException for a scene that fails ModelScene::Validate; rethrows whatever
  // else fails after destroying the partial build. nodes, when given, receives the transform made
  // for each scene node. Main thread only.
  static Ref<GameObject> Build(const ModelScene& scene, const ModelBuildOptions& options = {},
                               std::vector<Ref<Transform>>* nodes = nullptr);
};

}  // namespace engine
