/*
 * Rebuilds an avatar as engine objects in two layers. BuildAvatar resolves and checks the path,
 * reads the file, and adds components to the root that BuildSkinnedMeshObject returns; BuildInto
 * does the actual node and mesh work under that root. Each layer cleans up what it made:
 * BuildSkinnedMeshObject destroys its objects and rethrows, while BuildAvatar also destroys the
 * meshes that the reader handed it. The default material is the one piece of state shared between
 * builds.
 */
#include "app/avatar/AvatarBuilder.h"

#include <filesystem>

#include "app/avatar/AvatarLiterals.h"
#include "app/avatar/AvatarMeshBuilder.h"
#include "app/avatar/seams/AppCoreSeam.h"
#include "app/foundation/Errors.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/render/MaterialResource.h"
#include "platform/engine/render/SkinnedMeshRenderer.h"

namespace appweave {

namespace lit = AvatarLiterals;
using engine::GameObject;
using engine::Object;
using engine::Ref;
using engine::Transform;

namespace {

// The getter and the setter both go through this one slot, so a material set by a caller is what
// the next build uses.
Ref<engine::Material>& DefaultMaterialSlot() {
  static Ref<engine::Material> material;  // main thread only
  return material;
}

// The resolved avatar file must be the workspace root or lie below it once links and ".." are
// resolved: a descriptor cannot make the builder read a file elsewhere.
void RequireInsideRoot(const std::string& root, const std::string& file) {
  namespace fs = std::filesystem;
  // On failure weakly_canonical returns an empty path, and an empty root or file text fails the
  // test below, so the error code needs no separate check.
  std::error_code ec;
  const fs::path canonicalRoot = fs::weakly_canonical(fs::path(root), ec);
  const fs::path canonicalFile = fs::weakly_canonical(fs::path(file), ec);
  const auto rootText = canonicalRoot.generic_string();
  const auto fileText = canonicalFile.generic_string();
  // The text prefix alone is not enough: with root "/w/a", the file "/w/ab/x" shares the prefix
  // but has 'b' where a '/' must stand, so it is refused. A root that itself ends in '/' needs no
  // further separator. The strict size comparison also refuses the root path itself.
  const bool inside = !rootText.empty() && fileText.size() > rootText.size() &&
                      fileText.compare(0, rootText.size(), rootText) == 0 &&
                      (rootText.back() == '/' || fileText[rootText.size()] == '/');
  if (!inside) throw InvalidDataError("avatar file '" + file + "' lies outside the workspace '" + root + "'");
}

void BuildInto(const AvatarFileData& data, bool renderersEnabled, const Ref<GameObject>& root) {
  // Absent fields throw here, before any object exists.
  const auto [names, parents, positions, rotations, scales] = RequireNodeFields(data);
  const auto& meshes = RequireField(data.meshes, "meshes");
  const auto& lists = RequireField(data.meshBoneLists, "meshBoneLists");
  const size_t n = names.size();
  // Equal lengths let the loop below index all five lists with the same i.
  if (parents.size() != n || positions.size() != n || rotations.size() != n || scales.size() != n) {
    throw InvalidDataError("avatar file: the node lists differ in length");
  }
  std::vector<Ref<Transform>> nodes;
  nodes.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    const Ref<GameObject> node = GameObject::Create(names[i]);
    const int32_t parent = parents[i];
    // Parents must come before their children because nodes holds only the transforms made so far.
    // Node 0 can therefore only have parent -1, and node 3 may name -1, 0, 1 or 2.
    if (parent < -1 || parent >= static_cast<int64_t>(i)) {
      // This node is not below the root yet, so destroying the root would miss it.
      Object::DestroyImmediate(node);
      throw IndexError("avatar file: node " + std::to_string(i) + " names parent " + std::to_string(parent) +
                       ", which is not an earlier node");
    }
    // Parent first, then the local values: they are relative to the new parent and replace
    // whatever the parenting left in the transform.
    node->transform()->SetParent(parent < 0 ? root->transform() : nodes[static_cast<size_t>(parent)], true);
    node->transform()->SetLocalScale(scales[i]);
    node->transform()->SetLocalPositionAndRotation(positions[i], rotations[i]);
    nodes.push_back(node->transform());
  }
  // Done once before the loop, so every renderer of this build gets a loaded material; a file with
  // no meshes triggers the load too.
  if (!AvatarBuilder::DefaultMaterial()) {
    AvatarBuilder::SetDefaultMaterial(engine::MaterialResource::Load(lit::kDefaultMaterialPath));
  }
  for (size_t j = 0; j < meshes.size(); ++j) {
    // Surplus bone lists are ignored; only a mesh without a list is an error.
    if (j >= lists.size()) throw IndexError("avatar file: mesh " + std::to_string(j) + " has no bone list");
    const Ref<GameObject> meshObject = GameObject::Create(std::string(lit::kMeshObjectPrefix) + std::to_string(j));
    // Attached before anything below can throw, so destroying the root also removes this object.
    meshObject->transform()->SetParent(root->transform(), true);
    meshObject->transform()->SetLocalPosition(engine::Vector3::zero);
    meshObject->transform()->SetLocalRotation(engine::Quaternion::identity);
    meshObject->transform()->SetLocalScale(engine::Vector3::one);
    const auto renderer = meshObject->AddComponent<engine::SkinnedMeshRenderer>();
    std::vector<Ref<Transform>> bones;
    // The list order is the renderer's bone slot order, which the mesh's bone weights refer to, so
    // a bad index must stop the build; skipping it would shift the later slots.
    for (int32_t index : lists[j]) {
      if (index < 0 || static_cast<size_t>(index) >= n) {
        throw IndexError("avatar file: mesh " + std::to_string(j) + " names bone " + std::to_string(index) +
                         ", which is not a node");
      }
      bones.push_back(nodes[static_cast<size_t>(index)]);
    }
    renderer->SetBones(std::move(bones));
    // The root bone is optional, unlike the bone slots: an absent list, a short list, -1 or an
    // index past the nodes just leaves it unset.
    if (data.meshRootBones && j < data.meshRootBones->size()) {
      const int32_t r = (*data.meshRootBones)[j];
      if (r >= 0 && static_cast<size_t>(r) < n) renderer->SetRootBone(nodes[static_cast<size_t>(r)]);
    }
    const Ref<engine::Mesh>& mesh = meshes[j];
    if (!mesh) throw ArgumentMissingError("avatar file: mesh " + std::to_string(j) + " is missing");
    renderer->SetSharedMesh(mesh);
    // One entry per sub-mesh, all referring to the same material: a mesh with three sub-meshes
    // gets three references.
    renderer->SetSharedMaterials(
        std::vector<Ref<engine::Material>>(static_cast<size_t>(mesh->subMeshCount()), AvatarBuilder::DefaultMaterial()));
    renderer->SetLocalBounds(mesh->bounds());
    renderer->SetUpdateWhenOffscreen(true);
    renderer->SetEnabled(renderersEnabled);
  }
}

}  // namespace

