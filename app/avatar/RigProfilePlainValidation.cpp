// Rig validation of RigProfilePlain: finds the rig's hips and chest from where its matched limbs
// hang, then maps the trunk, head, arms, legs and fingers onto the mapping asset's keypoint
// chains, fitting each rig chain along its reference chain.
#include <cstddef>
#include <optional>
#include <string>

#include "app/avatar/BoneHierarchyList.h"
#include "app/avatar/RestPoseSolver.h"
#include "app/avatar/RigBindingTexts.h"
#include "app/avatar/RigChainLayout.h"
#include "app/avatar/RigMappingAsset.h"
#include "app/avatar/RigProfilePlain.h"
#include "app/foundation/Errors.h"
#include "platform/engine/base/Debug.h"

namespace appweave {
namespace {

using TransformRef = engine::Ref<engine::Transform>;

// Limbs in their fixed order; limb k owns bit 2^k.
constexpr std::array<JointType, 4> kLimbs = {JointType::ArmA, JointType::ArmB, JointType::LegA,
                                             JointType::LegB};

struct Limb {
  const RigJointEntry* entry = nullptr;
  int32_t chosenLink = -1;
  TransformRef transform;
};

// Anchors of a limb: positions in its path (-1 absent) and the link indices that gave them.
struct LimbAnchors {
  int32_t firstPos = -1;   // clavicle (arms) or root (legs)
  int32_t firstLink = -1;
  int32_t middlePos = -1;  // root (arms) or end (legs)
  int32_t middleLink = -1;
  int32_t lastPos = -1;    // end (arms) or toe (legs)
};

class RigMapper {
 public:
  RigMapper(const RigMappingAsset& asset, const RestPoseSolver& rig, const BoneHierarchyList& hierarchy,
            ISkeletonDefinitionA& definition)
      : asset_(asset),
        rig_(rig),
        bones_(rig.Bones()),
        parents_(rig.ParentIndices()),
        hierarchy_(hierarchy),
        definition_(definition) {}

  bool Run(std::vector<RigValidationIssue>& issues) {
    FindLimbs();
    FindHipsAndChest();
    if (!StructureRecognised()) {
      issues.emplace_back(RigValidationIssue::kStructureNotRecognised, nullptr,
                          std::string(rig_texts::kRigStructureNotRecognised));
      return false;
    }
    MapTrunk();
    MapHead();
    for (std::size_t k = 0; k < 2; ++k) MapLimb(k, /*arm=*/true);
    for (std::size_t k = 2; k < 4; ++k) MapLimb(k, /*arm=*/false);
    MapFingers();
    return true;
  }

 private:
  const std::string& ReferenceName(int32_t id) const {
    const auto& names = asset_.BoneNames();
    if (id < 0 || static_cast<std::size_t>(id) >= names.size()) {
      throw IndexError("mapping link " + std::to_string(id) + " outside the reference bone names");
    }
    return names[static_cast<std::size_t>(id)];
  }

  const BoneHierarchyNode* NodeNamed(const std::string& name) const {
    for (const BoneHierarchyNode& node : hierarchy_.Nodes) {
      if (node.Name == name) return &node;
    }
    return nullptr;
  }

  TransformRef NodeTransform(const std::string& name) const {
    const BoneHierarchyNode* node = NodeNamed(name);
    return node != nullptr ? node->BoneTransform : TransformRef();
  }

  // First rig bone equal to transform under the engine's equality; -1 when none.
  int32_t RigIndex(const TransformRef& transform) const {
    if (!transform) return -1;
    for (std::size_t i = 0; i < bones_.size(); ++i) {
      if (bones_[i] == transform) return static_cast<int32_t>(i);
    }
    return -1;
  }

  int32_t Parent(int32_t bone) const { return parents_[static_cast<std::size_t>(bone)]; }

  // Rig bones passed walking up from transform to ancestor, top-down, ancestor excluded; empty
  // when transform is the ancestor; none when the walk reaches the root first.
  std::optional<std::vector<int32_t>> PathUpTo(const TransformRef& transform, int32_t ancestor) const {
    std::vector<int32_t> path;
    int32_t bone = RigIndex(transform);
    // Parents precede children, so the walk ends within the bone count.
    for (std::size_t steps = 0; bone != -1 && steps <= parents_.size(); ++steps) {
      if (bone == ancestor) return std::vector<int32_t>(path.rbegin(), path.rend());
      path.push_back(bone);
      bone = Parent(bone);
    }
    return std::nullopt;
  }

  std::vector<TransformRef> Transforms(std::span<const int32_t> path) const {
    std::vector<TransformRef> chain;
    chain.reserve(path.size());
    for (const int32_t bone : path) chain.push_back(bones_[static_cast<std::size_t>(bone)]);
    return chain;
  }

  void FindLimbs() {
    for (std::size_t k = 0; k < kLimbs.size(); ++k) {
      Limb& limb = limbs_[k];
      limb.entry = &asset_.GetJointEntry(ToInt(kLimbs[k]));
      const auto& ids = limb.entry->GetLinkedIds();
      for (std::size_t i = 0; i < ids.size(); ++i) {
        const BoneHierarchyNode* node = NodeNamed(ReferenceName(ids[i]));
        if (node != nullptr && node->BoneTransform) {
          limb.chosenLink = static_cast<int32_t>(i);
          limb.transform = node->BoneTransform;
        }
      }
    }
  }

