/*
 * Reads an FBX file through assimp and copies what is needed into this module's own scene types.
 * Initialize checks the start of the file and keeps the path; Import refuses to run until that has
 * succeeded. Import then has assimp parse the file, builds one FbxNode per assimp node, and hands
 * the tree and its unit to FbxScene::SetContent, which derives the flat member list from it.
 * Nothing in the finished scene points back into assimp's data, which ends with the local
 * importer.
 */
#include "platform/fbx/FbxScene.h"

#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/scene.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <unordered_set>
#include <utility>

namespace engine {

const FbxSystemUnit FbxSystemUnit::cm{1.0};
const FbxSystemUnit FbxSystemUnit::m{100.0};

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

// Binary FBX starts with this text; text FBX starts with comment lines naming the format.
constexpr std::string_view kBinaryMagic = "Kaydara FBX Binary  ";

// Only the first 1024 bytes are searched. A file that cannot be opened gives zero bytes, which
// match nothing, so Initialize reports a missing file as not being FBX.
bool LooksLikeFbx(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char head[1024] = {};
  in.read(head, sizeof head);
  const auto got = static_cast<size_t>(in.gcount());
  const std::string_view text(head, got);
  if (text.substr(0, kBinaryMagic.size()) == kBinaryMagic) return true;
  // Text FBX: the header comment or the first section name.
  return text.find("FBXHeaderExtension") != std::string_view::npos || text.find("; FBX ") != std::string_view::npos;
}

// An assimp node does not say that it is a bone; meshes list their bones by name. MakeNode looks
// node names up in this set, where a bone shared by several meshes appears once.
void CollectBoneNames(const aiScene& scene, std::unordered_set<std::string>& names) {
  for (unsigned m = 0; m < scene.mNumMeshes; ++m) {
    const aiMesh* mesh = scene.mMeshes[m];
    for (unsigned b = 0; mesh != nullptr && b < mesh->mNumBones; ++b) names.insert(mesh->mBones[b]->mName.C_Str());
  }
}

std::unique_ptr<FbxNode> MakeNode(const aiNode& source, const std::unordered_set<std::string>& bones) {
  auto node = std::make_unique<FbxNode>();
  node->SetName(source.mName.C_Str());
  bool isNull = false;
  if (source.mMetaData != nullptr) source.mMetaData->Get("IsNull", isNull);
  // The order decides between overlapping cases: a node that draws meshes stays eMesh even if its
  // name is also a bone's, and a bone wins over the null flag.
  if (source.mNumMeshes > 0) {
    node->SetNodeAttribute(FbxNodeAttribute::eMesh);
  } else if (bones.count(source.mName.C_Str()) != 0) {
    node->SetNodeAttribute(FbxNodeAttribute::eSkeleton);
  } else if (isNull) {
    node->SetNodeAttribute(FbxNodeAttribute::eNull);
  }
  aiVector3D scaling;
  aiVector3D euler;  // radians, X then Y then Z
  aiVector3D position;
  source.mTransformation.Decompose(scaling, euler, position);
  node->LclTranslation.Set({position.x, position.y, position.z});
  // Decompose gives radians, so an angle of 1.5708 is stored as about 90.
  node->LclRotation.Set({euler.x * kDegreesPerRadian, euler.y * kDegreesPerRadian, euler.z * kDegreesPerRadian});
  node->LclScaling.Set({scaling.x, scaling.y, scaling.z});
  return node;
}

}  // namespace

FbxNode* FbxNode::GetChild(int index) const {
  if (index < 0 || index >= GetChildCount()) return nullptr;
  return children_[static_cast<size_t>(index)].get();
}

// The returned pointer stays valid as more children are added: a growing vector moves the owning
// pointers, not the nodes.
FbxNode* FbxNode::AddChild(std::unique_ptr<FbxNode> child) {
  children_.push_back(std::move(child));
  return children_.back().get();
}

