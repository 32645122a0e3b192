/*
 * Turns a validated model into a tree of game objects under one root. Materials and meshes are
 * made first, then all nodes, then the components that refer to them, then the active flags, and
 * last the animation clips. Made objects are kept in the order of the scene's arrays, so a scene
 * index picks its counterpart directly. Everything made is also recorded for clean-up, so that a
 * build that throws midway can be undone before the exception travels on.
 */
#include "platform/engine/render/ModelSceneBuilder.h"

#include <exception>
#include <memory>
#include <vector>

#include "platform/engine/base/Debug.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/render/Animation.h"
#include "platform/engine/render/AnimationSequence.h"
#include "platform/engine/render/Animator.h"
#include "platform/engine/render/AudioSource.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/Cloth.h"
#include "platform/engine/render/Collider.h"
#include "platform/engine/render/Light.h"
#include "platform/engine/render/MeshFilter.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/render/ParticleSystem.h"
#include "platform/engine/render/Rigidbody.h"
#include "platform/engine/render/SkinnedMeshRenderer.h"

namespace engine {

namespace {

// What a build has made so far, for the clean-up of a failed build.
struct Made {
  Ref<GameObject> root;
  std::vector<Ref<Mesh>> meshes;
  std::vector<Ref<Material>> materials;
  std::vector<Ref<AnimationClip>> clips;