  // J is the deepest bone above every found limb (the hips), K the deepest above both arms but
  // not above every limb (the chest): with parents listed before children, the last match is
  // the deepest.
  void FindHipsAndChest() {
    std::vector<uint32_t> masks(bones_.size(), 0u);
    uint32_t all = 0;
    uint32_t arms = 0;
    for (std::size_t k = 0; k < limbs_.size(); ++k) {
      if (!limbs_[k].transform) continue;
      const uint32_t bit = 1u << k;
      all |= bit;
      if (k < 2) arms |= bit;
      int32_t bone = RigIndex(limbs_[k].transform);
      for (std::size_t steps = 0; bone != -1 && steps < bones_.size(); ++steps) {
        masks[static_cast<std::size_t>(bone)] |= bit;
        bone = Parent(bone);
      }
    }
    for (std::size_t i = 0; i < masks.size(); ++i) {
      if (masks[i] == all) hips_ = static_cast<int32_t>(i);
      if (masks[i] == arms && masks[i] != all) chest_ = static_cast<int32_t>(i);
    }
  }

  bool StructureRecognised() const {
    if (!limbs_[0].transform || !limbs_[1].transform) return false;
    if (!limbs_[2].transform && !limbs_[3].transform) return false;
    if (hips_ == -1 || chest_ == -1 || hips_ == chest_) return false;
    const TransformRef& chest = bones_[static_cast<std::size_t>(chest_)];
    const TransformRef& hips = bones_[static_cast<std::size_t>(hips_)];
    return chest && hips && chest->IsChildOf(hips);
  }

  void SetSlot(JointType type, std::vector<JointMapEntry> entries) {
    definition_.GetJointSlot(ToInt(type))->SetEntries(std::move(entries));
  }

  void MapTrunk() {
    std::vector<int32_t> path{hips_};
    const auto up = PathUpTo(bones_[static_cast<std::size_t>(chest_)], hips_);
    if (up) path.insert(path.end(), up->begin(), up->end());
    const RigJointEntry& entry = asset_.GetJointEntry(ToInt(JointType::Trunk));
    std::vector<JointMapEntry> entries;
    RigProfilePlain::FillEntriesAlongChain(asset_, entry.Links(), rig_, Transforms(path), entries, false);
    if (!entries.empty()) entries.front().kind = JointEntryKind::TrunkRoot;
    SetSlot(JointType::Trunk, std::move(entries));
  }

  void MapHead() {
    const RigJointEntry& entry = asset_.GetJointEntry(ToInt(JointType::Head));
    const auto& ids = entry.GetLinkedIds();
    if (ids.empty()) throw InvalidDataError("the mapping asset's head entry has no links");
    const BoneHierarchyNode* node = NodeNamed(ReferenceName(ids.back()));
    if (node == nullptr) return;
    const auto path = PathUpTo(node->BoneTransform, chest_);
    if (!path) return;
    std::vector<JointMapEntry> entries;
    RigProfilePlain::FillEntriesAlongChain(asset_, entry.Links(), rig_, Transforms(*path), entries, true);
    SetSlot(JointType::Head, std::move(entries));
  }

