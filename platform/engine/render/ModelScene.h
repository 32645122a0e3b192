#pragma once
// A model read from a file, as plain data that holds no engine object: the node tree with local
// transforms, triangle meshes with their skins, flat materials and transform animations. The
// model readers (glTF here, assimp and VRM in their platform folders) fill it, on any thread;
// ModelSceneBuilder turns it into game objects on the main thread.
//
// Everything is in the engine's frame: left-handed, y up, +z forward, metres. Validate() checks
// every index and count, so a scene that passed it cannot make the builder read out of range.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/math/Color.h"
#include "platform/engine/math/Color32.h"
#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/math/Vector3.h"
#include "platform/engine/math/Vector4.h"
#include "platform/engine/render/AnimationClip.h"
#include "platform/engine/render/Mesh.h"

namespace engine {

struct ModelNode {
  std::string name;
  int32_t parent = -1;  // an earlier node, or -1 for a node directly below the model's root
  Vector3 localPosition = Vector3::zero;
  Quaternion localRotation = Quaternion::identity;
  Vector3 localScale = Vector3::one;
  int32_t mesh = -1;  // the mesh this node draws, or -1
  // Engine components to add, by type name ("Light", "BoxCollider", ...; see
  // ModelSceneBuilder::kComponentKinds). Asset bundles carry them; model files do not.
  std::vector<std::string> components;
  bool active = true;
};

struct ModelMesh {
  std::string name;
  std::vector<Vector3> vertices;
  std::vector<Vector3> normals;    // empty or one per vertex; likewise the channels below
  std::vector<Vector4> tangents;
  std::vector<Vector2> uv;
  std::vector<Color32> colors;
  std::vector<BoneWeight> boneWeights;      // indices are bone slots (positions in bones)
  std::vector<std::vector<int32_t>> subMeshes;  // triangle lists of absolute vertex indices
  std::vector<int32_t> subMeshMaterials;    // per sub-mesh a material index or -1
  std::vector<int32_t> bones;               // per bone slot the node it follows; empty: not skinned
  std::vector<Matrix4x4> bindposes;         // per bone slot
  int32_t rootBone = -1;                    // a node, or -1
  bool readable = true;                     // scripts may read the built mesh
};

struct ModelMaterial {
  std::string name;
  Color color{1.0f, 1.0f, 1.0f, 1.0f};
};

struct ModelChannel {
  int32_t node = -1;
  KeyTrack<Vector3> positions;
  KeyTrack<Quaternion> rotations;
  KeyTrack<Vector3> scales;
};

struct ModelAnimation {
  std::string name;
  float duration = 0.0f;    // seconds
  float frameRate = 30.0f;  // keys per second the animation was made at
  std::vector<ModelChannel> channels;
};

struct ModelScene {
  std::string name;
  std::vector<ModelNode> nodes;  // parents before children
  std::vector<ModelMesh> meshes;
  std::vector<ModelMaterial> materials;
  std::vector<ModelAnimation> animations;

  // Throws ArgumentException naming the first fault: a parent that is not an earlier node, a
  // mesh, material, bone or channel node index out of range, a channel whose size differs from
  // the vertex count, a sub-mesh index outside the vertices or a count not a multiple of 3, a
  // bone weight's slot outside the bones, bind poses not one per bone, a track whose value count
  // differs from its key count or whose times are not finite and ascending.
  void Validate() const;
  int64_t VertexCount() const;
};

}  // namespace engine