const Ref<engine::Material>& AvatarBuilder::DefaultMaterial() { return DefaultMaterialSlot(); }

void AvatarBuilder::SetDefaultMaterial(Ref<engine::Material> material) { DefaultMaterialSlot() = std::move(material); }

Ref<GameObject> AvatarBuilder::BuildSkinnedMeshObject(const AvatarFileData& data, bool renderersEnabled) {
  const Ref<GameObject> root = GameObject::Create();
  try {
    // The root is made outside BuildInto so that it is still at hand here when the build stops
    // halfway.
    BuildInto(data, renderersEnabled, root);
  } catch (...) {
    Object::DestroyImmediate(root);
    throw;
  }
  return root;
}

Ref<AvatarComponent> AvatarBuilder::BuildAvatar(const std::shared_ptr<AvatarDescriptor>& descriptor, bool renderersEnabled) {
  if (!descriptor) throw ArgumentMissingError("BuildAvatar: the descriptor is missing");
  IAppCore& core = AppCoreSeam::Get();
  IWorkspace* workspace = core.CurrentWorkspace();
  if (workspace == nullptr) throw ArgumentMissingError("BuildAvatar: there is no current workspace");
  const std::string filePath = core.ResolveRelative(*workspace, descriptor->avatarFilePath);
  RequireInsideRoot(workspace->RootFolder(), filePath);

  // Read outside the try: a reader error leaves before this method has made any object.
  AvatarFileData data = AvatarMeshBuilder::ReadAvatarFile(filePath);
  Ref<GameObject> root;
  try {
    root = BuildSkinnedMeshObject(data, renderersEnabled);
    root->SetName(AvatarSourceInfo::FileStem(filePath));
    const auto component = root->AddComponent<AvatarComponent>();
    const auto rig = root->AddComponent<RestPoseSolver>();
    // Runs once the whole node hierarchy stands below the root, and before the solver host and the
    // source info are given the rig.
    rig->ComputeRestPose();
    auto host = std::make_shared<SolverHost>();
    host->Setup(descriptor->definition, rig);
    const auto info = root->AddComponent<AvatarSourceInfo>();
    const std::string sourcePath = core.ResolveRelative(*workspace, descriptor->sourcePath);
    info->Restore(descriptor->fromModelFile, descriptor->unitIsCentimetres, descriptor->headerFlag, rig, descriptor->boneNames,
                  descriptor->rootIsNull, sourcePath);
    component->solverHost = std::move(host);
    component->sourceInfo = info;
    component->rig = rig;
    component->SetDescriptor(descriptor);
    return component;
  } catch (...) {
    // The root is still empty if BuildSkinnedMeshObject threw, since that method has already
    // destroyed its own objects.
    Object::DestroyImmediate(root);
    if (data.meshes) {
      // Destroying the root does not cover these: if the build stops at mesh 2 of 5, no renderer
      // refers to the later ones, and no AvatarComponent has been added to release the others.
      for (const auto& mesh : *data.meshes) Object::DestroyImmediate(mesh);
    }
    throw;
  }
}

}  // namespace appweave
