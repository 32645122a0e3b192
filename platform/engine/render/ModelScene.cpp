/*
 * Checks a model's cross-references before anything is built from it. Validate walks the nodes,
 * then the meshes, then the animation channels, and the small helpers throw through Fail at the
 * first fault, so later ones go unreported. It changes nothing in the scene. Code that indexes by
 * these numbers afterwards can do so without checks of its own.
 */
#include "platform/engine/render/ModelScene.h"

#include <cmath>
#include <string>

#include "platform/engine/base/EngineException.h"

namespace engine {

namespace {

[[noreturn]] void Fail(const std::string& what) { throw ArgumentException("model: " + what); }

// A count of 0 admits no index. The value -1 fails as well, so fields that use it for "none" test
// for it first.
bool InRange(int64_t index, size_t count) { return index >= 0 && static_cast<uint64_t>(index) < count; }

template <class T>
void CheckChannel(const std::vector<T>& channel, size_t vertices, const std::string& what) {
  if (!channel.empty() && channel.size() != vertices) Fail(what + " does not hold one value per vertex");
}

template <class T>
void CheckTrack(const KeyTrack<T>& track, const std::string& what) {
  if (track.values.size() != track.times.size()) Fail(what + " has another number of values than keys");
  for (size_t k = 0; k < track.times.size(); ++k) {
    // Equal neighbours pass: 0, 0.5, 0.5, 1 is accepted, while 0, 0.5, 0.4 is not. The finiteness
    // test is needed because any comparison with NaN is false and would let it through.
    if (!std::isfinite(track.times[k]) || (k > 0 && track.times[k] < track.times[k - 1])) {
      Fail(what + " key times are not finite and ascending");
    }
  }
}

void CheckMesh(const ModelMesh& mesh, size_t m, size_t nodeCount, size_t materialCount) {
  const std::string tag = "mesh " + std::to_string(m);
  const size_t v = mesh.vertices.size();
  CheckChannel(mesh.normals, v, tag + " normals");
  CheckChannel(mesh.tangents, v, tag + " tangents");
  CheckChannel(mesh.uv, v, tag + " uv");
  CheckChannel(mesh.colors, v, tag + " colours");
  CheckChannel(mesh.boneWeights, v, tag + " bone weights");
  for (const auto& subMesh : mesh.subMeshes) {
    if (subMesh.size() % 3 != 0) Fail(tag + " has a sub-mesh whose index count is not a multiple of 3");
    for (int32_t index : subMesh) {
      if (!InRange(index, v)) Fail(tag + " has an index outside its vertices");
    }
  }
  // Fewer materials than sub-meshes is allowed; the builder treats the remaining sub-meshes as
  // having none.
  if (mesh.subMeshMaterials.size() > mesh.subMeshes.size()) Fail(tag + " has more materials than sub-meshes");
  for (int32_t material : mesh.subMeshMaterials) {
    if (material != -1 && !InRange(material, materialCount)) Fail(tag + " names a missing material");
  }
  for (int32_t bone : mesh.bones) {
    if (!InRange(bone, nodeCount)) Fail(tag + " has a bone outside the nodes");
  }
  if (mesh.bindposes.size() != mesh.bones.size()) Fail(tag + " does not have one bind pose per bone");
  // Without this check the slot test below would still fail, but with a message about a slot and
  // not the absent bones.
  if (!mesh.boneWeights.empty() && mesh.bones.empty()) Fail(tag + " has bone weights but no bones");
  for (const BoneWeight& w : mesh.boneWeights) {
    for (int slot : {w.boneIndex0, w.boneIndex1, w.boneIndex2, w.boneIndex3}) {
      // All four slots are tested whatever their weight, so even an unused slot must hold a valid
      // index; its default 0 is one as soon as there is a bone.
      if (!InRange(slot, mesh.bones.size())) Fail(tag + " has a bone weight outside its bones");
    }
  }
  if (mesh.rootBone != -1 && !InRange(mesh.rootBone, nodeCount)) Fail(tag + " has a root bone outside the nodes");
}

}  // namespace

void ModelScene::Validate() const {
  for (size_t i = 0; i < nodes.size(); ++i) {
    const ModelNode& node = nodes[i];
    // Node 3 may name 0, 1, 2 or -1. Demanding an earlier node also rules out cycles, so a walk up
    // the parents ends.
    if (node.parent < -1 || node.parent >= static_cast<int64_t>(i)) {
      Fail("node " + std::to_string(i) + " does not come after its parent");
    }
    if (node.mesh != -1 && !InRange(node.mesh, meshes.size())) Fail("node " + std::to_string(i) + " names a missing mesh");
  }
  for (size_t m = 0; m < meshes.size(); ++m) CheckMesh(meshes[m], m, nodes.size(), materials.size());
  for (const ModelAnimation& animation : animations) {
    for (const ModelChannel& channel : animation.channels) {
      const std::string tag = "animation '" + animation.name + "'";
      if (!InRange(channel.node, nodes.size())) Fail(tag + " animates a missing node");
      CheckTrack(channel.positions, tag);
      CheckTrack(channel.rotations, tag);
      CheckTrack(channel.scales, tag);
    }
  }
}

int64_t ModelScene::VertexCount() const {
  int64_t total = 0;
  // Counts each mesh once, however many nodes draw it.
  for (const ModelMesh& mesh : meshes) total += static_cast<int64_t>(mesh.vertices.size());
  return total;
}

}  // namespace engine