  // The node objects are not listed, so their clean-up rests on the root they were parented to. It
  // goes before the meshes and materials its renderers refer to.
  void DestroyAll() {
    Object::DestroyImmediate(root);
    for (auto& m : meshes) Object::DestroyImmediate(m);
    for (auto& m : materials) Object::DestroyImmediate(m);
    for (auto& c : clips) Object::DestroyImmediate(c);
  }
};

Ref<Mesh> MakeMesh(const ModelMesh& source) {
  Ref<Mesh> mesh = Mesh::Create(source.name);
  // Has to precede SetTriangles, which refuses indices above 65,535 in the 16-bit format a new
  // mesh starts with. A mesh of 65,535 vertices stays at 16 bits; one more switches it.
  if (source.vertices.size() > 65535) mesh->SetIndexFormat(IndexFormat::UInt32);
  mesh->SetVertices(source.vertices);
  mesh->SetNormals(source.normals);
  mesh->SetTangents(source.tangents);
  mesh->SetUVs(source.uv);
  mesh->SetColors32(source.colors);
  mesh->SetBoneWeights(source.boneWeights);
  mesh->SetBindposes(source.bindposes);
  mesh->SetSubMeshCount(static_cast<int>(source.subMeshes.size()));
  for (size_t s = 0; s < source.subMeshes.size(); ++s) {
    // Needs the vertices and the sub-mesh count set above, as each index is checked against them.
    // The false skips a bounds pass per sub-mesh; one pass follows the loop.
    mesh->SetTriangles(source.subMeshes[s], static_cast<int>(s), false);
  }
  mesh->RecalculateBounds();
  // Reads the triangles, so it can only run once every sub-mesh is filled.
  if (source.normals.empty()) mesh->RecalculateNormals();
  if (!source.readable) mesh->UploadMeshData(true);
  return mesh;
}

// Gives one slot per sub-mesh, with a missing Ref where no material is named: three sub-meshes
// with the material list {2} yield material 2 and two missing ones. Indices are used unchecked,
// relying on Validate.
std::vector<Ref<Material>> SlotMaterials(const ModelMesh& mesh, const std::vector<Ref<Material>>& materials) {
  std::vector<Ref<Material>> slots;
  for (size_t s = 0; s < mesh.subMeshes.size(); ++s) {
    const int32_t index = s < mesh.subMeshMaterials.size() ? mesh.subMeshMaterials[s] : -1;
    slots.push_back(index >= 0 ? materials[static_cast<size_t>(index)] : Ref<Material>());
  }
  return slots;
}

void AddComponentOfKind(const Ref<GameObject>& object, std::string_view kind) {
  if (kind == "Light") {
    object->AddComponent<Light>();
  } else if (kind == "Camera") {
    object->AddComponent<Camera>();
  } else if (kind == "AudioSource") {
    object->AddComponent<AudioSource>();
  } else if (kind == "Animator") {
    object->AddComponent<Animator>();
  } else if (kind == "Animation") {
    object->AddComponent<Animation>();
  } else if (kind == "AnimationSequence") {
    object->AddComponent<AnimationSequence>();
  } else if (kind == "ParticleSystem") {
    object->AddComponent<ParticleSystem>();
    // The one kind that adds two components.
    object->AddComponent<ParticleSystemRenderer>();
  } else if (kind == "Rigidbody") {
    object->AddComponent<Rigidbody>();
  } else if (kind == "BoxCollider") {
    object->AddComponent<BoxCollider>();
  } else if (kind == "Cloth") {
    object->AddComponent<Cloth>();
  } else {
    // An unknown kind is only warned about, so the rest of the node and model is still built.
    Debug::LogWarning("model: node '" + object->name() + "' lists an unknown component kind '" + std::string(kind) +
                      "'; skipped");
  }
}

// "a/b/c": the names from below the root down to node.
std::string PathOf(const ModelScene& scene, int32_t node) {
  std::string path;
  // Climbs from the node to the root, putting each name in front: for c below b below a the path
  // grows from "c" to "b/c" to "a/b/c". The loop ends because every parent has a smaller index,
  // down to -1.
  for (int32_t n = node; n >= 0; n = scene.nodes[static_cast<size_t>(n)].parent) {
    path = path.empty() ? scene.nodes[static_cast<size_t>(n)].name : scene.nodes[static_cast<size_t>(n)].name + "/" + path;
  }
  return path;
}

void BuildInto(const ModelScene& scene, const ModelBuildOptions& options, Made& made, std::vector<Ref<Transform>>& nodes) {
  made.root = GameObject::Create(scene.name);
  // Done before any node or component exists, so with rootActive off the tree is assembled under
  // an inactive root.
  if (!options.rootActive) made.root->SetActive(false);

  for (const ModelMaterial& m : scene.materials) {
    Ref<Material> material = Material::Create(options.shaderName);
    material->SetName(m.name);
    material->SetColor("_Color", m.color);
    made.materials.push_back(material);
  }
  // Each mesh is made once; nodes naming the same index share it.
  for (const ModelMesh& m : scene.meshes) made.meshes.push_back(MakeMesh(m));

  nodes.clear();
  nodes.reserve(scene.nodes.size());
  // Parents precede children (validated), so each parent exists when its child is made.
  for (const ModelNode& node : scene.nodes) {
    const Ref<Transform> t = GameObject::Create(node.name)->transform();
    t->SetParent(node.parent < 0 ? made.root->transform() : nodes[static_cast<size_t>(node.parent)], false);
    // The local values are set after parenting, so they end up relative to the final parent.
    t->SetLocalScale(node.localScale);
    t->SetLocalPositionAndRotation(node.localPosition, node.localRotation);
    nodes.push_back(t);
  }
  // A second pass, because a skin may name bones that come later in the list: node 1 can draw a
  // mesh that follows nodes 5 and 6.
  for (size_t i = 0; i < scene.nodes.size(); ++i) {
    const ModelNode& node = scene.nodes[i];
    const Ref<GameObject> object = nodes[i]->gameObject();
    if (node.mesh >= 0) {
      const ModelMesh& source = scene.meshes[static_cast<size_t>(node.mesh)];
      const Ref<Mesh>& mesh = made.meshes[static_cast<size_t>(node.mesh)];
      if (!source.bones.empty()) {
        const auto renderer = object->AddComponent<SkinnedMeshRenderer>();
        std::vector<Ref<Transform>> bones;
        for (int32_t bone : source.bones) bones.push_back(nodes[static_cast<size_t>(bone)]);
        renderer->SetBones(std::move(bones));
        if (source.rootBone >= 0) renderer->SetRootBone(nodes[static_cast<size_t>(source.rootBone)]);
        renderer->SetSharedMesh(mesh);
        // These are the bounds MakeMesh computed from the unskinned vertices.
        renderer->SetLocalBounds(mesh->bounds());
        renderer->SetSharedMaterials(SlotMaterials(source, made.materials));
      } else {
        object->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
        object->AddComponent<MeshRenderer>()->SetSharedMaterials(SlotMaterials(source, made.materials));
      }
    }
    for (const std::string& kind : node.components) AddComponentOfKind(object, kind);
  }
  // Waits until all components are in place, so nodes are switched off only when complete. Only
  // nodes flagged inactive are touched; their children keep their own flag.
  for (size_t i = 0; i < scene.nodes.size(); ++i) {
    if (!scene.nodes[i].active) nodes[i]->gameObject()->SetActive(false);
  }

  if (!scene.animations.empty()) {
    const auto animation = made.root->AddComponent<Animation>();
    for (const ModelAnimation& source : scene.animations) {
      Ref<AnimationClip> clip = AnimationClip::Create(source.name);
      clip->SetLength(source.duration);
      clip->SetFrameRate(source.frameRate);
      std::vector<TransformCurve> curves;
      for (const ModelChannel& channel : source.channels) {
        // Curves find their target by its path of names below the root, not by index, hence the
        // translation.
        curves.push_back({PathOf(scene, channel.node), channel.positions, channel.rotations, channel.scales});
      }
      clip->SetCurves(std::move(curves));
      made.clips.push_back(clip);
      animation->AddClip(clip);
    }
    // The first animation becomes the default clip; the enclosing test guarantees there is one.
    animation->SetClip(made.clips.front());
  }
}

}  // namespace

Ref<GameObject> ModelSceneBuilder::Build(const ModelScene& scene, const ModelBuildOptions& options,
                                         std::vector<Ref<Transform>>* nodes) {
  // Runs before anything is made, so an invalid scene throws with nothing to clean up, and
  // BuildInto can index freely.
  scene.Validate();
  Made made;
  std::vector<Ref<Transform>> built;
  try {
    BuildInto(scene, options, made, built);
  } catch (...) {
    made.DestroyAll();
    throw;
  }
  // Written only on success: after a throw the caller's vector is unchanged. Entry i is the
  // transform of scene.nodes[i], and the root is not among them.
  if (nodes != nullptr) *nodes = std::move(built);
  return made.root;
}

}  // namespace engine