std::unique_ptr<FbxScene> FbxScene::Create(FbxManager&, std::string_view name) {
  auto scene = std::make_unique<FbxScene>();
  scene->SetName(std::string(name));
  return scene;
}

FbxObject* FbxScene::GetMember(int index) const {
  if (index < 0 || index >= GetMemberCount()) return nullptr;
  return members_[static_cast<size_t>(index)];
}

// The members are plain pointers into the tree that root_ owns. Replacing root_ destroys the old
// nodes, so the list must be rebuilt here with it. The root must not be null, since the walk reads
// its children.
void FbxScene::SetContent(std::unique_ptr<FbxNode> root, FbxSystemUnit unit) {
  root_ = std::move(root);
  settings_.SetSystemUnit(unit);
  members_.clear();
  std::vector<FbxNode*> stack{root_.get()};
  while (!stack.empty()) {
    FbxNode* node = stack.back();
    stack.pop_back();
    members_.push_back(node);
    // Children are pushed last to first so that the first is popped next. A root with children A
    // and B, where A has child C, gives root, A, C, B.
    for (int c = node->GetChildCount(); c-- > 0;) stack.push_back(node->GetChild(c));
  }
}

std::unique_ptr<FbxImporter> FbxImporter::Create(FbxManager&, std::string_view name) {
  auto importer = std::make_unique<FbxImporter>();
  importer->SetName(std::string(name));
  return importer;
}

bool FbxImporter::Initialize(const std::string& path, int fileFormat, FbxIOSettings*) {
  // Cleared before the checks, so a failed call leaves no earlier path for Import to read.
  path_.clear();
  if (fileFormat != -1 && fileFormat != 0) {
    status_ = "unknown file format";
    return false;
  }
  if (!LooksLikeFbx(path)) {
    status_ = "'" + path + "' is not an FBX file";
    return false;
  }
  path_ = path;
  status_.clear();
  return true;
}

bool FbxImporter::Import(FbxScene& scene) {
  if (path_.empty()) {
    status_ = "the importer is not initialised";
    return false;
  }
  Assimp::Importer importer;
  // Otherwise assimp may split one node with pivots into a chain of helper nodes, which would show
  // up in the copied tree.
  importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, false);
  importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_READ_ANIMATIONS, false);
  const aiScene* source = importer.ReadFile(path_, 0);
  if (source == nullptr || source->mRootNode == nullptr) {
    status_ = importer.GetErrorString();
    return false;
  }
  std::unordered_set<std::string> bones;
  CollectBoneNames(*source, bones);
  // The tree is copied with an explicit stack, so a deep file cannot exhaust the call stack.
  std::unique_ptr<FbxNode> root = MakeNode(*source->mRootNode, bones);
  // Each entry pairs a source node with its finished copy, whose children are still to be added. A
  // node's children are all appended in one visit, so file order holds although the stack takes
  // the last one first.
  std::vector<std::pair<const aiNode*, FbxNode*>> stack{{source->mRootNode, root.get()}};
  while (!stack.empty()) {
    const auto [from, to] = stack.back();
    stack.pop_back();
    for (unsigned c = 0; c < from->mNumChildren; ++c) {
      if (from->mChildren[c] == nullptr) continue;
      FbxNode* child = to->AddChild(MakeNode(*from->mChildren[c], bones));
      stack.emplace_back(from->mChildren[c], child);
    }
  }
  double factor = 1.0;
  if (source->mMetaData != nullptr) {
    float asFloat = 0.0f;
    // Assimp's typed Get fails when the stored type differs, so a factor kept as a float needs the
    // second attempt. With neither, the unit is 1 centimetre.
    if (!source->mMetaData->Get("UnitScaleFactor", factor)) {
      factor = source->mMetaData->Get("UnitScaleFactor", asFloat) ? asFloat : 1.0;
    }
  }
  if (!std::isfinite(factor) || factor <= 0.0) factor = 1.0;
  scene.SetContent(std::move(root), FbxSystemUnit(factor));
  return true;
}

}  // namespace engine
