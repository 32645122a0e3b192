/*
 * Keeps where an avatar came from and pairs its rig bones with the nodes of its FBX file.
 * ReadFbxSkeleton relies on the source path and the rig being set beforehand. It runs
 * BuildNodeRecords over the scene, then FindMatchingRoot, which tries MatchBone on one record
 * after another until the whole rig is paired. The records are owned by fbxNodes_, while the bone
 * map and the parent and child links hold raw pointers to them. The fbxSkeletonRead_ flag then
 * decides whether CollectNames uses the file's node names or the rig's.
 */
#include "app/avatar/AvatarSourceInfo.h"

#include <utility>

#include "app/avatar/AvatarLiterals.h"
#include "app/avatar/NameUtil.h"
#include "app/avatar/TransformTreeWalk.h"
#include "app/foundation/Errors.h"
#include "platform/engine/core/ObjectRemap.h"
#include "platform/fbx/FbxScene.h"

namespace appweave {

using engine::Ref;
using engine::Transform;

AvatarSourceInfo::AvatarSourceInfo()
    : sourcePath_(AvatarLiterals::kDefaultText), sourceName_(AvatarLiterals::kDefaultText) {}

// The map is keyed by bone address, so remapped bones need a new map rather than edited entries.
// Record pointers are carried over unchanged because the copies share the records.
void AvatarSourceInfo::RemapReferences(const engine::ObjectRemap& remap) {
  rig_ = remap(rig_);
  std::unordered_map<const Transform*, BoneEntry> remapped;
  for (auto& [key, entry] : fbxNodeByBone_) {
    BoneEntry copy{remap(entry.bone), entry.record};
    // std::move is only a cast here, so the key is read from copy.bone before the assignment
    // empties it.
    remapped[copy.bone.get()] = std::move(copy);
  }
  fbxNodeByBone_ = std::move(remapped);
}

// Both separators count on every platform. "models/a.b.vrm" gives "a.b", and ".vrm" stays ".vrm"
// because a dot at position 0 does not start an extension.
std::string AvatarSourceInfo::FileStem(std::string_view path) {
  const size_t slash = path.find_last_of("/\\");
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  return std::string(name);
}

void AvatarSourceInfo::Init(const Ref<RestPoseSolver>& rig) {
  // Checked before the first assignment, so a throw leaves the object unchanged.
  if (!rig) throw ArgumentMissingError("AvatarSourceInfo::Init: the rig is missing");
  sourceKind_ = kFromRig;
  unitIsCentimetres_ = false;
  rig_ = rig;
  std::vector<std::string> names = rig->BoneNames();
  NameUtil::MakeUniqueNames(names, AvatarLiterals::kDefaultText);
  boneNameList_ = std::move(names);
  rootIsNull_ = true;
}

void AvatarSourceInfo::Restore(bool fromModelFile, bool unitIsCentimetres, bool headerFlag, const Ref<RestPoseSolver>& rig,
                               std::span<const std::string> names, bool rootIsNull, const std::string& path) {
  // kFromRig cannot come out of here: false means kPackage.
  sourceKind_ = fromModelFile ? kModelFile : kPackage;
  unitIsCentimetres_ = unitIsCentimetres;
  headerFlag_ = headerFlag;
  rig_ = rig;
  rootIsNull_ = rootIsNull;
  sourcePath_ = path;
  sourceName_ = FileStem(path);
  // An empty span still sets the list, which is then present but empty, unlike the unset state.
  boneNameList_ = std::vector<std::string>(names.begin(), names.end());
}

void AvatarSourceInfo::SetFileSource(const std::string& path, bool headerFlag) {
  sourceKind_ = kModelFile;
  sourcePath_ = path;
  sourceName_ = FileStem(path);
  headerFlag_ = headerFlag;
}

// Unlike SetFileSource, this clears rootIsNull_ and leaves headerFlag_ as it was.
void AvatarSourceInfo::SetPackageSource(const std::string& path) {
  sourceKind_ = kPackage;
  sourcePath_ = path;
  sourceName_ = FileStem(path);
  rootIsNull_ = false;
}

FbxNodeRecord* AvatarSourceInfo::BuildNodeRecords(const engine::FbxNode* root,
                                                  std::unordered_map<const engine::FbxNode*, FbxNodeRecord*>& nodeMap) {
  if (root == nullptr) return nullptr;
  // Pre-order with an explicit stack (a file's tree can be deep); each record is appended before
  // its children, whose records are linked to it in child order.
  FbxNodeRecord* first = nullptr;
  std::vector<std::pair<const engine::FbxNode*, FbxNodeRecord*>> stack{{root, nullptr}};
  while (!stack.empty()) {
    const auto [node, parent] = stack.back();
    stack.pop_back();
    auto record = std::make_shared<FbxNodeRecord>();
    record->node = node;
    // A node without an attribute is stored as 0.
    record->attributeType = node->GetNodeAttribute() != nullptr ? node->GetNodeAttribute()->GetAttributeType() : 0;
    record->name = node->GetName();
    record->parent = parent;
    if (parent != nullptr) parent->children.push_back(record.get());
    if (first == nullptr) first = record.get();
    nodeMap[node] = record.get();
    // The vector may reallocate as it grows, but the records themselves do not move, so the raw
    // pointers in nodeMap, parent and children stay valid.
    fbxNodes_.push_back(record);
    // Pushed last to first so that child 0 is popped first: three children go on as 2, 1, 0 and
    // are recorded as 0, 1, 2.
    for (int c = node->GetChildCount(); c-- > 0;) {
      if (const engine::FbxNode* child = node->GetChild(c)) stack.emplace_back(child, record.get());
    }
  }
  return first;
}

// The starting pair is accepted without comparing names, so the root bone may be mapped to a node
// with another name. Below it names must agree level by level, and transforms outside boneSet are
// ignored.
void AvatarSourceInfo::MatchBone(FbxNodeRecord& start, Transform& startBone,
                                 const std::unordered_set<const Transform*>& boneSet) {
  // Depth first with an explicit stack. A bone whose rig children do not each have exactly one
  // equally named child record ends its own subtree there; the count test of FindMatchingRoot
  // then fails.
  std::vector<std::pair<FbxNodeRecord*, Transform*>> stack{{&start, &startBone}};
  while (!stack.empty()) {
    const auto [record, bone] = stack.back();
    stack.pop_back();
    fbxNodeByBone_[bone] = BoneEntry{TransformTreeWalk::RefOf(bone), record};
    // Pairs are held back until all children have matched, so no child of a refused bone reaches
    // the map.
    std::vector<std::pair<FbxNodeRecord*, Transform*>> matched;
    bool complete = true;
    for (Transform* child : bone->childPointers()) {
      if (boneSet.count(child) == 0) continue;
      FbxNodeRecord* found = nullptr;
      int count = 0;
      for (FbxNodeRecord* candidate : record->children) {
        if (candidate->name == child->name()) {
          found = candidate;
          ++count;
        }
      }
      // Zero means no such node; two or more means the name is ambiguous among siblings.
      if (count != 1) {
        complete = false;
        break;
      }
      matched.emplace_back(found, child);
    }
    if (!complete) continue;
    for (auto it = matched.rbegin(); it != matched.rend(); ++it) stack.push_back(*it);
  }
}

FbxNodeRecord* AvatarSourceInfo::FindMatchingRoot(Transform& rootBone, size_t boneCount,
                                                  const std::unordered_set<const Transform*>& boneSet) {
  for (const auto& record : fbxNodes_) {
    MatchBone(*record, rootBone, boneSet);
    // Each paired bone is one key, so the sizes agree only when the whole rig was reached. With 20
    // bones and a refusal at a bone that has 3 bones below it, 17 are mapped and the search goes
    // on.
    if (fbxNodeByBone_.size() == boneCount) return record.get();
    // Leftover pairs from this attempt would otherwise count towards the next one.
    fbxNodeByBone_.clear();
  }
  return nullptr;
}

void AvatarSourceInfo::ReadFbxSkeleton() {
  unitIsCentimetres_ = false;
  std::unordered_map<const engine::FbxNode*, FbxNodeRecord*> nodeMap;
  // Declared in creation order: they are released in reverse order on every path.
  const auto manager = engine::FbxManager::Create();
  const auto importer = engine::FbxImporter::Create(*manager, AvatarLiterals::kFbxImporterName);
  const auto scene = engine::FbxScene::Create(*manager, AvatarLiterals::kFbxSceneName);
  // Declared after the scene, so it runs before the scene is released, on early returns and
  // exceptions too. The records outlive the scene, and their node pointers would dangle.
  struct ClearHandles {
    std::vector<std::shared_ptr<FbxNodeRecord>>& records;
    ~ClearHandles() {
      for (auto& r : records) r->node = nullptr;
    }
  } clearHandles{fbxNodes_};

  if (!importer->Initialize(sourcePath_, -1, manager->GetIOSettings())) return;
  if (!importer->Import(*scene)) return;
  unitIsCentimetres_ = scene->GetGlobalSettings().GetSystemUnit() == engine::FbxSystemUnit::cm;
  BuildNodeRecords(scene->GetRootNode(), nodeMap);

  // From here on, a return keeps the node records and the unit but leaves the flag unset.
  if (!rig_ || rig_->Bones().empty()) return;
  std::unordered_set<const Transform*> boneSet;
  for (const auto& bone : rig_->Bones()) {
    if (bone) boneSet.insert(bone.get());
  }
  Transform* rootBone = rig_->Bones().front().get();
  if (rootBone == nullptr || FindMatchingRoot(*rootBone, rig_->Bones().size(), boneSet) == nullptr) return;

  // Name indices follow the scene's member order, not the pre-order of fbxNodes_. Members that are
  // not nodes, or were not reached from the root, get no index.
  for (int m = 0; m < scene->GetMemberCount(); ++m) {
    const auto* node = dynamic_cast<const engine::FbxNode*>(scene->GetMember(m));
    const auto it = node != nullptr ? nodeMap.find(node) : nodeMap.end();
    if (it == nodeMap.end()) continue;
    it->second->nameIndex = static_cast<int32_t>(fbxNodeNames_.size());
    fbxNodeNames_.push_back(it->second->name);
  }
  for (const auto& record : fbxNodes_) {
    if (record->node == nullptr) continue;
    // The local transform has to be copied now, since the node handles are cleared on return.
    const auto t = record->node->LclTranslation.Get();
    const auto r = record->node->LclRotation.Get();
    const auto s = record->node->LclScaling.Get();
    record->translation = {static_cast<float>(t[0]), static_cast<float>(t[1]), static_cast<float>(t[2])};
    record->rotation = {static_cast<float>(r[0]), static_cast<float>(r[1]), static_cast<float>(r[2])};
    record->scaling = {static_cast<float>(s[0]), static_cast<float>(s[1]), static_cast<float>(s[2])};
  }
  // Set last, so CollectNames falls back to the rig's names after an incomplete read.
  fbxSkeletonRead_ = true;
}

void AvatarSourceInfo::CollectNames(std::vector<std::string>& output) const {
  output.clear();
  if (fbxSkeletonRead_) {
    // Works on a copy, so fbxNodeNames_ keeps the file's own names. The lookup by nameIndex relies
    // on uniquing leaving every name at its position.
    std::vector<std::string> names = fbxNodeNames_;
    NameUtil::MakeUniqueNames(names, sourceName_);
    // Gathered aside, so a throw in the loop leaves output empty rather than half filled.
    std::vector<std::string> collected;
    for (const auto& bone : rig_->Bones()) {
      const auto it = fbxNodeByBone_.find(bone.get());
      if (it == fbxNodeByBone_.end()) throw InvalidOperationError("AvatarSourceInfo: a rig bone has no FBX node");
      // A negative index becomes a huge size_t, so the single comparison below rejects it as well.
      const auto index = static_cast<size_t>(it->second.record->nameIndex);
      if (index >= names.size()) throw InvalidOperationError("AvatarSourceInfo: a node's name index is out of range");
      collected.push_back(names[index]);
    }
    output.insert(output.end(), collected.begin(), collected.end());
    return;
  }
  if (!rig_) throw InvalidOperationError("AvatarSourceInfo::CollectNames: the rig is missing");
  output = rig_->BoneNames();
  NameUtil::MakeUniqueNames(output, sourceName_);
}

// A bone without a mapped node counts as not null.
bool AvatarSourceInfo::IsNullNode(const Ref<Transform>& bone) const {
  const FbxNodeRecord* record = FbxNodeOf(bone);
  return record != nullptr && record->attributeType == engine::FbxNodeAttribute::eNull;
}

const FbxNodeRecord* AvatarSourceInfo::FbxNodeOf(const Ref<Transform>& bone) const {
  const auto it = fbxNodeByBone_.find(bone.get());
  return it == fbxNodeByBone_.end() ? nullptr : it->second.record;
}

}  // namespace appweave
