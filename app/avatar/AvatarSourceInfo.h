// `AvatarSourceInfo`: the component on an avatar's root that records where the avatar came from
// (a rig alone, a model file, or a VRM model or avatar package), its source path and name, the
// flags the avatar file keeps, and its bone names. For model files it also holds what the FBX
// skeleton reader found: every node of the file (ReadFbxSkeleton) and, when the rig's bones
// matched nodes of the file by name below some node, the rig bone -> node map. From that it gives
// the bone names saved with the avatar (CollectNames) and tells which bones are FBX null nodes
// (IsNullNode). Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/avatar/FbxNodeRecord.h"
#include "app/avatar/RestPoseSolver.h"
#include "platform/engine/core/Component.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Transform.h"

namespace engine {
class FbxNode;
}

namespace appweave {

class AvatarSourceInfo : public engine::Component {
 public:
  // Source kinds.
  static constexpr int32_t kFromRig = 0;
  static constexpr int32_t kModelFile = 1;
  static constexpr int32_t kPackage = 2;  // a VRM model or an avatar package

  AvatarSourceInfo();
  // Copies every field; the records are shared (they are not changed after reading) and object
  // copies point the bone map at the copied tree (RemapReferences).
  AvatarSourceInfo(const AvatarSourceInfo& other) = default;
  ~AvatarSourceInfo() override = default;
  void RemapReferences(const engine::ObjectRemap& remap) override;

  // A character bound from a rig: kind 0, no centimetres, the rig's bone names made unique
  // (reserved: the default text), root counts as a null node. A missing rig throws
  // ArgumentMissingError. The path fields keep their values.
  void Init(const engine::Ref<RestPoseSolver>& rig);
  // An avatar rebuilt from the avatar file, with the values its descriptor kept.
  void Restore(bool fromModelFile, bool unitIsCentimetres, bool headerFlag, const engine::Ref<RestPoseSolver>& rig,
               std::span<const std::string> names, bool rootIsNull, const std::string& path);
  void SetFileSource(const std::string& path, bool headerFlag);
  void SetPackageSource(const std::string& path);
  void SetRig(const engine::Ref<RestPoseSolver>& rig) { rig_ = rig; }

  // Reads sourcePath's FBX scene: records every node (pre-order), notes whether the file's unit
  // is the centimetre, and matches the rig's bones to nodes by name, level by level, below the
  // first node under which all of them match. Without a match the names stay empty and
  // fbxSkeletonRead stays false. A file that is not a readable FBX file changes nothing but
  // unitIsCentimetres (false). Needs the rig after a successful rest-pose capture.
  void ReadFbxSkeleton();
  // One name per rig bone, in bone order: the matched file nodes' names (made unique over every
  // node of the file) when the FBX skeleton was read, else the rig's bone names made unique; no
  // name equals the source name. output is cleared first.
  void CollectNames(std::vector<std::string>& output) const;
  // True when bone is mapped to an FBX node whose attribute is a null node.
  bool IsNullNode(const engine::Ref<engine::Transform>& bone) const;

  // ---- fields ----
  bool unitIsCentimetres() const { return unitIsCentimetres_; }
  void SetUnitIsCentimetres(bool value) { unitIsCentimetres_ = value; }
  bool fbxSkeletonRead() const { return fbxSkeletonRead_; }
  void SetFbxSkeletonRead(bool value) { fbxSkeletonRead_ = value; }
  const engine::Ref<RestPoseSolver>& rig() const { return rig_; }
  int32_t sourceKind() const { return sourceKind_; }
  void SetSourceKind(int32_t value) { sourceKind_ = value; }
  const std::string& sourcePath() const { return sourcePath_; }
  void SetSourcePath(std::string value) { sourcePath_ = std::move(value); }
  const std::string& sourceName() const { return sourceName_; }
  void SetSourceName(std::string value) { sourceName_ = std::move(value); }
  bool headerFlag() const { return headerFlag_; }
  void SetHeaderFlag(bool value) { headerFlag_ = value; }
  // None until set.
  const std::optional<std::vector<std::string>>& boneNameList() const { return boneNameList_; }
  void SetBoneNameList(std::optional<std::vector<std::string>> value) { boneNameList_ = std::move(value); }
  bool rootIsNull() const { return rootIsNull_; }
  void SetRootIsNull(bool value) { rootIsNull_ = value; }

  const std::vector<std::shared_ptr<FbxNodeRecord>>& fbxNodes() const { return fbxNodes_; }
  // The record of a rig bone, or null.
  const FbxNodeRecord* FbxNodeOf(const engine::Ref<engine::Transform>& bone) const;
  size_t FbxNodeByBoneCount() const { return fbxNodeByBone_.size(); }
  const std::vector<std::string>& fbxNodeNames() const { return fbxNodeNames_; }

  // The file name of path without its extension.
  static std::string FileStem(std::string_view path);

 private:
  struct BoneEntry {
    engine::Ref<engine::Transform> bone;
    FbxNodeRecord* record = nullptr;
  };

  FbxNodeRecord* BuildNodeRecords(const engine::FbxNode* root,
                                  std::unordered_map<const engine::FbxNode*, FbxNodeRecord*>& nodeMap);
  FbxNodeRecord* FindMatchingRoot(engine::Transform& rootBone, size_t boneCount,
                                  const std::unordered_set<const engine::Transform*>& boneSet);
  void MatchBone(FbxNodeRecord& record, engine::Transform& bone, const std::unordered_set<const engine::Transform*>& boneSet);

  bool unitIsCentimetres_ = false;
  bool fbxSkeletonRead_ = false;
  engine::Ref<RestPoseSolver> rig_;
  int32_t sourceKind_ = kFromRig;
  std::string sourcePath_;
  std::string sourceName_;
  bool headerFlag_ = false;
  std::optional<std::vector<std::string>> boneNameList_;
  bool rootIsNull_ = false;
  std::vector<std::shared_ptr<FbxNodeRecord>> fbxNodes_;
  std::unordered_map<const engine::Transform*, BoneEntry> fbxNodeByBone_;
  std::vector<std::string> fbxNodeNames_;
};

}  // namespace appweave