  // Arms run from the chest (anchors clavicle, root, end; split at the root); legs from the hips
  // (anchors root, end, toe; split at the end).
  void MapLimb(std::size_t k, bool arm) {
    const Limb& limb = limbs_[k];
    if (!limb.transform) return;
    auto pathFound = PathUpTo(limb.transform, arm ? chest_ : hips_);
    if (!pathFound) return;
    std::vector<int32_t> path = std::move(*pathFound);

    const auto allLinks = limb.entry->Links();
    std::vector<RigJointLink> links(allLinks.begin(),
                                    allLinks.begin() + static_cast<std::ptrdiff_t>(limb.chosenLink + 1));
    const int32_t firstKind = arm ? JointEntryKind::ParentPoint : JointEntryKind::ChainStart;
    const int32_t middleKind = arm ? JointEntryKind::ChainStart : JointEntryKind::ChainEnd;
    const int32_t lastKind = arm ? JointEntryKind::ChainEnd : JointEntryKind::EndPoint;
    LimbAnchors a;
    for (std::size_t li = 0; li < links.size(); ++li) {
      const int32_t kind = links[li].Kind();
      if (kind != firstKind && kind != middleKind && kind != lastKind) continue;
      const int32_t bone = RigIndex(NodeTransform(ReferenceName(links[li].LinkedId())));
      int32_t position = -1;
      for (std::size_t p = 0; p < path.size() && bone != -1; ++p) {
        if (path[p] == bone) {
          position = static_cast<int32_t>(p);
          break;
        }
      }
      if (kind == firstKind) {
        a.firstPos = position;
        a.firstLink = static_cast<int32_t>(li);
      } else if (kind == middleKind) {
        a.middlePos = position;
        a.middleLink = static_cast<int32_t>(li);
      } else {
        a.lastPos = position;
      }
    }

    // The limb's first link must be its clavicle (arms) or root (legs): earlier links are dropped.
    if (a.firstLink > 0) {
      engine::Debug::LogError(arm ? rig_texts::kClavicleNotFirstLink : rig_texts::kLegRootNotFirstLink);
      links.erase(links.begin(), links.begin() + a.firstLink);
      if (a.middleLink != -1) {
        a.middleLink -= a.firstLink;
        // A middle link that came before the first one was dropped with it.
        if (a.middleLink < 0) a.middleLink = a.middlePos = -1;
      }
      a.firstLink = 0;
    }

    std::vector<JointMapEntry> entries;
    int32_t previous = -1;
    bool ordered = true;
    for (const int32_t position : {a.firstPos, a.middlePos, a.lastPos}) {
      if (position == -1) continue;
      if (position < previous) ordered = false;
      previous = position;
    }
    if (!ordered) {
      RigProfilePlain::FillEntriesAlongChain(asset_, links, rig_, Transforms(path), entries, true);
      SetSlot(kLimbs[k], std::move(entries));
      return;
    }

    if (a.firstPos > 0) {
      path.erase(path.begin(), path.begin() + a.firstPos);
      if (a.middlePos != -1) a.middlePos -= a.firstPos;
      if (a.lastPos != -1) a.lastPos -= a.firstPos;
      a.firstPos = 0;
    }
    // The path ends at the last anchor: an arm's end, a leg's toe.
    if (a.lastPos != -1) path.resize(static_cast<std::size_t>(a.lastPos + 1));

    const auto chain = Transforms(path);
    const std::span<const engine::Ref<engine::Transform>> whole(chain);
    const std::span<const RigJointLink> linkSpan(links);
    if (a.middlePos == -1) {
      RigProfilePlain::FillEntriesAlongChain(asset_, linkSpan, rig_, whole, entries, true);
    } else {
      const auto split = static_cast<std::size_t>(a.middlePos);
      const auto splitLink = static_cast<std::size_t>(a.middleLink);
      RigProfilePlain::FillEntriesAlongChain(asset_, linkSpan.first(splitLink + 1), rig_,
                                             whole.first(split + 1), entries, true);
      RigProfilePlain::FillEntriesAlongChain(asset_, linkSpan.subspan(splitLink), rig_,
                                             whole.subspan(split), entries, true);
      SetKind(entries, a.middlePos, middleKind);
    }
    if (a.firstPos != -1) SetKind(entries, 0, firstKind);
    if (a.lastPos != -1) SetKind(entries, a.lastPos, lastKind);
    SetSlot(kLimbs[k], std::move(entries));
  }

  static void SetKind(std::vector<JointMapEntry>& entries, int32_t position, int32_t kind) {
    if (position >= 0 && static_cast<std::size_t>(position) < entries.size()) {
      entries[static_cast<std::size_t>(position)].kind = kind;
    }
  }

  // Each finger's three keypoints, from the hand outwards, to the bones matched for them.
  void MapFingers() {
    for (int32_t type = ToInt(JointType::FingerA1); type <= ToInt(JointType::FingerB5); ++type) {
      const ChainLayout& layout = ChainLayoutOf(ToJointType(type));
      std::vector<JointMapEntry> entries;
      for (int32_t i = 0; i < layout.length; ++i) {
        const int32_t keypoint = layout.points[static_cast<std::size_t>(i)].keypoint;
        const BoneHierarchyNode* node = NodeNamed(ReferenceName(asset_.GetBoneForKeypoint(keypoint)));
        if (node == nullptr || !node->BoneTransform) continue;
        JointMapEntry entry;
        entry.nodeIndex = rig_.IndexOfTransform(node->BoneTransform);
        entry.keypoint = keypoint;
        // The first keypoint of each hand's first finger is its thumb root.
        const bool thumbRoot = i == 0 && (type == ToInt(JointType::FingerA1) || type == ToInt(JointType::FingerB1));
        entry.kind = thumbRoot ? JointEntryKind::ThumbRoot : JointEntryKind::Inner;
        entries.push_back(entry);
      }
      SetSlot(ToJointType(type), std::move(entries));
    }
  }

  const RigMappingAsset& asset_;
  const RestPoseSolver& rig_;
  const std::vector<engine::Ref<engine::Transform>>& bones_;
  const std::vector<int32_t>& parents_;
  const BoneHierarchyList& hierarchy_;
  ISkeletonDefinitionA& definition_;
  std::array<Limb, 4> limbs_;
  int32_t hips_ = -1;
  int32_t chest_ = -1;
};

}  // namespace

bool RigProfilePlain::ValidateRig(const RigMappingAsset& asset, const RestPoseSolver& rig,
                                  const BoneHierarchyList& hierarchy, ISkeletonDefinitionA& definition,
                                  std::vector<RigValidationIssue>& issues) {
  return RigMapper(asset, rig, hierarchy, definition).Run(issues);
}

}  // namespace appweave
